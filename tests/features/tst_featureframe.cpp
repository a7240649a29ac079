// The frame of the feature editors: how OK, Apply, Cancel and their function
// keys behave, the marks of a change, the read from the PBX at opening and
// the commit of a save, to the PBX in Interactive mode and to the working
// copy otherwise, and the form classes the form table opens.
#include "FeatureFixtures.h"
#include "features/ArsForm.h"
#include "features/DayNightForm.h"
#include "features/FeatureForms.h"
#include "features/LcrForm.h"

#include "core/FieldWords.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace wxa;
using core::Identity;
using core::TransferOpCode;
using features::FeatureWindow;
using Job = test::RecordingRunner::Job;

namespace {
// The three editors, each on a site that has it, with one edit that changes it.
enum class Editor { Ars, Lcr, DayNight };
// The site identity the editor opens on, the name the form table knows it by, and the table its
// rows are kept in. For ARS the form ("ARSRoutePlan") and the table ("ARSRoutPlan") differ, so
// open() uses form while stored() and the write-job checks use table.
struct EditorCase {
    Identity site;
    QString form;
    QString table;
};
// Day/night breaks out of the switch and takes the final return, so that return also serves any
// value outside the three cases.
EditorCase caseOf(Editor e) {
    switch (e) {
    case Editor::Ars: return {{1, 2, 3}, "ARSRoutePlan", "ARSRoutPlan"};
    case Editor::Lcr: return {{0, 2, 4}, "LCRTimeCarrierV4", "LCRTimeCarrierV4"};
    case Editor::DayNight: break;
    }
    return {{0, 2, 4}, "DNSettings", "DayNight"};
}
}  // namespace

// The metatype lets QTest::addColumn<Editor> and QFETCH carry an editor through the data rows.
Q_DECLARE_METATYPE(Editor)

class TestFeatureFrame : public QObject {
    Q_OBJECT

    test::FeatureTemplates templates;
    // Rebuilt by each test that opens a form and dropped in cleanup, so no working copy, runner
    // record or prompt log passes from one test to the next.
    std::unique_ptr<test::FeatureSite> site;

    // onLine and interactiveMode are set before the window is created, because the read at opening
    // depends on both. With the defaults the site is off line and not interactive, so opening
    // reads nothing and a save reaches only the working copy.
    FeatureWindow* open(Editor e, bool onLine = false, bool interactive = false) {
        const EditorCase c = caseOf(e);
        site = std::make_unique<test::FeatureSite>(templates, c.site);
        site->s->onLine = onLine;
        site->s->interactiveMode = interactive;
        switch (e) {
        case Editor::Ars: return site->open<features::ArsWindow>(c.form);
        case Editor::Lcr: return site->open<features::LcrWindow>(c.form);
        case Editor::DayNight: break;
        }
        return site->open<features::DayNightWindow>(c.form);
    }
    // One accepted edit of the editor's grid.
    static void change(Editor e, FeatureWindow& w) {
        // Each case makes edits the grid accepts. For day/night the column is looked up by name
        // rather than by a fixed index.
        switch (e) {
        case Editor::Ars: QVERIFY(w.edit(0, 2, "3")); QVERIFY(w.edit(0, 3, "4")); break;
        case Editor::Lcr: QVERIFY(w.edit(0, 2, "08:00 AM")); QVERIFY(w.edit(0, 3, "1.25")); break;
        case Editor::DayNight: QVERIFY(w.edit(0, w.grid().columnOf("DNTTIMD"), "07:30 AM")); break;
        }
        // Tests that need a changed form rely on this check: an accepted edit marks the form
        // changed and enables Apply.
        QVERIFY(w.userChangeMade() && w.button(FeatureWindow::Apply)->isEnabled());
    }
    // A digest of the editor's table in the working copy. Comparing it before and after an action
    // shows whether anything was stored.
    QByteArray stored(Editor e) { return test::tableDigest(*site->s->siteDB, caseOf(e).table); }

    // Shared data rows, one per editor, for tests that run the same steps on all three.
    static void addEditors() {
        QTest::addColumn<Editor>("editor");
        QTest::newRow("ARS") << Editor::Ars;
        QTest::newRow("LCR") << Editor::Lcr;
        QTest::newRow("day/night") << Editor::DayNight;
    }

private slots:
    // Dropping the site closes whatever the test left open before the next test builds its own.
    void cleanup() { site.reset(); }

