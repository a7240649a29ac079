// Per-block and per-form transfers against a PBX in memory: which blocks a
// form reads and writes, in which order, with which companions and
// commands; done flags; failures.
#include "BlockFixtures.h"
#include "SiteFixture.h"
#include "blocks/BlockEntries.h"
#include "blocks/BlockReadWrite.h"
#include "blocks/BlockTransport.h"
#include "blocks/FormTransfer.h"
#include "blocks/TransferEstimates.h"
#include "core/Transfers.h"
#include "platform/Recordset.h"

#include <QTest>

using namespace wxa;
using blocks::WriteJob;
using Identity = core::Identity;

namespace {

// The PBX: a block image per entry, the calls made in order ("get 8",
// "set 52", "id 255/0", "cmd 19"), and calls that fail.
class MemoryPbx : public blocks::BlockTransport {
public:
    explicit MemoryPbx(core::BlockDefs& blocks) : blocks_(blocks) {}

    std::map<int, QByteArray> memory;
    QStringList calls;
    QStringList failing;

    bool getBlockDATA(int id, QByteArray& image) override {
        if (!call(QString("get %1").arg(id))) return false;
        image = memory.at(id);
        return true;
    }
    bool setBlockDATA(int id, const QByteArray& image) override {
        if (!call(QString("set %1").arg(id))) return false;
        memory[id] = image;
        return true;
    }
    bool readSystemIDBlock(int id, int unit) override {
        if (!call(QString("id %1/%2").arg(id).arg(unit))) return false;
        blocks_.at(id).values[0] = QStringLiteral("KELB 741AD V1.00");
        return true;
    }
    bool sendCommand10() override { return call("cmd 10"); }
    bool sendCommand18() override { return call("cmd 18"); }
    bool sendCommand19() override { return call("cmd 19"); }

    QString taken() { return std::exchange(calls, {}).join(QLatin1Char(' ')); }

private:
    bool call(const QString& what) {
        calls << what;
        return !failing.contains(what);
    }
    core::BlockDefs& blocks_;
};

// A site whose PBX holds the blocks of its template; the block table as a
// fresh connection finds it (no values, nothing done).
struct Connected {
    test::Site site;
    core::Session& s;
    MemoryPbx pbx;
    blocks::BlockReadWrite io;
    blocks::FormTransfer form;

    Connected(test::Templates& templates, const Identity& id)
        : site(templates, id), s(*site.s), pbx(s.blockDefs), io(s, pbx), form(s, io) {
        site.pass(blocks::RowMode::RowsToBlocks);
        for (int k = 1; k < core::BlockDefCount; ++k) {
            core::BlockDefEntry& b = s.blockDefs.at(k);
            if (b.blockNo <= 0) continue;
            if (k != 254 && k != 255) pbx.memory[k] = io.images().encode(k, WriteJob::WholeSite);
            b.values.fill(QString());
        }
        blocks::resetBlockFlags(s.blockDefs);
        s.codec.buttonRawCopy.clear();
    }

    bool read(const QString& sql) { return form.readDataFromMorv(Recordset(*s.siteDB, sql)); }
    bool write(const QString& sql) { return form.writeDataToMorv(Recordset(*s.siteDB, sql)); }
    // Changes value k of a block in the PBX.
    void pbxValue(int id, int k, const QString& v) {
        core::BlockDefEntry b = s.blockDefs.at(id);
        io.images().decode(id, pbx.memory[id]);
        s.blockDefs.at(id).values[k] = v;
        pbx.memory[id] = io.images().encode(id, WriteJob::WholeSite);
        s.blockDefs.at(id) = b;
    }
};

const QString NumberPlan = "get 8 get 94 get 3 get 4 get 52 get 90 get 5 get 49";

// The progress window as the jobs drive it: "start 3", the step texts,
// "finish".
class RecordingDisplay : public core::TransferDisplay {
public:
    QStringList shown;
    void start(double estimateSeconds) override { shown << QString("start %1").arg(estimateSeconds); }
    void step(const QString& text) override { shown << text; }
    void finish() override { shown << "finish"; }
};

}  // namespace

class TestBlockTransfer : public QObject {
    Q_OBJECT

