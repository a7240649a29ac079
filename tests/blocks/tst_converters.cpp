/*
 * Checks the block converters in pairs: a decoder fills a BlockDefEntry's values from a byte
 * image, and the matching encoder turns those values back into bytes. Most data-driven cases
 * decode, compare the joined values, then encode and compare with the input. Refusal cases feed
 * bad values or bytes and expect a given error number from test::errorNumberOf. The cross-block
 * helpers for line ringing, serial ports, handsets, ISDN status, CLIP/COLP and voice-mail ports
 * are checked by the values they read or rewrite in place. Every block comes from block(), which
 * takes a shape of items, words and values.
 */
#include "BlockFixtures.h"
#include "TestEnv.h"
#include "blocks/Converters.h"

#include <QTest>

using namespace wxa;
using namespace wxa::blocks;
using test::BlockShape;
using test::hex;
using test::hexOf;

class TestConverters : public QObject {
    Q_OBJECT

    static core::BlockDefEntry block(int items, int words, int values, int blockNo = 1) {
        return test::blockOf(QString(), BlockShape{items, words, values, false, blockNo});
    }

private slots:
    void classesOfService_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("values");
        QTest::newRow("selector 1") << hex("9A FA") << "2|3|1";
        QTest::newRow("selector 0") << hex("9A E9") << "2|3|0";
        QTest::newRow("classes 1 and 8") << hex("8F E8") << "1|8|0";
    }
    void classesOfService() {
        QFETCH(QByteArray, bytes);
        core::BlockDefEntry b = block(1, 1, 3, 69);
        rawDataToCOS(b, bytes);
        QTEST(test::joined(b.values), "values");
        // Encoding the decoded values must reproduce the input bytes exactly, so each row is also
        // a round-trip check.
        QCOMPARE(cosToRawData(b), bytes);
    }

    void classOutsideOneToEightIsRefused() {
        core::BlockDefEntry b = block(1, 1, 3, 69);
        b.values = test::valuesOf(QStringLiteral("9|1|0"));
        // The two directions report different errors: encoding the out-of-range class 9 gives
        // err::Overflow, and decoding the one-byte image gives err::SubscriptOutOfRange.
        QCOMPARE(test::errorNumberOf([&] { cosToRawData(b); }), err::Overflow);
        QCOMPARE(test::errorNumberOf([&] { rawDataToCOS(b, hex("9A")); }), err::SubscriptOutOfRange);
    }

    void lcrTimes_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("values");
        QTest::addColumn<bool>("writesBack");
        QTest::newRow("time and digits") << hex("89 05 27 90") << "09:05 AM|2790" << true;
        QTest::newRow("afternoon") << hex("D2 30 00 01") << "12:30 PM|0001" << true;
        // An all-zero image decodes to two empty values and must encode back to the same zeros.
        QTest::newRow("empty") << hex("00 00 00 00") << "|" << true;
        // This image decodes to 10000, so writesBack is false and only the decoded text is
        // compared for this row.
        QTest::newRow("a digit above 9") << hex("00 00 A0 00") << "|10000" << false;
    }
    void lcrTimes() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, writesBack);
        core::BlockDefEntry b = block(1, 2, 2, 222);
        rawDataToLCRTime(b, bytes);
        QTEST(test::joined(b.values), "values");
        // Compared as hex text so that a mismatch prints readable bytes.
        if (writesBack) QCOMPARE(hexOf(lcrTimeToRawData(b)), hexOf(bytes));
    }

    void lcrTimeFromAnyClock() {
        core::BlockDefEntry b = block(1, 2, 2, 222);
        // The writer takes a 24-hour time as well as the AM/PM form the reader produces; text that
        // is not a time gives err::TypeMismatch.
        b.values = test::valuesOf(QStringLiteral("21:05|12"));
        QCOMPARE(hexOf(lcrTimeToRawData(b)), QString("C9 05 12 00"));
        b.values[0] = QStringLiteral("tea time");
        QCOMPARE(test::errorNumberOf([&] { lcrTimeToRawData(b); }), err::TypeMismatch);
        QCOMPARE(test::errorNumberOf([&] { rawDataToLCRTime(b, hex("8F 00 00 00")); }), err::Overflow);  // hour 15
    }

    // Entry j of the time table, with the 21 entries of one item.
    void timeTable_data() {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QByteArray>("word");
        QTest::addColumn<QString>("flagAndTime");
        QTest::addColumn<QString>("writtenAs");
        QTest::newRow("entry 3, flag clear") << 3 << hex("09 85") << "0|09:05 AM" << "09 85";
        QTest::newRow("entry 3, flag set, afternoon") << 3 << hex("C9 85") << "1|09:05 PM" << "C9 85";
        QTest::newRow("entry 20 whole hour") << 20 << hex("90 FF") << "1|10:00 AM" << "90 FF";
        // A cleared flag with no time reads from 10 FF but writes back as 00 FF, so writtenAs
        // differs from the input word.
        QTest::newRow("entry 20 off") << 20 << hex("10 FF") << "0|" << "00 FF";
        // The filler word 00 80 reads as flag 0 and 12:00 AM, and that time writes back as 92 80,
        // so this word does not round-trip.
        QTest::newRow("entry 0 of an empty time") << 0 << hex("00 80") << "0|12:00 AM" << "92 80";
    }
    void timeTable() {
        QFETCH(int, entry);
        QFETCH(QByteArray, word);
        // All 21 entries start as 00 80 and only entry j gets the row's word, so each row checks
        // one entry between neighbours of known value.
        QByteArray bytes = hex("00 80").repeated(21);
        bytes.replace(2 * entry, 2, word);
        // Each entry takes two values: its flag at 2j and its time at 2j+1.
        core::BlockDefEntry b = block(1, 21, 42, 9);
        rawDataToTime(b, bytes);
        QTEST(b.values[2 * entry] + QLatin1Char('|') + b.values[2 * entry + 1], "flagAndTime");
        QTEST(hexOf(timeToRawData(b).mid(2 * entry, 2)), "writtenAs");
    }

    void timeTableWrites() {
        core::BlockDefEntry b = block(1, 16, 32, 9);
        // Decodes an all-zero image first so that values holds all 32 entries before single flags
        // and times are set.
        rawDataToTime(b, QByteArray(32, 0));
        b.values[1].clear();  // entry 0 without a time
        b.values[30] = QStringLiteral("1");
        b.values[31] = QStringLiteral("10:00 AM");
        const QByteArray bytes = timeToRawData(b);
        QCOMPARE(hexOf(bytes.left(2)), QString("00 80"));
        QCOMPARE(hexOf(bytes.mid(30, 2)), QString("90 FF"));
        b.values[31] = QStringLiteral("10:30 AM");
        QCOMPARE(test::errorNumberOf([&] { timeToRawData(b); }), err::Overflow);  // whole hours only
        // Clears entry 15's time so that the next refusal comes only from the bad flag of entry 1
        // at values[2].
        b.values[31].clear();
        b.values[2] = QStringLiteral("2");
        QCOMPARE(test::errorNumberOf([&] { timeToRawData(b); }), err::Overflow);  // a flag is 0 or 1
    }

    void arsPriorities() {
        core::BlockDefEntry b = block(1, 4, 12, 17);
        // Four words decode to twelve values, and the encoder must return the same eight bytes.
        rawDataToARSPr(b, hex("08 98 FF FF 88 08 FF 08"));
        QCOMPARE(test::joined(b.values), QString("1|2|||8|8|||1|1||"));
        QCOMPARE(hexOf(arsPrToRawData(b)), QString("08 98 FF FF 88 08 FF 08"));
        b.values[4].clear();  // half a pair
        QCOMPARE(test::errorNumberOf([&] { arsPrToRawData(b); }), err::Overflow);
    }

    void lineRinging() {
        core::BlockDefEntry b = block(1, 3, 48, 45);
        // Every value starts at 0, so only the first three values and values 24 to 26 show what
        // the converter changed.
        for (QString& v : b.values) v = QStringLiteral("0");
        b.values[0] = QStringLiteral("2");
        b.values[1] = QStringLiteral("1");
        b.values[2] = QStringLiteral("7");  // no such choice: left as it is
        // The converter works in place on values: choice 2 becomes 0 with 1 at value 24, choice 1
        // stays 1 with 0 at value 25, and the unknown choice 7 is kept.
        lineRingerToRawData(b);
        QCOMPARE(b.values.mid(0, 3), (QVector<QString>{"0", "1", "7"}));
        QCOMPARE(b.values.mid(24, 3), (QVector<QString>{"1", "0", "0"}));
        b.values[2] = QStringLiteral("0");
        // Reading back rebuilds the shown choices 2 and 1 from the two halves of the values.
        rawDataToLineRinger(b);
        QCOMPARE(b.values.mid(0, 3), (QVector<QString>{"2", "1", "0"}));
    }

    void serialPorts_data() {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("switchAndSetting");
        QTest::newRow("off") << "0" << "0|3";
        QTest::newRow("on with setting 4") << "4" << "1|4";
    }
    void serialPorts() {
        QFETCH(QString, shown);
        core::BlockDefEntry b = block(1, 5, 10, 65);
        b.values[5] = shown;
        // Works in place on values 5 and 9: shown 0 becomes switch 0 with setting 3, a shown
        // setting n becomes switch 1 with setting n, and readRS232Info restores the shown value.
        writeRS232Info(b);
        QTEST(b.values[5] + QLatin1Char('|') + b.values[9], "switchAndSetting");
        readRS232Info(b);
        QCOMPARE(b.values[5], shown);
    }

    void handsetInfo() {
        core::BlockDefEntry handsets = block(4, 1, 7, 194), types = block(2, 1, 9, 168);
        handsets.values[0] = QStringLiteral("A");
        handsets.values[1] = QStringLiteral("B");
        handsets.values[5] = QStringLiteral("7");
        handsets.values[6] = QStringLiteral("C");
        types.values[8] = QStringLiteral("DE");
        handsets.values[14] = QStringLiteral("X");
        handsets.values[19] = QStringLiteral("n/a");
        QCOMPARE(readHandsetInfo(handsets, types), (QVector<QString>{"AB07CD", "Xn/a  "}));
        QCOMPARE(test::errorNumberOf([&] { readHandsetInfo(block(1, 1, 7, 194), types); }), err::SubscriptOutOfRange);
    }

    void isdnPortStatus() {
        core::BlockDefEntry ports = block(8, 3, 6, 83), status = block(2, 1, 156, 193);
        // Value k holds k mod 10, so each result string shows which status indices were copied
        // into it.
        for (int k = 0; k < status.values.size(); ++k) status.values[k] = QString::number(k % 10);
        // Value 5 of each port's six values picks how its status is read; port 1 keeps an empty
        // value 5 and yields an empty string.
        ports.values[0 * 6 + 5] = QStringLiteral("1");
        ports.values[5 * 6 + 5] = QStringLiteral("2");
        ports.values[6 * 6 + 5] = QStringLiteral("9");
        const QVector<QString> s = getISDNPortStatus(ports, status);
        QCOMPARE(s[0], QString("456789012345"));           // values 144-155
        QCOMPARE(s[5], QString("========") + "8901");       // values 156+152 to 156+155
        QCOMPARE(s[6], QString("890123456789012345678901234567"));  // values 48-77
        QCOMPARE(s[1], QString());
        // Against this status block, a port block of nine items gives err::SubscriptOutOfRange.
        QCOMPARE(test::errorNumberOf([&] { getISDNPortStatus(block(9, 3, 6, 83), status); }), err::SubscriptOutOfRange);
    }

    void clipColpFlags() {
        core::BlockDefEntry written = block(3, 1, 1, 126), flags = block(1, 2, 32, 125);
        written.values = {QStringLiteral("12"), QString(), QStringLiteral(" ")};
        // A number, an empty value and a single space give flags 1, 0 and 1, so here only the
        // empty value clears its flag.
        setCLIPCOLP(written, flags);
        QCOMPARE(flags.values.mid(0, 3), (QVector<QString>{"1", "0", "1"}));
    }

    void voiceMailPorts() {
        core::BlockDefEntry assignments = block(4, 3, 3, 52), portFlags = block(1, 1, 8, 53), ports = block(8, 1, 1, 22);
        assignments.values[1] = QStringLiteral("3");
        for (QString& v : ports.values) v = QStringLiteral("0");
        ports.values[6] = QStringLiteral("1");
        // Assignment value 1 naming port 3 sets flag index 2 of the eight, so ports count from 1.
        setVoiceMailPortFlags(assignments, portFlags);
        QCOMPARE(test::joined(portFlags.values), QString("0|0|1|0|0|0|0|0"));
        // Port 6's existing 1 stays in place while port 2 is set from its flag.
        forceVoiceMailPorts(portFlags, ports);
        QCOMPARE(test::joined(ports.values), QString("0|0|1|0|0|0|1|0"));
        assignments.values[1] = QStringLiteral("9");  // no such port
        QCOMPARE(test::errorNumberOf([&] { setVoiceMailPortFlags(assignments, portFlags); }), err::SubscriptOutOfRange);
    }
};

QTEST_GUILESS_MAIN(TestConverters)
#include "tst_converters.moc"
