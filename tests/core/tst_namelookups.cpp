/*
 * Checks core::NameLookups, which loadParLayFormTag fills from the ParLayCol and FormTagCol tables
 * of a metadata database into two name-to-number collections, parIdCol and formIdCol. Each test
 * writes those tables into a fresh database using SQL built from row literals, then loads them
 * through one shared lookups member. The tests cover lookups by name regardless of letter case,
 * the order the keys are kept in, and the errors raised for a missing name, a repeated name and an
 * empty table. The failing-load tests first load a one-row set, so they can show what a failed
 * second load leaves behind.
 */
#include "CoreFixtures.h"
#include "core/NameLookups.h"

#include <QTest>

using namespace wxa;
using test::errorNumberOf;

namespace {

// Each row string goes verbatim into VALUES (...), so it must already read as a number, a comma
// and a quoted name, as in "4, 'EXTNUM'".
QStringList lookupTables(const QStringList& parLayRows, const QStringList& formTagRows) {
    QStringList s{QStringLiteral("CREATE TABLE ParLayCol (ParID LONG, FieldName TEXT)"),
                  QStringLiteral("CREATE TABLE FormTagCol (FormID LONG, FormTag TEXT)")};
    for (const QString& r : parLayRows) s << QStringLiteral("INSERT INTO ParLayCol VALUES (%1)").arg(r);
    for (const QString& r : formTagRows) s << QStringLiteral("INSERT INTO FormTagCol VALUES (%1)").arg(r);
    return s;
}

// The ParIDs 4, 17 and 9 are not ascending; sorted by number they give EXTNUM, COSTRLD,
// EXDBUTC01_, which is what rowsAreTakenInNumberOrder expects.
const QStringList FieldNames{"4, 'EXTNUM'", "17, 'EXDBUTC01_'", "9, 'COSTRLD'"};
const QStringList FormTags{"3, 'Extn1Primary'", "0, 'COS'"};

// Lists the keys in the collection's own iteration order, so comparing the result with a list also
// checks that order.
QStringList keysOf(const KeyedCollection<int>& c) {
    QStringList keys;
    for (const auto& [key, value] : c) keys << key;
    return keys;
}

}  // namespace

class TestNameLookups : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnv> env;
    core::NameLookups lookups;

    // Both lookups are loaded into the same member, so a second call starts from whatever the
    // first call left.
    void load(const QStringList& parLayRows, const QStringList& formTagRows, const QString& file = "meta.dat") {
        auto db = test::metaDatabase(*env, lookupTables(parLayRows, formTagRows), file);
        lookups.loadParLayFormTag(*db);
    }

