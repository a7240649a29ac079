#include "FileFaults.h"
#include "TestEnv.h"
#include "shell/MainWindow.h"
#include "shell/SiteFiles.h"
#include "shell/SiteWindow.h"
#include "shell/Startup.h"

#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace wxa;
using shell::App;
using shell::MainWindow;

using FileCommand = void (MainWindow::*)();
Q_DECLARE_METATYPE(FileCommand)

namespace {

const QString EditTable = QStringLiteral("TstEdit");

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An edit as a programming form makes it: a value in the working copy, and
// the commit that marks the site edited.
void edit(core::Session& s, const QString& value) {
    s.siteDB->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (v TEXT)").arg(EditTable));
    s.siteDB->exec(QStringLiteral("DELETE FROM %1").arg(EditTable));
    s.siteDB->exec(QStringLiteral("INSERT INTO %1 VALUES (?)").arg(EditTable), {value});
    s.markSiteEdited();
}

// A file of these bytes, as another program or a crash leaves it.
void put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

QString editIn(Database& db) { return db.scalar(QStringLiteral("SELECT v FROM %1").arg(EditTable)).toString(); }

QString editIn(const QString& path) {
    auto db = Database::open(path, Database::Mode::ReadOnly);
    return editIn(*db);
}

// The re-initialisation steps of the program, each recording its name as it
// runs; one step may be made to fail with a given error.
class RecordingSteps final : public shell::AppReinitSteps {
public:
    using AppReinitSteps::AppReinitSteps;

    QStringList ran;
    QString failing;
    int failure = 0;
    qsizetype stationCodesAtPanel = -1;
    qsizetype psCodesAtPanel = -1;

// Each step records its name, then fails or runs the program's own step.
#define RECORDED(name) \
    void name() override { step(#name, [this] { AppReinitSteps::name(); }); }
    RECORDED(initialiseForCountry)
    RECORDED(loadFormDef)
    RECORDED(setCountryMenus)
    RECORDED(initialisePhoneTypes)
    RECORDED(initialiseDILCollection)
    RECORDED(initialiseFlexButtons)
    RECORDED(initialiseFlexNumCollections)
#undef RECORDED
    void updateSystemStatusPanel() override {
        stationCodesAtPanel = app_.session.stationKeyExclCol.count();
        psCodesAtPanel = app_.session.psKeyCodesCol.count();
        step("updateSystemStatusPanel", [this] { AppReinitSteps::updateSystemStatusPanel(); });
    }

private:
    template <typename F>
    void step(const char* name, F&& own) {
        ran << QLatin1String(name);
        if (failing == QLatin1String(name)) throw Error(failure, QStringLiteral("injected"));
        own();
    }
};

class NoWindow final : public shell::SiteWindow {
public:
    void setCaption(const QString&) override {}
    QStringList loadedForms() override { return {}; }
    void enableMenus(bool) override {}
    void setCountryMenus() override {}
    void updateSystemStatusPanel() override {}
};

const QStringList StepOrder{"initialiseForCountry",    "loadFormDef",           "setCountryMenus",
                            "initialisePhoneTypes",    "initialiseDILCollection", "initialiseFlexButtons",
                            "initialiseFlexNumCollections", "updateSystemStatusPanel"};

}  // namespace

class TestSiteFiles : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnv> env;
    std::unique_ptr<QTemporaryDir> sites;  // the user's folder of site files
    std::unique_ptr<App> app;
    std::unique_ptr<MainWindow> win;

    core::Session& s() { return app->session; }
    QString general(const QString& key) { return s().settings.get("General", key); }
    QString workingCopy() const { return QDir(env->dataDir.path()).filePath(files::WorkingCopy); }
    QString site(const QString& name) const { return QDir(sites->path()).filePath(name); }
    QString caption(int state, const QString& name = {}) { return s().text(2675) + s().text(2669 + state) + name; }

    // The program started, as the next run: what its start told is in prompts.shown.
    void restart() {
        win.reset();
        app.reset();
        env->prompts.shown.clear();
        app = std::make_unique<App>(env->paths(), env->prompts, env->clock);
        win = std::make_unique<MainWindow>(*app);
        QVERIFY(win->initialise());
        win->load();
    }
    void start() {
        restart();
        env->prompts.shown.clear();
    }

    // A site file made from the template (or another the program ships), changed by sql.
    QString siteFileFrom(const QString& name, const QString& sql, const QString& templateFile = files::Template) {
        const QString path = site(name);
        QFile::copy(test::TestEnv::builtProgramDir() + "/" + templateFile, path);
        QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        auto db = Database::open(path, Database::Mode::ReadWrite);
        if (!sql.isEmpty()) db->exec(sql);
        return path;
    }

    // A new site, edited and saved as shop.Vdb, then edited again.
    QString savedAndEditedAgain() {
        win->fileNew();
        edit(s(), "saved");
        env->prompts.choose(site("shop.Vdb"));
        win->fileSaveAs();
        edit(s(), "unsaved");
        env->prompts.shown.clear();
        return site("shop.Vdb");
    }

private slots:
    void init() {
        env = std::make_unique<test::TestEnv>();
        sites = std::make_unique<QTemporaryDir>();
    }
    void cleanup() {
        win.reset();
        app.reset();
    }

