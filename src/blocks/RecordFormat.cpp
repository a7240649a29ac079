/*
 * Parses a record-format text into the placed elements of one item, and checks block definitions
 * against that form. Parser walks the text once and unrolls each group, and add gives every
 * element its 1-based bit position and value index from running counters, so each element's place
 * depends on all the elements before it; parse then totals bits and values. checkBlockLayout
 * either checks the fixed strides of blocks with converters of their own, or parses the block's
 * format, compares it with SubItemNo and ItemDataSize, and checks each element's alignment.
 */
#include "RecordFormat.h"

#include "core/BlockDefs.h"
#include "platform/Error.h"

#include <map>

namespace wxa::blocks {

namespace {

// Far beyond any PBX item; keeps a runaway format from eating memory.
constexpr int MostElements = 1 << 16;
constexpr int MostBits = 1 << 20;

using Kind = FormatElement::Kind;

// Types whose "T" tt is followed by a separator and a two-digit size; the others take no suffix,
// or only the "A" or "F" one.
bool sizedType(int t) {
    switch (t) {
    case 1: case 2: case 4: case 5: case 8: case 9: case 10: case 13: case 14: case 15: case 16: case 18: return true;
    default: return false;
    }
}

// Bits a typed field takes, from its type and size: type 8 with size 6 takes 16 + 24 = 40 bits,
// and texts of types 2 and 4 take 16 more with textHeaders.
int fieldBits(int type, int n, bool textHeaders) {
    switch (type) {
    case 1: case 5: case 9: case 10: case 13: return 4 * n;
    case 2: case 4: return 8 * n + (textHeaders ? 16 : 0);
    case 3: case 7: case 20: case 21: return 16;
    case 6: case 22: return 8;
    case 8: return 16 + 4 * n;
    case 11: case 17: return 32;
    case 12: return 2;
    case 14: case 15: case 16: case 18: return 8 * n;
    default: return 0;  // 19 and unknown numbers: an empty value
    }
}

class Parser {
public:
    Parser(const QString& text, bool textHeaders) : text_(text), textHeaders_(textHeaders) {}

    std::vector<FormatElement> run() {
        std::vector<FormatElement> out;
        qsizetype at = 0;
        while (at < text_.size()) {
            // A group is "R", two repeat digits, one more character, then the body up to the next
            // "]", so the body starts at start + 4.
            if (text_[at] == QLatin1Char('R')) {
                const qsizetype start = at;
                const int repeat = digits(at + 1, 2);
                if (start + 3 >= text_.size()) fail(start, QStringLiteral("a group without \"[\""));
                const qsizetype close = text_.indexOf(QLatin1Char(']'), start + 4);
                if (close < 0) fail(start, QStringLiteral("a group without \"]\""));
                std::vector<FormatElement> body;
                end_ = close;  // an element of the body ends before the "]"
                for (qsizetype p = start + 4; p < close;) {
                    if (text_[p] == QLatin1Char('R')) fail(p, QStringLiteral("a group inside a group"));
                    body.push_back(element(p));
                }
                // Restored so that elements after the group may run to the end of the text.
                end_ = text_.size();
                // The body is parsed once and added repeat times, so each copy gets its own
                // position and value indices; a repeat of 00 adds nothing.
                for (int r = 0; r < repeat; ++r)
                    for (const FormatElement& e : body) add(out, e);
                at = close + 1;
            } else {
                add(out, element(at));
            }
        }
        return out;
    }

private:
    [[noreturn]] void fail(qsizetype at, const QString& what) const {
        throw Error(err::InvalidArgument, QStringLiteral("Invalid procedure call or argument (record format \"%1\": %2 "
                                                         "at character %3)").arg(text_.left(80), what).arg(at + 1));
    }

    // Reads count ASCII digits as one number. A digit at or past end_ fails, which inside a group
    // means at the "]"; the unicode check rejects non-ASCII digits that isDigit accepts.
    int digits(qsizetype at, int count) const {
        int n = 0;
        for (int i = 0; i < count; ++i) {
            if (at + i >= end_ || !text_[at + i].isDigit() || text_[at + i].unicode() > 127)
                fail(at + i, QStringLiteral("%1 digit(s) expected").arg(count));
            n = n * 10 + (text_[at + i].unicode() - u'0');
        }
        return n;
    }

    bool next(qsizetype at, char c) const { return at < end_ && text_[at] == QLatin1Char(c); }

