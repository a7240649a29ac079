// The many-row programming form on line: its read from the PBX when it opens
// and the commit of its saves, to the PBX in Interactive mode and to the
// working copy otherwise.
#include "FormFixtures.h"
#include "RecordingRunner.h"
#include "forms/TemplateAForm.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace wxa;
using core::TransferOpCode;
using forms::TemplateAWindow;
using Job = test::RecordingRunner::Job;

namespace {
const core::Identity Site{0, 2, 4};
const QString Form = QStringLiteral("Extn1Primary");
const QString Table = QStringLiteral("Extensions");
}  // namespace

class TestFormOnline : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnv> env;
    std::unique_ptr<core::Session> s;
    std::unique_ptr<test::RecordingRunner> runner;
    QList<QPointer<TemplateAWindow>> windows;

    void openSite(bool onLine, bool interactive) {
        env = std::make_unique<test::TestEnv>();
        s = test::siteOnTemplate(*env, Site, QDir(test::TestEnv::builtProgramDir()).filePath(files::Template));
        runner = std::make_unique<test::RecordingRunner>(*s);
        s->transferRunner = runner.get();
        s->onLine = onLine;
        s->interactiveMode = interactive;
        s->buttonBackColor = interactive ? "-2147483633" : "12648447";
    }
    TemplateAWindow* open() {
        auto* w = new TemplateAWindow(*s, test::formContext(*s, Form));
        windows.append(w);
        w->show();
        return w;
    }
    QString firstKey() { return s->siteDB->scalar("SELECT MIN(EXTJCK_PKF) FROM Extensions").toString(); }
    QString storedName() {
        return s->siteDB->scalar("SELECT EXTNAM FROM Extensions WHERE EXTJCK_PKF = ?", {firstKey()}).toString();
    }
    // Types a name into the first row.
    static void rename(TemplateAWindow& w, const QString& name) {
        QVERIFY(w.edit(0, w.grid().columnOf("EXTNAM"), name));
        QVERIFY(w.userChangeMade());
    }
    static bool closed(const QPointer<TemplateAWindow>& w) { return !w || w->isHidden(); }
    // The texts of the messages shown, one list per message.
    QList<QList<int>> told() const {
        QList<QList<int>> texts;
        for (const ScriptedPrompts::Shown& m : env->prompts.shown) texts << m.message.textIds;
        return texts;
    }

