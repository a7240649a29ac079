// The main window's part of the connection to the PBX.
#include "MainWindow.h"

#include "Startup.h"
#include "SystemMap.h"
#include "WholeSiteRule.h"
#include "core/ErrorLog.h"
#include "core/Messages.h"
#include "online/ConnectionPanel.h"

#include <QAction>
#include <QMdiArea>
#include <QMenuBar>
#include <QThread>
#include <QTimer>

namespace wxa::shell {

using core::Msg;

namespace {

// The status menu's captions. A link dropped for want of a reply shows its
// own form with two more spaces.
const QString OnLineCaption = QStringLiteral("     [ ON LINE  ]");
const QString OffLineCaption = QStringLiteral("     [ OFF LINE  ]");
const QString DroppedCaption = QStringLiteral("       [ OFF LINE  ]");

// How often a part that has to wait for the top level looks again.
constexpr int AtTopLevelRetryMs = 50;

}  // namespace

void MainWindow::wireLink() {
    app_.transferJobs.setOwner(this);
    app_.link.onForcedOffLine = [this](const std::optional<Message>& told) {
        // The status reads OFF LINE at once; the forms close and the link's
        // message shows once the code that lost the link has returned.
        setStatusMenu(DroppedCaption);
        disableWholeSiteItems();
        connectionPanel_->setOnLine(false);
        linkLossPending_ = true;
        atTopLevel([this, told] { forcedOffLine(told); });
    };
    app_.watchdog.onLinkLost = [this](bool wasOnLine) {
        linkLossPending_ = true;
        atTopLevel([this, wasOnLine] { linkLost(wasOnLine); });
    };
    app_.transferJobs.tellAfterLinkLoss = [this](const Message& m) { tellAfterLinkLoss(m); };
    connect(connectionPanel_, &online::ConnectionPanel::connectClicked, this, &MainWindow::connectClicked);
    connect(connectionPanel_, &online::ConnectionPanel::disconnectClicked, this, &MainWindow::disconnectClicked);
    connect(connectionPanel_, &online::ConnectionPanel::closeClicked, connectionPanel_, &QWidget::hide);
    connect(connectionPanel_, &online::ConnectionPanel::stopClicked, this, [this] { app_.link.stopLogIn(); });
    app_.link.onConnectStatus = [this](const QString& status) { connectionPanel_->showStatus(status); };
    connect(connectionPanel_, &online::ConnectionPanel::modemLinkChosen, this, [this](bool modem) { app_.link.modemLink = modem; });
}

// The link can be lost inside a reply wait, inside the progress window,
// inside a form's save: the forms must not close under the code that is
// still running. The part runs once control is back at the program's own
// event loop and no transfer job runs.
void MainWindow::atTopLevel(std::function<void()> part, int delayMs) {
    QTimer::singleShot(delayMs, this, [this, part = std::move(part)]() mutable {
        if (QThread::currentThread()->loopLevel() > 1 || app_.transferJobs.running())
            atTopLevel(std::move(part), AtTopLevelRetryMs);
        else
            part();
    });
}

void MainWindow::setStatusMenu(const QString& caption) { menuItem(QStringLiteral("mnuOn_Offline"))->setText(caption); }

void MainWindow::disableWholeSiteItems() {
    menuItem(QStringLiteral("mnuLoadAllForms"))->setEnabled(false);
    menuItem(QStringLiteral("mnuLoadAllMorvalex"))->setEnabled(false);
}

void MainWindow::openConnectionPanel() {
    core::handled(app_.session.log, QStringLiteral("frmMain - mnuLogin_Click"),
                  [&] { connectionPanel_->open(app_.session.onLine, app_.link.modemLink); });
}

void MainWindow::connectClicked() {
    core::Session& s = app_.session;
    core::handled(s.log, QStringLiteral("frmMain - cmdConnect_Click"), [&] {
        if (s.onLine) {
            s.prompts.message(Msg(s.lang).information().text(link::text::AlreadyConnected).title(link::text::ConnectionTitle).build());
            return;
        }
        // Nothing but the panel's Stop takes input while the connection is
        // made; the panel shows its steps.
        setConnecting(true);
        disableWholeSiteItems();
        if (app_.connection.connectToKELB(connectionPanel_->password(), connectionPanel_->dialNumber())) {
            setStatusMenu(OnLineCaption);
            menuItem(QStringLiteral("mnuLoadAllForms"))->setEnabled(true);
            menuItem(QStringLiteral("mnuLoadAllMorvalex"))->setEnabled(writeAllAllowed(s));
            connectionPanel_->setOnLine(true);
            connectionPanel_->hide();
            app_.watchdog.watch();
        } else {
            setStatusMenu(OffLineCaption);
            connectionPanel_->showStatus(app_.connection.refusal());
        }
    });
    setConnecting(false);
    setEnabled(true);
    updateOVFormControls();
}

void MainWindow::setConnecting(bool connecting) {
    menuBar()->setEnabled(!connecting);
    systemMap_->setEnabled(!connecting);
    mdi_->setEnabled(!connecting);
    connectionPanel_->setConnecting(connecting);
}

void MainWindow::disconnectClicked() {
    core::Session& s = app_.session;
    core::handled(s.log, QStringLiteral("frmMain - cmdDisconnect_Click"), [&] {
        if (!s.onLine) {
            s.prompts.message(Msg(s.lang).information().text(link::text::NotConnected).title(link::text::DisconnectTitle).build());
        } else {
            setEnabled(false);
            if (app_.connection.disconnect()) {
                if (s.interactiveMode) {
                    const QString forms = leaveInteractiveMode();
                    s.prompts.message(
                        Msg(s.lang).warning().text(link::text::LoggedOff).cr().cr().plain(forms).title(link::text::DisconnectTitle).build());
                } else {
                    s.prompts.message(Msg(s.lang).information().text(link::text::LoggedOff).title(link::text::DisconnectTitle).build());
                }
                connectionPanel_->setOnLine(false);
                // The log-off's last word ("Disconnected").
                connectionPanel_->showStatus(app_.link.connectStatus);
                setStatusMenu(OffLineCaption);
                disableWholeSiteItems();
            }
        }
        menuItem(QStringLiteral("mnuMaint"))->setVisible(false);
    });
    setEnabled(true);
    updateOVFormControls();
}

void MainWindow::onOffLineClicked() {
    if (app_.session.onLine)
        disconnectClicked();
    else
        openConnectionPanel();
}

// The DSR watchdog lost the line; the session is off line already.
void MainWindow::linkLost(bool wasOnLine) {
    core::Session& s = app_.session;
    core::handled(s.log, QStringLiteral("frmMain - DSRMonitor_Timer"), [&] {
        setStatusMenu(OffLineCaption);
        disableWholeSiteItems();
        connectionPanel_->setOnLine(false);
        if (!wasOnLine) return;
        Msg lost(s.lang);
        lost.warning().text(link::text::LinkLost).title(link::text::LinkLostTitle);
        if (s.interactiveMode) lost.cr().cr().plain(leaveInteractiveMode());
        const Message told = lost.build();
        app_.link.logCommError(told.text, 0);
        s.prompts.message(told);
    });
    tellWaiting();
    updateOVFormControls();
}

void MainWindow::tellAfterLinkLoss(const Message& message) {
    if (linkLossPending_)
        afterLinkLoss_ << message;
    else
        app_.session.prompts.message(message);
}

void MainWindow::tellWaiting() {
    linkLossPending_ = false;
    for (const Message& m : std::exchange(afterLinkLoss_, {})) app_.session.prompts.message(m);
}

// A reply that did not come dropped the link: Batch mode, then the link's
// message.
void MainWindow::forcedOffLine(const std::optional<Message>& told) {
    core::Session& s = app_.session;
    core::handled(s.log, QStringLiteral("frmMain - ForceOffLine"), [&] {
        setStatusMenu(DroppedCaption);
        disableWholeSiteItems();
        connectionPanel_->setOnLine(false);
        const QString forms = leaveInteractiveMode();
        if (told) s.prompts.message(*told);
        if (!forms.isEmpty())
            s.prompts.message(Msg(s.lang).information().plain(forms).title(link::text::LinkLostTitle).build());
    });
    tellWaiting();
    updateOVFormControls();
}

}  // namespace wxa::shell
