// Log-in, log-off and system detection against the simulated PBX on the
// in-process line; every wait runs on the test clock.
#include "LinkRig.h"

#include <QTest>

using namespace wxa;
using link::LoginResult;
using pbxsim::Model;

// Registered so Model can be a QTest column type; the same holds for Setup below.
Q_DECLARE_METATYPE(pbxsim::Model)

namespace {

// Counts writes that are nothing but a line end, "\r\n" or "\r". Each such write asks the PBX for
// its greeting, which is what the attempts column counts.
int bareLineEnds(const pbxsim::SimTransport& line) {
    int n = 0;
    for (const QByteArray& w : line.writes()) n += (w == "\r\n" || w == "\r") ? 1 : 0;
    return n;
}

// Puts the link on the modem path: port settings fixed at 2400,N,8,1, and a dial that returns the
// given result whatever number it is passed.
void useModem(link::Link& l, LoginResult dialled) {
    l.modemLink = true;
    l.modem.portSettings = [] { return link::PortSettings{2400, 'N', 8, 1}; };
    l.modem.dial = [dialled](const QString&) { return dialled; };
}

// The ways a log-in can end short of the PBX's programming mode.
enum class Setup {
    WrongPassword,
    AnotherSession,
    UnknownBanner,
    NoProgramMode,
    SilentPbx,
    OneShortGreeting,
    ShortGreetings,
    LateGreeting,
    PortInUse,
    SettingsTextRefused,
    SettingsRefusedByPort,
    NoSuchPortNumber,
    PortFails,
    ModemNotDialled,
    ModemResetFails,
};

}  // namespace

Q_DECLARE_METATYPE(Setup)

class TestLinkLogin : public QObject {
    Q_OBJECT

private slots:
    void logInByModel_data() {
        QTest::addColumn<Model>("model");
        QTest::addColumn<bool>("extended");
        QTest::addColumn<bool>("modem");
        QTest::addColumn<QString>("token");
        QTest::addColumn<int>("system");
        QTest::addColumn<int>("maxFrameSize");
        // System number by model: 1 for the 593, 2 master, 3 slave alone, 4 master and slave. On a
        // modem, extended framing keeps 256-byte frames.
        QTest::newRow("593, extended framing") << Model::Small593 << true << false << "593" << 1 << 1024;
        QTest::newRow("7741 master, normal framing") << Model::Master << false << false << "7741M" << 2 << 256;
        QTest::newRow("7741 master and slave") << Model::MasterSlave << true << false << "7741MS" << 4 << 1024;
        QTest::newRow("7741 slave alone") << Model::SlaveAlone << true << false << "7741S" << 3 << 1024;
        QTest::newRow("extended framing by modem keeps 256") << Model::Master << true << true << "7741M" << 2 << 256;
    }
    void logInByModel() {
        QFETCH(Model, model);
        QFETCH(bool, extended);
        QFETCH(bool, modem);
        QFETCH(QString, token);
        QFETCH(int, system);
        QFETCH(int, maxFrameSize);
        // The ROM code is 593AD for the small model and 741AD otherwise; each is checked against
        // romVersion after log-in.
        test::LinkRig rig(test::pbxConfig(model, extended, model == Model::Small593 ? "593AD" : "741AD"));
        if (modem) useModem(rig.link, LoginResult::LoginModemConnected);

        QCOMPARE(rig.logIn(), LoginResult::LoginOK);

        QCOMPARE(rig.link.framing.extFraming, extended);
        // The reply header offset is 2 with extended framing and 0 with normal framing.
        QCOMPARE(rig.link.framing.replyHdrOffset, extended ? 2 : 0);
        QCOMPARE(rig.link.framing.maxFrameSize, maxFrameSize);
        QCOMPARE(rig.link.systemToken, token);
        // Identity is country, system, version: country 0 and version 4 for these ROM codes.
        QCOMPARE(rig.session->pbx, (core::Identity{0, system, 4}));
        QVERIFY(rig.link.pbxIdentified);
        QCOMPARE(rig.session->romVersion, model == Model::Small593 ? "593AD" : "741AD");
        QVERIFY(rig.pbx.inBinaryPhase());
        QVERIFY(!rig.line.softwareFlowControl());
        QCOMPARE(rig.pbx.badRequests(), 0);
        QVERIFY(rig.env.prompts.shown.isEmpty());
        // A slave alone is asked as the slave.
        QCOMPARE(rig.pbx.requests().last().body, QByteArray(1, model == Model::SlaveAlone ? '\1' : '\0'));
    }

