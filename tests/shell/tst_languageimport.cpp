// Importing languages from a language file: translations found by their
// base-language wording, value lists that must keep their stored values,
// files that are no language files, and an import that is all or nothing.
#include "FileFaults.h"
#include "WindowShot.h"
#include "ShellFixtures.h"
#include "TestEnv.h"
#include "shell/LangUpdateDialog.h"
#include "shell/LanguageImport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace wxa;
using shell::LanguageFile;
using shell::LanguageImport;
using shell::OfferedLanguage;

namespace {

// The metadata texts and, for each, what language 1 holds after importing
// LanguageOne.
struct Expected {
    int resid;
    QString base;
    QString imported;
};
const QList<Expected> Texts{
    {1, "0=Off,1=On", "0=Aus,1=Ein"},         // a value list in other letter case, same values
    {2, "0=No,1=Yes", "0=No,1=Yes"},          // the translation stores other values: kept
    {3, "1=Low,2=High", "1=Low,2=High"},      // the translation repeats a value: kept
    {200, "Don't save", "Nicht speichern"},   // an apostrophe
    {201, "OPEN FILE", "Datei öffnen"},       // letter case differs from the file's row
    {202, "Close", "Schließen"},              // the first of two rows of the file wins
    {203, "Print", "Print"},                  // the first row's translation is empty
    {204, "", ""},                            // an empty base text stays empty
    {205, "Only here", "Only here"},          // not in the file
    {206, "Don't save", "Nicht speichern"},   // the same base text twice
    {207, "x' OR '1'='1", "y"},               // read as a text, never as SQL
    {208, "Save", "Save"},                    // the first row's translation is NULL
};

// Rows of the language file's Resource: base text, language 1, language 3.
const QList<QVariantList> LanguageOne{
    {"0=off,1=on", "0=Aus,1=Ein", "0=Af,1=Pa"},
    {"0=No,1=Yes", "1=Nein,0=Ja", QVariant()},
    {"1=Low,2=High", "1=Tief,1=Hoch", QVariant()},
    {"Don't save", "Nicht speichern", "Ne pas"},
    {"Open file", "Datei öffnen", QVariant()},
    {"Close", "Schließen", "Fermer"},
    {"close", "Zu", QVariant()},
    {"Print", "", QVariant()},
    {"Print", "Drucken", QVariant()},
    {"Only here ", "Nur hier", QVariant()},
    {"x' OR '1'='1", "y", QVariant()},
    {"Save", QVariant(), QVariant()},
    {"save", "Speichern", QVariant()},
    {"Not in the metadata", "Nicht da", QVariant()},
};

const QStringList LanguageFileTables{
    "CREATE TABLE LanguageName (LangID LONG, LangName TEXT(50), LangValid BOOLEAN)",
    "CREATE TABLE Resource (RESID LONG, Language0 LONGTEXT, Language1 LONGTEXT, Language3 LONGTEXT)",
};
// Offered: 1 and 3; 0 and 2 (not valid) are not, and 12 cannot be taken
// where the metadata database has no row for it.
const QStringList LanguageRows{
    "INSERT INTO LanguageName VALUES (0, 'Base', 1)",
    "INSERT INTO LanguageName VALUES (12, 'Twelve', 1)",
    "INSERT INTO LanguageName VALUES (1, 'Fran''çais <b>1</b>', 1)",
    "INSERT INTO LanguageName VALUES (2, 'Two', 0)",
    "INSERT INTO LanguageName VALUES (3, 'Drei', 1)",
};

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class TestLanguageImport : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnv> env;
    std::unique_ptr<core::Session> session;
    std::unique_ptr<shell::App> app;
    std::unique_ptr<shell::MainWindow> win;

    QString programMeta() const { return QDir(env->programDir.path()).filePath(files::Metadata); }
    QString userMeta() const { return QDir(env->dataDir.path()).filePath(files::Metadata); }
    // A name that would add options if it were spliced into a URI.
    QString languagePath() const { return QDir(env->programDir.path()).filePath("lang?mode=rw#1%20.Dat"); }

