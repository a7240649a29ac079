#include "Text.h"

#include <QByteArray>

#include <cmath>
#include <limits>

namespace wxa::text {

double val(const QString& s) {
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n && (s[i] == QLatin1Char(' ') || s[i] == QLatin1Char('\t'))) ++i;

    QByteArray number;
    if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) number += char(s[i++].toLatin1());
    bool digits = false;
    while (i < n && s[i].isDigit() && s[i].unicode() < 128) { number += char(s[i++].toLatin1()); digits = true; }
    if (i < n && s[i] == QLatin1Char('.')) {
        number += '.';
        ++i;
        while (i < n && s[i].unicode() < 128 && s[i].isDigit()) { number += char(s[i++].toLatin1()); digits = true; }
    }
    if (!digits) return 0.0;
    if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        QByteArray exponent = "e";
        if (j < n && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-'))) exponent += char(s[j++].toLatin1());
        bool expDigits = false;
        while (j < n && s[j].unicode() < 128 && s[j].isDigit()) { exponent += char(s[j++].toLatin1()); expDigits = true; }
        if (expDigits) number += exponent;
    }
    return number.toDouble();  // not strtod: that reads the decimal point of the user's locale
}

qint64 roundHalfEven(double v) {
    // A number beyond the whole numbers there are (a long digit string read
    // as a number) stays beyond every range a caller checks against.
    constexpr double Limit = 9.2e18;
    if (std::isnan(v)) return 0;
    if (v >= Limit) return std::numeric_limits<qint64>::max();
    if (v <= -Limit) return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(std::nearbyint(v));  // the default rounding mode is to nearest, ties to even
}

qint64 wholeVal(const QString& s) { return roundHalfEven(val(s)); }

QString format00(qint64 v) {
    const QString digits = QString::number(v < 0 ? -v : v).rightJustified(2, QLatin1Char('0'));
    return v < 0 ? QLatin1Char('-') + digits : digits;
}

QString beforeNul(const QString& buffer) {
    const qsizetype pos = buffer.indexOf(QChar(0));
    return pos < 0 ? QString() : buffer.left(pos);
}

}  // namespace wxa::text
