/*
 * Tests the wxa::text helpers: reading a leading number from a string, rounding halves to even,
 * reading a whole number with clamping, padding to two digits, and cutting a buffer at its first
 * NUL. Each helper has a data function that fills a table of named rows, and a test function that
 * QtTest runs once per row, fetching columns by name. The locale test changes the process's
 * LC_NUMERIC and restores it before comparing, because a failing QCOMPARE returns at once and
 * would leave the locale changed for later tests.
 */
#include "platform/Text.h"

#include <limits>

#include <QTest>
#include <clocale>

using namespace wxa;

class TestText : public QObject {
    Q_OBJECT

private slots:
    void val_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        // These rows show that val skips leading blanks, reads the longest numeric prefix and
        // ignores the rest, giving 0 when no prefix is found.
        QTest::newRow("leading blanks, trailing letters") << "  12abc" << 12.0;
        QTest::newRow("leading tab") << "\t42" << 42.0;
        QTest::newRow("no number") << "abc" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("blanks only") << "   " << 0.0;
        QTest::newRow("sign only") << "-" << 0.0;
        QTest::newRow("negative fraction") << "-3.5x" << -3.5;
        QTest::newRow("no leading digit") << ".5" << 0.5;
        QTest::newRow("second point stops") << "1.2.3" << 1.2;
        QTest::newRow("exponent") << "1e3" << 1000.0;
        QTest::newRow("negative exponent") << "25E-2" << 0.25;
        // A dangling exponent marker is dropped rather than spoiling the read, so "1e" and "1e+x"
        // both give 1.
        QTest::newRow("exponent without digits") << "1e" << 1.0;
        QTest::newRow("exponent sign without digits") << "1e+x" << 1.0;
        QTest::newRow("plus sign") << "+7" << 7.0;
        QTest::newRow("comma is no decimal point") << "1,5" << 1.0;
        QTest::newRow("inner blank stops") << "12 34" << 12.0;
        // The Arabic-Indic digit three counts as no digit, so only ASCII digits are read.
        QTest::newRow("non-ASCII digits are no digits") << QStringLiteral("\u0663") << 0.0;
    }
    void val() {
        QFETCH(QString, text);
        QFETCH(double, expected);
        QCOMPARE(text::val(text), expected);
    }

    // The program runs under the user's locale; a comma-decimal locale must
    // not change how "3.5" reads.
    void valIgnoresTheLocale() {
        // The name is copied because the pointer setlocale returns may be overwritten by the next
        // setlocale call.
        const QByteArray saved = std::setlocale(LC_NUMERIC, nullptr);
        const char* commaLocale = nullptr;
        // Installed systems spell locale names differently, so several comma-decimal names are
        // tried and the first one accepted is kept.
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8"})
            if (std::setlocale(LC_NUMERIC, name)) {
                commaLocale = name;
                break;
            }
        // A failed setlocale leaves the locale as it was, so skipping here needs no restore.
        if (!commaLocale) QSKIP("no locale with a decimal comma installed");
        const double value = text::val(QStringLiteral("3.5"));
        // The restore comes before QCOMPARE so that it still runs when the comparison fails.
        std::setlocale(LC_NUMERIC, saved.constData());
        QCOMPARE(value, 3.5);
    }

    void roundHalfEven_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("expected");
        // Ties go to the nearest even whole number on both signs, so 2.5 gives 2, -3.5 gives -4
        // and 0.5 gives 0.
        QTest::newRow("2.5") << 2.5 << qint64(2);
        QTest::newRow("3.5") << 3.5 << qint64(4);
        QTest::newRow("-2.5") << -2.5 << qint64(-2);
        QTest::newRow("-3.5") << -3.5 << qint64(-4);
        QTest::newRow("0.5") << 0.5 << qint64(0);
        QTest::newRow("1.5") << 1.5 << qint64(2);
        QTest::newRow("below half") << 2.49 << qint64(2);
        QTest::newRow("above half") << 2.51 << qint64(3);
        QTest::newRow("whole") << 7.0 << qint64(7);
    }
    void roundHalfEven() {
        QFETCH(double, value);
        QFETCH(qint64, expected);
        QCOMPARE(text::roundHalfEven(value), expected);
    }

    void wholeVal_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("plain") << "12" << qint64(12);
        QTest::newRow("half to even down") << "2.5" << qint64(2);
        QTest::newRow("half to even up") << " 3.5kg" << qint64(4);
        // -1.6 gives -2, so wholeVal rounds to the nearest whole number instead of truncating.
        QTest::newRow("negative") << "-1.6" << qint64(-2);
        QTest::newRow("no number") << "x1" << qint64(0);
        // A digit string longer than any whole number stays beyond every range.
        QTest::newRow("73 digits") << QString(73, QLatin1Char('9')) << std::numeric_limits<qint64>::max();
        QTest::newRow("73 digits, negative") << "-" + QString(73, QLatin1Char('9')) << std::numeric_limits<qint64>::min();
        // An exponent that reaches past the range clamps to the maximum, just as a long digit
        // string does.
        QTest::newRow("an exponent") << "1e72" << std::numeric_limits<qint64>::max();
    }
    void wholeVal() {
        QFETCH(QString, text);
        QFETCH(qint64, expected);
        QCOMPARE(text::wholeVal(text), expected);
    }

    void format00_data() {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0") << qint64(0) << "00";
        QTest::newRow("5") << qint64(5) << "05";
        QTest::newRow("12") << qint64(12) << "12";
        QTest::newRow("123") << qint64(123) << "123";
        // The sign goes in front of the padded digits, so -3 gives "-03", while 123 keeps all
        // three digits.
        QTest::newRow("-3") << qint64(-3) << "-03";
        QTest::newRow("-45") << qint64(-45) << "-45";
    }
    void format00() {
        QFETCH(qint64, value);
        QFETCH(QString, expected);
        QCOMPARE(text::format00(value), expected);
    }

    void beforeNul_data() {
        QTest::addColumn<QString>("buffer");
        QTest::addColumn<QString>("expected");
        // fromUtf16 is given an explicit length so the embedded NULs stay in the buffer.
        QTest::newRow("text then NUL") << QString::fromUtf16(u"abc\0def", 7) << "abc";
        QTest::newRow("NUL first") << QString::fromUtf16(u"\0abc", 4) << "";
        QTest::newRow("first of several NULs") << QString::fromUtf16(u"ab\0c\0", 5) << "ab";
        // With no NUL, beforeNul returns an empty string, not the whole buffer.
        QTest::newRow("no NUL") << "abc" << "";
        QTest::newRow("empty") << "" << "";
    }
    void beforeNul() {
        QFETCH(QString, buffer);
        QFETCH(QString, expected);
        QCOMPARE(text::beforeNul(buffer), expected);
    }
};

// The test's main uses a QCoreApplication, so no display is needed; the moc include follows
// because the Q_OBJECT class is declared in this file.
QTEST_GUILESS_MAIN(TestText)
#include "tst_text.moc"
