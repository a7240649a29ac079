/*
 * Converts between a block's raw bytes and its list of string values, as laid down by the block's
 * record format. decode and encode take the parsed format from a cache and check the block's size.
 * They then walk every item and every format element: Skip elements are passed over, and Length
 * elements set the length register on decode or write a value's length on encode. Bits elements go
 * straight through getMasked or setMasked, and the other kinds go to Decoder or Encoder by type
 * number. Any Error is rethrown by Site with the block array id, block number, item and field put
 * in front.
 */
#include "BlockCodec.h"

#include "BitFields.h"
#include "CodecText.h"
#include "PortCodes.h"
#include "core/BlockDefs.h"
#include "core/ErrorLog.h"
#include "platform/Error.h"
#include "platform/Text.h"

#include <cctype>
#include <cstring>

namespace wxa::blocks {

namespace {

using Kind = FormatElement::Kind;

// A type-14 byte b stands for LetterCodes[b - 16], so 16 is C and 21 is H; the encoder stores the
// letter's index plus 16.
constexpr char LetterCodes[] = "CPTAIH";  // type 14: the bytes 16 to 21

// Where a codec failure happened, for the error text.
struct Site {
    int id;
    const core::BlockDefEntry& block;
    int item = -1;
    const RecordFormat* format = nullptr;
    const FormatElement* element = nullptr;

    // Keeps the original error number and puts the location before the description. The item and
    // the field appear only once they have been set.
    [[noreturn]] void rethrow(const Error& e) const {
        QString where = QStringLiteral("BlockArrayID %1 (BlockNo %2)").arg(id).arg(block.blockNo);
        if (item >= 0) where += QStringLiteral(", item %1").arg(item);
        if (format && element) where += QStringLiteral(", field %1").arg(format->describe(*element));
        throw Error(e.number(), QStringLiteral("%1: %2").arg(where, e.description()));
    }
};

Error invalid(const QString& what) {
    return Error(err::InvalidArgument, QStringLiteral("Invalid procedure call or argument (%1)").arg(what));
}

Error mismatch(const QString& what) { return Error(err::TypeMismatch, QStringLiteral("Type mismatch (%1)").arg(what)); }

// Far beyond any PBX block (whose items the link counts in 16 bits).
constexpr qint64 MostBlockBytes = 1 << 24;

void checkBlockSize(const core::BlockDefEntry& b, const RecordFormat& f) {
    // The size is totalItems times the largest of the item's words in bytes, the format's bytes
    // per item, and 1. For example, 8 items of 4 words with a 10-byte format count 80 bytes. A
    // negative item count counts as 0.
    const qint64 bytes = qint64(std::max(b.totalItems, 0)) * std::max<qint64>({qint64(b.itemDataSize) * 2, f.bytesPerItem(b.rightToLeft), 1});
    if (bytes > MostBlockBytes) throw Error(err::Overflow, QStringLiteral("Overflow (a block of %1 bytes)").arg(bytes));
}

void checkValueIndex(qint64 k, qsizetype count) {
    if (k < 0 || k >= count)
        throw subscriptError(QStringLiteral("value %1 of a block of %2 values").arg(k).arg(count));
}

// Two uppercase hexadecimal digits, zero-padded; for example, 10 gives "0A".
QString hexOf(quint8 b) { return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper(); }

class Decoder {
public:
    Decoder(int id, const core::BlockDefEntry& b, QByteArrayView bytes, const PortCodeConversion& ports)
        : id_(id), block_(b), bytes_(bytes), ports_(ports) {}

    // Set by Length elements, by type 3 (its digit count) and by type 8 (its low five bits); read
    // by dial types 1, 5 and 10 and by type 14. It is not reset between items, so an item without
    // its own Length element uses the previous count.
    int length = 0;  // the length register: 0 at the start, kept from item to item

