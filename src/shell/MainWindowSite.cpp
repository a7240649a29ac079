/*
 * Adapts the main window to the SiteWindow interface that the site life cycle calls: each override
 * forwards to the referenced MainWindow, which must outlive this object.
 */
#include "MainWindowSite.h"

#include "MainWindow.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace wxa::shell {

void MainWindowSite::setCaption(const QString& caption) { window_.setWindowTitle(caption); }

// With no child windows the list is empty and the help window is left alone; otherwise the help
// window is closed and skipped by its name.
QStringList MainWindowSite::loadedForms() {
    QStringList names;
    const QList<QMdiSubWindow*> children = window_.mdiArea()->subWindowList();
    if (children.isEmpty()) return names;
    const QString help = QStringLiteral("frmHelpCaptions");
    if (auto* w = window_.findChild<QWidget*>(help)) w->close();
    for (const QMdiSubWindow* child : children)
        if (child->widget() && child->widget()->objectName() != help) names.append(child->widget()->objectName());
    return names;
}

void MainWindowSite::enableMenus(bool enable) { window_.enableMenus(enable); }

void MainWindowSite::setCountryMenus() { window_.setCountryMenus(); }

void MainWindowSite::updateSystemStatusPanel() { window_.updateSystemStatusPanel(); }

}  // namespace wxa::shell
