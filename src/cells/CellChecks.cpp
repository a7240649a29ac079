/*
 * Parses, formats and range-checks values typed into grid cells. minutesOfDay and formatTime turn
 * a typed time into minutes since midnight and back, numberOf reads a whole-text number with a
 * chosen decimal separator, and numberText writes limits into messages. CellChecks reads field
 * definitions, the site model and the language from the session it holds, and shows each refusal
 * through the session's prompts before answering false.
 */
#include "CellChecks.h"

#include "core/FieldWords.h"
#include "core/Messages.h"
#include "core/Session.h"
#include "platform/Text.h"

#include <QRegularExpression>

namespace wxa::cells {

using core::Msg;

std::optional<int> minutesOfDay(const QString& text) {
    // Compiled once on first use. Captures 1-3 are hour, minutes and seconds, and capture 4 is the
    // mark; any other character in the text makes the match fail.
    static const QRegularExpression time(
        QStringLiteral("^\\s*(\\d{1,2})(?::(\\d{1,2})(?::(\\d{1,2}))?)?\\s*(AM|PM|A|P)?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = time.match(text);
    if (!m.hasMatch()) return std::nullopt;
    int hour = m.captured(1).toInt();
    const bool hasMinutes = m.hasCaptured(2);
    const int minute = hasMinutes ? m.captured(2).toInt() : 0;
    const int second = m.hasCaptured(3) ? m.captured(3).toInt() : 0;
    const QString mark = m.captured(4).toUpper();
    if (minute > 59 || second > 59) return std::nullopt;
    // Without a mark the hour must be 0-23 and minutes must be present, so "5" is refused while
    // "5:00" gives 300.
    if (mark.isEmpty()) {
        if (!hasMinutes || hour > 23) return std::nullopt;  // a bare number is no time
    } else {
        if (hour > 12) return std::nullopt;
        // 12 counts as 0 before the PM shift: "12:15 AM" gives 15, "12:15 PM" gives 735, and "1:30
        // PM" becomes hour 13 and gives 810.
        if (hour == 12) hour = 0;
        if (mark.startsWith(QLatin1Char('P'))) hour += 12;
    }
    return hour * 60 + minute;
}

QString formatTime(int minutes, int timeFormat) {
    const int hour = minutes / 60;
    const QString mm = text::format00(minutes % 60);
    // Any format other than 2 writes the 24-hour form, so 810 gives "13:30".
    if (timeFormat != 2) return text::format00(hour) + QLatin1Char(':') + mm;
    // Hours 0 and 12 both show as 12: 15 gives "12:15 AM", and 810 gives "01:30 PM".
    const int h12 = hour % 12 == 0 ? 12 : hour % 12;
    return text::format00(h12) + QLatin1Char(':') + mm + (hour < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM"));
}

std::optional<double> numberOf(const QString& text, QChar decimalSep) {
    const QString t = text.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) ++i;
    bool digits = false, separator = false;
    for (; i < t.size(); ++i) {
        // Only ASCII digits count. The separator may appear once, so "1.2.3" is refused, and a
        // second sign falls through to the refusal.
        if (t[i].isDigit() && t[i].unicode() < 128) digits = true;
        else if (t[i] == decimalSep && !separator) separator = true;
        else return std::nullopt;
    }
    // A sign or a separator alone has no digits and gives nothing. The separator becomes '.'
    // before text::val reads the text, so "1,5" with ',' gives 1.5.
    if (!digits) return std::nullopt;
    return text::val(QString(t).replace(decimalSep, QLatin1Char('.')));
}

QString numberText(double v) { return QString::number(v, 'g', 15); }

bool CellChecks::checkAbsMsgPercent(const QString& text) const {
    if (text.count(QLatin1Char('%')) <= 7) return true;
    s_.prompts.message(Msg(s_.lang).warning().text(422).plain(text).text(2810).title(2811).build());
    return false;
}

bool CellChecks::checkJackRange(int rows, int row, int jack, int parId, int titleId) const {
    const double minValue = s_.fieldDefs.at(parId).minValue;
    // With 8 rows, rows 1-4 form the first half and rows 5-8 the second, because only row > 4
    // counts as the second half.
    const int half = rows / 2;
    Msg refusal(s_.lang);
    refusal.warning().text(2815).title(titleId);
    if (row > half) {
        if (jack >= minValue && jack >= 33 && jack <= 64) return true;
        refusal.plain(QStringLiteral(" 33 - 64"));
    } else {
        // A site.system of 1 caps the first half at 16 and any other value at 32. The refusal
        // names MinValue in two digits together with that cap.
        const int top = s_.site.system == 1 ? 16 : 32;
        if (jack >= minValue && jack <= top) return true;
        const QString lowest = text::format00(static_cast<qint64>(minValue));
        refusal.plain(QLatin1Char(' ') + lowest + QStringLiteral(" - %1").arg(top));
    }
    s_.prompts.message(refusal.build());
    return false;
}

bool CellChecks::checkMinMaxValue(const QString& text, int parId, const QString& column) const {
    const core::FieldDefEntry& def = s_.fieldDefs.at(parId);
    const double v = text::val(text);
    if (v >= def.minValue && v <= def.maxValue) return true;
    const QString caption = core::getColCaption(s_, parId, column, true).value_or(QString());
    s_.prompts.message(Msg(s_.lang)
                           .warning()
                           .text(2816)
                           .plain(caption)
                           .text(2817)
                           .plain(numberText(def.minValue) + QStringLiteral(" - ") + numberText(def.maxValue) +
                                  QStringLiteral("}."))
                           .title(DataEntryCheckTitle)
                           .build());
    return false;
}

bool CellChecks::checkBrackets(const QString& text, bool silent) const {
    int depth = 0;
    bool valid = true;
    for (const QChar c : text) {
        // Depth may only reach 1. A second '[' before its ']', or a ']' with no open '[', stops
        // the scan at once: "[1][2]" passes, while "[[1]]" and "]1[" fail.
        if (c == QLatin1Char('[')) valid = ++depth <= 1;
        else if (c == QLatin1Char(']')) valid = --depth >= 0;
        if (!valid) break;
    }
    // An unclosed '[' leaves depth at 1 and is refused as well. silent suppresses only the
    // message, not the refusal.
    if (valid && depth == 0) return true;
    if (!silent) s_.prompts.message(Msg(s_.lang).warning().text(2818).title(2819).build());
    return false;
}

bool CellChecks::validTimeData(QString& value, int mode) const {
    constexpr int title = 2820;
    if (value.isEmpty()) {
        if (mode != 2) return true;
        s_.prompts.beep();
        s_.prompts.message(Msg(s_.lang).warning().text(2821).title(title).build());
        return false;
    }
    const std::optional<int> minutes = minutesOfDay(value);
    if (!minutes) {
        s_.prompts.message(Msg(s_.lang).warning().text(2822).title(title).build());
        return false;
    }
    const int timeFormat = s_.sysModel.country.timeFormat;
    // Mode 1 cuts the time to the whole hour: "9:45" gives 585 minutes, which becomes 540 and is
    // written "09:00". Any other mode accepts the time but leaves the typed text as it stands.
    if (mode == 1) value = formatTime(*minutes / 60 * 60, timeFormat);
    else if (mode == 2 || mode == 3) value = formatTime(*minutes, timeFormat);
    return true;
}

}  // namespace wxa::cells
