/*
 * Assembles the status text from language-table entries: a fixed prefix, the model text modelText
 * picks by system, text 2355, the figure from versionNumber and the ROM text in brackets.
 */
#include "StatusText.h"

#include "core/LangTable.h"

#include <array>

namespace wxa::shell {

namespace {

int modelText(int system) {
    switch (system) {
    case 1: return 2666;
    case 2: return 2667;
    case 3: return 2668;
    default: return 2665;
    }
}

// The version number the user knows a software version by; countries 0 to
// 2 count one higher.
QString versionNumber(const core::Identity& site) {
    static constexpr std::array<int, 5> Numbers = {2, 3, 4, 4, 5};
    if (site.version < 0 || site.version >= static_cast<int>(Numbers.size())) return {};
    // Version 2 in country 1 gives 4 + 1 = "5", and in country 3 gives "4"; version codes outside
    // 0 to 4 give an empty number.
    return QString::number(Numbers[static_cast<size_t>(site.version)] + (site.country < 3 ? 1 : 0));
}

}  // namespace

QString systemStatusText(const core::LangTable& lang, const core::Identity& site, const QString& romText) {
    return lang.text(2669) + lang.text(modelText(site.system)) + QStringLiteral(" - ") + lang.text(2355) +
           QLatin1Char(' ') + versionNumber(site) + QStringLiteral(" ( ") + romText + QStringLiteral(" )");
}

}  // namespace wxa::shell
