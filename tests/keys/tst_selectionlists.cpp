// The selection lists of the key editors on template sites: CO and PRI
// lines by model and country, extensions with their voice-mail numbers,
// phantom extensions and hunting groups, each leaving out the used items.
#include "KeyFixtures.h"
#include "keys/SelectionLists.h"
#include "platform/Text.h"

#include <QTest>

using namespace wxa;
using namespace wxa::keys;

// Lets core::Identity travel through QTest data columns as a QVariant, so
// addColumn<core::Identity> and QFETCH can carry it.
Q_DECLARE_METATYPE(core::Identity)

class TestSelectionLists : public QObject {
    Q_OBJECT

    test::KeyTemplates templates;
    // Each test opens a fresh site with open(), and cleanup drops it, so no row sees another row's
    // database edits.
    std::unique_ptr<test::KeySite> site;

    // Valid only after open(); before it, or after cleanup, site is null.
    core::Session& s() { return *site->s; }
    void open(const core::Identity& id) { site = std::make_unique<test::KeySite>(templates, id); }
    // Collects cell c of every row in list order, so comparisons also check the order of the rows.
    static QStringList column(const SelectionList& l, int c) {
        QStringList out;
        for (const auto& r : l.rows) out << r[size_t(c)];
        return out;
    }
    QStringList numbersOf(const QString& sql) {
        QStringList out;
        for (const QVariantList& r : s().siteDB->query(sql).rows) out << text::format00(r.at(0).toLongLong());
        return out;
    }

private slots:
    void cleanup() { site.reset(); }

    // Each row pairs a site identity with whether the PRI lines are expected to follow the CO
    // lines.
    void linesByModelAndCountry_data() {
        QTest::addColumn<core::Identity>("id");
        QTest::addColumn<bool>("pri");
        QTest::newRow("small model, country 1: CO lines only") << core::Identity{1, 1, 3} << false;
        QTest::newRow("small model, country 0: CO and PRI lines") << core::Identity{0, 1, 3} << true;
        QTest::newRow("large model: CO and PRI lines") << core::Identity{1, 2, 4} << true;
    }
    void linesByModelAndCountry() {
        QFETCH(core::Identity, id);
        QFETCH(bool, pri);
        open(id);
        SelectionList list;
        loadAvailCOList(s(), list, {});
        loadAvailCOList(s(), list, {});  // a second fill replaces the first
        // Expected order: all CO lines, then the PRI lines appended after them.
        QStringList expected = numbersOf("SELECT COLNUM_PKF FROM COLines");
        if (pri) expected += numbersOf("SELECT PRLNUM_PKF FROM PRILines");
        // Guards against a vacuous pass where an empty list would equal an empty expectation.
        QVERIFY(!expected.isEmpty());
        // Columns 0 and 2 both hold the formatted line number.
        QCOMPARE(column(list, 0), expected);
        QCOMPARE(column(list, 2), expected);
        QCOMPARE(list.headings[0], s().text(2493));
        QCOMPARE(list.headings[1], s().text(426));
        QCOMPARE(list.rows.front()[1], s().siteDB->scalar("SELECT COLNAM FROM COLines WHERE COLNUM_PKF = 1").toString());
    }

    // CO and PRI lines share one key space: key 7 leaves out both lines 7, not line 17.
    void usedLinesLeftOut() {
        open({0, 2, 4});
        s().siteDB->exec("UPDATE PRILines SET PRLNUM_PKF = 7 WHERE PRLNUM_PKF = 25");
        UsedItems used;
        used.add("7", "");
        SelectionList list;
        loadAvailCOList(s(), list, used);
        const QStringList numbers = column(list, 0);
        QVERIFY(!numbers.contains("07"));
        QVERIFY(numbers.contains("17"));
        QCOMPARE(numbers.size(), numbersOf("SELECT COLNUM_PKF FROM COLines").size() + numbersOf("SELECT PRLNUM_PKF FROM PRILines").size() - 2);
    }

    void extensions() {
        open({0, 2, 4});
        core::NumberMaps& maps = s().sysModel.maps;
        // Position 12 must already have a number, or it could never appear in the list.
        QVERIFY(!maps.extnNumByPort[12].isEmpty());
        SelectionList list;
        loadAvailDSSList(s(), list, {});
        // Column 2 holds the position key, "E" followed by the port number.
        const qsizetype at = column(list, 2).indexOf("E12");
        QVERIFY(at >= 0);
        QCOMPARE(list.rows[at][0], maps.pnToExtnCol.item("E12"));
        QCOMPARE(list.rows[at][1], maps.pnToNameCol.item("E12"));
        // A used position is left out; so is a position with a name and no number.
        UsedItems used;
        used.add("E12", "");
        maps.updateExtnPortNumber("", 14);
        QVERIFY(maps.pnToNameCol.contains("E14"));
        loadAvailDSSList(s(), list, used);
        QVERIFY(!column(list, 2).contains("E12") && !column(list, 2).contains("E14"));
        // E13 remains, so only the used and the nameless-number positions went.
        QVERIFY(column(list, 2).contains("E13"));
    }