    // Reads the element at `at` and moves past it.
    FormatElement element(qsizetype& at) {
        FormatElement e;
        e.source = static_cast<int>(at);
        const QChar letter = text_[at];
        if (letter == QLatin1Char('T')) {
            e.kind = Kind::Field;
            e.type = static_cast<quint8>(digits(at + 1, 2));
            at += 3;
            if (sizedType(e.type)) {
                // After a sized type comes one separator character of any kind, then the two-digit
                // size, as in "T08x06".
                if (at >= end_) fail(at, QStringLiteral("a separator expected"));
                e.size = static_cast<quint16>(digits(at + 1, 2));
                at += 3;
            } else if ((e.type == 6 && next(at, 'A'))) {
                e.offset = static_cast<quint8>(digits(at + 1, 1));
                at += 2;
            } else if ((e.type == 6 || e.type == 21) && next(at, 'F')) {
                e.divisor = static_cast<quint8>(digits(at + 1, 1));
                if (e.divisor == 0) fail(at, QStringLiteral("a divisor of 0"));
                at += 2;
            }
            e.bits = fieldBits(e.type, e.size, textHeaders_);
        } else if (letter == QLatin1Char('D')) {
            e.kind = Kind::Bits;
            // Three digits are read, but only 1 to 16 bits are allowed.
            e.size = static_cast<quint16>(digits(at + 1, 3));
            if (e.size < 1 || e.size > 16) fail(at, QStringLiteral("a bit field of %1 bits").arg(e.size));
            at += 4;
            if (next(at, 'A')) {
                e.offset = static_cast<quint8>(digits(at + 1, 1));
                at += 2;
            }
            e.bits = e.size;
        } else if (letter == QLatin1Char('S')) {
            e.kind = Kind::Skip;
            // A skip of 0 bits is accepted and takes no room.
            e.size = static_cast<quint16>(digits(at + 1, 1));
            at += 2;
            e.bits = e.size;
        } else if (letter == QLatin1Char('V')) {
            e.kind = Kind::Length;
            e.size = static_cast<quint16>(digits(at + 1, 1));
            if (e.size == 0) fail(at, QStringLiteral("a length of 0 bits"));
            at += 2;
            if (next(at, 'J')) {
                e.jump = static_cast<quint8>(digits(at + 1, 1));
                at += 2;
            }
            e.bits = e.size;
        } else {
            fail(at, QStringLiteral("unknown element \"%1\"").arg(letter));
        }
        e.sourceLength = static_cast<int>(at) - e.source;
        return e;
    }

    void add(std::vector<FormatElement>& out, FormatElement e) {
        // Positions count bits from 1: after a D004 and a T08x06, a third element starts at bit 4
        // + 40 + 1 = 45. A Length element takes the index of the next value without using that
        // index up.
        e.position = bits_ + 1;
        e.value = e.kind == Kind::Skip ? -1 : values_;
        if (e.yieldsValue()) ++values_;
        bits_ += e.bits;
        // Checked after counting, so the element that passes a limit is the one named in the
        // error.
        if (out.size() >= MostElements || bits_ > MostBits) fail(e.source, QStringLiteral("an item too long"));
        out.push_back(e);
    }