    // A small metadata database in the program folder, opened as a start
    // opens it; language 2 was imported before.
    void makeMetadata() {
        auto db = test::scratchDatabase(programMeta(), {
            "CREATE TABLE Resource (RESID LONG PRIMARY KEY, Language0 LONGTEXT, Language2 LONGTEXT)",
            "CREATE TABLE LanguageName (LangID LONG PRIMARY KEY, LangName TEXT(50), LangValid BOOLEAN)",
            "INSERT INTO LanguageName VALUES (0, 'English', 1)",
            "INSERT INTO LanguageName VALUES (2, 'Old two', 1)",
        });
        for (int id : {1, 3, 4, 5, 6, 7, 8, 9}) db->exec("INSERT INTO LanguageName VALUES (?, NULL, 0)", {id});
        for (const Expected& t : Texts)
            db->exec("INSERT INTO Resource VALUES (?, ?, ?)", {t.resid, t.base, "two " + t.base});
        db.reset();
        openSession();
    }
    void openSession() {
        session = env->session();
        session->metaDB = Database::open(session->paths.metadataPath(), session->paths.metadataIsUserCopy()
                                                                            ? Database::Mode::ReadWrite
                                                                            : Database::Mode::ReadOnly);
    }
    void makeLanguageFile(const QStringList& more = {}) {
        auto db = test::scratchDatabase(languagePath(), LanguageFileTables + LanguageRows);
        for (const QVariantList& r : LanguageOne)
            db->exec("INSERT INTO Resource (Language0, Language1, Language3) VALUES (?, ?, ?)", r);
        for (const QString& sql : more) db->exec(sql);
    }
    std::vector<shell::KeptValueLists> import(const QList<int>& ids,
                                              const std::function<void(LanguageImport&)>& hooks = {}) {
        LanguageFile file(languagePath());
        std::vector<OfferedLanguage> chosen;
        for (int id : ids) chosen.push_back({id, {}});
        LanguageImport run(*session);
        if (hooks) hooks(run);
        return run.run(file, chosen);
    }
    QVariant metaValue(const QString& sql, const QVariantList& params = {}) {
        return Database::open(userMeta(), Database::Mode::ReadOnly)->scalar(sql, params);
    }

    // The main window on the shipped metadata, no other window open.
    void startMainWindow() {
        app = std::make_unique<shell::App>(env->paths(), env->prompts, env->clock);
        win = test::startedMainWindow(*app);
        QVERIFY(win);
        win->resize(900, 700);
        win->show();
        for (QMdiSubWindow* sub : win->mdiArea()->subWindowList()) sub->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        env->prompts.shown.clear();
    }
    // Language 1 for every text of the shipped metadata: "Ü " before each
    // text, the value lists in capitals.
    void makeShippedLanguageFile() {
        QFile::remove(languagePath());
        QVERIFY(QFile::copy(programMeta(), languagePath()));
        QFile::setPermissions(languagePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        auto db = Database::open(languagePath(), Database::Mode::ReadWrite);
        db->exec("ALTER TABLE Resource ADD COLUMN Language1 LONGTEXT");
        db->exec("UPDATE Resource SET Language1 = CASE WHEN RESID BETWEEN 1 AND 155 THEN upper(Language0) "
                 "ELSE 'Ü ' || Language0 END");
        db->exec("UPDATE LanguageName SET LangName = 'De&utsch <i>', LangValid = 1 WHERE LangID = 1");
        db->exec("UPDATE Resource SET Language1 = '99=X' WHERE RESID = 2");  // would store another value
    }
    // File > Import Language with the file dialog answered by path (or
    // cancelled); inside runs while the window is open.
    void importThroughWindow(std::optional<QString> path, const std::function<void(shell::LangUpdateDialog*)>& inside) {
        env->prompts.choose(std::move(path));
        bool ran = false;
        QTimer timer;  // stops with this call when the window never opened
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, this, [&] {
            auto* d = qobject_cast<shell::LangUpdateDialog*>(win->langUpdateDialog());
            if (!d || !d->isVisible()) return;
            ran = true;
            inside(d);
            if (d->isVisible()) d->reject();
        });
        timer.start(0);
        win->menuItem("mnuImportLang")->trigger();
        QCOMPARE(ran, bool(inside));
        QVERIFY(!win->langUpdateDialog());
    }
    QString baseText(int resid) {
        return Database::open(programMeta(), Database::Mode::ReadOnly)
            ->scalar("SELECT Language0 FROM Resource WHERE RESID = ?", {resid})
            .toString();
    }

private slots:
    void init() {
        env = std::make_unique<test::TestEnv>();
        env->copyProgramFiles();
    }
    void cleanup() {
        win.reset();
        app.reset();
        session.reset();
    }