private slots:
    void init() {
        env = std::make_unique<test::TestEnv>();
        // Resets the lookups before each test function so that keys from an earlier test never
        // carry over.
        lookups = {};
    }

    void lookupsIgnoreLetterCase_data() {
        QTest::addColumn<bool>("formTag");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("id");
        QTest::newRow("column as stored") << false << "EXTNUM" << 4;
        QTest::newRow("column in small letters") << false << "extnum" << 4;
        QTest::newRow("repeated field's column") << false << "ExDbUtC01_" << 17;
        QTest::newRow("form tag as stored") << true << "Extn1Primary" << 3;
        QTest::newRow("form tag in capitals") << true << "EXTN1PRIMARY" << 3;
    }
    void lookupsIgnoreLetterCase() {
        QFETCH(bool, formTag);
        QFETCH(QString, name);
        QFETCH(int, id);
        load(FieldNames, FormTags);
        // Column names go through parId and form tags through formIdCol.item; for example,
        // "extnum" still finds ParID 4.
        QCOMPARE(formTag ? lookups.formIdCol.item(name) : lookups.parId(name), id);
    }

    void rowsAreTakenInNumberOrder() {
        load(FieldNames, FormTags);
        QCOMPARE(keysOf(lookups.parIdCol), QStringList({"EXTNUM", "COSTRLD", "EXDBUTC01_"}));
        QCOMPARE(keysOf(lookups.formIdCol), QStringList({"COS", "Extn1Primary"}));
    }

    void missingNameRaises() {
        load(FieldNames, FormTags);
        // EXTNAM differs from the stored EXTNUM by one letter, so this is a true miss and not a
        // case variant.
        QCOMPARE(errorNumberOf([&] { lookups.parId("EXTNAM"); }), err::InvalidArgument);
        QCOMPARE(errorNumberOf([&] { lookups.formIdCol.item("Extn2Primary"); }), err::InvalidArgument);
    }

    void duplicateNameRaisesAndKeepsTheRowsBefore_data() {
        QTest::addColumn<QStringList>("parLayRows");
        QTest::addColumn<QStringList>("formTagRows");
        QTest::addColumn<QStringList>("parKeys");
        QTest::addColumn<QStringList>("formKeys");
        // Row 3 'ExtNum' repeats row 1 when case is ignored, so parIdCol keeps only the two rows
        // before it. The load stops before FormTagCol, which leaves formIdCol with the 'old' key
        // from the first load.
        QTest::newRow("column name in other letter case")
            << QStringList{"1, 'EXTNUM'", "2, 'COSTRLD'", "3, 'ExtNum'", "4, 'EXTNAM'"} << FormTags
            << QStringList{"EXTNUM", "COSTRLD"} << QStringList{"old"};
        // ParLayCol loads fully here, and FormTagCol stops at its second COS after keeping COS and
        // Extn; DDI is never added.
        QTest::newRow("form tag twice") << FieldNames << QStringList{"0, 'COS'", "1, 'Extn'", "2, 'COS'", "3, 'DDI'"}
                                        << QStringList{"EXTNUM", "COSTRLD", "EXDBUTC01_"}
                                        << QStringList{"COS", "Extn"};
    }
    void duplicateNameRaisesAndKeepsTheRowsBefore() {
        QFETCH(QStringList, parLayRows);
        QFETCH(QStringList, formTagRows);
        QFETCH(QStringList, parKeys);
        QFETCH(QStringList, formKeys);
        // Uses a file name other than load's default, so the failing load below writes a different
        // file.
        load({"0, 'old'"}, {"0, 'old'"}, "first.dat");

        QCOMPARE(errorNumberOf([&] { load(parLayRows, formTagRows); }), err::DuplicateKey);

        // In both rows 'old' is gone from parIdCol, so its earlier contents were dropped before
        // the new rows were added.
        QCOMPARE(keysOf(lookups.parIdCol), parKeys);
        QCOMPARE(keysOf(lookups.formIdCol), formKeys);
    }

    // An empty ParLayCol leaves parIdCol at 0 while formIdCol still holds its one 'old' tag. An
    // empty FormTagCol is reached only after all 3 fields have loaded.
    void emptyTableRaisesAndLeavesItsLookupEmpty_data() {
        QTest::addColumn<QStringList>("parLayRows");
        QTest::addColumn<QStringList>("formTagRows");
        QTest::addColumn<int>("fields");
        QTest::addColumn<int>("forms");
        QTest::newRow("empty ParLayCol") << QStringList() << FormTags << 0 << 1;  // FormTagCol not reached
        QTest::newRow("empty FormTagCol") << FieldNames << QStringList() << 3 << 0;
    }
    void emptyTableRaisesAndLeavesItsLookupEmpty() {
        QFETCH(QStringList, parLayRows);
        QFETCH(QStringList, formTagRows);
        QFETCH(int, fields);
        QFETCH(int, forms);
        load({"0, 'old'"}, {"0, 'old'"}, "first.dat");

        QCOMPARE(errorNumberOf([&] { load(parLayRows, formTagRows); }), err::NoCurrentRecord);

        QCOMPARE(lookups.parIdCol.count(), fields);
        QCOMPARE(lookups.formIdCol.count(), forms);
    }
};

QTEST_MAIN(TestNameLookups)
#include "tst_namelookups.moc"
