#pragma once

#include "platform/KeyedCollection.h"

#include <QString>
#include <array>

namespace wxa::core {
class ErrorLog;
class LangTable;
class Session;
}  // namespace wxa::core

namespace wxa::keys {

// A flexible key value is a function code followed directly by its
// parameter: "00032" is CO line 03 ringing with digit 2, "01E12" the
// extension on port 12, "0212*3" a one-touch number. The code is two digits,
// four when the first two are "23" ("2300" to "2311"). "99" is a key without
// a function; "98" is never stored: it is the editors' clear-all command.
inline const QString NoFunctionCode = QStringLiteral("99");
inline const QString ClearAllCode = QStringLiteral("98");

// The function code of a key value: its first two characters, or four when
// those are "23".
QString keyCode(const QString& value);
// The parameter of a key value: what follows its code.
QString keyParameter(const QString& value);

// Which editor asks what it may offer.
enum KeyFormKind { StationKeys = 0, PortableKeys = 1, ConsoleKeys = 2 };

inline constexpr int KeyCodeCount = 38;

// The catalogue of key functions in the current language: the short name of
// each code (tab caption, first part of every key label), its description
// (tab tool tip) and the order in which the editors lay their function tabs
// out. Rebuilt after every site (re)initialisation and language switch.
class FlexButtons {
public:
    KeyedCollection<QString> keyNameCol;  // code -> short name ("" for "99")
    KeyedCollection<QString> keyDescCol;  // code -> description
    // The codes in display order; position 1 is keyCodeOrder[0].
    std::array<QString, KeyCodeCount> keyCodeOrder;
    int rebuilds = 0;  // how often the catalogue was built

    // Builds the catalogue anew from the language table. A failure is logged
    // under "InitialiseFlexButtons" and raised.
    void initialiseFlexButtons(const core::LangTable& lang, core::ErrorLog& log);

    // The code at a display position 1 to 38.
    const QString& codeAt(int position) const { return keyCodeOrder.at(size_t(position - 1)); }
};

// Whether the key editor of a kind offers the function code. Station keys:
// every code but those above "10" in the session's station exclusion set
// ("24", "25"); portable stations: "00" to "10" and the codes above "10" in
// the session's portable set; DSS consoles: a fixed set, and the
// four-character functions only from software version 2 on. Any other kind
// is offered everything. A failure other than a code missing from a set is
// logged under "IncludetoTbar" and raised.
bool includeToTbar(core::Session& s, const QString& code, int kind);

}  // namespace wxa::keys
