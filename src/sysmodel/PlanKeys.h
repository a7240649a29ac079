#pragma once

// Small facts about slots and pointer keys that the numbering rules share.

#include "core/NumberMaps.h"
#include "platform/Text.h"

#include <QString>
#include <optional>

namespace wxa::sysmodel {

// Jacks 33-64 of the large model (the slave cabinet) are ports E96-E159; on
// the small model those ports are portable stations.
inline bool isLargeJackPort(int e) { return e >= 96 && e <= 159; }

// The extension jack ports: E0-E63 and, on the large model, E96-E159.
inline bool isJackPort(int e, bool large) { return e < 64 || (large && isLargeJackPort(e)); }

// The ports of the two ISDN cards.
inline bool isIsdnPort(int e) { return (e >= 64 && e <= 95) || (e >= 160 && e <= 191); }

// F0-F7 are the floating numbers; F8 and above the station hunting groups.
inline bool isFloatingNumber(const core::PNKeyParts& slot) { return slot.letter == QLatin1Char('F') && slot.index <= 7; }

// The pointer key of flexible-numbering pointer p: "F05".
inline QString flexPointerKey(int p) { return QLatin1Char('F') + text::format00(p); }

// The flexible pointer (two digits) whose leading digits are value; nothing
// when no flexible-numbering row has them (a quick-dial row's value is no
// pointer).
inline std::optional<QString> flexPointerOfValue(const core::NumberMaps& maps, const QString& value) {
    const QString* key = maps.valueToPointerCol.find(value);
    if (!key || !key->startsWith(QLatin1Char('F'), Qt::CaseInsensitive)) return std::nullopt;
    return key->mid(1);
}

}  // namespace wxa::sysmodel
