// What every programming window does with OK, Apply and Cancel, driven by
// clicks and function keys over the kinds of window (the many-row form, the
// one-record form, a feature editor, the DDI table, a key editor): Apply
// lights at the first change and a save turns it off, Cancel asks before
// changes are given up, OK stores and closes, a command takes the text of a
// cell editor still open, and on line in Interactive mode a write the PBX
// does not complete is told while the working copy keeps what was stored.
#include "FeaturePbx.h"
#include "FileFaults.h"
#include "../keys/KeyFixtures.h"
#include "CellTyping.h"
#include "blocks/BlockRows.h"
#include "core/PhoneTables.h"
#include "features/DayNightForm.h"
#include "features/DdiForm.h"
#include "forms/TemplateAForm.h"
#include "forms/TemplateBForm.h"
#include "keys/ButtonsForm.h"
#include "keys/PFButtonsForm.h"
#include "keys/KeyWidgets.h"
#include "platform/Recordset.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <algorithm>

using namespace wxa;

namespace {

enum class Kind { ManyRow, OneRecord, Feature, Keys, Ddi, SpeedDialName };

const core::Identity Site{0, 2, 4};
constexpr int ChangesQuestionTitle = 2859;
constexpr int SavedTitle = 2599;
constexpr int WriteIncomplete = 3987;

// A cell of a window's grid, where the user types.
struct Cell {
    QTableView* view = nullptr;
    QModelIndex at;
    QString shown() const { return at.data().toString(); }
};

// One window of a kind on a site, with the edit a user makes on it and
// where the site keeps what that edit changes.
struct KindCase {
    QString form;
    QString edited;                                                  // the value the edit gives
    std::function<QWidget*(core::Session&, keys::FlexButtons&)> open;
    std::function<void(QWidget&)> edit;                             // by mouse and keyboard
    QString storedSql;                                               // the edited value in the working copy
    std::function<Cell(QWidget&)> cell = {};                        // the cell typed into, where there is one
};

QTableView* gridOf(QWidget& w) { return w.findChild<QTableView*>(QStringLiteral("DataTable1")); }
Cell gridCell(QWidget& w, int row, int column) { return {gridOf(w), gridOf(w)->model()->index(row, column)}; }

// Types the text into a grid cell and presses Enter.
void typeIntoCell(QTableView* view, const QModelIndex& at, const QString& text) {
    QVERIFY(at.isValid());
    QLineEdit* editor = test::typeLeavingEditorOpen(view, at, text);
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QLineEdit* typeLeavingEditorOpen(const Cell& c, const QString& text) {
    return test::typeLeavingEditorOpen(c.view, c.at, text);
}

// A kind whose edit types into a cell and presses Enter.
KindCase typedCase(QString form, QString edited, std::function<QWidget*(core::Session&, keys::FlexButtons&)> open,
                   std::function<Cell(QWidget&)> cell, QString storedSql) {
    auto edit = [cell, edited](QWidget& w) {
        const Cell c = cell(w);
        typeIntoCell(c.view, c.at, edited);
    };
    return {std::move(form), edited, std::move(open), edit, std::move(storedSql), std::move(cell)};
}

KindCase caseOf(Kind k) {
    switch (k) {
    case Kind::ManyRow:
        return typedCase("Extn1Primary", "ANNA",
                         [](core::Session& s, keys::FlexButtons&) -> QWidget* {
                             return new forms::TemplateAWindow(s, test::formContext(s, "Extn1Primary"));
                         },
                         [](QWidget& w) {
                             return gridCell(w, 0, static_cast<forms::TemplateAWindow&>(w).grid().columnOf("EXTNAM"));
                         },
                         "SELECT EXTNAM FROM Extensions ORDER BY EXTJCK_PKF LIMIT 1");
    case Kind::OneRecord:
        return typedCase("SystemMisc", "2468",
                         [](core::Session& s, keys::FlexButtons&) -> QWidget* {
                             return new forms::TemplateBWindow(s, test::formContext(s, "SystemMisc"));
                         },
                         [](QWidget& w) {
                             return gridCell(w, static_cast<forms::TemplateBWindow&>(w).grid().rowOf("SYSALA"), 1);
                         },
                         "SELECT SYSALA FROM SystemMiscellaneous");
    case Kind::Feature:
        return typedCase("DNSettings", "07:30 AM",
                         [](core::Session& s, keys::FlexButtons&) -> QWidget* {
                             return new features::DayNightWindow(s, test::formContext(s, "DNSettings"));
                         },
                         [](QWidget& w) {
                             return gridCell(w, 0, static_cast<features::DayNightWindow&>(w).grid().columnOf("DNTTIMD"));
                         },
                         "SELECT DNTTIMD FROM DayNight WHERE DNTNUM_PKF = 1");
    case Kind::Ddi:
        return typedCase("DIDFormat", "5551",
                         [](core::Session& s, keys::FlexButtons&) -> QWidget* {
                             return new features::DdiWindow(s, test::formContext(s, "DIDFormat"));
                         },
                         [](QWidget& w) { return gridCell(w, 0, features::DdiWindow::DdiCol); },
                         "SELECT IDDDDI FROM DDITable ORDER BY IDDNUM_PKF LIMIT 1");
    case Kind::SpeedDialName:
        return typedCase("EXTN5PF", "ZQX",
                         [](core::Session& s, keys::FlexButtons& catalogue) -> QWidget* {
                             return new keys::PFButtonsWindow(s, catalogue, test::formContext(s, "EXTN5PF"));
                         },
                         [](QWidget& w) {
                             QTableWidget* names = static_cast<keys::PFButtonsWindow&>(w).nameGrid();
                             return Cell{names, names->model()->index(0, 0)};
                         },
                         "SELECT EXTSDN01_ FROM Extensions WHERE EXTJCK_PKF = '01-1'");
    case Kind::Keys:
        break;
    }
    // "No function" chosen on its tab, then key 1 of the first station clicked.
    return {"Extn4COButton", "99",
            [](core::Session& s, keys::FlexButtons& catalogue) -> QWidget* {
                return new keys::ButtonsWindow(s, catalogue, test::formContext(s, "Extn4COButton"));
            },
            [](QWidget& w) {
                auto& k = static_cast<keys::ButtonsWindow&>(w);
                QAbstractButton* tab = k.functionTab("99");
                QVERIFY(tab);
                QTest::mouseClick(tab, Qt::LeftButton);
                QTest::mouseClick(k.keyGrid()->viewport(), Qt::LeftButton, {}, k.keyGrid()->centreOf(1));
            },
            "SELECT EXDBUTC01_ FROM ExtnsDigital WHERE EXDJCK = '01-1'"};
}

// Where the user clicks while a cell editor is open: another cell of the
// same grid (or double-clicks it, to edit it), a cell of another form, the
// window's own OK, the close of the window's frame.
enum class Elsewhere { Cell, CellTwice, OtherForm, OK, Close };

const char* nameOf(Elsewhere e) {
    switch (e) {
    case Elsewhere::Cell: return "another cell";
    case Elsewhere::CellTwice: return "another cell double-clicked";
    case Elsewhere::OtherForm: return "another form";
    case Elsewhere::OK: return "OK";
    case Elsewhere::Close: break;
    }
    return "close";
}

// What the user does next after a refusal: a click on another cell (the
// press of a double click alike), a click on OK, a press on OK let go off it.
enum class Then { Cell, OK, OKLetGoOff };

// A text a kind's check refuses, the cell it is typed into, another cell of
// the same grid, and where the working copy keeps the cell's value.
struct Refusal {
    Cell cell;
    QString text;
    bool pasted = false;  // a text no typing makes: pasted
    Cell other;
    QString storedSql;
    QList<int> said;       // the refusal holds one of these texts
    QString correction;    // a text the check takes
};

// The cell a number of rows below another in its column.
Cell below(const Cell& c, int rows) { return {c.view, c.at.siblingAtRow(c.at.row() + rows)}; }

// The row of a many-row form that shows the jack.
int jackRow(forms::TemplateAWindow& w, const QString& jack) {
    for (int r = 0; r < w.grid().rowCount(); ++r)
        if (w.grid().text(r, 0) == jack) return r;
    return -1;
}

Refusal refusalOf(Kind k, QWidget& w) {
    switch (k) {
    case Kind::ManyRow: {
        // Extension 01-1 is given the number of 02-1; the name of 04-1 is clicked.
        auto& form = static_cast<forms::TemplateAWindow&>(w);
        const int number = form.grid().columnOf("EXTNUM");
        return {gridCell(w, jackRow(form, "01-1"), number), gridCell(w, jackRow(form, "02-1"), number).shown(), false,
                gridCell(w, jackRow(form, "04-1"), form.grid().columnOf("EXTNAM")),
                "SELECT EXTNUM FROM Extensions WHERE EXTJCK_PKF = '01-1'", {2891, 2892}, "299"};
    }
    case Kind::OneRecord: {
        // The manager's operator number is 1 to 64 at most.
        const forms::RecordFormGrid& g = static_cast<forms::TemplateBWindow&>(w).grid();
        return {gridCell(w, g.rowOf("SYSMNGR"), 1), "99", false, gridCell(w, g.rowOf("SYSALA"), 1),
                "SELECT SYSMNGR FROM SystemMiscellaneous", {2817}, "12"};
    }
    case Kind::Feature: {
        const int time = static_cast<features::DayNightWindow&>(w).grid().columnOf("DNTTIMD");
        return {gridCell(w, 0, time), "99:99 AM", false, gridCell(w, 2, time),
                "SELECT DNTTIMD FROM DayNight WHERE DNTNUM_PKF = 1", {2822}, "07:30 AM"};
    }
    default: {
        QTableWidget* names = static_cast<keys::PFButtonsWindow&>(w).nameGrid();
        return {Cell{names, names->model()->index(0, 0)}, QString("N").repeated(40), true,
                Cell{names, names->model()->index(3, 0)}, "SELECT EXTSDN01_ FROM Extensions WHERE EXTJCK_PKF = '01-1'",
                {3970}, "ZQX"};
    }
    }
}

const char* nameOf(Kind k) {
    switch (k) {
    case Kind::ManyRow: return "many-row";
    case Kind::OneRecord: return "one-record";
    case Kind::Feature: return "feature";
    case Kind::Ddi: return "DDI table";
    case Kind::SpeedDialName: return "speed-dial name";
    case Kind::Keys: break;
    }
    return "keys";
}

}  // namespace

Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Elsewhere)
Q_DECLARE_METATYPE(QList<Then>)

