// Connecting and disconnecting, and the DSR watchdog, against the simulated
// PBX on the in-process line; every wait runs on the test clock.
#include "LinkRig.h"
#include "link/Connection.h"
#include "link/SerialTransport.h"

#include <QTemporaryDir>

#include <QTest>

using namespace wxa;
using link::LoginResult;

namespace {

enum class Setup {
    WrongPassword,
    AnotherSession,
    SilentPbx,
    ShortGreetings,
    LateGreeting,
    NoProgramMode,
    UnknownBanner,
    PortInUse,
    NoSuchPort,
    SettingsRefused,
};

bool saidBye(const pbxsim::SimTransport& line) {
    for (const QByteArray& w : line.writes())
        if (w.startsWith("BYE")) return true;
    return false;
}

// The end-session frame went out, in either framing.
bool endedSession(const pbxsim::SimTransport& line) {
    return line.writes().contains(QByteArray::fromHex("020b0d")) || line.writes().contains(QByteArray::fromHex("0003000b0e"));
}

struct Connecting : test::LinkRig {
    link::Connection connection{*session, link};
    link::DsrWatchdog watchdog{*session, line};
    QList<bool> losses;  // what the watchdog told, by loss

    explicit Connecting(const pbxsim::PbxConfig& config = test::pbxConfig(pbxsim::Model::Master, true)) : LinkRig(config) {
        watchdog.onLinkLost = [this](bool wasOnLine) { losses << wasOnLine; };
    }
};

}  // namespace

Q_DECLARE_METATYPE(Setup)