    // Every base text is looked up by its wording; value lists keep their
    // stored values; the shipped file stays as it was and the user's copy
    // offers exactly the imported language.
    void importFindsTranslationsByBaseText() {
        makeMetadata();
        makeLanguageFile();
        QFile::setPermissions(languagePath(), QFileDevice::ReadOwner);  // a read-only file serves as it is
        const QByteArray shipped = bytesOf(programMeta());
        const QByteArray languageFile = bytesOf(languagePath());

        {
            LanguageFile file(languagePath());
            std::vector<std::pair<int, QString>> offered;
            for (const OfferedLanguage& l : file.offered(*session->metaDB)) offered.emplace_back(l.id, l.name);
            QCOMPARE(offered, (std::vector<std::pair<int, QString>>{{1, "Fran'çais <b>1</b>"}, {3, "Drei"}}));
            const auto refused = file.languages(*session->metaDB).refused;
            QCOMPARE(refused.size(), size_t(1));
            QCOMPARE(refused.front().name, QString("Twelve"));
            QVERIFY(refused.front().why == shell::RefusedLanguage::Why::NoMetadataRow);
        }
        const auto kept = import({1});
        QCOMPARE(kept.size(), size_t(1));
        QCOMPARE(kept.front().language.id, 1);
        QCOMPARE(kept.front().lists, (QList<int>{2, 3}));

        QCOMPARE(bytesOf(programMeta()), shipped);
        QCOMPARE(bytesOf(languagePath()), languageFile);
        QVERIFY(!QFile::exists(QDir(env->programDir.path()).filePath("WXALangT.Dat")));
        QCOMPARE(session->metaDB->path(), userMeta());
        for (const Expected& t : Texts)
            QCOMPARE(metaValue("SELECT Language1 FROM Resource WHERE RESID = ?", {t.resid}).toString(), t.imported);
        QCOMPARE(metaValue("SELECT count(*) FROM Resource WHERE Language1 IS NULL").toInt(), 0);
        QCOMPARE(metaValue("SELECT group_concat(LangID) FROM LanguageName WHERE LangValid <> 0").toString(),
                 QString("0,1"));
        QCOMPARE(metaValue("SELECT LangName FROM LanguageName WHERE LangID = 1").toString(),
                 QString("Fran'çais <b>1</b>"));
        // the language no longer offered keeps its texts
        QCOMPARE(metaValue("SELECT Language2 FROM Resource WHERE RESID = 200").toString(), QString("two Don't save"));
        // a row added later holds an empty text, not NULL
        session->metaDB->exec("INSERT INTO Resource (RESID, Language0) VALUES (300, 'New')");
        QCOMPARE(session->metaDB->scalar("SELECT Language1 FROM Resource WHERE RESID = 300"), QVariant(""));
    }

    // A second import works on the user's copy and replaces the language's
    // texts completely.
    void secondImportReplacesTheTexts() {
        makeMetadata();
        makeLanguageFile();
        import({1});
        makeLanguageFile({"DELETE FROM Resource WHERE Language0 = 'Close'"});
        openSession();
        QCOMPARE(session->metaDB->path(), userMeta());
        QVERIFY(import({3, 1}).size() == 1);
        QCOMPARE(metaValue("SELECT Language1 FROM Resource WHERE RESID = 202").toString(), QString("Zu"));
        QCOMPARE(metaValue("SELECT Language3 FROM Resource WHERE RESID = 200").toString(), QString("Ne pas"));
        QCOMPARE(metaValue("SELECT Language3 FROM Resource WHERE RESID = 1").toString(), QString("0=Af,1=Pa"));
        QCOMPARE(metaValue("SELECT group_concat(LangID) FROM LanguageName WHERE LangValid <> 0").toString(),
                 QString("0,1,3"));
    }

