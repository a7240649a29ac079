// The whole site between the working copy and the simulated PBX: every
// block read into the tables, every table written back, in the order the
// PBX needs, and a transfer that stops naming the block it stopped at.
#include "blocks/SiteTransfer.h"
#include "link/SiteRig.h"
#include "online/ProgressWindow.h"

#include <QTest>

using namespace wxa;
using core::TransferOpCode;

namespace {

// A large-model PBX whose memory holds what its own site holds, logged in.
struct Connected : test::SiteRig {
    explicit Connected(test::Templates& templates) : SiteRig(templates, test::pbxConfig(pbxsim::Model::Master, true)) {
        site.pass(blocks::RowMode::RowsToBlocks);
        for (int id = 1; id < core::BlockDefCount; ++id) {
            const core::BlockDefEntry& e = s.blockDefs.at(id);
            if (e.blockNo > 0 && e.blockNo < 254 && e.blockNo != 192 && !e.values.isEmpty()) putIntoPbx(id);
        }
        if (logIn() != link::LoginResult::LoginOK) qFatal("no log-in");
    }

    std::map<int, QByteArray> memory() {
        std::map<int, QByteArray> m;
        for (const auto& [no, block] : pbx.image().blocks()) m[no] = block.bytes;
        return m;
    }
    QString lineName(int line) const {
        return s.siteDB->scalar(QStringLiteral("SELECT COLNAM FROM COLines WHERE COLNUM_PKF = ?"), {line}).toString();
    }
};

}  // namespace

class TestSiteTransfer : public QObject {
    Q_OBJECT

    test::Templates templates;

private slots:
    void blockTexts_data() {
        QTest::addColumn<int>("block");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("one number, no built-in") << 40 << "7" << 3 << QStringList{"7", "0", "0"};
        QTest::newRow("empty parts stay, text reads as 0") << 40 << "1--x-02-" << 6 << QStringList{"1", "", "0", "2", "", "0"};
        QTest::newRow("58 keeps them") << 58 << "1--x-02-" << 6 << QStringList{"1", "", "x", "02", "", "0"};
        QTest::newRow("58 built-in") << 58 << "0" << 7 << QStringList{"1", "1", "16", "0", "1", "", "1"};
        QTest::newRow("103 repeats") << 103 << "" << 5 << QStringList{"0", "0", "0", "0", "0"};
        QTest::newRow("105 repeats") << 105 << "0" << 3 << QStringList{"255", "255", "255"};
        QTest::newRow("48 built-in") << 48 << "0" << 8 << QStringList{"0", "0", "0", "0", "0", "0", "255", "192"};
    }
    void blockTexts() {
        QFETCH(int, block);
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(QStringList, values);
        QCOMPARE(QStringList(blocks::splitBlockText(block, text, count, "5806").toList()), values);
    }

    // Every handset record of a block stored as "0" carries the PIN.
    void handsetRecordsRepeat() {
        const QVector<QString> v = blocks::splitBlockText(104, "0", 142, "4321");
        QCOMPARE(v[18], QString("4321"));
        QCOMPARE(v[71 + 18], QString("4321"));
        QCOMPARE(v[71 + 32], QString("240"));
        QCOMPARE(v[141], QString("0"));
    }

    // Values the stored text cannot carry are named, the others round-trip.
    void lossyValues() {
        const QVector<QString> v{"12", "", "-3", "Lobby", "7"};
        QCOMPARE(blocks::blockTextLosses(40, v), (std::vector<int>{2, 3}));
        QCOMPARE(blocks::blockTextLosses(58, v), (std::vector<int>{2}));
        const QVector<QString> plain{"12", "0", "255"};
        QCOMPARE(blocks::splitBlockText(40, blocks::joinBlockText(plain), 3, "5806"), plain);
    }

    // What was read goes back unchanged: the PBX's memory is the same byte
    // for byte, the stored block texts included; 90 goes first, 207 last.
    void readAllThenWriteAllKeepsThePbx() {
        Connected c(templates);
        c.s.blockDefs.at(49).values[1] = QStringLiteral("Lobby");
        c.putIntoPbx(49);
        const auto before = c.memory();
        online::TransferJobs jobs(c.s, c.link);

        QVERIFY(jobs.run(TransferOpCode::OpReadAll, nullptr));
        QCOMPARE(c.lineName(2), QString("Lobby"));
        QVERIFY(c.s.siteDB->scalar(QStringLiteral("SELECT MBDDAT FROM AABlockData WHERE MBDNUM = 48")).toString() != "0");
        QVERIFY(jobs.run(TransferOpCode::OpWriteAll, nullptr));

        QCOMPARE(c.pbx.badRequests(), 0);
        const auto after = c.memory();
        QCOMPARE(after.size(), before.size());
        for (const auto& [no, bytes] : before) QVERIFY2(after.at(no) == bytes, qPrintable(QString("block %1").arg(no)));
        const auto& shown = c.site.env.prompts.shown;
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].message.textIds.first(), 2518);
        QCOMPARE(shown[1].message.textIds.first(), 2520);
    }

    void writeOrder() {
        Connected c(templates);
        c.s.settings.save(QStringLiteral("General"), QLatin1String(blocks::DefaultPinKey), QStringLiteral("1234"));
        blocks::SiteTransfer site(c.s, c.io);
        QVERIFY(site.writeAllBlocks());
        // The handset records of a site that never read them get the PIN of
        // the setting.
        const QVector<QString>& handsets = c.s.blockDefs.at(104).values;
        if (handsets.size() >= 71) {
            QCOMPARE(handsets[18], QString("1234"));
            QCOMPARE(handsets[1], QString("255"));
        }
        QVERIFY(site.written.size() > 10);
        QCOMPARE(site.written.front(), 90);
        QCOMPARE(site.written.back(), 207);
        QCOMPARE(std::count(site.written.begin(), site.written.end(), 207), 1);
        QCOMPARE(std::count(site.written.begin(), site.written.end(), 90), 1);
    }

    // A block the PBX refuses ends the job with a report naming it; a write
    // says how many blocks the PBX got before it; a read leaves the tables
    // as they were.
    void stopNamesTheBlock_data() {
        QTest::addColumn<TransferOpCode>("op");
        QTest::addColumn<int>("framesBefore");
        QTest::newRow("read, first block") << TransferOpCode::OpReadAll << 0;
        QTest::newRow("read, later block") << TransferOpCode::OpReadAll << 25;
        QTest::newRow("write, later block") << TransferOpCode::OpWriteAll << 60;
    }
    void stopNamesTheBlock() {
        QFETCH(TransferOpCode, op);
        QFETCH(int, framesBefore);
        Connected c(templates);
        c.s.siteDB->exec(QStringLiteral("UPDATE COLines SET COLNAM = 'Kept' WHERE COLNUM_PKF = 1"));
        online::TransferJobs jobs(c.s, c.link);
        c.pbx.failFrame(framesBefore, {pbxsim::Fault::ErrorStatus, 2});

        QVERIFY(!jobs.run(op, nullptr));

        QVERIFY(!c.s.transfer.ok);
        QCOMPARE(c.lineName(1), QString("Kept"));
        const auto& shown = c.site.env.prompts.shown;
        QVERIFY(!shown.isEmpty());
        const auto& report = shown.last().message;
        QCOMPARE(report.textIds.first(), 3900);
        QCOMPARE(report.textIds.contains(3901), op == TransferOpCode::OpWriteAll);
    }
};

QTEST_MAIN(TestSiteTransfer)
#include "tst_sitetransfer.moc"
