// Dialling the PBX through a Hayes modem: the simulated PBX behind the
// simulator's modem on the in-process line, every wait on the test clock.
#include "HayesModem.h"
#include "LinkRig.h"
#include "link/Connection.h"
#include "link/Modem.h"

#include <QTest>

using namespace wxa;
using link::LoginResult;
using pbxsim::DialAnswer;

Q_DECLARE_METATYPE(pbxsim::DialAnswer)

namespace {

const QString Number = QStringLiteral("0049301234");

// The PBX behind a modem, and the link with its modem fitted.
struct ModemRig {
    explicit ModemRig(pbxsim::ModemConfig modemConfig = {}, int lineSpeed = 0)
        : session(env.session()),
          pbx(test::pbxConfig(pbxsim::Model::Master, true), test::LinkRig::imageOf({0, 2, 4}, pbxsim::Model::Master), env.clock),
          modem(pbx, env.clock, std::move(modemConfig)),
          line(modem, env.clock, lineSpeed),
          link(*session, line),
          connection(*session, link) {
        session->metaDB = Database::open(session->paths.metadataPath(), Database::Mode::ReadOnly);
        session->lang.loadResources(*session->metaDB, session->log);
        link.modemLink = true;
        link::fitModem(link);
    }

    void set(const char* key, const QString& value) {
        session->settings.save(QStringLiteral("Communication"), QLatin1String(key), value);
    }
    QList<int> lastMessage() const { return env.prompts.shown.isEmpty() ? QList<int>{} : env.prompts.shown.last().message.textIds; }

    test::TestEnv env;
    std::unique_ptr<core::Session> session;
    pbxsim::Simulator pbx;
    pbxsim::HayesModem modem;
    pbxsim::SimTransport line;
    link::Link link;
    link::Connection connection;
};

QByteArrayList lines(std::initializer_list<const char*> texts) {
    QByteArrayList l;
    for (const char* t : texts) l.append(t);
    return l;
}

// Lets the line run for ms on the test clock.
void waitMs(pbxsim::SimTransport& line, const Clock& clock, qint64 ms) {
    const qint64 deadline = clock.monotonicUs() + ms * 1000;
    while (clock.monotonicUs() < deadline) line.waitForInput(deadline);
}

}  // namespace

class TestModem : public QObject {
    Q_OBJECT

private slots:
    // Each answer of the far side: on line, or the reason in the status and
    // in the failure message; the modem is hung up after a failure.
    void dialAnswers_data() {
        QTest::addColumn<DialAnswer>("answer");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("reason");
        QTest::newRow("CONNECT") << DialAnswer::Connect << 0 << 0;
        QTest::newRow("RING") << DialAnswer::Ring << 8 << 2696;
        QTest::newRow("NO DIALTONE") << DialAnswer::NoDialtone << 8 << 2697;
        QTest::newRow("NO CARRIER") << DialAnswer::NoCarrier << 8 << 2698;
        QTest::newRow("NO ANSWER") << DialAnswer::NoAnswer << 8 << 2699;
        QTest::newRow("BUSY") << DialAnswer::Busy << 8 << 2700;
        QTest::newRow("VOICE") << DialAnswer::Voice << 8 << 2701;
        QTest::newRow("HAND SET IN USE") << DialAnswer::HandsetInUse << 8 << 2702;
        QTest::newRow("ERROR") << DialAnswer::Error << 8 << 3904;
        QTest::newRow("no answer within 50 s") << DialAnswer::Silent << 8 << 3903;
    }
    void dialAnswers() {
        QFETCH(DialAnswer, answer);
        QFETCH(int, result);
        QFETCH(int, reason);
        ModemRig rig({.dialAnswer = answer});
        // When the line came up, and when each write was made (the clock
        // moves only in waits).
        qint64 connectedMs = -1;
        QList<qint64> writtenMs;
        rig.line.duringWait = [&] {
            const qint64 now = rig.env.clock.monotonicMs();
            if (connectedMs < 0 && rig.modem.connected()) connectedMs = now;
            while (writtenMs.size() < rig.line.writes().size()) writtenMs.append(now);
        };

        QCOMPARE(int(rig.link.loginMorvalex(QString::fromLatin1(test::Password), Number)), result);

        if (result == 0) {
            // CONNECT without the PBX's greeting: 2 s, another 2 s without
            // its password prompt, and 3 s before the log-in dialogue.
            const qint64 settle = link::HayesDialler::ResultQuietMs;
            const qint64 wokenMs = writtenMs.at(rig.line.writes().indexOf("\r\n"));
            QVERIFY2(wokenMs - connectedMs >= 7000 + settle && wokenMs - connectedMs < 7000 + settle + 100,
                     qPrintable(QString::number(wokenMs - connectedMs)));
            QVERIFY(rig.modem.passingData());
            QVERIFY(rig.pbx.inBinaryPhase());
            QCOMPARE(rig.link.framing.maxFrameSize, 256);  // extended framing keeps small frames over a modem
            QVERIFY(rig.link.pbxIdentified);
            return;
        }
        QCOMPARE(rig.link.connectStatus, rig.session->text(reason));
        QCOMPARE(rig.pbx.logIns(), 0);
        if (answer == DialAnswer::Silent) QVERIFY(rig.env.clock.monotonicMs() >= link::HayesDialler::ConnectLimitMs);
        QVERIFY(rig.env.clock.monotonicMs() < 2 * link::HayesDialler::ConnectLimitMs);
    }

