// The simulated PBX itself: its memory from the block plan, and the running
// clock that the link's clock commands talk to.
#include "LinkRig.h"

#include <QTest>

using namespace wxa;
using pbxsim::Model;

namespace {

QByteArray exchange(pbxsim::Simulator& pbx, const QByteArray& frame) {
    QByteArray reply;
    for (const auto& out : pbx.receive(frame)) reply += out.bytes;
    return reply;
}

// A PBX in its binary phase with normal framing.
std::unique_ptr<pbxsim::Simulator> programmingPbx(const Clock& clock, bool twelveHour) {
    pbxsim::PbxConfig c = test::pbxConfig(Model::Master, false);
    c.twelveHourClock = twelveHour;
    auto pbx = std::make_unique<pbxsim::Simulator>(c, pbxsim::PbxImage(), clock);
    exchange(*pbx, "\r\n");
    exchange(*pbx, test::Password + "\r\n");
    exchange(*pbx, "PRG\r\n");
    return pbx;
}

}  // namespace

class TestPbxsim : public QObject {
    Q_OBJECT

private slots:
    void memoryFromTheBlockPlan_data() {
        QTest::addColumn<int>("system");
        QTest::addColumn<int>("blockNo");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("rowWords");
        QTest::newRow("large model: station keys and portable-station keys") << 2 << 76 << 160 << 24;
        QTest::newRow("small model: the same block") << 1 << 76 << 64 << 24;
        QTest::newRow("class of service options by their own number") << 2 << 199 << 1 << 8;
        QTest::newRow("identification pseudo block") << 4 << 192 << 1 << 2;
    }
    void memoryFromTheBlockPlan() {
        QFETCH(int, system);
        QFETCH(int, blockNo);
        QFETCH(int, rows);
        QFETCH(int, rowWords);
        const core::Identity id{0, system, 4};
        const pbxsim::PbxImage image =
            pbxsim::PbxImage::fromMetadata(QDir(test::TestEnv::builtProgramDir()).filePath(files::Metadata), id);
        QVERIFY(image.block(blockNo));
        QCOMPARE(image.block(blockNo)->rows, rows);
        QCOMPARE(image.block(blockNo)->rowWords, rowWords);
        QCOMPARE(image.block(blockNo)->bytes.size(), rows * rowWords * 2);
    }

    // The line paces every byte at its speed, a character of the port's
    // settings long: the greeting's 60 bytes follow the CR that woke the
    // port (its line feed crosses meanwhile).
    void greetingTakesItsLineTime_data() {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<int>("bits");
        QTest::newRow("9600, 8 data bits, no parity, 1 stop bit") << "9600,N,8,1" << 10;
        QTest::newRow("1200, 7 data bits, no parity") << "1200,N,7,1" << 9;
        QTest::newRow("300, even parity, 7 data bits") << "300,E,7,1" << 10;
        QTest::newRow("150, mark parity, 2 stop bits") << "150,M,8,2" << 12;
    }
    void greetingTakesItsLineTime() {
        QFETCH(QString, settings);
        QFETCH(int, bits);
        const link::PortSettings port = *link::parsePortSettings(settings);
        test::TestEnv env;
        pbxsim::Simulator pbx(test::pbxConfig(Model::Master, true), pbxsim::PbxImage(), env.clock);
        pbxsim::SimTransport line(pbx, env.clock, port.speed);
        QCOMPARE(line.open(1, port), link::PortStatus::Opened);
        const qint64 start = env.clock.monotonicUs();

        line.write("\r\n");
        QByteArray greeting;
        while (greeting.size() < 60) {
            line.waitForInput(start + 60'000'000);
            greeting += line.readAll();
        }

        QCOMPARE(greeting, pbx.greeting());
        const double expectedUs = (1 + 60) * bits * 1e6 / port.speed;
        QVERIFY2(qAbs(double(env.clock.monotonicUs() - start) - expectedUs) <= 1,
                 qPrintable(QString::number(env.clock.monotonicUs() - start)));
    }

