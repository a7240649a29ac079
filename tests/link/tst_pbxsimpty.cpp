// The link on the program's serial port against the pbxsim program on a
// pseudo-terminal: real bytes through the terminal, real (short) waits.
#include "LinkRig.h"
#include "SeededMemory.h"
#include "link/Connection.h"
#include "link/PbxClock.h"
#include "link/SerialTransport.h"

#include <QProcess>
#include <QTest>
#include <QThread>
#include <QTimer>

using namespace wxa;
using link::LoginResult;

Q_DECLARE_METATYPE(wxa::core::Identity)

namespace {

const QString Pbxsim = QStringLiteral(PBXSIM_PATH);

// A pbxsim process and the program's side of its terminal.
struct PtyRig {
    explicit PtyRig(const QStringList& arguments) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PBXSIM_PASSWORD"), QString::fromLatin1(test::Password));
        pbxsim.setProcessEnvironment(environment);
        pbxsim.start(Pbxsim, arguments);
        if (!pbxsim.waitForStarted() || !pbxsim.waitForReadyRead(10000)) qFatal("pbxsim did not start");
        path = QString::fromLocal8Bit(pbxsim.readLine()).trimmed();

        session.metaDB = Database::open(session.paths.metadataPath(), Database::Mode::ReadOnly);
        session.lang.loadResources(*session.metaDB, session.log);
        session.settings.save(QStringLiteral("Communication"), QStringLiteral("PortDevice1"), path);
        session.settings.save(QStringLiteral("Communication"), QStringLiteral("ComPort"), QStringLiteral("1"));
        link.pauses = {0, 0, 0, 0, 0, 0, 0};
    }
    ~PtyRig() {
        pbxsim.kill();
        pbxsim.waitForFinished();
    }

    test::TestEnv env;
    SystemClock clock;
    core::Session session{env.paths(), env.prompts, clock};
    link::SerialTransport port{session.settings, clock};
    link::Link link{session, port};
    QProcess pbxsim;
    QString path;
};

// Writes to the terminal and reads until the word comes (5 s at most).
bool answers(PtyRig& rig, const QByteArray& sent, const QByteArray& word) {
    rig.port.write(sent);
    QByteArray got;
    const qint64 end = rig.clock.monotonicUs() + 5'000'000;
    while (!got.contains(word) && rig.clock.monotonicUs() < end) {
        rig.port.waitForInput(end);
        got += rig.port.readAll();
    }
    return got.contains(word);
}

}  // namespace

class TestPbxsimPty : public QObject {
    Q_OBJECT

private slots:
    void helpSaysHowToStart() {
        QProcess help;
        help.start(Pbxsim, {QStringLiteral("--help")});
        QVERIFY(help.waitForFinished(10000));
        QCOMPARE(help.exitCode(), 0);
        const QString text = QString::fromLocal8Bit(help.readAllStandardOutput());
        for (const char* word : {"PBXSIM_PASSWORD", "PortDevice1", "ComPort", "--model", "--framing", "--rom", "--reply-header", "--reply-check", "--silent-units",
                                  "--fail-read", "--fail-write", "--short-greetings", "--greeting-delay", "--modem"})
            QVERIFY2(text.contains(QLatin1String(word)), word);
    }

