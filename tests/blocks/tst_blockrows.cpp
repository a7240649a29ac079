// Block values and table rows: where a row's value lies in a block, and the
// table pass both ways with its special columns and its faults.
#include "BlockFixtures.h"
#include "TestEnv.h"
#include "blocks/BlockRows.h"
#include "core/Session.h"
#include "platform/Recordset.h"

#include <QDir>
#include <QTest>

using namespace wxa;
using blocks::RowLayout;
using blocks::RowMode;

Q_DECLARE_METATYPE(blocks::RowLayout)

namespace {

// A site database with one table T and the definitions of its columns:
// T has the key TKEY_PKF and the columns given, each on a block of its own.
struct Scratch {
    test::TestEnv env;
    std::unique_ptr<core::Session> s = env.session();
    int nextField = 1;

    explicit Scratch(const QString& columns, int rows, int pbxSystem = 2) {
        s->siteDB = Database::create(QDir(env.dataDir.path()).filePath("site.dat"));
        s->siteDB->exec(QString("CREATE TABLE T (TKEY_PKF LONG PRIMARY KEY, %1)").arg(columns));
        for (int r = 1; r <= rows; ++r) s->siteDB->exec("INSERT INTO T (TKEY_PKF) VALUES (?)", {r * 10});
        s->pbx = {0, pbxSystem, 4};
        field("TKEY_PKF", 0, 0);
    }
    // Column name on entry block at value position pos (from 1) with the row class.
    core::FieldDefEntry& field(const QString& name, int block, int pos, int rowClass = 0) {
        s->lookups.parIdCol.add(name, nextField);
        core::FieldDefEntry& f = s->fieldDefs.at(nextField++);
        f.blockArrayId = qint16(block);
        f.blockPos = quint8(pos);
        f.blockType = quint8(rowClass);
        return f;
    }
    core::BlockDefEntry& block(int id, int items, int perItem, int layout = 1) {
        core::BlockDefEntry& b = s->blockDefs.at(id);
        b.blockNo = id;
        b.totalItems = items;
        b.subItemNo = perItem;
        b.dbOffsetType = quint8(layout);
        b.values = QVector<QString>(items * perItem);
        return b;
    }
    QString& value(int id, int k) { return s->blockDefs.at(id).values[k]; }
    bool pass(RowMode mode, const QString& source = "T") { return blocks::readWriteBlock(*s, mode, Recordset(*s->siteDB, source)); }
    // A column's cells in key order, NULL as "-".
    QString cells(const QString& column) {
        return s->siteDB->scalar(QString("SELECT group_concat(coalesce(%1, '-'), '|') FROM (SELECT %1 FROM T ORDER BY TKEY_PKF)").arg(column))
            .toString();
    }
    void setCells(const QString& column, const QVariantList& values) {
        for (int r = 0; r < values.size(); ++r)
            s->siteDB->exec(QString("UPDATE T SET %1 = ? WHERE TKEY_PKF = ?").arg(column), {values[r], (r + 1) * 10});
    }
};

QString indexText(const std::optional<qint64>& i) { return i ? QString::number(*i) : QStringLiteral("skip"); }

}  // namespace