private slots:
    void init() { windows.clear(); }
    void cleanup() {
        for (const QPointer<TemplateAWindow>& w : windows) delete w.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        runner.reset();
        s.reset();
        env.reset();
    }

    void readsFromTheKelbOnlyOnLineInInteractiveMode_data() {
        QTest::addColumn<bool>("onLine");
        QTest::addColumn<bool>("interactive");
        QTest::addColumn<bool>("reads");
        QTest::newRow("off line, Batch") << false << false << false;
        QTest::newRow("on line, Batch") << true << false << false;
        QTest::newRow("off line, Interactive") << false << true << false;
        QTest::newRow("on line, Interactive") << true << true << true;
    }
    void readsFromTheKelbOnlyOnLineInInteractiveMode() {
        QFETCH(bool, onLine);
        QFETCH(bool, interactive);
        QFETCH(bool, reads);
        openSite(onLine, interactive);
        // The PBX's name of the first extension arrives in the table during the read.
        runner->during = [this](Recordset&) {
            s->siteDB->exec("UPDATE Extensions SET EXTNAM = 'KELB' WHERE EXTJCK_PKF = ?", {firstKey()});
        };
        TemplateAWindow* w = open();
        const QList<Job> read{{TransferOpCode::OpReadForm, Table}};
        QCOMPARE(runner->jobs, reads ? read : QList<Job>());
        QCOMPARE(w->grid().text(0, w->grid().columnOf("EXTNAM")) == "KELB", reads);
        // OK, Apply and Cancel wear the mode's colour: pale yellow in Batch
        // mode, the platform's button face in Interactive mode.
        const QColor face = QApplication::palette(w->button(TemplateAWindow::OK)).color(QPalette::Button);
        for (TemplateAWindow::Button b : {TemplateAWindow::OK, TemplateAWindow::Apply, TemplateAWindow::Cancel})
            QCOMPARE(w->button(b)->palette().color(QPalette::Button), interactive ? face : QColor(255, 255, 192));
    }

    void aReadThatEndsBadlyLeavesTheFormEmpty_data() {
        QTest::addColumn<bool>("losesLink");
        QTest::addColumn<QList<int>>("texts");
        // The link reports its own loss; a failed read on a live link is the form's to tell.
        QTest::newRow("link lost") << true << QList<int>{};
        QTest::newRow("read failed") << false << QList<int>{3988};
    }
    void aReadThatEndsBadlyLeavesTheFormEmpty() {
        QFETCH(bool, losesLink);
        QFETCH(QList<int>, texts);
        openSite(true, true);
        runner->answer = false;
        runner->losesLink = losesLink;
        TemplateAWindow* w = open();
        QCOMPARE(w->grid().rowCount(), 0);
        QVERIFY(forms::loadFailed(*w));  // its form class does not show it
        QCOMPARE(w->windowTitle(), test::formContext(*s, Form).caption);
        QCOMPARE(told(), texts.isEmpty() ? QList<QList<int>>{} : QList<QList<int>>{texts});
        // Nothing of the table can be sent back from the empty form.
        QVERIFY(!w->button(TemplateAWindow::Apply)->isEnabled());
        runner->answer = true;
        w->click(TemplateAWindow::Apply);
        QCOMPARE(runner->jobs.size(), 1);
    }

    void aSaveIsCommittedToTheKelbOnlyOnLineInInteractiveMode_data() {
        QTest::addColumn<bool>("onLine");
        QTest::addColumn<bool>("interactive");
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("writes");
        QTest::addColumn<QList<int>>("texts");
        QTest::newRow("Interactive, Apply") << true << true << int(TemplateAWindow::Apply) << true << QList<int>{2629};
        QTest::newRow("Interactive, OK") << true << true << int(TemplateAWindow::OK) << true << QList<int>{};
        QTest::newRow("Batch, Apply") << true << false << int(TemplateAWindow::Apply) << false << QList<int>{2630};
        QTest::newRow("Batch, OK") << false << false << int(TemplateAWindow::OK) << false << QList<int>{};
        QTest::newRow("Interactive off line, Apply") << false << true << int(TemplateAWindow::Apply) << false
                                                     << QList<int>{2630};
    }
    void aSaveIsCommittedToTheKelbOnlyOnLineInInteractiveMode() {
        QFETCH(bool, onLine);
        QFETCH(bool, interactive);
        QFETCH(int, button);
        QFETCH(bool, writes);
        QFETCH(QList<int>, texts);
        openSite(onLine, interactive);
        QPointer<TemplateAWindow> w = open();
        runner->jobs.clear();
        rename(*w, "ANNA");
        env->prompts.shown.clear();
        w->click(TemplateAWindow::Button(button));
        const QList<Job> write{{TransferOpCode::OpWriteForm, Table}};
        QCOMPARE(runner->jobs, writes ? write : QList<Job>());
        QCOMPARE(told(), texts.isEmpty() ? QList<QList<int>>{} : QList<QList<int>>{texts});
        if (!texts.isEmpty()) QCOMPARE(env->prompts.shown.last().message.titleId, 2599);
        QCOMPARE(closed(w), button == TemplateAWindow::OK);
        QCOMPARE(storedName(), QString("ANNA"));
        QVERIFY(s->siteDBEdited && s->transfer.ok);
        QCOMPARE(s->settings.get("General", "DBDataEdited"), QString("True"));
    }

    // What the PBX holds is where a form read from it starts, also values
    // that no list of the form holds: shown as they are, no change to apply
    // or to discard, and written back as they were when another cell is
    // edited.
    void aReadOfValuesOutsideTheListsIsNoEdit() {
        openSite(true, true);
        QStringList lists;
        {
            s->onLine = false;  // a look at the form's list columns, without a read
            TemplateAWindow probe(*s, test::formContext(*s, Form));
            for (int c = 1; c < probe.grid().columnCount(); ++c)
                if (probe.grid().looks.at(c).style == 2) lists << probe.grid().cells.columns.at(c).name;
            s->onLine = true;
        }
        QVERIFY(!lists.isEmpty());
        runner->during = [&](Recordset&) {
            for (const QString& column : lists) s->siteDB->exec(QStringLiteral("UPDATE Extensions SET %1 = 255").arg(column));
        };
        QPointer<TemplateAWindow> w = open();
        runner->during = nullptr;

        for (const QString& column : lists) QCOMPARE(w->grid().text(0, w->grid().columnOf(column)), QStringLiteral("255"));
        QVERIFY(!w->userChangeMade());
        QVERIFY(!w->button(TemplateAWindow::Apply)->isEnabled());
        w->click(TemplateAWindow::Cancel);
        QVERIFY(closed(w));
        QVERIFY(env->prompts.shown.isEmpty());

        w = open();
        rename(*w, "ANNA");
        w->click(TemplateAWindow::OK);
        QVERIFY(closed(w));
        QVERIFY(env->prompts.shown.isEmpty());
        QCOMPARE(runner->jobs.last(), (Job{TransferOpCode::OpWriteForm, Table}));
        for (const QString& column : lists)
            QCOMPARE(s->siteDB->scalar(QStringLiteral("SELECT %1 FROM Extensions WHERE EXTJCK_PKF = ?").arg(column), {firstKey()}).toInt(), 255);
    }

    void aWriteThatFailsKeepsTheFormWithItsChanges_data() {
        QTest::addColumn<int>("button");
        QTest::newRow("OK") << int(TemplateAWindow::OK);
        QTest::newRow("Apply") << int(TemplateAWindow::Apply);
    }
    void aWriteThatFailsKeepsTheFormWithItsChanges() {
        QFETCH(int, button);
        openSite(true, true);
        QPointer<TemplateAWindow> w = open();
        rename(*w, "ANNA");
        env->prompts.shown.clear();
        runner->answer = false;
        w->click(TemplateAWindow::Button(button));
        // The form stays open with its changes unsaved and says that the KELB differs.
        QVERIFY(!closed(w));
        QVERIFY(w->userChangeMade() && w->button(TemplateAWindow::Apply)->isEnabled());
        QCOMPARE(told(), QList<QList<int>>{{3987}});
        QCOMPARE(env->prompts.shown.last().message.titleId, 2599);
        // The working copy keeps the rows; it differs from the site file.
        QCOMPARE(storedName(), QString("ANNA"));
        QVERIFY(s->siteDBEdited);
        // Closing asks before the changes are given up.
        env->prompts.answer(Answer::No);
        w->close();
        QVERIFY(!closed(w));
        QCOMPARE(env->prompts.shown.last().message.buttons, Buttons::YesNo);
        // The next Apply sends the form again.
        runner->answer = true;
        runner->jobs.clear();
        env->prompts.shown.clear();
        w->click(TemplateAWindow::Apply);
        QCOMPARE(runner->jobs, (QList<Job>{{TransferOpCode::OpWriteForm, Table}}));
        QCOMPARE(told(), QList<QList<int>>{{2629}});
        QVERIFY(!w->userChangeMade());
    }
};

QTEST_MAIN(TestFormOnline)
#include "tst_formonline.moc"
