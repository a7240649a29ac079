// Batch and Interactive mode of the main window: the switch on line, the
// menu states of each mode, and leaving Interactive mode, by the user or
// because the link has ended.
#include "RecordingRunner.h"
#include "ShellFixtures.h"
#include "TestEnv.h"
#include "forms/TemplateAForm.h"
#include "shell/SiteFiles.h"
#include "shell/SystemMap.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace wxa;
using core::Identity;
using core::TransferOpCode;
using forms::TemplateAWindow;
using shell::App;
using shell::MainWindow;

// Registers Identity with Qt's metatype system, so QTest::addColumn<Identity> and QFETCH can carry
// it as a column of the data-driven tests.
Q_DECLARE_METATYPE(Identity)

namespace {
const Identity Shipped{0, 2, 4};  // the template's system and version
}  // namespace

// init() gives each test a fresh environment, and start() builds the App and window later, so a
// test can edit the program files in env first (interactiveModeOnLine and
// aSiteThatCannotBeConvertedStaysInBatchMode do this) before the App reads them.
class TestModes : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnv> env;
    std::unique_ptr<App> app;
    std::unique_ptr<MainWindow> win;
    // Installed as the session's transfer runner in start(); tests read runner->jobs to see which
    // transfers the program asked for and in what order.
    std::unique_ptr<test::RecordingRunner> runner;

    core::Session& s() { return app->session; }
    bool enabled(const char* item) { return win->menuItem(item)->isEnabled(); }
    bool ticked(const char* item) { return win->menuItem(item)->isChecked(); }
    // The working copy lives in the environment's data directory; tests check whether this file
    // exists after Batch mode is chosen.
    QString workingCopy() const { return QDir(env->dataDir.path()).filePath(files::WorkingCopy); }

    // The window is started before the runner is put into the session, and the prompt log is
    // cleared last, so shownIds() in a test counts only prompts raised after start-up.
    void start() {
        app = std::make_unique<App>(env->paths(), env->prompts, env->clock);
        win = test::startedMainWindow(*app);
        QVERIFY(win);
        runner = std::make_unique<test::RecordingRunner>(s());
        s().transferRunner = runner.get();
        env->prompts.shown.clear();
    }
    // Connected to a PBX of that identity, with its block table.
    void connect(const Identity& pbx, bool identified = true) { test::connectTo(*app, pbx, identified); }
    // Connects to a PBX of the template's own identity, so the switch needs no conversion. A
    // failing QVERIFY here returns from this helper only, not from the calling test.
    void interactive() {
        connect(Shipped);
        win->menuItem("mnuInteractive")->trigger();
        QVERIFY(s().interactiveMode);
    }
    TemplateAWindow* form(const QString& tag) { return test::openTemplateA(*win, tag); }
    TemplateAWindow* open(const QString& tag) { return test::loadTemplateA(*win, tag); }
    // Keeps only the tags that openTags lists and for which form() still finds a window, so a form
    // that is closing is not counted.
    QStringList shownTags() {
        QStringList tags;
        for (const QString& tag : test::openTags(*win))
            if (form(tag)) tags << tag;
        return tags;
    }
    // rename edits grid row 0 and storedName reads the extension with the lowest EXTJCK_PKF; tests
    // that compare the two rely on row 0 being that extension.
    static void rename(TemplateAWindow& w, const QString& name) { QVERIFY(w.edit(0, w.grid().columnOf("EXTNAM"), name)); }
    QString storedName() {
        return s().siteDB->scalar("SELECT EXTNAM FROM Extensions ORDER BY EXTJCK_PKF LIMIT 1").toString();
    }
    // Caption for a site state: text 2675 followed by text 2669+state. For example, state 1 gives
    // texts 2675 and 2670, and state 2 gives 2675 and 2671.
    QString caption(int state) { return s().text(2675) + s().text(2669 + state); }