    // A byte field must start on a byte boundary, and all of its bits/8 bytes are bounds-checked
    // before byteField reads them relative to start_.
    QString field(const FormatElement& e, qsizetype itemOffset) {
        if (e.bitAddressed()) return bitField(e, itemOffset);
        if (e.bits == 0) return {};
        if ((e.position - 1) % 8 != 0) throw invalid(QStringLiteral("a byte field off a byte boundary"));
        start_ = itemOffset + (e.position - 1) / 8;
        const qsizetype end = start_ + e.bits / 8;
        if (start_ < 0 || end > bytes_.size())
            throw subscriptError(QStringLiteral("bytes %1 to %2 of a block of %3 bytes").arg(start_).arg(end - 1).arg(bytes_.size()));
        return byteField(e);
    }

private:
    quint8 at(qsizetype i) const { return static_cast<quint8>(bytes_[start_ + i]); }
    int nibble(qsizetype itemOffset, int position) const {
        return int(getMasked(block_.rightToLeft, bytes_, itemOffset, 4, position));
    }

    QString bitField(const FormatElement& e, qsizetype itemOffset) {
        QString v;
        switch (e.type) {
        case 1: case 5: case 10:
            // Dial types read one 4-bit code per digit for min(length, size) digits, and codes
            // without a character are dropped.
            if (length <= 0) return {};
            for (int i = 0; i < std::min<int>(length, e.size); ++i)
                if (const QChar c = digitCodeToChar(nibble(itemOffset, e.position + 4 * i), e.type); !c.isNull()) v += c;
            // Brackets are paired only when the whole number fits the field.
            if (length <= e.size && v.contains(QLatin1Char('['))) fixBrackets(v);
            return v;
        // Type 9 reads codes up to the fill code 15; type 13 does the same but writes each code
        // plus 1, so a stored 0 reads as "1".
        case 9:
            for (int i = 0; i < e.size; ++i) {
                const int code = nibble(itemOffset, e.position + 4 * i);
                if (code == 15) break;
                v += digitCodeToChar(code, 1);
            }
            return v;
        case 12: return QString::number(getMasked(block_.rightToLeft, bytes_, itemOffset, 2, e.position));
        case 13:
            for (int i = 0; i < e.size; ++i) {
                const int code = nibble(itemOffset, e.position + 4 * i);
                if (code == 15) break;
                v += QString::number(code + 1);
            }
            return v;
        }
        return v;
    }

    // The high nibble's digit and, when both is set, the low nibble's digit.
    static QString digits(quint8 b, bool both) {
        QString v(digitCodeToChar(b >> 4, 1));
        if (both) v += digitCodeToChar(b & 15, 1);
        return v;
    }

