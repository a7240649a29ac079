// The windows of the PBX's own services: its clock, the registration of
// portable stations and the clearing of their data, and the SMDR terminal.
// The main window's commands make their checks (on line, no other window
// open, the PBX's answer) and then open these.
#include "MainWindow.h"

#include "Startup.h"
#include "core/ErrorLog.h"
#include "online/PSDataClearDialog.h"
#include "online/PSRegWindow.h"
#include "online/SmdrTerminal.h"
#include "online/TimeDateWindow.h"

#include <QPointer>

namespace wxa::shell {

namespace {
template <typename Window, typename... Args>
void runModal(Args&&... args) {
    QPointer<Window> w = new Window(std::forward<Args>(args)...);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->exec();
}
}  // namespace

void MainWindow::installOnlineWindows() {
    core::Session& s = app_.session;
    onlineWindows_.timeDate = [this, &s] { runModal<online::TimeDateWindow>(s, app_.link, this); };
    onlineWindows_.psRegistration = [this, &s] { runModal<online::PSRegWindow>(s, app_.link, this); };
    onlineWindows_.psDataClear = [this, &s] {
        s.formLoad.tag = QStringLiteral("PSClear");
        runModal<online::PSDataClearDialog>(s, app_.link, this);
    };
}

void MainWindow::smdrMonitorCommand() {
    core::Session& s = app_.session;
    core::handled(s.log, QStringLiteral("frmMain - mnuSMDRMonitor_Click"), [&] {
        {
            const BusyPointer busy(s.prompts);
            // The terminal takes the port the PBX link may be using.
            if (s.onLine) disconnectClicked();
        }
        runModal<online::SmdrTerminal>(s, std::make_unique<online::SerialSmdrPort>(s.settings), this);
    });
    setEnabled(true);
}

}  // namespace wxa::shell