class TestProgrammingWindow : public QObject {
    Q_OBJECT

    test::FeatureTemplates templates;
    std::unique_ptr<test::FeatureSite> site;
    keys::FlexButtons catalogue;
    test::SitePbx sitePbx;

    core::Session& s() { return *site->s; }
    void openSite() {
        site = std::make_unique<test::FeatureSite>(templates, Site);
        s().sysModel.phoneTypes.initialisePhoneTypes(s().log);
        test::fillKeyCodeSets(s());
        catalogue.initialiseFlexButtons(s().lang, s().log);
    }
    // The window of the kind, shown at the size it opens with.
    QPointer<QWidget> open(const KindCase& c) {
        QWidget* w = c.open(s(), catalogue);
        site->windows.append(w);
        w->show();
        [&] { QVERIFY(QTest::qWaitForWindowExposed(w)); }();
        return w;
    }
    static QPushButton* button(QWidget& w, int i) {
        return w.findChild<QPushButton*>(QStringLiteral("cmdButtons(%1)").arg(i));
    }
    static void click(QWidget& w, int i) {
        QPushButton* b = button(w, i);
        QVERIFY(b && b->isVisible());
        QTest::mouseClick(b, Qt::LeftButton);
    }
    static bool changed(QWidget& w) { return w.property("UserChangeMade").toBool(); }
    static bool closed(const QPointer<QWidget>& w) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !w || w->isHidden();
    }
    QString stored(const KindCase& c) { return s().siteDB->scalar(c.storedSql).toString(); }

    // The forms side by side in the frame of the main window, as the program
    // shows them: the window of the kind, active, and another form beside it.
    struct SideBySide {
        std::unique_ptr<QMdiArea> area = std::make_unique<QMdiArea>();
        QPointer<QWidget> w, other;
    };
    SideBySide sideBySide(Kind kind) {
        SideBySide f;
        f.area->resize(1600, 900);
        auto add = [&](Kind k) {
            QWidget* form = caseOf(k).open(s(), catalogue);
            site->windows.append(form);
            f.area->addSubWindow(form)->show();
            return QPointer<QWidget>(form);
        };
        f.w = add(kind);
        f.other = add(kind == Kind::ManyRow ? Kind::Feature : Kind::ManyRow);
        f.area->tileSubWindows();
        f.area->show();
        f.area->activateWindow();
        [&] { QVERIFY(QTest::qWaitForWindowActive(f.area.get())); }();
        f.area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(f.w->parentWidget()));
        return f;
    }
    // The refused text typed (or pasted) into its cell, the editor left open with the cursor in it.
    static QPointer<QLineEdit> typeRefused(const Refusal& r) {
        QPointer<QLineEdit> editor = typeLeavingEditorOpen(r.cell, r.pasted ? QString() : r.text);
        if (editor && r.pasted) {
            QGuiApplication::clipboard()->setText(r.text);
            editor->selectAll();
            QTest::keySequence(editor, QKeySequence::Paste);
        }
        return editor;
    }
    // A message box as a display without a window manager has it: it takes
    // the activation while it is up, and nothing gives it back when it closes.
    static void aBoxTakesTheActivation() {
        QWidget box;
        box.setWindowModality(Qt::ApplicationModal);
        box.show();
        box.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&box));
    }

    static void addKinds() {
        QTest::addColumn<Kind>("kind");
        for (Kind k : {Kind::ManyRow, Kind::OneRecord, Kind::Feature, Kind::Keys}) QTest::newRow(nameOf(k)) << k;
    }

