// The main window's Batch and Interactive mode, and the commands that close
// its child windows.
#include "MainWindow.h"

#include "MenuTree.h"
#include "SiteFiles.h"
#include "Startup.h"
#include "SystemMap.h"
#include "WholeSiteRule.h"
#include "blocks/FormTransfer.h"
#include "core/ErrorLog.h"
#include "core/Messages.h"
#include "i18n/HelpCaptions.h"
#include "platform/Database.h"

#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

namespace wxa::shell {

using core::Msg;

namespace {

const QString BatchColour = QStringLiteral("12648447");           // pale yellow
const QString InteractiveColour = QStringLiteral("-2147483633");  // the system's button face

}  // namespace

void MainWindow::showModeTicks() {
    const bool interactive = app_.session.interactiveMode;
    menuItem(QStringLiteral("mnuBatch"))->setChecked(!interactive);
    menuItem(QStringLiteral("mnuInteractive"))->setChecked(interactive);
}

void MainWindow::closeHelpWindow() {
    if (help_) help_->close();
}

// The loaded child windows but the overview and the field-help window.
QList<QMdiSubWindow*> MainWindow::childForms() const {
    QList<QMdiSubWindow*> forms;
    for (QMdiSubWindow* sub : loadedWindows()) {
        const QWidget* w = sub->widget();
        if (w && w != overview_ && w != help_ && !w->isHidden()) forms.append(sub);  // a closed form is hidden
    }
    return forms;
}

bool MainWindow::closeAllForms() {
    closeHelpWindow();
    bool all = true;
    for (QMdiSubWindow* sub : childForms()) all = sub->close() && all;
    return all;
}

void MainWindow::closeAllFormsCommand() {
    core::handled(app_.session.log, QStringLiteral("frmMain - mnuCloseAllForms_Click"), [&] { closeAllForms(); });
}

void MainWindow::closeActiveForm() {
    if (QMdiSubWindow* sub = mdi_->currentSubWindow()) sub->close();
}

// No site is open after Interactive mode: the working copy is closed and
// stays on disk until the next new site, Open or exit.
void MainWindow::closeWorkingCopy() {
    core::Session& s = app_.session;
    s.siteState = 1;
    setWindowTitle(getMainCaption(s));
    enableMenus(false);
    siteFiles_->closeWorkingCopy(false);
    updateSystemStatusPanel();
}

void MainWindow::applyBatchStates(bool siteClosed) {
    core::Session& s = app_.session;
    s.interactiveMode = false;
    showModeTicks();
    for (const char* item : {"mnuNew", "mnuOpen", "mnuSave", "mnusaveas"}) menuItem(QLatin1String(item))->setEnabled(true);
    if (siteClosed || !s.siteDBOpen)  // nothing to save
        for (const char* item : {"mnuSave", "mnusaveas"}) menuItem(QLatin1String(item))->setEnabled(false);
    menuItem(QStringLiteral("mnuMaint"))->setVisible(false);
    for (const char* item : {"mnuPSReg", "mnuPSDataClear", "mnuISDNStatus", "mnuCSStatus"})
        menuItem(QLatin1String(item))->setEnabled(false);
    systemMap_->button(12)->setEnabled(false);
    if (s.onLine) {
        menuItem(QStringLiteral("mnuLoadAllForms"))->setEnabled(true);
        menuItem(QStringLiteral("mnuLoadAllMorvalex"))->setEnabled(writeAllAllowed(s));
    }
    statusPanels_[1]->setText(s.text(2943).toUpper());
    s.buttonBackColor = BatchColour;
}

void MainWindow::batchMode() {
    core::Session& s = app_.session;
    core::handled(s.log, QStringLiteral("frmMain - mnuBatch_Click"), [&] {
        const bool leaving = s.interactiveMode;
        if (leaving) {
            // A form that keeps its changes keeps Interactive mode: the
            // working copy it saves to stays open.
            if (!closeAllForms()) return;
            closeWorkingCopy();
        }
        applyBatchStates(leaving);
    });
    showModeTicks();
    updateOVFormControls();
}

QString MainWindow::leaveInteractiveMode() {
    core::Session& s = app_.session;
    QString told;
    core::handled(s.log, QStringLiteral("frmMain - mnuBatch_Click"), [&] {
        if (!s.interactiveMode) {
            applyBatchStates(false);
            return;
        }
        closeHelpWindow();
        bool kept = false;
        for (QMdiSubWindow* sub : childForms())
            if (sub->widget()->property("UserChangeMade").toBool() || !sub->close()) kept = true;
        if (kept) {
            // The forms' changes go to the working copy, which is an unnamed
            // site now: a run that ends without saving brings it back.
            s.siteState = 3;
            setWindowTitle(getMainCaption(s));
            s.markSiteEdited();
            told = s.text(3986);
        } else {
            closeWorkingCopy();
            told = s.text(2936) + QLatin1Char('\r') + s.text(2937);
        }
        applyBatchStates(!kept);
    });
    showModeTicks();
    updateOVFormControls();
    return told;
}

void MainWindow::interactiveMode() {
    core::Session& s = app_.session;
    core::handled(s.log, QStringLiteral("frmMain - mnuInteractive_Click"), [&] {
        if (!s.onLine) {
            s.prompts.message(Msg(s.lang).information().text(2954).cr().cr().text(2955).title(2953).build());
            return;
        }
        // Checked before the new site replaces the open one: a refusal
        // changes nothing. A PBX the log-in could not identify has no block
        // plan to read it by.
        if (!app_.link.pbxIdentified) {
            app_.link.tellIdentity();
            return;
        }
        // The site is of the PBX's country, whatever the installation's.
        if (!siteFiles_->newDB({}, s.pbx.country)) return;
        s.interactiveMode = true;
        // The new site takes the connected PBX's model and version before
        // any data is exchanged; a site that could not take them stays in
        // Batch mode.
        try {
            dbVerUpdateForBatch(0, 0);
        } catch (...) {
            s.interactiveMode = false;
            throw;
        }
        statusPanels_[1]->setText(s.text(2944).toUpper());
        for (const char* item : {"mnuNew", "mnuOpen", "mnuSave", "mnusaveas", "mnuLoadAllMorvalex", "mnuLoadAllForms"})
            menuItem(QLatin1String(item))->setEnabled(false);
        // Portable stations are registered at the PBX, except in country 1;
        // their data is cleared there from the second software version on.
        if (s.pbx.country != 1) {
            menuItem(QStringLiteral("mnuPSReg"))->setEnabled(true);
            systemMap_->button(12)->setEnabled(true);
            if (s.pbx.version > 0) menuItem(QStringLiteral("mnuPSDataClear"))->setEnabled(true);
        }
        menuItem(QStringLiteral("mnuISDNStatus"))->setEnabled(true);
        menuItem(QStringLiteral("mnuCSStatus"))->setEnabled(true);
        s.buttonBackColor = InteractiveColour;
        // Every form reads its blocks afresh from the PBX.
        blocks::resetBlockFlags(s.blockDefs);
        s.siteState = 2;
        setWindowTitle(getMainCaption(s));
        enableMenus(true);
    });
    showModeTicks();
    updateOVFormControls();
}

}  // namespace wxa::shell
