// Number cells shown anew after the leading digits of the flexible
// numbering changed.
#include "CellFixtures.h"
#include "cells/DisplayConversion.h"

#include <QTest>

using namespace wxa;

class TestDisplayConversion : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnv> env;
    std::unique_ptr<core::Session> session;

private slots:
    void init() {
        env = std::make_unique<test::TestEnv>();
        session = test::siteSession(*env, {0, 2, 4});
        // Pointer 00 showed 2 and now has 4; 01 keeps 3; 03 lost its 6; 05 has 21.
        session->sysModel.flexFeat = {"2", "3", "", "6", "", "21"};
        auto& maps = session->sysModel.maps;
        for (const auto& [pointer, digits] : {std::pair{"F00", "4"}, {"F01", "3"}, {"F05", "21"}})
            test::setDigits(maps, pointer, digits);
        test::own(maps, "E0=0012");
    }

    void columnGrids() {
        cells::TableGrid ext = test::tableGrid(
            {"EXTJCK_PKF", "EXTNUM", "EXTFWDE", "EXTNAM"},
            {{"01-1", "212", "201", "201"}, {"01-2", "213", "301", ""}, {"02-1", "", "", ""}, {"02-2", "", "215", ""},
             {"03-1", "", "601", ""}, {"03-2", "", "901", ""}});
        ext.currentRow = 1;
        cells::updateGridDisplayCols(*session, ext);
        const QList<QStringList> shown{{"01-1", "412", "401", "201"},  // own number from the plan; names stay
                                       {"01-2", "213", "301", ""},     // no display number: as it was
                                       {"02-1", "", "", ""},
                                       {"02-2", "", "415", ""},  // the lowest pointer wins
                                       {"03-1", "", "", ""},     // the pointer has no digits any more
                                       {"03-2", "", "901", ""}};  // no pointer's digits: as it was
        QCOMPARE(ext.rows, shown);
        QCOMPARE(ext.currentRow, 1);

        cells::TableGrid isdn = test::tableGrid({"ISDPORT_PKF", "ISDNUM"}, {{"1", "2125"}});
        cells::updateGridDisplayCols(*session, isdn);
        QCOMPARE(isdn.rows[0][1], QString("212"));

        cells::TableGrid empty;
        cells::updateGridDisplayCols(*session, empty);
        QVERIFY(empty.rows.isEmpty());
    }

    void oneRecordGrid() {
        cells::RecordGrid record = test::recordGrid({{"IDDRID", "201"}, {"SYSOPQ", "201"}, {"IDDRIN", ""}});
        cells::updateGridDisplayRows(*session, record);
        QCOMPARE(record.value("IDDRID"), QString("401"));
        QCOMPARE(record.value("SYSOPQ"), QString("201"));
        QCOMPARE(record.value("IDDRIN"), QString());
    }
};

QTEST_MAIN(TestDisplayConversion)
#include "tst_displayconversion.moc"
