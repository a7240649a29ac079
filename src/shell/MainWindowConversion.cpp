// The main window's part of converting a site to another system model or
// software version, and the System Version dialog.
#include "MainWindow.h"

#include "MainWindowSite.h"
#include "MenuTree.h"
#include "SiteConversion.h"
#include "SiteReinit.h"
#include "Startup.h"
#include "SystemVersionDialog.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace wxa::shell {

bool MainWindow::dbVerUpdateForBatch(int system, int version, bool markEdited) {
    AppReinitSteps steps(app_, *siteWindow_);
    SiteConversion conversion(app_.session, *siteWindow_, steps);
    conversion.marksEdited = markEdited;
    return conversion.dbVerUpdateForBatch(system, version);
}

QDialog* MainWindow::systemVersionDialog() const { return systemVersion_.data(); }

void MainWindow::showSystemVersion() {
    SystemVersionDialog::Host host;
    host.hasActiveChild = [this] {
        const QMdiSubWindow* sub = mdi_->currentSubWindow();
        return sub && sub->widget() && !sub->widget()->isHidden();  // a closed form is hidden
    };
    host.convert = [this](int system, int version) { return dbVerUpdateForBatch(system, version, true); };
    host.showMaintenanceMenu = [this] { menuItem(QStringLiteral("mnuMaint"))->setVisible(true); };
    SystemVersionDialog dialog(app_.session, std::move(host), this);
    systemVersion_ = &dialog;
    dialog.load();
    dialog.exec();
}

}  // namespace wxa::shell
