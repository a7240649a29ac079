/*
 * Checks the language table. loadLanguages fills a menu from the LanguageName table. loadResources
 * reads the Resource table's Language0 column and the chosen language's column into texts indexed
 * by RESID. The chosen language is kept only when LanguageName marks it valid and Resource has its
 * column; otherwise the load falls back to language 0. A failed load keeps the old texts, writes
 * one error-log line naming the routine, raises the error and shows no prompt.
 */
#include "CoreFixtures.h"
#include "core/LangTable.h"
#include "core/Session.h"

#include <QTest>

using namespace wxa;
using test::errorNumberOf;

namespace {

// LangValid is a BIT; the rows give it as 1 or 0.
const QString LanguageNameDdl = QStringLiteral("CREATE TABLE LanguageName (LangID LONG, LangName TEXT, LangValid BIT)");

// Each entry is the text between the parentheses of one INSERT, so rows are written as
// comma-separated SQL literals.
QStringList languages(const QStringList& rows) {
    QStringList s{LanguageNameDdl};
    for (const QString& r : rows) s << QStringLiteral("INSERT INTO LanguageName VALUES (%1)").arg(r);
    return s;
}

// The Resource columns vary per test, so the caller passes the column list; RESID comes first in
// each.
QStringList resources(const QString& columns, const QStringList& rows) {
    QStringList s{QStringLiteral("CREATE TABLE Resource (%1)").arg(columns)};
    for (const QString& r : rows) s << QStringLiteral("INSERT INTO Resource VALUES (%1)").arg(r);
    return s;
}

}  // namespace

class TestLangTable : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnv> env;
    std::unique_ptr<core::Session> s;

    std::unique_ptr<Database> meta(const QStringList& statements) { return test::metaDatabase(*env, statements); }

