// The program list: the programmes of the site's identity in the order of
// their numbers, Find over numbers before names with wrap-around, and Show
// opening the form or the special window of a programme.
#include "ShellFixtures.h"
#include "TestEnv.h"
#include "shell/ProgramList.h"
#include "shell/SystemMap.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace wxa;
using core::Identity;
using shell::App;
using shell::MainWindow;
using shell::ProgramListWindow;
using shell::ProgramRow;

// Registers Identity with Qt's meta-type system, so the data functions can keep it in a test
// column and QFETCH can read it back.
Q_DECLARE_METATYPE(Identity)

namespace {

// Reads column 0 of every grid row in display order, so an index in the result is also the grid
// row index that select and the checks on currentRow use.
QStringList numbersOf(const ProgramListWindow& w) {
    QStringList numbers;
    for (int r = 0; r < w.grid()->rowCount(); ++r) numbers << w.grid()->item(r, 0)->text();
    return numbers;
}

// Pairs the flat list into rows of number and name, with both other fields left empty; eight cells
// give four rows, and a trailing odd cell or an empty list adds no row.
QVector<ProgramRow> fixtureRows(const QStringList& cells) {  // number, name, number, name, ...
    QVector<ProgramRow> rows;
    for (qsizetype i = 0; i + 1 < cells.size(); i += 2) rows.append({cells[i], cells[i + 1], {}, {}});
    return rows;
}

}  // namespace

class TestProgramList : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnv> env;
    std::unique_ptr<App> app;
    // cleanup resets win before app and env, in the reverse of the order start creates them from.
    std::unique_ptr<MainWindow> win;
    QStringList ran;  // the commands Show ran, "forms:<tag>" for a programming form

    core::Session& s() { return app->session; }

    // Clears the prompts recorded while the main window starts, so each check of prompts.shown
    // sees only the prompts of the test itself.
    void start() {
        app = std::make_unique<App>(env->paths(), env->prompts, env->clock);
        win = test::startedMainWindow(*app);
        QVERIFY(win);
        env->prompts.shown.clear();
    }
    // The site is set on the session before the window is built, and the checks run straight after
    // construction. Each command only appends its name to ran, so a test can compare which command
    // Show chose without any real window opening.
    std::unique_ptr<ProgramListWindow> listFor(const Identity& site) {
        s().site = site;
        shell::ProgramCommands commands;
        commands.timeDate = [this] { ran << "timeDate"; };
        commands.psRegistration = [this] { ran << "psRegistration"; };
        commands.psDataClear = [this] { ran << "psDataClear"; };
        commands.optionsEditor = [this] { ran << "options"; };
        commands.loadForms = [this](const QString& tag) { ran << "forms:" + tag; };
        return std::make_unique<ProgramListWindow>(s(), commands);
    }
    // Fails the test, naming the number, when that programme is not listed; otherwise makes its
    // row current.
    static void select(ProgramListWindow& w, const QString& number) {
        const int row = numbersOf(w).indexOf(number);
        QVERIFY2(row >= 0, qPrintable(number));
        w.grid()->setCurrentCell(row, 0);
    }