private slots:
    void cleanup() { sitePbx.close(site); }

    // Apply is off until an edit changes the form; Apply stores, says so and turns off again.
    void applyStoresAChangeAndTurnsOff_data() { addKinds(); }
    void applyStoresAChangeAndTurnsOff() {
        QFETCH(Kind, kind);
        openSite();
        const KindCase c = caseOf(kind);
        QPointer<QWidget> w = open(c);
        test::windowShot(*w, QStringLiteral("programming-%1").arg(nameOf(kind)));
        QVERIFY(!button(*w, 1)->isEnabled() && !changed(*w));
        const QString before = stored(c);
        QVERIFY(before != c.edited);
        c.edit(*w);
        QVERIFY(changed(*w) && button(*w, 1)->isEnabled());
        QCOMPARE(stored(c), before);  // nothing stored before a save
        click(*w, 1);
        QCOMPARE(stored(c), c.edited);
        QVERIFY(!changed(*w) && !button(*w, 1)->isEnabled());
        QVERIFY(!closed(w));
        QCOMPARE(site->lastTitle(), QList<int>{SavedTitle});
        QVERIFY(s().siteDBEdited);
    }

    // Cancel with a change asks whether to give it up: No keeps the window
    // with its change, Yes closes it; the working copy keeps what it held.
    void cancelWithAChangeAsksFirst_data() { addKinds(); }
    void cancelWithAChangeAsksFirst() {
        QFETCH(Kind, kind);
        openSite();
        const KindCase c = caseOf(kind);
        QPointer<QWidget> w = open(c);
        const QString before = stored(c);
        c.edit(*w);
        site->env.prompts.shown.clear();
        site->env.prompts.answer(Answer::No);
        click(*w, 2);
        QCOMPARE(site->lastTitle(), QList<int>{ChangesQuestionTitle});
        QVERIFY(!closed(w));
        QVERIFY(changed(*w) && button(*w, 1)->isEnabled());
        site->env.prompts.answer(Answer::Yes);
        click(*w, 2);
        QVERIFY(closed(w));
        QCOMPARE(stored(c), before);
    }

    // OK stores the change without a message and closes; OK on an unchanged window just closes.
    void okStoresAndCloses_data() { addKinds(); }
    void okStoresAndCloses() {
        QFETCH(Kind, kind);
        openSite();
        const KindCase c = caseOf(kind);
        QPointer<QWidget> w = open(c);
        c.edit(*w);
        site->env.prompts.shown.clear();
        click(*w, 0);
        QVERIFY(closed(w));
        QVERIFY(site->told().isEmpty());
        QCOMPARE(stored(c), c.edited);
        w = open(c);
        click(*w, 0);
        QVERIFY(closed(w));
        QVERIFY(site->told().isEmpty());
    }

    // A command acts on what the user typed also while the cell editor is
    // still open: F5 and OK store it and close, F6 and Apply store it and
    // say so, F7 and Cancel ask before it is given up (No keeps it shown,
    // Yes closes and the working copy keeps what it held). The reopened
    // window shows what was stored. The one-record form and the key editors
    // have no function keys.
    void aTypedEntryIsWhatTheCommandSees_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("key");  // 0: the button is clicked
        QTest::addColumn<int>("button");
        const struct {
            const char* name;
            int key, button;
        } commands[] = {{"F5", Qt::Key_F5, 0}, {"F6", Qt::Key_F6, 1}, {"F7", Qt::Key_F7, 2},
                        {"OK", 0, 0},          {"Apply", 0, 1},        {"Cancel", 0, 2}};
        for (Kind k : {Kind::ManyRow, Kind::OneRecord, Kind::Feature, Kind::Ddi, Kind::SpeedDialName})
            for (const auto& c : commands)
                if (c.key == 0 || (k != Kind::OneRecord && k != Kind::SpeedDialName)) QTest::addRow("%s, %s", nameOf(k), c.name) << k << c.key << c.button;
    }
    void aTypedEntryIsWhatTheCommandSees() {
        QFETCH(Kind, kind);
        QFETCH(int, key);
        QFETCH(int, button);
        openSite();
        const KindCase c = caseOf(kind);
        QPointer<QWidget> w = open(c);
        const QString before = stored(c), shownBefore = c.cell(*w).shown();
        QVERIFY(before != c.edited);
        QLineEdit* editor = typeLeavingEditorOpen(c.cell(*w), c.edited);
        QVERIFY(editor);
        site->env.prompts.shown.clear();
        site->env.prompts.answer(Answer::No);
        if (key) QTest::keyClick(editor, Qt::Key(key));
        else click(*w, button);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        switch (button) {
        case 0:
            QVERIFY(closed(w));
            QVERIFY(site->told().isEmpty());
            break;
        case 1:
            QVERIFY(!closed(w));
            QCOMPARE(site->lastTitle(), QList<int>{SavedTitle});
            QCOMPARE(c.cell(*w).shown(), c.edited);
            QVERIFY(!changed(*w) && !TestProgrammingWindow::button(*w, 1)->isEnabled());
            test::windowShot(*w, QStringLiteral("typed-entry-%1").arg(nameOf(kind)).replace(' ', '-'));
            click(*w, 0);  // nothing left to store
            QVERIFY(closed(w));
            break;
        default:
            QCOMPARE(site->lastTitle(), QList<int>{ChangesQuestionTitle});
            QVERIFY(!closed(w));
            QCOMPARE(c.cell(*w).shown(), c.edited);
            QVERIFY(changed(*w) && TestProgrammingWindow::button(*w, 1)->isEnabled());
            site->env.prompts.answer(Answer::Yes);
            click(*w, 2);
            QVERIFY(closed(w));
            break;
        }
        const bool kept = button != 2;
        QCOMPARE(stored(c), kept ? c.edited : before);
        w = open(c);
        QCOMPARE(c.cell(*w).shown(), kept ? c.edited : shownBefore);
    }

    // A typed number its check refuses (another extension has it) keeps the
    // window open with the check's message, whichever command was to act:
    // the cell shows its number again and nothing is stored.
    void aRefusedEntryKeepsTheWindowOpen_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("button");
        QTest::newRow("F5") << int(Qt::Key_F5) << 0;
        QTest::newRow("F6") << int(Qt::Key_F6) << 1;
        QTest::newRow("F7") << int(Qt::Key_F7) << 2;
        QTest::newRow("OK") << 0 << 0;
        QTest::newRow("Apply") << 0 << 1;
    }
    void aRefusedEntryKeepsTheWindowOpen() {
        QFETCH(int, key);
        QFETCH(int, button);
        openSite();
        QPointer<QWidget> w = open(caseOf(Kind::ManyRow));
        auto& form = static_cast<forms::TemplateAWindow&>(*w);
        const int number = form.grid().columnOf("EXTNUM");
        const Cell own = gridCell(*w, 0, number);
        const QString mine = own.shown(), taken = gridCell(*w, 2, number).shown();
        const QByteArray before = test::tableDigest(*s().siteDB, "Extensions");
        QLineEdit* editor = typeLeavingEditorOpen(own, taken);
        QVERIFY(editor);
        site->env.prompts.shown.clear();
        if (key) QTest::keyClick(editor, Qt::Key(key));
        else click(*w, button);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!closed(w));
        QCOMPARE(site->told().size(), 1);
        const QList<int> said = site->told().constFirst();
        QVERIFY2(said.contains(2891) || said.contains(2892), qPrintable(QString::number(said.value(1))));
        QCOMPARE(own.shown(), mine);
        QCOMPARE(test::tableDigest(*s().siteDB, "Extensions"), before);
    }

    // A data folder whose disk is full: OK says so, in words, and stores
    // nothing; the window keeps its change, and OK stores it once there is room.
    void aFullDiskKeepsTheChangeForTheNextOK_data() {
        QTest::addColumn<Kind>("kind");
        for (Kind k : {Kind::ManyRow, Kind::OneRecord, Kind::Feature, Kind::Ddi, Kind::SpeedDialName, Kind::Keys})
            QTest::newRow(nameOf(k)) << k;
    }
    void aFullDiskKeepsTheChangeForTheNextOK() {
        QFETCH(Kind, kind);
        openSite();
        s().siteDB = Database::open(s().siteDB->path(), Database::Mode::WorkingCopy);  // as the program keeps it
        const KindCase c = caseOf(kind);
        QPointer<QWidget> w = open(c);
        const QString before = stored(c);
        c.edit(*w);
        site->env.prompts.shown.clear();
        {
            // Not a byte more for any file: the log of the working copy cannot grow.
            test::DiskRoom room(QFileInfo(s().siteDB->path() + "-wal").size());
            click(*w, 0);
        }
        QCOMPARE(site->told(), (QList<QList<int>>{{SavedTitle, 3705, 3700, 3755}}));
        QVERIFY(site->env.prompts.shown.last().message.text.contains(site->env.dataDir.path()));
        QVERIFY(!closed(w) && changed(*w));
        QCOMPARE(stored(c), before);
        click(*w, 0);
        QVERIFY(closed(w));
        QCOMPARE(stored(c), c.edited);
    }

    // A time its check refuses keeps the cell of a feature form: the refusal
    // is told once, and the editor stays open on the cell with the text.
    void aRefusedTimeKeepsItsCell_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Tab") << int(Qt::Key_Tab);
        QTest::newRow("Down") << int(Qt::Key_Down);
    }
    void aRefusedTimeKeepsItsCell() {
        QFETCH(int, key);
        openSite();
        const KindCase c = caseOf(Kind::Feature);
        QPointer<QWidget> w = open(c);
        const Cell cell = c.cell(*w);
        const QString before = cell.shown();
        QLineEdit* editor = typeLeavingEditorOpen(cell, "99:99 AM");
        QVERIFY(editor);
        // The window has the focus, the editor in it, as when the user types.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        editor->setFocus();
        QVERIFY(editor->hasFocus());
        site->env.prompts.shown.clear();
        QTest::keyClick(editor, Qt::Key(key));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(site->told().size(), 1);
        QCOMPARE(cell.view->currentIndex(), cell.at);
        QCOMPARE(cell.view->indexWidget(cell.at), editor);
        QCOMPARE(editor->text(), QString("99:99 AM"));
        QCOMPARE(cell.shown(), before);
        QVERIFY(!changed(*w));
    }

    // A click elsewhere ends the edit as Enter does. A text its check refuses
    // is told once, and the editor stays open on its cell with the text and
    // the cursor in it; what was clicked (another cell of the grid, a cell of
    // another form, OK, the frame's close) neither becomes current nor acts.
    // Esc gives the text up: the cell shows what it held, and OK stores nothing.
    void aClickElsewhereKeepsARefusedEntry_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<Elsewhere>("clicked");
        for (Kind k : {Kind::ManyRow, Kind::OneRecord, Kind::Feature, Kind::SpeedDialName})
            for (Elsewhere e :
                 {Elsewhere::Cell, Elsewhere::CellTwice, Elsewhere::OtherForm, Elsewhere::OK, Elsewhere::Close})
                QTest::addRow("%s, %s", nameOf(k), nameOf(e)) << k << e;
    }
    void aClickElsewhereKeepsARefusedEntry() {
        QFETCH(Kind, kind);
        QFETCH(Elsewhere, clicked);
        openSite();
        const SideBySide forms = sideBySide(kind);
        QMdiArea& area = *forms.area;
        const QPointer<QWidget> w = forms.w, other = forms.other;
        const Refusal r = refusalOf(kind, *w);
        QVERIFY(r.cell.at.isValid() && r.other.at.isValid());
        const QString before = r.cell.shown(), otherBefore = r.other.shown();
        const QString storedBefore = s().siteDB->scalar(r.storedSql).toString();
        const QModelIndex otherFormAt = gridOf(*other)->currentIndex();

        QPointer<QLineEdit> editor = typeRefused(r);
        QVERIFY(editor);
        QVERIFY(editor->hasFocus());
        const QString typed = editor->text();
        const bool changedBefore = changed(*w);  // a speed-dial name counts every key typed
        QVERIFY(typed != before && !typed.isEmpty());
        site->env.prompts.shown.clear();
        const QPoint otherCell = r.other.view->visualRect(r.other.at).center();
        switch (clicked) {
        case Elsewhere::Cell:
            QTest::mouseClick(r.other.view->viewport(), Qt::LeftButton, {}, otherCell);
            break;
        case Elsewhere::CellTwice:
            QTest::mouseDClick(r.other.view->viewport(), Qt::LeftButton, {}, otherCell);
            break;
        case Elsewhere::OtherForm: {
            QTableView* view = gridOf(*other);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(1, 1)).center());
            break;
        }
        case Elsewhere::OK:
            click(*w, 0);
            break;
        case Elsewhere::Close:
            w->parentWidget()->close();
            break;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QCOMPARE(site->told().size(), 1);
        const QList<int> said = site->told().constFirst();
        QVERIFY2(std::any_of(r.said.cbegin(), r.said.cend(), [&](int t) { return said.contains(t); }),
                 qPrintable(QString::number(said.value(1))));
        if (kind == Kind::ManyRow && clicked == Elsewhere::Cell) test::windowShot(area, "refused-entry-after-click");
        QVERIFY(!closed(w));
        QCOMPARE(area.activeSubWindow()->widget(), w.data());
        QCOMPARE(r.cell.view->currentIndex(), r.cell.at);
        QVERIFY(editor && r.cell.view->indexWidget(r.cell.at) == editor.data());
        QCOMPARE(editor->text(), typed);
        QVERIFY(editor->hasFocus());
        QCOMPARE(r.cell.shown(), before);
        QCOMPARE(r.other.shown(), otherBefore);
        QCOMPARE(gridOf(*other)->currentIndex(), otherFormAt);
        QCOMPARE(changed(*w), changedBefore);

        QTest::keyClick(editor, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!r.cell.view->indexWidget(r.cell.at));
        QCOMPARE(r.cell.shown(), before);
        click(*w, 0);
        QVERIFY(closed(w));
        QCOMPARE(site->told().size(), 1);
        QCOMPARE(s().siteDB->scalar(r.storedSql).toString(), storedBefore);
    }

    // A refused text outlasts any number of clicks, each told once, also where
    // nothing gives the window its activation back when a message box closes
    // (no window manager runs): each box here takes the activation and leaves
    // the window inactive, and the rest of the click that opened it (its
    // release, the second half of a double click) reaches the window while the
    // box is up, which keeps it away. Clicks on other cells, OK (which tells
    // the refusal in its turn), a press on OK let go off it (which clicks
    // nothing, tells nothing, and gives the cursor back to the editor) each
    // leave the editor open on its cell with the text and the window's focus;
    // no cell clicked becomes current. The correction typed then is stored in
    // the refused cell.
    void aRefusedEntryOutlastsEveryClick_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QList<Then>>("steps");
        const struct {
            const char* name;
            QList<Then> steps;
        } sequences[] = {
            {"two cells", {Then::Cell, Then::Cell}},
            {"three cells", {Then::Cell, Then::Cell, Then::Cell}},
            {"a cell, then OK", {Then::Cell, Then::OK}},
            {"OK let go off it, then a cell", {Then::OKLetGoOff, Then::Cell}},
        };
        for (Kind k : {Kind::ManyRow, Kind::OneRecord, Kind::Feature, Kind::SpeedDialName})
            for (const auto& q : sequences) QTest::addRow("%s, %s", nameOf(k), q.name) << k << q.steps;
    }
    void aRefusedEntryOutlastsEveryClick() {
        QFETCH(Kind, kind);
        QFETCH(QList<Then>, steps);
        openSite();
        const SideBySide forms = sideBySide(kind);
        const QPointer<QWidget> w = forms.w;
        const Refusal r = refusalOf(kind, *w);
        // The cells clicked one after the other, all in sight.
        const QList<Cell> clicked{r.other, below(r.other, 1), below(r.other, 2)};
        QStringList shownBefore;
        for (const Cell& c : clicked) {
            QVERIFY(c.at.isValid() && c.at != r.cell.at);
            QVERIFY(c.view->viewport()->rect().contains(c.view->visualRect(c.at)));
            shownBefore << c.shown();
        }
        const QString before = r.cell.shown(), storedBefore = s().siteDB->scalar(r.storedSql).toString();
        QPointer<QLineEdit> editor = typeRefused(r);
        QVERIFY(editor && editor->hasFocus());
        const QString typed = editor->text();
        site->env.prompts.shown.clear();
        bool boxShown = false;
        site->env.prompts.whileShown = [&boxShown](const Message&) {
            boxShown = true;
            aBoxTakesTheActivation();
        };

        int told = 0, cellsClicked = 0;
        for (Then step : steps) {
            boxShown = false;
            QPushButton* ok = button(*w, 0);
            switch (step) {
            case Then::Cell: {
                const Cell& c = clicked.at(cellsClicked++);
                const QPoint at = c.view->visualRect(c.at).center();
                QTest::mousePress(c.view->viewport(), Qt::LeftButton, {}, at);
                if (!boxShown) QTest::mouseRelease(c.view->viewport(), Qt::LeftButton, {}, at);
                ++told;
                break;
            }
            case Then::OK:
                QTest::mouseClick(ok, Qt::LeftButton);
                ++told;
                break;
            case Then::OKLetGoOff:
                QTest::mousePress(ok, Qt::LeftButton);
                QTest::mouseRelease(ok, Qt::LeftButton, {}, QPoint(ok->width() + 20, ok->height() / 2));
                break;
            }
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCOMPARE(site->told().size(), told);
            QCOMPARE(boxShown, step != Then::OKLetGoOff);
            for (const QList<int>& said : site->told())
                QVERIFY2(std::any_of(r.said.cbegin(), r.said.cend(), [&](int t) { return said.contains(t); }),
                         qPrintable(QString::number(said.value(1))));
            // The box left the window inactive: the next click comes to an inactive window.
            if (boxShown) QVERIFY(!w->isActiveWindow());
            QVERIFY(!closed(w));
            QCOMPARE(r.cell.view->currentIndex(), r.cell.at);
            QVERIFY(editor && r.cell.view->indexWidget(r.cell.at) == editor.data());
            QCOMPARE(editor->text(), typed);
            // The cursor is in the editor, or goes there as the window is active again.
            QCOMPARE(w->window()->focusWidget(), editor.data());
            if (w->isActiveWindow()) QVERIFY(editor->hasFocus());
        }
        QCOMPARE(r.cell.shown(), before);
        for (qsizetype i = 0; i < clicked.size(); ++i) QCOMPARE(clicked[i].shown(), shownBefore[i]);

        site->env.prompts.whileShown = nullptr;
        editor->selectAll();
        QTest::keyClicks(editor, r.correction);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(r.cell.shown(), r.correction);
        click(*w, 0);
        QVERIFY(closed(w));
        QCOMPARE(site->told().size(), told);
        QVERIFY(s().siteDB->scalar(r.storedSql).toString() != storedBefore);
        // The window opened again shows the correction in the cell that refused the text.
        const QPointer<QWidget> again = open(caseOf(kind));
        QCOMPARE(refusalOf(kind, *again).cell.shown(), r.correction);
    }

    // On line in Interactive mode a save writes the form to the PBX. A write
    // that does not complete is told; the window stays with its change, and
    // the working copy keeps the stored value; the next Apply sends it again.
    void aFailedWriteWarnsAndKeepsTheSitesData_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("button");
        for (Kind k : {Kind::ManyRow, Kind::OneRecord, Kind::Feature, Kind::Keys})
            for (int b : {0, 1}) QTest::addRow("%s, %s", nameOf(k), b == 0 ? "OK" : "Apply") << k << b;
    }
    void aFailedWriteWarnsAndKeepsTheSitesData() {
        QFETCH(Kind, kind);
        QFETCH(int, button);
        openSite();
        // A PBX of the site's identity, its memory valid for every layout.
        sitePbx.connect(*site, Site, "741AD", 34);
        if (kind == Kind::Feature) {
            // Every day/night switch of its time table on (no "No Switch" ticked), so that the times take an entry.
            pbxsim::PbxImage& image = sitePbx.pbx->image();
            QByteArray table = image.block(9)->bytes;
            for (qsizetype at = 2; at < table.size(); at += 2) table[at] = char(quint8(table[at]) | 0x80);
            image.write(9, 0, 0, table);
        }
        const KindCase c = caseOf(kind);
        QPointer<QWidget> w = open(c);
        QVERIFY(site->told().isEmpty());  // read from the PBX at opening
        c.edit(*w);
        QVERIFY(changed(*w));
        // The PBX refuses the first frame of the write.
        sitePbx.pbx->failFrame(0, {pbxsim::Fault::ErrorStatus, 2});
        click(*w, button);
        QVERIFY(!closed(w));
        QVERIFY(site->told().contains(QList<int>{SavedTitle, WriteIncomplete}));
        QCOMPARE(site->lastTitle(), QList<int>{SavedTitle});
        QVERIFY(changed(*w) && TestProgrammingWindow::button(*w, 1)->isEnabled());
        QCOMPARE(stored(c), c.edited);
        QVERIFY(s().siteDBEdited);
        // The PBX takes the next write: Apply sends the form again, and it is saved.
        site->env.prompts.shown.clear();
        click(*w, 1);
        QCOMPARE(site->told(), (QList<QList<int>>{{SavedTitle, 2629}}));
        QVERIFY(!changed(*w) && !TestProgrammingWindow::button(*w, 1)->isEnabled());
        QCOMPARE(sitePbx.pbx->badRequests(), 0);
    }

    // A jack the PBX has on a voice-mail port keeps its jack use, whatever the
    // form sends: after Apply the window shows what the PBX and the site now
    // hold, and the user is told.
    void aVoiceMailJackKeepsItsJackUse() {
        openSite();
        sitePbx.connect(*site, Site, "741AD", 34);
        // The PBX holds a voice-mail jack whose jack use is clear.
        pbxsim::PbxImage& image = sitePbx.pbx->image();
        QByteArray uses = image.block(22)->bytes;
        const qsizetype wired = uses.indexOf('\x01');
        QVERIFY(wired >= 0);
        uses[wired] = 0;
        image.write(22, 0, 0, uses);
        const KindCase c = caseOf(Kind::ManyRow);
        QPointer<QWidget> w = open(c);
        auto& form = static_cast<forms::TemplateAWindow&>(*w);
        const int use = form.grid().columnOf("EXTXDP");
        auto shown = [&] {
            QStringList out;
            for (int r = 0; r < form.grid().rowCount(); ++r) out << form.grid().text(r, use);
            return out;
        };
        const QStringList before = shown();
        c.edit(*w);
        click(*w, 1);
        QVERIFY(site->told().contains(QList<int>{2885, 3990}));
        const QStringList after = shown();
        Recordset stored(*s().siteDB, "SELECT EXTXDP FROM Extensions ORDER BY EXTJCK_PKF");
        int kept = 0;
        for (qsizetype r = 0; r < after.size(); ++r, stored.moveNext())
            if (after[r] != before[r]) {
                QCOMPARE(stored.value(0).toString(), "1");  // shown as "Voice Mail"
                ++kept;
            }
        QCOMPARE(kept, 1);
        QVERIFY(!changed(*w));
        QCOMPARE(sitePbx.pbx->image().block(22)->bytes.at(wired), '\x01');
    }
};

QTEST_MAIN(TestProgrammingWindow)
#include "tst_programmingwindow.moc"