    QString byteField(const FormatElement& e) {
        const int n = e.size;
        QString v;
        switch (e.type) {
        case 2: case 4: {
            // Block 7 texts follow two header bytes; a text stops at the first 0 byte or after
            // size bytes.
            const int skip = block_.blockNo == 7 ? 2 : 0;  // the "%" count before a text of block 7
            for (int i = 0; i < n && at(skip + i) != 0; ++i) v += charOfTextByte(at(skip + i));
            if (block_.blockNo == 7)
                while (v.endsWith(QLatin1Char(' '))) v.chop(1);
            // In block 112, a text whose first byte maps to character 255 counts as empty.
            if (block_.blockNo == 112 && !v.isEmpty() && v[0].unicode() == 255) v.clear();
            return v;
        }
        case 3: {
            // The low nibble is the digit count and the high nibble is the number-plan pointer.
            // Example: bytes 32 12 give count 2, the pointer text of 3, then "12". A count of 3 or
            // more returns empty but still sets the length register.
            const int count = at(0) & 15;
            length = count;
            if (count >= 3) return {};
            return (text::format00(at(0) >> 4) + digits(at(1), true)).left(2 + count);
        }
        // Example: byte 20 with offset 0 and divisor 2 reads "10".
        case 6: return QString::number((at(0) + e.offset) / e.divisor);
        case 7: return ports_.phyNoToExtnNo({at(0), at(1)}, PortLayout::Port);
        case 8:
            // Bit 7 of the second byte marks a stored number, and its low five bits give the digit
            // count. Example: E3 12 3F reads "12", then "3[", and is cut to the 3 digits "123".
            if (!(at(1) & 0x80)) return {};
            length = at(1) & 0x1F;
            for (int i = 1; i <= n / 2; ++i) {
                v += digits(at(1 + i), true);
                if (2 * i >= length) {
                    v.truncate(length);
                    if (v.contains(QLatin1Char('['))) fixBrackets(v);
                    return v;
                }
            }
            return v;
        // Four bytes, most significant first.
        case 11: return QString::number(quint32(at(0)) << 24 | quint32(at(1)) << 16 | quint32(at(2)) << 8 | at(3));
        case 14:
            // Only the first min(length, size) bytes count, and bytes outside 16 to 21 are
            // skipped.
            for (int i = 0; i < std::min(length, n); ++i)
                if (at(i) >= 16 && at(i) <= 21) v += QLatin1Char(LetterCodes[at(i) - 16]);
            return v;
        case 15:
            // Types 15 and 16 stop at the first 255. Type 15 drops bytes above 15; type 16 writes
            // each byte in decimal.
            for (int i = 0; i < n && at(i) != 255; ++i)
                if (at(i) <= 15) v += digitCodeToChar(at(i), 1);
            return v;
        case 16:
            for (int i = 0; i < n && at(i) != 255; ++i) v += QString::number(at(i));
            return v;
        case 17:
            v = ports_.phyNoToExtnNo({at(0), at(1)}, PortLayout::Port);
            // An "M" follows when the third byte is non-zero; its low digit is left out when it is
            // the fill code 15.
            if (at(2) > 0) v += QLatin1Char('M') + digits(at(2), (at(2) & 15) != 15);
            return v;
        case 18:
            for (int i = 0; i < n; ++i) v += hexOf(at(i));
            // Block array 100 reads an all-F value as empty.
            if (id_ == 100 && v.count(QLatin1Char('F')) == v.size()) v.clear();
            return v;
        case 20: {
            const QString jack = ports_.phyNoToExtnNo({at(0), at(1)}, PortLayout::Jack);
            // An empty jack gives an empty value; otherwise the value is one more than the jack's
            // number.
            return jack.isEmpty() ? QString() : text::format00(numberOf(jack) + 1);
        }
        // A 16-bit value, high byte first, divided by divisor.
        case 21: return QString::number((at(0) * 256 + at(1)) / e.divisor);
        // 255 means empty; any other byte reads as the byte plus 1.
        case 22: return at(0) == 255 ? QString() : text::format00(at(0) + 1);
        }
        return v;
    }

    int id_;
    const core::BlockDefEntry& block_;
    QByteArrayView bytes_;
    const PortCodeConversion& ports_;
    qsizetype start_ = 0;
};

class Encoder {
public:
    // out already holds the whole current item, filled with 0xFF by encode.
    Encoder(int id, const core::BlockDefEntry& b, const PortCodeConversion& ports, QByteArray& out)
        : id_(id), block_(b), ports_(ports), out_(out) {}

    void bits(qint64 value, qsizetype itemOffset, int width, int position) {
        setMasked(block_.rightToLeft, out_, value, itemOffset, width, position);
    }

    // v is value k of the block; the field lies in the item at itemOffset.
    void field(const FormatElement& e, const QString& v, qint64 k, qsizetype itemOffset) {
        if (e.bitAddressed()) return bitField(e, v, k, itemOffset);
        if (e.bits == 0) return;
        if ((e.position - 1) % 8 != 0) throw invalid(QStringLiteral("a byte field off a byte boundary"));
        start_ = itemOffset + (e.position - 1) / 8;
        byteField(e, v);
    }

private:
    void put(qsizetype i, qint64 byte) {
        // out ends at the current item, so a field running past the item raises the subscript
        // error; inRange checks the value against 0 to 255.
        if (start_ + i >= out_.size()) throw subscriptError(QStringLiteral("a byte beyond the item"));
        out_[start_ + i] = static_cast<char>(inRange(byte, 0, 255, "byte"));
    }
    void putPort(qsizetype i, const PortCode& c) {
        put(i, c.b0);
        put(i + 1, c.b1);
    }
    static void fits(const QString& v, int room) {
        // The quoted text is cut to 40 characters.
        if (v.size() > room) throw invalid(QStringLiteral("\"%1\" is longer than its %2 places").arg(v.left(40)).arg(room));
    }

