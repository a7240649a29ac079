// Fields tested against their own content or against other fields of the
// record: absent messages, trunk-group digits, UCD step sequences, message
// lengths, ARS priorities, voice-mail limits and signal combinations, and
// the operator queue. A partner field that is empty, or whose value is no
// number, sets no limit.
#include "ValidationRun.h"
#include "core/Session.h"
#include "platform/Text.h"

namespace wxa::cells::detail {

bool Run::absentMessage() { return checks_.checkAbsMsgPercent(text_); }

// SYSALA, TIERTE, LCCCGRP: each character names a trunk group.
bool Run::trunkGroupDigits() {
    const int groups = s_.sysModel.country.trunkGroupCount;
    for (const QChar c : text_) {
        const int n = c.digitValue();
        if (n < 1 || n > groups) return refuse(warning().text(2831).plain(QString::number(groups)));
    }
    return true;
}

// UTTS01_ to UTTS05_: the steps of a UCD time table. The first step must be
// a message (1-4) before later steps play messages, and after an end, a
// disconnection or an overflow (0, 5, 6) every later step stays at the end.
bool Run::stepSequence() {
    titleId_ = 2832;
    auto step = [this](int c) {
        const QString column = QStringLiteral("UTTS%1_").arg(text::format00(c));
        return listNumber(field_, cell(column));
    };
    const qint64 first = step(1).value_or(0);
    if (first < 1 || first > 4) {
        for (int c = 2; c <= 5; ++c)
            if (const qint64 v = step(c).value_or(0); v > 0 && v < 5) return refuse(2833);
    }
    for (int c = 1; c <= 4; ++c) {
        const std::optional<qint64> v = step(c);
        if (!v || (*v != 0 && *v != 5 && *v != 6)) continue;
        for (int later = c + 1; later <= 5; ++later)
            if (const std::optional<qint64> w = step(later); w && *w != 0)
                return refuse(warning().text(2834).cr().text(2835));
    }
    return true;
}

// TIMOGM1 to TIMOGM4: the four outgoing messages share 64 seconds of
// 16-second units; the longest length (3) takes four units.
bool Run::messageLengths() {
    qint64 units = 0;
    for (int k = 1; k <= 4; ++k) {
        const QString message = QStringLiteral("TIMOGM%1").arg(k);
        const qint64 length = listNumber(message, cell(message)).value_or(0);
        units += length == 3 ? 4 : length;
    }
    return units * 16 <= 64 || refuse(warning().text(2839).cr().text(2840));
}

// ARRP1C to ARRP3M: a priority's carrier or mode is filled only after both
// cells of every priority before it.
bool Run::prioritiesInOrder() {
    if (text_.isEmpty()) return true;
    const int priority = field_.at(4).digitValue();
    for (int k = 1; k < priority; ++k) {
        if (cell(QStringLiteral("ARRP%1C").arg(k)).isEmpty() || cell(QStringLiteral("ARRP%1M").arg(k)).isEmpty()) {
            titleId_ = 2844;
            return refuse(warning().text(2843).plain(QString::number(k)));
        }
    }
    return true;
}

// RESFPL lies at least 4 above RESFSL.
bool Run::limitDistance() {
    const auto first = wholeNumber(cell(QStringLiteral("RESFPL")));
    const auto second = wholeNumber(cell(QStringLiteral("RESFSL")));
    return !first || !second || *first >= *second + 4 || refuse(2845);
}

// SYSOPHU does not exceed SYSOPQ.
bool Run::operatorQueue() {
    const auto queue = wholeNumber(cell(QStringLiteral("SYSOPQ")));
    const auto other = wholeNumber(cell(QStringLiteral("SYSOPHU")));
    return !queue || !other || *other <= *queue || refuse(warning().text(2846).cr().text(2847));
}

// RESRSWLnn, RESRSPAnn, RESRSSBnn: with WL set (2), PA may not be set, nor
// both PA and SB be clear (1). Both sets use the lists of the first.
bool Run::signalCombination() {
    const QString set = field_.right(2);
    auto signal = [&](const char* name) {
        const QString base = QStringLiteral("RESRS") + QLatin1String(name);
        return listNumber(base + QStringLiteral("01"), cell(base + set));
    };
    const auto wl = signal("WL"), pa = signal("PA"), sb = signal("SB");
    return !(wl == 2 && (pa == 2 || (pa == 1 && sb == 1))) || refuse(2849);
}

}  // namespace wxa::cells::detail
