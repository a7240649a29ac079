// The PF key editor (frmPFButtons) on its three forms: the tabs and key
// labels of each kind of row, key 11 of a speed-dial-only port, the
// speed-dial names and a name refused after any number of clicks, drops on
// the keys, Copy and Paste, and the save of every row in one transaction
// with the values as they stand.
#include "CellTyping.h"
#include "KeyFixtures.h"
#include "RecordingRunner.h"
#include "keys/PFButtonsForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

using namespace wxa;
using namespace wxa::keys;

class TestPFButtons : public QObject {
    Q_OBJECT

    test::KeyTemplates templates;
    std::unique_ptr<test::KeySite> site;

    core::Session& s() { return *site->s; }
    ScriptedPrompts& prompts() { return site->prompts(); }

    std::unique_ptr<PFButtonsWindow> open(const char* tag = "EXTN5PF") {
        auto w = std::make_unique<PFButtonsWindow>(s(), site->catalogue, test::formContext(s(), tag));
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        return w;
    }
    int rowOf(PFButtonsWindow& w, const QString& key) {
        for (int r = 0; r < w.editor().rows.size(); ++r)
            if (w.editor().rows[r].key == key) return r;
        return -1;
    }
    static void clickKey(PFButtonsWindow& w, int n) {
        QTableWidget* t = w.keyTable();
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualItemRect(t->item(n - 1, 1)).center());
    }
    // A drag of the form's own controls dropped on a widget as the platform
    // delivers it (enter, move, drop); the queued work after it has run.
    static void dropOn(PFButtonsWindow& w, QWidget* target, const QPoint& at, const char* source, const QString& value) {
        std::unique_ptr<QMimeData> mime(KeyDrag{source, w.keyTable()->owner, value}.toMime());
        QDragEnterEvent enter(at, Qt::MoveAction, mime.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at, Qt::MoveAction, mime.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &move);
        QDropEvent e(at, Qt::MoveAction, mime.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &e);
        QCoreApplication::processEvents();
    }
    static void drop(PFButtonsWindow& w, const char* source, const QString& value, int n) {
        QTableWidget* t = w.keyTable();
        dropOn(w, t->viewport(), t->visualItemRect(t->item(n - 1, 0)).center(), source, value);
    }
    QString stored(const QString& column, const QString& jack) {
        return s().siteDB->scalar(QString("SELECT %1 FROM Extensions WHERE EXTJCK_PKF = ?").arg(column), {jack}).toString();
    }