    void bitField(const FormatElement& e, const QString& v, qint64 k, qsizetype itemOffset) {
        switch (e.type) {
        // Each character becomes one 4-bit code. Type 13 accepts only 1 to 9 and stores each less
        // 1, matching the decoder's plus 1.
        case 1: case 5: case 9: case 10: case 13:
            fits(v, e.size);
            for (int i = 0; i < v.size(); ++i) {
                int code = charToDigitCode(v[i]);
                if (e.type == 13) {
                    if (v[i] < QLatin1Char('1') || v[i] > QLatin1Char('9'))
                        throw mismatch(QStringLiteral("\"%1\" is no list of numbers 1 to 9").arg(v));
                    code = v[i].unicode() - u'1';
                }
                bits(code, itemOffset, 4, e.position + 4 * i);
            }
            return;  // the rest of the field keeps the fill code 15
        case 12: {
            // Type 12 ignores v and encodes the value two places earlier: 0 or 1 gives 0, 2 gives
            // 1, and anything higher gives 2. A k below 2 raises the subscript error.
            checkValueIndex(k - 2, block_.values.size());
            const qint64 n = strictNumberOf(block_.values[k - 2]);
            bits(n <= 1 ? 0 : n == 2 ? 1 : 2, itemOffset, 2, e.position);
            return;
        }
        }
    }

