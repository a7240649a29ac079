/*
 * Checks loadFormDef, which reads the FormDefTable rows matching a site's Identity into a fixed
 * table of FormDefCount entries and returns how many it read. Each row's FormType, with frm in
 * front, is looked up in a FormClassRegistry, which creates a new form object. A type that matches
 * no registered class in that exact letter case leaves the entry without an object. No entry of
 * the site before survives a load. A faulty row stops the load with an error, while rows already
 * read stay.
 */
#include "CoreFixtures.h"
#include "core/FormDefs.h"

#include <QTest>

using namespace wxa;
using core::Identity;
using test::errorNumberOf;
using test::FormDefTable;

namespace {

// Every name starts with frm; the tests store the rest of the name as FormType.
const QStringList FormClasses{"frmARS",     "frmButtons", "frmDayNight", "frmDDINumber", "frmDIL1N",    "frmDSSConsButtons",
                              "frmLCR",     "frmOptions", "frmPFButtons", "frmTemplateA", "frmTemplateB"};

// Remembers only the class name it was made for, so a test can tell which factory created an
// entry's object.
class TestForm final : public core::FormObject {
public:
    explicit TestForm(QString cls) : cls_(std::move(cls)) {}
    QString className() const override { return cls_; }

private:
    QString cls_;
};

const Identity SiteA{0, 2, 4};
const Identity SiteB{1, 2, 4};

}  // namespace

class TestFormDefs : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnv> env;
    // initTestCase fills this once and all tests share it, while init resets forms before each
    // test.
    core::FormClassRegistry registry;
    core::FormDefs forms;

    std::unique_ptr<Database> meta(const QStringList& rows) {
        return test::metaDatabase(*env, QStringList{FormDefTable.create()} + rows);
    }
    int load(Database& db, const Identity& site) { return forms.loadFormDef(db, site, registry); }

