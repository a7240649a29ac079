/*
 * Turns value texts into whole numbers with overflow and range checks, maps single bytes between
 * the PBX's character set and Unicode, and reads and writes the times of day the forms show. The
 * number functions feed the block converters, and their errors carry the offending text, cut to 40
 * characters. The text-byte pair and the ANSI pair share one code-page table but differ in how
 * they treat the PBX's four letter places and characters they cannot map.
 */
#include "CodecText.h"

#include "platform/Error.h"
#include "platform/Text.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cmath>

namespace wxa::blocks {

namespace {

// Larger than any value a block field holds (32 bits) and still exact in a double.
constexpr double NumberLimit = 9007199254740992.0;  // 2^53

// Non-finite results and magnitudes of 2^53 or more raise overflow instead of being cast; the rest
// round halves to even, so 2.5 gives 2 and 3.5 gives 4.
qint64 checkedWhole(double d, const QString& value) {
    if (!std::isfinite(d) || std::fabs(d) >= NumberLimit)
        throw Error(err::Overflow, QStringLiteral("Overflow (\"%1\" is no block value)").arg(value.left(40)));
    return text::roundHalfEven(d);
}

// Code points of the Windows ANSI code page for the bytes 0x80..0x9F; the
// five unassigned bytes keep their own code.
constexpr std::array<char16_t, 32> AnsiHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The PBX's own places of four letters, and the ANSI codes they stand for.
constexpr std::array<std::pair<quint8, quint8>, 4> PbxLetters = {
    std::pair<quint8, quint8>{225, 228}, {237, 163}, {239, 246}, {245, 252}};

}  // namespace

qint64 numberOf(const QString& value) { return checkedWhole(text::val(value), value); }

qint64 strictNumberOf(const QString& value) {
    // Accepts "12", " -3.5 ", ".5" and "7."; rejects "", "1e3" and "0x10", so only plain decimals
    // reach numberOf.
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)\\s*$"));
    if (!number.match(value).hasMatch())
        throw Error(err::TypeMismatch, QStringLiteral("Type mismatch (\"%1\" is not a number)").arg(value.left(40)));
    return numberOf(value);
}

qint64 inRange(qint64 n, qint64 lo, qint64 hi, const char* what) {
    if (n < lo || n > hi)
        throw Error(err::Overflow,
                    QStringLiteral("Overflow (%1 %2 is outside %3..%4)").arg(QLatin1String(what)).arg(n).arg(lo).arg(hi));
    return n;
}

QChar charOfTextByte(quint8 byte) {
    // The four PBX places are checked first, so byte 225 reads as U+00E4 rather than its Latin-1
    // letter; bytes 0x80-0x9F go through the table and any other byte is its own code point.
    for (const auto& [pbx, ansi] : PbxLetters)
        if (byte == pbx) return QChar(ansi);
    if (byte >= 0x80 && byte <= 0x9F) return QChar(AnsiHigh[byte - 0x80]);
    return QChar(byte);
}

quint8 textByteOf(QChar c) {
    const char16_t u = c.unicode();
    // The same four letters are looked up first, so U+00E4 is written as 225, not 228; a table hit
    // at index i gives byte 0x80 + i, so U+20AC gives 0x80.
    for (const auto& [pbx, ansi] : PbxLetters)
        if (u == ansi) return pbx;
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<quint8>(u);
    for (size_t i = 0; i < AnsiHigh.size(); ++i)
        if (AnsiHigh[i] == u) return static_cast<quint8>(0x80 + i);
    throw Error(err::TypeMismatch, QStringLiteral("Type mismatch (the PBX has no character U+%1)")
                                       .arg(u, 4, 16, QLatin1Char('0')));
}

QByteArray ansiBytes(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // The PBX letter places are not used here, and a character outside the code page becomes
        // '?' instead of raising an error.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            bytes.append(static_cast<char>(u));
            continue;
        }
        const auto high = std::find(AnsiHigh.begin(), AnsiHigh.end(), u);
        bytes.append(high == AnsiHigh.end() ? '?' : static_cast<char>(0x80 + (high - AnsiHigh.begin())));
    }
    return bytes;
}

QString fromAnsiBytes(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    for (const char b : bytes) {
        const auto u = static_cast<quint8>(b);
        text.append(u >= 0x80 && u <= 0x9F ? QChar(AnsiHigh[u - 0x80]) : QChar(u));
    }
    return text;
}

TimeOfDay timeOfDay(int hour, int minute, bool pm) {
    inRange(hour, 0, 12, "hour");
    inRange(minute, 0, 59, "minute");
    // Hour 0 becomes 12, so hours 0 and 12 with the same pm flag give the same time.
    return {hour == 0 ? 12 : hour, minute, pm};
}

QString timeText(const TimeOfDay& t) {
    return QStringLiteral("%1:%2 %3")
        .arg(t.hour12, 2, 10, QLatin1Char('0'))
        .arg(t.minute, 2, 10, QLatin1Char('0'))
        .arg(t.pm ? QStringLiteral("PM") : QStringLiteral("AM"));
}

std::optional<TimeOfDay> parseTime(const QString& text) {
    if (text.trimmed().isEmpty()) return std::nullopt;
    static const QRegularExpression time(QStringLiteral("^\\s*(\\d{1,2}):(\\d{2})\\s*(AM|PM|am|pm)?\\s*$"));
    const QRegularExpressionMatch m = time.match(text);
    // A failed match sets hour to -1, so the one check below raises the error for it as well.
    const int hour = m.hasMatch() ? m.captured(1).toInt() : -1;
    const int minute = m.hasMatch() ? m.captured(2).toInt() : -1;
    const QString half = m.captured(3).toUpper();
    const bool twelveHour = !half.isEmpty();
    // Only "AM", "PM", "am" and "pm" match, so "Pm" fails; with them the hour must be 1..12,
    // without them 0..23.
    if (hour < 0 || minute > 59 || (twelveHour ? hour < 1 || hour > 12 : hour > 23))
        throw Error(err::TypeMismatch, QStringLiteral("Type mismatch (\"%1\" is no time of day)").arg(text.left(40)));
    if (twelveHour) return TimeOfDay{hour, minute, half == QLatin1String("PM")};
    // A 24-hour time maps to twelve-hour form: 21 gives 9 PM, 0 gives 12 AM, 12 gives 12 PM.
    return TimeOfDay{hour % 12 == 0 ? 12 : hour % 12, minute, hour >= 12};
}

// Each decimal digit takes one nibble: 59 gives 0x59; no range check is made.
quint8 bcd(int twoDigits) { return static_cast<quint8>((twoDigits / 10) * 16 + twoDigits % 10); }

}  // namespace wxa::blocks