    // A jack port wired to a voice-mail port shows "/" and the voice-mail
    // number; on the small model only positions up to 32.
    void voiceMailSuffix_data() {
        QTest::addColumn<core::Identity>("id");
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("suffix");
        QTest::newRow("large model, position 100") << core::Identity{0, 2, 4} << 100 << true;
        QTest::newRow("small model, position 20") << core::Identity{0, 1, 3} << 20 << true;
        QTest::newRow("small model, position 40") << core::Identity{0, 1, 3} << 40 << false;
    }
    void voiceMailSuffix() {
        QFETCH(core::Identity, id);
        QFETCH(int, position);
        QFETCH(bool, suffix);
        open(id);
        core::NumberMaps& maps = s().sysModel.maps;
        const QString key = QString("E%1").arg(position);
        // Port 0's number serves as the raw voice-mail number.
        const QString raw = maps.extnNumByPort[0];
        // Gives the position a number when it has none; tryAdd keeps any displayed number that
        // exists.
        if (maps.extnNumByPort[size_t(position)].isEmpty()) {  // a numbered position to test with
            maps.extnNumByPort[size_t(position)] = "x";
            maps.pnToExtnCol.tryAdd(key, "9" + QString::number(position));
        }
        maps.pnToVMNumCol.add(key, raw);
        SelectionList list;
        loadAvailDSSList(s(), list, {});
        const qsizetype at = column(list, 2).indexOf(key);
        QVERIFY(at >= 0);
        const QString shown = maps.pnToExtnCol.item(key);
        // Expected form: for example "9100/" followed by flexRawToExtn(raw) when the suffix
        // applies.
        QCOMPARE(list.rows[at][0], suffix ? shown + "/" + maps.flexRawToExtn(raw) : shown);
    }

    void phantoms() {
        open({0, 2, 4});
        const QString raw = s().sysModel.maps.extnNumByPort[0];
        // Clears every phantom's number, then sets only location 3's, so exactly one row is
        // expected.
        s().siteDB->exec("UPDATE PhantomExtns SET PEXNUM = NULL");
        s().siteDB->exec("UPDATE PhantomExtns SET PEXNUM = ? WHERE PEXLOC_PKF = 3", {raw});
        SelectionList list;
        loadAvailPhantomList(s(), list, {});
        QCOMPARE(list.rows.size(), 1);
        QCOMPARE(list.rows[0][0], QString("003"));
        QCOMPARE(list.rows[0][1], s().sysModel.maps.flexRawToExtn(raw));
        // Column 2 carries the key "002", which the used item below matches to empty the list.
        QCOMPARE(list.rows[0][2], QString("002"));
        QCOMPARE(list.headings[0], s().text(419));
        UsedItems used;
        used.add("002", "");
        loadAvailPhantomList(s(), list, used);
        QVERIFY(list.rows.isEmpty());
    }

    void huntingGroups() {
        open({0, 2, 4});
        const QString raw = s().sysModel.maps.extnNumByPort[0];
        // Only group 2 gets a non-empty HNTFLT, so it is the single row expected.
        s().siteDB->exec("UPDATE StationHunting SET HNTFLT = ''");
        s().siteDB->exec("UPDATE StationHunting SET HNTFLT = ? WHERE HNTGRP_PKF = 2", {raw});
        SelectionList list;
        loadHuntGpList(s(), list);
        QCOMPARE(list.rows.size(), 1);
        QCOMPARE(list.rows[0][0], QString("02"));
        QCOMPARE(list.rows[0][1], s().sysModel.maps.flexRawToExtn(raw));
        // The hunting list leaves column 2 empty.
        QCOMPARE(list.rows[0][2], QString());
        QCOMPARE(list.headings[1], s().text(2809));
    }

    void failureIsLoggedAndRaised() {
        open({0, 2, 4});
        // Dropping the table makes the list's query fail.
        s().siteDB->exec("DROP TABLE StationHunting");
        SelectionList list;
        // errorNumberOf reports a non-zero error number when the call raises.
        QVERIFY(test::errorNumberOf([&] { loadHuntGpList(s(), list); }) != 0);
        // The error log entry names the failing loader.
        QVERIFY(test::errorLogText(*site->env).contains("LoadHuntGpList"));
    }
};

QTEST_MAIN(TestSelectionLists)
#include "tst_selectionlists.moc"