    void byteField(const FormatElement& e, const QString& v) {
        const int n = e.size;
        switch (e.type) {
        case 2: case 4: {
            fits(v, n);
            int skip = 0;
            if (block_.blockNo == 7) {
                const qsizetype percents = v.count(QLatin1Char('%'));
                // Block 7's header: the high nibble counts the text's "%" signs (0 when there are
                // more than 15) and the low nibble is 15, followed by a 255 byte.
                put(0, (percents > 15 ? 0 : percents) * 16 + 15);
                put(1, 255);
                skip = 2;
            }
            // Type 2 pads with 0 bytes and type 4 with spaces.
            for (int i = 0; i < n; ++i) put(skip + i, i < v.size() ? textByteOf(v[i]) : e.type == 2 ? 0 : 32);
            return;
        }
        case 3:
            if (v.isEmpty()) return putPort(0, {});
            if (v.size() < 2) throw invalid(QStringLiteral("number slot \"%1\"").arg(v));
            fits(v, 4);
            // Example: "0312" gives pointer 3 and two digits, so bytes 32 then 12; "03" gives 30
            // then 255.
            put(0, inRange(numberOf(v.left(2)), 0, 15, "number-plan pointer") * 16 + v.size() - 2);
            put(1, v.size() == 2 ? 255 : charToDigitCode(v[2]) * 16 + (v.size() > 3 ? charToDigitCode(v[3]) : 15));
            return;
        // Example: "10" with offset 0 and divisor 2 writes 20.
        case 6: return put(0, (numberOf(v) - e.offset) * e.divisor);
        case 7: return putPort(0, ports_.extNoToPhyNo(v, PortLayout::Port));
        case 8:
            // An empty number writes 60, whose bit 7 is clear so it decodes as empty. Otherwise
            // the byte is E0 plus the digit count, at most 31 and at most size. Example: "123"
            // writes FF E3 12 3F.
            put(0, 255);
            if (v.isEmpty()) return put(1, 0x60);  // the digit bytes keep their fill FF
            fits(v, std::min(n, 31));
            put(1, 0xE0 + v.size());
            for (int i = 0; i < v.size(); i += 2)
                put(2 + i / 2, charToDigitCode(v[i]) * 16 + (i + 1 < v.size() ? charToDigitCode(v[i + 1]) : 15));
            return;
        case 11: {
            const qint64 number = inRange(numberOf(v), 0, 0xFFFFFFFFLL, "32-bit number");
            // Most significant byte first.
            for (int i = 0; i < 4; ++i) put(i, (number >> (24 - 8 * i)) & 0xFF);
            return;
        }
        case 14:
            fits(v, n);
            for (int i = 0; i < v.size(); ++i) {
                // Only characters 1 to 127 reach strchr, so a 0 character cannot match the
                // string's terminator.
                const char* letter = v[i].unicode() > 0 && v[i].unicode() < 128 ? strchr(LetterCodes, v[i].toLatin1()) : nullptr;
                if (!letter) throw invalid(QStringLiteral("letter \"%1\"").arg(v[i]));
                put(i, 16 + (letter - LetterCodes));
            }
            return;
        case 15:
            fits(v, n);
            for (int i = 0; i < v.size(); ++i) put(i, charToDigitCode(v[i]));
            return;
        case 16:
            fits(v, n);
            // Each character must be a number on its own, as strictNumberOf judges it.
            for (int i = 0; i < v.size(); ++i) put(i, strictNumberOf(v.mid(i, 1)));
            return;
        case 17: {
            // Text after the first "M" is a suffix of at most two digits; byte 3 is always 255.
            const qsizetype m = v.indexOf(QLatin1Char('M'));
            const QString suffix = m < 0 ? QString() : v.mid(m + 1);
            fits(suffix, 2);
            putPort(0, ports_.extNoToPhyNo(m < 0 ? v : v.left(m), PortLayout::Port));
            put(2, suffix.isEmpty() ? 0 : charToDigitCode(suffix[0]) * 16 + (suffix.size() > 1 ? charToDigitCode(suffix[1]) : 15));
            put(3, 255);
            return;
        }
        case 18:
            // For block array 100, an empty value leaves the item's 0xFF fill in place.
            if (id_ == 100 && v.isEmpty()) return;  // all FF
            // Two hexadecimal digits per byte, so size 2 needs exactly 4 digits.
            if (v.size() != 2 * n) throw mismatch(QStringLiteral("\"%1\" is not %2 hexadecimal digits").arg(v.left(40)).arg(2 * n));
            for (const QChar c : v)
                if (c.unicode() >= 128 || !isxdigit(c.toLatin1())) throw mismatch(QStringLiteral("\"%1\" is not hexadecimal").arg(v.left(40)));
            for (int i = 0; i < n; ++i) put(i, v.mid(2 * i, 2).toUInt(nullptr, 16));
            return;
        case 20:
            // The jack is looked up as "E" followed by one less than the number.
            return putPort(0, v.isEmpty() ? PortCode{}
                                          : ports_.extNoToPhyNo(QLatin1Char('E') + QString::number(numberOf(v) - 1), PortLayout::Jack));
        case 21: {
            // Multiplied by divisor and stored in 16 bits, high byte first.
            const qint64 number = inRange(numberOf(v) * e.divisor, 0, 0xFFFF, "16-bit number");
            put(0, number >> 8);
            put(1, number & 0xFF);
            return;
        }
        // Empty writes 255; 1 to 255 are stored less 1.
        case 22: return put(0, v.isEmpty() ? 255 : inRange(numberOf(v), 1, 255, "number") - 1);
        }
    }

