#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace wxa::core {
struct BlockDefEntry;
}

namespace wxa::blocks {

// One element of a record format, with where it lies in the item.
struct FormatElement {
    enum class Kind : quint8 {
        Bits,    // "D" www [A a]: a + the w-bit number
        Skip,    // "S" s: s bits passed over, written as ones
        Length,  // "V" w [J m]: the length register
        Field,   // "T" tt suffix: a typed field
    };
    Kind kind = Kind::Skip;
    quint8 type = 0;      // Field: 1..22 (any other number reads and writes nothing)
    quint16 size = 0;     // Bits, Skip, Length: bits; Field: its size n (digits, characters, bytes)
    quint8 offset = 0;    // Bits and type 6: the "A" digit
    quint8 divisor = 1;   // types 6 and 21: the "F" digit
    quint8 jump = 0;      // Length: the "J" digit
    int position = 1;     // first bit in the item, from 1
    int bits = 0;         // bits the element takes in the item
    int value = -1;       // Bits and Field: the value's index within the item; Length: the next value's
    int source = 0;       // where the element starts in the format text
    int sourceLength = 0;

    bool yieldsValue() const { return kind == Kind::Bits || kind == Kind::Field; }
    // Typed fields read with the bit primitives (they follow the block's
    // bit numbering); the others are whole bytes from a byte boundary.
    bool bitAddressed() const;
    bool byteAddressed() const { return kind == Kind::Field && !bitAddressed() && bits > 0; }
};

// A RecordFormatDfn parsed once into the elements of one item, groups
// unrolled, every element placed at its bit position. The decoder and the
// encoder both run over this form.
//
// The language: "R" nn "[" body "]" repeats body nn times (no nesting);
// "T" tt and the type's suffix; "D" www with an optional "A" d; "S" d;
// "V" d with an optional "J" d. Texts of type 2 and 4 carry two bytes more
// in the block whose BlockNo is 7 (textHeaders).
class RecordFormat {
public:
    // Raises the invalid-argument error naming the character for anything
    // outside the language: an unknown element letter, a missing digit or
    // "]", a nested or empty group, a bit field wider than 16 bits, a divisor
    // of 0.
    static RecordFormat parse(const QString& text, bool textHeaders = false);

    const QString& text() const { return text_; }
    const std::vector<FormatElement>& elements() const { return elements_; }
    int valuesPerItem() const { return values_; }
    int bitsPerItem() const { return bits_; }
    // Bytes an item's elements reach into (whole words in RightToLeft).
    int bytesPerItem(bool rightToLeft) const;
    // "T08x06 at character 7" for messages.
    QString describe(const FormatElement& e) const;

private:
    QString text_;
    std::vector<FormatElement> elements_;
    int values_ = 0;
    int bits_ = 0;
};

// The faults of one block definition's layout, one text each; none when the
// row is sound. A block decoded by its record format must yield exactly
// SubItemNo values and ItemDataSize words per item, start every byte
// field on a byte boundary, keep a RightToLeft bit field inside one byte
// and a LeftRight one inside two, and in a RightToLeft block keep bit
// fields and byte fields out of each other's words. Blocks with converters
// of their own are checked against the fixed strides of those converters.
QStringList checkBlockLayout(const core::BlockDefEntry& block);

}  // namespace wxa::blocks
