// The main window's part of the connection: the panel, Connect and
// Disconnect, the status menu, and a lost link, over the simulated PBX on
// the in-process line handed to the program.
#include "HandEdit.h"
#include "HayesModem.h"
#include "LinkRig.h"
#include "PtyServer.h"
#include "ShellFixtures.h"
#include "WindowShot.h"
#include "online/ConnectionPanel.h"
#include "platform/Clock.h"
#include "platform/Recordset.h"
#include "platform/WidgetPrompts.h"

#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>

using namespace wxa;
using shell::App;

Q_DECLARE_METATYPE(pbxsim::Fault)
Q_DECLARE_METATYPE(pbxsim::DialAnswer)

namespace {
// The ways a connect fails.
enum class Failure { Folder, DevNull, PlainFile, PortInUse, NoAnswer, WrongPassword, NoCarrier, Stopped };
}  // namespace
Q_DECLARE_METATYPE(Failure)
using shell::MainWindow;

namespace {

const QString OnLine = QStringLiteral("     [ ON LINE  ]");
const QString OffLine = QStringLiteral("     [ OFF LINE  ]");
const QString Dropped = QStringLiteral("       [ OFF LINE  ]");

// Runs a nested event loop for a while.
void spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The test's prompts, whose message boxes stay open a moment as the user's
// do, letting events run in their own loop.
class ModalPrompts final : public Prompts {
public:
    explicit ModalPrompts(ScriptedPrompts& script) : script_(script) {}
    // Sees each message as it is shown.
    std::function<void(const Message&)> seen;
    // Each message shows in the program's own message box, which takes the
    // focus as the user's does, and is closed after a moment.
    bool realBoxes = false;
    // What the user does while such a box shows.
    std::function<void()> whileBoxShows;

    Answer message(const Message& m) override {
        if (seen) seen(m);
        const Answer a = script_.message(m);
        if (realBoxes) {
            if (whileBoxShows) QTimer::singleShot(20, whileBoxShows);
            QTimer::singleShot(80, [] {
                if (QWidget* box = QApplication::activeModalWidget()) box->close();
            });
            WidgetPrompts().message(m);
        } else {
            spin(80);
        }
        return a;
    }
    std::optional<QString> input(const QString& p, const QString& t, const QString& d) override { return script_.input(p, t, d); }
    std::optional<QString> file(const FileDialog& d) override { return script_.file(d); }
    void setPointer(Pointer p) override { script_.setPointer(p); }
    void beep() override { script_.beep(); }

private:
    ScriptedPrompts& script_;
};

}  // namespace