class TestBlockRows : public QObject {
    Q_OBJECT

private slots:
    // Rows "r0,r1,..." at value position p; the indexes they reach joined by ",".
    void valueIndexes_data() {
        QTest::addColumn<RowLayout>("layout");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("indexes");
        auto layout = [](int type, int rowClass, qint64 S, int system = 4, bool local = false, int id = 1) {
            return RowLayout{type, rowClass, id, local, system, S};
        };
        QTest::newRow("0 plain: the position picks the item") << layout(0, 0, 10) << "0,3" << 2 << "20,23";
        QTest::newRow("0 extension ports: the second 32 jacks") << layout(0, 1, 1) << "63,64" << 0 << "63,96";
        QTest::newRow("0 ISDN ports, large") << layout(0, 2, 1) << "0,1,2,3,4,5,6,7,8,9,10,11,12" << 0
                                             << "64,66,68,70,80,82,160,162,164,166,176,178,12";
        QTest::newRow("0 ISDN ports, small") << layout(0, 2, 1, 1) << "2,3" << 0 << "80,82";
        QTest::newRow("0 ISDN ports, master alone, local block") << layout(0, 2, 1, 2, true) << "5,6" << 0 << "82,skip";
        QTest::newRow("0 second ISDN group") << layout(0, 3, 1) << "0,5,6,11" << 0 << "80,90,176,186";
        QTest::newRow("0 portable stations") << layout(0, 4, 1) << "0,63" << 0 << "192,255";
        QTest::newRow("0 portable stations, small") << layout(0, 4, 1, 1) << "0" << 0 << "96";
        QTest::newRow("0 portable stations, entry 174") << layout(0, 4, 1, 4, false, 174) << "0" << 0 << "48";
        QTest::newRow("0 two rows a jack") << layout(0, 5, 1) << "2,3,66" << 0 << "1,skip,49";
        QTest::newRow("0 two rows a jack, entry 174") << layout(0, 5, 1, 4, false, 174) << "66" << 0 << "113";
        QTest::newRow("0 two rows a jack, a half to even") << layout(0, 5, 3) << "0,2" << 1 << "2,2";
        QTest::newRow("0 class 6, large and small") << layout(0, 6, 1) << "0" << 0 << "24";
        QTest::newRow("0 class 6, small") << layout(0, 6, 1, 1) << "0" << 0 << "8";
        QTest::newRow("1 plain: the row picks the item") << layout(1, 0, 10) << "0,3" << 2 << "2,32";
        QTest::newRow("1 entry 84 on the small model") << layout(1, 0, 10, 1, false, 84) << "1,2" << 0 << "10,40";
        QTest::newRow("1 extension ports, master plus slave") << layout(1, 1, 10) << "70" << 2 << "1022";
        QTest::newRow("1 extension ports, master alone, local block") << layout(1, 1, 10, 2, true) << "63,70" << 2 << "632,skip";
        QTest::newRow("1 ISDN ports, large") << layout(1, 2, 1) << "0,1,2,3,4,5,6,7,8,9,10,11" << 0
                                             << "64,66,68,70,80,82,160,162,164,166,176,178";
        QTest::newRow("1 ISDN ports, small") << layout(1, 2, 1, 1) << "2,3" << 0 << "80,82";
        QTest::newRow("1 second ISDN group") << layout(1, 3, 2) << "0,5,6,11" << 1 << "161,181,353,373";
        QTest::newRow("1 two rows a jack") << layout(1, 5, 4) << "2,3,64" << 1 << "5,skip,193";
        QTest::newRow("1 two rows a jack, entry 76") << layout(1, 5, 4, 4, false, 76) << "31,32" << 1 << "125,193";
        QTest::newRow("1 class 7, master alone, local block") << layout(1, 7, 1, 2, true) << "7,8" << 0 << "7,skip";
        QTest::newRow("2 time table") << layout(2, 9, 30) << "0,2,2,2" << 1 << "1,1,1,1";
        QTest::newRow("2 time table, weekdays") << layout(2, 0, 30) << "2" << 3 << "11";
        QTest::newRow("2 time table, zones") << layout(2, 0, 30) << "2" << 6 << "46";
        QTest::newRow("3 route plans") << layout(3, 0, 192) << "0,31" << 5 << "5,191";
        QTest::newRow("4 by row") << layout(4, 0, 1) << "0,9" << 2 << "2,11";
        QTest::newRow("5 LCR times, time") << layout(5, 0, 56) << "1" << 4 << "9";
        QTest::newRow("5 LCR times, second group") << layout(5, 0, 56) << "1" << 9 << "66";
    }
    void valueIndexes() {
        QFETCH(RowLayout, layout);
        QFETCH(QString, rows);
        QFETCH(int, position);
        QStringList out;
        for (const QString& r : rows.split(',')) out << indexText(blocks::rowValueIndex(layout, r.toInt(), position));
        QTEST(out.join(','), "indexes");
    }

    void layoutsOutsideTheRulesAreRefused() {
        QCOMPARE(test::errorOf([] { blocks::rowValueIndex({6, 0, 5, false, 2, 1}, 0, 0); }).number(), int(err::InvalidArgument));
        QCOMPARE(test::errorOf([] { blocks::rowValueIndex({1, 8, 5, false, 2, 1}, 0, 0); }).number(), int(err::InvalidArgument));
        QVERIFY(test::errorOf([] { blocks::rowValueIndex({1, 8, 5, false, 2, 1}, 0, 0); }).description().contains("BlockArrayID 5"));
    }