private slots:
    void init() {
        env = std::make_unique<test::TestEnv>();
        s = env->session();
    }

    void chosenLanguage_data() {
        QTest::addColumn<QStringList>("languageRows");
        QTest::addColumn<QString>("resourceColumns");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<int>("loaded");
        QTest::addColumn<QString>("text1");
        // The one Resource row has RESID 1, with 'zero' for Language0 and 'four' for Language4, so
        // text 1 shows which column was loaded.
        const QStringList english{"0, 'English', 1"};
        QTest::newRow("valid language with its column")
            << (english + QStringList{"4, 'Four', 1"}) << "RESID, Language0, Language4" << 4 << 4 << "four";
        QTest::newRow("language not valid")
            << (english + QStringList{"4, 'Four', 0"}) << "RESID, Language0, Language4" << 4 << 0 << "zero";
        QTest::newRow("language without a LanguageName row")
            << english << "RESID, Language0, Language4" << 4 << 0 << "zero";
        // Language 5 is valid, but Resource has no Language5 column, so language 0 is loaded and
        // the current id becomes 0.
        QTest::newRow("valid language without its column")
            << (english + QStringList{"5, 'Five', 1"}) << "RESID, Language0, Language4" << 5 << 0 << "zero";
    }
    void chosenLanguage() {
        QFETCH(QStringList, languageRows);
        QFETCH(QString, resourceColumns);
        QFETCH(int, chosen);
        QFETCH(int, loaded);
        QFETCH(QString, text1);
        auto db = meta(languages(languageRows) + resources(resourceColumns, {"1, 'zero', 'four'"}));
        s->lang.setCurrentLangId(chosen);

        s->lang.loadResources(*db, s->log);

        QCOMPARE(s->lang.currentLangId(), loaded);
        QCOMPARE(s->lang.text(1), text1);
        QVERIFY(test::errorLogText(*env).isEmpty());
    }

    void fillsEveryResidAndReplacesTheTable() {
        // RESIDs 1, 2 and 5, one of them NULL, over a table of ten stale texts.
        s->lang.setTexts(QVector<QString>(10, QStringLiteral("stale")));
        // The table is sized to the highest RESID plus one, 5 + 1 = 6, so all ten stale texts go.
        // RESIDs with no row, and the NULL text of RESID 2, read as empty.
        auto db = meta(languages({"0, 'English', 1"}) +
                       resources("RESID, Language0", {"5, 'five'", "1, 'one'", "2, NULL"}));

        s->lang.loadResources(*db, s->log);

        QCOMPARE(s->lang.size(), 6);
        const QStringList texts{s->lang[0], s->lang[1], s->lang[2], s->lang[3], s->lang[4], s->lang[5]};
        QCOMPARE(texts, QStringList({"", "one", "", "", "", "five"}));
        QVERIFY(test::errorLogText(*env).isEmpty());
    }

    void emptyResourceTableKeepsTheTable() {
        s->lang.setTexts({QStringLiteral("old"), QStringLiteral("kept")});
        // With no Resource rows, the old two texts remain.
        auto db = meta(languages({"0, 'English', 1"}) + resources("RESID, Language0", {}));

        s->lang.loadResources(*db, s->log);

        QCOMPARE(s->lang.size(), 2);
        QCOMPARE(s->lang.text(1), QString("kept"));
    }

    void textOutsideTheTableRaises() {
        s->lang.setTexts({QStringLiteral("a"), QStringLiteral("b")});
        QCOMPARE(errorNumberOf([&] { s->lang.text(2); }), err::SubscriptOutOfRange);
        QCOMPARE(errorNumberOf([&] { s->lang.text(-1); }), err::SubscriptOutOfRange);
        // textOr returns its fallback where text would raise.
        QCOMPARE(s->lang.textOr(2, QStringLiteral("fallback")), QString("fallback"));
    }

    void loadErrorsAreLoggedAndRaised_data() {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<int>("error");
        const QStringList valid = languages({"0, 'English', 1", "1, 'One', 1"});
        // Language0 is required whichever language is chosen.
        QTest::newRow("no Language0, base language chosen")
            << (valid + resources("RESID, Language1", {"1, 'eins'"})) << 0 << err::TooFewParameters;
        QTest::newRow("no Language0, chosen language present")
            << (valid + resources("RESID, Language1", {"1, 'eins'"})) << 1 << err::TooFewParameters;
        QTest::newRow("no LanguageName table") << resources("RESID, Language0", {"1, 'one'"}) << 0
                                               << err::TableNotFound;
    }
    void loadErrorsAreLoggedAndRaised() {
        QFETCH(QStringList, statements);
        QFETCH(int, chosen);
        QFETCH(int, error);
        s->lang.setTexts({QStringLiteral("old"), QStringLiteral("kept")});
        s->lang.setCurrentLangId(chosen);
        auto db = meta(statements);

        QCOMPARE(errorNumberOf([&] { s->lang.loadResources(*db, s->log); }), error);

        QCOMPARE(s->lang.text(1), QString("kept"));
        const QString log = test::errorLogText(*env);
        // Exactly one CRLF means the log holds a single line, and that line ends with the
        // routine's name.
        QCOMPARE(log.count(QLatin1String("\r\n")), 1);
        QVERIFY(log.contains(QStringLiteral("Error Code: %1 ").arg(error)));
        QVERIFY(log.endsWith(QLatin1String("Form/Module: LoadResources\r\n")));
        QVERIFY(env->prompts.shown.isEmpty());
    }

    void languageMenuShowsValidLanguages() {
        auto db = meta(languages({"0, 'English', 1", "1, 'Deutsch', 0", "2, 'Francais', 1", "3, NULL, 0",
                                  "7, 'Svenska', 1", "8, 'Norsk', 0"}));
        core::LanguageMenu menu;
        // Entry 5 starts visible and checked with a stale caption; language 5 has no row, so the
        // load must clear it.
        menu[5] = {true, QStringLiteral("stale"), true};
        s->lang.setCurrentLangId(2);

        s->lang.loadLanguages(*db, s->log, menu);

        QList<int> visible, checked;
        for (int i = 0; i < 10; ++i) {
            if (menu[i].visible) visible << i;
            if (menu[i].checked) checked << i;
        }
        // Only rows with LangValid 1 are shown, and the one checked is the current language 2. Row
        // 3 has a NULL name but is not valid, so it raises nothing.
        QCOMPARE(visible, QList<int>({0, 2, 7}));
        QCOMPARE(checked, QList<int>({2}));
        QCOMPARE(menu[2].caption, QString("Francais"));
        QCOMPARE(menu[7].caption, QString("Svenska"));
    }

    void languageMenuWithNullNameRaises() {
        // A valid language with a NULL name raises InvalidUseOfNull and is logged under
        // LoadLanguages.
        auto db = meta(languages({"0, 'English', 1", "3, NULL, 1"}));
        core::LanguageMenu menu;

        QCOMPARE(errorNumberOf([&] { s->lang.loadLanguages(*db, s->log, menu); }), err::InvalidUseOfNull);
        QVERIFY(test::errorLogText(*env).endsWith(QLatin1String("Form/Module: LoadLanguages\r\n")));
    }
};

QTEST_MAIN(TestLangTable)
#include "tst_langtable.moc"