    // The failure as the user reads it: the modem's reason between the
    // general texts; a modem that does not even answer its reset is a clear
    // failure after its time limits, not a silent one.
    void failureMessages_data() {
        QTest::addColumn<DialAnswer>("answer");
        QTest::addColumn<bool>("dead");
        QTest::addColumn<QByteArrayList>("refused");
        QTest::addColumn<QList<int>>("message");
        QTest::addColumn<int>("reason");
        QTest::newRow("busy") << DialAnswer::Busy << false << QByteArrayList{} << QList<int>{2647, 2648} << 2700;
        QTest::newRow("dead modem") << DialAnswer::Connect << true << QByteArrayList{} << QList<int>{2650} << 2691;
        QTest::newRow("line standard refused") << DialAnswer::Connect << false << lines({"B1"}) << QList<int>{2650} << 2692;
        QTest::newRow("own string refused") << DialAnswer::Connect << false << lines({"&K3"}) << QList<int>{2650} << 2693;
    }
    void failureMessages() {
        QFETCH(DialAnswer, answer);
        QFETCH(bool, dead);
        QFETCH(QByteArrayList, refused);
        QFETCH(QList<int>, message);
        QFETCH(int, reason);
        ModemRig rig({.dialAnswer = answer, .dead = dead, .refused = refused});
        rig.set("ModemInterface", QStringLiteral("1"));
        rig.set("ModemInitialise", QStringLiteral("AT&K3"));

        QVERIFY(!rig.connection.connectToKELB(QString::fromLatin1(test::Password), Number));

        QVERIFY(!rig.session->onLine);
        QCOMPARE(rig.lastMessage(), message);
        QVERIFY(rig.env.prompts.shown.last().message.text.contains(rig.session->text(reason)));
        QVERIFY(test::commLogOf(rig.env).contains(rig.session->text(reason)));  // and logged
        QVERIFY(!rig.line.isOpen());
        QVERIFY(!rig.modem.connected());
        // Hang-up and reset each wait their 5 s for an "OK" that never comes.
        if (dead) QVERIFY(rig.env.clock.monotonicMs() >= 2 * link::HayesDialler::OkLimitMs);
    }

