// The DSS console key editor (frmDSSConsButtons): the 66-key layout, the
// toolbar pages by software version, keys changed by clicks and prompts,
// saving every console in one transaction with the values as they stand,
// Copy and Paste between consoles.
#include "KeyFixtures.h"
#include "keys/DSSConsButtonsForm.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

using namespace wxa;
using namespace wxa::keys;

class TestDSSConsButtons : public QObject {
    Q_OBJECT

    test::KeyTemplates templates;
    std::unique_ptr<test::KeySite> site;

    core::Session& s() { return *site->s; }
    ScriptedPrompts& prompts() { return site->prompts(); }

    std::unique_ptr<DSSConsButtonsWindow> open() {
        auto w = std::make_unique<DSSConsButtonsWindow>(s(), site->catalogue, test::formContext(s(), "DSS2Buttons"));
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        return w;
    }
    static void clickKey(DSSConsButtonsWindow& w, int n) {
        QTest::mouseClick(w.keyGrid()->viewport(), Qt::LeftButton, {}, w.keyGrid()->centreOf(n));
    }
    QString stored(int console, int key) {
        return s().siteDB->scalar(QString("SELECT DSSS%1_ FROM DSS WHERE DSSNUM_PKF = ?").arg(key, 2, 10, QChar('0')), {console}).toString();
    }

private slots:
    void init() { site = std::make_unique<test::KeySite>(templates, core::Identity{0, 2, 4}); }
    void cleanup() { site.reset(); }

