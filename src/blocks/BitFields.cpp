/*
 * Reads and writes bit fields inside block items under the two numbering schemes, and converts
 * between dial characters and their 4-bit codes. Getters bounds-check every byte through byteAt.
 * Setters check width and value before touching anything, then grow the output with 0xFF bytes
 * through grownTo and merge the new bits with putBits, so neighbouring bits survive. fixBrackets
 * tidies a decoded dial string afterwards.
 */
#include "BitFields.h"

#include "platform/Error.h"

namespace wxa::blocks {

namespace {

// Every byte read goes through here, so a field reaching past the block raises the subscript error
// instead of reading out of range.
quint8 byteAt(QByteArrayView bytes, qsizetype i) {
    if (i < 0 || i >= bytes.size())
        throw subscriptError(QStringLiteral("byte %1 of a block of %2 bytes").arg(i).arg(bytes.size()));
    return static_cast<quint8>(bytes[i]);
}

// Left-right fields may be 1 to 16 bits wide and right-left fields 1 to 8; width 0 is always
// refused.
void checkWidth(int width, int widest) {
    if (width < 1 || width > widest)
        throw Error(err::InvalidArgument, QStringLiteral("Invalid procedure call or argument (a bit field of %1 bits)").arg(width));
}

// The value must lie in 0 to 2^width - 1; for example, width 3 accepts 0 to 7, and 8 overflows.
void checkValue(qint64 value, int width) {
    if (value < 0)
        throw Error(err::InvalidArgument,
                    QStringLiteral("Invalid procedure call or argument (negative value %1 for a bit field)").arg(value));
    if (value >= (qint64(1) << width))
        throw Error(err::Overflow, QStringLiteral("Overflow (%1 does not fit %2 bits)").arg(value).arg(width));
}

// Makes out hold byte i, appending bytes of all ones.
char& grownTo(QByteArray& out, qsizetype i) {
    if (i < 0) throw subscriptError(QStringLiteral("byte %1").arg(i));
    // Gap bytes are 0xFF, so bits nobody writes read as ones.
    if (out.size() <= i) out.append(i + 1 - out.size(), char(0xFF));
    return out[i];
}

// Keeps the bits of byte outside mask and takes those inside it from bits.
void putBits(char& byte, unsigned bits, unsigned mask) {
    byte = static_cast<char>((static_cast<quint8>(byte) & ~mask) | (bits & mask));
}

}  // namespace

unsigned getMaskedLeftRight(QByteArrayView bytes, qsizetype itemOffset, int width, int position) {
    checkWidth(width, 16);
    // Example: position 7, width 4 gives at = itemOffset and first = 6; since 6 + 4 > 8 the next
    // byte is read too. The word is shifted right by 6, taking the low two bits of the first byte
    // and the top two bits of the second.
    const qsizetype at = itemOffset + (position - 1) / 8;
    const int first = (position - 1) % 8;  // 0 = most significant bit
    if (first + width > 16)
        throw Error(err::InvalidArgument, QStringLiteral("Invalid procedure call or argument (a field of %1 bits at "
                                                         "position %2 spans three bytes)").arg(width).arg(position));
    unsigned word = unsigned(byteAt(bytes, at)) << 8;
    if (first + width > 8) word |= byteAt(bytes, at + 1);
    return (word >> (16 - first - width)) & ((1u << width) - 1);
}

unsigned getMaskedRightLeft(QByteArrayView bytes, qsizetype itemOffset, int width, int position) {
    checkWidth(width, 8);
    const int inWord = (position - 1) % 16;
    // Example: position 1 gives inWord 0, which is bit 0 of the second byte (the word's low byte);
    // position 12 gives inWord 11, which is the first byte shifted right by 3.
    const qsizetype at = itemOffset + 2 * ((position - 1) / 16) + (inWord < 8 ? 1 : 0);
    // Bits beyond the byte read as 0.
    return (unsigned(byteAt(bytes, at)) >> (inWord % 8)) & ((1u << width) - 1);
}

void setMaskedLeftRight(QByteArray& out, qint64 value, qsizetype itemOffset, int width, int position) {
    checkWidth(width, 16);
    checkValue(value, width);
    const qsizetype at = itemOffset + (position - 1) / 8;
    const int first = (position - 1) % 8;
    if (first + width > 16)
        throw Error(err::InvalidArgument, QStringLiteral("Invalid procedure call or argument (a field of %1 bits at "
                                                         "position %2 spans three bytes)").arg(width).arg(position));
    // Builds the field and its mask inside a 16-bit word, then writes the high half to byte at and
    // the low half to at+1 only when the field spills over.
    const unsigned shifted = unsigned(value) << (16 - first - width);
    const unsigned mask = ((1u << width) - 1) << (16 - first - width);
    putBits(grownTo(out, at), shifted >> 8, mask >> 8);
    if (first + width > 8) putBits(grownTo(out, at + 1), shifted & 0xFF, mask & 0xFF);
}

void setMaskedRightLeft(QByteArray& out, qint64 value, qsizetype itemOffset, int width, int position) {
    checkWidth(width, 8);
    const int inWord = (position - 1) % 16;
    const int k = inWord % 8;
    // Bits beyond the byte are not there: the value must fit the rest of it.
    checkValue(value, std::min(width, 8 - k));
    const qsizetype at = itemOffset + 2 * ((position - 1) / 16) + (inWord < 8 ? 1 : 0);
    const qsizetype word = itemOffset + 2 * ((position - 1) / 16);
    grownTo(out, word + 1);  // a word's low byte comes with its high byte
    // The mask is cut to 8 bits, so only the part of the field that lies inside this byte is
    // written.
    putBits(grownTo(out, at), unsigned(value) << k, (((1u << width) - 1) << k) & 0xFF);
}

// Codes 1 to 9 are the digits themselves; unmapped codes give a null QChar.
QChar digitCodeToChar(int code, int variant) {
    switch (code) {
    case 0: return variant == 10 ? QLatin1Char('X') : QLatin1Char('P');
    case 10: return QLatin1Char('0');
    case 11: return QLatin1Char('*');
    case 12: return QLatin1Char('#');
    case 13: return variant == 1 || variant == 8 ? QLatin1Char('F') : variant == 5 ? QLatin1Char('H') : QChar();
    case 14: return QLatin1Char('-');
    case 15: return QLatin1Char('[');
    default: return code >= 1 && code <= 9 ? QChar(u'0' + code) : QChar();
    }
}

// P, X and unknown characters all give 0, and both brackets give 15.
int charToDigitCode(QChar c) {
    switch (c.unicode()) {
    case u'0': return 10;
    case u'*': return 11;
    case u'#': return 12;
    case u'F': case u'H': return 13;
    case u'-': return 14;
    case u'[': case u']': return 15;
    default: return c >= QLatin1Char('1') && c <= QLatin1Char('9') ? c.unicode() - u'0' : 0;
    }
}

// Example: "1[23[4" becomes "1[23]4" and "12[3" becomes empty; the search resumes after each
// closing bracket, so pairs never overlap.
void fixBrackets(QString& text) {
    qsizetype from = 0;
    while (true) {
        const qsizetype open = text.indexOf(QLatin1Char('['), from);
        if (open < 0) return;
        const qsizetype close = text.indexOf(QLatin1Char('['), open + 1);
        if (close < 0) {
            text.clear();
            return;
        }
        text[close] = QLatin1Char(']');
        from = close + 1;
    }
}

}  // namespace wxa::blocks
