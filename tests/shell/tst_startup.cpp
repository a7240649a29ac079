#include "FileFaults.h"
#include "ShellFixtures.h"
#include "TestEnv.h"
#include "shell/Banner.h"
#include "shell/MainWindow.h"
#include "platform/FaultPoint.h"
#include "shell/SiteFiles.h"
#include "shell/Startup.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <optional>

using namespace wxa;
using shell::App;
using shell::MainWindow;

namespace {
void execOn(const QString& path, const QString& sql) {
    auto db = Database::open(path, Database::Mode::ReadWrite);
    db->exec(sql);
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}
}  // namespace

class TestStartup : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnv> env;

    std::unique_ptr<App> makeApp() { return std::make_unique<App>(env->paths(), env->prompts, env->clock); }
    Settings settings() const { return Settings(QDir(env->dataDir.path()).filePath(files::Settings)); }
    bool errorLogExists() const { return QFile::exists(QDir(env->dataDir.path()).filePath(files::ErrorLog)); }

    // The main window after start-up, shown, with a new site saved as site;
    // null when start-up refused.
    std::unique_ptr<MainWindow> startedOnSavedSite(App& app, const QString& site) {
        auto w = test::startedMainWindow(app);
        if (!w) return w;
        w->show();
        w->fileNew();
        env->prompts.choose(site);
        w->fileSaveAs();
        return w;
    }
    // A name typed into the first extension's form, then its OK: true when
    // the form took it and closed.
    static bool nameTypedAndOk(MainWindow& w, const QString& name = QStringLiteral("ANNA")) {
        // A form closed before is gone, as the event loop would have seen to.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        forms::TemplateAWindow* form = test::loadTemplateA(w, "Extn1Primary");
        if (!form || !form->edit(0, form->grid().columnOf("EXTNAM"), name)) return false;
        QTest::mouseClick(form->findChild<QPushButton*>("cmdButtons(0)"), Qt::LeftButton);
        return !test::openTemplateA(w, "Extn1Primary");
    }