    void logInFails_data() {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("attempts");  // greetings asked for
        // Failures of the port give 0 attempts, because no greeting is asked for before the port
        // is open. A silent or late PBX is asked twice.
        QTest::newRow("wrong password") << Setup::WrongPassword << 4 << 1;
        QTest::newRow("another session") << Setup::AnotherSession << 3 << 1;
        QTest::newRow("banner not understood") << Setup::UnknownBanner << 99 << 1;
        QTest::newRow("no OK to PRG") << Setup::NoProgramMode << 50 << 1;
        QTest::newRow("silent PBX, one retry") << Setup::SilentPbx << 6 << 2;
        // The retry succeeds, so the result is 0 and the simulated PBX counts one completed
        // log-in.
        QTest::newRow("short greeting, then the retry logs in") << Setup::OneShortGreeting << 0 << 2;
        QTest::newRow("short greetings twice") << Setup::ShortGreetings << 6 << 2;
        QTest::newRow("greeting after the wait, twice") << Setup::LateGreeting << 6 << 2;
        QTest::newRow("port in use") << Setup::PortInUse << 1 << 0;
        QTest::newRow("settings text not valid") << Setup::SettingsTextRefused << 2 << 0;
        QTest::newRow("settings refused by the port") << Setup::SettingsRefusedByPort << 2 << 0;
        QTest::newRow("port number 9") << Setup::NoSuchPortNumber << 5 << 0;
        QTest::newRow("port fails to open") << Setup::PortFails << 5 << 0;
        QTest::newRow("modem link without a modem") << Setup::ModemNotDialled << 8 << 0;
        QTest::newRow("modem reset fails") << Setup::ModemResetFails << 60 << 0;
    }
    void logInFails() {
        QFETCH(Setup, setup);
        QFETCH(int, result);
        QFETCH(int, attempts);
        test::LinkRig rig;
        // Writes one key of the "Communication" group into the session's settings before log-in
        // reads them.
        auto setting = [&](const char* key, const char* value) {
            rig.session->settings.save(QStringLiteral("Communication"), QLatin1String(key), QLatin1String(value));
        };
        QString password = QString::fromLatin1(test::Password);
        switch (setup) {
        case Setup::WrongPassword: password = QStringLiteral("guess"); break;
        case Setup::AnotherSession: rig.pbx.textFaults.anotherSession = true; break;
        case Setup::UnknownBanner: rig.pbx.textFaults.unknownBanner = true; break;
        case Setup::NoProgramMode: rig.pbx.textFaults.noProgramMode = true; break;
        case Setup::SilentPbx: rig.pbx.textFaults.silent = true; break;
        case Setup::OneShortGreeting: rig.pbx.textFaults.shortGreetings = 1; break;
        case Setup::ShortGreetings: rig.pbx.textFaults.shortGreetings = 2; break;
        // The greeting comes 1000 ms after the text wait ends, so both attempts give up before it
        // arrives.
        case Setup::LateGreeting: rig.pbx.config().greetingDelayMs = link::TextLimitMs + 1000; break;
        case Setup::PortInUse: rig.line.refuseOpen(link::PortStatus::InUse); break;
        // Parity Q is rejected by the port-settings parser and gives result 2, the same as a port
        // that refuses its settings.
        case Setup::SettingsTextRefused: setting("RS232CommSettings", "9600,Q,8,1"); break;
        case Setup::SettingsRefusedByPort: rig.line.refuseOpen(link::PortStatus::BadSettings); break;
        case Setup::NoSuchPortNumber: setting("ComPort", "9"); break;
        case Setup::PortFails: rig.line.refuseOpen(link::PortStatus::Failed); break;
        // The modem flag is set with no dial function, which gives result 8.
        case Setup::ModemNotDialled: rig.link.modemLink = true; break;
        case Setup::ModemResetFails: useModem(rig.link, LoginResult::LoginModemResetFailed); break;
        }

        QCOMPARE(int(rig.link.loginMorvalex(password, {})), result);

        QCOMPARE(bareLineEnds(rig.line), attempts);
        // The simulated PBX counts only completed log-ins, so every failing row must leave it at
        // 0.
        QCOMPARE(rig.pbx.logIns(), result == 0 ? 1 : 0);
        // None is an error of the program: the connection tells the user.
        QVERIFY(!rig.errorLog().contains(QLatin1String("Form/Module: LoginMorvalex")));
        QVERIFY(rig.env.prompts.shown.isEmpty());
    }

