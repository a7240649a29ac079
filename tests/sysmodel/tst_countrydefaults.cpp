/*
 * Checks that initialiseForCountry fills a CountryDefaults object and the session's settings from
 * the site's country, that a missing country text is logged, shown and raised, and how
 * initialisePRILineLists lays out its lists for its argument. Before each slot a fresh TestEnv and
 * session are made, and the language table gets the names of countries 0 to 5. Table rows compare
 * the defaults per country. The other slots show that country settings replace saved ones and that
 * a second list build clears lists the first one filled.
 */
#include "TestEnv.h"
#include "core/CountryDefaults.h"
#include "core/LangTable.h"

#include <QTest>

using namespace wxa;

class TestCountryDefaults : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnv> env;
    std::unique_ptr<core::Session> session;

private slots:
    void init() {
        env = std::make_unique<test::TestEnv>();
        session = env->session();
        // Texts 2922 to 2927 hold the names of countries 0 to 5, so country 3 reads texts[2925],
        // "Country name 3"; every other entry stays empty.
        QVector<QString> texts(3000);
        for (int c = 0; c <= 5; ++c) texts[2922 + c] = QStringLiteral("Country name %1").arg(c);
        session->lang.setTexts(texts);
    }

    void countryTable_data() {
        QTest::addColumn<int>("country");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("timeFormat");
        QTest::addColumn<bool>("modeOption");
        QTest::addColumn<int>("doorPhones");
        QTest::addColumn<QString>("rs232");
        QTest::newRow("0") << 0 << "Country name 0" << 2 << true << 4 << "9600,M,8,1";
        QTest::newRow("1") << 1 << "Country name 1" << 2 << true << 4 << "9600,M,8,1";
        QTest::newRow("3") << 3 << "Country name 3" << 1 << false << 2 << "9600,N,8,1";
        QTest::newRow("5") << 5 << "Country name 5" << 1 << false << 2 << "9600,N,8,1";
        // Country 9 has no text, so only the name set before the call survives; the other fields
        // still take the values of countries 3 and 5.
        QTest::newRow("unknown keeps the name") << 9 << "earlier name" << 1 << false << 2 << "9600,N,8,1";
    }
    void countryTable() {
        QFETCH(int, country);
        core::CountryDefaults d;
        // These presets differ from some expected values, so each row shows what the call
        // overwrites: for countries 3, 5 and 9 the time format 2 and mode option true are
        // replaced.
        d.countryName = QStringLiteral("earlier name");
        d.timeFormat = 2;
        d.dnModeOption = true;
        session->site.country = country;
        d.initialiseForCountry(*session);
        QTEST(d.countryName, "name");
        QTEST(d.timeFormat, "timeFormat");
        QTEST(d.dnModeOption, "modeOption");
        QTEST(d.doorPhoneCount, "doorPhones");
        // These three counts are expected whatever the country.
        QCOMPARE(d.trunkGroupCount, 8);
        QCOMPARE(d.dssConsoleRows, 16);
        QCOMPARE(d.vmPortRows, 24);
        QTEST(session->settings.get("Communication", "RS232CommSettings"), "rs232");
        QCOMPARE(session->settings.get("Communication", "CRAndLF"), QString("1"));
        // CountryRegion records the country number itself, for example "9" in the unknown row.
        QCOMPARE(session->settings.get("Registration", "CountryRegion"), QString::number(country));
    }

    // A setting the user changed is replaced by the country's at the next call.
    void countrySettingsReplaceTheUsers() {
        // A saved 19200,E,7,1 stands in the way; country 2 must still end with 9600,N,8,1.
        session->settings.save("Communication", "RS232CommSettings", "19200,E,7,1");
        session->site.country = 2;
        core::CountryDefaults().initialiseForCountry(*session);
        QCOMPARE(session->settings.get("Communication", "RS232CommSettings"), QString("9600,N,8,1"));
    }

    void missingCountryTextIsLoggedShownAndRaised() {
        // With only 100 texts the country name texts at 2922 and beyond are absent, so the call
        // must raise Error, show prompt 2860 and log the module name.
        session->lang.setTexts(QVector<QString>(100));
        session->site.country = 2;
        QVERIFY_THROWS_EXCEPTION(Error, core::CountryDefaults().initialiseForCountry(*session));
        QVERIFY(env->prompts.wasShown(2860));
        QFile log(session->log.logPath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("Form/Module: InitialiseForCountry"));
    }

    void priLineLists() {
        core::CountryDefaults d;
        d.initialisePRILineLists(2);
        // With argument 2, list 8 holds 34 entries from 21 to 54, list 15 the 24 numbers 01 to 24,
        // list 5 38 entries, and list 2 stays empty.
        QCOMPARE(d.priLineLists[8].split(',').size(), 34);
        QVERIFY(d.priLineLists[8].startsWith("21,22,") && d.priLineLists[8].endsWith(",54"));
        QCOMPARE(d.priLineLists[15], QString("01,02,03,04,05,06,07,08,09,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24"));
        QCOMPARE(d.priLineLists[5].split(',').size(), 8 + 8 + 22);
        QCOMPARE(d.priLineLists[2], QString());

        // A small site after a large one sees only its own two lists.
        d.initialisePRILineLists(1);
        QCOMPARE(d.priLineLists[13], QString("01,02,03,04,09,10,11,12,13,14,15,16"));
        QCOMPARE(d.priLineLists[15], QString("01,02,03,04,05,06,07,08"));
        // Lists the call with 2 filled but the call with 1 does not are emptied, so a build
        // replaces earlier lists rather than adding to them.
        for (int i : {1, 4, 5, 8, 9, 12}) QCOMPARE(d.priLineLists[size_t(i)], QString());
    }
};

QTEST_GUILESS_MAIN(TestCountryDefaults)
#include "tst_countrydefaults.moc"
