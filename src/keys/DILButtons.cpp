#include "DILButtons.h"

#include "core/ErrorLog.h"
#include "core/LangTable.h"

namespace wxa::keys {

namespace {

struct ModeTexts {
    const char* key;
    int caption, tip, label;
};
// In the order of the caption and tool-tip tables; AI rings as I and ANR as NR.
constexpr ModeTexts Modes[] = {
    {"D", 2767, 2778, 2790},   {"I", 2768, 2779, 2791},   {"1R", 2769, 2780, 2792},  {"2R", 2770, 2781, 2793},
    {"3R", 2771, 2782, 2794},  {"4R", 2772, 2783, 2795},  {"6R", 2773, 2784, 2796},  {"8R", 2774, 2785, 2797},
    {"NR", 2027, 2786, 2798},  {"AI", 2775, 2787, 2791},  {"ANR", 2776, 2788, 2798}, {"CC", 2777, 2789, 2799},
};
// The order of the label table.
constexpr const char* LabelOrder[] = {"D", "I", "AI", "1R", "2R", "3R", "4R", "6R", "8R", "NR", "ANR", "CC"};

}  // namespace

void DILButtons::initialiseDILButtons(const core::LangTable& lang, core::ErrorLog& log) {
    core::logged(log, QStringLiteral("InitialiseDILButtons"), [&] {
        captionCol.clear();
        tipCol.clear();
        labelCol.clear();
        for (const ModeTexts& m : Modes) captionCol.add(QLatin1String(m.key), lang.text(m.caption));
        for (const ModeTexts& m : Modes) tipCol.add(QLatin1String(m.key), lang.text(m.tip));
        for (const char* key : LabelOrder)
            for (const ModeTexts& m : Modes)
                if (qstrcmp(m.key, key) == 0) labelCol.add(QLatin1String(key), lang.text(m.label));
    });
}

}  // namespace wxa::keys
