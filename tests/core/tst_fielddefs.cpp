/*
 * Checks how the field-definition table is loaded for one site. initialise reads the FieldDefTable
 * rows whose filter columns match the given Identity, writes each row into the entry at its
 * ParIndex and returns how many rows it took. After a load that found rows, it rebuilds the
 * session's value lists from the language texts and measures a database speed factor on the
 * session clock. A load that finds no rows, or that stops on a faulty row, does neither and leaves
 * earlier entries as they were. The free functions dbSpeedFactor and identityFilter, and the
 * bounds of at, are tested on their own.
 */
#include "CoreFixtures.h"
#include "core/FieldDefs.h"
#include "core/Session.h"

#include <QTest>

using namespace wxa;
using core::Identity;
using test::errorNumberOf;
using test::FieldDefTable;

namespace {

// An Identity holds country, system and version, in the order identityFilter uses. The two sites
// share system 2 and version 4 and differ only in country, so filtersOf gives rows that one site
// reads and the other skips.
const Identity SiteA{0, 2, 4};
const Identity SiteB{1, 2, 4};

}  // namespace

class TestFieldDefs : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnv> env;
    // init creates this afresh before every test, so no test sees the entries, lists or speed
    // factor left by another.
    std::unique_ptr<core::Session> s;

    // Every test database holds the FieldDefTable definition first, followed by the given inserts.
    std::unique_ptr<Database> meta(const QStringList& rows) {
        return test::metaDatabase(*env, QStringList{FieldDefTable.create()} + rows);
    }
    // The session's own value lists, language table, log and clock are passed in, so a test can
    // read back what a load changed in each of them.
    int initialise(Database& db, const Identity& site) {
        return s->fieldDefs.initialise(db, site, s->valueLists, s->lang, s->log, s->clock);
    }
    // Only text 1 of the ValueListCount texts is set, and the rest stay empty, so after a rebuild
    // value list 1 is the one with entries.
    void setListString(const QString& list1) {
        QVector<QString> texts(core::ValueListCount);
        texts[1] = list1;
        s->lang.setTexts(texts);
    }