    void newEditSaveAsOpenSave() {
        start();
        QCOMPARE(win->windowTitle(), caption(1));

        win->fileNew();
        QVERIFY(s().siteDBOpen);
        QVERIFY(!s().siteDBEdited);
        QCOMPARE(win->windowTitle(), caption(5));
        QCOMPARE(general("CurrentSiteName"), files::WorkingCopy);
        QCOMPARE(general("DBDataEdited"), QString("False"));
        QCOMPARE(app->flexButtons.rebuilds, 1);  // the site was re-initialised

        edit(s(), "first");
        QVERIFY(s().siteDBEdited);
        QCOMPARE(general("DBDataEdited"), QString("True"));

        // The first Save of a new site asks for a name.
        env->prompts.choose(site("shop.Vdb"));
        win->fileSave();
        QVERIFY(s().saveSucceeded);
        QVERIFY(!s().siteDBEdited);
        QCOMPARE(win->windowTitle(), caption(4, "shop.Vdb"));
        QCOMPARE(general("CurrentSitePath"), sites->path());
        QCOMPARE(editIn(site("shop.Vdb")), QString("first"));
        const FileDialog saveAs = env->prompts.fileDialogs.last();
        QVERIFY(saveAs.save);
        QCOMPARE(saveAs.title, s().text(2619));
        QCOMPARE(saveAs.fileName, QString("Untitled"));
        QCOMPARE(saveAs.filter, QString("Morv DataBase (*.Vdb)"));

        // Open takes another site with its own identity: one of country 3.
        const QString other = siteFileFrom("other.Vdb", {}, "WXA_Default3.Dat");
        const QByteArray opened = bytesOf(other);
        env->prompts.choose(other);
        win->fileOpen();
        QVERIFY(s().saveSucceeded);
        QCOMPARE(bytesOf(other), opened);
        QCOMPARE(env->prompts.fileDialogs.last().title, s().text(2618));
        QCOMPARE(s().site.country, 3);
        QCOMPARE(s().settings.get("Communication", "RS232CommSettings"), QString("9600,N,8,1"));
        QCOMPARE(win->windowTitle(), caption(4, "other.Vdb"));
        QCOMPARE(general("DBDataEdited"), QString("False"));  // the opened site has no unsaved edits

        // A plain Save writes to the open site's own file, without a dialog.
        edit(s(), "second");
        const qsizetype dialogs = env->prompts.fileDialogs.size();
        win->fileSave();
        QVERIFY(s().saveSucceeded);
        QCOMPARE(env->prompts.fileDialogs.size(), dialogs);
        QCOMPARE(env->prompts.shownIds().last(), (QList<int>{2396, 2632}));
        QCOMPARE(editIn(other), QString("second"));
        QCOMPARE(editIn(site("shop.Vdb")), QString("first"));
        QCOMPARE(QDir(sites->path()).entryList(QDir::Files), (QStringList{"other.Vdb", "shop.Vdb"}));
    }

    void mainCaption_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("text");
        QTest::addColumn<QString>("name");
        QTest::newRow("1 no site") << 1 << 2670 << "";
        QTest::newRow("2 interactive") << 2 << 2671 << "";
        QTest::newRow("3 unnamed") << 3 << 2672 << "";
        QTest::newRow("4 named") << 4 << 2673 << "shop.Vdb";
        QTest::newRow("5 new") << 5 << 2674 << "";
        QTest::newRow("out of range") << 7 << 2670 << "";
    }
    void mainCaption() {
        QFETCH(int, state);
        QFETCH(int, text);
        QFETCH(QString, name);
        start();
        s().settings.save("General", "CurrentSiteName", "shop.Vdb");
        s().siteState = state;
        QCOMPARE(shell::getMainCaption(s()), s().text(2675) + s().text(text) + name);
    }