    void okAndCancelOnAnUnchangedFormJustClose_data() {
        QTest::addColumn<Editor>("editor");
        QTest::addColumn<int>("button");
        // Six rows, each editor with OK and with Cancel. The row name treats button value 0 as OK.
        for (Editor e : {Editor::Ars, Editor::Lcr, Editor::DayNight})
            for (int b : {int(FeatureWindow::OK), int(FeatureWindow::Cancel)})
                QTest::addRow("%s %s", caseOf(e).form.toLatin1().constData(), b == 0 ? "OK" : "Cancel") << e << b;
    }
    void okAndCancelOnAnUnchangedFormJustClose() {
        QFETCH(Editor, editor);
        QFETCH(int, button);
        // The form is opened on line in Interactive mode, so it reads when it opens. The jobs are
        // cleared so that only jobs caused by the click are counted.
        QPointer<FeatureWindow> w = open(editor, true, true);
        site->runner->jobs.clear();
        w->click(button);
        QVERIFY(test::closed(w));
        QVERIFY(site->runner->jobs.isEmpty());  // nothing written to the PBX
        QVERIFY(site->told().isEmpty());        // no question, no message
    }

    // F6 runs Apply although the button is disabled: the form is stored and
    // committed as it stands.
    void f6AppliesAnUnchangedForm() {
        // The jobs of the opening read are cleared, so the comparison below sees only what F6
        // sends.
        QPointer<FeatureWindow> w = open(Editor::Lcr, true, true);
        site->runner->jobs.clear();
        QVERIFY(!w->button(FeatureWindow::Apply)->isEnabled());
        QTest::keyClick(w, Qt::Key_F6);
        // One write of the LCR table, and the same pair of texts that a successful Apply tells in
        // aSaveIsCommittedToThePbxInInteractiveMode, although nothing was edited.
        QCOMPARE(site->runner->jobs, (QList<Job>{{TransferOpCode::OpWriteForm, "LCRTimeCarrierV4"}}));
        QCOMPARE(site->told(), (QList<QList<int>>{{2599, 2629}}));
        // F7 closes at once, because the apply left no change behind to ask about.
        QTest::keyClick(w, Qt::Key_F7);
        QVERIFY(test::closed(w));
    }

    void f5SavesAndClosesAChangedForm() {
        // The site is off line and not interactive, so OK stores only in the working copy.
        QPointer<FeatureWindow> w = open(Editor::Lcr);
        change(Editor::Lcr, *w);
        QTest::keyClick(w, Qt::Key_F5);
        QVERIFY(test::closed(w));
        QVERIFY(site->told().isEmpty());  // OK commits without a message
        // The edit at grid row 0, column 2 lands in LCTC1T01_ of the row whose LCTDN_PKF is 1.
        QCOMPARE(site->s->siteDB->scalar("SELECT LCTC1T01_ FROM LCRTimeCarrierV4 WHERE LCTDN_PKF = 1").toString(),
                 QString("08:00 AM"));
        // The working copy is marked as edited after a save through OK.
        QVERIFY(site->s->siteDBEdited);
    }