    // CR alone ends every text line when the setting says so; the password
    // goes to the PBX and nowhere else.
    void textLinesAndThePassword() {
        test::LinkRig rig;
        // CRAndLF 0 makes every text line end with CR alone.
        rig.session->settings.save(QStringLiteral("Communication"), QStringLiteral("CRAndLF"), QStringLiteral("0"));
        // This first attempt fails at the port and writes nothing; it only shows that a failed
        // open leaves nothing of the password on the line.
        rig.line.refuseOpen(link::PortStatus::Failed);
        rig.link.loginMorvalex(QString::fromLatin1(test::Password), {});
        rig.line.refuseOpen(std::nullopt);
        QCOMPARE(rig.logIn(), LoginResult::LoginOK);
        // A second log-in with a wrong password, run after the first succeeded, is refused as a
        // bad password and still writes its lines.
        QCOMPARE(rig.link.loginMorvalex(QStringLiteral("wrong"), {}), LoginResult::LoginBadPassword);
        link::initiateLogOff(*rig.session, rig.link);

        QByteArray text;
        // Keeps text writes and bare CRs and drops binary frames such as the log-off frame, which
        // here start with a control byte.
        for (const QByteArray& w : rig.line.writes())
            if ((!w.isEmpty() && w.at(0) >= ' ') || w == "\r") text += w;
        // In order: greeting request, password, PRG, a second greeting request, the wrong
        // password, BYE; every line ends in CR alone.
        QCOMPARE(text, "\r" + test::Password + "\rPRG\r\rwrong\rBYE\r");
        // sync flushes the settings to disk, so the scan below sees everything written to files.
        rig.session->settings.sync();
        QDir data(rig.env.dataDir.path());
        for (const QString& file : data.entryList(QDir::Files)) {
            QFile f(data.filePath(file));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY2(!f.readAll().contains(test::Password), qPrintable(file));
        }
        for (const auto& s : rig.env.prompts.shown) QVERIFY(!s.message.text.contains(QLatin1String(test::Password)));
    }

    void logOff_data() {
        QTest::addColumn<bool>("extended");
        QTest::addColumn<QByteArray>("endFrame");
        // Length 2, command 0x0b (11), then the sum 0x02 + 0x0b = 0x0d.
        QTest::newRow("normal framing") << false << QByteArray::fromHex("020b0d");
        // Two length bytes 00 03, the zero byte, command 0x0b, then the sum 0x03 + 0x0b = 0x0e.
        QTest::newRow("extended framing") << true << QByteArray::fromHex("0003000b0e");
    }
    void logOff() {
        QFETCH(bool, extended);
        QFETCH(QByteArray, endFrame);
        test::LinkRig rig(test::pbxConfig(Model::Master, extended));
        QCOMPARE(rig.logIn(), LoginResult::LoginOK);
        // DSR reads true while the port is open; after closing, it must read as nullopt.
        QCOMPARE(rig.line.dsr(), std::optional<bool>(true));

        QVERIFY(link::initiateLogOff(*rig.session, rig.link));

        QCOMPARE(rig.line.dsr(), std::nullopt);  // a closed port tells nothing
        QVERIFY(!rig.session->onLine);
        QVERIFY(rig.line.writes().contains(endFrame));
        QCOMPARE(rig.pbx.requests().last().command, 11);
        QVERIFY(!rig.pbx.inBinaryPhase());  // "BYE" was taken
        QVERIFY(!rig.line.isOpen());
        // The status text shown to the user is the session's Disconnected text.
        QCOMPARE(rig.link.connectStatus, rig.session->text(link::text::Disconnected));
        QCOMPARE(rig.env.prompts.pointer, Pointer::Default);
    }

    // A closed port is opened to say goodbye; a port that cannot be opened is
    // an error of the log-off, logged and shown.
    void logOffOfAClosedPort() {
        test::LinkRig rig;
        QCOMPARE(rig.logIn(), LoginResult::LoginOK);
        // The port is closed by hand, so the log-off has to reopen it to send its frame.
        rig.line.close();
        QVERIFY(link::initiateLogOff(*rig.session, rig.link));
        QCOMPARE(rig.pbx.requests().last().command, 11);

        QCOMPARE(rig.logIn(), LoginResult::LoginOK);
        rig.line.close();
        // The second time the reopen fails, so the log-off returns false, logs an error naming
        // InitiateLogOff and shows exactly one prompt.
        rig.line.refuseOpen(link::PortStatus::Failed);
        QVERIFY(!link::initiateLogOff(*rig.session, rig.link));
        QVERIFY(rig.errorLog().contains(QLatin1String("Form/Module: InitiateLogOff")));
        QCOMPARE(rig.env.prompts.shown.size(), 1);
    }

