// Fields that hold a time of day: required times, start and finish pairs,
// the ascending zone times of ARS and the ascending band times of the
// least-cost routing. A partner cell that holds no time sets no limit.
#include "ValidationRun.h"
#include "platform/Text.h"

namespace wxa::cells::detail {

bool Run::requiredTime() { return timeData(2); }

// LBTLST/LBTLFT and LBTBST/LBTBFT: the start may not be later than the finish.
bool Run::startAndFinish() {
    if (!timeData(2)) return false;
    const bool isStart = field_.endsWith(QLatin1String("ST"));
    const QString partner = field_.left(field_.size() - 2) + (isStart ? QStringLiteral("FT") : QStringLiteral("ST"));
    const std::optional<int> mine = minutesOfDay(text_), other = minutesOfDay(grid_.value(partner));
    if (!mine || !other) return true;
    const int start = isStart ? *mine : *other, finish = isStart ? *other : *mine;
    return finish >= start || refuse(2830);
}

// ARTZNA to ARTZND: the filled zone times ascend strictly from A to D.
bool Run::zoneTimes() {
    if (!timeData(1)) return false;
    QStringList zones;
    for (const char z : {'A', 'B', 'C', 'D'}) zones << QStringLiteral("ARTZN") + QLatin1Char(z);
    return ascendingTimes(zones, 2841, 2842);
}

// LCnPmT01_ to LCnPmT04_ (and LCTCmT01_ to LCTCmT04_): the filled band
// times of one plan ascend strictly.
bool Run::lcrTimes() {
    if (!timeData(3)) return false;
    const QString stem = field_.left(field_.size() - 3);
    QStringList bands;
    for (int b = 1; b <= 4; ++b) bands << stem + text::format00(b) + QLatin1Char('_');
    return ascendingTimes(bands, 2850, 2851);
}

bool Run::ascendingTimes(const QStringList& sequence, int laterRefusal, int earlierRefusal) {
    if (text_.isEmpty()) return true;
    const int mine = *minutesOfDay(text_);
    const qsizetype at = sequence.indexOf(field_);
    for (qsizetype i = at + 1; i < sequence.size(); ++i)
        if (const auto other = minutesOfDay(grid_.value(sequence[i])); other && *other <= mine)
            return refuse(laterRefusal);
    for (qsizetype i = 0; i < at; ++i)
        if (const auto other = minutesOfDay(grid_.value(sequence[i])); other && *other >= mine)
            return refuse(earlierRefusal);
    return true;
}

}  // namespace wxa::cells::detail