    int id_;
    const core::BlockDefEntry& block_;
    const PortCodeConversion& ports_;
    QByteArray& out_;
    qsizetype start_ = 0;
};

}  // namespace

// Parsed formats are cached by their text. Block 7 has its own cache because its formats are
// parsed with text headers. The reference stays valid while the cache holds its shared pointer.
const RecordFormat& BlockCodec::formatOf(const core::BlockDefEntry& block) {
    const bool headers = block.blockNo == 7;
    auto& cache = headers ? formatsWithTextHeaders_ : formats_;
    auto it = cache.constFind(block.recordFormatDfn);
    if (it == cache.cend())
        it = cache.insert(block.recordFormatDfn,
                          std::make_shared<const RecordFormat>(RecordFormat::parse(block.recordFormatDfn, headers)));
    return **it;
}

void BlockCodec::decode(int blockArrayId, core::BlockDefEntry& block, QByteArrayView bytes) {
    Site site{blockArrayId, block};
    try {
        const RecordFormat& f = formatOf(block);
        site.format = &f;
        checkBlockSize(block, f);
        Decoder decoder(blockArrayId, block, bytes, ports_);
        // Items lie itemDataSize words (2 bytes each) apart. An element's value index is item ×
        // valuesPerItem plus its value number.
        const qsizetype stride = qsizetype(block.itemDataSize) * 2;
        for (site.item = 0; site.item < block.totalItems; ++site.item) {
            const qsizetype offset = site.item * stride;
            const qint64 base = qint64(site.item) * f.valuesPerItem();
            for (const FormatElement& e : f.elements()) {
                site.element = &e;
                if (e.kind == Kind::Skip) continue;
                if (e.kind == Kind::Length) {
                    // A Length element sets only the length register and stores no value.
                    decoder.length = int(getMasked(block.rightToLeft, bytes, offset, e.size, e.position));
                    continue;
                }
                checkValueIndex(base + e.value, block.values.size());
                // A Bits element stores offset plus the raw field.
                block.values[base + e.value] =
                    e.kind == Kind::Bits
                        ? QString::number(e.offset + getMasked(block.rightToLeft, bytes, offset, e.size, e.position))
                        : decoder.field(e, offset);
            }
            site.element = nullptr;
        }
    } catch (const Error& e) {
        site.rethrow(e);
    }
}

QByteArray BlockCodec::encode(int blockArrayId, const core::BlockDefEntry& block) {
    Site site{blockArrayId, block};
    QByteArray out;
    try {
        const RecordFormat& f = formatOf(block);
        site.format = &f;
        checkBlockSize(block, f);
        // Each item takes the format's bytesPerItem bytes, appended as 0xFF before any of its
        // fields are written.
        const int extent = f.bytesPerItem(block.rightToLeft);
        out.reserve(qsizetype(std::max(block.totalItems, 0)) * extent);
        Encoder encoder(blockArrayId, block, ports_, out);
        for (site.item = 0; site.item < block.totalItems; ++site.item) {
            const qsizetype offset = out.size();
            out.append(extent, char(0xFF));  // bits no field sets stay ones
            const qint64 base = qint64(site.item) * f.valuesPerItem();
            for (const FormatElement& e : f.elements()) {
                site.element = &e;
                if (e.kind == Kind::Skip) continue;
                // For a Length element, the value jump places further on is the one whose
                // character count is written.
                const qint64 k = base + e.value + (e.kind == Kind::Length ? e.jump : 0);
                checkValueIndex(k, block.values.size());
                const QString& v = block.values[k];
                // Bits elements store the number less offset, which decode adds back.
                if (e.kind == Kind::Length)
                    encoder.bits(v.size(), offset, e.size, e.position);
                else if (e.kind == Kind::Bits)
                    encoder.bits(numberOf(v) - e.offset, offset, e.size, e.position);
                else
                    encoder.field(e, v, k, offset);
            }
            site.element = nullptr;
        }
    } catch (const Error& e) {
        site.rethrow(e);
    }
    return out;
}

void BlockCodec::readRawDataToDB(core::BlockDefs& blocks, int blockArrayId, QByteArrayView bytes, core::ErrorLog& log) {
    // Runs decode under core::logged, labelled with the routine and the block array id.
    core::logged(log, QStringLiteral("ReadRawDataToDB, %1").arg(blockArrayId),
                 [&] { decode(blockArrayId, blocks.at(blockArrayId), bytes); });
}

QByteArray BlockCodec::writeDBDataToRaw(const core::BlockDefs& blocks, int blockArrayId, core::ErrorLog& log) {
    // Runs encode under core::logged in the same way and hands back its bytes.
    return core::logged(log, QStringLiteral("WriteDBDataToRaw, %1").arg(blockArrayId),
                        [&] { return encode(blockArrayId, blocks.at(blockArrayId)); });
}

}  // namespace wxa::blocks