private slots:
    void init() { site = std::make_unique<test::KeySite>(templates, core::Identity{0, 2, 4}); }
    void cleanup() { site.reset(); }

    // Ports with PF keys, speed-dial-only ports, consoles and portable
    // stations: their tabs, key count, key labels and names.
    void rowsByKind_data() {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<QStringList>("labels");  // keys 1, 10, 11 and the last
        QTest::addColumn<bool>("names");
        const QStringList full{"02", "22", "04", "05", "06", "09", "11", "10", "99", "98"};
        const QStringList restricted{"02", "99", "98"};
        QTest::newRow("PF/SS port") << "EXTN5PF" << "01-1" << full << QStringList{"1 / 0", "10 / 9", "11", "#2495"} << true;
        QTest::newRow("speed-dial-only port") << "EXTN5PF" << "01-2" << restricted << QStringList{"0", "9", "#223", "#2496"}
                                              << false;
        QTest::newRow("console") << "DSS3PF" << "02" << full << QStringList{"1", "10", "11", "16"} << false;
        QTest::newRow("portable station") << "PS5TPF" << "02" << restricted << QStringList{"1", "10", "", "10"} << true;
    }
    void rowsByKind() {
        QFETCH(QString, tag);
        QFETCH(QString, row);
        QFETCH(QStringList, tabs);
        QFETCH(QStringList, labels);
        QFETCH(bool, names);
        auto w = open(qPrintable(tag));
        QVERIFY(w->stationList()->rowCount() > 1);
        w->selectStation(rowOf(*w, row));
        QCOMPARE(w->editor().key(1), w->editor().rows[rowOf(*w, row)].keys[0]);
        QCOMPARE(test::tabCodes(*w), tabs);
        QCOMPARE(w->editor().selectedFunction, QString("02"));
        QVERIFY(w->oneTouchFrame()->isVisibleTo(w.get()));
        const int keys = w->editor().keyCount();
        QCOMPARE(w->keyTable()->rowCount(), keys);
        auto label = [&](const QString& l) { return l.startsWith('#') ? s().text(l.mid(1).toInt()) : l; };
        QCOMPARE(w->keyTable()->item(0, 0)->text(), label(labels[0]));
        QCOMPARE(w->keyTable()->item(9, 0)->text(), label(labels[1]));
        if (keys > 10) QCOMPARE(w->keyTable()->item(10, 0)->text(), label(labels[2]));
        QCOMPARE(w->keyTable()->item(keys - 1, 0)->text(), label(labels[3]));
        QCOMPARE(w->nameGrid()->isVisibleTo(w.get()), names);
        test::windowShot(*w, "pf-" + QString(QTest::currentDataTag()).replace(' ', '-').replace('/', '-'));
    }

    // The large master-only system lists jacks 01-32; the list shows the
    // extension number of each port (jack 33 and above from E96 on).
    void stationList() {
        auto w = open();
        const int rows = w->stationList()->rowCount();
        QCOMPARE(rows, s().siteDB->scalar("SELECT COUNT(*) FROM Extensions WHERE substr(EXTJCK_PKF,1,2) < '33'").toInt());
        QCOMPARE(w->stationList()->item(rows - 1, 0)->text().left(2), QString("32"));
        const int second = rowOf(*w, "01-2");
        QCOMPARE(w->stationList()->item(second, 1)->text(), s().sysModel.maps.pnToExtnCol.item("E1"));
        QCOMPARE(PFKeyEditor::pnKeyOfJack("33-1"), QString("E96"));
        QCOMPARE(PFKeyEditor::pnKeyOfJack("32-2"), QString("E63"));
        // Captions from the language table; the console form names its own list.
        QCOMPARE(w->findChild<QGroupBox*>("Frame2")->title(), s().text(2972));
        QCOMPARE(w->stationList()->horizontalHeaderItem(0)->text(), s().text(461));
        QCOMPARE(w->keyTable()->horizontalHeaderItem(1)->text(), s().text(500));
        QCOMPARE(w->nameGrid()->horizontalHeaderItem(0)->text(), s().text(426));
        QCOMPARE(w->button(PFButtonsWindow::OK)->text(), s().text(2962));
        auto consoles = open("DSS3PF");
        QCOMPARE(consoles->findChild<QGroupBox*>("Frame2")->title(), s().text(2494));
        QCOMPARE(consoles->stationList()->horizontalHeaderItem(1)->text(), s().text(408));
        w->selectStation(second);
        QCOMPARE(w->keyFrame()->title(), s().text(2498) + s().sysModel.maps.pnToExtnCol.item("E1") + s().text(2500));
    }

    // Key 11 of a speed-dial-only port: a click or Space warns, a drop is
    // ignored, clearing all keys sets it to no function; what it holds is
    // never written back otherwise.
    void key11ProtectedOnSpeedDialOnlyRows() {
        s().siteDB->exec("UPDATE Extensions SET EXTPFK11_ = '05', EXTSDN01_ = 'Hidden' WHERE EXTJCK_PKF = '01-2'");
        auto w = open();
        w->selectStation(rowOf(*w, "01-2"));
        w->selectFunction("99");
        clickKey(*w, 11);
        QVERIFY(prompts().wasShown(2504));
        QVERIFY(!w->userChangeMade());
        w->keyTable()->setCurrentCell(10, 1);
        QTest::keyClick(w->keyTable(), Qt::Key_Space);
        QCOMPARE(prompts().shownIds().count(QList<int>{2505, 2504}), 2);
        w->selectFunction("02");
        drop(*w, "txt1Touch", "", 11);
        w->oneTouchBox()->setText("123");
        drop(*w, "txt1Touch", "", 11);
        QCOMPARE(w->editor().key(11), QString("05"));
        QVERIFY(!w->userChangeMade());
        // Space on a one-touch key keeps its value but counts as an edit.
        const QString fourth = w->editor().key(4);
        w->keyTable()->setCurrentCell(3, 1);
        QTest::keyClick(w->keyTable(), Qt::Key_Space);
        QCOMPARE(w->editor().key(4), fourth);
        QVERIFY(w->button(PFButtonsWindow::Apply)->isEnabled());
        drop(*w, "txt1Touch", "", 4);
        QCOMPARE(w->editor().key(4), QString("02123"));
        // A list row dropped on the box brings the number of the current key.
        w->oneTouchBox()->clear();
        w->keyTable()->setCurrentCell(3, 1);
        dropOn(*w, w->oneTouchBox(), QPoint(5, 5), "DTList", "10E17");
        QCOMPARE(w->oneTouchBox()->text(), QString("123"));
        w->editor().pfKeys[10] = "04";  // held, never written back
        w->selectStation(0);
        w->click(PFButtonsWindow::Apply);
        QCOMPARE(stored("EXTPFK11_", "01-2"), QString("05"));
        QCOMPARE(stored("EXTPFK04_", "01-2"), QString("02123"));
        w->selectStation(rowOf(*w, "01-2"));
        prompts().answer(Answer::Yes);
        w->selectFunction("98");
        QCOMPARE(w->editor().key(11), QString("99"));
        QCOMPARE(test::tabCodes(*w).first(), QString("02"));
        QVERIFY(!w->nameGrid()->isVisibleTo(w.get()));
        w->click(PFButtonsWindow::Apply);
        QCOMPARE(stored("EXTPFK11_", "01-2"), QString("99"));
        // The names such a port does not show are not cleared with its keys.
        QCOMPARE(stored("EXTSDN01_", "01-2"), QString("Hidden"));
    }

    // Names take the characters of their class: a refused one beeps and is
    // not entered; what was typed counts as a change.
    void namesAcceptOnlyTheirClass_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("beeps");
        QTest::newRow("letters, digits, blank") << "Ann Lee 2" << "Ann Lee 2" << 0;
        QTest::newRow("apostrophe") << "O'Hara" << "O'Hara" << 0;
        QTest::newRow("brackets") << "A[b]" << "Ab" << 2;
        QTest::newRow("double quote") << "x\"y" << "xy" << 1;
        QTest::newRow("tilde and braces") << "a~{b}" << "ab" << 3;
        QTest::newRow("past its length") << "ABCDEFGHIJKL" << "ABCDEFGHIJ" << 2;  // never cut silently
    }
    void namesAcceptOnlyTheirClass() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, beeps);
        auto w = open();
        QTableWidget* names = w->nameGrid();
        names->setCurrentCell(2, 0);
        names->editItem(names->item(2, 0));
        auto* edit = names->findChild<QLineEdit*>("NameEdit");
        QVERIFY(edit);
        edit->clear();
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), shown);
        QCOMPARE(prompts().beeps, beeps);
        QVERIFY(w->userChangeMade());
        QVERIFY(w->button(PFButtonsWindow::Apply)->isEnabled());
        QTest::keyClick(edit, Qt::Key_Return);  // takes the name and moves on
        QCOMPARE(names->item(2, 0)->text(), shown);
        QCOMPARE(names->currentRow(), 3);
        w->selectStation(rowOf(*w, "02-1"));
        QCOMPARE(w->editor().rows[rowOf(*w, "01-1")].names[2], shown);
    }

    // A name refused as the user clicks elsewhere keeps the cursor, as in the
    // grids, however the clicks come and whenever the window is activated
    // again after the box: the form is opened in the main window's client
    // area while that is active, a name with a character names do not take
    // is pasted into row 2, and each click elsewhere (row 5's name, a row of
    // the station list, the one-touch box) is told once; while the box shows
    // the window is not active, and it is activated again only afterwards,
    // as a window manager does. The refused text and the cursor stay in row
    // 2's name, the click is let go, and what is typed next corrects the name
    // there. The portable stations' form has the same names.
    void aRefusedNameKeepsTheCursorAfterEveryClick_data() {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("nameColumn");
        QTest::addColumn<QStringList>("clicks");  // "name" (row 5's name), "station", "one-touch"
        QTest::newRow("stations, one click") << "EXTN5PF" << "EXTSDN02_" << QStringList{"name"};
        QTest::newRow("stations, two clicks") << "EXTN5PF" << "EXTSDN02_" << QStringList{"name", "name"};
        QTest::newRow("stations, three clicks elsewhere")
            << "EXTN5PF" << "EXTSDN02_" << QStringList{"name", "station", "one-touch"};
        QTest::newRow("portable stations, two clicks") << "PS5TPF" << "PSTSDN02_" << QStringList{"name", "station"};
    }
    void aRefusedNameKeepsTheCursorAfterEveryClick() {
        QFETCH(QString, tag);
        QFETCH(QString, nameColumn);
        QFETCH(QStringList, clicks);
        QMdiArea area;
        area.resize(1000, 700);
        area.show();
        area.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&area));
        // Opened from the menu of the active main window.
        auto* w = new PFButtonsWindow(s(), site->catalogue, test::formContext(s(), qPrintable(tag)));
        QMdiSubWindow* frame = area.addSubWindow(w);
        w->show();
        frame->show();
        area.setActiveSubWindow(frame);
        QCoreApplication::processEvents();
        QVERIFY(w->oneTouchBox()->hasFocus());  // the form opens ready for a one-touch number
        const int first = 0;
        const QString stored = w->editor().rows[first].names[1];
        QTableWidget* names = w->nameGrid();
        QPointer<QLineEdit> editor = test::typeLeavingEditorOpen(names, names->model()->index(1, 0), QString());
        QVERIFY(editor);
        QGuiApplication::clipboard()->setText("Ann~Lee");
        editor->selectAll();
        QTest::keySequence(editor, QKeySequence::Paste);
        QCOMPARE(editor->text(), QString("Ann~Lee"));

        // The box takes the activation from the main window while it shows.
        QWidget box;
        box.resize(200, 80);
        prompts().whileShown = [&](const Message&) {
            box.show();
            box.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&box));
        };
        for (const QString& where : clicks) {
            prompts().shown.clear();
            if (where == "name") {
                QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, names->visualRect(names->model()->index(4, 0)).center());
            } else if (where == "station") {
                QTableWidget* list = w->stationList();
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(3, 0)).center());
            } else {
                QVERIFY(w->oneTouchBox()->isVisible());
                QTest::mouseClick(w->oneTouchBox(), Qt::LeftButton);
            }
            QCoreApplication::processEvents();
            QCOMPARE(prompts().shownIds().size(), 1);
            QVERIFY(prompts().wasShown(2812));
            // The box closes; the main window is activated again.
            box.hide();
            area.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&area));
            QCoreApplication::processEvents();
            QVERIFY2(editor && editor->hasFocus(),
                     qPrintable(where + ": " + (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "none")));
            QCOMPARE(QApplication::focusWidget(), editor.data());
            QCOMPARE(editor->text(), QString("Ann~Lee"));
            QCOMPARE(names->currentIndex(), names->model()->index(1, 0));
            QCOMPARE(w->stationList()->currentRow(), first);
        }
        if (clicks.size() > 1) test::windowShot(area, "pf-refused-name-" + tag.toLower());
        QVERIFY(w->oneTouchBox()->text().isEmpty());
        prompts().whileShown = nullptr;
        // What is typed next goes into row 2's name; Enter stores it there.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), "Ann Lee");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(w->oneTouchBox()->text().isEmpty());
        QCOMPARE(names->item(1, 0)->text(), QString("Ann Lee"));
        QCOMPARE(names->item(4, 0)->text(), w->editor().rows[first].names[4]);
        w->click(PFButtonsWindow::Apply);
        QCOMPARE(s().siteDB->scalar(QString("SELECT %1 FROM %2 ORDER BY %3 LIMIT 1")
                                        .arg(nameColumn, tag == "PS5TPF" ? "PortableStation" : "Extensions",
                                             tag == "PS5TPF" ? "PSTREG_PKF" : "EXTJCK_PKF"))
                     .toString(),
                 QString("Ann Lee"));
        QVERIFY(stored != "Ann Lee");
    }

    // Keys and names are stored as they stand, a quote among them; the rows
    // not shown are written unchanged.
    void saveKeepsValuesVerbatim() {
        s().siteDB->exec("UPDATE Extensions SET EXTPFK05_ = ?, EXTSDN01_ = ? WHERE EXTJCK_PKF = '01-1'",
                         {QString("0212'3"), QString("Bob's")});
        auto w = open();
        QCOMPARE(w->editor().key(5), QString("0212'3"));
        QCOMPARE(w->nameGrid()->item(0, 0)->text(), QString("Bob's"));
        w->selectStation(rowOf(*w, "02-1"));
        w->selectFunction("04");
        clickKey(*w, 3);
        QCOMPARE(w->keyTable()->item(2, 1)->text(), site->catalogue.keyNameCol.item("04"));
        w->selectFunction("10");
        QVERIFY(w->listFrame()->isVisibleTo(w.get()));
        drop(*w, "DTList", "10E17", 2);
        QCOMPARE(w->editor().key(2), QString("10E17"));
        QVERIFY(w->keyTable()->item(1, 1)->text().startsWith(site->catalogue.keyNameCol.item("10") + ":"));
        test::windowShot(*w, "pf-values");
        w->click(PFButtonsWindow::Apply);
        QVERIFY(!w->userChangeMade());
        QCOMPARE(stored("EXTPFK05_", "01-1"), QString("0212'3"));
        QCOMPARE(stored("EXTSDN01_", "01-1"), QString("Bob's"));
        QCOMPARE(stored("EXTPFK03_", "02-1"), QString("04"));
        QCOMPARE(stored("EXTPFK02_", "02-1"), QString("10E17"));
    }

    // A save the database refuses is rolled back whole; the form keeps its changes.
    void failedSaveRollsBack() {
        auto w = open();
        s().siteDB->exec("CREATE TRIGGER refuse BEFORE UPDATE ON Extensions WHEN NEW.EXTJCK_PKF = '03-1' "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        const QString before = stored("EXTPFK01_", "01-1");
        w->selectFunction("05");
        clickKey(*w, 1);
        w->click(PFButtonsWindow::Apply);
        QCOMPARE(stored("EXTPFK01_", "01-1"), before);
        QVERIFY(!s().siteDB->inTransaction());
        QVERIFY(w->userChangeMade());
        QVERIFY(w->button(PFButtonsWindow::Apply)->isEnabled());
        s().siteDB->exec("DROP TRIGGER refuse");
        w->click(PFButtonsWindow::Apply);
        QCOMPARE(stored("EXTPFK01_", "01-1"), QString("05"));
        QVERIFY(!w->userChangeMade());
    }

    // On line in Interactive mode the rows are read from the PBX first and
    // written back by Apply; a write that does not complete keeps the changes.
    void interactiveMode() {
        test::RecordingRunner runner(s());
        s().onLine = s().interactiveMode = true;
        s().transferRunner = &runner;
        runner.during = [&](Recordset&) {
            if (runner.jobs.size() == 1) s().siteDB->exec("UPDATE Extensions SET EXTPFK01_ = '09' WHERE EXTJCK_PKF = '01-1'");
        };
        auto w = open();
        QCOMPARE(runner.jobs, (QList<test::RecordingRunner::Job>{{core::TransferOpCode::OpReadForm, "Extensions"}}));
        QCOMPARE(w->editor().key(1), QString("09"));
        w->selectFunction("05");
        clickKey(*w, 2);
        runner.answer = false;
        w->click(PFButtonsWindow::Apply);
        QCOMPARE(runner.jobs.last().op, core::TransferOpCode::OpWriteForm);
        QVERIFY(w->userChangeMade());
        runner.answer = true;
        w->click(PFButtonsWindow::OK);
        QVERIFY(!w->isVisible());
        QCOMPARE(stored("EXTPFK02_", "01-1"), QString("05"));
        s().transferRunner = nullptr;
    }

    // Paste copies keys and names between rows of one kind only.
    void copyAndPaste() {
        auto w = open();
        w->click(PFButtonsWindow::Paste);  // nothing copied: disabled, no action
        QVERIFY(!w->button(PFButtonsWindow::Paste)->isEnabled());
        w->selectFunction("06");
        clickKey(*w, 7);
        w->click(PFButtonsWindow::Copy);
        QVERIFY(w->button(PFButtonsWindow::Paste)->isEnabled());
        QVERIFY(!w->button(PFButtonsWindow::PasteAll)->isVisibleTo(w.get()));
        w->selectStation(rowOf(*w, "01-2"));
        const QStringList ssOnly = w->editor().rows[rowOf(*w, "01-2")].keys;
        w->click(PFButtonsWindow::Paste);
        QVERIFY(prompts().wasShown(2502));
        QCOMPARE(w->editor().rows[rowOf(*w, "01-2")].keys, ssOnly);
        const int target = rowOf(*w, "05-1");
        w->selectStation(target);
        prompts().answer(Answer::Yes);
        w->click(PFButtonsWindow::Paste);
        QCOMPARE(w->editor().key(7), QString("06"));
        QCOMPARE(w->keyTable()->item(6, 1)->text(), site->catalogue.keyNameCol.item("06"));
        w->selectStation(0);
        QCOMPARE(w->editor().rows[target].keys, w->editor().rows[0].keys);
        QCOMPARE(w->editor().rows[target].names, w->editor().rows[0].names);
    }
};

QTEST_MAIN(TestPFButtons)
#include "tst_pfbuttons.moc"