class TestConnection : public QObject {
    Q_OBJECT

private slots:
    // Each failed log-in has its message; the PBX is left and the port
    // closed, unless the port could not be used at all. Only a log-in that
    // got past the password has a session to end: a PBX still waiting for
    // its access code gets no end-session frame, which it would count as a
    // wrong access code. Nor does a PBX whose greeting the log-in never
    // answered get "BYE": it may greet after the program stopped waiting
    // and take "BYE" for its access code.
    void failedLogIn_data() {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<bool>("extended");
        QTest::addColumn<QList<int>>("message");
        QTest::addColumn<bool>("bye");
        QTest::addColumn<bool>("endFrame");
        QTest::addColumn<int>("wrongPasswords");  // the PBX's count of failed access attempts
        const QList<int> noAnswer{2643, 2644, 2645, 2646};
        for (const bool ext : {false, true}) {
            const char* f = ext ? ", extended framing" : ", normal framing";
            QTest::addRow("wrong password%s", f) << Setup::WrongPassword << ext << QList<int>{2641} << true << false << 1;
            QTest::addRow("another session%s", f) << Setup::AnotherSession << ext << QList<int>{2640} << true << false << 0;
            QTest::addRow("no answer%s", f) << Setup::SilentPbx << ext << noAnswer << false << false << 0;
            QTest::addRow("greetings cut short%s", f) << Setup::ShortGreetings << ext << noAnswer << false << false << 0;
            QTest::addRow("greeting after the wait%s", f) << Setup::LateGreeting << ext << noAnswer << false << false << 0;
            QTest::addRow("no programming mode%s", f) << Setup::NoProgramMode << ext << QList<int>{2649} << true << true << 0;
            QTest::addRow("banner not understood%s", f) << Setup::UnknownBanner << ext << QList<int>{2650} << true << false << 0;
        }
        QTest::newRow("port in use") << Setup::PortInUse << true << QList<int>{2638} << false << false << 0;
        QTest::newRow("no such port") << Setup::NoSuchPort << true << QList<int>{2642} << false << false << 0;
        QTest::newRow("settings refused, the port never opened") << Setup::SettingsRefused << true << QList<int>{2639} << false
                                                                 << false << 0;
    }
    void failedLogIn() {
        QFETCH(Setup, setup);
        QFETCH(bool, extended);
        QFETCH(QList<int>, message);
        QFETCH(bool, bye);
        QFETCH(bool, endFrame);
        QFETCH(int, wrongPasswords);
        Connecting c(test::pbxConfig(pbxsim::Model::Master, extended));
        QString password = QString::fromLatin1(test::Password);
        switch (setup) {
        case Setup::WrongPassword: password = QStringLiteral("guess"); break;
        case Setup::AnotherSession: c.pbx.textFaults.anotherSession = true; break;
        case Setup::SilentPbx: c.pbx.textFaults.silent = true; break;
        case Setup::ShortGreetings: c.pbx.textFaults.shortGreetings = 2; break;
        case Setup::LateGreeting: c.pbx.config().greetingDelayMs = link::TextLimitMs + 1000; break;
        case Setup::NoProgramMode: c.pbx.textFaults.noProgramMode = true; break;
        case Setup::UnknownBanner: c.pbx.textFaults.unknownBanner = true; break;
        case Setup::PortInUse: c.line.refuseOpen(link::PortStatus::InUse); break;
        case Setup::NoSuchPort:
            c.session->settings.save(QStringLiteral("Communication"), QStringLiteral("ComPort"), QStringLiteral("9"));
            break;
        case Setup::SettingsRefused: c.line.refuseOpen(link::PortStatus::BadSettings); break;
        }
        bool measured = false;
        c.connection.measureLinkSpeed = [&] { measured = true; };

        QVERIFY(!c.connection.connectToKELB(password, {}));

        QVERIFY(!c.session->onLine);
        QVERIFY(!measured);
        const auto& shown = c.env.prompts.shown;
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().message.textIds, message);
        QCOMPARE(shown.first().message.titleId, 2636);
        QCOMPARE(shown.first().message.icon, Icon::Exclamation);
        QCOMPARE(saidBye(c.line), bye);
        QCOMPARE(endedSession(c.line), endFrame);
        QCOMPARE(c.pbx.wrongPasswords(), wrongPasswords);
        QVERIFY(!c.line.isOpen());
        QCOMPARE(c.env.prompts.pointer, Pointer::Default);
        // Every failure the user is shown is a line of the communication log.
        const QString firstLine = shown.first().message.text.section(QLatin1Char('\r'), 0, 0);
        QVERIFY2(c.commLog().contains(" - Block# 0 -- " + firstLine), qPrintable(c.commLog()));
    }

    // A device that cannot serve as a port, on the program's own serial
    // port: the message names it and says why, and is logged; nothing is
    // an error of the program.
    void aDeviceThatIsNoPort_data() {
        QTest::addColumn<QString>("device");  // "folder", "file" or a path
        QTest::addColumn<int>("why");
        QTest::newRow("folder") << "folder" << int(link::text::DeviceIsFolder);
        QTest::newRow("ordinary file") << "file" << int(link::text::DeviceNotSerial);
        QTest::newRow("/dev/null") << "/dev/null" << int(link::text::DeviceNotSerial);
    }
    void aDeviceThatIsNoPort() {
        QFETCH(QString, device);
        QFETCH(int, why);
        test::TestEnv env;
        SystemClock clock;
        core::Session session(env.paths(), env.prompts, clock);
        session.metaDB = Database::open(session.paths.metadataPath(), Database::Mode::ReadOnly);
        session.lang.loadResources(*session.metaDB, session.log);
        QTemporaryDir dir;
        QString path = device;
        if (device == QLatin1String("folder")) {
            path = dir.path();
        } else if (device == QLatin1String("file")) {
            path = dir.filePath("ttyS0");
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        session.settings.save(QStringLiteral("Communication"), QStringLiteral("PortDevice1"), path);
        session.settings.save(QStringLiteral("Communication"), QStringLiteral("ComPort"), QStringLiteral("1"));
        link::SerialTransport port(session.settings, clock);
        link::Link link(session, port);
        link.pauses = {0, 0, 0, 0, 0, 0, 0};
        link::Connection connection(session, link);

        QVERIFY(!connection.connectToKELB(QString::fromLatin1(test::Password), {}));

        QCOMPARE(env.prompts.shown.size(), 1);
        const Message& told = env.prompts.shown.first().message;
        QCOMPARE(told.textIds, (QList<int>{link::text::PortDeviceFailed, why}));
        QCOMPARE(told.text, session.text(link::text::PortDeviceFailed) + "\r\r" + path + ": " + session.text(why));
        QCOMPARE(told.icon, Icon::Exclamation);
        QVERIFY(!port.isOpen());
        QVERIFY(test::commLogOf(env).contains(path + ": " + session.text(why)));
        QVERIFY(!QFile::exists(QDir(env.dataDir.path()).filePath(files::ErrorLog)));
    }

    // On line: the block table of the last connection is forgotten and the
    // one of the PBX just detected loaded before the link is timed.
    void connected() {
        Connecting c;
        core::BlockDefs& blocks = c.session->blockDefs;
        core::BlockDefs master;
        master.loadBlockDef(*c.session->metaDB, {0, 2, 4});
        int missing = 0;  // an entry the master has no block for
        while (master.at(missing).blockNo > 0) ++missing;
        const int lineNames = 49;
        blocks.at(missing).blockNo = 99;
        blocks.at(missing).transferred = true;
        blocks.at(lineNames).transferred = true;
        bool tableAtMeasuring = false;
        c.connection.measureLinkSpeed = [&] {
            tableAtMeasuring = c.session->onLine && blocks.at(lineNames).blockNo == master.at(lineNames).blockNo &&
                               !blocks.at(lineNames).transferred && blocks.at(missing).blockNo == 0;
        };

        QVERIFY(c.connection.connectToKELB(QString::fromLatin1(test::Password), {}));

        QVERIFY(c.session->onLine);
        QVERIFY(tableAtMeasuring);
        QVERIFY(!blocks.at(missing).transferred);
        QCOMPARE(c.link.connectStatus, QString("Connected"));
        QCOMPARE(c.env.prompts.shownIds(), (QList<QList<int>>{{2636, 2637}}));

        QVERIFY(c.connection.disconnect());
        QVERIFY(!c.session->onLine);
        QVERIFY(saidBye(c.line));
        QVERIFY(!c.line.isOpen());
    }

    // A PBX that stops answering while the link is timed has been reported
    // and dropped: no success is told.
    void lostWhileTimingTheLink() {
        Connecting c;
        c.connection.measureLinkSpeed = [&] {
            c.pbx.failFrame(0, {pbxsim::Fault::NoReply});
            QByteArray payload;
            c.link.dbRead(1, 0, 0, 1, payload);
        };
        QVERIFY(!c.connection.connectToKELB(QString::fromLatin1(test::Password), {}));
        QVERIFY(!c.session->onLine);
        QCOMPARE(c.env.prompts.shownIds(), (QList<QList<int>>{{2633, 2633}}));
    }

    // The DSR line over the watchdog's looks (L) and ticks (T): a = absent,
    // p = present, n = the port cannot tell.
    void watchdog_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("lost");
        QTest::addColumn<bool>("monitoring");
        QTest::addColumn<int>("counter");
        QTest::newRow("three ticks without DSR") << "aLTTT" << true << false << 0;
        QTest::newRow("two ticks without DSR") << "aLTT" << false << true << 2;
        QTest::newRow("a blip of two ticks") << "aLTTpT" << false << false << 0;
        QTest::newRow("after a blip the count starts again") << "aLTTpTaLTT" << false << true << 2;
        QTest::newRow("DSR present") << "pLTTT" << false << false << 0;
        QTest::newRow("a port that cannot tell") << "nLTTT" << false << false << 0;
        QTest::newRow("a look while the monitor counts") << "aLTLTT" << true << false << 0;
    }
    void watchdog() {
        QFETCH(QString, script);
        Connecting c;
        QVERIFY(c.connection.connectToKELB(QString::fromLatin1(test::Password), {}));
        for (QChar step : script) {
            switch (step.toLatin1()) {
            case 'a': c.line.setDsr(false); break;
            case 'p': c.line.setDsr(true); break;
            case 'n': c.line.setDsr(std::nullopt); break;
            case 'L': c.watchdog.look(); break;
            case 'T':
                if (c.watchdog.monitoring()) c.watchdog.tick();
                break;
            }
        }
        QFETCH(bool, lost);
        QCOMPARE(c.losses, lost ? QList<bool>{true} : QList<bool>{});
        QCOMPARE(c.session->onLine, !lost);
        QTEST(c.watchdog.monitoring(), "monitoring");
        QTEST(int(c.watchdog.counter()), "counter");
    }

    // Off line the watchdog does not look at the line.
    void watchdogOffLine() {
        Connecting c;
        QVERIFY(c.connection.connectToKELB(QString::fromLatin1(test::Password), {}));
        c.watchdog.watch();
        QVERIFY(c.watchdog.watching());
        QVERIFY(c.connection.disconnect());
        c.line.setDsr(false);
        c.watchdog.look();
        QVERIFY(!c.watchdog.monitoring());
        QVERIFY(!c.watchdog.watching());
    }

    // The line goes while a reply is awaited: the watchdog's third tick ends
    // the wait at once, and the missing reply is not reported again.
    void lostLineEndsTheWait() {
        Connecting c;
        QVERIFY(c.connection.connectToKELB(QString::fromLatin1(test::Password), {}));
        c.env.prompts.shown.clear();
        c.pbx.failFrame(0, {pbxsim::Fault::NoReply});
        bool dropped = false;
        c.line.duringWait = [&] {
            if (std::exchange(dropped, true)) return;
            c.line.setDsr(false);
            c.watchdog.look();
            for (int tick = 0; tick < link::DsrWatchdog::TicksToLose; ++tick) {
                c.env.clock.advanceMs(link::DsrWatchdog::TickMs);
                c.watchdog.tick();
            }
        };
        const qint64 start = c.elapsedMs();
        QByteArray payload;

        QVERIFY(!c.link.dbRead(1, 0, 0, 1, payload));

        QVERIFY(c.elapsedMs() - start < 1000);
        QCOMPARE(c.losses, QList<bool>{true});
        QVERIFY(c.env.prompts.shown.isEmpty());
        QVERIFY(c.commLog().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