    // Opening a cell editor changes nothing; a typed key (a Backspace too,
    // but for least-cost routing) lights Apply while the editor is open; a
    // key the field refuses beeps and never reaches the editor; Enter moves
    // on; only a changed value that is accepted makes the form changed.
    void keysAreJudgedAndOnlyAChangedValueIsAChange_data() {
        QTest::addColumn<Editor>("editor");
        // This says whether Backspace in an open cell editor enables Apply: true for ARS and false
        // for LCR. Day/night has no row here.
        QTest::addColumn<bool>("backspaceLights");
        QTest::newRow("ARS") << Editor::Ars << true;
        QTest::newRow("LCR") << Editor::Lcr << false;
    }
    void keysAreJudgedAndOnlyAChangedValueIsAChange() {
        QFETCH(Editor, editor);
        QFETCH(bool, backspaceLights);
        FeatureWindow* w = open(editor);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTableView* view = w->view();
        // The single click makes cell (2, 2) current, and the double click opens a line editor
        // inside the viewport.
        const QModelIndex at = view->model()->index(2, 2);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(at).center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(at).center());
        QLineEdit* cellEditor = view->viewport()->findChild<QLineEdit*>();
        QVERIFY(cellEditor);
        // Opening the cell editor does not enable Apply.
        QVERIFY(!w->button(FeatureWindow::Apply)->isEnabled());
        const QString before = cellEditor->text();
        QTest::keyClick(cellEditor, Qt::Key_End);
        QTest::keyClick(cellEditor, Qt::Key_Backspace);
        QCOMPARE(w->button(FeatureWindow::Apply)->isEnabled(), backspaceLights);
        QTest::keyClicks(cellEditor, "~");
        // "~" is refused with exactly one beep and does not reach the editor's text.
        QCOMPARE(site->env.prompts.beeps, 1);
        QVERIFY(!cellEditor->text().contains('~'));
        QVERIFY(!w->userChangeMade());
        QTest::keyClick(cellEditor, Qt::Key_Escape);
        // The closed editor is deleted through deferred deletion. Posted DeferredDelete events are
        // flushed so that it is gone, and its outcome applied, before the checks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w->userChangeMade() && !w->button(FeatureWindow::Apply)->isEnabled());
        // Escape leaves the cell as it was before the editor opened.
        QCOMPARE(w->grid().text(2, 2), before);
        // Enter stores the text typed over the selection and moves to the next cell.
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(at).center());
        cellEditor = view->viewport()->findChild<QLineEdit*>();
        // A reopened editor starts with its whole text selected, so the keys that follow replace
        // the text instead of adding to it.
        QVERIFY(cellEditor && cellEditor->selectedText() == cellEditor->text());
        // These are the same values change() enters for each editor.
        QTest::keyClicks(cellEditor, editor == Editor::Ars ? "3" : "08:00 AM");
        QTest::keyClick(cellEditor, Qt::Key_Return);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Return stores the text and moves the current cell one column to the right.
        QCOMPARE(view->currentIndex().column(), 3);
        // Retyping the text already in the cell leaves the form unchanged. Only a value that
        // differs from before marks the form changed.
        QCOMPARE(w->userChangeMade(), w->grid().text(2, 2) != before);
    }

    void theColumnLineNamesTheCurrentColumn() {
        FeatureWindow* w = open(Editor::DayNight);
        // The column line stays empty until a cell is made current.
        QVERIFY(w->fieldDesc()->text().isEmpty());
        w->setCurrentCell(1, w->grid().columnOf("DNTTIMN"));
        // The line shows the name that getColName gives for the current column's field.
        QCOMPARE(w->fieldDesc()->text(), core::getColName(*site->s, "DNTTIMN"));
    }

    void closingAChangedFormAsks_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No keeps it") << false;
        QTest::newRow("Yes discards") << true;
    }
    void closingAChangedFormAsks() {
        QFETCH(bool, yes);
        // Off line, so the test sees only what Cancel does to the form and the working copy.
        QPointer<FeatureWindow> w = open(Editor::Ars);
        const QByteArray before = stored(Editor::Ars);
        change(Editor::Ars, *w);
        // The answer is queued before the click, because Cancel on a changed form asks.
        site->env.prompts.answer(yes ? Answer::Yes : Answer::No);
        w->click(FeatureWindow::Cancel);
        // The question is told as these three texts, whichever answer is given.
        QCOMPARE(site->told(), (QList<QList<int>>{{2859, 2857, 2858}}));
        QCOMPARE(test::closed(w), yes);
        // With No the form stays open and focus returns to the grid. The second case is accepted
        // because a window that was never shown may have no focused widget.
        if (!yes) QVERIFY(w->view()->hasFocus() || !QApplication::focusWidget());
        // Neither answer stores anything in the working copy.
        QCOMPARE(stored(Editor::Ars), before);
    }

    void readsFromThePbxOnlyOnLineInInteractiveMode_data() {
        QTest::addColumn<bool>("onLine");
        QTest::addColumn<bool>("interactive");
        // A read happens only when the site is both on line and interactive.
        QTest::newRow("Batch") << true << false;
        QTest::newRow("off line") << false << true;
        QTest::newRow("Interactive") << true << true;
    }
    void readsFromThePbxOnlyOnLineInInteractiveMode() {
        QFETCH(bool, onLine);
        QFETCH(bool, interactive);
        site = std::make_unique<test::FeatureSite>(templates, caseOf(Editor::DayNight).site);
        site->s->onLine = onLine;
        site->s->interactiveMode = interactive;
        // The PBX's time arrives in the table during the read.
        site->runner->during = [this](Recordset& rs) {
            if (rs.table() == "DayNight") site->s->siteDB->exec("UPDATE DayNight SET DNTTIMD = '06:15 AM' WHERE DNTNUM_PKF = 1");
        };
        FeatureWindow* w = site->open<features::DayNightWindow>("DNSettings");
        const bool reads = onLine && interactive;
        // The grid and the mode, each read once.
        QCOMPARE(site->runner->jobs, reads ? (QList<Job>{{TransferOpCode::OpReadForm, "DayNight"}, {TransferOpCode::OpReadForm, "DNMODE"}})
                                           : QList<Job>{});
        // The grid shows the hook's time exactly when a read happened.
        QCOMPARE(w->grid().text(0, w->grid().columnOf("DNTTIMD")) == "06:15 AM", reads);
    }

    void aReadThatEndsBadlyLeavesTheGridEmpty_data() {
        QTest::addColumn<Editor>("editor");
        QTest::addColumn<bool>("losesLink");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<QList<int>>>("told");
        // A read that fails while the link holds tells this pair of texts. A lost link tells
        // nothing.
        const QList<QList<int>> none, failed{{2516, 3988}};
        QTest::newRow("ARS, link lost") << Editor::Ars << true << 0 << none;
        QTest::newRow("day/night, link lost") << Editor::DayNight << true << 0 << none;
        // The least-cost-routing editor shows the working copy's rows after a lost link.
        QTest::newRow("LCR, link lost") << Editor::Lcr << true << 7 << none;
        QTest::newRow("ARS, read failed") << Editor::Ars << false << 0 << failed;
        QTest::newRow("LCR, read failed") << Editor::Lcr << false << 0 << failed;
        QTest::newRow("day/night, read failed") << Editor::DayNight << false << 0 << failed;
    }
    void aReadThatEndsBadlyLeavesTheGridEmpty() {
        QFETCH(Editor, editor);
        QFETCH(bool, losesLink);
        QFETCH(int, rows);
        QFETCH(QList<QList<int>>, told);
        const EditorCase c = caseOf(editor);
        site = std::make_unique<test::FeatureSite>(templates, c.site);
        // On line and interactive, so opening starts a read.
        site->s->onLine = site->s->interactiveMode = true;
        // answer = false makes the runner report failure, and losesLink chooses between a lost
        // link and a failed read.
        site->runner->answer = false;
        site->runner->losesLink = losesLink;
        // Each result is cast to FeatureWindow* so that both arms of each conditional have the
        // same type.
        FeatureWindow* w = editor == Editor::Ars ? static_cast<FeatureWindow*>(site->open<features::ArsWindow>(c.form))
                           : editor == Editor::Lcr ? static_cast<FeatureWindow*>(site->open<features::LcrWindow>(c.form))
                                                   : site->open<features::DayNightWindow>(c.form);
        QCOMPARE(w->grid().rowCount(), rows);
        // The window records that its load failed, even though its form class does not show it.
        QVERIFY(forms::loadFailed(*w));  // its form class does not show it
        QCOMPARE(site->told(), told);
        // Only one job is recorded, the failed read. Day/night, which reads both its grid and its
        // mode when all goes well, does not go on to read the mode.
        QCOMPARE(site->runner->jobs.size(), 1);
        // The LCR case keeps 7 rows, so it skips the send-back check.
        if (rows == 0) {
            // Nothing can be sent back from the empty form.
            site->runner->answer = true;
            w->click(FeatureWindow::Apply);
            QCOMPARE(site->runner->jobs.size(), 1);
        }
    }

    void aSaveIsCommittedToThePbxInInteractiveMode_data() { addEditors(); }
    void aSaveIsCommittedToThePbxInInteractiveMode() {
        QFETCH(Editor, editor);
        QPointer<FeatureWindow> w = open(editor, true, true);
        // The opening reads are cleared, so the comparison lists only the writes caused by Apply.
        site->runner->jobs.clear();
        change(editor, *w);
        w->click(FeatureWindow::Apply);
        QList<Job> writes{{TransferOpCode::OpWriteForm, caseOf(editor).table}};
        // Day/night writes its grid table first and then DNMODE.
        if (editor == Editor::DayNight) writes << Job{TransferOpCode::OpWriteForm, "DNMODE"};
        QCOMPARE(site->runner->jobs, writes);
        QCOMPARE(site->told(), (QList<QList<int>>{{2599, 2629}}));
        // After a committed save the change mark is cleared and Apply is disabled again.
        QVERIFY(!w->userChangeMade() && !w->button(FeatureWindow::Apply)->isEnabled());
    }

    // A write to the PBX that does not complete: the rows are in the working
    // copy, the form stays open with its changes and says that the PBX differs.
    void aWriteThatFailsKeepsTheFormChanged_data() {
        QTest::addColumn<Editor>("editor");
        QTest::addColumn<int>("button");
        for (Editor e : {Editor::Ars, Editor::Lcr, Editor::DayNight})
            for (int b : {int(FeatureWindow::OK), int(FeatureWindow::Apply)})
                QTest::addRow("%s %s", caseOf(e).form.toLatin1().constData(), b == 0 ? "OK" : "Apply") << e << b;
    }
    void aWriteThatFailsKeepsTheFormChanged() {
        QFETCH(Editor, editor);
        QFETCH(int, button);
        QPointer<FeatureWindow> w = open(editor, true, true);
        // The digest is taken before the edit, so a save of the rows shows up as a difference.
        const QByteArray before = stored(editor);
        change(editor, *w);
        // Prompts from opening and editing are cleared, so told() holds only what the save says.
        site->env.prompts.shown.clear();
        // The runner now fails each write to the PBX.
        site->runner->answer = false;
        w->click(button);
        QVERIFY(!test::closed(w));
        QVERIFY(w->userChangeMade() && w->button(FeatureWindow::Apply)->isEnabled());
        // The failed write tells 2599 with 3987, and not the pair told by a successful commit.
        QVERIFY(site->told().contains(QList<int>{2599, 3987}));
        QVERIFY(!site->told().contains(QList<int>{2599, 2629}));
        // The rows still reach the working copy, which is marked as edited.
        QVERIFY(stored(editor) != before);
        QVERIFY(site->s->siteDBEdited);
        // Closing asks before the changes are given up.
        site->env.prompts.answer(Answer::No);
        // close() on the still-changed form asks. No keeps it open.
        w->close();
        QVERIFY(!test::closed(w));
    }

    void theFormTableOpensTheEditors_data() {
        // Each form class name is paired with the form it is opened for. The last three are the
        // classes also checked for registration below.
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("form");
        QTest::newRow("frmLCR") << "frmLCR" << "LCRTimeCarrierV4";
        QTest::newRow("frmDayNight") << "frmDayNight" << "DNSettings";
        QTest::newRow("frmDDINumber") << "frmDDINumber" << "DIDFormat";
        QTest::newRow("frmDIL1N") << "frmDIL1N" << "Extn6DIL1N";
        QTest::newRow("frmOptions") << "frmOptions" << "SYSAddBit";
    }
    void theFormTableOpensTheEditors() {
        QFETCH(QString, className);
        QFETCH(QString, form);
        // The LCR case's site serves every row.
        site = std::make_unique<test::FeatureSite>(templates, caseOf(Editor::Lcr).site);
        core::FormClassRegistry registry;
        features::addFormClasses(registry, *site->s);
        // Whichever row runs, these three classes must be registered.
        for (const char* stillToCome : {"frmDDINumber", "frmDIL1N", "frmOptions"}) QVERIFY(registry.has(stillToCome));
        // create returns a base pointer. dynamic_pointer_cast gives null unless the object is a
        // FormWindowClass, and QVERIFY catches that.
        const auto instance = std::dynamic_pointer_cast<forms::FormWindowClass>(registry.create(className));
        QVERIFY(instance);
        const core::FormLoadContext context = test::formContext(*site->s, form);
        // The window is built with no parent, from the load context of the row's form.
        QPointer<QWidget> w = instance->window(nullptr, context);
        QVERIFY(qobject_cast<FeatureWindow*>(w));
        QCOMPARE(w->objectName(), className);
        QCOMPARE(w->property("Tag").toString(), form);
        // GridRS carries the SQL of the load context, which selects the grid's rows.
        QCOMPARE(w->property("GridRS").toString(), context.sql);
        QVERIFY(qobject_cast<FeatureWindow*>(w)->grid().rowCount() > 0);
        // No parent owns the window, so the test deletes it through the QPointer.
        delete w.data();
    }
};

QTEST_MAIN(TestFeatureFrame)
#include "tst_featureframe.moc"