class TestMainLink : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnv> env;
    std::unique_ptr<ModalPrompts> prompts;
    std::unique_ptr<pbxsim::Simulator> pbx;
    std::unique_ptr<pbxsim::HayesModem> modemOnLine;  // a modem in front of the PBX, when a test has one
    std::unique_ptr<pbxsim::SimTransport> line;
    std::unique_ptr<App> app;
    std::unique_ptr<MainWindow> w;
    // A PBX on a pseudo-terminal, which the program opens as its serial port.
    SystemClock realTime;
    std::unique_ptr<pbxsim::Simulator> terminalPbx;
    std::unique_ptr<pbxsim::PtyServer> terminal;

    core::Session& s() { return app->session; }
    online::ConnectionPanel* panel() { return w->connectionPanel(); }
    QString statusMenu() { return w->menuItem(QStringLiteral("mnuOn_Offline"))->text(); }
    bool enabled(const char* item) { return w->menuItem(QLatin1String(item))->isEnabled(); }
    QList<QList<int>> shown() { return env->prompts.shownIds(); }
    const Message& lastShown() { return env->prompts.shown.last().message; }

    // Connect from the panel with a password.
    void connectWith(const QString& password = QString::fromLatin1(test::Password)) {
        w->openConnectionPanel();
        panel()->passwordBox()->setText(password);
        panel()->connectButton()->click();
    }
    void connected() {
        connectWith();
        QVERIFY(s().onLine);
        env->prompts.shown.clear();
    }
    // A new site, saved to a site file of its own.
    void savedNewSite() {
        w->fileNew();
        env->prompts.choose(QDir(env->dataDir.path()).filePath(QStringLiteral("shop.Vdb")));
        w->fileSaveAs();
        QVERIFY(s().saveSucceeded);
    }
    // The program started again on another line: through peer (the PBX or
    // a modem in front of it), or without one on its own serial port.
    void shutDown() {
        w.reset();
        app.reset();
        line.reset();
    }
    void restartOn(pbxsim::Peer* peer) {
        shutDown();
        if (peer) line = std::make_unique<pbxsim::SimTransport>(*peer, env->clock);
        app = std::make_unique<App>(env->paths(), *prompts, env->clock, line.get());
        w = test::startedMainWindow(*app);
        QVERIFY(w);
    }
    void withModem(pbxsim::DialAnswer answer) {
        shutDown();
        modemOnLine = std::make_unique<pbxsim::HayesModem>(*pbx, env->clock, pbxsim::ModemConfig{.dialAnswer = answer});
        restartOn(modemOnLine.get());
    }
    // The panel opened in the window on the screen and filled in as the
    // user does: the modem with the number to dial when one is given, and
    // the password.
    void fillInThePanel(const QString& password, const QString& number = {}) {
        w->resize(1000, 600);
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        w->openConnectionPanel();
        if (!number.isEmpty()) {
            QTest::mouseClick(panel()->option(1), Qt::LeftButton);
            QTest::mouseClick(panel()->dialBox(), Qt::LeftButton);
            QTest::keyClicks(panel()->dialBox(), number);
        }
        QTest::mouseClick(panel()->passwordBox(), Qt::LeftButton);
        QTest::keyClicks(panel()->passwordBox(), password);
    }
    // What the panel's status line shows, empty while it is hidden.
    QString panelStatus() { return panel()->statusLabel()->isVisible() ? panel()->statusLabel()->text() : QString(); }

    // The DSR line absent for three ticks of the watchdog.
    void loseTheLine() {
        line->setDsr(false);
        app->watchdog.look();
        for (int tick = 0; tick < link::DsrWatchdog::TicksToLose; ++tick) app->watchdog.tick();
    }

