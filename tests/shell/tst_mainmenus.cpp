// The main window's menu tree, its programming items and the system map.
#include "ShellFixtures.h"
#include "TestEnv.h"
#include "WindowShot.h"
#include "features/OptionsForm.h"
#include "i18n/Captions.h"
#include "shell/MainWindow.h"
#include "shell/MenuTree.h"
#include "shell/StatusText.h"
#include "shell/Startup.h"
#include "shell/SystemMap.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace wxa;
using shell::App;
using shell::MainWindow;
using shell::MenuKind;
using test::currentTag;
using test::openTags;

namespace {

// Returns the visible caption for each control kind met in the captions table: action text, button
// text, label text or group box title. For anything else it returns a marker holding the object
// name, so a failed comparison shows which control had no caption.
QString captionOf(QObject* o) {
    if (auto* a = qobject_cast<QAction*>(o)) return a->text();
    if (auto* b = qobject_cast<QAbstractButton*>(o)) return b->text();
    if (auto* l = qobject_cast<QLabel*>(o)) return l->text();
    if (auto* g = qobject_cast<QGroupBox*>(o)) return g->title();
    return QStringLiteral("<no caption: %1>").arg(o->objectName());
}

// Collects object names in the actions' order, so menu order can be compared as plain string lists
// and a mismatch prints readable names.
QStringList namesOf(const QList<QAction*>& actions) {
    QStringList names;
    for (const QAction* a : actions) names << a->objectName();
    return names;
}

}  // namespace

// Each private slot is one test function; init and cleanup wrap every one of them, so no state in
// the session, prompts or files carries over from one test to the next.
class TestMainMenus : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnv> env;
    // Built from env's paths, prompts and clock, so it must not outlive env; cleanup resets it
    // first for that reason.
    std::unique_ptr<App> app;

    // A main window after start-up, without a site.
    std::unique_ptr<MainWindow> started() { return test::startedMainWindow(*app); }
    // ... with the form table of a site of the large model and the
    // programming menus open.
    std::unique_ptr<MainWindow> withForms() {
        // Returns the null pointer unchanged when start-up fails, so each caller's QVERIFY reports
        // the failure instead of dereferencing it.
        auto w = started();
        if (!w) return w;
        // Loads the forms of the identity {0, 2, 4}, the same identity the recovered-site test
        // reads back from the session.
        test::loadSiteForms(*app, {0, 2, 4});
        w->enableMenus(true);
        return w;
    }

