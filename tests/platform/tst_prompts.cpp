/*
 * Tests ScriptedPrompts, which answers message boxes, input boxes and file dialogs from queued
 * answers and records everything it was shown. Message answers queued with answer() are used in
 * order. Once they run out, a box gets the answer of its first button, except a Retry/Cancel box,
 * which gets Cancel. Texts queued with enter() and paths queued with choose() are used the same
 * way, and an input or file dialog with nothing queued returns nullopt. The lists it records
 * (shown, inputPrompts, fileDialogs) and shownIds() let a test check what the user would have
 * seen.
 */
#include "platform/Prompts.h"

#include <QTest>

using namespace wxa;

// Registering the enums as metatypes lets QTest data columns and QFETCH carry them.
Q_DECLARE_METATYPE(wxa::Buttons)
Q_DECLARE_METATYPE(wxa::Answer)

namespace {

// Builds a Message with only the fields these tests vary. With the default titleId of -1, no title
// id is recorded for the message, as the second message in recordsTheResidsOfEveryMessage shows.
Message messageOf(Buttons buttons, QList<int> textIds = {}, int titleId = -1) {
    Message m;
    m.buttons = buttons;
    m.textIds = std::move(textIds);
    m.titleId = titleId;
    return m;
}

}  // namespace

class TestPrompts : public QObject {
    Q_OBJECT

private slots:
    void defaultAnswerIsTheFirstButton_data() {
        QTest::addColumn<Buttons>("buttons");
        QTest::addColumn<Answer>("answer");
        QTest::newRow("OK") << Buttons::Ok << Answer::Ok;
        QTest::newRow("OK/Cancel") << Buttons::OkCancel << Answer::Ok;
        QTest::newRow("Yes/No") << Buttons::YesNo << Answer::Yes;
        QTest::newRow("Yes/No/Cancel") << Buttons::YesNoCancel << Answer::Yes;
    }
    void defaultAnswerIsTheFirstButton() {
        QFETCH(Buttons, buttons);
        QFETCH(Answer, answer);
        ScriptedPrompts p;
        QCOMPARE(p.message(messageOf(buttons)), answer);
        // Each call adds one entry to shown, holding the answer the box was given.
        QCOMPARE(p.shown.size(), 1);
        QCOMPARE(p.shown.front().answer, answer);
    }

    void scriptedAnswersAreUsedInOrderThenTheDefault() {
        ScriptedPrompts p;
        p.answer(Answer::No);
        p.answer(Answer::Cancel);
        QCOMPARE(p.message(messageOf(Buttons::YesNo)), Answer::No);
        QCOMPARE(p.message(messageOf(Buttons::OkCancel)), Answer::Cancel);
        // The queue is used up, so the Yes/No/Cancel box falls back to its first button, Yes.
        QCOMPARE(p.message(messageOf(Buttons::YesNoCancel)), Answer::Yes);
        QCOMPARE(p.shown.size(), 3);
        QCOMPARE(p.shown[1].answer, Answer::Cancel);
    }

    // A Retry/Cancel box left unscripted is cancelled, so that a failure
    // that lasts ends; what a test does while a box is shown runs before the
    // answer.
    void retryIsOnlyWhatTheScriptSays() {
        ScriptedPrompts p;
        QList<Buttons> seen;
        // whileShown runs once for each box, before its answer is chosen; here it records each
        // box's buttons.
        p.whileShown = [&seen](const Message& m) { seen << m.buttons; };
        p.answer(Answer::Retry);
        QCOMPARE(p.message(messageOf(Buttons::RetryCancel)), Answer::Retry);
        // The one queued Retry was taken by the first box, so this unscripted box gets Cancel and
        // the retry loop ends.
        QCOMPARE(p.message(messageOf(Buttons::RetryCancel)), Answer::Cancel);
        QCOMPARE(seen, (QList<Buttons>{Buttons::RetryCancel, Buttons::RetryCancel}));
    }

    void inputsAndFilesAreScriptedAndOtherwiseCancelled() {
        ScriptedPrompts p;
        p.enter(QStringLiteral("1234"));
        // A queued nullopt answers the way a cancelled input does.
        p.enter(std::nullopt);
        p.choose(QStringLiteral("/sites/a.Vdb"));

        QCOMPARE(p.input(QStringLiteral("Password?"), QStringLiteral("Title"), {}), std::optional<QString>(QStringLiteral("1234")));
        QCOMPARE(p.input(QStringLiteral("Again?"), {}, {}), std::nullopt);
        // With nothing queued, the input returns nullopt even though a default text is given; the
        // default is not returned.
        QCOMPARE(p.input(QStringLiteral("Once more?"), {}, QStringLiteral("default")), std::nullopt);
        QCOMPARE(p.inputPrompts, QStringList({"Password?", "Again?", "Once more?"}));

        FileDialog d;
        d.save = true;
        d.filter = QStringLiteral("Site files (*.Vdb)");
        QCOMPARE(p.file(d), std::optional<QString>(QStringLiteral("/sites/a.Vdb")));
        // A file dialog with nothing queued returns nullopt but is still recorded, which is why
        // two dialogs are listed.
        QCOMPARE(p.file(FileDialog{}), std::nullopt);
        QCOMPARE(p.fileDialogs.size(), 2);
        QVERIFY(p.fileDialogs.front().save);
        QCOMPARE(p.fileDialogs.front().filter, d.filter);
    }

    void recordsTheResidsOfEveryMessage() {
        ScriptedPrompts p;
        p.message(messageOf(Buttons::Ok, {101, 102}, 900));
        p.message(messageOf(Buttons::YesNo, {103}));

        // shownIds gives each message's ids in order: the title id first when there is one, then
        // the text ids in their given order.
        QCOMPARE(p.shownIds(), QList<QList<int>>({{900, 101, 102}, {103}}));
        for (int id : {900, 101, 102, 103}) QVERIFY2(p.wasShown(id), qPrintable(QString::number(id)));
        QVERIFY(!p.wasShown(104));
    }

    void pointerIsRecorded() {
        ScriptedPrompts p;
        QCOMPARE(p.pointer, Pointer::Default);
        p.setPointer(Pointer::Busy);
        QCOMPARE(p.pointer, Pointer::Busy);
    }
};

QTEST_GUILESS_MAIN(TestPrompts)
#include "tst_prompts.moc"