private slots:
    void init() {
        env = std::make_unique<test::TestEnv>();
        prompts = std::make_unique<ModalPrompts>(env->prompts);
        pbx = std::make_unique<pbxsim::Simulator>(test::pbxConfig(pbxsim::Model::Master, true),
                                                  test::LinkRig::imageOf({0, 2, 4}, pbxsim::Model::Master), env->clock);
        line = std::make_unique<pbxsim::SimTransport>(*pbx, env->clock);
        app = std::make_unique<App>(env->paths(), *prompts, env->clock, line.get());
        w = test::startedMainWindow(*app);
        QVERIFY(w);
        env->prompts.shown.clear();
    }
    void cleanup() {
        w.reset();
        app.reset();
        terminal.reset();
        terminalPbx.reset();
        line.reset();
        modemOnLine.reset();
        pbx.reset();
        prompts.reset();
        env.reset();
    }

    // A modem dial as the user meets it on the panel: the dialling state
    // shown with only Stop to press; Stop ends the dial at once and hangs
    // up, a failed dial is told and logged; either way the panel takes input
    // at once and keeps the number for the next time.
    void modemDialOnThePanel_data() {
        QTest::addColumn<pbxsim::DialAnswer>("answer");
        QTest::addColumn<bool>("stop");
        QTest::addColumn<int>("reason");  // of the message; 0 none
        QTest::newRow("stopped while dialling") << pbxsim::DialAnswer::Silent << true << 0;
        QTest::newRow("busy") << pbxsim::DialAnswer::Busy << false << 2700;
        QTest::newRow("no answer") << pbxsim::DialAnswer::NoAnswer << false << 2699;
        QTest::newRow("nothing within the time limit") << pbxsim::DialAnswer::Silent << false << 3903;
    }
    void modemDialOnThePanel() {
        QFETCH(pbxsim::DialAnswer, answer);
        QFETCH(bool, stop);
        QFETCH(int, reason);
        withModem(answer);
        pbxsim::HayesModem& modem = *modemOnLine;
        fillInThePanel(QString::fromLatin1(test::Password), QStringLiteral("0301234"));
        env->prompts.shown.clear();

        // What the panel shows while the dial runs: the dial from the
        // modem's first command on, until its answer; and while it waits
        // for the answer, only Stop to press.
        bool seen = false, onlyStop = false;
        QString status;
        qint64 dialledMs = -1;
        const qint64 connectMs = env->clock.monotonicMs();
        QList<std::pair<qint64, QString>> throughTheDial;  // ms after Connect, the status
        line->duringWait = [&] {
            const QList<QByteArray>& writes = line->writes();
            const auto dial = std::find_if(writes.begin(), writes.end(), [](const QByteArray& b) { return b.startsWith("ATD"); });
            const bool modemHeard = std::any_of(writes.begin(), writes.end(), [](const QByteArray& b) { return b.startsWith("AT"); });
            if (modemHeard && (dial == writes.end() || dial + 1 == writes.end()))
                throughTheDial.append({env->clock.monotonicMs() - connectMs, panelStatus()});
            if (seen || writes.isEmpty() || !writes.last().startsWith("ATDT")) return;
            seen = true;
            dialledMs = env->clock.monotonicMs();
            status = panelStatus();
            onlyStop = panel()->stopButton()->isVisible() && panel()->stopButton()->isEnabled() &&
                       !panel()->connectButton()->isEnabled() && !panel()->dialBox()->isEnabled() &&
                       !panel()->closeButton()->isEnabled() && !w->menuBar()->isEnabled() && !w->mdiArea()->isEnabled();
            test::windowShot(*panel(), "connection-dialling");
            if (stop) QTest::mouseClick(panel()->stopButton(), Qt::LeftButton);
        };
        QTest::mouseClick(panel()->connectButton(), Qt::LeftButton);

        QVERIFY(seen);
        QVERIFY(onlyStop);
        const QString dialling = s().text(link::text::Dialling) + "0301234....";
        QCOMPARE(status, dialling);
        // The dial shows from its first second: the port opened, the modem
        // is told to hang up and is set up, and the panel says so at once.
        QVERIFY(!throughTheDial.isEmpty());
        QVERIFY2(throughTheDial.first().first <= app->link.pauses.afterOpen + 1000, qPrintable(QString::number(throughTheDial.first().first)));
        for (const auto& [ms, shown] : throughTheDial) QVERIFY2(shown == dialling, qPrintable(QStringLiteral("%1 ms: %2").arg(ms).arg(shown)));
        QVERIFY(!s().onLine);
        QCOMPARE(statusMenu(), OffLine);
        QVERIFY(!modem.connected());
        QCOMPARE(modem.commandLines().last(), QByteArray("ATH0"));  // hung up
        QVERIFY(!line->isOpen());
        QVERIFY(!line->writes().contains("+++"));  // no goodbye to a PBX never reached
        if (stop) {
            QVERIFY(env->prompts.shown.isEmpty());
            QCOMPARE(panel()->statusLabel()->text(), s().text(link::text::LogInStopped));
            QVERIFY(env->clock.monotonicMs() - dialledMs < 5000);
        } else {
            QCOMPARE(shown(), (QList<QList<int>>{{2636, 2647, 2648}}));
            QVERIFY(lastShown().text.contains(s().text(reason)));
            QVERIFY2(test::commLogOf(*env).contains(s().text(reason)), qPrintable(test::commLogOf(*env)));
        }
        // The panel takes input at once: the password box has the focus.
        QVERIFY(!panel()->stopButton()->isVisible());
        QVERIFY(panel()->connectButton()->isEnabled() && panel()->dialBox()->isEnabled());
        QVERIFY(!panel()->disconnectButton()->isEnabled());
        QVERIFY(w->menuBar()->isEnabled() && w->mdiArea()->isEnabled());
        QVERIFY(panel()->passwordBox()->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
        QCOMPARE(panel()->passwordBox()->text(), QString::fromLatin1(test::Password) + "x");

        // The number is kept for the next time the panel opens.
        QTest::mouseClick(panel()->closeButton(), Qt::LeftButton);
        w->openConnectionPanel();
        QCOMPARE(panel()->dialBox()->text(), QStringLiteral("0301234"));
        line->duringWait = nullptr;
    }

    // With Modem chosen, Connect dials through the modem; with no modem on
    // the line the reset goes unanswered and the message says so.
    void modemChosenDials() {
        w->openConnectionPanel();
        panel()->option(1)->click();
        QVERIFY(app->link.modemLink);
        panel()->dialBox()->setText(QStringLiteral("0301234"));
        panel()->passwordBox()->setText(QString::fromLatin1(test::Password));
        panel()->connectButton()->click();

        QVERIFY(!s().onLine);
        QCOMPARE(statusMenu(), OffLine);
        QCOMPARE(lastShown().textIds, QList<int>{2650});
        QVERIFY(lastShown().text.contains(s().text(2691)));
        QVERIFY(line->writes().contains("ATZ\r\n"));
    }

    void connectAndDisconnect() {
        QCOMPARE(statusMenu(), OffLine);
        w->menuItem(QStringLiteral("mnuLogin"))->trigger();
        QVERIFY(panel()->isVisibleTo(w.get()));
        connectWith();

        QVERIFY(s().onLine);
        QCOMPARE(shown(), (QList<QList<int>>{{2636, 2637}}));
        QCOMPARE(statusMenu(), OnLine);
        QVERIFY(!panel()->isVisibleTo(w.get()));
        QVERIFY(enabled("mnuLoadAllForms"));
        QVERIFY(!enabled("mnuLoadAllMorvalex"));  // no site open
        QVERIFY(app->watchdog.watching());
        QVERIFY(w->isEnabled());
        QVERIFY(s().blockDefs.at(49).blockNo > 0);  // the PBX's block table

        w->connectClicked();  // on line already: nothing but the message
        QCOMPARE(shown().last(), (QList<int>{2636, 2932}));
        QVERIFY(s().onLine);

        w->menuItem(QStringLiteral("mnuOn_Offline"))->trigger();  // on line: Disconnect
        QVERIFY(!s().onLine);
        QCOMPARE(shown().last(), (QList<int>{2934, 2935}));
        QCOMPARE(lastShown().icon, Icon::Information);
        QCOMPARE(statusMenu(), OffLine);
        QVERIFY(!enabled("mnuLoadAllForms"));
        QVERIFY(!enabled("mnuLoadAllMorvalex"));
        QVERIFY(!w->menuItem(QStringLiteral("mnuMaint"))->isVisible());
        QCOMPARE(pbx->requests().last().command, 11);
        QVERIFY(!line->isOpen());
        QVERIFY(w->isEnabled());

        w->menuItem(QStringLiteral("mnuOn_Offline"))->trigger();  // off line: the panel
        QVERIFY(panel()->isVisibleTo(w.get()));
        QVERIFY(panel()->connectButton()->isEnabled());
        QVERIFY(!panel()->disconnectButton()->isEnabled());
        w->disconnectClicked();
        QCOMPARE(shown().last(), (QList<int>{2934, 2933}));
    }

    // Writing the whole site to the PBX needs an open site saved to a file.
    void connectWithASiteOpen() {
        w->fileNew();
        QVERIFY(s().siteDBOpen);
        connectWith();
        QVERIFY(enabled("mnuLoadAllForms"));
        QVERIFY(!enabled("mnuLoadAllMorvalex"));
        w->disconnectClicked();
        savedNewSite();
        connectWith();
        QVERIFY(enabled("mnuLoadAllForms"));
        QVERIFY(enabled("mnuLoadAllMorvalex"));
    }

    void failedConnect() {
        connectWith(QStringLiteral("guess"));
        QVERIFY(!s().onLine);
        QCOMPARE(shown(), (QList<QList<int>>{{2636, 2641}}));
        QCOMPARE(statusMenu(), OffLine);
        QVERIFY(panel()->isVisibleTo(w.get()));
        QVERIFY(!enabled("mnuLoadAllForms"));
        QVERIFY(w->isEnabled());
        QVERIFY(!app->watchdog.watching());
    }

    // Each way a connect fails leaves the panel off line as it was before:
    // Connect to press again, Disconnect greyed, and the panel saying why,
    // in the words of the message the user was shown.
    void panelAfterAFailedConnect_data() {
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<QList<int>>("message");  // title and texts; none for Stop
        QTest::newRow("port device a folder") << Failure::Folder << QList<int>{2636, 3998, 3720};
        QTest::newRow("port device /dev/null") << Failure::DevNull << QList<int>{2636, 3998, 3721};
        QTest::newRow("port device a plain file") << Failure::PlainFile << QList<int>{2636, 3998, 3721};
        QTest::newRow("port in use") << Failure::PortInUse << QList<int>{2636, 2638};
        QTest::newRow("no PBX answers") << Failure::NoAnswer << QList<int>{2636, 2643, 2644, 2645, 2646};
        QTest::newRow("wrong password") << Failure::WrongPassword << QList<int>{2636, 2641};
        QTest::newRow("modem: no carrier") << Failure::NoCarrier << QList<int>{2636, 2647, 2648};
        QTest::newRow("Stop pressed") << Failure::Stopped << QList<int>{};
    }
    void panelAfterAFailedConnect() {
        QFETCH(Failure, failure);
        QFETCH(QList<int>, message);
        QTemporaryDir dir;
        QString device;
        switch (failure) {
        case Failure::Folder: device = dir.path(); break;
        case Failure::DevNull: device = QStringLiteral("/dev/null"); break;
        case Failure::PlainFile: {
            device = dir.filePath(QStringLiteral("ttyS0"));
            QFile f(device);
            QVERIFY(f.open(QIODevice::WriteOnly));
            break;
        }
        case Failure::NoCarrier: withModem(pbxsim::DialAnswer::NoCarrier); break;
        default: break;
        }
        if (!device.isEmpty()) {
            restartOn(nullptr);  // the program's own serial port
            s().settings.save(QStringLiteral("Communication"), QStringLiteral("PortDevice1"), device);
        }
        if (failure == Failure::PortInUse) line->refuseOpen(link::PortStatus::InUse);
        if (failure == Failure::NoAnswer) pbx->textFaults.silent = true;
        bool stopped = false;
        if (failure == Failure::Stopped) line->duringWait = [&] {
            if (!std::exchange(stopped, true)) QTest::mouseClick(panel()->stopButton(), Qt::LeftButton);
        };
        fillInThePanel(failure == Failure::WrongPassword ? QStringLiteral("guess") : QString::fromLatin1(test::Password),
                       failure == Failure::NoCarrier ? QStringLiteral("0301234") : QString());
        env->prompts.shown.clear();

        QTest::mouseClick(panel()->connectButton(), Qt::LeftButton);
        if (line) line->duringWait = nullptr;

        QVERIFY(!s().onLine);
        QCOMPARE(statusMenu(), OffLine);
        QCOMPARE(shown(), message.isEmpty() ? QList<QList<int>>{} : QList<QList<int>>{message});
        QVERIFY(panel()->isVisible());
        QVERIFY(panel()->connectButton()->isEnabled());
        QVERIFY(!panel()->disconnectButton()->isEnabled());
        QVERIFY(!panel()->stopButton()->isVisible());
        const QString why = message.isEmpty() ? s().text(link::text::LogInStopped)
                                              : QString(lastShown().text).replace(QLatin1Char('\r'), QLatin1Char(' ')).simplified();
        QCOMPARE(panelStatus(), why);
        const QString row = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-').remove(u'/').remove(u':');
        test::windowShot(*panel(), QStringLiteral("connection-failed-") + row);

        // Disconnect cannot be pressed: nothing to be told.
        QTest::mouseClick(panel()->disconnectButton(), Qt::LeftButton);
        QCOMPARE(shown().size(), message.isEmpty() ? 0 : 1);
        // Connect can, and tries again: after Stop, the PBX is still there.
        if (failure == Failure::Stopped) {
            QTest::mouseClick(panel()->connectButton(), Qt::LeftButton);
            QVERIFY(s().onLine);
            QCOMPARE(shown(), (QList<QList<int>>{{2636, 2637}}));
        }
    }

    // A connect that succeeds, the PBX identified or not: on line, the
    // panel put away; opened again it offers Disconnect, and says nothing
    // of the connect that is over.
    void panelAfterAConnect_data() {
        QTest::addColumn<QString>("rom");
        QTest::addColumn<QList<QList<int>>>("messages");
        QTest::newRow("identified") << "741AD" << QList<QList<int>>{{2636, 2637}};
        QTest::newRow("not identified") << "741QQ" << QList<QList<int>>{{3984, 3982, 3983}, {2636, 2637}};
    }
    void panelAfterAConnect() {
        QFETCH(QString, rom);
        QFETCH(QList<QList<int>>, messages);
        shutDown();
        pbx = std::make_unique<pbxsim::Simulator>(test::pbxConfig(pbxsim::Model::Master, true, rom),
                                                  test::LinkRig::imageOf({0, 2, 4}, pbxsim::Model::Master), env->clock);
        restartOn(pbx.get());
        fillInThePanel(QString::fromLatin1(test::Password));
        env->prompts.shown.clear();

        QTest::mouseClick(panel()->connectButton(), Qt::LeftButton);

        QVERIFY(s().onLine);
        QCOMPARE(shown(), messages);
        QCOMPARE(statusMenu(), OnLine);
        QVERIFY(!panel()->isVisible());
        QVERIFY(!panel()->connectButton()->isEnabled());
        QVERIFY(panel()->disconnectButton()->isEnabled());
        w->menuItem(QStringLiteral("mnuLogin"))->trigger();
        QVERIFY(panel()->isVisible());
        QVERIFY(!panel()->connectButton()->isEnabled());
        QVERIFY(panel()->disconnectButton()->isEnabled());
        QCOMPARE(panelStatus(), QString());

        // Disconnect from the panel: off line, and the panel says so.
        QTest::mouseClick(panel()->disconnectButton(), Qt::LeftButton);
        QVERIFY(!s().onLine);
        QCOMPARE(shown().last(), (QList<int>{2934, 2935}));
        QVERIFY(panel()->connectButton()->isEnabled());
        QVERIFY(!panel()->disconnectButton()->isEnabled());
        QCOMPARE(panelStatus(), s().text(link::text::Disconnected));
    }

    // Disconnect in Interactive mode leaves it and says what became of the
    // forms; in Batch mode it only tells.
    // The device of port 1 changed by hand in the settings file while the
    // program runs (the device stored before is gone; the new one is a PBX
    // on a pseudo-terminal): the panel shows the new device when it opens,
    // or, open already, at Connect; Connect opens it, and the file keeps it.
    void handEditedDeviceIsOpened_data() {
        QTest::addColumn<bool>("openBefore");
        QTest::newRow("panel opened after the edit") << false;
        QTest::newRow("panel open during the edit") << true;
    }
    void handEditedDeviceIsOpened() {
        QFETCH(bool, openBefore);
        shutDown();
        terminalPbx = std::make_unique<pbxsim::Simulator>(test::pbxConfig(pbxsim::Model::Master, true),
                                                          test::LinkRig::imageOf({0, 2, 4}, pbxsim::Model::Master), realTime);
        terminal = std::make_unique<pbxsim::PtyServer>(*terminalPbx);
        QString error;
        const QString device = terminal->open(error);
        QVERIFY2(!device.isEmpty(), qPrintable(error));
        QTemporaryDir dir;
        const QString gone = dir.filePath(QStringLiteral("ttyGone"));
        app = std::make_unique<App>(env->paths(), *prompts, realTime);
        app->link.pauses = {0, 0, 0, 0, 0, 0, 0};
        const QString communication = QStringLiteral("Communication");
        s().settings.saveAll(communication, {{"ComPort", "1"}, {"PortDevice1", gone}, {"RS232CommSettings", "9600,N,8,1"}, {"CRAndLF", "1"}});
        w = test::startedMainWindow(*app);
        QVERIFY(w);
        w->resize(1000, 600);
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        if (openBefore) {
            w->openConnectionPanel();
            QCOMPARE(panel()->portDevice()->currentText(), gone);
        }
        env->prompts.shown.clear();

        QVERIFY(test::editByHand(s().settings.fileName(), communication, {{"PortDevice1", device}}));
        if (!openBefore) {
            w->openConnectionPanel();
            QCOMPARE(panel()->portDevice()->currentText(), device);
        }
        QTest::mouseClick(panel()->passwordBox(), Qt::LeftButton);
        QTest::keyClicks(panel()->passwordBox(), QString::fromLatin1(test::Password));
        test::windowShot(*panel(), QStringLiteral("connection-hand-edited-device-") + (openBefore ? "open-before" : "opened-after"));
        QTest::mouseClick(panel()->connectButton(), Qt::LeftButton);

        QVERIFY2(s().onLine, qPrintable(env->prompts.shown.isEmpty() ? QString() : lastShown().text));
        QCOMPARE(shown(), (QList<QList<int>>{{2636, 2637}}));
        QVERIFY(!terminalPbx->requests().isEmpty());
        QCOMPARE(panel()->portDevice()->currentText(), device);
        QCOMPARE(Settings(s().settings.fileName()).get(communication, QStringLiteral("PortDevice1")), device);
        QVERIFY(app->connection.disconnect());
    }

    // A hand edit the program cannot read (a line without "="), made while
    // the panel is open: Connect tells it once, in a message box that takes
    // the focus, and goes on connecting; a device typed into the panel just
    // before is stored.
    void unreadableHandEditAtConnect_data() {
        QTest::addColumn<QString>("typedDevice");  // empty: none
        QTest::newRow("the password typed") << "";
        QTest::newRow("a device typed, then Connect") << "/dev/ttyUSB1";
    }
    void unreadableHandEditAtConnect() {
        QFETCH(QString, typedDevice);
        prompts->realBoxes = true;
        fillInThePanel(QString::fromLatin1(test::Password));
        if (!typedDevice.isEmpty()) {
            QLineEdit* device = panel()->portDevice()->lineEdit();
            QTest::mouseClick(device, Qt::LeftButton);
            device->selectAll();
            QTest::keyClicks(device, typedDevice);
        }
        env->prompts.shown.clear();
        const QString ini = s().settings.fileName();
        QFile file(ini);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray edited = file.readAll() + "PortDevice1 /dev/ttyUSB0\n";
        file.close();
        QVERIFY(test::saveAsAnEditorDoes(ini, edited));

        // Connect pressed; the user lets go of the mouse button while a box
        // shows, if one shows while it is held.
        bool letGo = false;
        prompts->whileBoxShows = [&] {
            if (!std::exchange(letGo, true)) QTest::mouseRelease(panel()->connectButton(), Qt::LeftButton);
        };
        QTest::mousePress(panel()->connectButton(), Qt::LeftButton);
        if (!std::exchange(letGo, true)) QTest::mouseRelease(panel()->connectButton(), Qt::LeftButton);
        prompts->whileBoxShows = nullptr;

        QCOMPARE(shown(), (QList<QList<int>>{{3710, 3711, 3941, 3712}, {2636, 2637}}));
        QVERIFY(s().onLine);
        QCOMPARE(statusMenu(), OnLine);
        QFile kept(QDir(env->dataDir.path()).filePath(QStringLiteral("wxa-damaged.ini")));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), edited);
        if (!typedDevice.isEmpty())
            QCOMPARE(Settings(ini).get(QStringLiteral("Communication"), QStringLiteral("PortDevice1")), typedDevice);
        prompts->realBoxes = false;
    }

    void disconnectLeavesInteractiveMode() {
        connected();
        s().interactiveMode = true;
        w->disconnectClicked();
        QVERIFY(!s().interactiveMode);
        QCOMPARE(lastShown().textIds, QList<int>{2935});
        QCOMPARE(lastShown().icon, Icon::Exclamation);
        QCOMPARE(lastShown().text, s().text(2935) + "\r\r" + s().text(2936) + "\r" + s().text(2937));
    }

    void lineLost_data() {
        QTest::addColumn<bool>("interactive");
        QTest::newRow("Batch mode") << false;
        QTest::newRow("Interactive mode") << true;
    }
    void lineLost() {
        QFETCH(bool, interactive);
        connected();
        s().interactiveMode = interactive;

        loseTheLine();

        QVERIFY(!s().onLine);
        QTRY_COMPARE(statusMenu(), OffLine);
        QVERIFY(!s().interactiveMode);
        QVERIFY(!enabled("mnuLoadAllForms"));
        QCOMPARE(shown(), (QList<QList<int>>{{2945, 2946}}));
        QCOMPARE(lastShown().icon, Icon::Exclamation);
        QCOMPARE(lastShown().text.contains(s().text(2936)), interactive);
    }

    // The programming menus follow the site, not the link: connecting and
    // disconnecting (which disable the main window for a while) leave them
    // as the site has them.
    void programmingMenusFollowTheSite() {
        auto programming = [&] { return enabled("mnuExtns") && enabled("mnuSysMenu"); };
        QVERIFY(!programming());
        connected();
        QVERIFY(!programming());
        w->interactiveMode();
        QVERIFY(programming());
        w->batchMode();  // the working copy closes
        QVERIFY(!programming());
        w->disconnectClicked();
        QVERIFY(!programming());
        connected();
        w->fileNew();
        QVERIFY(programming());
        w->disconnectClicked();
        QVERIFY(programming());
    }

    // A whole-site write that fails on the line: the link's message first,
    // then where the job stopped and what the PBX received; no box shows
    // with the progress window's remaining time still counting.
    void siteWriteStopsAfterTheLinksMessage_data() {
        QTest::addColumn<pbxsim::Fault>("fault");
        QTest::addColumn<int>("linksText");
        QTest::newRow("no reply") << pbxsim::Fault::NoReply << 2633;
        QTest::newRow("refused") << pbxsim::Fault::ErrorStatus << 2680;
    }
    void siteWriteStopsAfterTheLinksMessage() {
        QFETCH(pbxsim::Fault, fault);
        QFETCH(int, linksText);
        savedNewSite();
        connected();
        int countingBehindABox = 0;
        prompts->seen = [&](const Message&) {
            const auto* window = w->findChild<QDialog*>(QStringLiteral("frmProgression"));
            if (window && window->findChild<QTimer*>(QStringLiteral("Timer1"))->isActive()) ++countingBehindABox;
        };
        env->prompts.answers = {Answer::Yes};
        pbx->failFrame(0, {fault, 2});

        w->loadAllPCtoKELB();
        QTRY_COMPARE(shown().size(), 3);
        prompts->seen = nullptr;

        QCOMPARE(shown()[0], (QList<int>{2606, 2607}));  // title, then text
        QCOMPARE(shown()[1], (QList<int>{2633, linksText}));
        QCOMPARE(shown()[2], (QList<int>{2517, 3900, 3901}));
        QVERIFY(lastShown().text.endsWith(QStringLiteral(" 0")));  // the PBX received nothing
        QCOMPARE(countingBehindABox, 0);
        QCOMPARE(s().onLine, fault != pbxsim::Fault::NoReply);
    }

    // A link dropped for want of a reply inside a job, while the link's
    // message is still open: the main window's part waits until the job has
    // returned to the form that started it.
    void dropInsideAJobWaitsForTheJob() {
        w->fileNew();
        connected();
        s().interactiveMode = true;
        auto* form = new QWidget;
        form->setProperty("Tag", QStringLiteral("Extn1Primary"));
        w->mdiArea()->addSubWindow(form)->show();
        QPointer<QWidget> alive(form);
        Recordset lines(*s().siteDB, QStringLiteral("SELECT COLNUM_PKF, COLNAM FROM COLines"));
        pbx->failFrame(0, {pbxsim::Fault::NoReply});

        // The lost link is told with the program off line and in Batch mode.
        QString statusWhenTold;
        bool interactiveWhenTold = true;
        prompts->seen = [&](const Message& m) {
            if (m.textIds.value(0) != 2633) return;
            statusWhenTold = statusMenu();
            interactiveWhenTold = s().interactiveMode;
        };

        QVERIFY(!s().transferRunner->run(core::TransferOpCode::OpReadForm, &lines));

        QVERIFY(!s().onLine);
        QCOMPARE(statusMenu(), Dropped);  // at once
        QVERIFY(alive);
        QVERIFY(s().interactiveMode);  // the main window's part has not run
        QVERIFY(shown().isEmpty());    // nor has the message that follows it
        QTRY_VERIFY(!s().interactiveMode);
        QTRY_COMPARE(shown().size(), 2);
        QCOMPARE(shown().first(), (QList<int>{2633, 2633}));
        QCOMPARE(statusWhenTold, Dropped);
        QVERIFY(!interactiveWhenTold);
        prompts->seen = nullptr;
        QCOMPARE(shown().last(), (QList<int>{2945}));
        QCOMPARE(lastShown().text, s().text(2936) + "\r" + s().text(2937));
        QVERIFY(!enabled("mnuLoadAllMorvalex"));
    }

    // Inside a nested event loop (a message box) the part waits too, and
    // runs once the program's own loop has control again.
    void lostInsideANestedLoop() {
        connected();
        s().interactiveMode = true;
        bool ranInside = true;
        QEventLoop top;
        QTimer::singleShot(0, &top, [&] {
            loseTheLine();
            spin(120);
            ranInside = !s().interactiveMode;
            QTimer::singleShot(200, &top, &QEventLoop::quit);
        });
        top.exec();
        QVERIFY(!ranInside);
        QVERIFY(!s().interactiveMode);
        QCOMPARE(statusMenu(), OffLine);
    }

    // Leaving the program logs off through the link.
    void exitLogsOff() {
        connected();
        w->close();
        QVERIFY(w->exitAccepted());
        QVERIFY(!s().onLine);
        QCOMPARE(pbx->requests().last().command, 11);
        QVERIFY(!line->isOpen());
    }
};

QTEST_MAIN(TestMainLink)
#include "tst_mainlink.moc"