    void positionsOfRepeatedColumns() {
        core::FieldDefEntry f;
        f.blockPos = 5;
        f.fieldRepeat = 24;
        QCOMPARE(blocks::valuePosition("EXDBUTC09_", f), qint64(12));
        f.fieldRepeat = 0;
        QCOMPARE(blocks::valuePosition("EXDBUTC09_", f), qint64(4));
    }

    void flashTimes_data() {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        for (auto [in, out] : {std::pair{"1", "0"}, {"9", "7"}, {"10", "12"}, {"28", "25"}, {"80", "75"}, {"75", "75"},
                               {"-3", "-3"}, {"6.4", "6.4"}, {"", ""}})
            QTest::newRow(in) << QString(in) << QString(out);
    }
    void flashTimes() {
        QFETCH(QString, in);
        QTEST(blocks::nearestFlashTime(in), "out");
    }

    // A cell without a value takes the block's value when read, and when
    // written leaves the block's value alone (a zero the site never set
    // would reach the PBX); the cells that kept a value are logged. An empty
    // value clears a number cell.
    void aCellWithoutAValue() {
        Scratch t("TVAL TEXT(8), TNUM BYTE", 3);
        t.field("TVAL", 5, 1);
        t.field("TNUM", 5, 2);
        t.block(5, 3, 2);
        t.setCells("TVAL", {QVariant(), QVariant(), "x"});
        t.setCells("TNUM", {QVariant(), 7, 8});
        t.s->blockDefs.at(5).values = test::valuesOf("12||||a|");
        QVERIFY(t.pass(RowMode::BlocksToRows));
        QCOMPARE(t.cells("TVAL"), QString("12|-|a"));
        QCOMPARE(t.cells("TNUM"), QString("-|-|-"));
        QCOMPARE(t.s->siteDB->scalar("SELECT typeof(TNUM) FROM T WHERE TKEY_PKF = 30").toString(), QString("null"));
        t.setCells("TVAL", {QVariant(), "b", QVariant()});
        t.setCells("TNUM", {5, QVariant(), 6});
        QVERIFY(t.pass(RowMode::RowsToBlocks));
        QCOMPARE(test::joined(t.s->blockDefs.at(5).values), QString("12|5|b||a|6"));
        QFile log(t.s->log.logPath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("ReadWriteBlock - T: 2 cell(s) without a value left their blocks as they were: TVAL row 1, TVAL row 3"));
    }

    // A read writes only the rows with a cell that differs from its block,
    // and in them only those cells: a cell that matches keeps what it holds,
    // as it holds it.
    void aReadWritesOnlyWhatDiffers() {
        Scratch t("TVAL TEXT(8), TNUM BYTE", 3);
        t.field("TVAL", 5, 1);
        t.field("TNUM", 6, 1);
        t.block(5, 3, 1).values = test::valuesOf("x|b|c");
        t.block(6, 3, 1).values = test::valuesOf("7|8|9");
        t.setCells("TVAL", {"a", "b", QVariant()});
        t.setCells("TNUM", {7, 8, 9});
        const int before = t.s->siteDB->scalar("SELECT total_changes()").toInt();
        QVERIFY(t.pass(RowMode::BlocksToRows));
        QCOMPARE(t.s->siteDB->scalar("SELECT total_changes()").toInt() - before, 2);
        QCOMPARE(t.cells("TVAL"), QString("x|b|c"));
        QCOMPARE(t.cells("TNUM"), QString("7|8|9"));
        QCOMPARE(t.s->siteDB->scalar("SELECT group_concat(typeof(TNUM), '|') FROM T").toString(), QString("integer|integer|integer"));
    }

