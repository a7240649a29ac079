/*
 * QTest cases for RecordFormat, the parser of format strings such as "D004R02[D002]T08x06", and
 * for BlockCodec, which decodes block bytes into per-item string values and encodes them back.
 * Most rows build a BlockDefEntry through block(), which sizes its values per item from the parsed
 * format, then run decode or encode with a PortLayouts of system 2 for port fields. Further slots
 * check the round trip, the error number and description for values a field cannot hold, parse
 * failures, short or oversized blocks, logging through the block table routines, and the faults
 * checkBlockLayout reports.
 */
#include "BlockFixtures.h"
#include "TestEnv.h"
#include "blocks/BlockCodec.h"
#include "blocks/PortCodes.h"
#include "blocks/RecordFormat.h"

#include <QFile>
#include <QTest>

using namespace wxa;
using namespace wxa::blocks;
using test::BlockShape;
using test::hex;
using test::hexOf;

// Registers BlockShape as a metatype so decode_data and encode_data can carry it as a column.
Q_DECLARE_METATYPE(wxa::test::BlockShape)

namespace {

// Puts 1 in the values-per-item place as a placeholder; block() overwrites it from the parsed
// format, while layoutCheck builds BlockShape directly to set it by hand.
BlockShape shape(int items, int words, bool rightToLeft = false, int blockNo = 1) {
    return {items, words, 1, rightToLeft, blockNo};
}

}  // namespace

class TestRecordFormat : public QObject {
    Q_OBJECT

    PortLayouts ports{2};