private slots:
    void init() { env = std::make_unique<test::TestEnv>(); }
    // Teardown runs opposite to construction: the window, then the runner and the App, then the
    // environment whose paths, prompts and clock the App was built with.
    void cleanup() {
        win.reset();
        runner.reset();
        app.reset();
        env.reset();
    }

    // Without connect() there is no link, so choosing Interactive shows one prompt of three text
    // ids. Batch stays ticked, and neither a working copy nor a site database is made.
    void interactiveModeNeedsTheLink() {
        start();
        win->menuItem("mnuInteractive")->trigger();
        QCOMPARE(env->prompts.shownIds(), (QList<QList<int>>{{2953, 2954, 2955}}));
        QVERIFY(!s().interactiveMode);
        QVERIFY(ticked("mnuBatch") && !ticked("mnuInteractive"));
        QVERIFY(!QFile::exists(workingCopy()));
        QVERIFY(!s().siteDB);
    }

    // Each row's identity differs from Shipped in the field its name gives; registration and
    // dataClear are the expected enabled states of mnuPSReg (and system-map button 12) and of
    // mnuPSDataClear.
    void interactiveModeOnLine_data() {
        QTest::addColumn<Identity>("pbx");
        QTest::addColumn<bool>("registration");
        QTest::addColumn<bool>("dataClear");
        QTest::newRow("country 0, version 4") << Shipped << true << true;
        QTest::newRow("country 1") << Identity{1, 2, 4} << false << false;
        QTest::newRow("version 0") << Identity{0, 2, 0} << true << false;
    }
    void interactiveModeOnLine() {
        QFETCH(Identity, pbx);
        QFETCH(bool, registration);
        QFETCH(bool, dataClear);
        // The template's RZIVER is set to the PBX's version before start(), and the handle is
        // destroyed first so the App opens the file itself.
        env->copyProgramFiles();
        auto templ = Database::open(QDir(env->programDir.path()).filePath(files::Template), Database::Mode::ReadWrite);
        templ->exec("UPDATE RZInfo SET RZIVER = ?", {pbx.version});
        templ.reset();
        start();
        connect(pbx);
        // Every block is marked transferred beforehand, so the loop after the switch proves the
        // switch cleared the flag on each entry that has a block number.
        for (int id = 0; id < core::BlockDefCount; ++id) s().blockDefs.at(id).transferred = true;

        win->menuItem("mnuInteractive")->trigger();
        QVERIFY(s().interactiveMode && s().siteDB);
        QVERIFY(ticked("mnuInteractive") && !ticked("mnuBatch"));
        QCOMPARE(win->statusPanelText(2), QString("INTERACTIVE"));
        // Interactive mode sets this colour string, Batch mode the one checked in
        // batchModeAfterInteractiveMode; the test compares the strings only.
        QCOMPARE(s().buttonBackColor, QString("-2147483633"));
        QCOMPARE(s().siteState, 2);
        QCOMPARE(win->windowTitle(), caption(2));
        // Every block is read afresh from the PBX.
        for (int id = 0; id < core::BlockDefCount; ++id)
            QVERIFY(!s().blockDefs.at(id).transferred || s().blockDefs.at(id).blockNo == 0);
        // New, Open and both load-all commands are off on line, while the status and extension
        // commands are on in every row.
        for (const char* item : {"mnuNew", "mnuOpen", "mnuLoadAllForms", "mnuLoadAllMorvalex"}) QVERIFY(!enabled(item));
        for (const char* item : {"mnuISDNStatus", "mnuCSStatus", "mnuExtns"}) QVERIFY(enabled(item));
        QCOMPARE(enabled("mnuPSReg"), registration);
        QCOMPARE(win->systemMap()->button(12)->isEnabled(), registration);
        QCOMPARE(enabled("mnuPSDataClear"), dataClear);
    }

    // A PBX of another model, or one the log-in could not identify: refused
    // before the save question, the edited site stays as it was.
    void aPbxOfAnotherModelKeepsTheBatchSite_data() {
        QTest::addColumn<Identity>("pbx");
        QTest::addColumn<bool>("identified");
        QTest::addColumn<QList<int>>("told");
        QTest::newRow("not identified") << Shipped << false << QList<int>{3984, 3982, 3983};
    }
    // fileNew plus markSiteEdited gives an edited Batch site in state 5. Its Database pointer is
    // kept to prove that the refusal leaves the very same object open. Prompts are cleared after
    // connect() so only those of the mode switch are compared.
    void aPbxOfAnotherModelKeepsTheBatchSite() {
        QFETCH(Identity, pbx);
        QFETCH(bool, identified);
        QFETCH(QList<int>, told);
        start();
        win->fileNew();
        s().markSiteEdited();
        Database* site = s().siteDB.get();
        connect(pbx, identified);
        env->prompts.shown.clear();
        win->menuItem("mnuInteractive")->trigger();
        QCOMPARE(env->prompts.shownIds(), QList<QList<int>>{told});
        QVERIFY(!s().interactiveMode);
        QVERIFY(ticked("mnuBatch") && !ticked("mnuInteractive"));
        QCOMPARE(s().siteDB.get(), site);
        QVERIFY(s().siteDBEdited);
        QCOMPARE(s().siteState, 5);
        QCOMPARE(win->statusPanelText(2), QString("BATCH"));
    }

    // A PBX of another model or software version: the new site takes its
    // model and version before any data is exchanged, without a question.
    void interactiveModeConvertsTheNewSite_data() {
        // Expected extension counts after conversion: 128 for systems 4 and 2, and 32 for system
        // 1.
        QTest::addColumn<Identity>("pbx");
        QTest::addColumn<int>("extensions");
        QTest::newRow("master plus slave") << Identity{0, 4, 4} << 128;
        QTest::newRow("another version") << Identity{0, 2, 3} << 128;
        QTest::newRow("small model, version 0") << Identity{0, 1, 0} << 32;
    }
    // The switch itself shows no prompt and queues no transfer; RZInfo takes the PBX's system and
    // version. The first job is queued only when a form is opened, and then exactly one.
    void interactiveModeConvertsTheNewSite() {
        QFETCH(Identity, pbx);
        QFETCH(int, extensions);
        start();
        connect(pbx);
        win->menuItem("mnuInteractive")->trigger();
        QCOMPARE(env->prompts.shownIds(), QList<QList<int>>{});
        QVERIFY(s().interactiveMode);
        QCOMPARE(s().site, pbx);
        QVERIFY(runner->jobs.isEmpty());
        const Rows info = s().siteDB->query("SELECT RZISYS, RZIVER FROM RZInfo");
        QCOMPARE(info.rows[0][0].toInt(), pbx.system);
        QCOMPARE(info.rows[0][1].toInt(), pbx.version);
        QCOMPARE(s().siteDB->scalar("SELECT count(*) FROM Extensions").toInt(), extensions);
        QVERIFY(open("Extn1Primary"));
        QCOMPARE(runner->jobs.size(), 1);
    }

    // A new site that cannot take the PBX's model and version (its template
    // lacks a table the conversion needs) keeps Batch mode; the error is shown.
    void aSiteThatCannotBeConvertedStaysInBatchMode() {
        // Dropping LCRCarrier from the program's template copy before start() makes the conversion
        // to version 3 fail.
        env->copyProgramFiles();
        Database::open(QDir(env->programDir.path()).filePath(files::Template), Database::Mode::ReadWrite)
            ->exec("DROP TABLE LCRCarrier");
        start();
        connect(Identity{0, 2, 3});
        win->menuItem("mnuInteractive")->trigger();
        QCOMPARE(env->prompts.shown.size(), 1);
        QVERIFY(!s().interactiveMode);
        QVERIFY(ticked("mnuBatch") && !ticked("mnuInteractive"));
        // After the failed conversion the site still has the template's identity and RZIVER 4;
        // nothing was sent.
        QCOMPARE(s().site, (Identity{0, 2, 4}));
        QCOMPARE(s().siteDB->scalar("SELECT RZIVER FROM RZInfo").toInt(), 4);
        QVERIFY(runner->jobs.isEmpty());
    }

    // Answer No to the question raised by Batch keeps the edited form, while Yes closes all forms.
    void batchModeAfterInteractiveMode_data() {
        QTest::addColumn<bool>("keepEdits");
        QTest::newRow("forms closed") << false;
        QTest::newRow("a form keeps its changes") << true;
    }
    void batchModeAfterInteractiveMode() {
        QFETCH(bool, keepEdits);
        start();
        interactive();
        rename(*open("Extn1Primary"), "ANNA");
        open("Extn2Secondary");
        // The answer is queued before the trigger, because the question is raised inside the
        // trigger.
        env->prompts.answer(keepEdits ? Answer::No : Answer::Yes);
        win->menuItem("mnuBatch")->trigger();
        // When the edited form is kept, Interactive mode and the site stay, so the rest of the
        // test applies only to the other row, and it returns here.
        if (keepEdits) {
            // The form that keeps its changes keeps Interactive mode and the
            // working copy it saves to; the other form is closed.
            QCOMPARE(shownTags(), QStringList{"Extn1Primary"});
            QVERIFY(s().interactiveMode && s().siteDB);
            QVERIFY(ticked("mnuInteractive") && !ticked("mnuBatch"));
            return;
        }
        QCOMPARE(shownTags(), QStringList{});
        // Every site flag is cleared, yet the working copy file stays on disk.
        QVERIFY(!s().interactiveMode && !s().siteDB && !s().siteDBOpen && !s().siteDBEdited);
        QVERIFY(QFile::exists(workingCopy()));
        QCOMPARE(s().siteState, 1);
        QCOMPARE(win->windowTitle(), caption(1));
        QVERIFY(ticked("mnuBatch") && !ticked("mnuInteractive"));
        QCOMPARE(win->statusPanelText(2), QString("BATCH"));
        QCOMPARE(s().buttonBackColor, QString("12648447"));
        for (const char* item : {"mnuNew", "mnuOpen", "mnuLoadAllForms"}) QVERIFY(enabled(item));
        for (const char* item : {"mnuSave", "mnusaveas", "mnuExtns", "mnuPSReg", "mnuISDNStatus", "mnuLoadAllMorvalex"})
            QVERIFY(!enabled(item));
        QVERIFY(!win->menuItem("mnuMaint")->isVisible());

        // Batch chosen again with no site open: still nothing to save, and
        // a save that is asked for all the same says so.
        win->menuItem("mnuBatch")->trigger();
        QVERIFY(!enabled("mnuSave") && !enabled("mnusaveas") && enabled("mnuNew"));
        env->prompts.shown.clear();
        for (auto save : {&MainWindow::fileSave, &MainWindow::fileSaveAs}) {
            ((*win).*save)();
            QVERIFY(!s().saveSucceeded);
        }
        QCOMPARE(env->prompts.shownIds(), (QList<QList<int>>{{2396, 3944}, {2396, 3944}}));
        QVERIFY(env->prompts.fileDialogs.isEmpty());
    }

    // A form's OK in Interactive mode marks the working copy edited; Batch
    // mode closes it, and no site is open after: the flag goes with it, and
    // a start after the program stopped there offers nothing back.
    void batchModeClearsTheEditedFlag() {
        // OK on a form in Interactive mode sends OpWriteForm and sets DBDataEdited to True in the
        // settings; Batch sets it back to False.
        start();
        interactive();
        TemplateAWindow* f = open("Extn1Primary");
        rename(*f, "ANNA");
        f->click(TemplateAWindow::OK);
        QCOMPARE(runner->jobs.last().op, TransferOpCode::OpWriteForm);  // written to the PBX
        QCOMPARE(s().settings.get("General", "DBDataEdited"), QString("True"));
        win->menuItem("mnuBatch")->trigger();
        QVERIFY(!s().siteDBOpen && !s().siteDBEdited);
        QCOMPARE(s().settings.get("General", "DBDataEdited"), QString("False"));

        // Same order as cleanup(), but env is kept, so the new App starts on the same settings and
        // data directory. Prompt 2612 not appearing shows the cleared flag was read back.
        win.reset();
        runner.reset();
        app.reset();
        env->prompts.shown.clear();
        app = std::make_unique<App>(env->paths(), env->prompts, env->clock);
        win = test::startedMainWindow(*app);
        QVERIFY(win);
        QVERIFY(!env->prompts.wasShown(2612));
        QVERIFY(!s().siteDBOpen);
        QCOMPARE(win->windowTitle(), caption(1));
    }

    // Setting onLine to false stands for an ended link. With no edits, leaveInteractiveMode
    // returns texts 2936 and 2937 joined by "\r", closes every form and drops the site, leaving
    // state 1.
    void aLinkThatEndsClosesTheFormsWithoutChanges() {
        start();
        interactive();
        open("Extn1Primary");
        s().onLine = false;
        QCOMPARE(win->leaveInteractiveMode(), s().text(2936) + "\r" + s().text(2937));
        QCOMPARE(shownTags(), QStringList{});
        QVERIFY(!s().interactiveMode && !s().siteDB);
        QCOMPARE(s().siteState, 1);
        QVERIFY(!enabled("mnuSave") && enabled("mnuOpen"));
    }

    // With an edited form, the link's end asks nothing and returns text 3986. The edited form
    // stays and the untouched one is closed; the working copy stays open as an unnamed edited site
    // in state 3.
    void aLinkThatEndsKeepsTheFormsWithChangesInBatchMode() {
        start();
        interactive();
        TemplateAWindow* edited = open("Extn1Primary");
        rename(*edited, "ANNA");
        open("Extn2Secondary");
        s().onLine = false;
        env->prompts.shown.clear();
        QCOMPARE(win->leaveInteractiveMode(), s().text(3986));
        QVERIFY(env->prompts.shown.isEmpty());  // nothing was asked
        QCOMPARE(shownTags(), QStringList{"Extn1Primary"});
        // Batch mode on the working copy, an unnamed site with unsaved changes.
        QVERIFY(!s().interactiveMode && s().siteDB && s().siteDBOpen && s().siteDBEdited);
        QCOMPARE(s().settings.get("General", "DBDataEdited"), QString("True"));
        QCOMPARE(s().siteState, 3);
        QCOMPARE(win->windowTitle(), caption(3));
        QCOMPARE(win->statusPanelText(2), QString("BATCH"));
        for (const char* item : {"mnuNew", "mnuOpen", "mnuSave", "mnusaveas", "mnuExtns"}) QVERIFY(enabled(item));
        // Its OK saves to the working copy and sends nothing.
        runner->jobs.clear();
        edited->click(TemplateAWindow::OK);
        QCOMPARE(runner->jobs.size(), 0);
        QCOMPARE(storedName(), QString("ANNA"));
        QCOMPARE(shownTags(), QStringList{});
    }

    // A form that closes itself takes its frame in the main window with it:
    // no empty frame stays behind.
    void aFormClosesWithItsFrame_data() {
        // The button is stored as an int and cast back with TemplateAWindow::Button, so no
        // metatype is needed for the enum.
        QTest::addColumn<int>("button");
        QTest::newRow("OK") << int(TemplateAWindow::OK);
        QTest::newRow("Cancel") << int(TemplateAWindow::Cancel);
    }
    // The window is shown so that isVisible means something. The QPointer becomes null once the
    // subwindow is deleted, and QTRY_VERIFY lets the event loop run in case the deletion is
    // deferred.
    void aFormClosesWithItsFrame() {
        QFETCH(int, button);
        start();
        win->show();
        win->fileNew();
        TemplateAWindow* f = open("Extn1Primary");
        QVERIFY(f);
        const QPointer<QMdiSubWindow> frame(qobject_cast<QMdiSubWindow*>(f->parentWidget()));
        QVERIFY(frame && frame->isVisible());
        f->click(TemplateAWindow::Button(button));
        QVERIFY(!frame || !frame->isVisible());
        QTRY_VERIFY(!frame);
        QCOMPARE(win->mdiArea()->subWindowList().size(), 1);  // the overview
    }

    // mnuCloseForms closes one form, here Extn2Secondary, the one opened last. mnuCloseAllForms
    // closes the rest, but the overview stays shown.
    void theCloseCommandsLeaveTheOverview() {
        start();
        win->fileNew();
        open("Extn1Primary");
        open("Extn2Secondary");
        win->menuItem("mnuCloseForms")->trigger();
        QCOMPARE(shownTags(), QStringList{"Extn1Primary"});
        win->menuItem("mnuCloseAllForms")->trigger();
        QCOMPARE(shownTags(), QStringList{});
        QVERIFY(win->overview() && !win->overview()->isHidden());
    }

    // Connected but still in Batch mode: when the link ends, leaveInteractiveMode returns an empty
    // string and leaves the form and site as they are.
    void aLinkThatEndsInBatchModeLeavesTheForms() {
        start();
        connect(Shipped);
        win->fileNew();
        open("Extn1Primary");
        s().onLine = false;
        QCOMPARE(win->leaveInteractiveMode(), QString());
        QCOMPARE(shownTags(), QStringList{"Extn1Primary"});
        QVERIFY(s().siteDB && ticked("mnuBatch"));
    }
};

// QTEST_MAIN supplies main(), and the .moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(TestModes)
#include "tst_modes.moc"
