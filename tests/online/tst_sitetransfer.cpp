// The whole site between the working copy and the simulated PBX: every
// block read into the tables, every table written back, in the order the
// PBX needs, and a transfer that stops naming the block it stopped at.
#include "blocks/BlockRows.h"
#include "blocks/SiteTransfer.h"
#include "cells/CharClasses.h"
#include "core/ValueLists.h"
#include "link/SiteRig.h"
#include "online/ProgressWindow.h"
#include "platform/Text.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <map>

using namespace wxa;
using core::TransferOpCode;

Q_DECLARE_METATYPE(pbxsim::Model)
Q_DECLARE_METATYPE(wxa::core::Identity)

namespace {

// A large-model PBX whose memory holds what its own site holds, logged in.
struct Connected : test::SiteRig {
    explicit Connected(test::Templates& templates) : SiteRig(templates, test::pbxConfig(pbxsim::Model::Master, true)) {
        site.pass(blocks::RowMode::RowsToBlocks);
        test::defaultBlockTexts(s.blockDefs);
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

// How many seeds each identity of the seeded round trip runs: a few in CI,
// more by hand (WXA_SEEDS=n).
int seedsPerIdentity() { return std::max(1, qEnvironmentVariableIntValue("WXA_SEEDS")); }

std::map<int, QByteArray> memoryOf(pbxsim::Simulator& pbx) {
    std::map<int, QByteArray> m;
    for (const auto& [no, block] : pbx.image().blocks()) m[no] = block.bytes;
    return m;
}

// The blocks that differ, with the first byte that does.
QString differences(const std::map<int, QByteArray>& before, const std::map<int, QByteArray>& after) {
    QStringList found;
    for (const auto& [no, bytes] : before) {
        const QByteArray& now = after.at(no);
        if (now == bytes) continue;
        qsizetype k = 0;
        while (k < bytes.size() && k < now.size() && bytes[k] == now[k]) ++k;
        found << QStringLiteral("block %1 byte %2: %3 -> %4")
                     .arg(no).arg(k).arg(QString::fromLatin1(bytes.mid(k, 4).toHex())).arg(QString::fromLatin1(now.mid(k, 4).toHex()));
    }
    return found.join(QStringLiteral("; "));
}

// The cells read from the PBX that their fields would not take: a value
// outside the field's list or range, or a character outside its class.
QStringList cellsOutsideTheirFields(core::Session& s) {
    QStringList found;
    const cells::CharClasses classes = cells::charClassesOf(s);
    Database& site = *s.siteDB;
    for (const QString& table : blocks::blockTables(site)) {
        for (const ColumnInfo& column : site.columns(table)) {
            if (!s.lookups.parIdCol.contains(column.name)) continue;
            const core::FieldDefEntry& f = s.fieldDefs.at(s.lookups.parId(column.name));
            if (f.blockArrayId <= 0 || s.blockDefs.at(f.blockArrayId).blockNo <= 0) continue;
            const auto rows = site.query(QStringLiteral("SELECT %1 FROM %2").arg(Database::quoted(column.name), Database::quoted(table))).rows;
            for (size_t r = 0; r < rows.size(); ++r) {
                const QString v = rows[r].value(0).toString();
                if (v.isEmpty()) continue;
                QString fault;
                const qint64 n = text::wholeVal(v);
                if (f.style == 2 && f.listItem > 0 && !s.valueLists.list(f.listItem).textOfValue(n))
                    fault = QStringLiteral("not in list %1").arg(f.listItem);
                else if (f.minValue > 0 && f.maxValue == 0 && v.size() < f.minValue)
                    fault = QStringLiteral("shorter than %1").arg(f.minValue);
                // (LCR charges keep their four digits without the separator.)
                else if (f.maxValue != 0 && f.keyType != cells::KeyTenths && (text::val(v) < f.minValue || text::val(v) > f.maxValue))
                    fault = QStringLiteral("outside %1-%2").arg(f.minValue).arg(f.maxValue);
                // A port a value names ("E14", "F3", "P7") shows as its number.
                static const QRegularExpression port(QStringLiteral("[EFP][0-9]+"));
                static const QList<int> portClasses{cells::KeyDialString, cells::KeyOwnNumber, cells::KeyDestination, cells::KeyRange,
                                                    cells::KeyNumberRef};
                const QString shown = portClasses.contains(f.keyType) ? QString(v).replace(port, QStringLiteral("1")) : v;
                // A read-only field shows what the PBX holds; its class is for typing.
                for (QChar c : f.locked ? QString() : shown) {
                    char16_t code = c.unicode();
                    if (f.keyType > 0 && fault.isEmpty() && (!classes.validKeyAscii(code, f.keyType) || code != c.unicode()))
                        fault = QStringLiteral("\"%1\" not of class %2").arg(c).arg(f.keyType);
                }
                if (!fault.isEmpty()) found << QStringLiteral("%1.%2 \"%4\": %5").arg(table, column.name).arg(v, fault);
            }
        }
    }
    return found;
}

// The last dial field of the trunk signalling block (58: four items of four
// words, the dial digits in the last three bytes): empty, or the digits 12.
void endTrunkSignalling(pbxsim::PbxImage& image, bool empty) {
    QByteArray last = image.bytes(58, 3, 2, 2);
    QVERIFY(last.size() == 4);
    last.replace(1, 3, empty ? QByteArray("\xFF\xFF\xFF", 3) : QByteArray("\x12\xFF\xFF", 3));
    QVERIFY(image.write(58, 3, 2, last) == pbxsim::PbxImage::Access::Done);
}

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
        QTest::newRow("empty and text parts read as 0") << 40 << "1--x-02-" << 6 << QStringList{"1", "0", "0", "2", "0", "0"};
        QTest::newRow("58 keeps its parts, its empty last one too") << 58 << "1--x-02-" << 6 << QStringList{"1", "", "x", "02", "", "0"};
        QTest::newRow("58 keeps its last part") << 58 << "-x" << 3 << QStringList{"", "x", "0"};
        QTest::newRow("58 read back whole") << 58 << "1-1-16-0-1--1-1-16-0-3-" << 12
            << QStringList{"1", "1", "16", "0", "1", "", "1", "1", "16", "0", "3", ""};
        QTest::newRow("58 one number") << 58 << "7" << 2 << QStringList{"7", "0"};
        QTest::newRow("58 built-in, its dial fields and the rest") << 58 << "0" << 26
            << QStringList{"1", "1", "16", "0", "1", "", "1", "1", "16", "0", "3", "", "1", "1", "16", "0", "3", "",
                           "1", "1", "16", "0", "3", "0", "0", "0"};
        QTest::newRow("103 repeats") << 103 << "" << 5 << QStringList{"0", "0", "0", "0", "0"};
        QTest::newRow("105 repeats") << 105 << "0" << 3 << QStringList{"255", "255", "255"};
        QTest::newRow("105 stored text, then the record") << 105 << "1-2-3" << 5 << QStringList{"1", "2", "3", "255", "255"};
        QTest::newRow("48 built-in") << 48 << "0" << 8 << QStringList{"0", "0", "0", "0", "0", "0", "255", "192"};
        QTest::newRow("a number is no built-in") << 48 << "00" << 2 << QStringList{"0", "0"};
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
        QCOMPARE(blocks::blockTextLosses(40, v), (std::vector<int>{1, 2, 3}));
        QCOMPARE(blocks::blockTextLosses(58, v), (std::vector<int>{2}));
        QCOMPARE(blocks::blockTextLosses(58, {"", "x", ""}), (std::vector<int>{}));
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

    // Any memory a PBX could hold comes back unchanged from a read of the
    // whole site and its write: every model (a slave that answers alone
    // too), country and version, each from seeds of its own, in either
    // framing.
    void seededRoundTrip_data() {
        QTest::addColumn<pbxsim::Model>("model");
        QTest::addColumn<QString>("rom");
        QTest::addColumn<int>("selector");
        QTest::addColumn<core::Identity>("id");
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<bool>("emptyEnd");  // the last value of block 58 empty, or digits
        quint32 seed = 1;
        for (const auto model : {pbxsim::Model::Small593, pbxsim::Model::Master, pbxsim::Model::MasterSlave, pbxsim::Model::SlaveAlone})
            for (const test::Release& r : test::Releases)
                for (int n = 0; n < seedsPerIdentity(); ++n, ++seed)
                    for (const bool emptyEnd : {true, false}) {
                        const QString rom = QLatin1String(model == pbxsim::Model::Small593 ? r.small : r.large);
                        const core::Identity id{r.country, pbxsim::systemOf(model), r.version};
                        QTest::addRow("%s sel %d, seed %u, 58 ends %s", qPrintable(rom + QStringLiteral(" system %1").arg(id.system)),
                                      r.selector, seed, emptyEnd ? "empty" : "in digits")
                            << model << rom << r.selector << id << seed << emptyEnd;
                    }
    }
    void seededRoundTrip() {
        QFETCH(pbxsim::Model, model);
        QFETCH(QString, rom);
        QFETCH(int, selector);
        QFETCH(core::Identity, id);
        QFETCH(quint32, seed);
        QFETCH(bool, emptyEnd);
        test::SiteRig c(templates, test::pbxConfig(model, seed % 2 == 1, rom, selector), id, seed);
        endTrunkSignalling(c.pbx.image(), emptyEnd);
        QCOMPARE(c.logIn(), link::LoginResult::LoginOK);
        QCOMPARE(c.s.pbx.country, id.country);
        QCOMPARE(c.s.pbx.version, id.version);
        const auto before = memoryOf(c.pbx);
        online::TransferJobs jobs(c.s, c.link);

        QVERIFY2(jobs.run(TransferOpCode::OpReadAll, nullptr), qPrintable(c.site.env.prompts.shown.value(0).message.text));
        // The memory has numbers, jack users and voice-mail ports to read.
        const core::NumberMaps& maps = c.s.sysModel.maps;
        QVERIFY(maps.pnToNumCol.count() > 50);
        QVERIFY(!maps.numToJackCol.isEmpty());
        QVERIFY(!maps.vmNumToPNCol.isEmpty());
        QVERIFY2(jobs.run(TransferOpCode::OpWriteAll, nullptr), qPrintable(c.site.env.prompts.shown.last().message.text));

        QCOMPARE(c.pbx.badRequests(), 0);
        // Nothing to tell but the two results: no number or jack twice.
        QList<int> told;
        for (const auto& shown : c.site.env.prompts.shown) told << shown.message.textIds.value(0);
        QCOMPARE(told, (QList<int>{2518, 2520}));
        const auto after = memoryOf(c.pbx);
        QCOMPARE(after.size(), before.size());
        QVERIFY2(after == before, qPrintable(differences(before, after)));
    }

    // What the PBX holds is what its forms can hold: every value read from
    // memory drawn from a seed lies in its field's list, range and class.
    void seededValuesFitTheirFields_data() {
        QTest::addColumn<pbxsim::Model>("model");
        QTest::addColumn<QString>("rom");
        QTest::addColumn<int>("selector");
        QTest::addColumn<core::Identity>("id");
        for (const auto model : {pbxsim::Model::Small593, pbxsim::Model::Master, pbxsim::Model::MasterSlave, pbxsim::Model::SlaveAlone})
            for (const test::Release& r : test::Releases) {
                const QString rom = QLatin1String(model == pbxsim::Model::Small593 ? r.small : r.large);
                const core::Identity id{r.country, pbxsim::systemOf(model), r.version};
                QTest::addRow("%s sel %d", qPrintable(rom + QStringLiteral(" system %1").arg(id.system)), r.selector)
                    << model << rom << r.selector << id;
            }
    }
    void seededValuesFitTheirFields() {
        QFETCH(pbxsim::Model, model);
        QFETCH(QString, rom);
        QFETCH(int, selector);
        QFETCH(core::Identity, id);
        test::SiteRig c(templates, test::pbxConfig(model, true, rom, selector), id, 1);
        QCOMPARE(c.logIn(), link::LoginResult::LoginOK);
        online::TransferJobs jobs(c.s, c.link);
        QVERIFY2(jobs.run(TransferOpCode::OpReadAll, nullptr), qPrintable(c.site.env.prompts.shown.value(0).message.text));
        const QStringList outside = cellsOutsideTheirFields(c.s);
        QStringList columns;  // the first cell of each column
        for (const QString& cell : outside)
            if (columns.isEmpty() || !cell.startsWith(columns.last().section(QLatin1Char(' '), 0, 0) + QLatin1Char(' '))) columns << cell;
        QVERIFY2(outside.isEmpty(), qPrintable(QStringLiteral("%1 cells, such as: ").arg(outside.size()) + columns.join("; ")));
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
    // says how many blocks the PBX took (a block whose companion or command
    // then failed among them); a read leaves the tables as they were.
    void stopNamesTheBlock_data() {
        QTest::addColumn<TransferOpCode>("op");
        QTest::addColumn<int>("framesBefore");    // the frame refused; -1: none
        QTest::addColumn<int>("refusedRead");     // the block whose first read is refused; 0: none
        QTest::addColumn<int>("refusedWrite");    // the block whose first write is refused; 0: none
        QTest::addColumn<int>("silentCommand");   // the command that gets no reply; 0: none
        QTest::addColumn<bool>("badKeyWord");     // a station key pointing outside its one-touch store
        QTest::addColumn<int>("named");           // the block the report names; 0: not checked
        QTest::addColumn<int>("received");        // blocks the PBX took; -1: not checked, -2: its acknowledged writes
        const auto read = TransferOpCode::OpReadAll, write = TransferOpCode::OpWriteAll;
        QTest::newRow("read, first block") << read << 0 << 0 << 0 << 0 << false << 0 << -1;
        QTest::newRow("read, later block") << read << 25 << 0 << 0 << 0 << false << 0 << -1;
        QTest::newRow("write, later block") << write << 60 << 0 << 0 << 0 << false << 0 << -1;
        QTest::newRow("read, the keys' one-touch store") << read << -1 << 195 << 0 << 0 << false << 195 << -1;
        QTest::newRow("write, the store read before the keys") << write << -1 << 195 << 0 << 0 << false << 195 << 0;
        QTest::newRow("read, a key word outside its store") << read << -1 << 0 << 0 << 0 << true << 76 << -1;
        QTest::newRow("write, a key word outside its store") << write << -1 << 0 << 0 << 0 << true << 76 << 0;
        QTest::newRow("write, the voice-mail flags after 52") << write << -1 << 0 << 53 << 0 << false << 53 << -2;
        QTest::newRow("write, command 19 after 34 unanswered") << write << -1 << 0 << 0 << 19 << false << 34 << -2;
    }
    void stopNamesTheBlock() {
        QFETCH(TransferOpCode, op);
        QFETCH(int, framesBefore);
        QFETCH(int, refusedRead);
        QFETCH(int, refusedWrite);
        QFETCH(int, silentCommand);
        QFETCH(bool, badKeyWord);
        QFETCH(int, named);
        QFETCH(int, received);
        Connected c(templates);
        c.s.siteDB->exec(QStringLiteral("UPDATE COLines SET COLNAM = 'Kept' WHERE COLNUM_PKF = 1"));
        online::TransferJobs jobs(c.s, c.link);
        if (framesBefore >= 0) c.pbx.failFrame(framesBefore, {pbxsim::Fault::ErrorStatus, 2});
        if (refusedRead) c.pbx.blockFaults[{1, refusedRead}] = {pbxsim::Fault::ErrorStatus, 2};
        if (refusedWrite) c.pbx.blockFaults[{0, refusedWrite}] = {pbxsim::Fault::ErrorStatus, 2};
        if (silentCommand) c.pbx.commandFaults[silentCommand] = {pbxsim::Fault::NoReply};
        if (badKeyWord) c.pbx.image().write(76, 0, 0, QByteArray("\x0B\x56", 2));  // one-touch location 854
        const qint64 start = c.site.env.clock.monotonicMs();

        QVERIFY(!jobs.run(op, nullptr));

        QVERIFY(!c.s.transfer.ok);
        QVERIFY(c.s.onLine);
        QCOMPARE(c.lineName(1), QString("Kept"));
        const auto& shown = c.site.env.prompts.shown;
        QCOMPARE(shown.size(), 2);  // what went wrong, then where the job stopped
        if (silentCommand) {
            QCOMPARE(shown.first().message.textIds, QList<int>{3985});
            QVERIFY(c.site.env.clock.monotonicMs() - start >= 10000);  // the command's wait, on the test clock
        }
        const auto& report = shown.last().message;
        QCOMPARE(report.textIds.first(), 3900);
        QCOMPARE(report.textIds.contains(3901), op == TransferOpCode::OpWriteAll);
        if (named) {
            const int blockNo = c.s.blockDefs.at(named).blockNo;
            QVERIFY2(report.text.contains(QStringLiteral(" %1 (%2)").arg(blockNo).arg(c.s.text(c.s.blockDefs.at(named).blockName))),
                     qPrintable(report.text));
            QVERIFY2(c.commLog().isEmpty() || c.commLog().contains(QStringLiteral("Block# %1 ").arg(silentCommand ? 0 : blockNo)),
                     qPrintable(c.commLog()));
        }
        if (received == -2) {
            // Every block the PBX acknowledged, the refused one not.
            QSet<int> blocks;
            for (const pbxsim::Request& r : c.pbx.requests())
                if (r.command == 0) blocks.insert(quint8(r.body.at(0)));
            const int refusedNo = refusedWrite ? c.s.blockDefs.at(refusedWrite).blockNo : -1;
            if (framesBefore >= 0) {
                for (qsizetype k = c.pbx.requests().size() - 1; k >= 0; --k)
                    if (c.pbx.requests()[k].command == 0) {
                        blocks.remove(quint8(c.pbx.requests()[k].body.at(0)));
                        break;
                    }
            }
            blocks.remove(refusedNo);
            received = int(blocks.size());
            if (refusedWrite == 53) QVERIFY(blocks.contains(52));
            if (silentCommand) QVERIFY(blocks.contains(c.s.blockDefs.at(named).blockNo));
        }
        if (received >= 0) QVERIFY2(report.text.endsWith(QStringLiteral(" %1").arg(received)), qPrintable(report.text));
    }
};

QTEST_MAIN(TestSiteTransfer)
#include "tst_sitetransfer.moc"