    const QString& text_;
    bool textHeaders_;
    qsizetype end_ = text_.size();
    int bits_ = 0;
    int values_ = 0;
};

}  // namespace

// Bits, Skip and Length elements are always bit-addressed; typed fields only for the nibble types
// and the two-bit type 12.
bool FormatElement::bitAddressed() const {
    if (kind != Kind::Field) return true;
    switch (type) {
    case 1: case 5: case 9: case 10: case 12: case 13: return true;
    default: return false;
    }
}

RecordFormat RecordFormat::parse(const QString& text, bool textHeaders) {
    RecordFormat f;
    f.text_ = text;
    f.elements_ = Parser(text, textHeaders).run();
    // The totals are recomputed from the elements and equal the parser's running counts.
    for (const FormatElement& e : f.elements_) {
        f.bits_ += e.bits;
        if (e.yieldsValue()) ++f.values_;
    }
    return f;
}

int RecordFormat::bytesPerItem(bool rightToLeft) const {
    // Rounds up to whole bytes, or in RightToLeft to whole 16-bit words: 20 bits give 3 bytes, or
    // 4 in RightToLeft.
    return rightToLeft ? (bits_ + 15) / 16 * 2 : (bits_ + 7) / 8;
}

QString RecordFormat::describe(const FormatElement& e) const {
    return QStringLiteral("%1 at character %2").arg(text_.mid(e.source, e.sourceLength)).arg(e.source + 1);
}

namespace {

// The blocks whose items a converter of its own lays out, and the strides
// that converter fixes.
QStringList checkConverterLayout(const core::BlockDefEntry& b) {
    QStringList faults;
    auto need = [&](bool ok, const QString& what) {
        if (!ok) faults << what;
    };
    // Each converted block must match the stride its converter reads; blocks 254 and 255 have no
    // case here and give no faults.
    const int n = b.blockNo;
    if (n == 9) {
        need(b.subItemNo % 2 == 0 && b.itemDataSize * 2 == b.subItemNo,
             QStringLiteral("the time table has one word per flag and time: ItemDataSize must be SubItemNo / 2"));
        need(b.totalItems == 1, QStringLiteral("the time table is one item"));
    } else if (n == 17) {
        need(b.subItemNo % 6 == 0 && b.itemDataSize * 3 == b.subItemNo,
             QStringLiteral("ARS priorities take two words per six values: SubItemNo a multiple of 6, ItemDataSize "
                            "SubItemNo / 3"));
        need(b.totalItems == 1, QStringLiteral("the ARS priorities are one item"));
    } else if (n == 69) {
        need(b.itemDataSize == 1 && b.subItemNo == 3,
             QStringLiteral("classes of service are one word and three values per item"));
    } else if (n >= 76 && n <= 80) {
        need(b.itemDataSize == b.subItemNo, QStringLiteral("a key block has one word per key: ItemDataSize must be "
                                                           "SubItemNo"));
    } else if (n >= 222 && n <= 229) {
        need(b.itemDataSize == 56 && b.subItemNo == 56,
             QStringLiteral("least-cost-routing times are 56 words and 56 values per item"));
    }
    return faults;
}

bool convertedBlock(qint32 n) {
    return n == 9 || n == 17 || n == 69 || (n >= 76 && n <= 80) || (n >= 222 && n <= 229) || n == 254 || n == 255;
}

}  // namespace

QStringList checkBlockLayout(const core::BlockDefEntry& b) {
    // A row with BlockNo 0 is not checked.
    if (b.blockNo == 0) return {};
    if (convertedBlock(b.blockNo)) return checkConverterLayout(b);

    RecordFormat f;
    try {
        // Block 7 is the one whose type 2 and 4 texts carry the extra two bytes.
        f = RecordFormat::parse(b.recordFormatDfn, b.blockNo == 7);
    } catch (const Error& e) {
        // A format that does not parse gives a single fault, the parse error's text, and nothing
        // else is checked.
        return {e.description()};
    }
    QStringList faults;
    if (f.valuesPerItem() != b.subItemNo)
        faults << QStringLiteral("the format yields %1 values per item, SubItemNo is %2").arg(f.valuesPerItem()).arg(b.subItemNo);
    // Widened to 64 bits so that a large ItemDataSize cannot overflow the product.
    if (f.bitsPerItem() != qint64(b.itemDataSize) * 16)
        faults << QStringLiteral("the format lays out %1 bits per item, ItemDataSize %2 words are %3 bits")
                      .arg(f.bitsPerItem()).arg(b.itemDataSize).arg(qint64(b.itemDataSize) * 16);
    if (b.blockNo == 45 && qint64(b.subItemNo) * b.totalItems < 48)
        faults << QStringLiteral("line ringing needs two lists of 24 flags (48 values)");
    if (b.blockNo == 65 && b.subItemNo < 10)
        faults << QStringLiteral("the serial port settings need values 5 and 9 in every item");

    std::map<int, std::pair<bool, bool>> words;  // word -> (bit elements, byte fields)
    for (const FormatElement& e : f.elements()) {
        // Offset of the element's first bit within its byte, 0 to 7.
        const int start = (e.position - 1) % 8;
        auto fault = [&](const QString& what) { faults << QStringLiteral("%1: %2").arg(f.describe(e), what); };
        if (e.byteAddressed() && start != 0) fault(QStringLiteral("a byte field off a byte boundary"));
        if (e.kind == FormatElement::Kind::Field && e.type == 8 && e.size % 2 != 0)
            fault(QStringLiteral("a dial number of an odd size"));
        if (e.kind == FormatElement::Kind::Field && e.type == 12 && e.value < 2)
            fault(QStringLiteral("a type-12 field takes the value two places before it"));
        // The counted value, at index value + jump, must lie inside the item.
        if (e.kind == FormatElement::Kind::Length && e.value + e.jump >= f.valuesPerItem())
            fault(QStringLiteral("the counted value lies beyond the item"));
        const bool reads = e.kind == FormatElement::Kind::Bits || e.kind == FormatElement::Kind::Length ||
                           (e.kind == FormatElement::Kind::Field && e.bitAddressed());
        if (reads && e.bits > 0) {
            const bool digitField = e.kind == FormatElement::Kind::Field && e.type != 12;
            // In RightToLeft a digit field must start on a nibble boundary and any other bit
            // element must fit in one byte; in LeftRight it may span two bytes, so a D012 at bit 6
            // (start 5, 5 + 12 = 17) fails.
            const int width = digitField ? 4 : e.bits;  // digit fields are read a nibble at a time
            if (b.rightToLeft && (digitField ? (e.position - 1) % 4 != 0 : start + width > 8))
                fault(digitField ? QStringLiteral("a digit crosses a byte") : QStringLiteral("a RightToLeft field crosses a byte"));
            else if (!b.rightToLeft && start + width > 16)
                fault(QStringLiteral("a LeftRight field spans more than two bytes"));
        }
        // Marks each 16-bit word a RightToLeft element touches, from its first bit to its last: an
        // element at bit 9 with 16 bits marks words 0 and 1. Skips and empty elements mark none.
        if (b.rightToLeft && e.bits > 0 && e.kind != FormatElement::Kind::Skip)
            for (int w = (e.position - 1) / 16; w <= (e.position + e.bits - 2) / 16; ++w)
                (reads ? words[w].first : words[w].second) = true;
    }
    // Each word marked by both kinds gives one fault.
    for (const auto& [w, kinds] : words)
        if (kinds.first && kinds.second)
            faults << QStringLiteral("word %1 holds both bit fields and byte fields in a RightToLeft block").arg(w);
    return faults;
}

}  // namespace wxa::blocks
