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

    // The menu enabling, the country menus and the status panel are not
    // built yet: each only counts its runs.
    void enableMenus(bool enable) override;
    void setCountryMenus() override { ++countryMenuRuns; }
    void updateSystemStatusPanel() override { ++statusPanelRuns; }

    int enableMenuRuns = 0;
    bool menusEnabled = false;
    int countryMenuRuns = 0;
    int statusPanelRuns = 0;

private:
    MainWindow& window_;
};

}  // namespace wxa::shell