    // Files that are no language files are refused when opened, offer no
    // language, or fail the import; the metadata database never changes.
    void hostileFilesChangeNothing_data() {
        QTest::addColumn<QStringList>("statements");  // empty: not a database at all
        QTest::addColumn<QString>("outcome");          // "refused", "nothing offered"
        const QString rows = "CREATE TABLE Resource (Language0 LONGTEXT, Language1 LONGTEXT)";
        const QString names = "CREATE TABLE LanguageName (LangID LONG, LangName TEXT, LangValid BOOLEAN)";
        QTest::newRow("not a database") << QStringList{} << "refused";
        QTest::newRow("view for a table")
            << QStringList{rows, "CREATE TABLE Names (LangID LONG, LangName TEXT, LangValid BOOLEAN)",
                           "CREATE VIEW LanguageName AS SELECT * FROM Names"}
            << "refused";
        QTest::newRow("no LangValid") << QStringList{rows, "CREATE TABLE LanguageName (LangID LONG, LangName TEXT)"}
                                      << "refused";
        QTest::newRow("no Resource") << QStringList{names} << "refused";
        QTest::newRow("no Language0")
            << QStringList{names, "CREATE TABLE Resource (Language1 LONGTEXT)"} << "refused";
        QTest::newRow("language 12, 0, -1, 1.5, text")
            << QStringList{names, rows, "INSERT INTO LanguageName VALUES (12, 'x', 1)",
                           "INSERT INTO LanguageName VALUES (0, 'x', 1)", "INSERT INTO LanguageName VALUES (-1, 'x', 1)",
                           "INSERT INTO LanguageName VALUES (1.5, 'x', 1)",
                           "INSERT INTO LanguageName VALUES ('1; DROP TABLE Resource', 'x', 1)"}
            << "nothing offered";
        QTest::newRow("without its column")
            << QStringList{names, "CREATE TABLE Resource (Language0 LONGTEXT, Language2 LONGTEXT)",
                           "INSERT INTO LanguageName VALUES (1, 'x', 1)"}
            << "nothing offered";
        QTest::newRow("without a name")
            << QStringList{names, rows, "INSERT INTO LanguageName VALUES (1, NULL, 1)",
                           "INSERT INTO LanguageName VALUES (1, '', 1)", "INSERT INTO LanguageName VALUES (1, '  ', 1)"}
            << "nothing offered";
    }
    void hostileFilesChangeNothing() {
        QFETCH(QStringList, statements);
        QFETCH(QString, outcome);
        makeMetadata();
        if (statements.isEmpty()) {
            QFile f(languagePath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, 'W'));
        } else {
            test::scratchDatabase(languagePath(), statements);
        }
        const QByteArray shipped = bytesOf(programMeta());
        const QByteArray languageFile = bytesOf(languagePath());
        const QStringList files = QDir(env->dataDir.path()).entryList(QDir::Files);