    // The country and version name the block plan, and the program takes
    // them from the ROM code and selector: without a code it reports the ROM
    // table's, and an identity the table does not have is refused at start.
    void identityByTheRomTable_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("refusal");  // what it says; empty: it serves
        QTest::addColumn<core::Identity>("id");
        QTest::newRow("country 2, its code") << QStringList{"--country", "2", "--version", "3"} << QString() << core::Identity{2, 2, 3};
        QTest::newRow("country 3 by its selector") << QStringList{"--country", "3", "--version", "2"} << QString() << core::Identity{3, 2, 2};
        QTest::newRow("small model, country 5") << QStringList{"--model", "593", "--country", "5", "--version", "1"} << QString()
                                                << core::Identity{5, 1, 1};
        QTest::newRow("a code of country 0") << QStringList{"--country", "2", "--version", "3", "--rom", "741AD"}
                                             << "ROM 741AD with selector 0 is country 0, version 4, not country 2, version 3 (that is ROM 741DC"
                                             << core::Identity{};
        QTest::newRow("a code not in the table") << QStringList{"--rom", "741ZZ"} << "ROM 741ZZ is not in the ROM table" << core::Identity{};
        QTest::newRow("a version the country never had") << QStringList{"--country", "2"}
                                                         << "the ROM table has no release of country 2, version 4 for the 7741M"
                                                         << core::Identity{};
    }
    void identityByTheRomTable() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, refusal);
        QFETCH(core::Identity, id);
        if (!refusal.isEmpty()) {
            QProcess refused;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("PBXSIM_PASSWORD"), QString::fromLatin1(test::Password));
            refused.setProcessEnvironment(environment);
            refused.start(Pbxsim, arguments);
            QVERIFY(refused.waitForFinished(10000));
            QCOMPARE(refused.exitCode(), 2);
            QVERIFY(refused.readAllStandardOutput().isEmpty());
            const QString said = QString::fromLocal8Bit(refused.readAllStandardError());
            QVERIFY2(said.contains(refusal), qPrintable(said));
            return;
        }
        PtyRig rig(arguments);
        QCOMPARE(rig.link.loginMorvalex(QString::fromLatin1(test::Password), {}), LoginResult::LoginOK);
        QCOMPARE(rig.session.pbx, id);
        rig.session.blockDefs.loadBlockDef(*rig.session.metaDB, rig.session.pbx);
        rig.session.onLine = true;
        // Its blocks are those of the identity: the names block reads whole.
        QByteArray image;
        QVERIFY(rig.link.getBlockDATA(5, image));
        QCOMPARE(image.size(), qsizetype(rig.session.blockDefs.at(5).totalItems) * rig.session.blockDefs.at(5).itemDataSize * 2);
    }

    // Port numbers name devices by the settings; a device that is not there
    // is no port, one another program holds is in use.
    void portsByNumber() {
        PtyRig rig({});
        QCOMPARE(link::SerialTransport::devicePath(rig.session.settings, 3), QStringLiteral("/dev/ttyS2"));
        QCOMPARE(link::SerialTransport::devicePath(rig.session.settings, 1), rig.path);
        QCOMPARE(rig.port.open(1, {}), link::PortStatus::Opened);
        link::SerialTransport other(rig.session.settings, rig.clock);
        QCOMPARE(other.open(1, {}), link::PortStatus::InUse);
        rig.port.close();

        rig.session.settings.save(QStringLiteral("Communication"), QStringLiteral("PortDevice1"), QStringLiteral("/dev/no-such-tty"));
        QCOMPARE(rig.link.loginMorvalex(QString::fromLatin1(test::Password), {}), LoginResult::LoginBadPort);
    }

    // The simulator stopped after a session: its terminal is gone, and
    // connecting again on the remembered port says that the port's device
    // cannot be opened, naming it, not that the password is wrong.
    void stoppedSimulatorOnTheRememberedPort() {
        PtyRig rig({});
        link::Connection connection(rig.session, rig.link);
        QVERIFY(connection.connectToKELB(QString::fromLatin1(test::Password), {}));
        QVERIFY(link::initiateLogOff(rig.session, rig.link));
        rig.pbxsim.kill();
        rig.pbxsim.waitForFinished();
        rig.env.prompts.shown.clear();
        QVERIFY(!connection.connectToKELB(QString::fromLatin1(test::Password), {}));
        QCOMPARE(rig.env.prompts.shown.size(), 1);
        const Message& told = rig.env.prompts.shown.first().message;
        QCOMPARE(told.textIds.value(0), link::text::PortDeviceFailed);
        QVERIFY2(told.text.contains(rig.path), qPrintable(told.text));
        QVERIFY(!told.textIds.contains(link::text::BadPassword));
    }

    void logInTransferLogOff_data() {
        QTest::addColumn<QString>("framing");
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("system");
        QTest::addColumn<QStringList>("replies");  // how it makes its replies
        QTest::newRow("extended framing, master and slave") << "extended" << "7741MS" << 4 << QStringList{};
        QTest::newRow("normal framing, master") << "normal" << "7741M" << 2 << QStringList{};
        QTest::newRow("foreign reply header and check byte") << "extended" << "7741MS" << 4
                                                             << QStringList{"--reply-header", "foreign", "--reply-check", "xor"};
    }
    void logInTransferLogOff() {
        QFETCH(QString, framing);
        QFETCH(QString, model);
        QFETCH(int, system);
        QFETCH(QStringList, replies);
        PtyRig rig(QStringList{QStringLiteral("--framing"), framing, QStringLiteral("--model"), model} + replies);
        QVERIFY(rig.path.startsWith(QLatin1String("/dev/")));

        QCOMPARE(rig.link.loginMorvalex(QString::fromLatin1(test::Password), {}), LoginResult::LoginOK);
        QCOMPARE(rig.link.framing.extFraming, framing == QLatin1String("extended"));
        QCOMPARE(rig.session.pbx, (core::Identity{0, system, 4}));
        QVERIFY(rig.link.pbxIdentified);
        QVERIFY(!rig.port.dsr().has_value());  // no modem lines on a terminal
        rig.session.blockDefs.loadBlockDef(*rig.session.metaDB, rig.session.pbx);
        rig.session.onLine = true;

        const pbxsim::PbxImage expected =
            pbxsim::PbxImage::fromMetadata(rig.session.paths.metadataPath(), rig.session.pbx, pbxsim::DefaultSeed);
        QByteArray image;
        QVERIFY(rig.link.getBlockDATA(5, image));
        QCOMPARE(image, expected.bytes(5, 0, 0, 256 * 5));
        const QByteArray written(16, '\x13');  // XOFF: flow control is off in the binary phase
        QVERIFY(rig.link.setBlockDATA(13, written));
        QVERIFY(rig.link.getBlockDATA(13, image));
        QCOMPARE(image, written);

        QVERIFY(link::initiateLogOff(rig.session, rig.link));
        QVERIFY(rig.env.prompts.shown.isEmpty());
        // The PBX takes the next program after the log-off; a wrong password
        // is refused.
        QCOMPARE(rig.link.loginMorvalex(QStringLiteral("wrong"), {}), LoginResult::LoginBadPassword);
    }

    // The PBX's clock at an hour given, not the hour the test runs at: both
    // codings of an afternoon hour and of the hour after midnight.
    void clockAtAnHourGiven_data() {
        QTest::addColumn<int>("country");
        QTest::addColumn<QString>("time");
        QTest::newRow("12-hour, evening") << 0 << "2026-12-14T21:30:00";
        QTest::newRow("24-hour, evening") << 2 << "2026-12-14T21:30:00";
        QTest::newRow("12-hour, after midnight") << 1 << "2026-12-15T00:10:00";
        QTest::newRow("24-hour, noon") << 2 << "2026-12-15T12:05:00";
    }
    void clockAtAnHourGiven() {
        QFETCH(int, country);
        QFETCH(QString, time);
        const QString rom = country == 0 ? "741AC" : country == 1 ? "741BD" : "741DC";
        PtyRig rig({QStringLiteral("--country"), QString::number(country), QStringLiteral("--version"), QStringLiteral("3"),
                    QStringLiteral("--rom"), rom, QStringLiteral("--time"), time});
        QCOMPARE(rig.link.loginMorvalex(QString::fromLatin1(test::Password), {}), LoginResult::LoginOK);
        rig.session.onLine = true;
        link::PbxClock clock(rig.link, country <= 1);
        const std::optional<QDateTime> read = clock.getSystemTime();
        QVERIFY(read);
        const QDateTime given = QDateTime::fromString(time, Qt::ISODate);
        QCOMPARE(read->date(), given.date());
        QCOMPARE(read->time().hour(), given.time().hour());
        QCOMPARE(read->time().minute(), given.time().minute());
    }

    // Mark parity, the default of country 0, is not held by a
    // pseudo-terminal: every log-in of a run opens the port the same way,
    // the first, one after a log-off and one after a wrong password (the
    // retry after a short greeting opens it the same way again).
    void logInAgainWithMarkParity() {
        PtyRig rig({});
        rig.session.settings.save(QStringLiteral("Communication"), QStringLiteral("RS232CommSettings"), QStringLiteral("9600,M,8,1"));
        const QString password = QString::fromLatin1(test::Password);

        QCOMPARE(rig.link.loginMorvalex(password, {}), LoginResult::LoginOK);
        QVERIFY(link::initiateLogOff(rig.session, rig.link));
        QCOMPARE(rig.link.loginMorvalex(QStringLiteral("wrong"), {}), LoginResult::LoginBadPassword);
        QCOMPARE(rig.link.loginMorvalex(password, {}), LoginResult::LoginOK);
        QVERIFY(rig.link.pbxIdentified);
        QVERIFY(link::initiateLogOff(rig.session, rig.link));
        QVERIFY(rig.env.prompts.shown.isEmpty());
    }

    // The program's modem option: the AT dialogue on the terminal, the PBX
    // behind the modem once it connected, "+++" back to the command state
    // after a guard time (shortened here by S12) and a hang-up.
    void modemOnTheTerminal() {
        PtyRig rig({QStringLiteral("--modem"), QStringLiteral("connect"), QStringLiteral("--modem-delay"), QStringLiteral("50")});
        QCOMPARE(rig.port.open(1, {}), link::PortStatus::Opened);
        QVERIFY(answers(rig, "ATE0S12=10\r", "OK"));
        QVERIFY(answers(rig, "ATX#\r", "ERROR"));
        QVERIFY(answers(rig, "ATDT1\r", "CONNECT"));
        QVERIFY(answers(rig, "\r", "Welcome"));
        QThread::msleep(300);
        QVERIFY(answers(rig, "+++", "OK"));
        QVERIFY(answers(rig, "ATH0\r", "OK"));
        QVERIFY(answers(rig, "AT\r", "OK"));  // the modem's, not the PBX's: the line is down

        PtyRig busy({QStringLiteral("--modem"), QStringLiteral("busy"), QStringLiteral("--modem-delay"), QStringLiteral("0")});
        QCOMPARE(busy.port.open(1, {}), link::PortStatus::Opened);
        QVERIFY(answers(busy, "ATDT1\r", "BUSY"));
    }

    // A wait on the port ends at once when an event handler that runs
    // inside it interrupts it (the watchdog lost the line).
    void interruptedWaitEndsAtOnce() {
        PtyRig rig({});
        QCOMPARE(rig.port.open(1, {}), link::PortStatus::Opened);
        QTimer::singleShot(50, [&] { rig.port.interruptWait(); });
        const qint64 start = rig.clock.monotonicMs();
        rig.port.waitForInput(rig.clock.monotonicUs() + 5'000'000);
        QVERIFY(rig.clock.monotonicMs() - start < 2000);
    }
};

QTEST_GUILESS_MAIN(TestPbxsimPty)
#include "tst_pbxsimpty.moc"
