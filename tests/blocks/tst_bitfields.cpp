/*
 * Tests the bit-field codec: reading and writing masked fields in both byte orders, refusing reads
 * outside the bytes and values wider than their field, converting digit codes to characters and
 * back, and pairing brackets. Each *_data method fills rows that QTest feeds to the test of the
 * same name through QFETCH and QTEST.
 */
#include "BlockFixtures.h"
#include "TestEnv.h"
#include "blocks/BitFields.h"

#include <QTest>

using namespace wxa;
using namespace wxa::blocks;
using test::hex;
using test::hexOf;

class TestBitFields : public QObject {
    Q_OBJECT

private slots:
    void read_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("value");
        // Left to right, position 1 is the first byte's top bit. A5 3C is 1010 0101 0011 1100, so
        // position 2 width 3 takes 010 = 2, and position 5 width 8 takes 0101 0011 = 0x53.
        QTest::newRow("LR inside a byte") << hex("A5 3C") << false << 2 << 3 << 2;
        QTest::newRow("LR across two bytes") << hex("A5 3C") << false << 5 << 8 << 0x53;
        QTest::newRow("LR second byte") << hex("A5 3C") << false << 9 << 4 << 3;
        QTest::newRow("LR whole word") << hex("A5 3C") << false << 1 << 16 << 0xA53C;
        QTest::newRow("LR two bits from each byte") << hex("03 C0") << false << 7 << 4 << 0xF;
        // Right to left, a two-byte word is read with the second byte low and position 1 as its
        // lowest bit. The low nibble of 3C gives 12, and position 9 width 8 gives the first byte,
        // A5.
        QTest::newRow("RL low bits of the word") << hex("A5 3C") << true << 1 << 4 << 12;
        QTest::newRow("RL second nibble") << hex("A5 3C") << true << 5 << 4 << 3;
        QTest::newRow("RL high byte") << hex("A5 3C") << true << 9 << 8 << 0xA5;
        QTest::newRow("RL top nibble") << hex("A5 3C") << true << 13 << 4 << 10;
        QTest::newRow("RL bit 16 is the first byte's top bit") << hex("80 00") << true << 16 << 1 << 1;
        QTest::newRow("RL bit 8 is the second byte's top bit") << hex("00 80") << true << 8 << 1 << 1;
        QTest::newRow("RL bits beyond the byte read 0") << hex("00 C0") << true << 7 << 4 << 3;
        QTest::newRow("RL second word") << hex("00 00 00 05") << true << 17 << 4 << 5;
    }
    void read() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, rightToLeft);
        QFETCH(int, position);
        QFETCH(int, width);
        // The third argument, 0, is the byte offset where the field's word starts.
        QTEST(int(getMasked(rightToLeft, bytes, 0, width, position)), "value");
    }

    void readOutsideTheBytesFails() {
        // LR position 7 width 4 of one byte needs bits 7-10, and RL needs a whole two-byte word;
        // both fail as out of range. A 16-bit field at position 5 spans three bytes and is an
        // invalid argument.
        QCOMPARE(test::errorNumberOf([] { getMaskedLeftRight(hex("FF"), 0, 4, 7); }), err::SubscriptOutOfRange);
        QCOMPARE(test::errorNumberOf([] { getMaskedRightLeft(hex("FF"), 0, 4, 1); }), err::SubscriptOutOfRange);
        QCOMPARE(test::errorNumberOf([] { getMaskedLeftRight(hex("FF FF FF"), 0, 16, 5); }), err::InvalidArgument);
    }

    void write_data() {
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<QList<int>>("fields");  // value, width, position, ...
        QTest::addColumn<QString>("bytes");
        // A byte written fresh starts as all ones: 5 in three bits at position 1 gives 101 11111 =
        // BF. Clearing two bits at position 4 then gives 1010 0111 = A7.
        QTest::newRow("LR new byte keeps ones outside the field") << false << QList<int>{5, 3, 1} << "BF";
        QTest::newRow("LR second field replaces its bits") << false << QList<int>{5, 3, 1, 0, 2, 4} << "A7";
        QTest::newRow("LR field across two bytes") << false << QList<int>{0x53, 8, 5} << "F5 3F";
        // Right to left, 0x12 at position 1 lands in the second byte and 0x34 at position 9 in the
        // first.
        QTest::newRow("RL low byte first, high byte second") << true << QList<int>{0x12, 8, 1, 0x34, 8, 9} << "34 12";
        QTest::newRow("RL nibble in the high byte") << true << QList<int>{0, 4, 13} << "0F FF";
    }
    void write() {
        QFETCH(bool, rightToLeft);
        QFETCH(QList<int>, fields);
        QByteArray out;
        // Each row starts from an empty array and applies its (value, width, position) triples in
        // order.
        for (int i = 0; i < fields.size(); i += 3) setMasked(rightToLeft, out, fields[i], 0, fields[i + 1], fields[i + 2]);
        QTEST(hexOf(out), "bytes");
    }

    // A value wider than its field is refused; its neighbours keep their bits.
    void overWideValueIsRefused_data() {
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("error");
        QTest::newRow("LR 300 in a byte") << false << qint64(300) << 8 << 1 << err::Overflow;
        QTest::newRow("LR 16 in a nibble") << false << qint64(16) << 4 << 5 << err::Overflow;
        QTest::newRow("LR across two bytes") << false << qint64(256) << 8 << 5 << err::Overflow;
        QTest::newRow("RL beyond its byte") << true << qint64(4) << 4 << 7 << err::Overflow;
        QTest::newRow("negative") << false << qint64(-1) << 4 << 1 << err::InvalidArgument;
    }
    void overWideValueIsRefused() {
        QFETCH(bool, rightToLeft);
        QFETCH(qint64, value);
        QFETCH(int, width);
        QFETCH(int, position);
        QByteArray out = hex("12 34");
        QTEST(test::errorNumberOf([&] { setMasked(rightToLeft, out, value, 0, width, position); }), "error");
        // A refused write must not have changed any byte.
        QCOMPARE(hexOf(out), QString("12 34"));
    }

    void digitCodes() {
        // A character's index in this text is its code under variant 1; '*' is at index 11.
        const QString variant1 = QStringLiteral("P1234567890*#F-[");  // the characters of the codes 0 to 15
        for (int code = 0; code <= 15; ++code) {
            const QChar expected = variant1.at(code);
            QCOMPARE(digitCodeToChar(code, 1), expected);
            if (code != 15) QCOMPARE(charToDigitCode(expected), code);
        }
        // Other variants differ: variant 10 has no character for 13 and shows 0 as 'X', and
        // variant 5 shows 13 as 'H'. Code 16 has no character.
        QVERIFY(digitCodeToChar(13, 10).isNull());
        QCOMPARE(digitCodeToChar(0, 10), QChar('X'));
        QCOMPARE(digitCodeToChar(13, 5), QChar('H'));
        QVERIFY(digitCodeToChar(16, 1).isNull());
        QCOMPARE(charToDigitCode(QChar(']')), 15);
        QCOMPARE(charToDigitCode(QChar('[')), 15);
        QCOMPARE(charToDigitCode(QChar('X')), 0);
        QCOMPARE(charToDigitCode(QChar('H')), 13);
        // Lower-case 'f' is not read as 'F' and gives 0.
        QCOMPARE(charToDigitCode(QChar('f')), 0);
    }

    void brackets_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("paired");
        // Brackets alternate, so each second '[' becomes ']'. An opening bracket left without a
        // partner empties the whole text.
        QTest::newRow("one pair") << "12[34[5" << "12[34]5";
        QTest::newRow("two pairs") << "[1[[2[" << "[1][2]";
        QTest::newRow("an opening bracket alone empties") << "12[3" << "";
        QTest::newRow("no bracket") << "1234" << "1234";
        QTest::newRow("bracket only") << "[" << "";
    }
    void brackets() {
        QFETCH(QString, text);
        fixBrackets(text);
        QTEST(text, "paired");
    }
};

// The test runs without a GUI application. The moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestBitFields)
#include "tst_bitfields.moc"
