#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace wxa::blocks {

// Numbers the codec takes from value texts. The number of a text is its
// leading number (leading blanks skipped, 0 when there is none) taken to
// the nearest whole number, halves to even. A number too large to be any
// block value raises the overflow error instead of wrapping.
qint64 numberOf(const QString& value);

// The strict form: the whole text (blanks around it allowed) must be a
// decimal number; anything else, the empty text included, raises the
// type-mismatch error.
qint64 strictNumberOf(const QString& value);

// A number that must lie in lo..hi; outside it raises the overflow error
// naming what the number is for.
qint64 inRange(qint64 n, qint64 lo, qint64 hi, const char* what);

// The PBX's character set: the Windows ANSI code page, except that the PBX
// keeps the four letters a-umlaut, pound, o-umlaut and u-umlaut at 225, 237,
// 239 and 245.
QChar charOfTextByte(quint8 byte);
// The byte of a character; a character the PBX cannot show raises the
// type-mismatch error.
quint8 textByteOf(QChar c);
// Text files of the program (the DDI list) in the Windows ANSI code page,
// the character set of the PBX's names; a character the code page does not
// have is written as "?".
QByteArray ansiBytes(const QString& text);
QString fromAnsiBytes(const QByteArray& bytes);

// Times of day as the forms show them: "hh:mm AM/PM", hour 01 to 12.
struct TimeOfDay {
    int hour12 = 12;  // 1..12
    int minute = 0;
    bool pm = false;
};
// The time of an hour 0..12 (0 and 12 both mean twelve o'clock) and minute
// 0..59 as the PBX keeps them; anything else raises the overflow error.
TimeOfDay timeOfDay(int hour, int minute, bool pm);
QString timeText(const TimeOfDay& t);
// Reads "9:05 PM", "09:05 AM" or a 24-hour "21:05"; the empty text (blanks
// only) gives nothing; any other text raises the type-mismatch error.
std::optional<TimeOfDay> parseTime(const QString& text);

// Two decimal digits as one byte of binary-coded decimal: 12 -> 0x12.
quint8 bcd(int twoDigits);

}  // namespace wxa::blocks
