// The small checks of an edited cell: placeholders of an absent message,
// jack ranges by half of the table, field ranges, dial-string brackets and
// times in the three modes.
#include "CellFixtures.h"
#include "cells/CellChecks.h"

#include <QTest>

using namespace wxa;
using test::IdLists;

// init gives every test row a fresh TestEnv and session, plus a field TSTJCK limited to 1 through
// 64. The checks under test are rebuilt from that session, and ScriptedPrompts records the message
// ids each check shows, so every comparison starts from an empty prompt list.
class TestCellChecks : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnv> env;
    // Replaced in init for each row, so a field definition changed by one row does not leak into
    // the next.
    std::unique_ptr<core::Session> session;
    // The ParIndex that defineField chose for TSTJCK; rows change its minValue through this index.
    int jackField = 0;

    // A new CellChecks on each call reads the session as it stands, so a change a slot makes just
    // before calling is seen.
    cells::CellChecks checks() { return cells::CellChecks(*session); }
    // Gives access to the recorder of shown message ids and beeps.
    ScriptedPrompts& prompts() { return env->prompts; }

private slots:
    // QTest runs init before every data row, so each row starts with no prompts shown and a fresh
    // field.
    void init() {
        env = std::make_unique<test::TestEnv>();
        session = env->session();
        // Loads the numbered texts, and the next line overwrites texts 4100 and 4101, which become
        // the caption and the name of the test field.
        test::numberedTexts(*session);
        // The caption carries the marks "?" and "^", which the field-range message must show as
        // blanks.
        test::setTexts(*session, {{4100, "Jack?No. ^Port"}, {4101, "Title"}});
        core::FieldDefEntry def;
        def.caption = 4100;
        def.name = 4101;
        def.minValue = 1;
        def.maxValue = 64;
        jackField = test::defineField(*session, "TSTJCK", def);
    }

    void absentMessagePlaceholders_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        // Seven percent signs pass, while eight fail even when letters separate them, so the count
        // of signs decides and not their adjacency.
        QTest::newRow("seven") << "%%%%%%% x" << true;
        QTest::newRow("eight") << "%a%b%c%d%e%f%g%" << false;
    }
    void absentMessagePlaceholders() {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QCOMPARE(checks().checkAbsMsgPercent(text), accepted);
        if (accepted) {
            QVERIFY(prompts().shown.isEmpty());
            return;
        }
        // On refusal the message is built as text 422, then the typed text, then text 2810.
        QCOMPARE(prompts().shownIds(), (IdLists{{2811, 422, 2810}}));
        QCOMPARE(test::lastMessage(prompts()), "[422]" + text + "[2810]");
    }

    void jackRanges_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("jack");
        QTest::addColumn<int>("system");
        QTest::addColumn<double>("minValue");
        QTest::addColumn<QString>("range");  // the range the refusal names, "" when accepted
        // The table splits at rows/2: in 16 rows, row 8 is the lower half and row 9 the upper
        // half. The lower half allows 01 to 16 on system 1 and 01 to 32 on system 2, and the upper
        // half allows 33 to 64.
        QTest::newRow("16 rows, row 8, jack 16 small") << 16 << 8 << 16 << 1 << 1.0 << "";
        QTest::newRow("16 rows, row 8, jack 17 small") << 16 << 8 << 17 << 1 << 1.0 << " 01 - 16";
        QTest::newRow("16 rows, row 8, jack 32 large") << 16 << 8 << 32 << 2 << 1.0 << "";
        QTest::newRow("16 rows, row 8, jack 33 large") << 16 << 8 << 33 << 2 << 1.0 << " 01 - 32";
        QTest::newRow("16 rows, row 9, jack 33") << 16 << 9 << 33 << 2 << 1.0 << "";
        QTest::newRow("16 rows, row 9, jack 64") << 16 << 9 << 64 << 2 << 1.0 << "";
        QTest::newRow("16 rows, row 9, jack 32") << 16 << 9 << 32 << 2 << 1.0 << " 33 - 64";
        QTest::newRow("16 rows, row 9, jack 65") << 16 << 9 << 65 << 2 << 1.0 << " 33 - 64";
        // With 24 rows the split falls after row 12, and with 6 rows after row 3; jack 20 and jack
        // 5 pass below the split and are refused above it.
        QTest::newRow("24 rows, row 12 lower") << 24 << 12 << 20 << 2 << 1.0 << "";
        QTest::newRow("24 rows, row 13 upper") << 24 << 13 << 20 << 2 << 1.0 << " 33 - 64";
        QTest::newRow("6 rows, row 3 lower") << 6 << 3 << 5 << 2 << 1.0 << "";
        QTest::newRow("6 rows, row 4 upper") << 6 << 4 << 5 << 2 << 1.0 << " 33 - 64";
        // A field minimum of 3 raises the lower bound of the named range to " 03 - 32". In the
        // upper half, jack 35 under a minimum of 40 is refused, but the named range stays " 33 -
        // 64".
        QTest::newRow("below the minimum, lower") << 24 << 1 << 2 << 2 << 3.0 << " 03 - 32";
        QTest::newRow("below the minimum, upper") << 24 << 13 << 35 << 2 << 40.0 << " 33 - 64";
    }
    void jackRanges() {
        QFETCH(int, rows);
        QFETCH(int, row);
        QFETCH(int, jack);
        QFETCH(int, system);
        QFETCH(double, minValue);
        QFETCH(QString, range);
        // Set for each row because the lower half's limit depends on the system.
        session->site.system = system;
        session->fieldDefs.at(jackField).minValue = minValue;
        QCOMPARE(checks().checkJackRange(rows, row, jack, jackField), range.isEmpty());
        if (range.isEmpty()) {
            QVERIFY(prompts().shown.isEmpty());
            return;
        }
        QCOMPARE(prompts().shownIds(), (IdLists{{2379, 2815}}));
        QCOMPARE(test::lastMessage(prompts()), "[2815]" + range);
    }

    void fieldRanges_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("minValue");
        QTest::addColumn<bool>("accepted");
        // Leading digits are read as the number, so "12abc" reads 12. Empty text and letters read
        // 0 and pass only when the minimum is 0.
        QTest::newRow("digits then letters") << "12abc" << 1.0 << true;
        QTest::newRow("upper limit") << "64" << 1.0 << true;
        QTest::newRow("above") << "65" << 1.0 << false;
        QTest::newRow("empty reads 0, minimum 0") << "" << 0.0 << true;
        QTest::newRow("empty reads 0, minimum 1") << "" << 1.0 << false;
        QTest::newRow("letters read 0") << "ab" << 1.0 << false;
    }
    void fieldRanges() {
        QFETCH(QString, text);
        QFETCH(double, minValue);
        QFETCH(bool, accepted);
        // Changing the minimum also changes the range the message names, which the expected text
        // builds with numberText.
        session->fieldDefs.at(jackField).minValue = minValue;
        QCOMPARE(checks().checkMinMaxValue(text, jackField, "TSTJCK"), accepted);
        if (accepted) {
            QVERIFY(prompts().shown.isEmpty());
            return;
        }
        QCOMPARE(prompts().shownIds(), (IdLists{{2379, 2816, 2817}}));
        // The caption in one line: each mark a blank.
        QCOMPARE(test::lastMessage(prompts()),
                 "[2816]Jack No.  Port[2817]" + cells::numberText(minValue) + " - 64}.");
    }

    void brackets_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        // Bracket groups may follow each other but may not nest. A "]" before its "[" is refused,
        // as is a "[" left open; empty text passes.
        QTest::newRow("empty") << "" << true;
        QTest::newRow("one group") << "12[34]5" << true;
        QTest::newRow("two groups") << "[1][2]" << true;
        QTest::newRow("nested") << "[1[2]]" << false;
        QTest::newRow("closed first") << "]1[" << false;
        QTest::newRow("never closed") << "1[2" << false;
    }
    void brackets() {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        // With true the check shows nothing whatever the result. With false it shows messages 2819
        // and 2818 only when the text is refused.
        QCOMPARE(checks().checkBrackets(text, true), accepted);
        QVERIFY(prompts().shown.isEmpty());
        QCOMPARE(checks().checkBrackets(text, false), accepted);
        QCOMPARE(prompts().shownIds(), (accepted ? IdLists() : IdLists{{2819, 2818}}));
    }

    void times_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("timeFormat");
        QTest::addColumn<QString>("result");  // "-" refused
        QTest::addColumn<int>("message");
        // Mode 1 cuts a time to the whole hour, mode 2 requires a time, mode 3 allows empty text,
        // and any other mode keeps the text unchanged. Output follows timeFormat: format 1 turns
        // "13:45" into "13:00", and format 2 turns "1:45 pm" into "01:00 PM".
        QTest::newRow("whole hours, 24-hour") << "13:45" << 1 << 1 << "13:00" << 0;
        QTest::newRow("whole hours, 12-hour") << "1:45 pm" << 1 << 2 << "01:00 PM" << 0;
        QTest::newRow("whole hours, empty") << "" << 1 << 1 << "" << 0;
        // Input is accepted in either clock form whatever the format. "21:30" under format 2 gives
        // "09:30 PM", and "12:00 AM" under format 1 gives "00:00".
        QTest::newRow("required, 12-hour") << "21:30" << 2 << 2 << "09:30 PM" << 0;
        QTest::newRow("required, midnight") << "12:00 AM" << 2 << 1 << "00:00" << 0;
        QTest::newRow("required, empty") << "" << 2 << 1 << "-" << 2821;
        QTest::newRow("optional, leading zero") << "9:05" << 3 << 1 << "09:05" << 0;
        QTest::newRow("optional, hour and mark") << "9 PM" << 3 << 1 << "21:00" << 0;
        QTest::newRow("optional, seconds dropped") << "9:05:30" << 3 << 1 << "09:05" << 0;
        QTest::newRow("optional, empty") << "" << 3 << 2 << "" << 0;
        // An hour of 25, a bare number, "13 PM" and letters are all refused with message 2822 and
        // no beep; only an empty required time gives 2821 with a beep.
        QTest::newRow("hour 25") << "25:00" << 2 << 1 << "-" << 2822;
        QTest::newRow("bare number") << "13" << 3 << 1 << "-" << 2822;
        QTest::newRow("13 PM") << "13:00 PM" << 1 << 2 << "-" << 2822;
        QTest::newRow("letters") << "x" << 1 << 1 << "-" << 2822;
        QTest::newRow("other mode keeps the text") << "7:5" << 4 << 1 << "7:5" << 0;
    }
    void times() {
        QFETCH(QString, text);
        QFETCH(int, mode);
        QFETCH(int, timeFormat);
        QFETCH(QString, result);
        QFETCH(int, message);
        session->sysModel.country.timeFormat = timeFormat;
        // validTimeData rewrites the text in place when it accepts it, so the typed text is kept
        // to show that a refused text stays untouched.
        const QString typed = text;
        QCOMPARE(checks().validTimeData(text, mode), result != "-");
        QCOMPARE(text, result == "-" ? typed : result);
        QCOMPARE(prompts().shownIds(), (message ? IdLists{{2820, message}} : IdLists()));
        // A beep comes only with message 2821, the empty required time.
        QCOMPARE(prompts().beeps, message == 2821 ? 1 : 0);
    }
};

// QTEST_MAIN, unlike the block tests' GUI-less main, creates a full application for these checks.
QTEST_MAIN(TestCellChecks)
#include "tst_cellchecks.moc"