    // A block of the format whose items hold as many values as it yields.
    static core::BlockDefEntry block(const QString& format, BlockShape s) {
        // Rows of block 7 are parsed with the flag set; taking valuesPerItem from the format gives
        // decode and encode exactly as many value slots as the format yields.
        s.valuesPerItem = RecordFormat::parse(format, s.blockNo == 7).valuesPerItem();
        return test::blockOf(format, s);
    }

private slots:
    void decode_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<BlockShape>("shape");
        QTest::addColumn<int>("id");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("values");
        // Each item is one word, so item 1 starts at byte 2: item 0 reads 1 and 2 from 12, item 1
        // reads 5 and 6 from 56, and 34 and 78 are never read.
        QTest::newRow("items start at ItemDataSize words") << "D004D004" << shape(2, 1) << 1 << hex("12 34 56 78") << "1|2|5|6";
        QTest::newRow("identification pseudo block") << "T06T06S8S4D002D001D001" << shape(1, 2) << 192 << hex("05 20 FF 5A") << "5|32|2|1|0";
        QTest::newRow("group") << "R03[D008]" << shape(1, 2) << 1 << hex("01 02 03 04") << "1|2|3";
        // A gives 10, then 5 (0101) splits into two D002 fields of 1 each, and the F of the next
        // byte gives 15.
        QTest::newRow("group between fields") << "D004R02[D002]D004" << shape(1, 1) << 1 << hex("A5 F0") << "10|1|1|15";
        QTest::newRow("group of one, then more") << "R01[D008]D008" << shape(1, 1) << 1 << hex("07 09") << "7|9";
        // The nibble 2 plus the offset 3 gives 5; the S4 nibble yields no value.
        QTest::newRow("bit field with offset") << "D004A3S4" << shape(1, 1) << 1 << hex("2F 00") << "5";
        // With RightToLeft the first D008 is taken from the second byte: 0x12 is 18 and 0x34 is
        // 52.
        QTest::newRow("RightToLeft") << "D008D008" << shape(1, 1, true) << 1 << hex("34 12") << "18|52";
        QTest::newRow("T08 dial number") << "T08x06" << shape(1, 3) << 1 << hex("00 E3 12 3F FF") << "123";
        // Differs from the row above only in its second byte, 60 instead of E3, and must decode to
        // an empty value.
        QTest::newRow("T08 without its flag") << "T08x06" << shape(1, 3) << 1 << hex("00 60 12 3F FF") << "";
        QTest::newRow("T08 brackets paired") << "T08x06" << shape(1, 3) << 1 << hex("00 E5 12 F3 FF") << "12[3]";
        QTest::newRow("T03 number slot") << "T03" << shape(1, 1) << 1 << hex("52 13") << "0513";
        QTest::newRow("T03 pointer alone") << "T03" << shape(1, 1) << 1 << hex("50 FF") << "05";
        QTest::newRow("T03 empty") << "T03" << shape(1, 1) << 1 << hex("FF FF") << "";
        QTest::newRow("T02 stops at 0, PBX letters") << "T02x04" << shape(1, 2) << 1 << hex("41 E1 00 42") << QStringLiteral("A\u00E4");
        QTest::newRow("T04 keeps its spaces") << "T04x04" << shape(1, 2) << 1 << hex("41 42 20 20") << "AB  ";
        QTest::newRow("T02 of block 7 has a count first") << "T02x04" << shape(1, 3, false, 7) << 7 << hex("1F FF 35 25 20 20") << "5%";
        QTest::newRow("T02 of block 112 starting 255") << "T02x02" << shape(1, 1, false, 112) << 1 << hex("FF 41") << "";
        QTest::newRow("T18") << "T18x02" << shape(1, 1) << 1 << hex("FF FF") << "FFFF";
        // FF FF reads as "FFFF" in general but as empty here; the id column decides, since the
        // shape keeps block number 1.
        QTest::newRow("T18 of BlockArrayID 100") << "T18x02" << shape(1, 1) << 100 << hex("FF FF") << "";
        // 0x01F4 is 500, and the F5 divisor gives 100.
        QTest::newRow("T21 with divisor") << "T21F5" << shape(1, 1) << 1 << hex("01 F4") << "100";
        QTest::newRow("T14 counted by V, takes its size") << "V8T14x04D008" << shape(1, 3) << 1 << hex("02 10 13 FF FF 07") << "CA|7";
        // A T01 with no V before it decodes empty, and the D008 after it still reads 05.
        QTest::newRow("T01 before any length") << "T01x02D008" << shape(1, 1) << 1 << hex("12 05") << "|5";
        QTest::newRow("T10 codes 13 and 0") << "V4T10x02S4" << shape(1, 1) << 1 << hex("2D 0F") << "X";
        QTest::newRow("T05 code 13 is H") << "V4T05x02S4" << shape(1, 1) << 1 << hex("2D 1F") << "H1";
        QTest::newRow("T09 ends at 15") << "T09x04" << shape(1, 1) << 1 << hex("12 F4") << "12";
        QTest::newRow("T13 numbers from 1") << "T13x04" << shape(1, 1) << 1 << hex("09 FF") << "110";
        QTest::newRow("T15 digits per byte") << "T15x04" << shape(1, 2) << 1 << hex("01 0A 20 FF") << "10";
        QTest::newRow("T16 decimal per byte") << "T16x04" << shape(1, 2) << 1 << hex("0C 03 FF 00") << "123";
        QTest::newRow("T11 unsigned") << "T11" << shape(1, 2) << 1 << hex("FF FF FF FF") << "4294967295";
        QTest::newRow("T12") << "S6T12" << shape(1, 1) << 1 << hex("02") << "2";
        // The first byte 05 plus offset 3 gives 8; 09 divided by 2 gives 4, dropping the
        // remainder, and the matching encode row writes 4 back as 08, not 09.
        QTest::newRow("T06 offset and divisor") << "T06A3T06F2" << shape(1, 1) << 1 << hex("05 09") << "8|4";
        QTest::newRow("T07 port key") << "T07" << shape(1, 1) << 1 << hex("01 F9") << "E63";
        QTest::newRow("T17 port and two digits") << "T17" << shape(1, 2) << 1 << hex("01 00 12 00") << "E0M12";
        QTest::newRow("T17 port and one digit") << "T17" << shape(1, 2) << 1 << hex("01 00 7F 00") << "E0M7";
        QTest::newRow("T20 jack number") << "T20" << shape(1, 1) << 1 << hex("01 60") << "13";
        QTest::newRow("T22") << "T22T22" << shape(1, 1) << 1 << hex("FF 04") << "|05";
        // T19 consumes no bits, so its value is empty and the D008 reads 0x2A, which is 42.
        QTest::newRow("T19 reads nothing") << "T19D008" << shape(1, 1) << 1 << hex("2A") << "|42";
    }
    void decode() {
        QFETCH(QString, format);
        QFETCH(BlockShape, shape);
        QFETCH(int, id);
        QFETCH(QByteArray, bytes);
        core::BlockDefEntry b = block(format, shape);
        // decode writes its results into b.values, which the next line joins with '|'.
        BlockCodec(ports).decode(id, b, bytes);
        QTEST(test::joined(b.values), "values");
    }

    void encode_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<BlockShape>("shape");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("values");
        QTest::addColumn<QString>("bytes");
        QTest::newRow("two nibbles") << "D004D004" << shape(1, 1) << 1 << "1|2" << "12";
        // The S4 nibble is written as 1111, so the value 1 becomes 1F.
        QTest::newRow("skipped bits are ones") << "D004S4" << shape(1, 1) << 1 << "1" << "1F";
        // 2 is 10, then 1 and 0 as single bits, then four skipped ones: 1010 1111 is AF.
        QTest::newRow("small fields") << "D002D001D001S4" << shape(1, 1) << 1 << "2|1|0" << "AF";
        // The offset 3 is taken off before writing, so 5 is stored as 2 in the high nibble.
        QTest::newRow("offset taken off") << "D004A3S4" << shape(1, 1) << 1 << "5" << "2F";
        // RightToLeft puts the first value in the second byte: 18 as 0x12, 52 as 0x34, giving 34
        // 12.
        QTest::newRow("RightToLeft") << "D008D008" << shape(1, 1, true) << 1 << "18|52" << "34 12";
        QTest::newRow("T08") << "T08x06" << shape(1, 3) << 1 << "123" << "FF E3 12 3F FF";
        QTest::newRow("T08 empty") << "T08x06" << shape(1, 3) << 1 << "" << "FF 60 FF FF FF";
        QTest::newRow("T03") << "T03" << shape(1, 1) << 1 << "0513" << "52 13";
        QTest::newRow("T03 pointer alone") << "T03" << shape(1, 1) << 1 << "05" << "50 FF";
        QTest::newRow("T03 one digit") << "T03" << shape(1, 1) << 1 << "053" << "51 3F";
        QTest::newRow("T03 empty") << "T03" << shape(1, 1) << 1 << "" << "FF FF";
        // T02 pads unused bytes with 00 while T04 in the next row pads with spaces (20).
        QTest::newRow("T02 fills with 0") << "T02x04" << shape(1, 2) << 1 << "AB" << "41 42 00 00";
        QTest::newRow("T04 fills with spaces") << "T04x04" << shape(1, 2) << 1 << "AB" << "41 42 20 20";
        QTest::newRow("T02 PBX letters") << "T02x02" << shape(1, 1) << 1 << QStringLiteral("\u00FC\u00A3") << "F5 ED";
        QTest::newRow("T02 of block 7") << "T02x03" << shape(1, 3, false, 7) << 7 << "5%" << "1F FF 35 25 00";
        // 100 times the divisor 5 is 500, written as 01 F4.
        QTest::newRow("T21 with divisor") << "T21F5" << shape(1, 1) << 1 << "100" << "01 F4";
        QTest::newRow("T17 two digits") << "T17" << shape(1, 2) << 1 << "E0M12" << "01 00 12 FF";
        QTest::newRow("T17 one digit") << "T17" << shape(1, 2) << 1 << "E0M7" << "01 00 7F FF";
        QTest::newRow("T17 without M") << "T17" << shape(1, 2) << 1 << "E0" << "01 00 00 FF";
        QTest::newRow("V counts the next value") << "V4T01x04" << shape(1, 2) << 1 << "12" << "21 2F FF";
        // With J1 the V length is meant for the T01 value after the D004, not for the D004 itself.
        QTest::newRow("V J counts a later value") << "V4J1D004T01x04" << shape(1, 2) << 1 << "3|12" << "23 12 FF";
        // T12 gets an empty value and the third byte follows the value two places back: 2, 5 and 0
        // give 7F, BF and 3F.
        QTest::newRow("T12 from 2") << "D008D008T12S6" << shape(1, 2) << 1 << "2|0|" << "02 00 7F";
        QTest::newRow("T12 from 5") << "D008D008T12S6" << shape(1, 2) << 1 << "5|0|" << "05 00 BF";
        QTest::newRow("T12 from 0") << "D008D008T12S6" << shape(1, 2) << 1 << "0|0|" << "00 00 3F";
        QTest::newRow("T11 the whole unsigned range") << "T11" << shape(1, 2) << 1 << "4294967295" << "FF FF FF FF";
        QTest::newRow("T18 of BlockArrayID 100 empty") << "T18x02" << shape(1, 1) << 100 << "" << "FF FF";
        // Lower-case hex digits are accepted and written as bytes A1 B2.
        QTest::newRow("T18") << "T18x02" << shape(1, 1) << 1 << "a1B2" << "A1 B2";
        QTest::newRow("T22") << "T22T22" << shape(1, 1) << 1 << "|05" << "FF 04";
        QTest::newRow("T06 offset and multiplier") << "T06A3T06F2" << shape(1, 1) << 1 << "8|4" << "05 08";
        QTest::newRow("T14 fills with FF") << "V8T14x04" << shape(1, 3) << 1 << "CA" << "02 10 13 FF FF";
        QTest::newRow("T20 jack number") << "T20" << shape(1, 1) << 1 << "13" << "01 60";
        QTest::newRow("T20 empty") << "T20" << shape(1, 1) << 1 << "" << "FF FF";
        QTest::newRow("two items") << "D008" << shape(2, 1) << 1 << "1|2" << "01 02";
    }
    void encode() {
        QFETCH(QString, format);
        QFETCH(BlockShape, shape);
        QFETCH(int, id);
        QFETCH(QString, values);
        core::BlockDefEntry b = block(format, shape);
        b.values = test::valuesOf(values);
        QTEST(hexOf(BlockCodec(ports).encode(id, b)), "bytes");
    }

    // Every field type, and both bit numberings: decode(encode(values)) gives
    // the values back.
    void roundTrip_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<QString>("values");
        QTest::newRow("every field type")
            << "V4T01x04V4T05x04T02x04T03T04x04T06T07T08x06T09x04V4T10x04D004T11S6T12T13x04V8T14x04T15x04T16x04T17T18x02T19"
               "T20T21F5T22D016D008A2"
            << false
            << "1*#0|H12|Ab|0513|Abcd|200|E63|12[3]|123|X1|2|4294967295|1|129|CA|1*#|129|E5M12|A1B2||13|100|05|65535|9";
        QTest::newRow("RightToLeft bit fields")
            << "D004D004D008R02[D004D004]D002D002D004V4T01x02S4D008" << true << "1|2|3|4|5|6|7|3|2|9|1*|200";
    }
    void roundTrip() {
        QFETCH(QString, format);
        QFETCH(bool, rightToLeft);
        QFETCH(QString, values);
        // Words per item are 0 here and are set just below from the format's own size.
        core::BlockDefEntry b = block(format, shape(2, 0, rightToLeft));
        const RecordFormat f = RecordFormat::parse(format);
        // bytesPerItem reports bytes, and itemDataSize counts 16-bit words, hence the halving.
        b.itemDataSize = f.bytesPerItem(rightToLeft) / 2;
        // A format that stops part-way into a word would leave bits that decode cannot check, so
        // it is rejected up front.
        QVERIFY2(f.bitsPerItem() % 16 == 0, "the format must fill whole words");
        // Both items carry the same values, so the second item also checks that items start on the
        // right word.
        b.values = test::valuesOf(values + QLatin1Char('|') + values);
        BlockCodec codec(ports);
        const QByteArray bytes = codec.encode(1, b);
        // Two bytes per word, itemDataSize words, two items: an itemDataSize of 3 gives 12 bytes.
        QCOMPARE(bytes.size(), 2 * b.itemDataSize * 2);
        // A fresh block of the decoded size receives the values, so nothing from b can leak into
        // the comparison.
        core::BlockDefEntry back = block(format, shape(2, b.itemDataSize, rightToLeft));
        codec.decode(1, back, bytes);
        QCOMPARE(test::joined(back.values), test::joined(b.values));
        // Re-encoding must reproduce the bytes, skipped and padded bits included.
        QCOMPARE(hexOf(codec.encode(1, back)), hexOf(bytes));
    }

    // A value its field cannot hold is refused with an error naming the
    // block, the item and the field; nothing is cut to fit.
    void refusedValues_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("words");
        QTest::addColumn<QString>("values");
        QTest::addColumn<int>("error");
        // 16 needs five bits while D004 holds 0 to 15, so it must fail rather than be cut to 0.
        QTest::newRow("16 in a nibble") << "D004D004" << 1 << "16|1" << err::Overflow;
        QTest::newRow("300 in a byte") << "D008D008" << 1 << "300|1" << err::Overflow;
        QTest::newRow("negative bit field") << "D008D008" << 1 << "-1|0" << err::InvalidArgument;
        // An empty value under an offset is refused with InvalidArgument, not treated as 0.
        QTest::newRow("empty under an offset") << "D004A3S4" << 1 << "" << err::InvalidArgument;
        QTest::newRow("T06 above 255") << "T06T06" << 1 << "256|0" << err::Overflow;
        // 128 times the multiplier 2 is 256, one past the byte's 255.
        QTest::newRow("T06 times its multiplier above 255") << "T06F2T06" << 1 << "128|0" << err::Overflow;
        QTest::newRow("T11 above 2^32-1") << "T11" << 2 << "4294967296" << err::Overflow;
        // A negative T11 is reported as Overflow, whereas a negative D008 above gives
        // InvalidArgument.
        QTest::newRow("T11 negative") << "T11" << 2 << "-1" << err::Overflow;
        // 32768 times 2 is 65536, one past 16 bits.
        QTest::newRow("T21 above 16 bits") << "T21F2" << 1 << "32768" << err::Overflow;
        // Together with the 256 row, both ends just outside 1 to 255 are refused for T22.
        QTest::newRow("T22 0") << "T22T22" << 1 << "0|" << err::Overflow;
        QTest::newRow("T22 256") << "T22T22" << 1 << "256|" << err::Overflow;
        QTest::newRow("T03 pointer above 15") << "T03" << 1 << "16" << err::Overflow;
        QTest::newRow("T03 one character") << "T03" << 1 << "5" << err::InvalidArgument;
        QTest::newRow("T02 text too long") << "T02x02" << 1 << "ABC" << err::InvalidArgument;
        QTest::newRow("T02 character the PBX lacks") << "T02x02" << 1 << QStringLiteral("\u0416") << err::TypeMismatch;
        QTest::newRow("T08 too many digits") << "T08x06" << 3 << "1234567" << err::InvalidArgument;
        QTest::newRow("T01 too many digits") << "T01x04" << 1 << "12345" << err::InvalidArgument;
        QTest::newRow("T13 not 1 to 9") << "T13x04" << 1 << "10" << err::TypeMismatch;
        QTest::newRow("T14 unknown letter") << "T14x02" << 1 << "X" << err::InvalidArgument;
        QTest::newRow("T16 not a digit") << "T16x02" << 1 << "1a" << err::TypeMismatch;
        QTest::newRow("T17 three digits") << "T17" << 2 << "E0M123" << err::InvalidArgument;
        QTest::newRow("T18 short") << "T18x02" << 1 << "FFF" << err::TypeMismatch;
        QTest::newRow("T18 not hexadecimal") << "T18x02" << 1 << "FFGF" << err::TypeMismatch;
        QTest::newRow("T18 empty outside block 100") << "T18x02" << 1 << "" << err::TypeMismatch;
        // The T12 comes first in the item, so no value lies two places before it.
        QTest::newRow("T12 without a value two back") << "T12S6D008" << 1 << "|5" << err::SubscriptOutOfRange;
        QTest::newRow("T12 from a text") << "D008D008T12S6" << 2 << "x|0|" << err::TypeMismatch;
        // A V2 length holds at most 3, but "1234" has four digits.
        QTest::newRow("V of a value too long") << "V2T01x04" << 1 << "1234" << err::Overflow;
        QTest::newRow("a number beyond any block value") << "D008D008" << 1 << "1e300|0" << err::Overflow;
    }
    void refusedValues() {
        QFETCH(QString, format);
        QFETCH(int, words);
        QFETCH(QString, values);
        core::BlockDefEntry b = block(format, shape(1, words));
        b.values = test::valuesOf(values);
        // Set after block(), so the description must show BlockNo 34 while 12 is the BlockArrayID
        // passed to encode; item 0 because the block has one item.
        b.blockNo = 34;
        const Error e = test::errorOf([&] { BlockCodec(ports).encode(12, b); });
        QTEST(e.number(), "error");
        QVERIFY2(e.description().startsWith(QStringLiteral("BlockArrayID 12 (BlockNo 34), item 0, field ")), qPrintable(e.description()));
    }

    // An unknown element letter fails the block in both directions; the
    // values are left as they were.
    void unknownElementFailsTheBlock() {
        // One item of one word with two values; Q is not an element letter.
        core::BlockDefEntry b = test::blockOf(QStringLiteral("D008Q4D008"), BlockShape{1, 1, 2});
        b.values = {QStringLiteral("old"), QStringLiteral("old")};
        BlockCodec codec(ports);
        const Error e = test::errorOf([&] { codec.decode(5, b, hex("01 02")); });
        QCOMPARE(e.number(), err::InvalidArgument);
        // Character positions count from 1, so the Q in "D008Q4D008" is character 5.
        QVERIFY2(e.description().contains(QStringLiteral("unknown element \"Q\" at character 5")), qPrintable(e.description()));
        QVERIFY(e.description().startsWith(QStringLiteral("BlockArrayID 5 ")));
        // The failed decode leaves both values as they were, and encode of the same block fails
        // too.
        QCOMPARE(test::joined(b.values), QString("old|old"));
        QCOMPARE(test::errorNumberOf([&] { codec.encode(5, b); }), err::InvalidArgument);
    }

    void faultyFormats_data() {
        QTest::addColumn<QString>("format");
        QTest::newRow("unknown letter") << "D008X";
        QTest::newRow("lower-case letter") << "d008";
        // A D element needs three digits.
        QTest::newRow("digit missing") << "D08";
        // T08 needs its separator and size, as in T08x06.
        QTest::newRow("separator and size missing") << "T08";
        QTest::newRow("group without ]") << "R02[D008";
        QTest::newRow("group inside a group") << "R02[R02[D008]]";
        // The ] lands inside the T08 element text, so the group is not closed where the element
        // ends.
        QTest::newRow("element running into the ]") << "R02[T08]06]";
        // Bit fields take 1 to 16 bits, so both 17 and 0 are refused.
        QTest::newRow("bit field of 17 bits") << "D017";
        QTest::newRow("bit field of 0 bits") << "D000";
        QTest::newRow("divisor 0") << "T21F0";
        QTest::newRow("length of 0 bits") << "V0T01x02";
    }
    void faultyFormats() {
        QFETCH(QString, format);
        QCOMPARE(test::errorNumberOf([&] { RecordFormat::parse(format); }), err::InvalidArgument);
    }

    // Bytes that end before the format does: the error names the item and
    // the field; the items before it are decoded.
    void shortBlockNamesItemAndField() {
        // Two items of one word and two values each; three bytes cover item 0 and only the first
        // field of item 1.
        core::BlockDefEntry b = test::blockOf(QStringLiteral("D008D008"), BlockShape{2, 1, 2});
        const Error e = test::errorOf([&] { BlockCodec(ports).decode(9, b, hex("01 02 03")); });
        QCOMPARE(e.number(), err::SubscriptOutOfRange);
        // The failing D008 is the second of the format, beginning at character 5.
        QVERIFY2(e.description().startsWith(QStringLiteral("BlockArrayID 9 (BlockNo 1), item 1, field D008 at character 5")),
                 qPrintable(e.description()));
        // Values decoded before the failure stay: 1, 2, 3 and an empty slot for the field that
        // could not be read.
        QCOMPARE(test::joined(b.values), QString("1|2|3|"));
    }

    // A definition of more items than any PBX block is refused before
    // anything is read or written.
    void oversizedBlockIsRefused() {
        core::BlockDefEntry b = test::blockOf(QStringLiteral("D008D008"), BlockShape{1, 1, 2});
        // 1 << 24 is 16777216 items, refused in both directions before any byte is read or
        // written.
        b.totalItems = 1 << 24;
        BlockCodec codec(ports);
        QCOMPARE(test::errorNumberOf([&] { codec.encode(1, b); }), err::Overflow);
        QCOMPARE(test::errorNumberOf([&] { codec.decode(1, b, hex("01 02")); }), err::Overflow);
        // The failed decode leaves the two values empty as before.
        QCOMPARE(test::joined(b.values), QString("|"));
    }

    // On the block table a failure is logged under the routine's name and
    // the BlockArrayID, then raised again.
    void tableFailuresAreLogged() {
        // TestEnv supplies a session whose blockDefs table and log are used below.
        test::TestEnv env;
        auto session = env.session();
        session->blockDefs.at(12) = test::blockOf(QStringLiteral("D008D008"), BlockShape{1, 1, 2});
        BlockCodec codec(ports);
        // readRawDataToDB decodes into the table entry at 12, and writeDBDataToRaw encodes that
        // entry back.
        codec.readRawDataToDB(session->blockDefs, 12, hex("05 06"), session->log);
        QCOMPARE(test::joined(session->blockDefs.at(12).values), QString("5|6"));
        QCOMPARE(hexOf(codec.writeDBDataToRaw(session->blockDefs, 12, session->log)), QString("05 06"));
        // One byte for two D008 fields fails with SubscriptOutOfRange.
        QCOMPARE(test::errorNumberOf([&] { codec.readRawDataToDB(session->blockDefs, 12, hex("05"), session->log); }),
                 err::SubscriptOutOfRange);
        // 256 cannot fit a D008, so the write fails with Overflow.
        session->blockDefs.at(12).values[0] = QStringLiteral("256");
        QCOMPARE(test::errorNumberOf([&] { codec.writeDBDataToRaw(session->blockDefs, 12, session->log); }), err::Overflow);
        QFile log(session->log.logPath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString lines = QString::fromLatin1(log.readAll());
        // Both failures must appear in the log file with their routine names and the BlockArrayID
        // 12.
        QVERIFY2(lines.contains(QStringLiteral("Form/Module: ReadRawDataToDB, 12")), qPrintable(lines));
        QVERIFY2(lines.contains(QStringLiteral("Form/Module: WriteDBDataToRaw, 12")), qPrintable(lines));
    }

    void moreValuesThanTheBlockHolds() {
        // Two items with room for one value each, but D004D004 yields two per item: four values
        // for two slots.
        core::BlockDefEntry b = test::blockOf(QStringLiteral("D004D004"), BlockShape{2, 1, 1});
        QCOMPARE(test::errorNumberOf([&] { BlockCodec(ports).decode(1, b, hex("12 34 56 78")); }), err::SubscriptOutOfRange);
    }

    void layoutCheck_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("blockNo");
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<int>("words");
        QTest::addColumn<int>("values");
        QTest::addColumn<QString>("fault");  // a part of the one fault, or "" for none
        // 8+8+8+4+2+1+1 is 32 bits, two words, and the five non-skip fields give five values.
        QTest::newRow("sound") << "T06T06S8S4D002D001D001" << 1 << false << 2 << 5 << "";
        QTest::newRow("sound RightToLeft") << "D004D004D008T06T06" << 1 << true << 2 << 5 << "";
        QTest::newRow("values per item") << "T06T06S8S4D002D001D001" << 1 << false << 2 << 4 << "yields 5 values per item, SubItemNo is 4";
        // The same 32-bit format with three words declared must report the 32 bits it lays out.
        QTest::newRow("words per item") << "T06T06S8S4D002D001D001" << 1 << false << 3 << 5 << "lays out 32 bits per item";
        // D004 leaves T06 starting at bit 4, and T06 is character 5 of the format.
        QTest::newRow("byte field off a boundary") << "D004T06S4" << 1 << false << 1 << 2 << "T06 at character 5: a byte field off a byte boundary";
        QTest::newRow("RightToLeft field across a byte") << "S4D008S4" << 1 << true << 1 << 1 << "a RightToLeft field crosses a byte";
        QTest::newRow("RightToLeft digit across a byte") << "S2V4T01x02S2" << 1 << true << 1 << 1 << "a digit crosses a byte";
        // After S4, D016 covers bits 4 to 19, touching three bytes.
        QTest::newRow("LeftRight field over three bytes") << "S4D016S4S8" << 1 << false << 2 << 1 << "spans more than two bytes";
        QTest::newRow("bit and byte fields in one RightToLeft word") << "T06D008" << 1 << true << 1 << 2 << "word 0 holds both";
        QTest::newRow("dial number of odd size") << "T08x05S4D008" << 1 << false << 3 << 2 << "odd size";
        QTest::newRow("T12 among the first two values") << "T12S6D008" << 1 << false << 1 << 2 << "two places before";
        // J1 points the V length past the item's last value.
        QTest::newRow("V counting past the item") << "V4J1T01x03" << 1 << false << 1 << 1 << "beyond the item";
        QTest::newRow("unknown element") << "D008Q" << 1 << false << 1 << 1 << "unknown element";
        // With an empty format, block numbers 69 and 76 are checked by their own rules: 69 wants
        // one word and three values; 76 one word per key, so 3 words for 4 keys fail and 4 pass.
        QTest::newRow("classes of service") << "" << 69 << false << 2 << 3 << "one word and three values";
        QTest::newRow("key block") << "" << 76 << false << 3 << 4 << "one word per key";
        QTest::newRow("key block sound") << "" << 76 << false << 4 << 4 << "";
        // Block number 0 reports nothing, even with an unknown letter and sizes that do not match.
        QTest::newRow("no block") << "D008Q" << 0 << false << 9 << 9 << "";
    }
    void layoutCheck() {
        QFETCH(QString, format);
        QFETCH(int, blockNo);
        QFETCH(bool, rightToLeft);
        QFETCH(int, words);
        QFETCH(int, values);
        QFETCH(QString, fault);
        core::BlockDefEntry b = test::blockOf(format, BlockShape{1, words, values, rightToLeft, blockNo});
        const QStringList faults = checkBlockLayout(b);
        // Each row expects either no fault or exactly one fault, whose text must contain the fault
        // column.
        QCOMPARE(faults.size(), fault.isEmpty() ? 0 : 1);
        if (!fault.isEmpty()) QVERIFY2(faults[0].contains(fault), qPrintable(faults[0]));
    }
};

QTEST_GUILESS_MAIN(TestRecordFormat)
#include "tst_recordformat.moc"
