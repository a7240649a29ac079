#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>

namespace wxa::blocks {

// Bit fields inside one item of a block. Positions count from 1 and are
// relative to the item that starts at itemOffset. Two numbering schemes:
//   LeftRight: position 1 is the most significant bit of the item's first
//     byte; a field of 1..16 bits may run on into the next byte.
//   RightToLeft: word-based; position 1 is the least significant bit of the
//     item's first word, whose low byte is the second byte in memory; a
//     field of 1..8 bits lies inside one byte.
// Reads outside the bytes raise the subscript error; a field that breaks its
// scheme's span raises the invalid-argument error.
unsigned getMaskedLeftRight(QByteArrayView bytes, qsizetype itemOffset, int width, int position);
unsigned getMaskedRightLeft(QByteArrayView bytes, qsizetype itemOffset, int width, int position);
inline unsigned getMasked(bool rightToLeft, QByteArrayView bytes, qsizetype itemOffset, int width, int position) {
    return rightToLeft ? getMaskedRightLeft(bytes, itemOffset, width, position)
                       : getMaskedLeftRight(bytes, itemOffset, width, position);
}

// Writes value into the field, growing out with bytes of all ones as far as
// the field needs; the other bits of the bytes are kept. A value that does
// not fit the field's width raises the overflow error and a negative one the
// invalid-argument error; out is then unchanged.
void setMaskedLeftRight(QByteArray& out, qint64 value, qsizetype itemOffset, int width, int position);
void setMaskedRightLeft(QByteArray& out, qint64 value, qsizetype itemOffset, int width, int position);
inline void setMasked(bool rightToLeft, QByteArray& out, qint64 value, qsizetype itemOffset, int width, int position) {
    rightToLeft ? setMaskedRightLeft(out, value, itemOffset, width, position)
                : setMaskedLeftRight(out, value, itemOffset, width, position);
}

// Dial-digit codes. The variant is the field type that asks (1, 5 or 10;
// 1 for every other digit field): code 0 is "X" in variant 10 and "P"
// otherwise, code 13 "F" in variants 1 and 8, "H" in variant 5 and nothing
// in the others. A null QChar means no character.
QChar digitCodeToChar(int code, int variant);
// The code of a dial character: P and X 0, 1-9, "0" 10, * 11, # 12, F and H
// 13, - 14, [ and ] 15; any other character 0.
int charToDigitCode(QChar c);

// Pairs the brackets of a decoded dial string, in which code 15 always reads
// as "[": every second "[" becomes "]"; an opening bracket left without a
// partner empties the whole text.
void fixBrackets(QString& text);

}  // namespace wxa::blocks
