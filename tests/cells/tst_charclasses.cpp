// The character classes: which typed characters a field's class takes, the
// case it wants, the markets' characters, and whole texts entering a cell.
#include "CellFixtures.h"
#include "cells/CharClasses.h"

#include <QTest>

using namespace wxa;
using cells::CharClasses;

// Checks which characters the cell character classes take, one typed code at a time through
// CharClasses::validKeyAscii and whole strings through cells::filterCellText. A typedCharacters
// row names a class, a country and a code. It expects either a refusal or the code taken back in
// the same variable, possibly with its case changed. A wholeTexts row sets the session's country
// and filters a text in place. It expects either a pass with no prompt or a failure that shows one
// message naming the refused character. init rebuilds the environment and session before every
// test function, so recorded prompts never carry over.
class TestCharClasses : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnv> env;
    std::unique_ptr<core::Session> session;

private slots:
    void init() {
        env = std::make_unique<test::TestEnv>();
        session = env->session();
        // wholeTexts expects each text in a shown message to appear as its id in brackets, such as
        // "[2812]", so it relies on the session holding its texts in that form.
        test::numberedTexts(*session);
    }

    void typedCharacters_data() {
        QTest::addColumn<int>("keyType");
        QTest::addColumn<int>("country");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("result");  // the code taken in, 0 when refused
        // A result of 0 stands for refusal, so the rows whose code is 0 can only check that this
        // code is refused.
        const int no = 0;
        // Control keys in every class, also outside 1 to 22.
        for (int kt : {1, 2, 17, 0, 23}) {
            // Each of these four codes is expected back unchanged, even in class 0 and class 23,
            // where the printable characters below are refused.
            for (int code : {8, 9, 10, 13})
                QTest::addRow("control %d in class %d", code, kt) << kt << 0 << code << code;
        }
        QTest::newRow("printable outside the classes") << 0 << 0 << int('a') << no;
        QTest::newRow("printable in class 23") << 23 << 0 << int('1') << no;
        // Never taken.
        for (int code : {34, 92, 94, 95, 96, 123, 124, 125, 126, 127, 0, 7, 31, 160, 255, 0x100})
            QTest::addRow("code %d refused in the text class", code) << 2 << 3 << code << no;
        // Digits.
        for (int kt : {1, 11, 12, 18, 20}) {
            QTest::addRow("class %d digit", kt) << kt << 0 << int('5') << int('5');
            QTest::addRow("class %d letter", kt) << kt << 0 << int('a') << no;
            QTest::addRow("class %d star", kt) << kt << 0 << int('*') << no;
        }
        // Text: brackets never; < > @ in countries 0 and 1; markets' letters.
        QTest::newRow("text blank") << 2 << 2 << int(' ') << int(' ');
        QTest::newRow("text [") << 2 << 0 << int('[') << no;
        QTest::newRow("alt text ]") << 9 << 0 << int(']') << no;
        // The country decides the at sign and the angle brackets: they are taken in countries 0
        // and 1 and refused in countries 2 and 5.
        QTest::newRow("text @ country 1") << 2 << 1 << int('@') << int('@');
        QTest::newRow("text @ country 2") << 2 << 2 << int('@') << no;
        QTest::newRow("alt text < country 0") << 9 << 0 << int('<') << int('<');
        QTest::newRow("text > country 5") << 2 << 5 << int('>') << no;
        QTest::newRow("text pound country 0") << 2 << 0 << 163 << 163;
        QTest::newRow("text pound country 1") << 2 << 1 << 163 << no;
        QTest::newRow("digits pound country 0") << 1 << 0 << 163 << no;
        QTest::newRow("text a-umlaut country 2") << 2 << 2 << 228 << 228;
        QTest::newRow("text a-umlaut country 1") << 2 << 1 << 228 << no;
        // Capitals of the market letters are taken and come back in their small forms: 196 becomes
        // 228, and 201 becomes 233.
        QTest::newRow("text capital A-umlaut country 3") << 2 << 3 << 196 << 228;
        QTest::newRow("text capital E-acute country 3") << 9 << 3 << 201 << 233;
        QTest::newRow("text sharp s country 3") << 2 << 3 << 223 << 223;
        QTest::newRow("text times sign country 3") << 2 << 3 << 215 << 215;
        QTest::newRow("text diaeresis country 4") << 2 << 4 << 168 << 168;
        // Typed directly, small e-acute is refused in country 3, even though typing capital
        // E-acute yields it.
        QTest::newRow("text small e-acute country 3") << 2 << 3 << 233 << no;
        QTest::newRow("text capital A-umlaut country 0") << 2 << 0 << 196 << no;
        QTest::newRow("dial string a-umlaut country 3") << 3 << 3 << 228 << no;
        // Dial strings and their case.
        QTest::newRow("dial string [") << 3 << 0 << int('[') << int('[');
        QTest::newRow("dial string p") << 3 << 0 << int('p') << int('P');
        QTest::newRow("dial string f") << 3 << 0 << int('f') << int('F');
        QTest::newRow("dial string x") << 3 << 0 << int('x') << no;
        // Every row is run with '.' as the second constructor argument; with it, classes 4, 14 and
        // 15 take the point and refuse the comma.
        QTest::newRow("decimal point") << 4 << 0 << int('.') << int('.');
        QTest::newRow("decimal comma") << 4 << 0 << int(',') << no;
        QTest::newRow("tenths point") << 14 << 0 << int('.') << int('.');
        QTest::newRow("tenths comma") << 14 << 0 << int(',') << no;
        QTest::newRow("fixed point") << 15 << 0 << int('.') << int('.');
        QTest::newRow("fixed comma") << 15 << 0 << int(',') << no;
        QTest::newRow("star padded *") << 5 << 0 << int('*') << int('*');
        QTest::newRow("star padded #") << 5 << 0 << int('#') << no;
        QTest::newRow("star digits *") << 10 << 0 << int('*') << int('*');
        QTest::newRow("dial h") << 6 << 0 << int('h') << int('H');
        QTest::newRow("dial H f") << 6 << 0 << int('f') << no;
        QTest::newRow("star hash #") << 7 << 0 << int('#') << int('#');
        QTest::newRow("star hash p") << 7 << 0 << int('p') << no;
        QTest::newRow("pause P") << 8 << 0 << int('P') << int('P');
        QTest::newRow("pause p") << 8 << 0 << int('p') << int('P');
        QTest::newRow("dial x") << 13 << 0 << int('x') << int('X');
        QTest::newRow("flash f") << 16 << 0 << int('f') << int('F');
        QTest::newRow("flash [") << 16 << 0 << int('[') << no;
        QTest::newRow("time blank") << 17 << 0 << int(' ') << int(' ');
        QTest::newRow("time colon") << 17 << 0 << int(':') << int(':');
        QTest::newRow("time a") << 17 << 0 << int('a') << int('A');
        QTest::newRow("time m") << 17 << 0 << int('m') << int('M');
        QTest::newRow("time p") << 17 << 0 << int('p') << int('P');
        QTest::newRow("time x") << 17 << 0 << int('x') << no;
        QTest::newRow("range hyphen") << 19 << 0 << int('-') << int('-');
        QTest::newRow("range star") << 19 << 0 << int('*') << no;
        QTest::newRow("letter code c") << 21 << 0 << int('c') << int('C');
        QTest::newRow("letter code H") << 21 << 0 << int('H') << int('H');
        QTest::newRow("letter code 1") << 21 << 0 << int('1') << no;
        QTest::newRow("digits p") << 22 << 0 << int('p') << int('P');
        QTest::newRow("digits x") << 22 << 0 << int('x') << no;
    }
    void typedCharacters() {
        QFETCH(int, keyType);
        QFETCH(int, country);
        QFETCH(int, code);
        QFETCH(int, result);
        // 0x100 still fits in char16_t, so that row checks a code just past one byte rather than
        // one that wraps to 0.
        char16_t c = static_cast<char16_t>(code);
        // validKeyAscii may rewrite c in place, which is how a raised or lowered character reaches
        // the comparison below.
        const bool taken = CharClasses{country, QLatin1Char('.')}.validKeyAscii(c, keyType);
        QCOMPARE(taken, result != 0);
        if (taken) QCOMPARE(int(c), result);
    }

    void wholeTexts_data() {
        QTest::addColumn<int>("keyType");
        QTest::addColumn<int>("country");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<bool>("passed");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("refused");  // the character the message names
        // Silent filtering drops each refused character and still passes, so "1a2b3" becomes "123"
        // with no prompt.
        QTest::newRow("digits with letters, silent") << 1 << 0 << "1a2b3" << true << true << "123" << "";
        // When not silent, the first refusal fails the call, leaves the text as it was and names
        // that character.
        QTest::newRow("digits with letters") << 1 << 0 << "12a3" << false << false << "12a3" << "a";
        // Changes made before a refusal are kept: p is raised to P, then x stops the filter and
        // stays as typed.
        QTest::newRow("case before a refusal stays") << 16 << 0 << "p1x" << false << false << "P1x" << "x";
        QTest::newRow("flash ending in p") << 16 << 0 << "123p" << false << true << "123P" << "";
        QTest::newRow("line breaks kept") << 2 << 0 << "ab\r\ncd" << false << true << "ab\r\ncd" << "";
        QTest::newRow("empty") << 1 << 0 << "" << false << true << "" << "";
        // Capital E-acute is lowered, the tilde is dropped and x is kept, giving e-acute then x.
        // Checking the lowered e-acute a second time would drop it, because small e-acute typed
        // alone is refused in country 3.
        QTest::newRow("each character examined once")
            << 2 << 3 << QString::fromUtf8("\xc3\x89~x") << true << true << QString::fromUtf8("\xc3\xa9x") << "";
    }
    void wholeTexts() {
        QFETCH(int, keyType);
        QFETCH(int, country);
        QFETCH(QString, text);
        QFETCH(bool, silent);
        QFETCH(bool, passed);
        session->site.country = country;
        QCOMPARE(cells::filterCellText(*session, text, keyType, silent), passed);
        QTEST(text, "result");
        if (passed) {
            QVERIFY(env->prompts.shown.isEmpty());
        } else {
            QCOMPARE(env->prompts.shownIds(), (test::IdLists{{2379, 2812, 2813, 2814}}));
            const Message& m = env->prompts.shown.last().message;
            QCOMPARE(m.icon, Icon::None);
            QFETCH(QString, refused);
            // The refused character sits between texts 2812 and 2813. It is followed by the text
            // as it stood after filtering, then a carriage return before 2814.
            QCOMPARE(m.text, "[2812]" + refused + "[2813]" + text + "\r[2814]");
        }
    }
};

QTEST_MAIN(TestCharClasses)
#include "tst_charclasses.moc"
