/*
 * Splits key values into function code and parameter, builds the language-dependent function
 * catalogue from a fixed table, and decides which codes each kind of key editor offers on its
 * toolbar. The catalogue is added in table order to the name and description collections, while a
 * separate list fixes the display order that the toolbars use.
 */
#include "FlexButtons.h"

#include "core/ErrorLog.h"
#include "core/LangTable.h"
#include "core/Session.h"

namespace wxa::keys {

QString keyCode(const QString& value) {
    // "2305X" gives "2305" and "01E12" gives "01"; a value shorter than the code gives what there
    // is, and an empty value gives an empty code.
    return value.left(value.startsWith(QLatin1String("23")) ? 4 : 2);
}

// The code's own length decides the cut: "01E12" gives "E12", and "0212*3" gives "12*3".
QString keyParameter(const QString& value) { return value.mid(keyCode(value).size()); }

namespace {

struct CatalogueRow {
    const char* code;
    int name;         // RESID of the short name; 0: the empty name
    int description;  // RESID of the description; 0: the name's text
};

// In the order the catalogue adds them.
constexpr std::array<CatalogueRow, KeyCodeCount> Catalogue{{
    {"00", 2707, 2708}, {"01", 2441, 2709}, {"02", 2710, 2711}, {"03", 2712, 222},   {"04", 2715, 2716},
    {"05", 2717, 0},    {"06", 2718, 218},  {"07", 2719, 332},  {"08", 2720, 2721},  {"09", 2722, 2723},
    {"10", 2724, 2725}, {"11", 2726, 2727}, {"12", 237, 2728},  {"13", 2729, 0},     {"14", 2730, 2731},
    {"15", 2732, 2733}, {"16", 2734, 2735}, {"17", 2736, 2737}, {"18", 2738, 2739},  {"19", 2740, 2741},
    {"20", 2742, 2743}, {"21", 2423, 2744}, {"22", 2745, 2746}, {"2300", 2747, 225}, {"2301", 2748, 226},
    {"2308", 244, 1807}, {"2309", 245, 1808}, {"2307", 2749, 2750}, {"2302", 2751, 277}, {"2304", 2752, 2753},
    {"2303", 2754, 2755}, {"2305", 2756, 2757}, {"2310", 2758, 1811}, {"2311", 2759, 2760}, {"24", 2761, 2762},
    {"25", 2763, 0},    {"99", 0, 2764},    {"98", 2765, 2766},
}};

constexpr std::array<const char*, KeyCodeCount> DisplayOrder{
    "00", "07", "08", "01", "10", "13", "14", "15", "20", "02", "22", "19", "12", "18", "25", "99", "98", "03", "24",
    "04", "05", "06", "09", "11", "21", "16", "17", "2300", "2301", "2308", "2309", "2307", "2302", "2304", "2303",
    "2305", "2310", "2311"};

}  // namespace

void FlexButtons::initialiseFlexButtons(const core::LangTable& lang, core::ErrorLog& log) {
    core::logged(log, QStringLiteral("InitialiseFlexButtons"), [&] {
        // Both collections are cleared first, so a rebuild after a language switch never adds a
        // code twice.
        keyNameCol.clear();
        keyDescCol.clear();
        for (const CatalogueRow& row : Catalogue) {
            const QString code = QLatin1String(row.code);
            // A zero name gives an empty name, and a zero description falls back to the name; code
            // "05", for example, uses its name as its description.
            const QString name = row.name ? lang.text(row.name) : QString();
            keyNameCol.add(code, name);
            keyDescCol.add(code, row.description ? lang.text(row.description) : name);
        }
        for (size_t i = 0; i < DisplayOrder.size(); ++i) keyCodeOrder[i] = QLatin1String(DisplayOrder[i]);
        // The counter rises only when the whole build has got through.
        ++rebuilds;
    });
}

bool includeToTbar(core::Session& s, const QString& code, int kind) {
    return core::logged(s.log, QStringLiteral("IncludetoTbar"), [&] {
        if (kind == StationKeys || kind == PortableKeys) {
            bool numeric = false;
            const int value = code.toInt(&numeric);
            // A numeric code of 10 or less is always offered, such as "05"; "2300" parses to 2300,
            // so it goes on to the set test with its first two characters, "23".
            if (numeric && value <= 10) return true;
            const QString first = code.left(2);
            return kind == StationKeys ? !s.stationKeyExclCol.contains(first) : s.psKeyCodesCol.contains(first);
        }
        if (kind == ConsoleKeys) {
            static const QStringList refused{"00", "07", "08", "12", "13", "18", "24", "25"};
            static const QStringList offered{"01", "02", "03", "04", "05", "06", "09", "10", "11", "14",
                                             "15", "16", "17", "19", "20", "21", "22", "98", "99"};
            if (refused.contains(code)) return false;
            if (offered.contains(code)) return true;
            // Of the catalogue's codes, only the four-character "23" ones reach this test, since
            // the two lists above cover every two-character code.
            return s.site.version >= 2;
        }
        return true;
    });
}

}  // namespace wxa::keys