    // What the modem hears, by interface, line end, dial mode, pauses and
    // the user's own string; the port opens at the interface's speed.
    void dialogue_data() {
        QTest::addColumn<QString>("interface");
        QTest::addColumn<QString>("lineEnd");
        QTest::addColumn<QString>("dialMode");
        QTest::addColumn<QString>("waitTime");
        QTest::addColumn<QString>("initialise");
        QTest::addColumn<int>("speed");
        QTest::addColumn<int>("lineSpeed");  // the simulated line's pace; 0 none
        QTest::addColumn<QByteArrayList>("heard");
        const char* const reset = "ATZ";
        const char* const format = "ATE0V1X0S10=30S12=50S7=50";
        QTest::newRow("Bell 103 at its pace, defaults") << "" << "" << "" << "" << "" << 300 << 300
                                            << lines({"ATH0", reset, format, "AT\\N0", "AT&C1", "ATS4=10", "ATB1", "ATDT0049301234,,,,,"});
        QTest::newRow("Bell 212A at its pace, pulse, three pauses") << "1" << "1" << "1" << "3" << "" << 1200 << 1200
                                                        << lines({"ATH0", reset, format, "AT\\N0", "AT&C1", "ATS4=10", "ATB1", "ATDP0049301234,,,"});
        QTest::newRow("V.22bis, CR alone, no pause") << "4" << "0" << "0" << "0" << "" << 2400 << 0
                                                     << lines({"ATH0", reset, format, "AT\\N0", "AT&C1", "ATS4=0", "ATB0", "ATDT0049301234"});
        QTest::newRow("V.34 38400, own string") << "7" << "1" << "0" << "1" << "AT&K3" << 38400 << 0
                                                << lines({"ATH0", reset, format, "AT&C1", "ATS4=10", "ATB0", "AT&K3", "ATDT0049301234,"});
        QTest::newRow("V.34 115200, pauses beyond 30") << "9" << "1" << "0" << "45" << "" << 115200 << 0
                                                       << lines({"ATH0", reset, format, "AT&C1", "ATS4=10", "ATB0",
                                                                 QByteArray("ATDT0049301234" + QByteArray(30, ',')).constData()});
        QTest::newRow("interface not in the table") << "12" << "1" << "0" << "0" << "" << 9600 << 0
                                                    << lines({"ATH0", reset, format, "AT&C1", "ATS4=10", "ATB0", "ATDT0049301234"});
    }
    void dialogue() {
        QFETCH(QString, interface);
        QFETCH(QString, lineEnd);
        QFETCH(QString, dialMode);
        QFETCH(QString, waitTime);
        QFETCH(QString, initialise);
        QFETCH(int, speed);
        QFETCH(int, lineSpeed);
        QFETCH(QByteArrayList, heard);
        ModemRig rig({}, lineSpeed);
        const std::pair<const char*, QString> settings[] = {{"ModemInterface", interface}, {"CRAndLF", lineEnd}, {"ModemDialMode", dialMode},
                                                            {"ModemWaitTime", waitTime},   {"ModemInitialise", initialise}};
        for (const auto& [key, value] : settings)
            if (!value.isEmpty()) rig.set(key, value);

        const LoginResult r = rig.link.loginMorvalex(QString::fromLatin1(test::Password), Number);

        // Thirty pauses of 2 s outlast the modem's wait for carrier.
        QCOMPARE(r, waitTime == QLatin1String("45") ? LoginResult::LoginModemFailed : LoginResult::LoginOK);
        QCOMPARE(rig.modem.commandLines(), heard);
        QCOMPARE(rig.link.modem.portSettings(), (link::PortSettings{speed, 'N', 8, 1}));
        // The greeting comes once the line is up; the modem speaks with the
        // line end it was given.
        if (r == LoginResult::LoginOK) QCOMPARE(rig.modem.registerValue(4), lineEnd == QLatin1String("0") ? 0 : 10);
    }