    // A PBX that greets late: the greeting comes its delay after the line
    // end that woke it, and a line sent before it, "BYE" too, is taken for
    // the access code and refused. The line dropped before the greeting
    // comes, it never comes.
    void lateGreeting() {
        test::TestEnv env;
        pbxsim::PbxConfig config = test::pbxConfig(Model::Master, true);
        config.greetingDelayMs = 4000;
        pbxsim::Simulator pbx(config, pbxsim::PbxImage(), env.clock);
        pbxsim::SimTransport line(pbx, env.clock);
        QCOMPARE(line.open(1, {}), link::PortStatus::Opened);
        line.setModemLines(true, true);

        const qint64 start = env.clock.monotonicUs();
        line.write("\r\n");
        line.waitForInput(start + 3999'000);
        QCOMPARE(line.readAll(), QByteArray());
        line.write("BYE\r\n");
        line.waitForInput(start + 4000'000);
        QCOMPARE(line.readAll(), pbx.greeting() + "\r\nPassword not valid\r\n");
        QCOMPARE(pbx.wrongPasswords(), 1);

        line.write("\r\n");
        line.setModemLines(false, false);
        line.waitForInput(start + 20'000'000);
        QCOMPARE(line.readAll(), QByteArray());
    }

    // A block each cabinet holds: the slave's items follow the master's.
    void cabinetBlocks() {
        core::BlockDefs defs;
        core::BlockDefEntry& e = defs.at(40);
        e.blockNo = 40;
        e.storedLocal = true;
        e.dataItemNo = 3;
        e.totalItems = 10;
        e.itemDataSize = 2;
        QCOMPARE(pbxsim::PbxImage::fromBlockDefs(defs, 3).block(40)->rows, 23);
        QCOMPARE(pbxsim::PbxImage::fromBlockDefs(defs, 2).block(40)->rows, 13);
    }

    void selectorInBlock192() {
        TestClock clock;
        pbxsim::PbxConfig c = test::pbxConfig(Model::Master, true, QStringLiteral("741DB"), 3);
        pbxsim::Simulator pbx(c, pbxsim::PbxImage(), clock);
        QCOMPARE(pbx.image().bytes(192, 0, 0, 2), QByteArray::fromHex("0003fff0"));
    }

    // The clock runs on from what it was set to, and codes its hour as the
    // market does.
    void runningClock_data() {
        QTest::addColumn<bool>("twelveHour");
        QTest::addColumn<QByteArray>("setFrame");
        QTest::addColumn<QByteArray>("afterMinute");  // the record read 61 s later
        QTest::newRow("Sunday 2 January 2000, midnight") << true << QByteArray::fromHex("0a02020100000c0000001b")
                                                         << QByteArray::fromHex("020100000c010100");
        QTest::newRow("half past one pm, 12-hour market") << true << QByteArray::fromHex("0a020f060a02011e00014d")
                                                          << QByteArray::fromHex("0f060a02011f0101");
        QTest::newRow("half past one pm, 24-hour market") << false << QByteArray::fromHex("0a020f060a020d1e000159")
                                                          << QByteArray::fromHex("0f060a020d1f0101");
    }
    void runningClock() {
        QFETCH(bool, twelveHour);
        QFETCH(QByteArray, setFrame);
        QFETCH(QByteArray, afterMinute);
        TestClock clock;
        auto pbx = programmingPbx(clock, twelveHour);

        QCOMPARE(exchange(*pbx, setFrame), QByteArray::fromHex("03020005"));
        clock.advanceMs(61000);
        const QByteArray reply = exchange(*pbx, QByteArray::fromHex("020305"));

        QCOMPARE(reply.mid(3, 8), afterMinute);
        QCOMPARE(pbx->badRequests(), 0);
    }
};

QTEST_GUILESS_MAIN(TestPbxsim)
#include "tst_pbxsim.moc"
