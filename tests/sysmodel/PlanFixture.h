#pragma once

// Helpers of the number-plan tests: a session whose language texts read
// "[resid]", so that a message shows which texts it was built of, and short
// ways to give pointers leading digits and slots numbers.

#include "TestEnv.h"
#include "sysmodel/NumberPlan.h"

#include <QFile>
#include <QStringList>

namespace wxa::test {

// Texts 0-3999 as "[n]".
inline void numberedTexts(core::Session& s) {
    QVector<QString> texts(4000);
    for (int i = 0; i < texts.size(); ++i) texts[i] = QStringLiteral("[%1]").arg(i);
    s.lang.setTexts(texts);
}

// Pointer key -> leading digits, as the feature-number rule records them.
inline void setDigits(core::NumberMaps& maps, const QString& pointer, const QString& digits) {
    maps.updateValueToPointer(digits, pointer);
    maps.updatePointerToValue(digits, pointer);
}

// "E64=0012": slot E64 owns raw number 0012.
inline void own(core::NumberMaps& maps, const QString& ownership) {
    const QString pn = ownership.section(QLatin1Char('='), 0, 0);
    const QString raw = ownership.section(QLatin1Char('='), 1);
    if (pn.startsWith(QLatin1Char('E')))
        maps.updateExtnPortNumber(raw, pn.mid(1).toInt());
    else
        maps.updatePNNumber(raw, pn);
}

inline void own(core::NumberMaps& maps, const QStringList& ownerships) {
    for (const QString& o : ownerships) own(maps, o);
}

// What the session's error log holds.
inline QByteArray logText(const core::Session& s) {
    QFile f(s.log.logPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The text of the last message shown ("" when none).
inline QString lastMessage(const ScriptedPrompts& prompts) {
    return prompts.shown.isEmpty() ? QString() : prompts.shown.last().message.text;
}

}  // namespace wxa::test