    void detection_data() {
        QTest::addColumn<Model>("model");
        QTest::addColumn<QString>("rom");
        QTest::addColumn<int>("selector");
        QTest::addColumn<int>("failFrame");  // a frame of the log-in that gets no reply; -1 none
        QTest::addColumn<int>("version");    // -1: not identified
        QTest::addColumn<int>("country");
        QTest::addColumn<int>("message");    // first text shown; 0 none
        QTest::addColumn<bool>("siteOpen");
        QTest::newRow("known code of the site's country") << Model::Master << "741AD" << 0 << -1 << 4 << 0 << 0 << true;
        // 741BC gives country 1 and version 2; message 2908 is shown only while a site is open.
        QTest::newRow("known code of another country") << Model::Master << "741BC" << 0 << -1 << 2 << 1 << 2908 << true;
        QTest::newRow("another country, no site open") << Model::Master << "741BC" << 0 << -1 << 2 << 1 << 0 << false;
        // For 741DB the selector picks the country: 0→2, 1→4, 2→5, 3→3. Selector 7 names none, so
        // the PBX is not identified and message 3982 is shown.
        QTest::newRow("selector 0") << Model::Master << "741DB" << 0 << -1 << 2 << 2 << 2908 << true;
        QTest::newRow("selector 1") << Model::Master << "741DB" << 1 << -1 << 2 << 4 << 2908 << true;
        QTest::newRow("selector 2") << Model::Master << "741DB" << 2 << -1 << 2 << 5 << 2908 << true;
        QTest::newRow("selector 3") << Model::Master << "741DB" << 3 << -1 << 2 << 3 << 2908 << true;
        QTest::newRow("selector naming no country") << Model::Master << "741DB" << 7 << -1 << -1 << -1 << 3982 << true;
        QTest::newRow("unknown code") << Model::Master << "741ZZ" << 0 << -1 << -1 << -1 << 3982 << true;
        // failFrame 0 loses the pseudo-block read and 1 loses the identification read. Either way
        // the log-in still succeeds, but the PBX stays unidentified and romVersion is empty.
        QTest::newRow("pseudo block not read") << Model::Small593 << "593AD" << 0 << 0 << -1 << -1 << 3982 << true;
        QTest::newRow("identification not read") << Model::Small593 << "593AD" << 0 << 1 << -1 << -1 << 3982 << true;
    }
    void detection() {
        QFETCH(Model, model);
        QFETCH(QString, rom);
        QFETCH(int, selector);
        QFETCH(int, failFrame);
        QFETCH(int, version);
        QFETCH(int, country);
        QFETCH(int, message);
        QFETCH(bool, siteOpen);
        test::LinkRig rig(test::pbxConfig(model, true, rom, selector));
        // A previous connection's identity is set first; identity is compared only in rows that
        // identify the PBX.
        rig.session->pbx = {3, 2, 1};  // the connection before
        rig.session->siteDBOpen = siteOpen;  // a site of country 0
        // The chosen log-in frame gets no reply at all.
        if (failFrame >= 0) rig.pbx.failFrame(failFrame, {pbxsim::Fault::NoReply});

        QCOMPARE(rig.link.loginMorvalex(QString::fromLatin1(test::Password), {}), LoginResult::LoginOK);

        QCOMPARE(rig.link.pbxIdentified, version >= 0);
        if (version >= 0) QCOMPARE(rig.session->pbx, (core::Identity{country, 2, version}));
        QCOMPARE(rig.session->romVersion, failFrame >= 0 ? QString() : rom);
        QCOMPARE(rig.env.prompts.shown.isEmpty() ? 0 : rig.env.prompts.shown.first().message.textIds.first(), message);
        // The pseudo block was read from item 0 of block 192.
        if (failFrame < 0) QVERIFY(rig.pbx.requests().contains(pbxsim::Request{1, QByteArray::fromHex("c00000000002")}));
    }

    // A PBX that could not be identified gets nothing written, and a PBX
    // identified at an earlier connection does not stand in for it.
    void unidentifiedPbxGetsNothingWritten() {
        test::LinkRig rig;
        QCOMPARE(rig.logIn(), LoginResult::LoginOK);
        QVERIFY(rig.link.pbxIdentified);
        QVERIFY(link::initiateLogOff(*rig.session, rig.link));
        // An unknown ROM code for the next log-in: the link must not reuse the earlier
        // identification.
        rig.pbx.config().identification = QStringLiteral("KELB 741QQ V1.00");
        QCOMPARE(rig.logIn(), LoginResult::LoginOK);
        QVERIFY(!rig.link.pbxIdentified);
        // Frame count before the write, so the test can check that setBlockDATA sends nothing.
        const qsizetype frames = rig.pbx.requests().size();

        QVERIFY(!rig.link.setBlockDATA(13, QByteArray(16, '\x55')));

        QCOMPARE(rig.pbx.requests().size(), frames);
        // Two prompts: one from the log-in that could not identify the PBX, and one from the
        // refused write, which carries texts 3982 and 3983 and title 3984.
        QCOMPARE(rig.env.prompts.shown.size(), 2);
        QCOMPARE(rig.env.prompts.shown.last().message.textIds, (QList<int>{3982, 3983}));
        QCOMPARE(rig.env.prompts.shown.last().message.titleId, 3984);
    }
};

QTEST_GUILESS_MAIN(TestLinkLogin)
#include "tst_linklogin.moc"