    // The answer to the dial read as a whole: the first word of the fixed
    // order wins, the PBX's greeting counts as the connection.
    void dialOutcome_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("result");  // -1: nothing yet
        QTest::addColumn<int>("reason");
        QTest::newRow("nothing yet") << QByteArray("\r\n") << -1 << 0;
        QTest::newRow("CONNECT with speed") << QByteArray("\r\nCONNECT 2400\r\n") << 30 << 0;
        QTest::newRow("greeting of the PBX") << QByteArray("\r\nWelcome to KELB") << 30 << 0;
        QTest::newRow("BUSY and NO CARRIER") << QByteArray("\r\nBUSY\r\n\r\nNO CARRIER\r\n") << 8 << 2698;
        QTest::newRow("RING before NO ANSWER") << QByteArray("\r\nNO ANSWER\r\nRING\r\n") << 8 << 2696;
        QTest::newRow("half a word") << QByteArray("\r\nNO CARR") << -1 << 0;
    }
    void dialOutcome() {
        QFETCH(QByteArray, answer);
        QFETCH(int, result);
        QFETCH(int, reason);
        const std::optional<link::DialOutcome> o = link::dialOutcome(answer);
        QCOMPARE(o ? int(o->result) : -1, result);
        if (o) QCOMPARE(o->reason, reason);
    }

    // The user's texts go to the modem as data: a line break in them is
    // refused before the modem hears anything, and the user is told why.
    void userTextsAreData_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("initialise");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("reason");
        QTest::newRow("no number") << "" << "" << 8 << 2690;
        QTest::newRow("line break in the number") << "123\rATZ" << "" << 8 << 3906;
        QTest::newRow("line feed in the own string") << "123" << "AT&K3\nATDT999" << 62 << 3905;
        QTest::newRow("control character in the own string") << "123" << QString("AT\x1b") << 62 << 3905;
    }
    void userTextsAreData() {
        QFETCH(QString, number);
        QFETCH(QString, initialise);
        QFETCH(int, result);
        QFETCH(int, reason);
        ModemRig rig;
        rig.set("ModemInitialise", initialise);

        QVERIFY(!rig.connection.connectToKELB(QString::fromLatin1(test::Password), number));

        QCOMPARE(rig.link.connectStatus, rig.session->text(link::text::Disconnected));
        QCOMPARE(rig.lastMessage().first(), result == 8 ? 2647 : 2650);
        QVERIFY(rig.env.prompts.shown.last().message.text.contains(rig.session->text(reason)));
        // Before the log-off the modem heard no command of the dial.
        const QByteArrayList heard = rig.modem.commandLines();
        QVERIFY2(heard.isEmpty() || heard == lines({"ATH0"}), heard.join(' ').constData());
    }

    // The simulator's modem: "+++" escapes to the command state only with
    // the guard time of silence before and after it and its characters
    // close together; otherwise it is data. Back on line with ATO; DTR
    // dropped hangs up.
    void escapeGuardTimes_data() {
        QTest::addColumn<int>("quietBeforeMs");
        QTest::addColumn<int>("gapMs");  // between the escape characters
        QTest::addColumn<int>("dataAfterMs");  // a data byte this long after; -1 none
        QTest::addColumn<bool>("escaped");
        QTest::newRow("guard time before and after") << 1500 << 0 << -1 << true;
        QTest::newRow("characters apart, within the guard time") << 1500 << 300 << -1 << true;
        QTest::newRow("no guard time before") << 200 << 0 << -1 << false;
        QTest::newRow("data within the guard time after") << 1500 << 0 << 500 << false;
        QTest::newRow("characters a guard time apart") << 1500 << 1200 << -1 << false;
    }
    void escapeGuardTimes() {
        QFETCH(int, quietBeforeMs);
        QFETCH(int, gapMs);
        QFETCH(int, dataAfterMs);
        QFETCH(bool, escaped);
        ModemRig rig({.answerDelayMs = 100});
        const Clock& clock = rig.env.clock;
        QCOMPARE(rig.line.open(1, {}), link::PortStatus::Opened);
        rig.line.setModemLines(true, true);
        rig.line.write("ATDT1\r");
        waitMs(rig.line, clock, 500);
        QVERIFY(rig.line.readAll().contains("CONNECT 9600"));
        QVERIFY(rig.modem.passingData());

        rig.line.write("x");
        waitMs(rig.line, clock, quietBeforeMs);
        for (int i = 0; i < 3; ++i) {
            if (i > 0) waitMs(rig.line, clock, gapMs);
            rig.line.write("+");
        }
        if (dataAfterMs >= 0) {
            waitMs(rig.line, clock, dataAfterMs);
            rig.line.write("y");
        }
        waitMs(rig.line, clock, 1500);

        QCOMPARE(rig.modem.passingData(), !escaped);
        QCOMPARE(rig.line.readAll().contains("OK"), escaped);
        QVERIFY(rig.modem.connected());
        if (escaped) {
            rig.line.write("ATO\r");
            QVERIFY(rig.modem.passingData());
        }
        rig.line.setModemLines(false, false);
        QVERIFY(!rig.modem.connected());
        QCOMPARE(rig.modem.hangUps(), 1);
    }

    // The command state as a Hayes modem has it: echo, verbose or digit
    // results, registers, the line feed character, quiet mode, noise
    // before "AT" and commands it does not know.
    void commandState_data() {
        QTest::addColumn<bool>("echo");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("echo after power-on") << true << QByteArray("AT\r") << QByteArray("AT\r\r\nOK\r\n");
        QTest::newRow("OK") << false << QByteArray("AT\r") << QByteArray("\r\nOK\r\n");
        QTest::newRow("digit results") << false << QByteArray("ATV0\r") << QByteArray("0\r");
        QTest::newRow("register read") << false << QByteArray("ATS12?\r") << QByteArray("\r\n050\r\n\r\nOK\r\n");
        QTest::newRow("line feed character 0") << false << QByteArray("ATS4=0\rAT\r") << QByteArray("\r\0OK\r\0\r\0OK\r\0", 12);
        QTest::newRow("quiet") << false << QByteArray("ATQ1\r") << QByteArray();
        QTest::newRow("noise before AT") << false << QByteArray("+++BYE\r\nATH0\r") << QByteArray("\r\nOK\r\n");
        QTest::newRow("unknown command") << false << QByteArray("ATX#\r") << QByteArray("\r\nERROR\r\n");
        QTest::newRow("on line without a call") << false << QByteArray("ATO\r") << QByteArray("\r\nERROR\r\n");
        QTest::newRow("backspace") << false << QByteArray("ATX#\b\bE0\r") << QByteArray("\r\nOK\r\n");
    }
    void commandState() {
        QFETCH(bool, echo);
        QFETCH(QByteArray, sent);
        QFETCH(QByteArray, answer);
        ModemRig rig;
        QCOMPARE(rig.line.open(1, {}), link::PortStatus::Opened);
        if (!echo) rig.line.write("ATE0\r");
        rig.line.discardInput();
        rig.line.write(sent);
        waitMs(rig.line, rig.env.clock, 100);
        QCOMPARE(rig.line.readAll(), answer);
    }

    // Connected by hand: the user is asked to connect the line, then the
    // dial waits for the connection as always.
    void manualConnect() {
        ModemRig rig;
        rig.set("ModemManualConnect", QStringLiteral("1"));
        QCOMPARE(rig.link.loginMorvalex(QString::fromLatin1(test::Password), Number), LoginResult::LoginOK);
        QCOMPARE(rig.env.prompts.shown.size(), 1);
        QCOMPARE(rig.lastMessage(), QList<int>{2694});
        QCOMPARE(rig.env.prompts.shown.first().message.titleId, 2695);
    }

    // A PBX that greets only after the log-in stopped waiting, behind the
    // modem: the failure is told, the PBX hears no "BYE" that it would take
    // for an access code, and the modem, escaped to its command state, hangs
    // up.
    void lateGreetingHearsNoGoodbye() {
        ModemRig rig;
        rig.pbx.config().greetingDelayMs = 10000;  // beyond the wait with its line time at 300 baud

        QVERIFY(!rig.connection.connectToKELB(QString::fromLatin1(test::Password), Number));

        QCOMPARE(rig.env.prompts.shown.size(), 1);
        QCOMPARE(rig.lastMessage(), (QList<int>{2643, 2644, 2645, 2646}));
        QCOMPARE(rig.pbx.wrongPasswords(), 0);
        for (const QByteArray& w : rig.line.writes()) QVERIFY2(!w.startsWith("BYE"), w.constData());
        QVERIFY(rig.line.writes().contains("+++"));
        QCOMPARE(rig.modem.commandLines().last(), QByteArray("ATH0"));
        QVERIFY(!rig.modem.connected());
        QVERIFY(!rig.line.isOpen());
    }

    // A whole connection over the modem: on line, a block read and written
    // through it, and the log-off ends the session with the PBX, escapes to
    // the modem's command state and hangs up.
    void connectTransferAndHangUp() {
        ModemRig rig;
        QVERIFY(rig.connection.connectToKELB(QString::fromLatin1(test::Password), Number));
        QVERIFY(rig.session->onLine);
        QCOMPARE(rig.lastMessage(), QList<int>{2637});

        QByteArray image;
        QVERIFY(rig.link.getBlockDATA(13, image));
        const QByteArray written(image.size(), '+');  // escape characters inside frames are data
        QVERIFY(rig.link.setBlockDATA(13, written));
        QVERIFY(rig.link.getBlockDATA(13, image));
        QCOMPARE(image, written);
        QVERIFY(rig.modem.passingData());

        QVERIFY(rig.connection.disconnect());

        QCOMPARE(rig.modem.hangUps(), 1);
        QVERIFY(!rig.modem.connected());
        QCOMPARE(rig.modem.commandLines().last(), QByteArray("ATH0"));
        QCOMPARE(rig.pbx.requests().last().command, 11);
        QVERIFY(!rig.pbx.inBinaryPhase());
        QVERIFY(!rig.line.isOpen());
        QVERIFY(rig.line.writes().contains("+++"));
    }
};

QTEST_GUILESS_MAIN(TestModem)
#include "tst_modem.moc"