private slots:
    void init() {
        env = std::make_unique<test::TestEnv>();
        s = env->session();
    }

    // Row 3 sets each column to a value at or near the edge of its field type, so every conversion
    // is checked without overflow. For example, Caption is -32768 and FieldTips 32767 for qint16,
    // FieldLen is 255 for quint8, and Width is 2147483647 for qint32. Visible 0 reads as false.
    void loadsTheRowsOfTheSite() {
        const QString a = test::filtersOf(SiteA);
        auto db = meta({FieldDefTable.row(a, {{"ParIndex", "760"}}),
                        FieldDefTable.row(a, {{"ParIndex", "3"}, {"Alignment", "1"}, {"BlockArrayID", "275"},
                                              {"BlockPos", "7"}, {"BlockType", "2"}, {"Caption", "-32768"},
                                              {"FieldLen", "255"}, {"FieldRepeat", "16"}, {"FieldTips", "32767"},
                                              {"KeyType", "22"}, {"ListItem", "1"}, {"Locked", "2"},
                                              {"MaxValue", "1e9"}, {"MinValue", "-0.25"}, {"Name", "4100"},
                                              {"Style", "2"}, {"Visible", "0"}, {"Width", "2147483647"}}),
                        FieldDefTable.row(test::filtersOf(SiteB), {{"ParIndex", "4"}})});
        setListString(QStringLiteral("0=No,1=Yes"));

        // Two rows match SiteA; the SiteB row is skipped and not counted.
        QCOMPARE(initialise(*db, SiteA), 2);

        const core::FieldDefEntry& e = s->fieldDefs.at(3);
        QCOMPARE(e.alignment, quint8(1));
        QCOMPARE(e.blockArrayId, qint16(275));
        QCOMPARE(e.blockPos, quint8(7));
        QCOMPARE(e.blockType, quint8(2));
        QCOMPARE(e.caption, qint16(-32768));
        QCOMPARE(e.fieldLen, quint8(255));
        QCOMPARE(e.fieldRepeat, quint8(16));
        QCOMPARE(e.fieldTips, qint16(32767));
        QCOMPARE(e.keyType, quint8(22));
        QCOMPARE(e.listItem, qint16(1));
        QCOMPARE(e.locked, quint8(2));
        QCOMPARE(e.maxValue, 1e9);
        QCOMPARE(e.minValue, -0.25);
        QCOMPARE(e.name, qint16(4100));
        QCOMPARE(e.style, quint8(2));
        QCOMPARE(e.visible, false);
        QCOMPARE(e.width, qint32(2147483647));
        // 760 is the highest index that at accepts; 761 raises below and in faultyRowStopsTheLoad.
        QCOMPARE(s->fieldDefs.at(760).width, 600);
        QCOMPARE(s->fieldDefs.at(4).width, 0);                 // another site's row
        // The two entries come from the two pairs in "0=No,1=Yes".
        QCOMPARE(s->valueLists.list(1).entryCount, 2);         // the lists are rebuilt
        QCOMPARE(s->fieldDefs.dbSpeedFactor(), 0.0f);          // no time passed on the test clock
        QVERIFY(test::errorLogText(*env).isEmpty());
    }

    // SiteA is loaded first to fill entry 5 and build list 1 from the English pair. The texts and
    // the speed factor are then changed, so any rebuild or new measurement by the SiteB load would
    // show.
    void siteWithoutRowsChangesNothing() {
        auto db = meta({FieldDefTable.row(test::filtersOf(SiteA), {{"ParIndex", "5"}, {"Width", "300"}})});
        setListString(QStringLiteral("0=No,1=Yes"));
        initialise(*db, SiteA);
        setListString(QStringLiteral("0=Nein,1=Ja"));
        s->fieldDefs.setDbSpeedFactor(2.5f);

        // SiteB has no rows, so the count is 0 and entry 5, the Yes text and the factor 2.5 all
        // survive.
        QCOMPARE(initialise(*db, SiteB), 0);

        QCOMPARE(s->fieldDefs.at(5).width, 300);
        QCOMPARE(s->valueLists.list(1).textOfValue(1), std::optional<QString>("Yes"));
        QCOMPARE(s->fieldDefs.dbSpeedFactor(), 2.5f);
    }

    void nextSiteKeepsTheFieldsItLacks() {
        auto db = meta({FieldDefTable.row(test::filtersOf(SiteA), {{"ParIndex", "10"}, {"Width", "100"}}),
                        FieldDefTable.row(test::filtersOf(SiteB), {{"ParIndex", "10"}, {"Width", "200"}}),
                        FieldDefTable.row(test::filtersOf(SiteA), {{"ParIndex", "11"}, {"Width", "300"}})});
        setListString(QString());

        QCOMPARE(initialise(*db, SiteA), 2);
        // SiteB's one row overwrites only index 10. Index 11 keeps SiteA's width, so entries build
        // up across sites rather than being cleared.
        QCOMPARE(initialise(*db, SiteB), 1);

        QCOMPARE(s->fieldDefs.at(10).width, 200);
        QCOMPARE(s->fieldDefs.at(11).width, 300);
    }

    // Each case puts one bad value into the third row. 761 is past the table, NULL is refused, 300
    // and -1 do not fit an unsigned byte, 32768 does not fit a qint16 caption, and quoted text is
    // not a number.
    void faultyRowStopsTheLoad_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("error");
        QTest::newRow("ParIndex 761") << "ParIndex" << "761" << err::SubscriptOutOfRange;
        QTest::newRow("NULL Width") << "Width" << "NULL" << err::InvalidUseOfNull;
        QTest::newRow("NULL MaxValue") << "MaxValue" << "NULL" << err::InvalidUseOfNull;
        QTest::newRow("KeyType 300") << "KeyType" << "300" << err::Overflow;
        QTest::newRow("Alignment -1") << "Alignment" << "-1" << err::Overflow;
        QTest::newRow("Caption 32768") << "Caption" << "32768" << err::Overflow;
        QTest::newRow("text in a number") << "Style" << "'wide'" << err::TypeMismatch;
    }
    void faultyRowStopsTheLoad() {
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(int, error);
        const QString all = test::allFiltersOn();
        // The faulty row starts from valid values, so only the column under test can raise.
        QMap<QString, QString> faulty{{"ParIndex", "700"}, {"Width", "3"}};
        faulty[column] = value;
        auto db = meta({FieldDefTable.row(all, {{"ParIndex", "5"}, {"Width", "1"}}),
                        FieldDefTable.row(all, {{"ParIndex", "600"}, {"Width", "2"}}), FieldDefTable.row(all, faulty)});
        setListString(QStringLiteral("0=No,1=Yes"));
        s->fieldDefs.setDbSpeedFactor(3.0f);

        // errorNumberOf returns the number of the error the load raises. Rows 5 and 600, read
        // before the faulty row, stay in the table.
        QCOMPARE(errorNumberOf([&] { initialise(*db, SiteA); }), error);

        QCOMPARE(s->fieldDefs.at(5).width, 1);
        QCOMPARE(s->fieldDefs.at(600).width, 2);
        // entryCount stays 0 although the texts were set, which shows the rebuild comes only after
        // every row has been read.
        QCOMPARE(s->valueLists.list(1).entryCount, 0);  // not rebuilt
        QCOMPARE(s->fieldDefs.dbSpeedFactor(), 3.0f);    // not measured
    }

    void speedFactor_data() {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<qint64>("rows");
        QTest::addColumn<float>("factor");
        // The cases agree with a factor that grows with ms times rows, scaled so that 270 × 450
        // gives 1.0. Doubling both gives four times as much, 269 × 450 gives 0.996 kept as 0.99,
        // 27 × 45 gives 0.01, and -1 × 450 rounds down to -0.01.
        QTest::newRow("270 ms for 450 rows") << qint64(270) << qint64(450) << 1.0f;
        QTest::newRow("540 ms for 900 rows") << qint64(540) << qint64(900) << 4.0f;
        QTest::newRow("no measurable time") << qint64(0) << qint64(450) << 0.0f;
        QTest::newRow("hundredths truncated") << qint64(269) << qint64(450) << 0.99f;
        QTest::newRow("small load") << qint64(27) << qint64(45) << 0.01f;
        QTest::newRow("negative truncated downwards") << qint64(-1) << qint64(450) << -0.01f;
    }
    void speedFactor() {
        QFETCH(qint64, ms);
        QFETCH(qint64, rows);
        QFETCH(float, factor);
        QCOMPARE(core::dbSpeedFactor(ms, rows), factor);
    }

    void identityFilter_data() {
        QTest::addColumn<int>("country");
        QTest::addColumn<int>("system");
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("filter");  // empty: the identity raises
        // Valid codes are country 0 to 5, system 1 to 4 and version 0 to 4. Each case one step
        // outside these ranges must raise TooFewParameters, which an empty filter column stands
        // for.
        QTest::newRow("lowest codes") << 0 << 1 << 0 << "Country0 = 1 AND System1 = 1 AND Version0 = 1";
        QTest::newRow("highest codes") << 5 << 4 << 4 << "Country5 = 1 AND System4 = 1 AND Version4 = 1";
        QTest::newRow("country -1") << -1 << 1 << 0 << "";
        QTest::newRow("country 6") << 6 << 1 << 0 << "";
        QTest::newRow("system 0") << 0 << 0 << 0 << "";
        QTest::newRow("system 5") << 0 << 5 << 0 << "";
        QTest::newRow("version -1") << 0 << 1 << -1 << "";
        QTest::newRow("version 5") << 0 << 1 << 5 << "";
    }
    void identityFilter() {
        QFETCH(int, country);
        QFETCH(int, system);
        QFETCH(int, version);
        QFETCH(QString, filter);
        const Identity id{country, system, version};
        if (filter.isEmpty())
            QCOMPARE(errorNumberOf([&] { core::identityFilter(id); }), err::TooFewParameters);
        else
            QCOMPARE(core::identityFilter(id), filter);
    }

    void entryOutsideTheTableRaises() {
        // Valid indices run from 0 to 760; the neighbours on both sides raise.
        QCOMPARE(errorNumberOf([&] { s->fieldDefs.at(761); }), err::SubscriptOutOfRange);
        QCOMPARE(errorNumberOf([&] { s->fieldDefs.at(-1); }), err::SubscriptOutOfRange);
    }
};

QTEST_MAIN(TestFieldDefs)
#include "tst_fielddefs.moc"