    test::Templates templates;
    const Identity large{0, 2, 4};

private slots:
    // What a first read of a form fetches, in order: the number plan before
    // a number or key field, the jack blocks together, the one-touch store
    // before its key block, the status companions with their blocks.
    void formReads_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("calls");
        QTest::newRow("own numbers") << "SELECT EXTJCK_PKF, EXTNUM, EXTNAM FROM Extensions" << NumberPlan;
        QTest::newRow("no number field") << "SELECT COLNUM_PKF, COLNAM FROM COLines" << "get 49";
        QTest::newRow("jacks") << "SELECT DSSNUM_PKF, DSSJCK FROM DSS" << "get 52 get 6 get 73";
        QTest::newRow("station keys") << "SELECT EXTJCK_PKF, EXTPFK01_, EXTPFK02_ FROM Extensions" << NumberPlan + " get 195 get 77";
        QTest::newRow("portable station keys") << "SELECT PSTREG_PKF, PSTKEY01_ FROM PortableStation" << "get 207 get 81";
        QTest::newRow("ISDN status") << "SELECT ICSPORT_PKF, ICSPTYP, ICSPSTA FROM ISDNCardStatus" << "get 83 get 193";
        QTest::newRow("cell stations") << "SELECT CCSNUM_PKF, CCSCSID FROM CellStations" << "get 101 get 107";
        QTest::newRow("telephone types") << "SELECT EXDJCK, EXDHSET FROM ExtnsDigital" << "get 194 get 168";
    }
    void formReads() {
        QFETCH(QString, sql);
        Connected c(templates, large);
        QVERIFY(c.read(sql));
        QTEST(c.pbx.taken(), "calls");
    }

    // A second form reads only what the PBX changes by itself; the flags of
    // the number plan and the jacks say what the read fetched.
    void doneBlocksAreTakenFromMemory() {
        Connected c(templates, large);
        QVERIFY(c.read("SELECT EXTJCK_PKF, EXTNUM, EXTPFK01_ FROM Extensions"));
        QVERIFY(c.s.codec.extnBlocksRead && !c.s.codec.jackBlockRead);
        c.pbx.taken();
        QVERIFY(c.read("SELECT EXTJCK_PKF, EXTNUM, EXTPFK01_, EXTFWDS FROM Extensions"));
        QCOMPARE(c.pbx.taken(), QString("get 195 get 77 get 160"));
        QVERIFY(!c.s.codec.extnBlocksRead);
        QVERIFY(c.read("SELECT DSSNUM_PKF, DSSJCK FROM DSS"));
        QVERIFY(c.s.codec.jackBlockRead);
        QCOMPARE(c.pbx.taken(), QString("get 6 get 73"));
    }

    // What the PBX holds reaches the rows, and a read of the number plan
    // rebuilds the maps from it.
    void aReadFillsTheTableAndTheMaps() {
        Connected c(templates, large);
        c.pbxValue(3, 0, "0099");
        c.pbxValue(49, 1, "Lobby");
        QVERIFY(c.read("SELECT EXTJCK_PKF, EXTNUM FROM Extensions"));
        QCOMPARE(c.s.siteDB->scalar("SELECT EXTNUM FROM Extensions WHERE EXTJCK_PKF = '01-1'").toString(), QString("0099"));
        QCOMPARE(c.s.sysModel.maps.pnToNumCol.item("E0"), QString("0099"));
        QCOMPARE(c.s.sysModel.maps.lineNameCol.item("02"), QString("Lobby"));
    }

    void aFailedReadLeavesTheTable() {
        Connected c(templates, large);
        c.pbx.failing << "get 94";
        c.pbxValue(3, 0, "0099");
        QVERIFY(!c.read("SELECT EXTJCK_PKF, EXTNUM FROM Extensions"));
        QCOMPARE(c.pbx.taken(), QString("get 8 get 94"));
        QVERIFY(c.s.blockDefs.at(8).transferred && !c.s.blockDefs.at(94).transferred);
        QCOMPARE(c.s.siteDB->scalar("SELECT EXTNUM FROM Extensions WHERE EXTJCK_PKF = '01-1'").toString(), QString("0001"));
    }

    // A form write after its read: each block once, in the order of its
    // first field, with its companions and commands; status blocks never.
    void formWrites_data() {
        QTest::addColumn<Identity>("id");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("calls");
        const Identity large{0, 2, 4}, version0{0, 4, 0};
        QTest::newRow("one block, three fields, read again: call forwarding")
            << large << "SELECT EXTJCK_PKF, EXTFWDS, EXTFWDT, EXTFWDB FROM Extensions" << "get 160 set 160";
        QTest::newRow("voice-mail ports") << large << "SELECT VMPNUM_PKF, VMPJCK, VMPEXT FROM VOICEMAILPORT"
                                          << "set 52 set 53 get 22 set 22";
        QTest::newRow("keys") << large << "SELECT EXTJCK_PKF, EXTPFK01_ FROM Extensions" << "get 195 get 77 set 77 set 195";
        QTest::newRow("CLIP numbers and flags") << large << "SELECT EXTJCK_PKF, EXTCLIP FROM Extensions" << "set 126 set 125";
        QTest::newRow("CLIP numbers, version 0") << version0 << "SELECT EXTJCK_PKF, EXTCLIP FROM Extensions" << "set 126";
        QTest::newRow("system options") << large << "SELECT OPT01B011 FROM SystemOptions" << "set 34 cmd 19";
        QTest::newRow("class-of-service options") << large << "SELECT CAI01B011 FROM COSOptions" << "set 259 cmd 18";
        QTest::newRow("day/night mode") << large << "SELECT DNMDNM FROM DNMODE" << "set 21 cmd 10";
        QTest::newRow("status never written") << large << "SELECT ICSPORT_PKF, ICSPTYP FROM ISDNCardStatus" << "";
    }
    void formWrites() {
        QFETCH(Identity, id);
        QFETCH(QString, sql);
        Connected c(templates, id);
        QVERIFY(c.read(sql));
        c.pbx.taken();
        QVERIFY(c.write(sql));
        QTEST(c.pbx.taken(), "calls");
    }

    // What a form wrote is read again by the next form, but the number plan
    // and the jacks, which the maps hold as written; the written values are
    // what the PBX now holds.
    void writtenBlocksAreReadAgain() {
        Connected c(templates, large);
        const QString sql = "SELECT VMPNUM_PKF, VMPJCK, VMPEXT FROM VOICEMAILPORT";
        QVERIFY(c.read(sql) && c.read("SELECT COLNUM_PKF, COLNAM FROM COLines"));
        c.s.siteDB->exec("UPDATE VOICEMAILPORT SET VMPJCK = '40' WHERE VMPNUM_PKF = 1");
        c.s.siteDB->exec("UPDATE COLines SET COLNAM = 'Door' WHERE COLNUM_PKF = 1");
        QVERIFY(c.write(sql) && c.write("SELECT COLNUM_PKF, COLNAM FROM COLines"));
        QVERIFY(c.s.blockDefs.at(52).transferred && !c.s.blockDefs.at(49).transferred && !c.s.blockDefs.at(53).transferred);
        c.pbx.taken();
        c.s.blockDefs.at(52).values.fill(QString());
        c.s.blockDefs.at(49).values.fill(QString());
        QVERIFY(c.read("SELECT COLNUM_PKF, COLNAM FROM COLines"));
        QCOMPARE(c.pbx.taken(), QString("get 49"));
        QCOMPARE(c.s.blockDefs.at(49).values[0], QString("Door"));
        QVERIFY(c.io.rawDataToDB(52));
        QCOMPARE(c.s.blockDefs.at(52).values[1], QString("56"));  // jacks above 32 lie 16 higher
        QCOMPARE(c.s.blockDefs.at(52).values[4], QString("56"));
        QVERIFY(c.io.rawDataToDB(22));
        QCOMPARE(c.s.blockDefs.at(22).values[55], QString("1"));  // the slot of jack 40
    }

    // A failed write stops the job; a failed companion names itself.
    void failedWrites() {
        Connected c(templates, large);
        const QString keys = "SELECT EXTJCK_PKF, EXTPFK01_, EXTCLIP FROM Extensions";
        QVERIFY(c.read(keys));
        c.pbx.failing << "set 195";
        QVERIFY(!c.write(keys));
        QCOMPARE(c.pbx.taken().section(' ', -4), QString("set 77 set 195"));
        int id = 77;
        QVERIFY(c.io.rawDataToDB(77));
        QVERIFY(!c.io.dbDataToRaw(id));
        QCOMPARE(id, 195);
    }

    // A job starts the display with its estimate in whole seconds, shows the
    // block of each field with one, and fills the display only when it
    // finished well.
    void progressDisplay_data() {
        QTest::addColumn<bool>("write");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QList<int>>("steps");
        const QString names = "SELECT EXTJCK_PKF, EXTNUM, EXTNAM FROM Extensions";
        const QString forwarding = "SELECT EXTJCK_PKF, EXTFWDS, EXTFWDT, EXTFWDB FROM Extensions";
        QTest::newRow("read") << false << names << "" << QList<int>{3, 5};
        QTest::newRow("failed read") << false << names << "get 3" << QList<int>{3};
        QTest::newRow("write: each field of the pre-read") << true << forwarding << "" << QList<int>{160, 160, 160};
        QTest::newRow("failed write") << true << names << "set 5" << QList<int>{3, 5};
    }
    void progressDisplay() {
        QFETCH(bool, write);
        QFETCH(QString, sql);
        QFETCH(QString, failing);
        QFETCH(QList<int>, steps);
        Connected c(templates, large);
        RecordingDisplay display;
        c.form.display = &display;
        c.pbx.timing = {0.01, 0.1, 0};
        if (write) QVERIFY(c.read(sql));
        display.shown.clear();
        c.s.transfer.done = false;
        c.pbx.failing << failing;

        blocks::resetVolatileBlockFlags(c.s.blockDefs);
        const Recordset rs(*c.s.siteDB, sql);
        const QStringList fields = blocks::fieldNamesOf(rs);
        const float estimate = write ? blocks::estimateFormWriteTime(c.s, c.pbx, fields, rs.recordCount())
                                     : blocks::getRSBlockTime(c.s, c.pbx, fields, rs.recordCount(), core::TransferOpCode::OpReadForm);
        QVERIFY(estimate >= 1);
        QStringList expected{QString("start %1").arg(int(estimate))};
        for (int id : steps) expected << c.s.text(c.s.blockDefs.at(id).blockName);
        if (failing.isEmpty()) expected << "finish";

        QCOMPARE(write ? c.write(sql) : c.read(sql), failing.isEmpty());
        QCOMPARE(display.shown, expected);
        QCOMPARE(c.s.transfer.done, failing.isEmpty());
    }

    // Block 22 keeps every voice-mail jack set: when the flags of 53 cannot
    // be written or read, or 22 cannot be read back after block 52, 22 is
    // not written at all.
    void jackUseNeedsTheVoiceMailJacks_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("calls");
        QTest::addColumn<int>("stoppedAt");
        QTest::newRow("voice-mail flags not written") << 52 << "set 53" << "set 52 set 53" << 53;
        QTest::newRow("jack use not read back") << 52 << "get 22" << "set 52 set 53 get 22" << 22;
        QTest::newRow("voice-mail flags not read") << 22 << "get 53" << "get 53" << 22;
    }
    void jackUseNeedsTheVoiceMailJacks() {
        QFETCH(int, id);
        QFETCH(QString, failing);
        Connected c(templates, large);
        QVERIFY(c.io.rawDataToDB(id));
        c.pbx.taken();
        c.pbx.failing << failing;
        QVERIFY(!c.io.dbDataToRaw(id));
        QTEST(c.pbx.taken(), "calls");
        QTEST(id, "stoppedAt");
    }

    // A jack the PBX has on a voice-mail port keeps its jack use, whatever
    // the form sends: the PBX gets it set, the site takes what the PBX got,
    // and the user is told which jacks. Nothing is said when the rows agree.
    void voiceMailJacksKeepTheirJackUse_data() {
        QTest::addColumn<bool>("wired");
        QTest::newRow("jack 05 on a voice-mail port in the PBX") << true;
        QTest::newRow("no voice-mail jack") << false;
    }
    void voiceMailJacksKeepTheirJackUse() {
        QFETCH(bool, wired);
        Connected c(templates, large);
        const QString sql = "SELECT EXTJCK_PKF, EXTNAM, EXTXDP FROM Extensions";
        QVERIFY(c.read(sql));
        auto use = [&](const char* jack) {
            return c.s.siteDB->scalar("SELECT EXTXDP FROM Extensions WHERE EXTJCK_PKF = ?", {QString(jack)}).toString();
        };
        QCOMPARE(use("05-1"), "0");
        if (wired) c.pbxValue(blocks::entry::VoiceMailJacks, 4, "1");
        c.s.siteDB->exec("UPDATE Extensions SET EXTNAM = 'Edited' WHERE EXTJCK_PKF = '01-1'");
        QVERIFY(c.write(sql));
        c.io.images().decode(blocks::entry::JackUse, c.pbx.memory.at(blocks::entry::JackUse));
        QCOMPARE(c.s.blockDefs.at(blocks::entry::JackUse).values.at(4), wired ? "1" : "0");
        QCOMPARE(use("05-1"), wired ? "1" : "0");
        QCOMPARE(c.site.env.prompts.wasShown(3990), wired);
        if (wired) QVERIFY(c.site.env.prompts.shown.last().message.text.endsWith("\r05"));
        QCOMPARE(std::exchange(c.s.transfer.siteChangedByWrite, false), wired);
    }

    // A command the PBX did not take fails the write and its job.
    void followUpCommandsMustSucceed_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("command");
        QTest::newRow("system options") << "SELECT OPT01B011 FROM SystemOptions" << "cmd 19";
        QTest::newRow("class-of-service options") << "SELECT CAI01B011 FROM COSOptions" << "cmd 18";
        QTest::newRow("day/night mode") << "SELECT DNMDNM FROM DNMODE" << "cmd 10";
    }
    void followUpCommandsMustSucceed() {
        QFETCH(QString, sql);
        QFETCH(QString, command);
        Connected c(templates, large);
        QVERIFY(c.read(sql));
        c.pbx.failing << command;
        QVERIFY(!c.write(sql));
        QVERIFY(c.pbx.taken().endsWith(command));
    }

    // A write that stops half-way leaves blocks whose values the PBX never
    // got, the number plan and the jacks among them: the next form reads
    // them from the PBX.
    void aFailedWriteForgetsItsBlocks_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QList<int>>("forgotten");
        QTest::addColumn<QString>("nextRead");
        QTest::newRow("number plan, names not written")
            << "SELECT EXTJCK_PKF, EXTNUM, EXTNAM FROM Extensions" << "set 3" << QList<int>{3, 5} << "get 3 get 5";
        QTest::newRow("voice-mail ports and what goes with them")
            << "SELECT VMPNUM_PKF, VMPJCK, VMPEXT FROM VOICEMAILPORT" << "set 22" << QList<int>{52, 53, 22} << "get 52";
    }
    void aFailedWriteForgetsItsBlocks() {
        QFETCH(QString, sql);
        QFETCH(QString, failing);
        QFETCH(QList<int>, forgotten);
        Connected c(templates, large);
        QVERIFY(c.read(sql));
        QVERIFY(c.io.rawDataToDB(53) && c.io.rawDataToDB(22));
        c.s.blockDefs.at(53).transferred = c.s.blockDefs.at(22).transferred = true;  // as a form read them
        c.pbx.failing << failing;
        QVERIFY(!c.write(sql));
        for (int id : forgotten) QVERIFY2(!c.s.blockDefs.at(id).transferred, qPrintable(QString::number(id)));
        QVERIFY(c.s.blockDefs.at(4).transferred);
        c.pbx.failing.clear();
        c.pbx.taken();
        QVERIFY(c.read(sql));
        QTEST(c.pbx.taken(), "nextRead");
    }

    // A key block is written only after it was read: its one-touch numbers
    // keep their places in the store.
    void keyBlocksAreWrittenAfterTheirRead() {
        Connected c(templates, large);
        int id = 77;
        const Error e = test::errorOf([&] { c.io.dbDataToRaw(id); });
        QCOMPARE(e.number(), int(err::InvalidArgument));
        QVERIFY(c.io.rawDataToDB(77));
        c.s.blockDefs.at(77).values[0] = "02123";
        QVERIFY(c.io.dbDataToRaw(id));
        const qsizetype number = c.s.blockDefs.at(195).values.indexOf("123");
        QVERIFY(number >= 0);
        c.s.blockDefs.at(77).values[1] = "02456";
        QVERIFY(c.io.dbDataToRaw(id));
        QCOMPARE(c.s.blockDefs.at(195).values.indexOf("123"), number);
        QVERIFY(c.s.blockDefs.at(195).values.indexOf("456") >= 0);
    }
};

QTEST_GUILESS_MAIN(TestBlockTransfer)
#include "tst_blocktransfer.moc"
