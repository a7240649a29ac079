#pragma once

#include "SiteWindow.h"

namespace wxa::shell {

class MainWindow;

// The main window as the site life cycle sees it.
class MainWindowSite final : public SiteWindow {
public:
    explicit MainWindowSite(MainWindow& window) : window_(window) {}

    void setCaption(const QString& caption) override;
    QStringList loadedForms() override;

    void enableMenus(bool enable) override;
    void setCountryMenus() override;
    void updateSystemStatusPanel() override;

private:
    MainWindow& window_;
};

}  // namespace wxa::shell
