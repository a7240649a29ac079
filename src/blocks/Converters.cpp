/*
 * Converts blocks whose PBX bytes pack several form values (class-of-service pairs, LCR and
 * day/night times, ARS priority pairs) between their raw bytes and their value texts. Each
 * rawDataTo function fills block.values from a read image, and each ToRawData function builds the
 * bytes from the values in item order. The other functions rework values in place around a read or
 * write, or join several blocks into texts the forms show. Every value index goes through valueAt
 * and every byte through byteAt, so a short block or image raises the subscript error naming the
 * block; atValue adds the block and value to any conversion error.
 */
#include "Converters.h"

#include "CodecText.h"
#include "core/BlockDefs.h"
#include "platform/Error.h"
#include "platform/Text.h"

namespace wxa::blocks {

namespace {

QString blockName(const core::BlockDefEntry& b) { return QStringLiteral("BlockNo %1").arg(b.blockNo); }

// Value k of a block; an index outside it raises the subscript error.
template <typename Entry>
auto& valueAt(Entry& b, qint64 k) {
    // Returns a reference, so it serves for reading and assigning; several functions check only
    // the highest index of a group with it and then index the rest directly.
    if (k < 0 || k >= b.values.size())
        throw subscriptError(QStringLiteral("value %1 of %2, which has %3").arg(k).arg(blockName(b)).arg(b.values.size()));
    return b.values[k];
}

quint8 byteAt(const core::BlockDefEntry& b, QByteArrayView bytes, qint64 i) {
    if (i < 0 || i >= bytes.size())
        throw subscriptError(QStringLiteral("byte %1 of %2, read %3 bytes").arg(i).arg(blockName(b)).arg(bytes.size()));
    return static_cast<quint8>(bytes[i]);
}

// A conversion that names the block and value when it fails.
template <typename F>
auto atValue(const core::BlockDefEntry& b, qint64 k, F&& convert) {
    try {
        // The error number is kept and "BlockNo n, value k: " is put before the description.
        return convert();
    } catch (const Error& e) {
        throw Error(e.number(), QStringLiteral("%1, value %2: %3").arg(blockName(b)).arg(k).arg(e.description()));
    }
}

// Half of an odd count goes to the even neighbour.
int halfOf(int n) { return int(text::roundHalfEven(n / 2.0)); }
// Counts round halves to even: 9 values give 2 groups of six, 15 give 2, 21 give 4.
int sixthOf(int n) { return int(text::roundHalfEven(n / 6.0)); }

QString timeOfBytes(quint8 hourByte, quint8 minuteByte) {
    // Hour tens come from bits 5-4, units from the low nibble, PM from bit 6; bit 7 is ignored,
    // and minute tens use bits 6-4, so 0xC9, 0xB0 gives "09:30 PM".
    const int hour = ((hourByte >> 4) & 3) * 10 + (hourByte & 15);
    const int minute = ((minuteByte >> 4) & 7) * 10 + (minuteByte & 15);
    // Hours above 12 or minutes above 59 in the bytes raise overflow through timeOfDay.
    return timeText(timeOfDay(hour, minute, hourByte & 0x40));
}

quint8 hourByte(const TimeOfDay& t) { return quint8(bcd(t.hour12) + (t.pm ? 0x40 : 0)); }

// A priority pair byte: bit 7 marks the pair present.
void pairFromByte(quint8 b, QString& first, QString& second) {
    // Byte 0xAB gives first "4" (low bits 3) and second "3" (bits 6-4 are 2); with bit 7 clear
    // both come out empty.
    first = b & 0x80 ? QString::number((b & 7) + 1) : QString();
    second = b & 0x80 ? QString::number(((b >> 4) & 7) + 1) : QString();
}

char byteOfPair(const QString& first, const QString& second) {
    // Both empty gives 0x08, whose bit 7 is clear, so it reads back empty; a single empty value
    // counts as 0 and raises overflow.
    if (first.isEmpty() && second.isEmpty()) return 0x08;
    const qint64 a = inRange(numberOf(first), 1, 8, "priority"), b = inRange(numberOf(second), 1, 8, "priority");
    return char(0x88 + (b - 1) * 16 + (a - 1));
}

}  // namespace

void rawDataToCOS(core::BlockDefEntry& block, QByteArrayView bytes) {
    for (qint64 i = 0; i < block.totalItems; ++i) {
        const quint8 b0 = byteAt(block, bytes, 2 * i), b1 = byteAt(block, bytes, 2 * i + 1);
        // Each item is one word and three values: two classes 1..8 from bits 6-4 and 2-0 of the
        // first byte, and bit 4 of the second byte.
        valueAt(block, 3 * i) = QString::number(((b0 >> 4) & 7) + 1);
        valueAt(block, 3 * i + 1) = QString::number((b0 & 7) + 1);
        valueAt(block, 3 * i + 2) = QString::number((b1 >> 4) & 1);
    }
}

QByteArray cosToRawData(const core::BlockDefEntry& block) {
    QByteArray out;
    for (qint64 i = 0; i < block.totalItems; ++i) {
        const qint64 a = atValue(block, 3 * i, [&] { return inRange(numberOf(valueAt(block, 3 * i)), 1, 8, "class"); });
        const qint64 b = atValue(block, 3 * i + 1, [&] { return inRange(numberOf(valueAt(block, 3 * i + 1)), 1, 8, "class"); });
        const bool selectB = numberOf(valueAt(block, 3 * i + 2)) == 1;
        // Classes 2 and 5 with the third value 1 give 0x9C, 0xFC; with it 0 the second byte is
        // 0xE9, whose bit 4 is clear.
        out.append(char(0x88 + (a - 1) * 16 + (b - 1))).append(char(selectB ? 0xF8 + (b - 1) : 0xE8 + (a - 1)));
    }
    return out;
}

void rawDataToLCRTime(core::BlockDefEntry& block, QByteArrayView bytes) {
    for (qint64 i = 0; i < block.totalItems; ++i)
        for (qint64 e = 0; e < block.subItemNo; e += 2) {
            // Items lie 112 bytes and 56 values apart whatever subItemNo is; each pair of values,
            // a time and four digits, takes four bytes.
            const qint64 at = 2 * e + 112 * i, k = e + 56 * i;
            const quint8 b0 = byteAt(block, bytes, at), b1 = byteAt(block, bytes, at + 1);
            const quint8 b2 = byteAt(block, bytes, at + 2), b3 = byteAt(block, bytes, at + 3);
            valueAt(block, k) = b0 & 0x80 ? atValue(block, k, [&] { return timeOfBytes(b0, b1); }) : QString();
            // Four BCD nibbles read as digits, so 0x12, 0x34 give "1234"; two zero bytes give
            // empty, so "0000" comes back empty.
            valueAt(block, k + 1) = b2 || b3 ? QString::number(b2 >> 4) + QString::number(b2 & 15) +
                                                   QString::number(b3 >> 4) + QString::number(b3 & 15)
                                             : QString();
        }
}

QByteArray lcrTimeToRawData(const core::BlockDefEntry& block) {
    QByteArray out;
    for (qint64 i = 0; i < block.totalItems; ++i)
        for (qint64 e = 0; e < block.subItemNo; e += 2) {
            const qint64 k = e + 56 * i;
            const std::optional<TimeOfDay> t = atValue(block, k, [&] { return parseTime(valueAt(block, k)); });
            const QString& digits = valueAt(block, k + 1);
            // A missing or non-digit character counts 0: "12" writes 0x12, 0x00.
            auto digit = [&](int p) { return p < digits.size() && digits[p].isDigit() ? digits[p].digitValue() : 0; };
            // An empty time writes two zero bytes; "09:30 PM" writes 0xC9, 0x30, bit 7 marking the
            // time set.
            out.append(char(t ? 0x80 + hourByte(*t) : 0)).append(char(t ? bcd(t->minute) : 0));
            out.append(char(digit(0) * 16 + digit(1))).append(char(digit(2) * 16 + digit(3)));
        }
    return out;
}

void rawDataToTime(core::BlockDefEntry& block, QByteArrayView bytes) {
    for (qint64 i = 0; i < block.totalItems; ++i)
        for (qint64 j = 0; j < halfOf(block.subItemNo); ++j) {
            // Entry j is word j of item i, items being itemDataSize words apart; values k and k+1
            // are its on flag and its time.
            const qint64 at = 2 * (i * block.itemDataSize + j), k = i * block.subItemNo + 2 * j;
            const quint8 b0 = byteAt(block, bytes, at), b1 = byteAt(block, bytes, at + 1);
            const bool on = b0 & 0x80;
            valueAt(block, k) = on ? QStringLiteral("1") : QStringLiteral("0");
            valueAt(block, k + 1) = atValue(block, k + 1, [&] {
                // Entries 0-14 always give a time, even when off; from entry 15 the minute byte is
                // ignored and an off entry stays empty.
                if (j < 15) return timeOfBytes(b0, b1);
                return on ? timeOfBytes(b0, 0) : QString();
            });
        }
}

QByteArray timeToRawData(const core::BlockDefEntry& block) {
    QByteArray out;
    for (qint64 i = 0; i < block.totalItems; ++i)
        for (qint64 j = 0; j < halfOf(block.subItemNo); ++j) {
            const qint64 k = i * block.subItemNo + 2 * j;
            const std::optional<TimeOfDay> t = atValue(block, k + 1, [&] { return parseTime(valueAt(block, k + 1)); });
            // The first entry's flag value is never read: a time sets bit 7 and an empty time
            // writes 0.
            if (j == 0) {
                out.append(char(t ? 0x80 + hourByte(*t) : 0x00)).append(char(0x80 + (t ? bcd(t->minute) : 0)));
            } else if (j < 15) {
                const qint64 flag = atValue(block, k, [&] { return inRange(numberOf(valueAt(block, k)), 0, 1, "flag"); });
                // Flag 1 with "09:30 PM" gives 0xC9, 0xB0; an empty time writes hour byte 0, which
                // reads back as "12:00 AM".
                out.append(char(flag * 128 + (t ? hourByte(*t) : 0))).append(char(0x80 + (t ? bcd(t->minute) : 0)));
            } else {
                // From entry 15 an entry holds only an hour: a nonzero minute raises overflow and
                // the second byte is always 0xFF.
                if (t) atValue(block, k + 1, [&] { return inRange(t->minute, 0, 0, "minute of an hour-only entry"); });
                out.append(char(t ? 0x80 + hourByte(*t) : 0x00)).append(char(0xFF));
            }
        }
    return out;
}

void rawDataToARSPr(core::BlockDefEntry& block, QByteArrayView bytes) {
    const int groups = sixthOf(block.subItemNo);
    for (qint64 i = 0; i < block.totalItems; ++i)
        for (qint64 j = 0; j < groups; ++j) {
            const qint64 at = 4 * (i * groups + j), k = i * block.subItemNo + 6 * j;
            valueAt(block, k + 5);
            // Within a group of four bytes, byte 1 holds values k and k+1, byte 0 holds k+2 and
            // k+3, byte 2 is unused and byte 3 holds k+4 and k+5.
            pairFromByte(byteAt(block, bytes, at + 1), block.values[k], block.values[k + 1]);
            pairFromByte(byteAt(block, bytes, at), block.values[k + 2], block.values[k + 3]);
            pairFromByte(byteAt(block, bytes, at + 3), block.values[k + 4], block.values[k + 5]);
        }
}

QByteArray arsPrToRawData(const core::BlockDefEntry& block) {
    QByteArray out;
    const int groups = sixthOf(block.subItemNo);
    for (qint64 i = 0; i < block.totalItems; ++i)
        for (qint64 j = 0; j < groups; ++j) {
            const qint64 k = i * block.subItemNo + 6 * j;
            valueAt(block, k + 5);
            const QVector<QString>& v = block.values;
            // Errors from byteOfPair name the group's first value; byte 2 is written as 0xFF, and
            // the lambda returns 0 only to give atValue a result.
            atValue(block, k, [&] {
                out.append(byteOfPair(v[k + 2], v[k + 3])).append(byteOfPair(v[k], v[k + 1]));
                out.append(char(0xFF)).append(byteOfPair(v[k + 4], v[k + 5]));
                return 0;
            });
        }
    return out;
}

void rawDataToLineRinger(core::BlockDefEntry& b) {
    valueAt(b, 47);
    // Values 0-23 and 24-47 are two flag rows for 24 lines; value i becomes "1" when its first
    // flag is 1, else "2" when its second is, else "0", while values 24-47 stay as read.
    for (int i = 0; i < 24; ++i)
        b.values[i] = numberOf(b.values[i]) == 1 ? QStringLiteral("1")
                      : numberOf(b.values[24 + i]) == 1 ? QStringLiteral("2")
                                                        : QStringLiteral("0");
}

void lineRingerToRawData(core::BlockDefEntry& b) {
    valueAt(b, 47);
    for (int i = 0; i < 24; ++i) {
        const qint64 ringing = numberOf(b.values[i]);
        // A setting outside 0-2 leaves both flags of that line as they are; 0 clears both.
        if (ringing < 0 || ringing > 2) continue;
        b.values[i] = ringing == 1 ? QStringLiteral("1") : QStringLiteral("0");
        b.values[24 + i] = ringing == 2 ? QStringLiteral("1") : QStringLiteral("0");
    }
}

void readRS232Info(core::BlockDefEntry& b) {
    for (qint64 i = 0; i < b.totalItems; ++i) {
        const qint64 k = i * b.subItemNo;
        // Where value 5 is 1, it takes value 9's text.
        if (numberOf(valueAt(b, k + 5)) == 1) b.values[k + 5] = valueAt(b, k + 9);
    }
}

void writeRS232Info(core::BlockDefEntry& b) {
    for (qint64 i = 0; i < b.totalItems; ++i) {
        const qint64 k = i * b.subItemNo;
        valueAt(b, k + 9);
        // A nonzero value 5 moves to value 9 and becomes "1", which readRS232Info turns back; 0
        // sets value 9 to "3" and stays.
        if (numberOf(valueAt(b, k + 5)) != 0) {
            b.values[k + 9] = b.values[k + 5];
            b.values[k + 5] = QStringLiteral("1");
        } else {
            b.values[k + 9] = QStringLiteral("3");
        }
    }
}

QVector<QString> readHandsetInfo(const core::BlockDefEntry& handsets, const core::BlockDefEntry& types) {
    QVector<QString> info(std::max(types.totalItems, 0));
    for (qint64 i = 0; i < info.size(); ++i) {
        // Handset data is read from every second item of handsets, one per item of types.
        const qint64 b = 2 * i * handsets.subItemNo;
        const QString& count = valueAt(handsets, b + 5);
        QString joined = valueAt(handsets, b) + valueAt(handsets, b + 1);
        // A count starting with a digit goes through format00; blank or other text is kept as it
        // is.
        joined += count.trimmed().isEmpty() || !count.trimmed().front().isDigit() ? count : text::format00(numberOf(count));
        joined += valueAt(handsets, b + 6) + valueAt(types, i * types.subItemNo + 8);
        info[i] = joined.left(6).leftJustified(6, QLatin1Char(' '));
    }
    return info;
}

QVector<QString> getISDNPortStatus(const core::BlockDefEntry& ports, const core::BlockDefEntry& status) {
    if (ports.totalItems > 8)
        throw subscriptError(QStringLiteral("%1 has %2 ISDN ports, at most 8").arg(blockName(ports)).arg(ports.totalItems));
    QVector<QString> out(8);
    auto joined = [&](qint64 from, qint64 to) {
        QString s;
        for (qint64 k = from; k <= to; ++k) s += valueAt(status, k);
        return s;
    };
    for (qint64 i = 0; i < ports.totalItems; ++i) {
        // Ports 4-7 read the second item of status, offset by its subItemNo; ports 0-3 read the
        // first.
        const qint64 o = i >= 4 ? status.subItemNo : 0;
        switch (numberOf(valueAt(ports, i * ports.subItemNo + 5))) {
        // Port kind (value 5) picks the text: 1, 3 and 8 join values 144-155; 2 puts eight '='
        // before 152-155; 9 joins 48-77 with no offset; other kinds, and ports beyond totalItems,
        // stay empty.
        case 1: case 3: case 8: out[i] = joined(o + 144, o + 155); break;
        case 2: out[i] = QStringLiteral("========") + joined(o + 152, o + 155); break;
        case 9: out[i] = joined(48, 77); break;
        default: break;
        }
    }
    return out;
}

void setCLIPCOLP(const core::BlockDefEntry& written, core::BlockDefEntry& flags) {
    for (qint64 i = 0; i < written.totalItems; ++i)
        valueAt(flags, i) = valueAt(written, i).isEmpty() ? QStringLiteral("0") : QStringLiteral("1");
}

void setVoiceMailPortFlags(const core::BlockDefEntry& assignments, core::BlockDefEntry& portFlags) {
    for (qint64 p = 0; p < portFlags.subItemNo; ++p) valueAt(portFlags, p) = QStringLiteral("0");
    // All flags are cleared first; value 1 of each of the first halfOf(totalItems) groups of six
    // names a port counted from 1, so port 3 sets flag 2, and a port outside the flags raises the
    // subscript error.
    for (qint64 j = 0; j < halfOf(assignments.totalItems); ++j) {
        const QString& port = valueAt(assignments, 6 * j + 1);
        if (!port.isEmpty()) valueAt(portFlags, numberOf(port) - 1) = QStringLiteral("1");
    }
}

void forceVoiceMailPorts(const core::BlockDefEntry& portFlags, core::BlockDefEntry& ports) {
    for (qint64 p = 0; p < ports.totalItems; ++p)
        if (atValue(portFlags, p, [&] { return strictNumberOf(valueAt(portFlags, p)); }) == 1) valueAt(ports, p) = QStringLiteral("1");
}

}  // namespace wxa::blocks
