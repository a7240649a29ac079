// The words of a field: titles and captions of columns, the notes of the
// field-help window, and the question before a changed form closes.
#include "cells/CellFixtures.h"
#include "core/FieldHelp.h"
#include "core/FieldWords.h"

#include <QTest>

using namespace wxa;
using test::IdLists;

namespace {
// Records every setNotes call, so a test can check both what was written and how many times.
struct NotesView final : core::FieldHelpView {
    QStringList written;
    void setNotes(const QString& notes) override { written << notes; }
};
}  // namespace

class TestFieldWords : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnv> env;
    std::unique_ptr<core::Session> session;

    // A field with a title, a caption and a help text of its own.
    int field(const QString& name, int title, int caption = 0, int tips = 0) {
        // All other FieldDefEntry members keep their defaults. The number returned is what
        // getColCaption takes as par.
        core::FieldDefEntry def;
        def.name = static_cast<qint16>(title);
        def.caption = static_cast<qint16>(caption);
        def.fieldTips = static_cast<qint16>(tips);
        return test::defineField(*session, name, def);
    }

private slots:
    void init() {
        env = std::make_unique<test::TestEnv>();
        session = env->session();
        // numberedTexts fills the language table first, and setTexts then replaces the ids these
        // tests read. Text 4000 ends in three spaces, and 4001 and 4002 hold the ? and ^ marks.
        test::numberedTexts(*session);
        test::setTexts(*session, {{4000, "Button   "}, {4001, "Jack?No^Port"}, {4002, "A?B?C"}, {4003, ""},
                                  {4004, "Title"}, {10000, "Help one"}, {10001, "Help two"}});
    }

    void titlesAndCaptions_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("title");
        QTest::addColumn<int>("caption");
        QTest::addColumn<QString>("name");        // GetColName
        QTest::addColumn<QString>("heading");     // GetColCaption with its marks
        QTest::addColumn<QString>("oneLine");
        // In one-line form only the first ? and the first ^ are each replaced by a space. So
        // Jack?No^Port becomes Jack No Port, while A?B?C keeps its second ?. An empty caption
        // text, or caption 0, falls back to the title.
        QTest::newRow("marks") << "TSTJCK" << 4004 << 4001 << "Title" << "Jack?No^Port" << "Jack No Port";
        QTest::newRow("the first of each mark") << "TSTABC" << 4004 << 4002 << "Title" << "A?B?C" << "A B?C";
        QTest::newRow("empty caption") << "TSTTTL" << 4004 << 4003 << "Title" << "Title" << "Title";
        QTest::newRow("no caption") << "TSTNON" << 4004 << 0 << "Title" << "Title" << "Title";
        // The title text Button with trailing spaces, together with the column's 01, gives Button
        // 01 for both the name and the caption.
        QTest::newRow("repetition") << "EXDBUTC01_" << 4000 << 4000 << "Button 01" << "Button 01" << "Button 01";
    }
    void titlesAndCaptions() {
        QFETCH(QString, column);
        QFETCH(int, title);
        QFETCH(int, caption);
        const int par = field(column, title, caption);
        QTEST(core::getColName(*session, column), "name");
        // A missing caption would show as "-"; every row here expects one.
        QTEST(core::getColCaption(*session, par, column, false).value_or("-"), "heading");
        QTEST(core::getColCaption(*session, par, column, true).value_or("-"), "oneLine");
        QVERIFY(env->prompts.shown.isEmpty());
    }

    // An empty column name returns an empty string without a prompt. An unknown name also returns
    // empty or nullopt, but shows the same four-text prompt once per call and logs the function
    // with its argument.
    void wordsThatCannotBeFound() {
        QCOMPARE(core::getColName(*session, ""), QString());
        QVERIFY(env->prompts.shown.isEmpty());

        QCOMPARE(core::getColName(*session, "NOSUCH"), QString());
        QVERIFY(!core::getColCaption(*session, 900, "NOSUCH", true));
        QCOMPARE(env->prompts.shownIds(), (IdLists{{2863, 2860, 2861, 2862}, {2863, 2860, 2861, 2862}}));
        const QByteArray log = test::logText(*session);
        QVERIFY(log.contains("GetColName, NOSUCH"));
        QVERIFY(log.contains("GetColCaption, 900"));
    }

    void discardQuestion_data() {
        QTest::addColumn<bool>("changed");
        QTest::addColumn<bool>("forceClosing");
        QTest::addColumn<int>("answer");  // Answer
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("mayClose");
        // The question is asked only when there are changes and closing is not forced. Closing is
        // then allowed only on Yes.
        QTest::newRow("no changes") << false << false << int(Answer::No) << false << true;
        QTest::newRow("closing after the link was lost") << true << true << int(Answer::No) << false << true;
        QTest::newRow("discard") << true << false << int(Answer::Yes) << true << true;
        QTest::newRow("keep") << true << false << int(Answer::No) << true << false;
    }
    void discardQuestion() {
        QFETCH(bool, changed);
        QFETCH(bool, forceClosing);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        session->forceClosing = forceClosing;
        // The queued answer is used only if a prompt is shown.
        env->prompts.answer(Answer(answer));
        QTEST(core::confirmDiscardChanges(*session, changed, "Extension Data 1"), "mayClose");
        if (!asked) {
            QVERIFY(env->prompts.shown.isEmpty());
            return;
        }
        QCOMPARE(env->prompts.shownIds(), (IdLists{{2859, 2857, 2858}}));
        const Message& m = env->prompts.shown.last().message;
        // With the numbered texts from init, the title is text 2859 followed by the form's name.
        // The body is texts 2857 and 2858 separated by two carriage returns.
        QCOMPARE(m.title, QString("[2859]Extension Data 1"));
        QCOMPARE(m.text, QString("[2857]\r\r[2858]"));
        QCOMPARE(m.buttons, Buttons::YesNo);
    }

    // One entry per help text, in column order: fields sharing a text show
    // it at the first of them; fields without help are left out.
    void notesOfAForm() {
        // TSTSAME shares help 10000 with TSTONE but comes first in the column list, so the text
        // appears under TSTSAME's title. TSTNONE has no help, and TSTONE is skipped as a repeat.
        field("TSTONE", 4004, 0, 10000);
        field("TSTTWO", 4000, 0, 10001);
        field("TSTSAME", 4001, 0, 10000);
        field("TSTNONE", 4002, 0, 0);
        NotesView view;
        session->fieldHelp.view = &view;
        session->fieldHelp.show(*session, {"TSTNONE", "TSTTWO", "TSTSAME", "TSTONE"});
        // Each entry is CRLF, then the title as stored with its marks and spaces, a semicolon,
        // CRLF, the help text and CRLF. show writes all entries in a single setNotes call.
        QCOMPARE(view.written, QStringList{"\r\nButton   ;\r\nHelp two\r\n\r\nJack?No^Port;\r\nHelp one\r\n"});
        QCOMPARE(session->fieldHelp.notesOf(*session, {"TSTNONE"}), QString());
        QVERIFY(test::logText(*session).isEmpty());
    }

    // Any number of help texts; a text the language table lacks reads as
    // "" and is logged once.
    void manyAndMissingHelpTexts() {
        QStringList columns;
        QMap<int, QString> helpTexts;
        // Help ids 10002 to 10131 get texts; 20000 is left out of the language table.
        for (int i = 0; i < 130; ++i) {
            columns << QString("TST%1").arg(i);
            field(columns.last(), 4004, 0, 10002 + i);
            helpTexts.insert(10002 + i, QString("Help %1").arg(i));
        }
        test::setTexts(*session, helpTexts);
        field("TSTGONE", 4004, 0, 20000);
        columns << "TSTGONE";
        const QString notes = session->fieldHelp.notesOf(*session, columns);
        // There are 131 entries, one per field. The last, for TSTGONE, has an empty help text
        // after its title.
        QCOMPARE(notes.count(";\r\n"), 131);
        QVERIFY(notes.endsWith("Title;\r\n\r\n"));
        // A second call on the same columns must not log the missing text again.
        session->fieldHelp.notesOf(*session, columns);
        QCOMPARE(test::logText(*session).count("ShowFieldHelpTips"), 1);
        QVERIFY(env->prompts.shown.isEmpty());

        // A column without a field definition is the form's failure.
        QCOMPARE(test::errorNumberOf([&] { session->fieldHelp.notesOf(*session, {"NOSUCH"}); }), err::InvalidArgument);
    }
};

QTEST_MAIN(TestFieldWords)
#include "tst_fieldwords.moc"