    // An index outside its block ends the pass: the error names the table,
    // column, row and block; the rows and the block values are as before,
    // and the error log has it under ReadWriteBlock.
    void aFailingPassChangesNothing_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("blocks to rows") << 0;
        QTest::newRow("rows to blocks") << 1;
    }
    void aFailingPassChangesNothing() {
        QFETCH(int, mode);
        Scratch t("TVAL TEXT(8)", 5);
        t.field("TVAL", 5, 1);
        t.block(5, 3, 1).values = test::valuesOf("a|b|c");
        t.setCells("TVAL", {"v", "w", "x", "y", "z"});
        const Error e = test::errorOf([&] { t.pass(RowMode(mode)); });
        QCOMPARE(e.number(), int(err::SubscriptOutOfRange));
        QVERIFY2(e.description().contains("T.TVAL, row 4: value 3 of BlockArrayID 5, which holds 3 values"), qPrintable(e.description()));
        QCOMPARE(t.cells("TVAL"), QString("v|w|x|y|z"));
        QCOMPARE(test::joined(t.s->blockDefs.at(5).values), QString("a|b|c"));
        QVERIFY(!t.s->siteDB->inTransaction());
        QFile log(t.s->log.logPath());
        QVERIFY(log.open(QIODevice::ReadOnly) && log.readAll().contains("ReadWriteBlock"));
    }

    // A block each cabinet holds has no slave half on a master alone: the
    // rows beyond it keep their cells and write nothing.
    void theMissingHalfOfALocalBlockIsPassedOver() {
        Scratch t("TVAL TEXT(8)", 4);
        t.field("TVAL", 5, 1);
        t.block(5, 2, 1).storedLocal = true;
        t.s->blockDefs.at(5).values = test::valuesOf("a|b");
        t.setCells("TVAL", {"v", "w", "x", "y"});
        QVERIFY(t.pass(RowMode::BlocksToRows));
        QCOMPARE(t.cells("TVAL"), QString("a|b|x|y"));
        QVERIFY(t.pass(RowMode::RowsToBlocks));
        QCOMPARE(test::joined(t.s->blockDefs.at(5).values), QString("a|b"));
    }

    // Every row of the table counts, in key order, whatever the recordset
    // holds; a table keyed by ARRIND orders by the next column as well.
    void rowsCountInKeyOrder() {
        Scratch t("TVAL TEXT(8)", 4);
        t.field("TVAL", 5, 1);
        t.block(5, 4, 1).values = test::valuesOf("a|b|c|d");
        QVERIFY(t.pass(RowMode::BlocksToRows, "SELECT TKEY_PKF, TVAL FROM T WHERE TKEY_PKF > 20"));
        QCOMPARE(t.cells("TVAL"), QString("a|b|c|d"));

        t.s->siteDB->exec("CREATE TABLE R (ARRIND BYTE, ARRZON BYTE, RVAL TEXT(4))");
        for (auto [plan, zone] : {std::pair{2, 1}, {1, 2}, {1, 1}, {2, 0}})
            t.s->siteDB->exec("INSERT INTO R VALUES (?, ?, ?)", {plan, zone, QString("%1%2").arg(plan).arg(zone)});
        t.field("ARRIND", 0, 0);
        t.field("ARRZON", 0, 0);
        t.field("RVAL", 5, 1);
        QVERIFY(blocks::readWriteBlock(*t.s, RowMode::RowsToBlocks, Recordset(*t.s->siteDB, "R")));
        QCOMPARE(test::joined(t.s->blockDefs.at(5).values), QString("11|12|20|21"));
    }

    void emptyTablesAndUnknownColumns() {
        Scratch t("TVAL TEXT(8)", 0);
        t.field("TVAL", 5, 1);
        t.block(5, 1, 1);
        t.s->codec.extnBlocksRead = true;  // no rows: no rebuild of the maps either
        QVERIFY(!t.pass(RowMode::BlocksToRows));
        t.s->siteDB->exec("ALTER TABLE T ADD COLUMN TNEW TEXT(4)");
        const Error e = test::errorOf([&] { t.pass(RowMode::RowsToBlocks); });
        QCOMPARE(e.number(), int(err::InvalidArgument));
        QVERIFY(e.description().contains("T.TNEW"));
    }

    // Voice-mail jacks above 32 lie 16 higher in the block; the first row of
    // a pair writes the jack of both ports.
    void voiceMailJacks() {
        Scratch t("VMPJCK TEXT(2)", 4);
        t.field("VMPJCK", 52, 2);
        t.block(52, 4, 3).values = test::valuesOf("|40|||40|||07|||07|");
        QVERIFY(t.pass(RowMode::BlocksToRows));
        QCOMPARE(t.cells("VMPJCK"), QString("24|24|07|07"));
        QCOMPARE(t.value(52, 1), QString("24"));
        t.setCells("VMPJCK", {"40", "99", "33", ""});
        QVERIFY(t.pass(RowMode::RowsToBlocks));
        QCOMPARE(test::joined(t.s->blockDefs.at(52).values), QString("|56|||56|||49|||49|"));
    }

    // Floating number 8 is value 39; a flash time comes in as an allowed one;
    // a cell station identity shows in groups of four.
    void valuesWithATurnOfTheirOwn() {
        Scratch t("FLTNUM TEXT(4), COGFT BYTE, CCSCSID TEXT(14)", 9);
        t.field("FLTNUM", 4, 1);
        t.field("COGFT", 19, 1);
        t.field("CCSCSID", 101, 1);
        QVector<QString>& numbers = t.block(4, 40, 1, 0).values;
        for (int k = 0; k < 40; ++k) numbers[k] = QString("n%1").arg(k);
        t.block(19, 9, 1).values = test::valuesOf("1|9|10|28|80|75|-3|0|5");
        t.block(101, 9, 1, 0).values = test::valuesOf("ABCDEFGHJKLM|||||||ABCDEFG|");
        QVERIFY(t.pass(RowMode::BlocksToRows));
        QCOMPARE(t.cells("FLTNUM"), QString("n0|n1|n2|n3|n4|n5|n6|n39|n8"));
        QCOMPARE(t.cells("COGFT"), QString("0|7|12|25|75|75|-3|0|5"));
        QCOMPARE(test::joined(t.s->blockDefs.at(19).values), QString("0|7|12|25|75|75|-3|0|5"));
        QCOMPARE(t.cells("CCSCSID"), QString("ABCD EFGH JKLM|-|-|-|-|-|-|ABCD EFG|-"));
        t.setCells("FLTNUM", {"a", "b", "c", "d", "e", "f", "g", "h", "i"});
        QVERIFY(t.pass(RowMode::RowsToBlocks));
        QCOMPARE(t.value(4, 6), QString("g"));
        QCOMPARE(t.value(4, 7), QString("n7"));
        QCOMPARE(t.value(4, 39), QString("i"));  // rows 7 and 8 both go to 39; the last wins
        QCOMPARE(test::joined(t.s->blockDefs.at(101).values), QString("ABCDEFGHJKLM|||||||ABCDEFG|"));
    }

    // Telephone types and ISDN port status show what the last read of their
    // blocks found; the charge decimals and the PRI configuration go to the
    // system model.
    void readStatusAndSettings() {
        Scratch t("EXDHSET TEXT(6), ICSPSTA TEXT(40), CHGFRP BYTE, PRCCON BYTE", 3);
        t.field("EXDHSET", 194, 1);
        t.field("ICSPSTA", 0, 0);
        t.field("CHGFRP", 60, 1);
        t.field("PRCCON", 23, 1);
        t.block(194, 3, 8);
        t.block(60, 3, 1).values = test::valuesOf("1|2|3");
        t.block(23, 3, 1).values = test::valuesOf("15|15|15");
        t.s->codec.handsetInfo = {"KT24  ", "KT12  "};
        t.s->codec.isdnPortStatus = {"up", "down"};
        t.setCells("EXDHSET", {"x", "x", "x"});
        t.setCells("ICSPSTA", {"x", "x", "x"});
        QVERIFY(t.pass(RowMode::BlocksToRows));
        QCOMPARE(t.cells("EXDHSET"), QString("KT24  |KT12  |x"));
        QCOMPARE(t.cells("ICSPSTA"), QString("up|down|x"));
        QCOMPARE(t.s->sysModel.chargeDecimals, 3);
        QCOMPARE(t.s->sysModel.priConfigNo, 15);
        QVERIFY(t.pass(RowMode::RowsToBlocks));
        QCOMPARE(t.value(194, 8), QString("KT12  "));
    }
};

QTEST_GUILESS_MAIN(TestBlockRows)
#include "tst_blockrows.moc"
