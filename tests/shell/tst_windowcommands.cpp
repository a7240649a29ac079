// The main window's other commands: the overview window and its buttons,
// the arrangements and the list of the Window menu, the clock and the
// portable-station commands, the guides, and the commands not offered yet.
#include "WindowShot.h"
#include "CellTyping.h"
#include "RecordingRunner.h"
#include "ShellFixtures.h"
#include "TestEnv.h"
#include "shell/GuideWindow.h"
#include "shell/OverviewWindow.h"
#include "shell/ProgramList.h"
#include "shell/SystemMap.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

using namespace wxa;
using core::Identity;
using shell::App;
using shell::MainWindow;
using shell::OverviewWindow;

namespace {
const Identity Shipped{0, 2, 4};  // the template's system and version

enum class Arrangement { Horizontal, Vertical, Cascade };
}  // namespace

Q_DECLARE_METATYPE(Arrangement)

class TestWindowCommands : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnv> env;
    std::unique_ptr<App> app;
    std::unique_ptr<MainWindow> win;
    std::unique_ptr<test::RecordingRunner> runner;
    QStringList opened;  // the on-line windows opened, and the documents

    core::Session& s() { return app->session; }

    void start() {
        app = std::make_unique<App>(env->paths(), env->prompts, env->clock);
        win = test::startedMainWindow(*app);
        QVERIFY(win);
        runner = std::make_unique<test::RecordingRunner>(s());
        s().transferRunner = runner.get();
        shell::OnlineWindows& online = win->onlineWindows();
        online.timeDate = [this] { opened << "timeDate"; };
        online.psRegistration = [this] { opened << "psRegistration:" + s().formLoad.tag; };
        online.psDataClear = [this] { opened << "psDataClear"; };
        win->openDocument = [this](const QString& path) {
            opened << QFileInfo(path).fileName();
            return true;
        };
        win->resize(900, 700);
        win->show();
        env->prompts.shown.clear();
    }
    void connectTo(const Identity& pbx) { test::connectTo(*app, pbx); }
    void interactive(const Identity& pbx = Shipped) {
        connectTo(pbx);
        win->menuItem("mnuInteractive")->trigger();
        QVERIFY(s().interactiveMode);
        env->prompts.shown.clear();
    }
    OverviewWindow* overview() { return win->overviewWindow(); }
    QList<QMdiSubWindow*> shownChildren() {
        QList<QMdiSubWindow*> list;
        for (QMdiSubWindow* sub : win->mdiArea()->subWindowList(QMdiArea::CreationOrder))
            if (!sub->isHidden()) list << sub;
        return list;
    }
    // The overview's buttons each against the menu item it follows.
    void buttonsFollowTheMenus() {
        const std::pair<const char*, const char*> pairs[] = {
            {"cmdFile(0)", "mnuNew"},         {"cmdFile(1)", "mnuOpen"},   {"cmdFile(2)", "mnuSave"},
            {"cmdPBX(0)", "mnuLoadAllForms"}, {"cmdPBX(1)", "mnuLoadAllMorvalex"},
            {"cmdSystem(0)", "mnuProList"},   {"cmdSystem(1)", "mnuSysMap"}};
        for (const auto& [button, item] : pairs)
            QVERIFY2(overview()->button(button)->isEnabled() == win->menuItem(item)->isEnabled(), button);
        for (const char* always : {"cmdSystem(2)", "cmdSwitch(0)", "cmdSwitch(1)", "Command1"})
            QVERIFY2(overview()->button(always)->isEnabled(), always);
    }
    QList<bool> lines() { return {overview()->lineSwitchShown(0), overview()->lineSwitchShown(1), overview()->lineSwitchShown(2)}; }