private slots:
    // Runs before every test function, giving each one a fresh environment and application.
    void init() {
        env = std::make_unique<test::TestEnv>();
        app = std::make_unique<App>(env->paths(), env->prompts, env->clock);
    }
    void cleanup() {
        app.reset();
        env.reset();
    }

    // Every control of the tree by its name, in its menu and place, with its
    // shortcut; every menu caption of the captions table names one of them.
    void menuTreeByName() {
        // Walks the menu table in order and checks each action against its row: name, separator
        // flag, shortcut, and whether it has a submenu.
        MainWindow w(*app);
        QHash<QString, QStringList> menus;  // names in each menu; "" the menu bar
        QStringList captioned;
        for (const i18n::CaptionEntry& e : i18n::captionsOf("frmMain"))
            if (e.control.startsWith("mnu") || e.control.startsWith("mun")) captioned << e.objectName();
        int controls = 0, separators = 0, items = 0;
        for (const shell::MenuDef& d : shell::menuTable()) {
            const QString name = d.name;
            QAction* a = w.menuItem(name);
            QVERIFY2(a, qPrintable(name));
            QCOMPARE(a->objectName(), name);
            QCOMPARE(a->isSeparator(), d.kind == MenuKind::Separator);
            QCOMPARE(a->shortcut(), QKeySequence(d.shortcut));
            QCOMPARE(a->menu() != nullptr, d.kind == MenuKind::Menu);
            // Groups names under their parent menu, with "" for the menu bar; table order becomes
            // the expected order inside each menu.
            menus[d.menu ? d.menu : ""] << name;
            // mnuLangName(1) to mnuLangName(9) get their text at run time and must have no table
            // entry, while mnuLangName(0) must have exactly one.
            const bool runTimeCaption = name.startsWith("mnuLangName(") && name != "mnuLangName(0)";
            // removeAll returns how many entries it removed, so a duplicate caption entry makes
            // the count 2 and fails here.
            QVERIFY2(captioned.removeAll(name) == (runTimeCaption ? 0 : 1), qPrintable(name));
            ++controls;
            separators += d.kind == MenuKind::Separator;
            items += d.kind == MenuKind::Form;
        }
        QVERIFY2(captioned.isEmpty(), qPrintable(captioned.join(", ")));
        // Of the 189 controls, 33 are separators and 94 open forms, which leaves 62 menus and
        // other items.
        QCOMPARE(controls, 189);
        QCOMPARE(separators, 33);
        QCOMPARE(items, 94);
        // take removes the menu bar group, so the loop below sees only submenus; the bar must list
        // its 14 entries in table order.
        QCOMPARE(namesOf(w.menuBar()->actions()), menus.take(""));
        QCOMPARE(w.menuBar()->actions().size(), 14);
        // Each remaining key names an action with a submenu, and that submenu's actions must match
        // the collected names in order.
        for (auto it = menus.cbegin(); it != menus.cend(); ++it)
            QCOMPARE(namesOf(w.menuItem(it.key())->menu()->actions()), it.value());
    }

    // After start-up every caption of the table shows its language text:
    // menus, separators, system map and connection panel.
    void everyCaptionFromTheLanguageTable() {
        auto w = started();
        QVERIFY(w);
        const auto& lang = app->session.lang;
        const QVector<i18n::CaptionEntry>& entries = i18n::captionsOf("frmMain");
        // The table also covers controls outside the menus, such as the system map and the
        // connection panel; 225 entries in all.
        QCOMPARE(entries.size(), 225);
        for (const i18n::CaptionEntry& e : entries) {
            if (e.control == "mnuDECT") continue;  // replaced by the country's name for it
            QObject* control = w->menuItem(e.objectName());
            // Controls outside the menu table are found by object name anywhere in the window.
            if (!control) control = w->findChild<QObject*>(e.objectName());
            QVERIFY2(control, qPrintable(e.objectName()));
            // Entries with text id 3061 belong to separators, which must show no text at all.
            if (auto* a = qobject_cast<QAction*>(control); e.resid == 3061)  // separators stay plain lines
                QVERIFY2(a->isSeparator() && a->text().isEmpty(), qPrintable(e.objectName()));
            else QCOMPARE(captionOf(control), lang.text(e.resid));
        }
        // The two LCR lead items must show the same caption.
        QCOMPARE(w->menuItem("mnuLCRLeadDigit")->text(), w->menuItem("mnuLCRLead")->text());
    }

    void startStates() {
        struct Start {
            const char* name;
            bool visible, enabled, ticked;
        };
        // Any item not listed here should start visible, enabled and unticked.
        const Start exceptions[] = {
            {"mnuSave", true, false, false},       {"mnusaveas", true, false, false},
            {"mnuBatch", true, true, true},        {"mnuC2", false, true, false},
            {"mnuSMDRMonitor", false, true, false}, {"mnuV3", false, true, false},
            {"mnuCustForm(0)", false, true, false}, {"mnuPSReg", true, false, false},
            {"mnuPSDataClear", true, false, false}, {"mnuCSStatus", true, false, false},
            {"mnuISDNStatus", true, false, false},  {"mnuMaint", false, true, false},
        };
        MainWindow w(*app);
        QHash<QString, Start> special;
        for (const Start& s : exceptions) special.insert(s.name, s);
        // The nine run-time language items start hidden; mnuLangName(0) keeps the defaults.
        for (int i = 1; i <= 9; ++i) special.insert(QString("mnuLangName(%1)").arg(i), {"", false, true, false});
        for (const shell::MenuDef& d : shell::menuTable()) {
            const Start s = special.value(d.name, {d.name, true, true, false});
            const QAction* a = w.menuItem(d.name);
            // a hidden item also counts as disabled
            QVERIFY2(a->isVisible() == s.visible && a->isEnabled() == (s.visible && s.enabled) && a->isChecked() == s.ticked,
                     d.name);
        }
        for (const char* tickable : {"mnuBatch", "mnuInteractive", "mnuLangName(0)", "mnuLangName(9)"})
            QVERIFY2(w.menuItem(tickable)->isCheckable(), tickable);
        // Before any site is enabled, the system map is hidden and its button 12 is disabled.
        QVERIFY(!w.systemMap()->isVisibleTo(&w));
        QVERIFY(!w.systemMap()->button(12)->isEnabled());
    }

    // Each programming item asks for the form of its tag: its name without
    // "mnu", but for three items.
    void programmingItemsOpenTheirForms() {
        // Every other form item's tag is its name without "mnu"; for example, mnuExtn1Primary asks
        // for "Extn1Primary".
        const QHash<QString, QString> ownTags = {
            {"mnuExtn5PFButton", "EXTN5PF"}, {"mnuOptionsBit", "SYSAddBit"}, {"mnuTIEDISAUserCode", "DISAUserCode"}};
        auto w = withForms();
        QVERIFY(w);
        w->show();
        // It starts hidden, as startStates checks.
        w->menuItem("mnuMaint")->setVisible(true);  // shown by the system version dialog
        for (const shell::MenuDef& d : shell::menuTable()) {
            if (d.kind != MenuKind::Form) continue;
            const QString name = d.name;
            w->menuItem(name)->setEnabled(true);  // CS Information and ISDN Card Status follow the mode
            w->menuItem(name)->setVisible(true);  // and those of other sites
            // Clearing the tag keeps a value left by the previous item from passing this item's
            // check.
            app->session.formLoad.tag.clear();
            w->menuItem(name)->trigger();
            QCOMPARE(app->session.formLoad.tag, ownTags.value(name, name.mid(3)));
            // Every open sub-window must carry the tag that was asked for, so an item that opens a
            // second form fails here.
            for (const QString& tag : openTags(*w)) QCOMPARE(tag, app->session.formLoad.tag);
            // Closes all sub-windows so the next item starts with none open.
            qDeleteAll(w->mdiArea()->subWindowList());
        }
    }

    void secondLoadBringsTheWindowToTheFront() {
        auto wp = withForms();
        QVERIFY(wp);
        MainWindow& w = *wp;
        w.show();
        // The second load of a tag that is already open must not open another window. The list of
        // open tags keeps opening order.
        w.loadForms("Extn1Primary");
        QWidget* first = w.mdiArea()->currentSubWindow()->widget();
        w.loadForms("COLines");
        QCOMPARE(currentTag(w), QString("COLines"));
        w.loadForms("Extn1Primary");
        // The same widget must come back, not a new one.
        QCOMPARE(w.mdiArea()->currentSubWindow()->widget(), first);
        QCOMPARE(openTags(w), (QStringList{"Extn1Primary", "COLines"}));
        delete w.mdiArea()->currentSubWindow();
        // After its window is deleted the tag opens again and goes to the end of the list.
        w.loadForms("Extn1Primary");  // closed: opens anew
        QCOMPARE(openTags(w), (QStringList{"COLines", "Extn1Primary"}));
    }

    // Without a site the programming menus are closed: their items and
    // shortcuts open nothing.
    void noSiteNoProgramming() {
        auto w = started();
        QVERIFY(w);
        test::loadSiteForms(*app, {0, 2, 4});
        w->show();
        // Waits until the window is active so the key clicks reach its shortcuts.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QVERIFY(!w->menuItem("mnuExtns")->isEnabled());
        // The action is disabled, and a disabled QAction ignores trigger().
        w->menuItem("mnuExtn1Primary")->trigger();
        QTest::keyClick(w.get(), Qt::Key_E, Qt::ControlModifier);
        QVERIFY(openTags(*w).isEmpty());
        QCOMPARE(w->statusPanelText(1), QString());
        w->enableMenus(true);
        // Once the menus are enabled, the same Ctrl+E opens Extn1Primary.
        QTest::keyClick(w.get(), Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(openTags(*w), QStringList{"Extn1Primary"});
    }

    void optionsEditorsExcludeEachOther_data() {
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("refusal");
        // Each row opens one options editor and then triggers the other's item, expecting prompt
        // 2928 together with the row's refusal id.
        QTest::newRow("form editor while the bit editor is open") << "SYSAddBit" << "mnuOptions" << 2929;
        QTest::newRow("bit editor while the form editor is open") << "Options" << "mnuOptionsBit" << 2930;
    }
    void optionsEditorsExcludeEachOther() {
        QFETCH(QString, open);
        QFETCH(QString, item);
        QFETCH(int, refusal);
        auto w = withForms();
        QVERIFY(w);
        w->enableMenus(true);
        w->loadForms(open);
        w->menuItem(item)->trigger();
        // A single prompt call, holding the two ids in that order.
        QCOMPARE(env->prompts.shownIds(), (QList<QList<int>>{{2928, refusal}}));
        // The refused editor never opens; only the first one stays.
        QCOMPARE(openTags(*w), QStringList{open});
    }

    // At the program's own size, with the overview open, the main window is
    // lower than the option-bit grid: the words scroll above OK, Apply and
    // Cancel, which stay in view, and the keys reach the last word.
    void optionBitsScrollAboveTheirButtons() {
        auto w = started();
        QVERIFY(w);
        w->resize(813, 533);  // as the program opens on a screen of 800 x 800
        w->show();
        w->fileNew();
        w->enableMenus(true);
        w->menuItem("mnuOptionsBit")->trigger();
        QMdiSubWindow* sub = w->mdiArea()->currentSubWindow();
        auto* form = sub ? qobject_cast<features::OptionsWindow*>(sub->widget()) : nullptr;
        QVERIFY(form);
        // Lets pending layout and resize events run so the geometry measured below is final.
        QCoreApplication::processEvents();
        test::windowShot(*w, "optionbits-main");
        const QRect client = w->mdiArea()->viewport()->rect();
        // Maps the control's origin into the MDI viewport's coordinates; the whole rectangle must
        // lie inside the visible client area.
        auto inView = [&](const QWidget* c) { return client.contains(QRect(c->mapTo(w->mdiArea()->viewport(), QPoint(0, 0)), c->size())); };
        QTableView* grid = form->view();
        // A visible scroll bar shows the grid is taller than the space it has.
        QVERIFY(grid->verticalScrollBar()->isVisible());
        QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
        // Ctrl+Home goes to row 0, then rowCount - 1 Down presses reach the last row; expecting
        // row 11 means the grid has 12 rows.
        for (int row = 1; row < grid->model()->rowCount(); ++row) QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(grid->currentIndex().row(), 11);
        QVERIFY(grid->viewport()->rect().contains(grid->visualRect(grid->currentIndex())));
        // Reaching the last row must have scrolled the grid fully down.
        QCOMPARE(grid->verticalScrollBar()->value(), grid->verticalScrollBar()->maximum());
        QVERIFY(inView(grid));
        for (int b : {features::FeatureWindow::OK, features::FeatureWindow::Apply, features::FeatureWindow::Cancel})
            QVERIFY2(form->button(b)->isVisible() && inView(form->button(b)), qPrintable(form->button(b)->text()));
    }

    void enablingSetsTheSystemMap_data() {
        QTest::addColumn<int>("country");
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("enable");
        QTest::addColumn<bool>("ddiBefore");
        QTest::addColumn<bool>("ddiAfter");
        // Country 0 disables the DDI button on version 0 and enables it on version 4, even when
        // disabling; other countries leave whatever state it had before.
        QTest::newRow("country 0, version 0") << 0 << 0 << true << true << false;
        QTest::newRow("country 0, version 4") << 0 << 4 << true << false << true;
        QTest::newRow("disabling keeps the DDI button") << 0 << 4 << false << false << true;
        QTest::newRow("other countries leave it as it was") << 2 << 1 << true << false << false;
        QTest::newRow("... either way") << 2 << 0 << true << true << true;
    }
    void enablingSetsTheSystemMap() {
        QFETCH(int, country);
        QFETCH(int, version);
        QFETCH(bool, enable);
        QFETCH(bool, ddiBefore);
        MainWindow w(*app);
        w.show();
        // The site is set before enableMenus, which reads it to decide the state of button 16.
        app->session.site = {country, 2, version};
        w.systemMap()->button(16)->setEnabled(ddiBefore);
        w.enableMenus(enable);
        // The map's visibility follows the enable flag in every row.
        QCOMPARE(w.systemMap()->isVisible(), enable);
        QTEST(w.systemMap()->button(16)->isEnabled(), "ddiAfter");
    }

    // Enabling lets no pending window event run before it returns.
    void enablingProcessesNoEvents() {
        MainWindow w(*app);
        bool ran = false;
        // A zero-delay single shot only runs when the event loop next processes events.
        QTimer::singleShot(0, &w, [&ran] { ran = true; });
        w.enableMenus(true);
        w.enableMenus(false);
        // Had enableMenus processed events, the timer would already have run.
        QVERIFY(!ran);
        // QTRY_VERIFY spins the event loop, proving the timer was live and only waiting.
        QTRY_VERIFY(ran);
    }

    // A site brought back at start shows the menus of its identity, the
    // system map and its status.
    void recoveredSiteOpensItsMenus() {
        const QString workingCopy = QDir(env->dataDir.path()).filePath(files::WorkingCopy);
        // Copies the template next to the data as the working copy and makes it readable and
        // writable by its owner.
        QVERIFY(QFile::copy(test::TestEnv::builtProgramDir() + "/" + files::Template, workingCopy));
        QFile(workingCopy).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // With DBDataEdited set to True, start-up is expected to bring back the working copy as
        // the open site.
        Settings(QDir(env->dataDir.path()).filePath(files::Settings)).save("General", "DBDataEdited", "True");
        auto w = started();
        QVERIFY(w);
        const core::Session& s = app->session;
        QCOMPARE(s.site, (core::Identity{0, 2, 4}));
        QVERIFY(w->menuItem("mnuExtns")->isEnabled());
        // For this identity the LCR leading-digit item shows, while the plain LCR lead and ARS
        // leading-digit items stay hidden.
        QVERIFY(w->menuItem("mnuLCRLeadDigit")->isVisible());
        QVERIFY(!w->menuItem("mnuLCRLead")->isVisible());
        QVERIFY(!w->menuItem("mnuARSLeadingDigit")->isVisible());
        QVERIFY(w->systemMap()->isVisibleTo(w.get()));
        QCOMPARE(w->statusPanelText(1), shell::systemStatusText(s.lang, s.site, QStringLiteral("741AD")));  // the ROM code of country 0, version 4, large model
        // Guards against both sides of the comparison above being empty.
        QVERIFY(!w->statusPanelText(1).isEmpty());
    }

    void systemMapButtonsRunTheirItems_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("tag");
        // Each row maps a system map button index to the form tag it must bring to the front.
        QTest::newRow("class of service") << 1 << "COS";
        QTest::newRow("extension") << 7 << "Extn1Primary";
        QTest::newRow("DDI assignment") << 16 << "MSN1DDI";
        QTest::newRow("TRS deny") << 19 << "TRSDeny";
    }
    void systemMapButtonsRunTheirItems() {
        QFETCH(int, button);
        auto wp = withForms();
        QVERIFY(wp);
        MainWindow& w = *wp;
        w.show();
        // The system map menu item shows the map.
        w.menuItem("mnuSysMap")->trigger();
        QVERIFY(w.systemMap()->isVisible());
        w.systemMap()->button(button)->click();
        QTEST(currentTag(w), "tag");
        // The map's hide button closes it again.
        w.systemMap()->hideButton()->click();
        QVERIFY(!w.systemMap()->isVisible());
    }
};

// Creates the application object and runs each private slot as a test; the moc include is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestMainMenus)
#include "tst_mainmenus.moc"