    // Keys are numbered column by column, each column from the bottom up.
    void keyLayout_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::newRow("first") << 1 << 10 << 0;
        QTest::newRow("top of first column") << 11 << 0 << 0;
        QTest::newRow("bottom of second column") << 12 << 10 << 1;
        QTest::newRow("middle") << 40 << 4 << 3;
        QTest::newRow("bottom right") << 56 << 10 << 5;
        QTest::newRow("last") << 66 << 0 << 5;
    }
    void keyLayout() {
        QFETCH(int, key);
        QFETCH(int, row);
        QFETCH(int, column);
        auto w = open();
        const KeyLayout& l = w->editor().layout;
        QCOMPARE(w->keyGrid()->rowCount(), 11);
        QCOMPARE(w->keyGrid()->columnCount(), 6);
        QCOMPARE(l.buttonRow(key), row);
        QCOMPARE(l.buttonCol(key), column);
        QCOMPARE(l.buttonNumberAt(row, column), key);
        QCOMPARE(w->keyGrid()->keyAt(w->keyGrid()->centreOf(key)), key);
        const QString label = w->keyGrid()->item(row, column)->text();
        QVERIFY2(label == QString::number(key) || label.startsWith(QString::number(key) + "-"), qPrintable(label));
    }

    // The form opens on the first console and the extension list of "15".
    void opensOnFirstConsoleAndFunction15() {
        auto w = open();
        QCOMPARE(w->consoleList()->rowCount(), s().siteDB->scalar("SELECT COUNT(*) FROM DSS").toInt());
        QCOMPARE(w->consoleList()->item(0, 0)->text(), QString("01"));
        QCOMPARE(w->consoleLabel()->text(), s().text(2440) + "01");
        QCOMPARE(w->editor().selectedFunction, QString("15"));
        QVERIFY(w->functionTab("15")->isChecked());
        QCOMPARE(test::tabCodes(*w).indexOf("15"), 3);
        QVERIFY(w->selectionList()->isVisibleTo(w.get()));
        QVERIFY(w->selectionList()->rowCount() > 0);
        QVERIFY(!w->oneTouchFrame()->isVisibleTo(w.get()));
        QCOMPARE(w->toolbarPages()->count(), 3);
        QCOMPARE(w->toolbarPages()->tabText(2), s().text(2384) + " 2");
        QCOMPARE(w->editor().key(1), stored(1, 1));
        QVERIFY(!w->button(DSSConsButtonsWindow::Apply)->isEnabled());
        QVERIFY(!w->button(DSSConsButtonsWindow::Paste)->isEnabled());
        test::windowShot(*w, "dss-open");
        w->selectFunction("02");
        QVERIFY(w->oneTouchFrame()->isVisibleTo(w.get()));
        QVERIFY(!w->selectionList()->isVisibleTo(w.get()));
        test::windowShot(*w, "dss-onetouch");
    }

    // The third page offers the four-character functions from version 2 on;
    // below that it is empty and the function chosen before stays in force.
    void toolbarPagesByVersion_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<QStringList>("third");
        QTest::newRow("version 1") << 1 << QStringList{};
        QTest::newRow("version 2") << 2
                                   << QStringList{"2300", "2301", "2308", "2309", "2307", "2302", "2304", "2303",
                                                  "2305", "2310", "2311"};
    }
    void toolbarPagesByVersion() {
        QFETCH(int, version);
        QFETCH(QStringList, third);
        site = std::make_unique<test::KeySite>(templates, core::Identity{0, 2, version});
        auto w = open();
        QCOMPARE(test::tabCodes(*w), (QStringList{"01", "10", "14", "15", "20", "02", "22", "19", "99", "98"}));
        w->selectPage(2);
        QCOMPARE(test::tabCodes(*w), (QStringList{"03", "04", "05", "06", "09", "11", "21", "16", "17"}));
        QCOMPARE(w->editor().selectedFunction, QString("03"));
        w->selectPage(3);
        QCOMPARE(test::tabCodes(*w), third);
        QCOMPARE(w->editor().selectedFunction, third.isEmpty() ? QString("03") : QString("2300"));
        test::windowShot(*w, QString("dss-page3-v%1").arg(version));
    }

    // Clicks store code-only functions; list and one-touch functions ignore
    // them; "2311" asks its digit, a wrong one shows the range message.
    void clicksAndClearAll() {
        auto w = open();
        const QString before = w->editor().key(2);
        clickKey(*w, 2);  // "15" takes extensions from the list only
        QCOMPARE(w->editor().key(2), before);
        QVERIFY(!w->userChangeMade());

        w->selectFunction("05");
        clickKey(*w, 60);
        QCOMPARE(w->editor().key(60), QString("05"));
        QVERIFY(w->keyGrid()->item(6, 5)->text().startsWith("60-" + site->catalogue.keyNameCol.item("05")));
        QVERIFY(w->button(DSSConsButtonsWindow::Apply)->isEnabled());

        w->selectPage(3);
        w->selectFunction("2311");
        prompts().enter("3");
        prompts().enter("2");
        clickKey(*w, 61);
        QCOMPARE(w->editor().key(61), QString("23112"));
        QCOMPARE(prompts().inputPrompts.size(), 2);
        prompts().enter(std::nullopt);
        clickKey(*w, 62);
        QCOMPARE(w->editor().key(62), stored(1, 62));

        w->selectPage(1);
        prompts().answer(Answer::No);
        w->selectFunction("98");
        QCOMPARE(w->editor().key(60), QString("05"));
        QCOMPARE(w->editor().selectedFunction, QString("01"));
        prompts().answer(Answer::Yes);
        w->selectFunction("98");
        for (int n = 1; n <= 66; ++n) QCOMPARE(w->editor().key(n), QString("99"));
    }

    // A save writes every console with its values as they stand (a quote
    // among them), also the keys changed on the console still shown.
    void saveKeepsValuesVerbatim() {
        s().siteDB->exec("UPDATE DSS SET DSSS05_ = ? WHERE DSSNUM_PKF = ?", {QString("0212'3"), 2});
        auto w = open();
        w->selectConsole(1);
        QCOMPARE(w->editor().key(5), QString("0212'3"));
        w->selectConsole(0);
        w->selectFunction("05");
        clickKey(*w, 66);
        w->click(DSSConsButtonsWindow::Apply);
        QCOMPARE(stored(1, 66), QString("05"));
        QCOMPARE(stored(2, 5), QString("0212'3"));
        QVERIFY(!w->userChangeMade());
        QVERIFY(!w->button(DSSConsButtonsWindow::Apply)->isEnabled());
        // Moving away and back with no change leaves the form unchanged.
        w->selectConsole(1);
        w->selectConsole(0);
        QVERIFY(!w->userChangeMade());
    }

    // A save the database refuses is rolled back whole; the form keeps its changes.
    void failedSaveRollsBack() {
        auto w = open();
        s().siteDB->exec("CREATE TRIGGER refuse BEFORE UPDATE ON DSS WHEN NEW.DSSNUM_PKF = 3 "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        const QString before = stored(1, 1);
        w->selectFunction("05");
        clickKey(*w, 1);
        w->click(DSSConsButtonsWindow::Apply);
        QCOMPARE(stored(1, 1), before);
        QVERIFY(!s().siteDB->inTransaction());
        QVERIFY(w->userChangeMade());
        QVERIFY(w->button(DSSConsButtonsWindow::Apply)->isEnabled());
        s().siteDB->exec("DROP TRIGGER refuse");
        w->click(DSSConsButtonsWindow::Apply);
        QCOMPARE(stored(1, 1), QString("05"));
        QVERIFY(!w->userChangeMade());
    }

    // A list function chosen on the toolbar shows its list from the first row.
    void aListFunctionStartsAtTheFirstRow() {
        auto w = open();
        SelectionListView* list = w->selectionList();
        QVERIFY(list->rowCount() > 5);
        list->setCurrentCell(5, 0);
        QTest::mouseClick(w->functionTab("10"), Qt::LeftButton);
        QCOMPARE(w->editor().selectedFunction, QString("10"));
        QCOMPARE(list->currentRow(), 0);
    }

    void copyAndPaste() {
        auto w = open();
        w->selectFunction("05");
        clickKey(*w, 7);
        w->click(DSSConsButtonsWindow::Copy);
        QVERIFY(w->button(DSSConsButtonsWindow::Paste)->isEnabled());
        w->selectConsole(2);
        const QStringList third = w->editor().rows[2].keys;
        prompts().answer(Answer::No);
        w->click(DSSConsButtonsWindow::Paste);
        QCOMPARE(w->editor().rows[2].keys, third);
        QCOMPARE(w->editor().rows[0].keys[6], QString("05"));  // stored before the question
        prompts().answer(Answer::Yes);
        w->click(DSSConsButtonsWindow::PasteAll);
        QCOMPARE(w->editor().key(7), QString("05"));
        QCOMPARE(w->editor().rows.last().keys[6], QString("05"));
        QVERIFY(!w->button(DSSConsButtonsWindow::Paste)->isEnabled());
        QVERIFY(!w->button(DSSConsButtonsWindow::PasteAll)->isEnabled());
        QVERIFY(w->button(DSSConsButtonsWindow::Apply)->isEnabled());
    }
};

QTEST_MAIN(TestDSSConsButtons)
#include "tst_dssconsbuttons.moc"