    void recoveryAtStart_data() {
        QTest::addColumn<QString>("edited");  // "" leaves the setting unset
        QTest::addColumn<bool>("copyExists");
        QTest::addColumn<QString>("siteName");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("copyRemains");
        QTest::newRow("edited, unnamed") << "True" << true << "" << 3 << true;
        QTest::newRow("edited, named") << "True" << true << "shop.Vdb" << 4 << true;
        QTest::newRow("edited, no working copy") << "True" << false << "" << 1 << false;
        QTest::newRow("saved") << "False" << true << "" << 1 << false;
        // Settings that never said (lost, removed): the copy may hold the
        // only edits, and comes back.
        QTest::newRow("never set") << "" << true << "" << 3 << true;
        // "False" as a user may type it lets the copy go; nothing else does.
        QTest::newRow("saved, typed in small letters with blanks") << " false " << true << "" << 1 << false;
        QTest::newRow("a number") << "0" << true << "" << 3 << true;
    }
    void recoveryAtStart() {
        QFETCH(QString, edited);
        QFETCH(bool, copyExists);
        QFETCH(QString, siteName);
        QFETCH(int, state);
        Settings settings(QDir(env->dataDir.path()).filePath(files::Settings));
        if (!edited.isEmpty()) settings.save("General", "DBDataEdited", edited);
        if (!siteName.isEmpty()) {
            settings.save("General", "CurrentSiteName", siteName);
            settings.save("General", "CurrentSitePath", sites->path());
        }
        if (copyExists) {
            QVERIFY(QFile::copy(test::TestEnv::builtProgramDir() + "/" + files::Template, workingCopy()));
            QFile(workingCopy()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        app = std::make_unique<App>(env->paths(), env->prompts, env->clock);
        win = std::make_unique<MainWindow>(*app);
        QVERIFY(win->initialise());
        win->load();

        const bool recovered = state != 1;
        QCOMPARE(s().siteDBOpen, recovered);
        QCOMPARE(s().siteDBEdited, recovered);
        QCOMPARE(env->prompts.wasShown(2611), recovered);
        QCOMPARE(win->windowTitle(), caption(state, siteName));
        QTEST(QFile::exists(workingCopy()), "copyRemains");
        if (state == 4) {  // a plain Save goes to the recovered site's folder
            win->fileSave();
            QVERIFY(QFile::exists(site(siteName)));
        }
    }

    // The edited flag says whether the working copy holds edits no site
    // file has. Once a save has put them in a file, or the user gave them
    // up at Exit, the program stopping there leaves a start that tells no
    // story of unsaved changes and offers nothing back.
    void theEditedFlagGoesWithTheEdits_data() {
        QTest::addColumn<QString>("item");
        QTest::newRow("File > Save") << "mnuSave";
        QTest::newRow("File > Save As") << "mnusaveas";
        QTest::newRow("File > Exit, the edits given up") << "mnuExit";
    }
    void theEditedFlagGoesWithTheEdits() {
        QFETCH(QString, item);
        start();
        win->show();
        savedAndEditedAgain();
        QCOMPARE(general("DBDataEdited"), QString("True"));
        env->prompts.choose(site("other.Vdb"));  // Save As
        env->prompts.answer(Answer::No);         // Exit: do not save the edits
        win->menuItem(item)->trigger();
        QCOMPARE(general("DBDataEdited"), QString("False"));

        // The process ends here; the next start.
        restart();
        QVERIFY(!env->prompts.wasShown(2612));
        QVERIFY(!s().siteDBOpen && !s().siteDBEdited);
        QCOMPARE(win->windowTitle(), caption(1));
        QVERIFY(!QFile::exists(workingCopy()));
        if (item != "mnuExit") QCOMPARE(editIn(site(item == "mnuSave" ? "shop.Vdb" : "other.Vdb")), QString("unsaved"));
    }

    // A working copy that cannot be reopened is said so and kept under a
    // name of its own; the start completes with no site, and the next start
    // finds nothing to recover.
    void aDamagedWorkingCopyIsSetAside_data() {
        QTest::addColumn<QString>("sql");         // a template changed by this, or else
        QTest::addColumn<QByteArray>("content");  // a file of these bytes
        QTest::newRow("not a database") << "" << QByteArray("KELB site notes\r\n").repeated(300);
        QTest::newRow("empty file") << "" << QByteArray();
        QTest::newRow("no RZInfo") << "DROP TABLE RZInfo" << QByteArray();
        QTest::newRow("no such system") << "UPDATE RZInfo SET RZISYS = 7" << QByteArray();
        QTest::newRow("a table of its identity missing") << "DROP TABLE Extensions" << QByteArray();
    }
    void aDamagedWorkingCopyIsSetAside() {
        QFETCH(QString, sql);
        QFETCH(QByteArray, content);
        if (!sql.isEmpty()) {
            QVERIFY(QFile::rename(siteFileFrom("damaged.Vdb", sql), workingCopy()));
        } else {
            QFile f(workingCopy());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        const QByteArray before = bytesOf(workingCopy());
        const QString kept = QDir(env->dataDir.path()).filePath("WXA_Temp-damaged.dat");
        QFile older(kept);  // set aside at an earlier start: kept as well
        QVERIFY(older.open(QIODevice::WriteOnly));
        older.write("older");
        older.close();
        Settings(QDir(env->dataDir.path()).filePath(files::Settings)).save("General", "DBDataEdited", "True");

        app = std::make_unique<App>(env->paths(), env->prompts, env->clock);
        win = std::make_unique<MainWindow>(*app);
        QVERIFY(win->initialise());
        win->load();
        QCOMPARE(env->prompts.shownIds(), (QList<QList<int>>{{2611, 3940, 3941, 3943}}));
        QVERIFY(env->prompts.shown.front().message.text.contains("WXA_Temp-damaged-2.dat"));
        QCOMPARE(bytesOf(QDir(env->dataDir.path()).filePath("WXA_Temp-damaged-2.dat")), before);
        QCOMPARE(bytesOf(kept), QByteArray("older"));
        QVERIFY(!QFile::exists(workingCopy()));
        // The start completed, with no site.
        QVERIFY(!s().siteDBOpen && !s().siteDB && !s().siteDBEdited);
        QCOMPARE(win->windowTitle(), caption(1));
        QCOMPARE(win->statusPanelText(2), s().text(2943).toUpper());
        QVERIFY(!win->banner());
        for (const char* item : {"mnuExtns", "mnuSave", "mnusaveas"}) QVERIFY2(!win->menuItem(item)->isEnabled(), item);
        QVERIFY(win->menuItem("mnuNew")->isEnabled());

        win.reset();
        app = std::make_unique<App>(env->paths(), env->prompts, env->clock);
        win = std::make_unique<MainWindow>(*app);
        env->prompts.shown.clear();
        QVERIFY(win->initialise());
        win->load();
        QCOMPARE(env->prompts.shownIds(), QList<QList<int>>{});
        QVERIFY(!s().siteDBOpen);
    }

    // The working copy keeps its last commits in a log beside its file. After
    // a crash the log holds a commit the file lacks: a start that recovers
    // the copy takes it in; one that discards the copy discards the log too,
    // so no later working copy is given its pages; a copy that cannot be
    // reopened is set aside together with its log, or where the log cannot
    // move, both stay where they are.
    void commitsStillInTheLog_data() {
        QTest::addColumn<QString>("edited");
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<bool>("logBlocked");  // a folder holds the kept copy's log name
        QTest::newRow("recovered") << "True" << false << false;
        QTest::newRow("discarded") << "False" << false << false;
        QTest::newRow("set aside") << "True" << true << false;
        QTest::newRow("set aside, the log cannot move") << "True" << true << true;
    }
    void commitsStillInTheLog() {
        QFETCH(QString, edited);
        QFETCH(bool, damaged);
        QFETCH(bool, logBlocked);
        const QString log = workingCopy() + "-wal";
        QVERIFY(QFile::rename(siteFileFrom("crashed.Vdb", "CREATE TABLE TstEdit (v TEXT)"), workingCopy()));
        QByteArray file, logged;
        {
            auto db = Database::open(workingCopy(), Database::Mode::WorkingCopy);
            db->exec("INSERT INTO TstEdit VALUES ('in the file')");
            db->exec("PRAGMA wal_checkpoint(TRUNCATE)");
            file = bytesOf(workingCopy());
            db->exec("UPDATE TstEdit SET v = 'in the log'");
            logged = bytesOf(log);
        }
        QVERIFY(!logged.isEmpty());
        QVERIFY(!QFile::exists(log));  // a clean close leaves no log
        put(workingCopy(), damaged ? QByteArray("KELB site notes\r\n").repeated(300) : file);
        put(log, logged);
        const QString kept = QDir(env->dataDir.path()).filePath("WXA_Temp-damaged.dat");
        if (logBlocked) {
            QVERIFY(QDir().mkpath(kept + "-wal"));
            put(kept + "-wal/notes.txt", "not a log");
        }
        Settings(QDir(env->dataDir.path()).filePath(files::Settings)).save("General", "DBDataEdited", edited);

        app = std::make_unique<App>(env->paths(), env->prompts, env->clock);
        win = std::make_unique<MainWindow>(*app);
        QVERIFY(win->initialise());
        win->load();
        if (logBlocked) {
            QCOMPARE(env->prompts.shownIds(), (QList<QList<int>>{{2611, 3940, 3942, 3955}}));
            QCOMPARE(bytesOf(log), logged);
            QVERIFY(QFile::exists(workingCopy()));
            QVERIFY(QDir(kept + "-wal").removeRecursively());  // New then sets both aside
        } else if (damaged) {
            QCOMPARE(env->prompts.shownIds(), (QList<QList<int>>{{2611, 3940, 3941, 3943}}));
            QCOMPARE(bytesOf(kept + "-wal"), logged);
            QVERIFY(!QFile::exists(log));
        } else if (edited == "True") {
            QVERIFY(s().siteDBOpen);
            QCOMPARE(editIn(*s().siteDB), QString("in the log"));
            env->prompts.answer(Answer::No);  // the recovered edits are not saved
        } else {
            QVERIFY(!QFile::exists(workingCopy()) && !QFile::exists(log));
        }
        win->fileNew();
        QVERIFY(s().siteDBOpen);
        QVERIFY(!s().siteDB->hasTable(EditTable));
        QCOMPARE(s().siteDB->scalar("PRAGMA quick_check").toString(), QString("ok"));
    }

    // A working copy that can be neither reopened nor set aside stays under
    // its name, as the message says, and the settings go on describing it
    // as holding unsaved edits: no start and no Exit removes it, and New and
    // Open set it aside first, or change nothing while it cannot be moved.
    void aCopyThatCannotBeSetAsideStays_data() {
        QTest::addColumn<QString>("then");
        QTest::newRow("the next start") << "start";
        QTest::newRow("Exit, then the next start") << "exit";
        QTest::newRow("New") << "new";
        QTest::newRow("Open") << "open";
    }
    void aCopyThatCannotBeSetAsideStays() {
        QFETCH(QString, then);
        const QByteArray copy = QByteArray("KELB site notes\r\n").repeated(300), log("not the engine's log");
        put(workingCopy(), copy);
        put(workingCopy() + "-wal", log);
        const QString kept = QDir(env->dataDir.path()).filePath("WXA_Temp-damaged.dat");
        QVERIFY(QDir().mkpath(kept + "-wal"));  // the name its log would take is a folder's
        const QString ini = QDir(env->dataDir.path()).filePath(files::Settings);
        Settings(ini).save("General", "DBDataEdited", "True");
        const QList<int> stays{2611, 3940, 3942, 3955};
        const auto startAgain = [&] {
            restart();
            QCOMPARE(env->prompts.shownIds(), QList<QList<int>>{stays});
            QVERIFY(env->prompts.shown.front().message.text.contains(workingCopy()));
        };
        const auto untouched = [&] {
            QCOMPARE(bytesOf(workingCopy()), copy);
            QCOMPARE(bytesOf(workingCopy() + "-wal"), log);
            QCOMPARE(Settings(ini).get("General", "DBDataEdited"), QString("True"));
        };
        startAgain();
        untouched();
        QVERIFY(!s().siteDBOpen);

        if (then == "start") {
            startAgain();
            untouched();
            return;
        }
        if (then == "exit") {
            win->show();
            win->menuItem("mnuExit")->trigger();
            QVERIFY(win->exitAccepted());
            untouched();
            startAgain();
            untouched();
            return;
        }
        const QString other = siteFileFrom("other.Vdb", {});
        const auto command = [&] {
            env->prompts.shown.clear();
            if (then == "new") return win->fileNew();
            env->prompts.choose(other);
            win->fileOpen();
        };
        command();
        QCOMPARE(env->prompts.shownIds(), (QList<QList<int>>{{2611, 3940, 3942, 3956}}));
        QVERIFY(env->prompts.fileDialogs.isEmpty());
        QVERIFY(!s().siteDBOpen);
        untouched();

        // Once it can move, it goes to a name of its own, and the user is told where.
        QVERIFY(QDir(kept + "-wal").removeRecursively());
        command();
        QCOMPARE(env->prompts.shownIds().value(0), (QList<int>{2611, 3940, 3941}));
        QVERIFY(env->prompts.shown.front().message.text.contains(kept));
        QVERIFY(s().siteDBOpen);
        QCOMPARE(win->windowTitle(), then == "new" ? caption(5) : caption(4, "other.Vdb"));
        QCOMPARE(bytesOf(kept), copy);
        QCOMPARE(bytesOf(kept + "-wal"), log);
        QCOMPARE(general("DBDataEdited"), QString("False"));
    }

    // A file that cannot be opened as a site is refused and stays as it was;
    // so does the site already open, with its unsaved edits, its identity
    // and its name. A site whose identity no metadata describes, or that
    // lacks a table or a column of that identity, is refused before anything
    // is replaced.
    void refusedOpenChangesNothing_data() {
        QTest::addColumn<QString>("sql");         // a template changed by this, or else
        QTest::addColumn<QByteArray>("content");  // a file of these bytes
        QTest::addColumn<QList<int>>("shown");
        const QList<int> version{2623, 2621, 2622}, identity{2623, 3953};
        QTest::newRow("another format version") << "UPDATE RZInfo SET RZIWXAVER = '1.07'" << QByteArray() << version;
        QTest::newRow("no RZInfo row") << "DELETE FROM RZInfo" << QByteArray() << version;
        QTest::newRow("not a database") << "" << QByteArray("KELB site notes\r\nnot a database\r\n").repeated(200) << version;
        QTest::newRow("empty file") << "" << QByteArray() << version;
        QTest::newRow("system 99") << "UPDATE RZInfo SET RZISYS = 99" << QByteArray() << identity;
        QTest::newRow("system 0") << "UPDATE RZInfo SET RZISYS = 0" << QByteArray() << identity;
        QTest::newRow("country 77") << "UPDATE RZInfo SET RZICON = 77" << QByteArray() << identity;
        QTest::newRow("country -5") << "UPDATE RZInfo SET RZICON = -5" << QByteArray() << identity;
        QTest::newRow("version 99") << "UPDATE RZInfo SET RZIVER = 99" << QByteArray() << identity;
        QTest::newRow("text identity") << "UPDATE RZInfo SET RZISYS = 'two'" << QByteArray() << identity;
        QTest::newRow("NULL identity") << "UPDATE RZInfo SET RZIVER = NULL" << QByteArray() << identity;
        QTest::newRow("a column of its identity missing") << "ALTER TABLE COLines DROP COLUMN COLCON" << QByteArray()
                                                          << identity;
        QTest::newRow("a table of its identity missing") << "DROP TABLE Extensions" << QByteArray() << identity;
    }
    void refusedOpenChangesNothing() {
        QFETCH(QString, sql);
        QFETCH(QByteArray, content);
        start();
        const QString shop = savedAndEditedAgain();
        const core::Identity identity = s().site;
        const QByteArray settings = bytesOf(s().settings.fileName());
        QString bad = site("bad.Vdb");
        if (!sql.isEmpty()) {
            bad = siteFileFrom("bad.Vdb", sql);
        } else {
            QFile f(bad);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        const QByteArray before = bytesOf(bad);
        const QStringList folder = QDir(sites->path()).entryList(QDir::Files | QDir::Hidden);

        env->prompts.answer(Answer::No);  // do not save the edits first
        env->prompts.choose(bad);
        win->fileOpen();

        QVERIFY(!s().saveSucceeded);
        QTEST(env->prompts.shownIds().last(), "shown");
        QCOMPARE(env->prompts.shown.last().message.icon, Icon::Critical);
        QVERIFY(env->prompts.shown.last().message.text.startsWith(bad));
        QCOMPARE(bytesOf(bad), before);
        QCOMPARE(QDir(sites->path()).entryList(QDir::Files | QDir::Hidden), folder);
        QVERIFY(s().siteDBEdited);
        QCOMPARE(editIn(*s().siteDB), QString("unsaved"));
        QCOMPARE(s().site, identity);
        QCOMPARE(bytesOf(s().settings.fileName()), settings);
        QCOMPARE(win->windowTitle(), caption(4, "shop.Vdb"));
        QStringList data = QDir(env->dataDir.path()).entryList(QDir::Files);
        data.removeAll(files::Settings);
        data.removeAll(files::InstanceLock);
        data.removeAll("Error.txt");
        QCOMPARE(data, (QStringList{files::WorkingCopy, files::WorkingCopy + "-shm", files::WorkingCopy + "-wal"}));
        win->fileSave();  // Save still writes the open site to its own file
        QCOMPARE(editIn(shop), QString("unsaved"));
    }

    // A site file another program left in write-ahead-log mode, with commits
    // still in its log: the open takes them in, and leaves nothing beside
    // the file, which stays byte for byte.
    void openingASiteInLogModeLeavesNothingBesideIt_data() {
        QTest::addColumn<bool>("withLog");
        QTest::newRow("its log gone") << false;
        QTest::newRow("commits in its log") << true;
    }
    void openingASiteInLogModeLeavesNothingBesideIt() {
        QFETCH(bool, withLog);
        start();
        const QString other = siteFileFrom("other.Vdb", "CREATE TABLE TstEdit (v TEXT)");
        QByteArray file, log;
        {
            auto db = Database::open(other, Database::Mode::WorkingCopy);
            db->exec("INSERT INTO TstEdit VALUES ('in the file')");
            db->exec("PRAGMA wal_checkpoint(TRUNCATE)");
            db->exec("UPDATE TstEdit SET v = 'in the log'");
            file = bytesOf(other);
            log = bytesOf(other + "-wal");
        }
        // As a crash of that program leaves it, or with the log's commits lost.
        put(other, file);
        if (withLog) put(other + "-wal", log);
        const QStringList folder = QDir(sites->path()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(folder.size(), withLog ? 2 : 1);

        env->prompts.choose(other);
        win->fileOpen();
        QVERIFY(s().saveSucceeded);
        QCOMPARE(editIn(*s().siteDB), QString(withLog ? "in the log" : "in the file"));
        QCOMPARE(QDir(sites->path()).entryList(QDir::Files | QDir::Hidden), folder);
        QCOMPARE(bytesOf(other), file);
        if (withLog) QCOMPARE(bytesOf(other + "-wal"), log);
        QVERIFY(!QFile::exists(workingCopy() + "2"));
    }

    // A failure after the new file is written and before it replaces the
    // old one leaves the old one: the site file for Save and Save As, the
    // working copy with its unsaved edits for Open and New.
    void failureBeforeTheReplaceKeepsTheOldFile_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QList<int>>("shown");
        QTest::newRow("Save") << "save" << QList<int>{2396, 3948, 3702, 3949};
        QTest::newRow("Save As over the site file") << "save as" << QList<int>{2619, 3948, 3702, 3949};
        QTest::newRow("Open") << "open" << QList<int>{2625, 2626, 2628};
        QTest::newRow("New") << "new" << QList<int>{2863, 2860, 2861, 2862};
    }
    void failureBeforeTheReplaceKeepsTheOldFile() {
        QFETCH(QString, command);
        start();
        const QString shop = savedAndEditedAgain();
        const QByteArray before = bytesOf(shop);
        win->siteFiles().beforeReplace = [] { throw Error(err::PathAccess, QStringLiteral("disk gone")); };

        bool completed = true;
        if (command == "save") {
            win->fileSave();
            completed = s().saveSucceeded;
        } else if (command == "save as") {
            env->prompts.choose(shop);
            env->prompts.answer(Answer::Yes);  // replace the existing file
            win->fileSaveAs();
            completed = s().saveSucceeded;
            env->prompts.shown.removeFirst();  // the replace question
        } else {
            env->prompts.answer(Answer::No);  // do not save the edits first
            if (command == "open") {
                env->prompts.choose(siteFileFrom("other.Vdb", {}));
                win->fileOpen();
                completed = s().saveSucceeded;
            } else {
                completed = win->siteFiles().newDB();
            }
            env->prompts.shown.removeFirst();  // the save question
        }

        QVERIFY(!completed);
        QTEST(env->prompts.shownIds().value(0), "shown");
        QCOMPARE(bytesOf(shop), before);
        QCOMPARE(editIn(shop), QString("saved"));
        QCOMPARE(QDir(sites->path()).entryList(QDir::Files | QDir::Hidden).filter("shop"), QStringList{"shop.Vdb"});
        QVERIFY(!QFile::exists(workingCopy() + "1"));
        QVERIFY(s().siteDBEdited);
        QCOMPARE(editIn(*s().siteDB), QString("unsaved"));
        QCOMPARE(win->windowTitle(), caption(4, "shop.Vdb"));
    }

    // The folder of the site file is gone: Save says so, the edits stay in
    // the working copy, and Save As writes them elsewhere.
    void saveToAFolderThatIsGone() {
        start();
        savedAndEditedAgain();
        QVERIFY(sites->remove());
        win->fileSave();
        QVERIFY(!s().saveSucceeded);
        QCOMPARE(env->prompts.shownIds(), (QList<QList<int>>{{2396, 3948, 3704, 3949}}));
        QVERIFY(env->prompts.shown.front().message.text.contains("shop.Vdb"));
        QVERIFY(s().siteDBEdited);
        QTemporaryDir elsewhere;
        env->prompts.choose(QDir(elsewhere.path()).filePath("shop.Vdb"));
        win->fileSaveAs();
        QVERIFY(s().saveSucceeded && !s().siteDBEdited);
        QCOMPARE(editIn(QDir(elsewhere.path()).filePath("shop.Vdb")), QString("unsaved"));
    }

    // A disk without room for the new file: the site file that was there
    // is unchanged, the edits stay in the working copy, and the message
    // says so and why, for Save and Save As alike.
    void aFullDiskKeepsTheOldFile_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QList<int>>("shown");
        QTest::newRow("Save") << "save" << QList<int>{2396, 3948, 3700, 3702, 3949};
        QTest::newRow("Save As over the site file") << "save as" << QList<int>{2619, 3948, 3700, 3702, 3949};
        QTest::newRow("Save As to a new file") << "save as new" << QList<int>{2619, 3948, 3700, 3949};
    }
    void aFullDiskKeepsTheOldFile() {
        QFETCH(QString, command);
        start();
        const QString shop = savedAndEditedAgain();
        const QByteArray before = bytesOf(shop);
        {
            test::DiskRoom room(100000 + 123);
            if (command == "save") {
                win->fileSave();
            } else {
                env->prompts.choose(command == "save as" ? shop : site("new.Vdb"));
                env->prompts.answer(Answer::Yes);  // replace the existing file
                win->fileSaveAs();
            }
        }
        QVERIFY(!s().saveSucceeded);
        QTEST(env->prompts.shownIds().last(), "shown");
        QCOMPARE(env->prompts.shown.last().message.icon, Icon::Exclamation);
        QCOMPARE(bytesOf(shop), before);
        QCOMPARE(QDir(sites->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"shop.Vdb"});
        QVERIFY(s().siteDBEdited);
        QCOMPARE(editIn(*s().siteDB), QString("unsaved"));
        QVERIFY(bytesOf(s().log.logPath()).contains("Error Code: "));
        // The site keeps its file, and its edits are still to be saved.
        QCOMPARE(general("CurrentSiteName"), QString("shop.Vdb"));
        QCOMPARE(general("DBDataEdited"), QString("True"));
        QCOMPARE(win->windowTitle(), caption(4, "shop.Vdb"));
    }

    // A data folder without room for the new working copy: New and Open
    // say so, and the site that was open stays open with its edits.
    void aFullDataFolderKeepsTheOpenSite_data() {
        QTest::addColumn<bool>("open");
        QTest::newRow("New") << false;
        QTest::newRow("Open") << true;
    }
    void aFullDataFolderKeepsTheOpenSite() {
        QFETCH(bool, open);
        start();
        savedAndEditedAgain();
        const QString other = siteFileFrom("other.Vdb", {});
        env->prompts.answer(Answer::No);  // do not save the edits first
        {
            test::DiskRoom room(100000 + 123);
            if (open) {
                env->prompts.choose(other);
                win->fileOpen();
            } else {
                QVERIFY(!win->siteFiles().newDB());
            }
        }
        QCOMPARE(env->prompts.shownIds().last(), (QList<int>{2625, 3705, 3700, 3706}));
        QVERIFY(env->prompts.shown.last().message.text.contains(env->dataDir.path()));
        QVERIFY(!QFile::exists(workingCopy() + "1"));
        QVERIFY(s().siteDBEdited);
        QCOMPARE(editIn(*s().siteDB), QString("unsaved"));
        QCOMPARE(win->windowTitle(), caption(4, "shop.Vdb"));
    }

    // A file the user may not read is said to be unreadable, not to be
    // some other kind of file.
    void anUnreadableSiteFileIsSaidSo() {
        const QString locked = test::unreadableFile(sites->path());
        if (locked.isEmpty()) QSKIP("this system has no file that the administrator cannot read");
        start();
        win->fileNew();
        env->prompts.shown.clear();
        env->prompts.choose(locked);
        win->fileOpen();
        QVERIFY(!s().saveSucceeded);
        QCOMPARE(env->prompts.shownIds(), (QList<QList<int>>{{2618, 3707}}));
        QCOMPARE(env->prompts.shown.front().message.text, locked + s().text(3707));
        QCOMPARE(win->windowTitle(), caption(5));
    }

    // Yes to File > New's save question saves to the site's own file, and
    // the box that says so is titled as a save, not a Save As.
    void newSavesTheEditedSiteToItsFile() {
        start();
        const QString shop = savedAndEditedAgain();
        env->prompts.answer(Answer::Yes);
        QVERIFY(win->siteFiles().newDB());
        QCOMPARE(env->prompts.shownIds(), (QList<QList<int>>{{2396, 2615, 2616, 2617}, {2396, 2632}}));
        QCOMPARE(env->prompts.shown.last().message.title, s().text(2396));
        QCOMPARE(editIn(shop), QString("unsaved"));
        QCOMPARE(win->windowTitle(), caption(5));
    }

    // A new site file takes the mode of any new file of the user's; a site
    // file replaced keeps the mode it had.
    void siteFilesTakeTheUsersMode_data() {
        QTest::addColumn<int>("umask");
        QTest::addColumn<int>("mode");
        QTest::newRow("022") << 022 << 0644;
        QTest::newRow("002") << 002 << 0664;
        QTest::newRow("077") << 077 << 0600;
    }
    void siteFilesTakeTheUsersMode() {
        QFETCH(int, umask);
        const auto modeOf = [](const QString& path) {
            struct stat st {};
            return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
        };
        const mode_t old = ::umask(mode_t(umask));
        start();
        const QString shop = savedAndEditedAgain();
        QTEST(modeOf(shop), "mode");
        QVERIFY(::chmod(QFile::encodeName(shop).constData(), 0640) == 0);
        win->fileSave();
        ::umask(old);
        QVERIFY(s().saveSucceeded);
        QCOMPARE(editIn(shop), QString("unsaved"));
        QCOMPARE(modeOf(shop), 0640);
    }

    void dialogLoop_data() {
        QTest::addColumn<bool>("open");
        QTest::addColumn<QStringList>("chosen");  // names in the site folder
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<QList<QList<int>>>("shown");
        QTest::addColumn<bool>("succeeded");
        QTest::addColumn<QString>("caption");  // the site named in the caption after it
        const QList<int> replace{2619, 2624};
        QTest::newRow("Save As, replace: No, then another name")
            << false << QStringList{"shop.Vdb", "new.Vdb"} << QList<Answer>{Answer::No} << QList<QList<int>>{replace}
            << true << "new.Vdb";
        QTest::newRow("Save As, replace: Yes") << false << QStringList{"shop.Vdb"} << QList<Answer>{Answer::Yes}
                                               << QList<QList<int>>{replace} << true << "shop.Vdb";
        QTest::newRow("Save As, replace: Cancel") << false << QStringList{"shop.Vdb"} << QList<Answer>{Answer::Cancel}
                                                  << QList<QList<int>>{replace} << false << "";
        // A site file always ends in .Vdb, or the Open dialog would not list it.
        QTest::newRow("Save As without the extension") << false << QStringList{"site1"} << QList<Answer>{}
                                                       << QList<QList<int>>{} << true << "site1.Vdb";
        QTest::newRow("Save As with a trailing dot") << false << QStringList{"site1."} << QList<Answer>{}
                                                     << QList<QList<int>>{} << true << "site1.Vdb";
        QTest::newRow("Save As with another extension") << false << QStringList{"site1.bak"} << QList<Answer>{}
                                                        << QList<QList<int>>{} << true << "site1.bak.Vdb";
        QTest::newRow("Save As without the extension onto a site file")
            << false << QStringList{"shop"} << QList<Answer>{Answer::Yes} << QList<QList<int>>{replace} << true
            << "shop.Vdb";
        QTest::newRow("Save As cancelled") << false << QStringList{} << QList<Answer>{} << QList<QList<int>>{} << false
                                           << "";
        QTest::newRow("Open a missing file, then the site file")
            << true << QStringList{"missing.Vdb", "shop.Vdb"} << QList<Answer>{} << QList<QList<int>>{{2618, 2620}}
            << true << "shop.Vdb";
        QTest::newRow("Open cancelled") << true << QStringList{} << QList<Answer>{} << QList<QList<int>>{} << false
                                        << "";
    }
    void dialogLoop() {
        QFETCH(bool, open);
        QFETCH(QStringList, chosen);
        QFETCH(QList<Answer>, answers);
        QFETCH(bool, succeeded);
        QFETCH(QString, caption);
        start();
        siteFileFrom("shop.Vdb", {});
        win->fileNew();
        env->prompts.shown.clear();
        for (const QString& name : chosen) env->prompts.choose(site(name));
        env->prompts.choose(std::nullopt);
        for (Answer a : answers) env->prompts.answer(a);

        open ? win->fileOpen() : win->fileSaveAs();

        QCOMPARE(env->prompts.fileDialogs.size(), std::max<qsizetype>(chosen.size(), 1));
        QTEST(env->prompts.shownIds(), "shown");
        QCOMPARE(s().saveSucceeded, succeeded);
        QVERIFY(s().siteDBOpen);
        QCOMPARE(win->windowTitle(), caption.isEmpty() ? this->caption(5) : this->caption(4, caption));
        if (succeeded) QVERIFY(QFile::exists(site(caption)));
    }

    void openFormsRefuseTheFileCommands_data() {
        QTest::addColumn<FileCommand>("command");
        QTest::newRow("New") << &MainWindow::fileNew;
        QTest::newRow("Open") << &MainWindow::fileOpen;
        QTest::newRow("Save") << &MainWindow::fileSave;
        QTest::newRow("Save As") << &MainWindow::fileSaveAs;
    }
    void openFormsRefuseTheFileCommands() {
        QFETCH(FileCommand, command);
        start();
        auto* form = new QWidget;
        form->setObjectName("frmTemplateA");
        win->mdiArea()->addSubWindow(form)->show();

        ((*win).*command)();

        QCOMPARE(env->prompts.shownIds(), (QList<QList<int>>{{2631, 2614}}));
        QVERIFY(env->prompts.fileDialogs.isEmpty());
        QVERIFY(!s().saveSucceeded);
        QVERIFY(!QFile::exists(workingCopy()));
        QCOMPARE(win->windowTitle(), caption(1));
    }

    void reinitialisationRunsItsStepsInOrder_data() {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("raised");
        QTest::addColumn<int>("stepsRun");
        QTest::newRow("every step") << "" << 0 << 0 << 8;
        QTest::newRow("bad argument passed over") << "setCountryMenus" << err::InvalidArgument << 0 << 8;
        QTest::newRow("duplicate key passed over") << "initialiseFlexButtons" << err::DuplicateKey << 0 << 8;
        QTest::newRow("other error stops the run") << "loadFormDef" << err::DatabaseError << err::DatabaseError << 2;
    }
    void reinitialisationRunsItsStepsInOrder() {
        QFETCH(QString, failing);
        QFETCH(int, error);
        QFETCH(int, stepsRun);
        App a(env->paths(), env->prompts, env->clock);
        shell::startup::openMetadata(a.session);
        shell::startup::loadLanguage(a.session);
        a.session.site = {0, 2, 4};
        NoWindow window;
        RecordingSteps steps(a, window);
        steps.failing = failing;
        steps.failure = error;

        // Twice: every run starts the function-code sets afresh.
        for (int run = 0; run < 2; ++run) {
            steps.ran.clear();
            QTEST(test::errorNumberOf([&] { shell::romParInitialise(a.session, steps); }), "raised");
            QCOMPARE(steps.ran, StepOrder.mid(0, stepsRun));
        }
        if (stepsRun < 8) {
            QVERIFY(bytesOf(a.session.log.logPath()).contains("ROMParInitialise"));
            return;
        }
        QCOMPARE(steps.stationCodesAtPanel, 2);
        QCOMPARE(steps.psCodesAtPanel, 7);
        QStringList ps;
        for (const auto& [key, item] : a.session.psKeyCodesCol) ps << item;
        QCOMPARE(ps, (QStringList{"12", "14", "15", "11", "22", "99", "98"}));
        QVERIFY(a.session.stationKeyExclCol.contains("24") && a.session.stationKeyExclCol.contains("25"));
    }
};

QTEST_MAIN(TestSiteFiles)
#include "tst_sitefiles.moc"