private slots:
    void init() { env = std::make_unique<test::TestEnv>(); }
    void cleanup() {
        Settings::setWriteFault({});
        fault::setHook({});
    }

    QString iniPath() const { return QDir(env->dataDir.path()).filePath(files::Settings); }
    void writeIni(const QByteArray& text) const {
        QFile f(iniPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QByteArray iniBytes() const { return bytesOf(iniPath()); }
    static QByteArray bytesOf(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static int named(const QString& site, const QString& name) {
        return Database::open(site, Database::Mode::ReadOnly)
            ->scalar("SELECT count(*) FROM Extensions WHERE EXTNAM = ?", {name})
            .toInt();
    }
    // The settings file as one the user may not write (the tests run as root).
    void refuseSettingsWrites() const {
        Settings::setWriteFault([ini = iniPath()](const QString& path) {
            return path == ini ? QStringLiteral("Permission denied") : QString();
        });
    }

    void startsToTheMainWindowInBatchMode() {
        auto app = makeApp();
        MainWindow w(*app);
        QVERIFY(w.initialise());
        QVERIFY(w.banner() && w.banner()->isVisible());
        QVERIFY(!w.banner()->closeButton()->isVisible());
        w.load();
        QVERIFY(!w.banner());  // closed by the load
        const auto& s = app->session;
        QCOMPARE(w.statusPanelText(2), s.text(2943).toUpper());
        QCOMPARE(w.menuItem("mnuFile")->text(), s.text(3058));
        QCOMPARE(w.menuItem("mnuLangName(0)")->text(), s.text(3112));
        QVERIFY(w.menuItem("mnuLangName(0)")->isChecked());
        QVERIFY(!w.menuItem("mnuLangName(1)")->isVisible());
        QCOMPARE(w.menuItem("mnuDECT")->text(), s.text(2941));
        QCOMPARE(s.onLetter, s.text(2045).front());
        QCOMPARE(s.offLetter, s.text(2940).front());
        QVERIFY(s.onLetter != s.offLetter);
        QCOMPARE(s.buttonWidth, 750);
        QCOMPARE(s.buttonBackColor, QString("12648447"));
        QVERIFY(!s.lookups.parIdCol.isEmpty());
        QVERIFY(w.overview() && w.overview()->isVisibleTo(&w));
        QCOMPARE(settings().get("Registration", "DisplayOverView"), QString("1"));
        QCOMPARE(settings().get("Registration", "Language"), QString("0"));
        QVERIFY(env->prompts.shown.isEmpty());
        QVERIFY(!errorLogExists());
    }

    void languageSetting_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("invalid language") << "3";
        QTest::newRow("not a number") << "abc";
        QTest::newRow("half rounds to even") << "0.5";
    }
    void languageSetting() {
        QFETCH(QString, stored);
        settings().save("Registration", "Language", stored);
        auto app = makeApp();
        MainWindow w(*app);
        QVERIFY(w.initialise());
        QCOMPARE(app->session.lang.currentLangId(), 0);
        QCOMPARE(settings().get("Registration", "Language"), QString("0"));
    }

    // A settings file that is not text is kept aside, never written over;
    // the user is told, and the program starts with the defaults.
    void aSettingsFileThatIsNotTextIsKeptAside_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("an image") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x01\0", 20).repeated(50);
        QTest::newRow("settings with a NUL byte") << QByteArray("[Registration]\r\nLanguage=1\0\r\n", 29);
    }
    void aSettingsFileThatIsNotTextIsKeptAside() {
        QFETCH(QByteArray, content);
        const QString ini = QDir(env->dataDir.path()).filePath(files::Settings);
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        auto app = makeApp();
        MainWindow w(*app);
        QVERIFY(w.initialise());
        w.load();
        const QString kept = QDir(env->dataDir.path()).filePath("wxa-damaged.ini");
        QCOMPARE(env->prompts.shownIds(), (QList<QList<int>>{{3710, 3708, 3941, 3709}}));
        QVERIFY(env->prompts.shown.front().message.text.contains(kept));
        QFile aside(kept);
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), content);
        QCOMPARE(settings().get("Registration", "Language"), QString("0"));
        QVERIFY(!errorLogExists());
    }

    void overviewFollowsItsSetting() {
        settings().save("Registration", "DisplayOverView", "0");
        auto app = makeApp();
        MainWindow w(*app);
        QVERIFY(w.initialise());
        w.load();
        QVERIFY(!w.overview());
        QCOMPARE(settings().get("Registration", "DisplayOverView"), QString("0"));
    }

    // A second instance is refused before it opens or writes anything.
    void secondInstanceIsRefused() {
        QLockFile first(QDir(env->dataDir.path()).filePath(files::InstanceLock));
        QVERIFY(first.tryLock(0));
        auto app = makeApp();
        MainWindow w(*app);
        QVERIFY(!w.initialise());
        QCOMPARE(env->prompts.shownIds(), QList<QList<int>>({{2948, 2947}}));
        QVERIFY(!env->prompts.shown.first().message.text.isEmpty());
        QVERIFY(!settings().contains("Registration", "Language"));
        QVERIFY(!settings().contains("Registration", "CountryRegion"));
    }

    // A data folder that takes no file stops the start with its name and
    // why, before anything is opened or written there; only a lock held by
    // another process says that the program is already running.
    void aDataFolderThatTakesNoFileStopsTheStart_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("cause");
        QTest::newRow("read-only") << "read-only" << 3701;
        QTest::newRow("full") << "full" << 3700;
        QTest::newRow("cannot be made") << "cannot be made" << 3704;
        QTest::newRow("a file in its place") << "a file" << 3738;
    }
    void aDataFolderThatTakesNoFileStopsTheStart() {
        QFETCH(QString, folder);
        Paths paths = env->paths();
        const QString file = QDir(env->dataDir.path()).filePath("plain");
        writeFile(file, "not a folder");
        if (folder == "read-only") paths.dataDir = test::unwritableFolder(env->dataDir.path());
        if (folder == "cannot be made") paths.dataDir = file + "/wxa";
        if (folder == "a file") paths.dataDir = file;
        if (paths.dataDir.isEmpty()) QSKIP("no folder here takes no file");
        App app(paths, env->prompts, env->clock);
        MainWindow w(app);
        {
            std::optional<test::DiskRoom> full;
            if (folder == "full") full.emplace(0);
            QVERIFY(!w.initialise());
        }
        QFETCH(int, cause);
        QCOMPARE(env->prompts.shownIds(), (QList<QList<int>>{{3734, 3737, cause, 3739}}));
        const Message& told = env->prompts.shown.first().message;
        QCOMPARE(told.icon, Icon::Critical);
        QVERIFY(told.text.contains(QDir::toNativeSeparators(paths.dataDir)));
        QVERIFY(!w.banner());
        QVERIFY(!QFile::exists(QDir(paths.dataDir).filePath(files::Settings)));
        QVERIFY(!QFile::exists(QDir(paths.dataDir).filePath(files::InstanceLock)));
    }

    // A run stopped while it tried the data folder with a trial file leaves
    // that file; the next start removes it and leaves nothing of its own.
    void aTrialFileLeftInTheDataFolderGoes() {
        writeFile(QDir(env->dataDir.path()).filePath(".wxa-probe-Ab12Cd"), QByteArray(1000, '\0'));
        auto app = makeApp();
        MainWindow w(*app);
        QVERIFY(w.initialise());
        QCOMPARE(QDir(env->dataDir.path()).entryList({".wxa-probe-*"}, QDir::Files | QDir::Hidden), QStringList());
    }

    void databaseOfAnotherFormatIsRefused_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QList<int>>("shown");
        QTest::newRow("template") << files::Template << "UPDATE RZInfo SET RZIWXAVER = '1.07'" << QList<int>{2623, 2949, 2950};
        QTest::newRow("metadata") << files::Metadata << "UPDATE FieldDef SET DefaultValue = '1.09' WHERE FieldAbbreviation = 'RZIWXAVER'"
                                  << QList<int>{2623, 2951, 2952};
    }
    void databaseOfAnotherFormatIsRefused() {
        QFETCH(QString, file);
        QFETCH(QString, sql);
        env->copyProgramFiles();
        execOn(QDir(env->programDir.path()).filePath(file), sql);
        auto app = makeApp();
        MainWindow w(*app);
        QVERIFY(!w.initialise());
        QTEST(env->prompts.shownIds().value(0), "shown");
        QCOMPARE(env->prompts.shown.first().message.icon, Icon::Critical);
        QVERIFY(!w.banner());
        QVERIFY(!settings().contains("Registration", "Language"));
        QVERIFY(!errorLogExists());
    }

    // No metadata database: the program ends with a message in its own words.
    void missingMetadataEndsWithBuiltInMessage() {
        env->copyProgramFiles();
        QFile::remove(QDir(env->programDir.path()).filePath(files::Metadata));
        auto app = makeApp();
        MainWindow w(*app);
        QVERIFY(!w.initialise());
        QCOMPARE(env->prompts.shown.size(), 1);
        QVERIFY(env->prompts.shown.first().message.text.contains("WXA_Data.dat"));
        QVERIFY(!env->prompts.shown.first().message.title.isEmpty());
    }

    void countryOfTheTemplate() {
        env->copyProgramFiles();
        execOn(QDir(env->programDir.path()).filePath(files::Template), "UPDATE RZInfo SET RZICON = 1");
        auto app = makeApp();
        MainWindow w(*app);
        QVERIFY(w.initialise());
        w.load();
        QCOMPARE(app->session.site.country, 1);
        QCOMPARE(w.menuItem("mnuDECT")->text(), app->session.text(2942));
        QCOMPARE(app->session.sysModel.country.countryName, app->session.text(2923));
        QCOMPARE(settings().get("Registration", "CountryRegion"), QString("1"));
    }

    // The dealer's choice of the installation's country: the program starts
    // with that country's defaults and File > New makes a site of it; a
    // value that names no country keeps the shipped template's.
    void installationCountry_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("country");
        QTest::newRow("none") << QString() << 0;
        QTest::newRow("country 2") << "2" << 2;
        QTest::newRow("country 5") << " 5 " << 5;
        QTest::newRow("country 0") << "0" << 0;
        QTest::newRow("no such country") << "9" << 0;
        QTest::newRow("not a number") << "two" << 0;
    }
    void installationCountry() {
        QFETCH(QString, stored);
        QFETCH(int, country);
        if (!stored.isNull()) settings().save("General", "InstallationCountry", stored);
        auto app = makeApp();
        auto w = test::startedMainWindow(*app);
        QVERIFY(w);
        QCOMPARE(app->session.site.country, country);
        QCOMPARE(app->session.sysModel.country.countryName, app->session.text(2922 + country));
        w->fileNew();
        QVERIFY(app->session.siteDBOpen);
        QCOMPARE(app->session.site.country, country);
        QVERIFY(env->prompts.shown.isEmpty());
    }

    // The dealer's country typed into a fresh wxa.ini as the README shows
    // it, with the README's indentation and without: File > New makes a
    // site of that country.
    void installationCountryAsTheReadmeShowsIt_data() {
        QTest::addColumn<QByteArray>("typed");
        QTest::newRow("as shown") << QByteArray("    [General]\n    InstallationCountry=2\n");
        QTest::newRow("flush left") << QByteArray("[General]\nInstallationCountry=2\n");
    }
    void installationCountryAsTheReadmeShowsIt() {
        QFETCH(QByteArray, typed);
        writeIni(typed);
        auto app = makeApp();
        auto w = test::startedMainWindow(*app);
        QVERIFY(w);
        w->menuItem("mnuNew")->trigger();
        QVERIFY(app->session.siteDBOpen);
        QCOMPARE(app->session.site.country, 2);
        QCOMPARE(app->session.sysModel.country.countryName, app->session.text(2924));
        QVERIFY(env->prompts.shown.isEmpty());
        QCOMPARE(settings().get("General", "InstallationCountry"), QString("2"));
        QVERIFY(!QString::fromUtf8(iniBytes()).contains("%General"));
    }

    // A settings file the user may not write: the program starts whole with
    // what it read, says once which file cannot be written and why, and
    // opens a good site file without blaming it.
    void aSettingsFileThatCannotBeWritten() {
        writeIni("[General]\nInstallationCountry=2\n");
        const QByteArray before = iniBytes();
        const QString good = QDir(env->dataDir.path()).filePath("good.Vdb");
        QVERIFY(QFile::copy(test::TestEnv::builtProgramDir() + "/" + files::Template, good));
        refuseSettingsWrites();
        auto app = makeApp();
        auto w = test::startedMainWindow(*app);
        QVERIFY(w);
        const auto& s = app->session;
        QCOMPARE(env->prompts.shownIds(), (QList<QList<int>>{{3710, 3715, 3716}}));
        QCOMPARE(env->prompts.shown.front().message.icon, Icon::Exclamation);
        QVERIFY(env->prompts.shown.front().message.text.contains(iniPath() + "\rPermission denied\r"));
        QCOMPARE(s.site.country, 2);  // what it read
        QCOMPARE(s.onLetter, s.text(2045).front());  // the rest of the start ran
        QVERIFY(w->overview());

        env->prompts.choose(good);
        w->menuItem("mnuOpen")->trigger();
        QVERIFY(s.saveSucceeded);
        QVERIFY(s.siteDBOpen);
        QCOMPARE(s.siteState, 4);
        QCOMPARE(env->prompts.shown.size(), 1);  // told once, and no site file blamed
        QCOMPARE(iniBytes(), before);
        QVERIFY(!errorLogExists());
    }

    // After a run that could not record its working copy's site file, the
    // copy found at the next start is the user's work of that run, whatever
    // file the unwritten settings still name: it comes back as an unnamed
    // site, and Save asks where to write it instead of writing over that file.
    void aWorkingCopyFoundWithUnwritableSettingsComesBackUnnamed() {
        const QString shop = QDir(env->dataDir.path()).filePath("shop.Vdb");
        writeIni(QString("[General]\nDBDataEdited=True\nCurrentSiteName=shop.Vdb\nCurrentSitePath=%1\n")
                     .arg(env->dataDir.path()).toUtf8());
        QVERIFY(QFile::copy(test::TestEnv::builtProgramDir() + "/" + files::Template, shop));
        QVERIFY(QFile::copy(shop, QDir(env->dataDir.path()).filePath(files::WorkingCopy)));
        QFile(QDir(env->dataDir.path()).filePath(files::WorkingCopy)).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile(shop).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile shopFile(shop);
        QVERIFY(shopFile.open(QIODevice::ReadOnly));
        const QByteArray shopBefore = shopFile.readAll();
        shopFile.close();
        refuseSettingsWrites();
        auto app = makeApp();
        auto w = test::startedMainWindow(*app);
        QVERIFY(w);
        const auto& s = app->session;
        QVERIFY(s.siteDBOpen);
        QVERIFY(s.siteDBEdited);
        QCOMPARE(s.siteState, 3);
        QCOMPARE(w->windowTitle(), shell::getMainCaption(s));
        QVERIFY(w->windowTitle().endsWith(s.text(2672)));
        env->prompts.choose(std::nullopt);  // the Save As dialog, cancelled
        w->menuItem("mnuSave")->trigger();
        QCOMPARE(env->prompts.fileDialogs.size(), 1);
        QVERIFY(shopFile.open(QIODevice::ReadOnly));
        QCOMPARE(shopFile.readAll(), shopBefore);
    }

    void aboutShowsTheBannerWithClose() {
        auto app = makeApp();
        MainWindow w(*app);
        QVERIFY(w.initialise());
        w.load();
        w.showAbout();
        QVERIFY(w.banner()->isVisible());
        QVERIFY(w.banner()->closeButton()->isVisibleTo(w.banner()));
        QCOMPARE(w.banner()->closeButton()->text(), app->session.text(2593));
        QCOMPARE(w.banner()->findChild<QWidget*>("lblCountry")->property("text").toString(), app->session.sysModel.country.countryName);
        w.banner()->closeButton()->click();
        QTRY_VERIFY(!w.banner());
    }

    // A working copy with unsaved edits is brought back at start.
    void recoversAnEditedWorkingCopy() {
        QFile::copy(test::TestEnv::builtProgramDir() + "/" + files::Template,
                    QDir(env->dataDir.path()).filePath(files::WorkingCopy));
        QFile(QDir(env->dataDir.path()).filePath(files::WorkingCopy)).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        settings().save("General", "DBDataEdited", "True");
        auto app = makeApp();
        MainWindow w(*app);
        QVERIFY(w.initialise());
        w.load();
        QVERIFY(app->session.siteDBOpen);
        QVERIFY(app->session.siteDBEdited);
        QCOMPARE(app->session.site, (core::Identity{0, 2, 4}));
    }

    // The run on a named site ended without its exit (the process was
    // killed) after an edit that was not saved; then the settings file was
    // damaged, removed or lost a value. Whatever the settings say, the next
    // start offers the edit back and says truly what it knows: a site whose
    // file the settings no longer name is open untitled, and its Save asks
    // where to write it.
    void theWorkingCopyComesBackWhateverTheSettingsSay_data() {
        QTest::addColumn<QString>("settingsFile");
        QTest::addColumn<QList<QList<int>>>("told");
        QTest::addColumn<int>("state");
        const QList<int> unnamed{2611, 3735, 2613, 3736};
        QTest::newRow("intact") << "intact" << QList<QList<int>>{{2611, 2612, 2613}} << 4;
        QTest::newRow("damaged") << "damaged" << QList<QList<int>>{{3710, 3708, 3941, 3709}, unnamed} << 3;
        QTest::newRow("removed") << "removed" << QList<QList<int>>{unnamed} << 3;
        QTest::newRow("emptied") << "emptied" << QList<QList<int>>{unnamed} << 3;
        QTest::newRow("without the edited flag") << "no flag" << QList<QList<int>>{{2611, 3735, 2613}} << 4;
        // Only "False" lets a start remove the copy: a value cut short by hand says nothing.
        QTest::newRow("the flag cut to Tr") << "Tr" << QList<QList<int>>{{2611, 3735, 2613}} << 4;
        QTest::newRow("the flag cut to nothing") << "" << QList<QList<int>>{{2611, 3735, 2613}} << 4;
        // A file that cannot be written may name another site's file, and
        // may still say "False" from before the edit: the copy comes back
        // untitled, and the message says so.
        const QList<int> unwritable{3710, 3715, 3716};
        QTest::newRow("read-only") << "read-only" << QList<QList<int>>{unwritable, {2611, 2612, 2613, 3957}} << 3;
        // The copy's own mark says it was edited: the last session ended
        // without saving. One without the mark (cleared by hand here) is
        // described by what the settings can say.
        QTest::newRow("read-only, the edit never recorded")
            << "read-only, False" << QList<QList<int>>{unwritable, {2611, 2612, 2613, 3957}} << 3;
        QTest::newRow("read-only, the edit never recorded, the copy unmarked")
            << "read-only, False, unmarked" << QList<QList<int>>{unwritable, {2611, 3958, 2613, 3957}} << 3;
    }
    void theWorkingCopyComesBackWhateverTheSettingsSay() {
        QFETCH(QString, settingsFile);
        QFETCH(int, state);
        const QString site = QDir(env->dataDir.path()).filePath("shop.Vdb");
        {
            auto app = makeApp();
            auto w = startedOnSavedSite(*app, site);
            QVERIFY(w);
            QVERIFY(nameTypedAndOk(*w));
            QVERIFY(app->session.siteDBEdited);
        }  // ended here without the exit: the working copy stays as a killed process leaves it
        const QString ini = QDir(env->dataDir.path()).filePath(files::Settings);
        if (settingsFile == "damaged") writeFile(ini, QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16).repeated(64));
        if (settingsFile == "removed") QVERIFY(QFile::remove(ini));
        if (settingsFile == "emptied") writeFile(ini, {});
        if (settingsFile == "no flag") settings().remove("General", "DBDataEdited");
        const auto flagTypedAs = [&](const QByteArray& typed) {
            QByteArray text = iniBytes();
            QVERIFY(text.contains("DBDataEdited=True"));
            writeFile(ini, text.replace("DBDataEdited=True", "DBDataEdited=" + typed));
        };
        if (settingsFile == "Tr" || settingsFile.isEmpty()) flagTypedAs(settingsFile.toUtf8());
        if (settingsFile.startsWith("read-only, False")) flagTypedAs("False");
        if (settingsFile.endsWith("unmarked"))
            Database::open(QDir(env->dataDir.path()).filePath(files::WorkingCopy), Database::Mode::ReadWrite)->setEditMark(false);
        if (settingsFile.startsWith("read-only")) refuseSettingsWrites();
        env->prompts.shown.clear();

        auto app = makeApp();
        auto w = test::startedMainWindow(*app);
        QVERIFY(w);
        w->show();
        QTEST(env->prompts.shownIds(), "told");
        core::Session& s = app->session;
        QVERIFY(s.siteDBOpen);
        QCOMPARE(s.siteState, state);
        QCOMPARE(w->windowTitle(), s.text(2675) + (state == 3 ? s.text(2672) : s.text(2673) + "shop.Vdb"));
        forms::TemplateAWindow* form = test::loadTemplateA(*w, "Extn1Primary");
        QVERIFY(form);
        QCOMPARE(form->grid().text(0, form->grid().columnOf("EXTNAM")), QString("ANNA"));
        form->parentWidget()->close();

        // Its Save keeps the edit: in its own file, or where the user says.
        const QString rescued = QDir(env->dataDir.path()).filePath("rescued.Vdb");
        env->prompts.choose(rescued);
        w->fileSave();
        QVERIFY(s.saveSucceeded);
        auto saved = Database::open(state == 3 ? rescued : site, Database::Mode::ReadOnly);
        QCOMPARE(saved->scalar("SELECT count(*) FROM Extensions WHERE EXTNAM = 'ANNA'").toInt(), 1);
    }

    // A saved site is open and the settings say nothing is unsaved. The
    // edit of a form's OK does not reach the settings file: it cannot be
    // written (the user is told once), or an older file is copied back over
    // it after the first OK and again after the last. The run is stopped; at
    // the next start the file is writable and still says "False". The
    // working copy's own mark brings the edit back as one the last session
    // did not save, its Save writes it to the site's file, and neither the
    // file nor the copy is marked once it is there.
    void anEditTheSettingsFileDoesNotRecordComesBack_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("the settings file cannot be written") << "unwritable";
        QTest::newRow("an older settings file copied back after the first OK") << "older";
    }
    void anEditTheSettingsFileDoesNotRecordComesBack() {
        QFETCH(QString, how);
        const QString data = env->dataDir.path();
        const QString site = QDir(data).filePath("shop.Vdb");
        const QString workingCopy = QDir(data).filePath(files::WorkingCopy);
        QTemporaryDir left;
        {
            auto app = makeApp();
            auto w = startedOnSavedSite(*app, site);
            QVERIFY(w);
            QVERIFY(app->session.saveSucceeded);
            QCOMPARE(settings().get("General", "DBDataEdited"), QString("False"));
            const QByteArray older = iniBytes();
            env->prompts.shown.clear();
            if (how == "unwritable") {
                refuseSettingsWrites();
                QVERIFY(nameTypedAndOk(*w));
                QCOMPARE(env->prompts.shownIds(), (QList<QList<int>>{{3710, 3715, 3716}}));  // told once
                QCOMPARE(settings().get("General", "DBDataEdited"), QString("False"));
            } else {
                QVERIFY(nameTypedAndOk(*w, "BERT"));
                QCOMPARE(settings().get("General", "DBDataEdited"), QString("True"));
                writeFile(iniPath(), older);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the form closed
                QVERIFY(nameTypedAndOk(*w));
                // The change found the older file and wrote the program's flag back;
                // the older file is put back once more, after that last write.
                QCOMPARE(settings().get("General", "DBDataEdited"), QString("True"));
                writeFile(iniPath(), older);
            }
            QCOMPARE(app->session.siteDB->scalar("SELECT count(*) FROM Extensions WHERE EXTNAM = 'ANNA'").toInt(), 1);
            test::copyFiles(data, left.path());  // what a process killed here leaves
        }
        Settings::setWriteFault({});
        for (const QString& name : QDir(data).entryList(QDir::Files | QDir::Hidden)) QFile::remove(QDir(data).filePath(name));
        test::copyFiles(left.path(), data);
        QCOMPARE(settings().get("General", "DBDataEdited"), QString("False"));
        env->prompts.shown.clear();

        auto app = makeApp();
        auto w = test::startedMainWindow(*app);
        QVERIFY(w);
        core::Session& s = app->session;
        QCOMPARE(env->prompts.shownIds(), (QList<QList<int>>{{2611, 2612, 2613}}));
        QVERIFY(s.siteDBOpen);
        QVERIFY(s.siteDBEdited);
        QCOMPARE(s.siteState, 4);
        QCOMPARE(w->windowTitle(), s.text(2675) + s.text(2673) + "shop.Vdb");
        QCOMPARE(settings().get("General", "DBDataEdited"), QString("True"));
        w->fileSave();
        QVERIFY(s.saveSucceeded);
        auto saved = Database::open(site, Database::Mode::ReadOnly);
        QCOMPARE(saved->scalar("SELECT count(*) FROM Extensions WHERE EXTNAM = 'ANNA'").toInt(), 1);
        QCOMPARE(Database::editMarkOf(site), std::optional<bool>(false));
        QCOMPARE(Database::editMarkOf(workingCopy), std::optional<bool>(false));
        QCOMPARE(settings().get("General", "DBDataEdited"), QString("False"));
    }

    // With the program running and a site open, the user types into the
    // settings file a line the program cannot read. The form's OK that
    // follows writes the settings: the user's file is kept under a name of
    // its own and told once, and every setting stays, in memory and on disk.
    void aLineTypedIntoTheSettingsWhileRunningLosesNothing() {
        writeIni("[Communication]\nComPort=2\nRS232CommSettings=9600,N,8,1\n");
        const QString site = QDir(env->dataDir.path()).filePath("shop.Vdb");
        auto app = makeApp();
        auto w = startedOnSavedSite(*app, site);
        QVERIFY(w);
        QVERIFY(app->session.saveSucceeded);
        const QList<std::pair<QString, QString>> names{{"Communication", "ComPort"}, {"Communication", "RS232CommSettings"},
                                                       {"General", "CurrentSiteName"}, {"General", "CurrentSitePath"},
                                                       {"Registration", "CountryRegion"}};
        QStringList before;
        for (const auto& [section, key] : names) before << app->session.settings.get(section, key, "(none)");
        QVERIFY(!before.contains("(none)"));
        QFile ini(iniPath());
        QVERIFY(ini.open(QIODevice::Append));
        ini.write("PortDevice1 /dev/ttyUSB0\n");
        ini.close();
        const QByteArray typed = iniBytes();
        env->prompts.shown.clear();

        QVERIFY(nameTypedAndOk(*w));

        const QString kept = QDir(env->dataDir.path()).filePath("wxa-damaged.ini");
        QCOMPARE(env->prompts.shownIds(), (QList<QList<int>>{{3710, 3711, 3941, 3712}}));
        QVERIFY(env->prompts.shown.front().message.text.contains(kept));
        QFile keptFile(kept);
        QVERIFY(keptFile.open(QIODevice::ReadOnly));
        QCOMPARE(keptFile.readAll(), typed);
        const Settings onDisk = settings();
        for (const Settings* now : std::initializer_list<const Settings*>{&app->session.settings, &onDisk}) {
            QStringList after;
            for (const auto& [section, key] : names) after << now->get(section, key, "(none)");
            QCOMPARE(after, before);
            QCOMPARE(now->get("General", "DBDataEdited"), QString("True"));
        }
    }

    // Sites A.Vdb and B.Vdb, A open; a settings file saved while B was the
    // open site (an editor had it open since) is copied over the current
    // one. The working copy is A's all the same: the edit made next goes to
    // A.Vdb with Save, or comes back as A's at the next start after a stop,
    // and B.Vdb is never written.
    void anOlderSettingsFileNamingAnotherSiteNeverTakesTheSave_data() {
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<bool>("putBackLast");  // once more after the OK's write, just before the stop
        QTest::newRow("File > Save") << false << false;
        QTest::newRow("stopped after the OK, saved at the next start") << true << false;
        QTest::newRow("put back after the OK, stopped, saved at the next start") << true << true;
    }
    void anOlderSettingsFileNamingAnotherSiteNeverTakesTheSave() {
        QFETCH(bool, stopped);
        QFETCH(bool, putBackLast);
        const QString a = QDir(env->dataDir.path()).filePath("A.Vdb"), b = QDir(env->dataDir.path()).filePath("B.Vdb");
        QByteArray bSaved;
        {
            auto app = makeApp();
            auto w = startedOnSavedSite(*app, b);
            QVERIFY(w);
            const core::Session& s = app->session;
            QVERIFY(nameTypedAndOk(*w, "BERT"));
            w->fileSave();
            QVERIFY(s.saveSucceeded);
            const QByteArray older = iniBytes();
            QVERIFY(older.contains("CurrentSiteName=B.Vdb") && older.contains("DBDataEdited=False"));
            bSaved = bytesOf(b);
            w->fileNew();
            env->prompts.choose(a);
            w->fileSaveAs();
            QVERIFY(s.saveSucceeded);
            QCOMPARE(w->windowTitle(), s.text(2675) + s.text(2673) + "A.Vdb");
            env->prompts.shown.clear();

            writeFile(iniPath(), older);
            QVERIFY(nameTypedAndOk(*w, "ANNA"));
            QVERIFY(iniBytes().contains("CurrentSiteName=A.Vdb"));
            QVERIFY(iniBytes().contains("DBDataEdited=True"));
            if (!stopped) {
                w->fileSave();
                QVERIFY(s.saveSucceeded);
                QCOMPARE(env->prompts.shownIds(), (QList<QList<int>>{{2396, 2632}}));
                QCOMPARE(w->windowTitle(), s.text(2675) + s.text(2673) + "A.Vdb");
            }
            if (putBackLast) writeFile(iniPath(), older);
        }  // ended without the exit, as a killed process
        const QString rescued = QDir(env->dataDir.path()).filePath("rescued.Vdb");
        if (stopped) {
            env->prompts.shown.clear();
            auto app = makeApp();
            auto w = test::startedMainWindow(*app);
            QVERIFY(w);
            const core::Session& s = app->session;
            QVERIFY(s.siteDBOpen);
            if (putBackLast) {
                // The settings name B, the copy says it is A's: open untitled, and its Save asks where.
                QCOMPARE(env->prompts.shownIds(), (QList<QList<int>>{{2611, 2612, 2613, 3959}}));
                QCOMPARE(w->windowTitle(), s.text(2675) + s.text(2672));
                env->prompts.choose(rescued);
            } else {
                QCOMPARE(env->prompts.shownIds(), (QList<QList<int>>{{2611, 2612, 2613}}));
                QCOMPARE(w->windowTitle(), s.text(2675) + s.text(2673) + "A.Vdb");
            }
            w->fileSave();
            QVERIFY(s.saveSucceeded);
        }
        QCOMPARE(named(putBackLast ? rescued : a, "ANNA"), 1);
        QCOMPARE(bytesOf(b), bSaved);
        QCOMPARE(named(b, "BERT"), 1);
    }

    // The settings file as it was before the first edit (saying that the
    // working copy holds no unsaved edits) put back after that edit's OK:
    // the next edit's OK says so again in the file, and a stop after it
    // brings both edits back at the next start.
    void anOlderFilePutBackGetsTheEditedFlagAgain() {
        const QString site = QDir(env->dataDir.path()).filePath("shop.Vdb");
        {
            auto app = makeApp();
            auto w = startedOnSavedSite(*app, site);
            QVERIFY(w);
            const QByteArray older = iniBytes();
            QVERIFY(older.contains("DBDataEdited=False"));
            QVERIFY(nameTypedAndOk(*w, "ANNA"));
            QVERIFY(iniBytes().contains("DBDataEdited=True"));
            writeFile(iniPath(), older);
            QVERIFY(nameTypedAndOk(*w, "BERT"));
            QVERIFY(iniBytes().contains("DBDataEdited=True"));
            QVERIFY(!iniBytes().contains("DBDataEdited=False"));
        }  // ended without the exit, as a killed process
        env->prompts.shown.clear();
        auto app = makeApp();
        auto w = test::startedMainWindow(*app);
        QVERIFY(w);
        QVERIFY(app->session.siteDBOpen);
        QCOMPARE(env->prompts.shownIds(), (QList<QList<int>>{{2611, 2612, 2613}}));
        QCOMPARE(app->session.siteDB->scalar("SELECT count(*) FROM Extensions WHERE EXTNAM = 'BERT'").toInt(), 1);
    }

    // The settings file emptied while the program runs (an editor that
    // empties it before it writes, read at that instant): the next write
    // puts every setting back, the hand-typed ones and those that describe
    // the working copy alike, and says nothing.
    void anEmptiedSettingsFileGetsEverySettingBack_data() {
        QTest::addColumn<QByteArray>("emptied");
        QTest::newRow("0 bytes") << QByteArray();
        QTest::newRow("blank lines and a comment") << QByteArray("\n\r\n; nothing here yet\n");
    }
    void anEmptiedSettingsFileGetsEverySettingBack() {
        QFETCH(QByteArray, emptied);
        writeIni("[General]\nInstallationCountry=0\n[Communication]\nPortDevice1=/dev/ttyUSB0\n");
        const QString site = QDir(env->dataDir.path()).filePath("shop.Vdb");
        auto app = makeApp();
        auto w = startedOnSavedSite(*app, site);
        QVERIFY(w);
        QVERIFY(app->session.saveSucceeded);
        env->prompts.shown.clear();
        writeFile(iniPath(), emptied);
        QVERIFY(nameTypedAndOk(*w));
        QVERIFY(env->prompts.shown.isEmpty());
        const Settings onDisk = settings();
        QCOMPARE(onDisk.get("General", "InstallationCountry"), QString("0"));
        QCOMPARE(onDisk.get("Communication", "PortDevice1"), QString("/dev/ttyUSB0"));
        QCOMPARE(onDisk.get("General", "CurrentSiteName"), QString("shop.Vdb"));
        QCOMPARE(QDir(onDisk.get("General", "CurrentSitePath")), QDir(env->dataDir.path()));
        QCOMPARE(onDisk.get("General", "DBDataEdited"), QString("True"));
        QCOMPARE(onDisk.get("Registration", "Language"), QString("0"));
        QCOMPARE(onDisk.get("Registration", "CountryRegion"), QString("0"));
    }

    // A line the program cannot read, typed into the settings file just
    // before a small site is converted to a large one (whose voice-mail
    // numbers the conversion checks on the side): the run's one settings
    // object finds it, keeps it aside and says so once; every setting stays.
    void aDamagedEditFoundDuringAConversionIsTold() {
        auto app = makeApp();
        auto w = test::startedMainWindow(*app);
        QVERIFY(w);
        const core::Session& s = app->session;
        w->fileNew();
        QVERIFY(w->dbVerUpdateForBatch(1, 4, true));
        QCOMPARE(s.site.system, 1);
        QFile ini(iniPath());
        QVERIFY(ini.open(QIODevice::Append));
        ini.write("PortDevice1 /dev/ttyUSB0\n");
        ini.close();
        const QByteArray typed = iniBytes();
        env->prompts.shown.clear();

        QVERIFY(w->dbVerUpdateForBatch(2, 4, true));
        QCOMPARE(s.site.system, 2);
        const QString kept = QDir(env->dataDir.path()).filePath("wxa-damaged.ini");
        QCOMPARE(env->prompts.shownIds().value(0), (QList<int>{3710, 3711, 3941, 3712}));
        QVERIFY(env->prompts.shown.front().message.text.contains(kept));
        QCOMPARE(bytesOf(kept), typed);
        const Settings onDisk = settings();
        QCOMPARE(onDisk.get("General", "CurrentSiteName"), files::WorkingCopy);
        QCOMPARE(onDisk.get("General", "DBDataEdited"), QString("True"));
        QCOMPARE(onDisk.get("Registration", "Language"), QString("0"));
    }

    // A run stopped inside the conversion's transaction leaves the copy it
    // was converting and that copy's journal. The next start removes both
    // (the site it reopens is the one before the conversion), and the site
    // converts again.
    void whatAStoppedConversionLeftGoesAtTheNextStart() {
        QTemporaryDir left;
        {
            auto app = makeApp();
            auto w = test::startedMainWindow(*app);
            QVERIFY(w);
            w->fileNew();
            app->session.markSiteEdited();
            fault::setHook([&](const QString& where) {
                if (where == "conversion converting") test::copyFiles(env->dataDir.path(), left.path());
            });
            QVERIFY(w->dbVerUpdateForBatch(2, 3, true));
            fault::setHook({});
        }
        QVERIFY(QFile::exists(QDir(left.path()).filePath("WXtemp.ppp-journal")));

        test::TestEnv next;
        test::copyFiles(left.path(), next.dataDir.path());
        App app(next.paths(), next.prompts, next.clock);
        auto w = test::startedMainWindow(app);
        QVERIFY(w);
        const auto leftovers = [&] { return QDir(next.dataDir.path()).entryList({"WXtemp.ppp*"}, QDir::Files | QDir::Hidden); };
        QCOMPARE(leftovers(), QStringList());
        QVERIFY(app.session.siteDBOpen);
        QCOMPARE(app.session.site, (core::Identity{0, 2, 4}));
        QVERIFY(w->dbVerUpdateForBatch(2, 3, true));
        QCOMPARE(app.session.site, (core::Identity{0, 2, 3}));
        QCOMPARE(leftovers(), QStringList());
    }

    void exitQuery_data() {
        QTest::addColumn<bool>("edited");
        QTest::addColumn<bool>("interactive");
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<bool>("ends");
        QTest::addColumn<int>("questions");
        QTest::newRow("no edits") << false << false << QList<Answer>{} << true << 0;
        QTest::newRow("cancel keeps running") << true << false << QList<Answer>{Answer::Cancel} << false << 1;
        QTest::newRow("yes, save cancelled") << true << false << QList<Answer>{Answer::Yes} << false << 1;
        QTest::newRow("no ends") << true << false << QList<Answer>{Answer::No} << true << 1;
        QTest::newRow("interactive asks nothing") << true << true << QList<Answer>{} << true << 0;
    }
    void exitQuery() {
        QFETCH(bool, edited);
        QFETCH(bool, interactive);
        QFETCH(QList<Answer>, answers);
        auto app = makeApp();
        MainWindow w(*app);
        QVERIFY(w.initialise());
        w.load();
        w.fileNew();
        const QString workingCopy = QDir(env->dataDir.path()).filePath(files::WorkingCopy);
        QVERIFY(QFile::exists(workingCopy));
        app->session.siteDBEdited = edited;
        app->session.interactiveMode = interactive;
        for (Answer a : answers) env->prompts.answer(a);
        const bool ends = w.queryExitProgram();
        QTEST(ends, "ends");
        QTEST(int(env->prompts.shown.size()), "questions");
        if (!env->prompts.shown.isEmpty()) {
            QCOMPARE(env->prompts.shownIds().first(), (QList<int>{2396, 2615, 2616, 2617}));
            QCOMPARE(env->prompts.shown.first().message.buttons, Buttons::YesNoCancel);
        }
        QCOMPARE(QFile::exists(workingCopy), !ends);
    }

    // Yes saves through a temporary file and then ends.
    void exitSavesOnYes() {
        auto app = makeApp();
        MainWindow w(*app);
        QVERIFY(w.initialise());
        w.load();
        w.fileNew();
        app->session.siteDBEdited = true;
        env->prompts.answer(Answer::Yes);
        const QString target = QDir(env->dataDir.path()).filePath("site.Vdb");
        env->prompts.choose(target);
        QVERIFY(w.queryExitProgram());
        QVERIFY(QFile::exists(target));
        auto saved = Database::open(target, Database::Mode::ReadOnly);
        QCOMPARE(saved->scalar("SELECT RZIWXAVER FROM RZInfo").toString(), QString("1.08"));
    }

    // The forms close first, each asking about its unsaved changes: a form
    // that keeps them keeps the program running with the working copy, and
    // the save question of the site comes only once every form has closed.
    void exitClosesTheFormsFirst_data() {
        QTest::addColumn<bool>("siteEdited");
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<QList<QList<int>>>("asked");
        QTest::addColumn<bool>("formOpen");
        QTest::addColumn<bool>("ends");
        const QList<int> discard{2859, 2857, 2858}, save{2396, 2615, 2616, 2617};
        QTest::newRow("the form keeps its changes") << false << QList<Answer>{Answer::No} << QList<QList<int>>{discard}
                                                    << true << false;
        QTest::newRow("discarded, the site not edited") << false << QList<Answer>{Answer::Yes}
                                                        << QList<QList<int>>{discard} << false << true;
        QTest::newRow("discarded, the site's save cancelled") << true << QList<Answer>{Answer::Yes, Answer::Cancel}
                                                              << QList<QList<int>>{discard, save} << false << false;
        QTest::newRow("discarded, the site saved") << true << QList<Answer>{Answer::Yes, Answer::Yes}
                                                   << QList<QList<int>>{discard, save} << false << true;
        QTest::newRow("discarded, the site not saved") << true << QList<Answer>{Answer::Yes, Answer::No}
                                                       << QList<QList<int>>{discard, save} << false << true;
    }
    void exitClosesTheFormsFirst() {
        QFETCH(bool, siteEdited);
        QFETCH(QList<Answer>, answers);
        QFETCH(bool, formOpen);
        QFETCH(bool, ends);
        auto app = makeApp();
        MainWindow w(*app);
        QVERIFY(w.initialise());
        w.load();
        w.show();
        w.fileNew();
        forms::TemplateAWindow* form = test::loadTemplateA(w, "Extn1Primary");
        QVERIFY(form);
        QVERIFY(form->edit(0, form->grid().columnOf("EXTNAM"), "ANNA"));
        QVERIFY(form->userChangeMade());
        app->session.siteDBEdited = siteEdited;
        env->prompts.shown.clear();
        for (Answer a : answers) env->prompts.answer(a);
        const QString saved = QDir(env->dataDir.path()).filePath("site.Vdb");
        env->prompts.choose(saved);

        w.menuItem("mnuExit")->trigger();
        QTEST(env->prompts.shownIds(), "asked");
        QCOMPARE(!w.isVisible(), ends);
        QCOMPARE(w.exitAccepted(), ends);
        QCOMPARE(test::openTemplateA(w, "Extn1Primary") != nullptr, formOpen);
        QCOMPARE(QFile::exists(QDir(env->dataDir.path()).filePath(files::WorkingCopy)), !ends);
        if (formOpen) QCOMPARE(form->grid().text(0, form->grid().columnOf("EXTNAM")), QString("ANNA"));
        QCOMPARE(QFile::exists(saved), answers.size() == 2 && answers.last() == Answer::Yes);
    }

    void fileExitClosesThroughTheQuery() {
        auto app = makeApp();
        MainWindow w(*app);
        QVERIFY(w.initialise());
        w.load();
        w.show();
        app->session.siteDBEdited = true;
        env->prompts.answer(Answer::Cancel);
        w.menuItem("mnuExit")->trigger();
        QVERIFY(w.isVisible());
        env->prompts.answer(Answer::No);
        w.menuItem("mnuExit")->trigger();
        QVERIFY(!w.isVisible());
        QVERIFY(w.exitAccepted());
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