private slots:
    void init() { env = std::make_unique<test::TestEnv>(); }
    void cleanup() {
        win.reset();
        runner.reset();
        app.reset();
        env.reset();
        opened.clear();
    }

    // A menu command acts on what a form shows, also while a cell editor of
    // the form is still open: a close asks about the typed name (No keeps
    // it), another form opened leaves it in the form as a change; the
    // form's OK then stores it.
    void menusSeeTheTextOfAnOpenEditor_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("asks");
        QTest::newRow("Close Form") << "mnuCloseForms" << true;
        QTest::newRow("Close All Forms") << "mnuCloseAllForms" << true;
        QTest::newRow("Exit") << "mnuExit" << true;
        QTest::newRow("another form") << "mnuTimers" << false;
    }
    void menusSeeTheTextOfAnOpenEditor() {
        QFETCH(QString, item);
        QFETCH(bool, asks);
        start();
        win->fileNew();
        forms::TemplateAWindow* form = test::loadTemplateA(*win, "Extn1Primary");
        QVERIFY(form);
        const QModelIndex name = form->view()->model()->index(0, form->grid().columnOf("EXTNAM"));
        QVERIFY(test::typeLeavingEditorOpen(form->view(), name, "ZQX"));
        env->prompts.shown.clear();
        env->prompts.answer(Answer::No);
        win->menuItem(item)->trigger();
        QCOMPARE(env->prompts.shown.size(), asks ? 1 : 0);
        if (asks) QCOMPARE(env->prompts.shown.first().message.titleId, 2859);
        QCOMPARE(test::openTemplateA(*win, "Extn1Primary"), form);
        QCOMPARE(name.data().toString(), QString("ZQX"));
        QVERIFY(form->userChangeMade() && form->button(forms::TemplateAWindow::Apply)->isEnabled());
        form->click(forms::TemplateAWindow::OK);
        QCOMPARE(s().siteDB->scalar("SELECT EXTNAM FROM Extensions ORDER BY EXTJCK_PKF LIMIT 1").toString(), QString("ZQX"));
    }

    // The overview opens at start with every caption from the language
    // table, and its buttons follow the menus through a new site, the link
    // and both modes.
    void overviewButtonsFollowTheMenus() {
        start();
        QVERIFY(overview());
        QCOMPARE(overview()->windowTitle(), s().text(2488));
        QCOMPARE(overview()->button("cmdFile(1)")->text(), s().text(3017));
        QCOMPARE(overview()->button("cmdSystem(1)")->toolTip(), s().text(3020));
        QCOMPARE(overview()->startOption()->text(), s().text(3010));
        QVERIFY(!overview()->button("cmdFile(2)")->isEnabled());  // no site yet
        buttonsFollowTheMenus();
        overview()->button("cmdFile(0)")->click();  // File New
        QVERIFY(s().siteDBOpen);
        QVERIFY(overview()->button("cmdFile(2)")->isEnabled());
        buttonsFollowTheMenus();
        connectTo(Shipped);
        win->connectClicked();  // already on line: says so, and the overview is refreshed
        buttonsFollowTheMenus();
        win->menuItem("mnuInteractive")->trigger();
        QVERIFY(!overview()->button("cmdFile(0)")->isEnabled());
        buttonsFollowTheMenus();
        overview()->button("cmdSwitch(1)")->click();  // Batch
        QVERIFY(!s().interactiveMode);
        buttonsFollowTheMenus();
        win->menuItem("mnuProList")->setEnabled(false);  // any command that changes an item
        QVERIFY(!overview()->button("cmdSystem(0)")->isEnabled());
    }

    // The switch shows where the forms work: on the site file, on the PBX,
    // and the PBX joined to the site file while on line in Batch mode.
    void lineSwitchShowsTheModeAndTheLink() {
        start();
        QCOMPARE(lines(), (QList<bool>{true, false, false}));
        overview()->button("cmdSwitch(0)")->click();  // refused off line: the picture stays
        QVERIFY(!s().interactiveMode);
        QCOMPARE(lines(), (QList<bool>{true, false, false}));
        env->prompts.shown.clear();
        connectTo(Shipped);
        win->updateOVFormControls();
        QCOMPARE(lines(), (QList<bool>{true, false, true}));
        overview()->button("cmdSwitch(0)")->click();
        QVERIFY(s().interactiveMode);
        QCOMPARE(lines(), (QList<bool>{false, true, false}));
        overview()->button("cmdSwitch(1)")->click();
        QCOMPARE(lines(), (QList<bool>{true, false, true}));
        s().onLine = false;
        win->updateOVFormControls();
        QCOMPARE(lines(), (QList<bool>{true, false, false}));
    }

    void modelPicture() {
        start();
        s().site = {0, 1, 0};
        win->updateOVFormControls();
        QVERIFY(overview()->largeModelShown() && !overview()->smallModelShown());  // no site
        test::loadSiteForms(*app, Shipped);
        win->fileNew();
        s().site = {0, 1, 0};
        win->updateOVFormControls();
        QVERIFY(overview()->smallModelShown() && !overview()->largeModelShown());
        s().site = {0, 4, 0};
        win->updateOVFormControls();
        QVERIFY(overview()->largeModelShown() && !overview()->smallModelShown());
    }

    // The check box writes the start-up setting at once; the setting ticks it.
    void startOptionWritesTheSetting() {
        start();
        QVERIFY(overview()->startOption()->isChecked());
        overview()->startOption()->click();
        QCOMPARE(s().settings.get("Registration", "DisplayOverView"), QString("0"));
        overview()->button("Command1")->click();
        QTRY_VERIFY(!overview());
        win.reset();
        start();
        QVERIFY(!overview());  // not shown at start
        win->updateOVFormControls();  // nor by a refresh
        QVERIFY(!overview());
        win->menuItem("mnuOverview")->trigger();
        QVERIFY(overview());
        QVERIFY(!overview()->startOption()->isChecked());
        overview()->startOption()->click();
        QCOMPARE(s().settings.get("Registration", "DisplayOverView"), QString("1"));
    }

    void arrangements_data() {
        QTest::addColumn<Arrangement>("arrangement");
        QTest::newRow("tile horizontally") << Arrangement::Horizontal;
        QTest::newRow("tile vertically") << Arrangement::Vertical;
        QTest::newRow("cascade") << Arrangement::Cascade;
    }
    // The shown children are arranged, also while one is maximised.
    void arrangements() {
        QFETCH(Arrangement, arrangement);
        start();
        test::loadSiteForms(*app, Shipped);
        win->fileNew();
        for (const char* tag : {"Extn1Primary", "COLines", "Timers"}) win->loadForms(tag);
        QList<QMdiSubWindow*> children = shownChildren();
        QCOMPARE(children.size(), 4);  // with the overview
        QList<QSize> sizes;
        for (QMdiSubWindow* child : children) sizes << child->size();
        children.last()->showMaximized();
        const char* item = arrangement == Arrangement::Horizontal ? "mnuTileHorizontal"
                           : arrangement == Arrangement::Vertical ? "mnuTileVertical"
                                                                  : "mnuTileCascade";
        win->menuItem(item)->trigger();
        const QRect client = win->mdiArea()->viewport()->rect();
        int covered = 0;
        for (int i = 0; i < children.size(); ++i) {
            const QRect g = children[i]->geometry();
            QVERIFY(!children[i]->isMaximized());
            switch (arrangement) {
            case Arrangement::Horizontal:
                QCOMPARE(g.left(), 0);
                QCOMPARE(g.width(), client.width());
                if (i > 0) QCOMPARE(g.top(), children[i - 1]->geometry().bottom() + 1);
                covered += g.height();
                break;
            case Arrangement::Vertical:
                QCOMPARE(g.top(), 0);
                QCOMPARE(g.height(), client.height());
                if (i > 0) QCOMPARE(g.left(), children[i - 1]->geometry().right() + 1);
                covered += g.width();
                break;
            case Arrangement::Cascade:
                // Each at its own size, as far as the client area holds it.
                QVERIFY(client.contains(g));
                QCOMPARE(g.size(), sizes[i].boundedTo(client.size() - QSize(g.left(), g.top())));
                if (i > 0) {
                    QVERIFY(g.left() > children[i - 1]->geometry().left());
                    QVERIFY(g.top() > children[i - 1]->geometry().top());
                }
                break;
            }
        }
        if (arrangement == Arrangement::Horizontal) QCOMPARE(covered, client.height());
        if (arrangement == Arrangement::Vertical) QCOMPARE(covered, client.width());
    }

    // The Window menu lists the open children and activates the one chosen.
    void windowMenuListsTheChildren() {
        start();
        test::loadSiteForms(*app, Shipped);
        win->fileNew();
        win->loadForms("COLines");
        QMenu* menu = win->menuItem("mnuWindow")->menu();
        emit menu->aboutToShow();
        QStringList titles;
        QList<QAction*> entries;
        for (QAction* a : menu->actions())
            if (a->objectName().startsWith("mnuWindowList(")) entries << a, titles << a->text();
        QCOMPARE(titles.size(), 2);
        QVERIFY(titles[0].endsWith(overview()->windowTitle()));
        QVERIFY(entries[1]->isChecked() && !entries[0]->isChecked());
        entries[0]->trigger();
        QCOMPARE(win->mdiArea()->currentSubWindow()->widget(), overview());
        emit menu->aboutToShow();  // filled anew, not added to
        int count = 0;
        for (QAction* a : menu->actions()) count += a->objectName().startsWith("mnuWindowList(");
        QCOMPARE(count, 2);
    }

    void timeAndDate() {
        start();
        test::loadSiteForms(*app, Shipped);
        win->fileNew();
        env->prompts.shown.clear();
        win->menuItem("mnuTimeDate")->trigger();
        QCOMPARE(env->prompts.shownIds(), (QList<QList<int>>{{2959, 2958}}));
        QVERIFY(opened.isEmpty());
        connectTo(Shipped);
        win->timeAndDate();  // Batch mode on line
        QCOMPARE(opened, QStringList{"timeDate"});
    }

    // Only the program list and the field-help window may stay open.
    void portableStationCommandsWantTheOtherWindowsClosed() {
        start();
        interactive();
        win->menuItem("mnuOverview")->trigger();
        win->menuItem("mnuPSReg")->trigger();
        win->menuItem("mnuPSDataClear")->trigger();
        QCOMPARE(env->prompts.shownIds(), (QList<QList<int>>{{2928, 2931}, {2928, 2931}}));
        QVERIFY(opened.isEmpty());
        QVERIFY(runner->jobs.isEmpty());
        overview()->button("Command1")->click();
        QTRY_VERIFY(!overview());
        win->showProgramList();
        env->prompts.shown.clear();
        win->psRegistration();
        win->psDataClear();
        QCOMPARE(opened, (QStringList{"psRegistration:PSRegis", "psDataClear"}));
        QVERIFY(env->prompts.shown.isEmpty());
    }

    // Registration asks the PBX first, from the second software version on,
    // and starts only on a read that succeeded and a cell station.
    void registrationAsksThePbx_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("readOk");
        QTest::addColumn<int>("cellStation");
        QTest::addColumn<int>("refusal");
        QTest::newRow("version 0: no read") << 0 << true << 255 << 0;
        QTest::newRow("a cell station") << 4 << true << 3 << 0;
        QTest::newRow("no cell station") << 4 << true << 255 << 2960;
        QTest::newRow("the read failed") << 4 << false << 3 << 3964;
    }
    void registrationAsksThePbx() {
        QFETCH(int, version);
        QFETCH(bool, readOk);
        QFETCH(int, cellStation);
        QFETCH(int, refusal);
        start();
        test::loadSiteForms(*app, Shipped);
        win->fileNew();
        qDeleteAll(win->mdiArea()->subWindowList());  // the overview
        connectTo({0, 2, version});
        runner->answer = readOk;
        runner->during = [&](Recordset& rs) {
            rs.moveFirst();
            rs.setValue("SYSPRMCS", cellStation);
            rs.update();
        };
        win->psRegistration();
        QCOMPARE(runner->jobs.size(), version > 0 ? 1 : 0);
        if (version > 0) QCOMPARE(runner->jobs.front().table, QString("SystemMiscellaneous"));
        QCOMPARE(opened, refusal ? QStringList{} : QStringList{"psRegistration:PSRegis"});
        QCOMPARE(env->prompts.shownIds(), (refusal ? QList<QList<int>>{{2961, refusal}} : QList<QList<int>>{}));
    }

    void guides_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("opens");
        QTest::newRow("the language's own") << QStringList{"WXAUserGuide0.html", "WXAUserGuide4.html"} << "mnuHelpContents" << "WXAUserGuide4.html";
        QTest::newRow("language 0 for the others") << QStringList{"WXAUserGuide0.html"} << "mnuHelpContents" << "WXAUserGuide0.html";
        QTest::newRow("a PDF serves") << QStringList{"WXAFeatureGuide0.pdf"} << "mnuInstallGuide" << "WXAFeatureGuide0.pdf";
        QTest::newRow("none: the user is told") << QStringList{"WXAUserGuide0.html"} << "mnuInstallGuide" << "";
    }
    void guides() {
        QFETCH(QStringList, files);
        QFETCH(QString, item);
        QFETCH(QString, opens);
        env->copyProgramFiles();
        for (const QString& name : {QString("WXAUserGuide0.html"), QString("WXAFeatureGuide0.html")})
            QFile::remove(QDir(env->programDir.path()).filePath(name));
        for (const QString& name : files) {
            QFile f(QDir(env->programDir.path()).filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        start();
        s().lang.setCurrentLangId(4);
        win->menuItem(item)->trigger();
        QCOMPARE(opened, opens.isEmpty() ? QStringList{} : QStringList{opens});
        QCOMPARE(env->prompts.shownIds(), (opens.isEmpty() ? QList<QList<int>>{{3962, 3961}} : QList<QList<int>>{}));
        if (opens.isEmpty()) QVERIFY(env->prompts.shown.front().message.text.contains("WXAFeatureGuide0.html"));
        // A desktop without a viewer: an HTML guide shows in a window of the
        // program's own; a PDF cannot, and the user is told.
        win->openDocument = [](const QString&) { return false; };
        env->prompts.shown.clear();
        win->menuItem(item)->trigger();
        const bool own = opens.endsWith(".html");
        QCOMPARE(win->guideWindow() && win->guideWindow()->isVisible(), own);
        QCOMPARE(env->prompts.shownIds(), (own ? QList<QList<int>>{} : QList<QList<int>>{{3962, opens.isEmpty() ? 3961 : 3963}}));
        if (own) QCOMPARE(win->guideWindow()->windowTitle(), s().text(3962));  // the document has no title
    }

    // The shipped guides in the program's own window: titled by the
    // document, its text readable, one window for both guides.
    void guidesWithoutAViewer() {
        start();
        win->openDocument = [](const QString&) { return false; };
        win->menuItem("mnuHelpContents")->trigger();
        shell::GuideWindow* guide = win->guideWindow();
        QVERIFY(guide && guide->isVisible());
        QCOMPARE(guide->windowTitle(), QString("KELB System Programmer - User Guide"));
        QVERIFY(guide->browser()->toPlainText().contains("Batch and Interactive mode"));
        QVERIFY(guide->browser()->width() > 600 && guide->browser()->height() > 400);
        test::windowShot(*guide, "guide");
        win->menuItem("mnuInstallGuide")->trigger();
        QCOMPARE(win->guideWindow(), guide);
        QVERIFY(guide->windowTitle().contains("Features"));
        QVERIFY(env->prompts.shown.isEmpty());
    }

    // Print Form with no child window says there is no form to print.
    void printFormWithoutAWindowSaysSo() {
        start();
        win->mdiArea()->closeAllSubWindows();
        win->menuItem("mnuPrintForm")->trigger();
        QCOMPARE(env->prompts.shownIds(), (QList<QList<int>>{{2956, 2957}}));
    }

    // A command this program does not offer yet says so under its own name.
    void commandsNotOfferedSaySo() {
        start();
        connectTo(Shipped);
        win->onlineWindows() = {};
        win->timeAndDate();
        QCOMPARE(env->prompts.shownIds(), (QList<QList<int>>{{3960}}));
        QCOMPARE(env->prompts.shown.front().message.title,
                 QString(win->menuItem("mnuTimeDate")->text()).remove('&').trimmed());
    }

    // A new site loads the absent-messages form once, without a read from
    // the PBX, and leaves no window behind.
    void newSitePreloadsWithoutReading() {
        start();
        interactive();
        QVERIFY(runner->jobs.isEmpty());
        QCOMPARE(s().formLoad.tag, QString("AbsMsgs"));
        QVERIFY(!test::openTemplateA(*win, "AbsMsgs"));
        QVERIFY(s().openForms.all().isEmpty());
    }

    // The editors of the options exclude each other by the tag the form
    // was opened under, whatever the form's window calls itself.
    void optionsExclusionByTheOpeningTag() {
        start();
        test::loadSiteForms(*app, Shipped);
        win->fileNew();
        win->loadForms("SYSAddBit");
        win->mdiArea()->currentSubWindow()->widget()->setProperty("Tag", QVariant());
        env->prompts.shown.clear();
        win->menuItem("mnuOptions")->trigger();
        QCOMPARE(env->prompts.shownIds(), (QList<QList<int>>{{2928, 2929}}));
    }
};

QTEST_MAIN(TestWindowCommands)
#include "tst_windowcommands.moc"
