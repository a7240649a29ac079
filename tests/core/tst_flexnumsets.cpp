// The row sets of the flexible-numbering table and their preset row count,
// per country and version.
#include "core/FlexNumSets.h"

#include <QTest>

using namespace wxa;
using core::FlexNumSets;

namespace {

// "1-16,87-102" -> 1, 2, ..., 16, 87, ..., 102
QList<int> rows(const QString& ranges) {
    // Expands a list of ranges. A single number such as 41 splits into one end that is both first
    // and last, giving one row.
    QList<int> out;
    for (const QString& part : ranges.split(',', Qt::SkipEmptyParts)) {
        const QStringList ends = part.split('-');
        for (int r = ends.first().toInt(); r <= ends.last().toInt(); ++r) out << r;
    }
    // Sorting lets ranges be given in any order, since members returns rows in ascending order.
    std::sort(out.begin(), out.end());
    return out;
}

QList<int> members(const FlexNumSets& sets, int kind) {
    QList<int> out;
    // Starting the scan at -1 also checks that no negative row is ever a member; 200 lies beyond
    // the highest expected row, 102.
    for (int row = -1; row <= 200; ++row)
        if (sets.inFlexNumCollection(kind, row)) out << row;
    return out;
}

}  // namespace

class TestFlexNumSets : public QObject {
    Q_OBJECT

private slots:
    void setsAndCountBySite_data() {
        QTest::addColumn<int>("country");
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("twoDigit");
        QTest::addColumn<QString>("digitsOnly");
        QTest::addColumn<QString>("locked");
        QTest::addColumn<int>("count");
        // Countries 0 and 1 share one locked set, and version 3 adds 87-102 to the two-digit set
        // and 86-102 to the digits-only set. Country 2 locks only 61-68, and countries 3 to 5 also
        // lock 38. Counts differ by site, for example 102 at version 3.
        const QString pointers = "1-16";
        const QString locked01 = "41,44,46,61-69";
        struct Site { int country, version, count; };
        for (const Site s : {Site{0, 0, 78}, {0, 2, 78}, {1, 0, 77}, {1, 1, 77}, {1, 2, 85}})
            QTest::addRow("country %d, version %d", s.country, s.version)
                << s.country << s.version << pointers << pointers << locked01 << s.count;
        for (const Site s : {Site{0, 3, 102}, {0, 4, 78}, {1, 3, 102}, {1, 4, 77}})
            QTest::addRow("country %d, version %d", s.country, s.version)
                << s.country << s.version << "1-16,87-102" << "1-16,86-102" << locked01 << s.count;
        for (const Site s : {Site{2, 0, 80}, {2, 1, 80}, {2, 2, 85}, {2, 4, 85}})
            QTest::addRow("country %d, version %d", s.country, s.version)
                << s.country << s.version << pointers << pointers << "61-68" << s.count;
        for (const Site s : {Site{3, 0, 80}, {4, 3, 85}, {5, 4, 85}})
            QTest::addRow("country %d, version %d", s.country, s.version)
                << s.country << s.version << pointers << pointers << "38,61-68" << s.count;
    }
    void setsAndCountBySite() {
        QFETCH(int, country);
        QFETCH(int, version);
        QFETCH(QString, twoDigit);
        QFETCH(QString, digitsOnly);
        QFETCH(QString, locked);
        FlexNumSets sets;
        sets.initialiseFlexNumCollections(country, version);
        QCOMPARE(members(sets, core::FlexSetTwoDigit), rows(twoDigit));
        QCOMPARE(members(sets, core::FlexSetDigitsOnly), rows(digitsOnly));
        QCOMPARE(members(sets, core::FlexSetLocked), rows(locked));
        QTEST(static_cast<int>(sets.flexNumCount), "count");
        // Kinds outside 0 to 2 are never members.
        QVERIFY(!sets.inFlexNumCollection(3, 1));
        QVERIFY(!sets.inFlexNumCollection(-1, 1));
    }

    // Empty before the first build; each build replaces the sets of the
    // site before.
    void rebuildReplacesTheSets() {
        FlexNumSets sets;
        for (int kind = 0; kind <= 2; ++kind) QVERIFY(members(sets, kind).isEmpty());
        sets.initialiseFlexNumCollections(0, 4);
        QVERIFY(sets.inFlexNumCollection(core::FlexSetLocked, 46));
        // Switching from country 0 to country 2 at version 4 drops 46 from the locked set and
        // leaves no two-digit rows above 16.
        sets.initialiseFlexNumCollections(2, 4);
        QVERIFY(!sets.inFlexNumCollection(core::FlexSetLocked, 46));
        QVERIFY(!sets.inFlexNumCollection(core::FlexSetTwoDigit, 87));
        QCOMPARE(members(sets, core::FlexSetLocked), rows("61-68"));
    }
};

QTEST_MAIN(TestFlexNumSets)
#include "tst_flexnumsets.moc"