        std::unique_ptr<LanguageFile> file;
        const int opening = test::errorNumberOf([&] { file = std::make_unique<LanguageFile>(languagePath()); });
        QCOMPARE(opening != 0, outcome == "refused");
        if (file) {
            const auto offered = file->offered(*session->metaDB);
            QCOMPARE(offered.empty(), outcome == "nothing offered");
            if (!offered.empty())
                QVERIFY(test::errorNumberOf([&] { LanguageImport(*session).run(*file, offered); }) != 0);
        }
        QCOMPARE(bytesOf(programMeta()), shipped);
        QCOMPARE(bytesOf(languagePath()), languageFile);
        QCOMPARE(QDir(env->dataDir.path()).entryList(QDir::Files), files);
    }

    // A failure in the middle of the rows or just before the new file takes
    // the old one's place leaves the metadata database in use exactly as it
    // was, whether that is the shipped file or the user's copy.
    void failedImportLeavesMetadataAsBefore_data() {
        QTest::addColumn<bool>("userCopy");
        QTest::addColumn<QString>("failure");  // "row": after 5 rows; "trigger": of the metadata; "replace"
        for (bool userCopy : {false, true})
            for (const char* failure : {"row", "trigger", "replace"})
                QTest::addRow("%s, %s", userCopy ? "user copy" : "shipped", failure) << userCopy << QString(failure);
    }
    void failedImportLeavesMetadataAsBefore() {
        QFETCH(bool, userCopy);
        QFETCH(QString, failure);
        makeMetadata();
        makeLanguageFile();
        if (userCopy) import({3});
        const QString inUse = session->metaDB->path();
        QCOMPARE(inUse, userCopy ? userMeta() : programMeta());
        if (failure == "trigger") {
            session.reset();
            Database::open(inUse, Database::Mode::ReadWrite)
                ->exec("CREATE TRIGGER fail AFTER UPDATE ON LanguageName WHEN NEW.LangID = 1 AND NEW.LangValid = 1 "
                       "BEGIN SELECT RAISE(ABORT, 'injected'); END");
            openSession();
        }
        const QByteArray before = bytesOf(inUse);
        const QStringList files = QDir(env->dataDir.path()).entryList(QDir::Files);

        int rows = 0;
        const int error = test::errorNumberOf([&] {
            import({1}, [&](LanguageImport& run) {
                run.progress = [&](int done, int) {
                    rows = done;
                    if (failure == "row" && done == 5) throw Error(err::DatabaseError, "injected");
                };
                run.beforeReplace = [&] {
                    if (failure == "replace") throw Error(err::PathAccess, "injected");
                };
            });
        });
        QVERIFY(error != 0);
        QCOMPARE(rows, failure == "row" ? 5 : int(Texts.size()));
        QCOMPARE(bytesOf(inUse), before);
        QCOMPARE(QDir(env->dataDir.path()).entryList(QDir::Files), files);
        QCOMPARE(session->metaDB->path(), inUse);
        QCOMPARE(session->metaDB->scalar("SELECT Language0 FROM Resource WHERE RESID = 200").toString(),
                 QString("Don't save"));
    }

    // A run stopped inside the import leaves the copy it was making, with
    // its journal; the next start removes both and starts on the metadata
    // as it was.
    void whatAStoppedImportLeftGoesAtTheNextStart() {
        makeShippedLanguageFile();
        openSession();
        QTemporaryDir left;
        const int error = test::errorNumberOf([&] {
            import({1}, [&](LanguageImport& run) {
                run.progress = [&](int done, int) {
                    if (done != 5) return;
                    test::copyFiles(env->dataDir.path(), left.path());
                    throw Error(err::DatabaseError, "stopped");
                };
            });
        });
        QCOMPARE(error, int(err::DatabaseError));
        QCOMPARE(QDir(left.path()).entryList({"WXA_Data.dat*"}, QDir::Files).size(), 2);  // the copy, its journal

        test::TestEnv next;
        test::copyFiles(left.path(), next.dataDir.path());
        shell::App started(next.paths(), next.prompts, next.clock);
        auto w = test::startedMainWindow(started);
        QVERIFY(w);
        QCOMPARE(QDir(next.dataDir.path()).entryList({"WXA_Data.dat*"}, QDir::Files), QStringList());
        QCOMPARE(started.session.metaDB->path(), QDir(next.paths().programDir).filePath(files::Metadata));
    }

    // The window lists what the file offers; the ticked language is
    // imported, the menu offers it at once, and switching to it shows its
    // texts, which until then stay as they were.
    void importWindowImportsAndSwitchFollows() {
        startMainWindow();
        makeShippedLanguageFile();
        const QByteArray shipped = bytesOf(programMeta());
        QVERIFY(!win->menuItem("mnuLangName(1)")->isVisible());

        importThroughWindow(languagePath(), [&](shell::LangUpdateDialog* d) {
            QCOMPARE(d->windowTitle(), baseText(2451));
            QCOMPARE(d->findChild<QLabel*>("Label2")->text(), baseText(2999));
            QCOMPARE(d->importButton()->text(), baseText(2652));
            QCOMPARE(d->cancelButton()->text(), baseText(2595));
            QVERIFY(!d->progressFrame()->isVisible());
            QCOMPARE(d->languageList()->count(), 1);
            QCOMPARE(d->languageList()->item(0)->text(), QString("De&utsch <i>"));
            d->languageList()->item(0)->setCheckState(Qt::Checked);
            test::windowShot(*d, "langupdate");
            d->importButton()->click();
            QCOMPARE(d->progressBar()->value(), d->progressBar()->maximum());
            QCOMPARE(d->progressLabel()->text(), baseText(2449) + "De&utsch <i>");
            QCOMPARE(d->progressLabel()->textFormat(), Qt::PlainText);
        });
        const FileDialog& dialog = env->prompts.fileDialogs.front();
        QCOMPARE(dialog.title, baseText(2401));
        QCOMPARE(dialog.fileName, QString("WXALang.Dat"));
        QCOMPARE(dialog.directory, env->programDir.path());
        QCOMPARE(env->prompts.shownIds(), (QList<QList<int>>{{2446, 3840}, {2446, 2450}}));
        // The list kept is named by the texts the user knows it by, not by its number.
        QStringList listTexts;
        for (const QString& entry : baseText(2).split(',')) listTexts << entry.section('=', 1);
        QCOMPARE(env->prompts.shown.front().message.text,
                 baseText(3840) + "\rDe&utsch <i>:\r    " + listTexts.join(" / "));
        QCOMPARE(env->prompts.shown.front().message.icon, Icon::Exclamation);
        QCOMPARE(bytesOf(programMeta()), shipped);
        QCOMPARE(app->session.metaDB->path(), userMeta());

        QAction* item = win->menuItem("mnuLangName(1)");
        QVERIFY(item->isVisible());
        QCOMPARE(item->text(), QString("De&utsch <i>"));
        QCOMPARE(app->session.text(3110), baseText(3110));

        env->prompts.shown.clear();
        item->trigger();
        QCOMPARE(env->prompts.shownIds(), (QList<QList<int>>{{2938, 2939}}));
        QCOMPARE(app->session.lang.currentLangId(), 1);
        QCOMPARE(win->menuItem("mnuImportLang")->text(), "Ü " + baseText(3110));
        const QString firstText = baseText(1).section(',', 0, 0).section('=', 1);
        QCOMPARE(app->session.valueLists.list(1).textByPos.item("1"), firstText.toUpper());
        QCOMPARE(app->session.text(2), baseText(2));
    }

    // A language numbered above 9 is imported and offered like any other
    // when the metadata database has a row for it; the languages the file
    // marks valid but that cannot be taken are each named with the reason.
    void languagesBeyondTheMenu() {
        makeMetadata();
        session.reset();
        Database::open(programMeta(), Database::Mode::ReadWrite)
            ->exec("INSERT INTO LanguageName VALUES (12, NULL, 0)");
        openSession();
        makeLanguageFile({"ALTER TABLE Resource ADD COLUMN Language12 LONGTEXT",
                          "UPDATE Resource SET Language12 = 'zw ' || Language0",
                          "INSERT INTO LanguageName VALUES (3, 'Drei again', 1)",
                          "INSERT INTO LanguageName VALUES (13, 'Thirteen', 1)",
                          "INSERT INTO LanguageName VALUES (1.5, 'One and a half', 1)",
                          "INSERT INTO LanguageName VALUES ('1; DROP TABLE Resource', 'Text', 1)",
                          "INSERT INTO LanguageName VALUES (1e12, 'Huge', 1)"});
        using Why = shell::RefusedLanguage::Why;
        {
            LanguageFile file(languagePath());
            const shell::FileLanguages languages = file.languages(*session->metaDB);
            std::vector<std::pair<int, QString>> offered;
            for (const OfferedLanguage& l : languages.offered) offered.emplace_back(l.id, l.name);
            QCOMPARE(offered, (std::vector<std::pair<int, QString>>{{12, "Twelve"}, {1, "Fran'çais <b>1</b>"}, {3, "Drei"}}));
            QStringList refused;
            for (const auto& l : languages.refused)
                refused << QString("%1 %2 %3").arg(l.name, l.number).arg(int(l.why));
            QCOMPARE(refused, (QStringList{QString("Drei again 3 %1").arg(int(Why::NumberRepeated)),
                                           QString("Thirteen 13 %1").arg(int(Why::NoMetadataRow)),
                                           QString("One and a half 1.5 %1").arg(int(Why::NoLanguageNumber)),
                                           QString("Text 1; DROP TABLE Resource %1").arg(int(Why::NoLanguageNumber)),
                                           QString("Huge 1000000000000 %1").arg(int(Why::NoLanguageNumber))}));
        }
        import({12});
        QCOMPARE(metaValue("SELECT Language12 FROM Resource WHERE RESID = 200").toString(), QString("zw Don't save"));
        QCOMPARE(metaValue("SELECT Language12 FROM Resource WHERE RESID = 204").toString(), QString(""));
        QCOMPARE(metaValue("SELECT group_concat(LangID) FROM LanguageName WHERE LangValid <> 0").toString(),
                 QString("0,12"));
        QCOMPARE(metaValue("SELECT LangName FROM LanguageName WHERE LangID = 12").toString(), QString("Twelve"));
    }

    // Through the window: the languages that cannot be taken are named when
    // the file is opened; one above 9 is imported, and the user is told that
    // the language menu does not offer it.
    void importWindowBeyondTheMenu() {
        Database::open(programMeta(), Database::Mode::ReadWrite)->exec("INSERT INTO LanguageName VALUES (12, NULL, 0)");
        startMainWindow();
        makeShippedLanguageFile();
        {
            auto db = Database::open(languagePath(), Database::Mode::ReadWrite);
            db->exec("ALTER TABLE Resource ADD COLUMN Language12 LONGTEXT");
            db->exec("UPDATE Resource SET Language12 = CASE WHEN RESID BETWEEN 1 AND 155 THEN Language0 "
                     "ELSE 'Z ' || Language0 END");
            db->exec("UPDATE LanguageName SET LangName = 'Zwölf', LangValid = 1 WHERE LangID = 12");  // a copy of the metadata
            db->exec("INSERT INTO LanguageName VALUES (13, 'Dreizehn', 1)");
        }
        importThroughWindow(languagePath(), [&](shell::LangUpdateDialog* d) {
            QCOMPARE(env->prompts.shownIds(), (QList<QList<int>>{{2402, 3841, 3843}}));
            QCOMPARE(env->prompts.shown.front().message.text,
                     baseText(3841) + "\r    Dreizehn (13): " + baseText(3843));
            QCOMPARE(env->prompts.shown.front().message.icon, Icon::Exclamation);
            env->prompts.shown.clear();
            QCOMPARE(d->languageList()->count(), 2);
            QCOMPARE(d->languageList()->item(0)->text(), QString("De&utsch <i>"));
            QCOMPARE(d->languageList()->item(1)->text(), QString("Zwölf"));
            d->languageList()->item(1)->setCheckState(Qt::Checked);
            test::windowShot(*d, "langupdate-beyond-menu");
            d->importButton()->click();
        });
        QCOMPARE(env->prompts.shownIds(), (QList<QList<int>>{{2446, 2450, 3845}}));
        QCOMPARE(env->prompts.shown.front().message.text, baseText(2450) + "\r" + baseText(3845) + "\r    Zwölf");
        QCOMPARE(metaValue("SELECT group_concat(LangID) FROM LanguageName WHERE LangValid <> 0").toString(),
                 QString("0,12"));
        QCOMPARE(metaValue("SELECT Language12 FROM Resource WHERE RESID = 3110").toString(), "Z " + baseText(3110));
        for (int i = 1; i <= 9; ++i) QVERIFY(!win->menuItem(QString("mnuLangName(%1)").arg(i))->isVisible());
        QVERIFY(win->menuItem("mnuLangName(0)")->isVisible());
    }

    // Cancel, a missing file, a file that offers nothing or is no database,
    // nothing ticked and a failed import: each says so (or nothing, for a
    // cancel), and the metadata database and the menu stay as they were.
    void importWindowRefusals() {
        startMainWindow();
        const QByteArray shipped = bytesOf(programMeta());
        const auto shown = [&] {
            const QList<QList<int>> ids = env->prompts.shownIds();
            env->prompts.shown.clear();
            return ids;
        };
        importThroughWindow(std::nullopt, {});
        QCOMPARE(shown(), QList<QList<int>>{});

        env->prompts.choose(QDir(env->programDir.path()).filePath("WXALang.Dat"));  // not there
        importThroughWindow(std::nullopt, {});
        QCOMPARE(shown(), (QList<QList<int>>{{2402, 2403}}));

        test::scratchDatabase(languagePath(), LanguageFileTables + QStringList{
            "INSERT INTO LanguageName VALUES (12, 'Twelve', 1)"});
        importThroughWindow(languagePath(), {});
        QCOMPARE(shown(), (QList<QList<int>>{{2402, 2452, 3841, 3843}}));

        // A file of another kind is the user's mistake: said plainly, and
        // another file asked for (here the dialog is cancelled).
        test::scratchDatabase(languagePath(), {"CREATE VIEW LanguageName AS SELECT 1 AS LangID"});
        const QString notes = QDir(env->programDir.path()).filePath("notes.Dat");
        QFile text(notes);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write(QByteArray("WXALang notes\r\n").repeated(300));
        text.close();
        for (const QString& wrong : {languagePath(), notes}) {
            env->prompts.fileDialogs.clear();
            importThroughWindow(wrong, {});
            QCOMPARE(shown(), (QList<QList<int>>{{2402, 3945, 3946}}));
            QCOMPARE(env->prompts.fileDialogs.size(), 2);
            QVERIFY(!QFile::exists(QDir(env->dataDir.path()).filePath(files::ErrorLog)));
        }

        makeShippedLanguageFile();
        importThroughWindow(languagePath(), [&](shell::LangUpdateDialog* d) {
            d->importButton()->click();
            QCOMPARE(shown(), (QList<QList<int>>{{2446, 2447, 2448}}));
            QVERIFY(d->isVisible());
            d->languageList()->item(0)->setCheckState(Qt::Checked);
            d->beforeReplace = [] { throw Error(err::PathAccess, "injected"); };
            d->importButton()->click();
            QVERIFY(!d->isVisible());
        });
        QCOMPARE(shown(), (QList<QList<int>>{{2863, 2860, 2861, 2862}}));
        QVERIFY(!win->menuItem("mnuLangName(1)")->isVisible());
        QCOMPARE(bytesOf(programMeta()), shipped);
        QVERIFY(!QFile::exists(userMeta()));
        QCOMPARE(app->session.metaDB->path(), programMeta());
    }

    // A language file that cannot be read is said to be so, and another
    // file is asked for.
    void unreadableLanguageFile() {
        const QString locked = test::unreadableFile(env->programDir.path());
        if (locked.isEmpty()) QSKIP("this system has no file that the administrator cannot read");
        startMainWindow();
        importThroughWindow(locked, {});
        QCOMPARE(env->prompts.shownIds(), (QList<QList<int>>{{2402, 3707}}));
        QCOMPARE(env->prompts.shown.front().message.text, locked + app->session.text(3707));
        QCOMPARE(env->prompts.fileDialogs.size(), 2);
    }

    // A language the file marks valid but cannot give is named with the
    // reason as soon as the file is opened, and is not in the list to be
    // ticked; the languages beside it are offered as ever. The user's
    // metadata database and the error log stay as they were.
    void damagedLanguageNamedWhenFileOpens_data() {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("refused");  // the line that names language 3
        QTest::addColumn<int>("reason");
        const QString names = LanguageFileTables.first();
        const QString one = "INSERT INTO LanguageName VALUES (1, 'One', 1)";
        QTest::newRow("no column for the language")
            << QStringList{names, "CREATE TABLE Resource (RESID LONG, Language0 LONGTEXT, Language1 LONGTEXT)", one,
                           "INSERT INTO LanguageName VALUES (3, 'Drei', 1)"}
            << "    Drei (3): " << 3846;
        QTest::newRow("its column is another language's")
            << QStringList{names, "CREATE TABLE Resource (Language0 LONGTEXT, Language1 LONGTEXT, Language33 LONGTEXT)",
                           "INSERT INTO LanguageName VALUES (3.0, 'Drei', 1)", one}
            << "    Drei (3): " << 3846;
        QTest::newRow("no name") << (LanguageFileTables + QStringList{one, "INSERT INTO LanguageName VALUES (3, NULL, 1)"})
                                 << "    (3): " << 3847;
        QTest::newRow("blanks for a name")
            << (LanguageFileTables + QStringList{one, "INSERT INTO LanguageName VALUES (3, '   ', 1)"}) << "    (3): "
            << 3847;
    }
    void damagedLanguageNamedWhenFileOpens() {
        QFETCH(QStringList, statements);
        QFETCH(QString, refused);
        QFETCH(int, reason);
        QVERIFY(QFile::copy(programMeta(), userMeta()));  // languages were imported before
        startMainWindow();
        const QByteArray before = bytesOf(userMeta());
        QCOMPARE(app->session.metaDB->path(), userMeta());
        test::scratchDatabase(languagePath(), statements);
        importThroughWindow(languagePath(), [&](shell::LangUpdateDialog* d) {
            QCOMPARE(env->prompts.shownIds(), (QList<QList<int>>{{2402, 3841, reason}}));
            const QString column = reason == 3846 ? QString("Language3.") : QString();
            QCOMPARE(env->prompts.shown.front().message.text, baseText(3841) + "\r" + refused + baseText(reason) + column);
            QCOMPARE(env->prompts.shown.front().message.icon, Icon::Exclamation);
            QListWidget* list = d->languageList();
            QCOMPARE(list->count(), 1);
            QCOMPARE(list->item(0)->text(), QString("One"));
            QCOMPARE(list->item(0)->data(Qt::UserRole).toInt(), 1);
            QVERIFY(list->item(0)->flags() & Qt::ItemIsUserCheckable);
            test::windowShot(*d, "langupdate-refused");
            QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
        });
        QCOMPARE(env->prompts.shown.size(), 1);
        QCOMPARE(bytesOf(userMeta()), before);
        QVERIFY(!QFile::exists(QDir(env->dataDir.path()).filePath(files::ErrorLog)));
    }

    void sameStoredValues_data() {
        QTest::addColumn<QString>("translated");
        QTest::addColumn<bool>("same");
        QTest::newRow("texts only") << "0=Aus,1=Ein" << true;
        QTest::newRow("blanks") << " 0=Aus , 1=Ein " << true;
        QTest::newRow("order") << "1=Ein,0=Aus" << false;
        QTest::newRow("one more") << "0=Aus,1=Ein,2=Zwei" << false;
        QTest::newRow("one less") << "0=Aus" << false;
        QTest::newRow("repeated text") << "0=Aus,1=aus" << false;
        QTest::newRow("no pairs") << "Aus, Ein" << false;
    }
    void sameStoredValues() {
        QFETCH(QString, translated);
        QFETCH(bool, same);
        QCOMPARE(shell::sameStoredValues("0=Off,1=On", translated), same);
    }
};

QTEST_MAIN(TestLanguageImport)
#include "tst_languageimport.moc"
