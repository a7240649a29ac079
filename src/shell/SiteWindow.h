#pragma once

#include <QString>
#include <QStringList>

namespace wxa::shell {

// What the site life cycle asks of the main window.
class SiteWindow {
public:
    virtual ~SiteWindow() = default;

    virtual void setCaption(const QString& caption) = 0;
    // The window names of the forms open inside the main window, in the
    // platform's order; the field-help window is closed first. Empty when
    // no child window is open.
    virtual QStringList loadedForms() = 0;
    // Enables or disables everything that needs a loaded site.
    virtual void enableMenus(bool enable) = 0;
    // Shows the programming items of the site's country, system and version.
    virtual void setCountryMenus() = 0;
    // Writes the site's model, version and ROM number into the status bar.
    virtual void updateSystemStatusPanel() = 0;
};

}  // namespace wxa::shell