private slots:
    // A fresh environment is made before every test function and every data row, and cleanup
    // removes it, so no case sees another's files or prompts.
    void init() { env = std::make_unique<test::TestEnv>(); }
    void cleanup() {
        win.reset();
        app.reset();
        env.reset();
        ran.clear();
    }

    // Exactly the rows whose country, system and version columns are all
    // set, in the order of their numbers; names and defaults are texts.
    void listFollowsTheSiteIdentity_data() {
        QTest::addColumn<Identity>("site");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("country 0, large") << Identity{0, 2, 4} << QStringList{"[000]", "[320]", "[650]"} << QStringList{"[330]"};
        QTest::newRow("country 1, large, version 1") << Identity{1, 2, 1} << QStringList{"[320]"} << QStringList{"[330]"};
        QTest::newRow("country 2, large") << Identity{2, 2, 0} << QStringList{"[320]", "[330]"} << QStringList{};
        QTest::newRow("country 2, small") << Identity{2, 1, 0} << QStringList{"[000]"} << QStringList{"[320]", "[330]"};
    }
    void listFollowsTheSiteIdentity() {
        QFETCH(Identity, site);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        start();
        auto w = listFor(site);
        const QStringList numbers = numbersOf(*w);
        // For {0, 2, 4} the filter reads "Country0 = 1 AND System2 = 1 AND Version4 = 1"; the grid
        // must hold as many rows as the metadata's ProgramList gives for it.
        const QString filter = QString("Country%1 = 1 AND System%2 = 1 AND Version%3 = 1").arg(site.country).arg(site.system).arg(site.version);
        QCOMPARE(numbers.size(), s().metaDB->scalar("SELECT count(*) FROM ProgramList WHERE " + filter).toInt());
        // The numbers all take the form "[nnn]", so a plain text sort matches the numeric order.
        QStringList sorted = numbers;
        sorted.sort();
        QCOMPARE(numbers, sorted);
        for (const QString& n : present) QVERIFY2(numbers.contains(n), qPrintable(n));
        for (const QString& n : absent) QVERIFY2(!numbers.contains(n), qPrintable(n));
        // [650] is listed only for some identities, so its name and default text are checked only
        // where it appears.
        const int reg = numbers.indexOf("[650]");
        if (reg >= 0) {
            QCOMPARE(w->grid()->item(reg, 1)->text(), QString("Portable station registration"));
            QCOMPARE(w->grid()->item(reg, 2)->text(), QString("No station registered"));
        }
        QVERIFY(w->grid()->isColumnHidden(3));
        // The first row is current after loading, and no row at all is current when the list is
        // empty.
        QCOMPARE(w->grid()->currentRow(), numbers.isEmpty() ? -1 : 0);
        QCOMPARE(w->windowTitle(), s().text(2511));
        QCOMPARE(w->findChild<QLabel*>("LabelInstruction")->text(), s().text(2514));
        QVERIFY(env->prompts.shown.isEmpty());
    }

    // A site identity outside the codes (a damaged site file) lists nothing
    // and is no error.
    void unknownIdentityListsNothing() {
        start();
        auto w = listFor({7, 2, 4});
        QCOMPARE(w->grid()->rowCount(), 0);
        QVERIFY(env->prompts.shown.isEmpty());
        // 2511 is the title and 2514 the instruction, the same pair of texts the list shows in its
        // window title and label.
        w->showProgram();  // nothing chosen: the instruction says what to do
        QCOMPARE(env->prompts.shownIds(), (QList<QList<int>>{{2511, 2514}}));
    }

    void find_data() {
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("found");
        // Four rows at indices 0 to 3; the name of row 1 contains "65", which lets the first case
        // show a number match winning over a name match.
        const QStringList rows{"[000]", "Date", "[100]", "Line 65 name", "[200]", "Trunk", "[650]", "Registration"};
        QTest::newRow("numbers of the range before names") << rows << 0 << "65" << 3;
        QTest::newRow("names when no number matches") << rows << 0 << "TRUNK" << 2;
        QTest::newRow("wraps to the rows above") << rows << 2 << "date" << 0;
        // From row 3 there is no row after the current one, so the search wraps and the current
        // row, tested last, is found.
        QTest::newRow("from the last row the first pass is empty") << rows << 3 << "650" << 3;
        QTest::newRow("the current row is tested last") << rows << 1 << "line" << 1;
        QTest::newRow("nothing matches") << rows << 1 << "xyz" << -1;
        // With an empty text the row after the current one that has a non-empty number is found:
        // from row 1 that gives row 2.
        QTest::newRow("empty text: next non-empty number") << rows << 1 << "" << 2;
        // Current -1 starts the search at row 0, and each row is tested once; "[0" matches row 0.
        QTest::newRow("no current row searches all once") << rows << -1 << "[0" << 0;
        QTest::newRow("no rows") << QStringList{} << -1 << "1" << -1;
    }
    void find() {
        QFETCH(QStringList, cells);
        QFETCH(int, current);
        QFETCH(QString, text);
        QFETCH(int, found);
        // findProgram is a free function over rows, so the search order is checked here without
        // any window.
        QCOMPARE(shell::findProgram(fixtureRows(cells), current, text), found);
    }

    // Enter in the search box finds the next row and makes it current, so
    // that Show opens it; a search without a match leaves the row.
    void findMovesTheCurrentRow() {
        start();
        auto w = listFor({0, 2, 4});
        w->show();
        const QStringList numbers = numbersOf(*w);
        // From row 0, "[65" finds [650]; a second Enter starts after [650] and finds [651], so
        // each search begins below the current row.
        w->findText()->setText("[65");
        QTest::keyClick(w->findText(), Qt::Key_Return);
        QCOMPARE(w->grid()->currentRow(), numbers.indexOf("[650]"));
        QTest::keyClick(w->findText(), Qt::Key_Return);
        QCOMPARE(w->grid()->currentRow(), numbers.indexOf("[651]"));
        // "[000]" lies above [651], so the Find button finds it only by wrapping round to the top.
        w->findText()->setText("[000]");
        QTest::mouseClick(w->findChild<QPushButton*>("cmdFind"), Qt::LeftButton);
        QCOMPARE(w->grid()->currentRow(), numbers.indexOf("[000]"));  // found above, after wrapping
        QVERIFY(env->prompts.shown.isEmpty());
        w->findText()->setText("no such programme");
        QTest::keyClick(w->findText(), Qt::Key_Return);
        QCOMPARE(w->grid()->currentRow(), numbers.indexOf("[000]"));
        // A search with no match shows prompt 3947 under title 2511, and the prompt's text ends
        // with the searched text.
        QCOMPARE(env->prompts.shownIds(), (QList<QList<int>>{{2511, 3947}}));  // the user is told
        QVERIFY(env->prompts.shown.front().message.text.endsWith("no such programme"));
    }

    void showDispatch_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("onLine");
        QTest::addColumn<bool>("interactive");
        QTest::addColumn<QString>("runs");
        QTest::addColumn<int>("refusal");
        // The flags are on line and interactive mode; a nonzero refusal is the text id of the
        // exclamation prompt shown when the programme may not open.
        QTest::newRow("[000] off line") << "[000]" << false << false << "" << 2513;
        QTest::newRow("[000] on line in Batch mode") << "[000]" << true << false << "timeDate" << 0;
        QTest::newRow("[650] in Batch mode") << "[650]" << true << false << "" << 2513;
        QTest::newRow("[650] in Interactive mode") << "[650]" << true << true << "psRegistration" << 0;
        QTest::newRow("[651] in Interactive mode") << "[651]" << true << true << "psRegistration" << 0;
        QTest::newRow("[682] in Batch mode") << "[682]" << false << false << "" << 2513;
        QTest::newRow("[682] in Interactive mode") << "[682]" << true << true << "psDataClear" << 0;
        QTest::newRow("[990] the options editor") << "[990]" << false << false << "options" << 0;
        QTest::newRow("[991] the class-of-service bits") << "[991]" << false << false << "forms:COSAddBit" << 0;
        QTest::newRow("a programme with a form") << "[300]" << false << false << "forms:COLines" << 0;
    }
    void showDispatch() {
        QFETCH(QString, number);
        QFETCH(bool, onLine);
        QFETCH(bool, interactive);
        QFETCH(QString, runs);
        QFETCH(int, refusal);
        start();
        auto w = listFor({0, 2, 4});
        // The flags are set after the list is built, and Show still sees them, so they count at
        // the time Show is pressed.
        s().onLine = onLine;
        s().interactiveMode = interactive;
        select(*w, number);
        QTest::mouseClick(w->findChild<QPushButton*>("cmdShow"), Qt::LeftButton);
        QCOMPARE(ran, runs.isEmpty() ? QStringList{} : QStringList{runs});
        QCOMPARE(env->prompts.shownIds(), (refusal ? QList<QList<int>>{{2511, refusal}} : QList<QList<int>>{}));
        if (refusal) QCOMPARE(env->prompts.shown.front().message.icon, Icon::Exclamation);
    }

    // A programme without a form says so.
    void programmeWithoutForm() {
        // The metadata is edited in the test's program copy before start, and the database handle
        // is closed at the end of the block so the App opens the file with the new row.
        env->copyProgramFiles();
        {
            auto meta = Database::open(QDir(env->programDir.path()).filePath(files::Metadata), Database::Mode::ReadWrite);
            // Copying [300] through a temporary table keeps every column of ProgramList, so only
            // the number and the empty form tag set [999] apart.
            meta->exec("CREATE TEMP TABLE Copy AS SELECT * FROM ProgramList WHERE ProListIndex = '[300]'");
            meta->exec("UPDATE Copy SET ProListIndex = '[999]', ProListFormTag = ''");
            meta->exec("INSERT INTO ProgramList SELECT * FROM Copy");
        }
        start();
        auto w = listFor({0, 2, 4});
        // [999] sorts after every other number, so it appears as the last row.
        QCOMPARE(numbersOf(*w).last(), QString("[999]"));
        select(*w, "[999]");
        w->showProgram();
        QVERIFY(ran.isEmpty());
        QCOMPARE(env->prompts.shownIds(), (QList<QList<int>>{{2511, 2512}}));
    }

    // In the main window: one list, shown from the menu, the map and again
    // brought forward; Show opens the programme's form beside it.
    void mainWindowShowsOneList() {
        start();
        test::loadSiteForms(*app, {0, 2, 4});
        win->fileNew();
        win->show();
        win->menuItem("mnuProList")->trigger();
        ProgramListWindow* list = win->programList();
        QVERIFY(list);
        QCOMPARE(win->mdiArea()->currentSubWindow()->widget(), list);
        // The list opens in the top-left corner of the MDI area.
        QCOMPARE(list->parentWidget()->pos(), QPoint(0, 0));
        // Opening the list again from the system map brings the same window forward, and only one
        // MDI sub-window holds it.
        win->systemMap()->button(0)->click();
        QCOMPARE(win->programList(), list);
        int lists = 0;
        for (QMdiSubWindow* sub : win->mdiArea()->subWindowList()) lists += sub->widget() == list;
        QCOMPARE(lists, 1);
        select(*list, "[300]");
        list->showProgram();
        QCOMPARE(test::currentTag(*win), QString("COLines"));
        QVERIFY(env->prompts.shown.isEmpty());
        list->findChild<QPushButton*>("cmdClose")->click();
        // QTRY_VERIFY keeps processing events until the list is gone, because it may be removed
        // only after the click has returned.
        QTRY_VERIFY(!win->programList());
    }
};

QTEST_MAIN(TestProgramList)
#include "tst_programlist.moc"
