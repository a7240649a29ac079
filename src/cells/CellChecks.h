#pragma once

#include <QString>
#include <optional>

namespace wxa::core {
class Session;
}

namespace wxa::cells {

// The title of the cell validation's messages ("Data Entry Check").
inline constexpr int DataEntryCheckTitle = 2379;

// A time of day as a cell holds it: "h:mm", "hh:mm:ss", "h:mm AM", "h PM"
// (letter case ignored, the blank before the mark optional). The minutes
// since midnight; seconds are dropped. Nothing for a text that is no time.
std::optional<int> minutesOfDay(const QString& text);
// A time written "hh:mm" (time format 1) or "hh:mm AM"/"hh:mm PM" (2).
QString formatTime(int minutes, int timeFormat);

// A whole number or decimal number of the text as a whole ("12", "-3",
// "1.5", ".5", "7."); nothing for any other text, the empty one included.
std::optional<double> numberOf(const QString& text, QChar decimalSep = QLatin1Char('.'));

// A number as the messages write it: "64", "99.99".
QString numberText(double v);

// The small checks the cell validation applies before it accepts a value.
// Each answers true to accept; a refusal has been told in a warning box.
class CellChecks {
public:
    explicit CellChecks(core::Session& s) : s_(s) {}

    // An absent message may hold at most 7 "%" placeholders.
    bool checkAbsMsgPercent(const QString& text) const;

    // A jack typed in row (counted from 1) of a table of rows rows, whose
    // first half takes the jacks of the main cabinet (from the field's
    // MinValue to 16 on the small model, 32 on the large one) and whose
    // second half the jacks 33-64.
    bool checkJackRange(int rows, int row, int jack, int parId, int titleId = DataEntryCheckTitle) const;

    // The number at the start of the text lies within the field's MinValue
    // and MaxValue; the message names the column's caption.
    bool checkMinMaxValue(const QString& text, int parId, const QString& column) const;

    // Dial-string brackets come in pairs and do not nest.
    bool checkBrackets(const QString& text, bool silent) const;

    // ValidTimeData: a time typed in a cell, rewritten in the site's time
    // format. Mode 1 takes whole hours (the minutes become 00), mode 2 needs
    // a time (an empty value is refused with a beep), mode 3 takes a time or
    // nothing; the empty value passes in modes 1 and 3.
    bool validTimeData(QString& value, int mode) const;

private:
    core::Session& s_;
};

}  // namespace wxa::cells