private slots:
    void initTestCase() {
        // Each factory captures its class name and makes a new object on every call.
        for (const QString& cls : FormClasses) registry.add(cls, [cls] { return std::make_shared<TestForm>(cls); });
    }
    void init() {
        env = std::make_unique<test::TestEnv>();
        forms = {};
    }

    void rowCreatesAnInstanceOfItsClass_data() {
        QTest::addColumn<QString>("formType");
        QTest::addColumn<QString>("className");
        for (const QString& cls : FormClasses) QTest::newRow(qPrintable(cls)) << cls.mid(3) << cls;
    }
    void rowCreatesAnInstanceOfItsClass() {
        QFETCH(QString, formType);
        QFETCH(QString, className);
        auto db = meta({FormDefTable.row(test::filtersOf(SiteA),
                                         {{"FormID", "94"}, {"FormType", "'" + formType + "'"}, {"FormCaption", "7012"},
                                          {"FormName", "'Extn1'"}, {"FormSQL", "'SELECT * FROM EXT'"}})});

        QCOMPARE(load(*db, SiteA), 1);

        // 94 is the highest FormID accepted; 95 raises in faultyRowStopsTheLoad. The quotes around
        // text values are SQL literals and do not appear in the entry.
        const core::FormDefEntry& e = forms.at(94);
        QVERIFY(e.formObject);
        QCOMPARE(e.formObject->className(), className);
        QCOMPARE(e.formCaption, 7012);
        QCOMPARE(e.formName, QString("Extn1"));
        QCOMPARE(e.formSql, QString("SELECT * FROM EXT"));
    }

    void typeInOtherLetterCaseCreatesNoInstance_data() {
        QTest::addColumn<QString>("formType");
        QTest::newRow("small t") << "templateA";
        QTest::newRow("capitals") << "BUTTONS";
        QTest::newRow("no class") << "Grid";
    }
    // The row's caption and record source are taken, but its entry has no
    // instance, not even one of the site before.
    void typeInOtherLetterCaseCreatesNoInstance() {
        QFETCH(QString, formType);
        auto db = meta({FormDefTable.row(test::filtersOf(SiteA), {{"FormID", "5"}, {"FormType", "'TemplateA'"}}),
                        FormDefTable.row(test::filtersOf(SiteB),
                                         {{"FormID", "5"}, {"FormType", "'" + formType + "'"}, {"FormCaption", "7100"},
                                          {"FormSQL", "'SELECT * FROM DDI'"}})});
        // SiteA's row first gives entry 5 an object, so the SiteB load can show that an unmatched
        // type does not keep the old object.
        load(*db, SiteA);
        QVERIFY(forms.at(5).formObject);

        QCOMPARE(load(*db, SiteB), 1);

        QVERIFY(forms.at(5).hasRow);
        QVERIFY(!forms.at(5).formObject);
        QCOMPARE(forms.at(5).formCaption, 7100);
        QCOMPARE(forms.at(5).formSql, QString("SELECT * FROM DDI"));
    }

    void everyLoadGivesNewInstances() {
        auto db = meta({FormDefTable.row(test::filtersOf(SiteA), {{"FormID", "0"}, {"FormType", "'Buttons'"}, {"FormName", "'B'"}}),
                        FormDefTable.row(test::filtersOf(SiteA), {{"FormID", "1"}, {"FormType", "'LCR'"}, {"FormName", "'A'"}})});
        load(*db, SiteA);
        // A weak_ptr owns nothing, so its expiry shows that no owner of the first objects remains
        // after the second load.
        const std::weak_ptr<core::FormObject> first0 = forms.at(0).formObject;
        const std::weak_ptr<core::FormObject> first1 = forms.at(1).formObject;

        load(*db, SiteA);

        QVERIFY(first0.expired());
        QVERIFY(first1.expired());
        QCOMPARE(forms.at(0).formObject->className(), QString("frmButtons"));
        QCOMPARE(forms.at(1).formObject->className(), QString("frmLCR"));
    }

    // Nothing of the site before survives a load: neither the forms the new
    // site has no row for nor, when it has none at all, the whole table.
    void loadDropsTheEntriesOfTheSiteBefore() {
        auto db = meta({FormDefTable.row(test::filtersOf(SiteA), {{"FormID", "2"}, {"FormCaption", "7002"}}),
                        FormDefTable.row(test::filtersOf(SiteA), {{"FormID", "3"}, {"FormCaption", "7003"}}),
                        FormDefTable.row(test::filtersOf(SiteB), {{"FormID", "3"}, {"FormCaption", "7103"}})});
        load(*db, SiteA);
        QVERIFY(forms.at(2).hasRow && forms.at(2).formObject);

        // SiteB has a row only for form 3, so form 2 is emptied: it has no row, no object, and its
        // caption is back to 0.
        QCOMPARE(load(*db, SiteB), 1);
        QVERIFY(!forms.at(2).hasRow);
        QVERIFY(!forms.at(2).formObject);
        QCOMPARE(forms.at(2).formCaption, 0);
        QCOMPARE(forms.at(3).formCaption, 7103);

        // No row carries the filters of country 5, system 1, version 0, so the count is 0 and
        // every entry is empty.
        QCOMPARE(load(*db, Identity{5, 1, 0}), 0);
        for (int f = 0; f < core::FormDefCount; ++f) QVERIFY(!forms.at(f).hasRow && !forms.at(f).formObject);
    }

    void isCustom_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("isCustom");
        // A stored 1 and a stored -1 both read back as -1; 0 reads as 0.
        QTest::newRow("True as 1") << "1" << -1;
        QTest::newRow("True as -1") << "-1" << -1;
        QTest::newRow("False") << "0" << 0;
    }
    void isCustom() {
        QFETCH(QString, stored);
        QFETCH(int, isCustom);
        // allFiltersOn makes the row match any site.
        auto db = meta({FormDefTable.row(test::allFiltersOn(), {{"FormID", "3"}, {"IsCustom", stored}})});
        load(*db, SiteA);
        QCOMPARE(forms.at(3).isCustom, isCustom);
    }

    void faultyRowStopsTheLoad_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("error");
        QTest::newRow("FormID 95") << "FormID" << "95" << err::SubscriptOutOfRange;
        QTest::newRow("NULL FormType") << "FormType" << "NULL" << err::InvalidUseOfNull;
        QTest::newRow("NULL FormSQL") << "FormSQL" << "NULL" << err::InvalidUseOfNull;
    }
    void faultyRowStopsTheLoad() {
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(int, error);
        // Form 9 starts valid, so only the replaced column can raise. Form 8, read earlier, keeps
        // its name and object.
        QMap<QString, QString> faulty{{"FormID", "9"}, {"FormName", "'Zeta'"}};
        faulty[column] = value;
        auto db = meta({FormDefTable.row(test::allFiltersOn(), {{"FormID", "8"}, {"FormName", "'Alpha'"}}),
                        FormDefTable.row(test::allFiltersOn(), faulty)});

        QCOMPARE(errorNumberOf([&] { load(*db, SiteA); }), error);

        QCOMPARE(forms.at(8).formName, QString("Alpha"));
        QVERIFY(forms.at(8).formObject);
    }
};

QTEST_MAIN(TestFormDefs)
#include "tst_formdefs.moc"
