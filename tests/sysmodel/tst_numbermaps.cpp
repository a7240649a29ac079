// The numbering maps: each update keeps a map and its mirror consistent.
#include "PlanFixture.h"

#include <QTest>

using namespace wxa;
using core::NumberMaps;

class TestNumberMaps : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnv> env;
    std::unique_ptr<core::Session> session;

    NumberMaps& maps() { return session->sysModel.maps; }

private slots:
    void init() {
        env = std::make_unique<test::TestEnv>();
        session = env->session();
        // Pointers 00 and 03 get digits 2, so raw numbers under them display with a leading 2:
        // 0312 shows as 212.
        test::setDigits(maps(), "F00", "2");
        test::setDigits(maps(), "F03", "2");
    }

    void pnIndexPerLetter_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("index");
        // Slots are indexed in one run: E0 to E255 as 0 to 255, F0 to F39 from 256 (F3 is 259), P
        // from 296 and V from 424, so V26 is 424 + 26 = 450. Keys past a letter's range, other
        // letters and a bare letter give -1.
        QTest::newRow("E0") << "E0" << 0;
        QTest::newRow("E255") << "E255" << 255;
        QTest::newRow("F3") << "F3" << 259;
        QTest::newRow("F39") << "F39" << 295;
        QTest::newRow("P0") << "P0" << 296;
        QTest::newRow("V26") << "V26" << 450;
        QTest::newRow("E256 is no slot") << "E256" << -1;
        QTest::newRow("F40 is not P0") << "F40" << -1;
        QTest::newRow("V27") << "V27" << -1;
        QTest::newRow("other letter") << "X1" << -1;
        QTest::newRow("no number") << "E" << -1;
    }
    void pnIndexPerLetter() {
        QFETCH(QString, key);
        QTEST(core::pnIndex(key), "index");
    }

    void clearingANumberRemovesItEverywhere() {
        // pnIndex("F3") is 259, so F3's key lands there once it has a number with displayable
        // digits.
        maps().updatePNNumber("0005", "F3");
        QCOMPARE(maps().pnKeyByIndex[259], QString("F3"));
        // An empty number clears F3 from the forward, reverse and display maps and from its index
        // slot.
        maps().updatePNNumber("", "F3");
        QVERIFY(!maps().numToPNCol.contains("0005"));
        QVERIFY(!maps().pnToNumCol.contains("F3"));
        QVERIFY(!maps().pnToExtnCol.contains("F3"));
        QCOMPARE(maps().pnKeyByIndex[259], QString());
    }

    void portNumberInEveryMap() {
        // Renumbering port 5 from 0001 to 0312 updates every map and drops 0001 from the reverse
        // one.
        maps().updateExtnPortNumber("0001", 5);
        maps().updateExtnPortNumber("0312", 5);
        QCOMPARE(maps().pnToNumCol.item("E5"), QString("0312"));
        QCOMPARE(maps().numToPNCol.item("0312"), QString("E5"));
        QCOMPARE(maps().pnToExtnCol.item("E5"), QString("212"));
        QCOMPARE(maps().pnKeyByIndex[5], QString("E5"));
        QCOMPARE(maps().extnNumByPort[5], QString("0312"));
        QVERIFY(!maps().numToPNCol.contains("0001"));
    }

    // While the maps are built from a table that holds a number twice.
    void aNumberPassesToItsNewOwner() {
        maps().updateExtnPortNumber("0012", 6);
        // The reverse map follows the latest owner E5, while E6 keeps its forward entry and
        // display.
        maps().updateExtnPortNumber("0012", 5);
        QCOMPARE(maps().numToPNCol.item("0012"), QString("E5"));
        QCOMPARE(maps().pnToNumCol.item("E6"), QString("0012"));
        QCOMPARE(maps().pnToExtnCol.item("E6"), QString("212"));
    }

    void aPointerWithoutDigitsShowsNoNumber() {
        // Pointer 07 has no digits, so E5 keeps its raw number but gets neither a display nor its
        // index slot.
        maps().updateExtnPortNumber("0712", 5);
        QCOMPARE(maps().pnToNumCol.item("E5"), QString("0712"));
        QVERIFY(!maps().pnToExtnCol.contains("E5"));
        QCOMPARE(maps().pnKeyByIndex[5], QString());
    }

    // A bad slot fails before any map has changed, and the failure is logged.
    void aSlotOutsideTheRangesChangesNothing_data() {
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("pn");
        QTest::newRow("port 256") << 256 << QString();
        QTest::newRow("port -1") << -1 << QString();
        QTest::newRow("F40") << 0 << "F40";
        QTest::newRow("V27") << 0 << "V27";
    }
    void aSlotOutsideTheRangesChangesNothing() {
        QFETCH(int, port);
        QFETCH(QString, pn);
        // The baseline: one number on E6, present in the forward and display maps.
        maps().updateExtnPortNumber("0012", 6);
        const auto call = [&] {
            if (pn.isEmpty())
                maps().updateExtnPortNumber("0012", port);
            else
                maps().updatePNNumber("0012", pn);
        };
        // Each bad slot raises SubscriptOutOfRange and leaves the baseline as it was, and the log
        // names the method that failed.
        QCOMPARE(test::errorNumberOf(call), err::SubscriptOutOfRange);
        QCOMPARE(maps().numToPNCol.item("0012"), QString("E6"));
        QCOMPARE(maps().pnToNumCol.count(), 1);
        QCOMPARE(maps().pnToExtnCol.count(), 1);
        QVERIFY(test::logText(*session).contains(pn.isEmpty() ? "Form/Module: UpdateExtnPortNumber" : "Form/Module: UpdatePNNumber"));
    }

    void jackTexts_data() {
        QTest::addColumn<QString>("jack");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("text");
        // Jack texts of D, M and V users are padded to two digits with "-1" added, so 7 becomes
        // 07-1; a unit jack S keeps the text as given.
        QTest::newRow("DSS console") << "7" << "D0" << "07-1";
        QTest::newRow("two digits") << "07" << "M0" << "07-1";
        QTest::newRow("slave jack") << "33" << "V1" << "33-1";
        QTest::newRow("unit jack as given") << "7" << "S5" << "7";
    }
    void jackTexts() {
        QFETCH(QString, jack);
        QFETCH(QString, user);
        QFETCH(QString, text);
        maps().updateNumToJack(jack, user);
        maps().updateJackToNum(jack, user);
        QCOMPARE(maps().numToJackCol.item(text), user);
        QCOMPARE(maps().jackToNumCol.item(user), text);
        // An empty jack removes the user from both jack maps.
        maps().updateNumToJack("", user);
        maps().updateJackToNum("", user);
        QVERIFY(maps().numToJackCol.isEmpty() && maps().jackToNumCol.isEmpty());
    }

    // A value leaves the reverse map only while it still names the pointer
    // being changed; a value passes to the pointer that takes it last.
    void leadingDigitsSharedWithAQuickDialRow() {
        test::setDigits(maps(), "F05", "2");
        test::setDigits(maps(), "Q02", "2");  // F05 still holds 2, which names Q02
        test::setDigits(maps(), "F07", "3");
        // F05's old value 2 now names Q02, so it stays in the reverse map; 3 passes from F07 to
        // F05.
        test::setDigits(maps(), "F05", "3");
        QCOMPARE(maps().valueToPointerCol.item("2"), QString("Q02"));
        QCOMPARE(maps().valueToPointerCol.item("3"), QString("F05"));
        QCOMPARE(maps().pointerToValueCol.item("F05"), QString("3"));
    }

    void reloadFollowsChangedDigits() {
        maps().updateExtnPortNumber("0312", 5);
        maps().updatePNNumber("0301", "F9");
        maps().updateExtnPortNumber("0012", 6);
        test::setDigits(maps(), "F03", "4");
        // The reload recomputes every display from the current digits: F03 now 4 makes E5 412 and
        // F9 401, while E6 under F00 stays 212.
        maps().reloadAllPNtoExtn();
        QCOMPARE(maps().pnToExtnCol.item("E5"), QString("412"));
        QCOMPARE(maps().pnToExtnCol.item("F9"), QString("401"));
        QCOMPARE(maps().pnToExtnCol.item("E6"), QString("212"));

        // Without digits the slots show nothing, and with digits again they
        // come back.
        test::setDigits(maps(), "F03", "");
        maps().reloadAllPNtoExtn();
        QVERIFY(!maps().pnToExtnCol.contains("E5"));
        QCOMPARE(maps().pnKeyByIndex[5], QString());
        // Only E6 still shows a number.
        QCOMPARE(maps().pnToExtnCol.count(), 1);
        test::setDigits(maps(), "F03", "5");
        maps().reloadAllPNtoExtn();
        QCOMPARE(maps().pnToExtnCol.item("E5"), QString("512"));
        // F9 is back at index 256 + 9 = 265 once it shows again.
        QCOMPARE(maps().pnKeyByIndex[265], QString("F9"));
    }

    void namesKeepEmptyTexts() {
        // An empty name stays an entry, while an empty number removes the slot.
        maps().updatePNToName("Reception", "E0");
        maps().updatePNToName("", "E0");
        QCOMPARE(maps().pnToNameCol.item("E0"), QString());
    }
};

QTEST_GUILESS_MAIN(TestNumberMaps)
#include "tst_numbermaps.moc"
