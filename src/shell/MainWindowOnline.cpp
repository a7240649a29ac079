// The main window's commands of the PBX's own services: its clock, the
// registration of portable stations and the clearing of their data.
#include "MainWindow.h"

#include "Startup.h"
#include "core/ErrorLog.h"
#include "core/Messages.h"
#include "link/PSDataClearDialog.h"
#include "link/PSRegWindow.h"
#include "link/SmdrTerminal.h"
#include "link/TimeDateWindow.h"
#include "platform/Recordset.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace wxa::shell {

using core::Msg;

namespace {
// SYSPRMCS holds this when the PBX has no portable stations.
constexpr int NoStationsValue = 255;
}  // namespace

void MainWindow::timeDateCommand() {
    core::Session& s = app_.session;
    core::handled(s.log, QStringLiteral("frmMain - mnuTimeDate_Click"), [&] {
        if (!s.onLine) {
            s.prompts.message(Msg(s.lang).information().text(link::text::ConnectFirst).title(2959).build());
            return;
        }
        QPointer<link::TimeDateWindow> w = new link::TimeDateWindow(s, app_.link, this);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->exec();
    });
}

// Both portable-station windows need every other window closed: they
// change what the forms show.
bool MainWindow::otherWindowsOpen() {
    core::Session& s = app_.session;
    if (!mdi_->currentSubWindow()) return false;
    for (const QMdiSubWindow* sub : childForms()) {
        if (sub->widget()->objectName() == QLatin1String("frmProgramList")) continue;
        s.prompts.message(Msg(s.lang).information().text(2931).title(2928).build());
        return true;
    }
    return false;
}

void MainWindow::psRegCommand() {
    core::Session& s = app_.session;
    core::handled(s.log, QStringLiteral("frmMain - mnuPSReg_Click"), [&] {
        if (otherWindowsOpen()) return;
        if (s.pbx.version > 0 && s.siteDB) {
            // Whether this PBX has portable stations, as it says itself.
            Recordset misc(*s.siteDB, QStringLiteral("Select SYSPRMCS FROM SystemMiscellaneous"));
            if (s.transferRunner) s.transferRunner->run(core::TransferOpCode::OpReadForm, &misc);
            misc.requery();
            misc.moveFirst();
            if (!misc.eof() && misc.value(0).toInt() == NoStationsValue) {
                s.prompts.message(Msg(s.lang).warning().text(2960).title(2961).build());
                return;
            }
        }
        s.formLoad.tag = QStringLiteral("PSRegis");
        QPointer<link::PSRegWindow> w = new link::PSRegWindow(s, app_.link, this);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->exec();
    });
}

void MainWindow::psDataClearCommand() {
    core::Session& s = app_.session;
    core::handled(s.log, QStringLiteral("frmMain - mnuPSDataClear_Click"), [&] {
        if (otherWindowsOpen()) return;
        s.formLoad.tag = QStringLiteral("PSClear");
        QPointer<link::PSDataClearDialog> w = new link::PSDataClearDialog(s, app_.link, this);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->exec();
    });
}

void MainWindow::smdrMonitorCommand() {
    core::Session& s = app_.session;
    core::handled(s.log, QStringLiteral("frmMain - mnuSMDRMonitor_Click"), [&] {
        {
            const BusyPointer busy(s.prompts);
            // The terminal takes the port the PBX link may be using.
            if (s.onLine) disconnectClicked();
        }
        QPointer<link::SmdrTerminal> w =
            new link::SmdrTerminal(s, std::make_unique<link::SerialSmdrPort>(s.settings), this);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->exec();
    });
    setEnabled(true);
}

}  // namespace wxa::shell
