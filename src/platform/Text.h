#pragma once

#include <QString>
#include <QtGlobal>

namespace wxa::text {

// The number written at the start of a text: leading blanks are skipped,
// reading stops at the first character that cannot continue the number, and
// a text that does not begin with a number reads as 0. The decimal point is
// always "."; an exponent ("1e3") is read as part of the number.
double val(const QString& s);

// Rounds to the nearest whole number, a half going to the even neighbour
// (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
qint64 roundHalfEven(double v);

// val() taken to the nearest whole number, halves to even.
qint64 wholeVal(const QString& s);

// A whole number written with at least two digits: 5 -> "05", 12 -> "12",
// -3 -> "-03".
QString format00(qint64 v);

// The text before the first NUL character; the empty text when the buffer
// holds none.
QString beforeNul(const QString& buffer);

}  // namespace wxa::text
