#pragma once

#include "platform/KeyedCollection.h"

#include <QString>

namespace wxa::core {
class ErrorLog;
class LangTable;
}  // namespace wxa::core

namespace wxa::keys {

// The texts of the DIL 1:N ring modes in the current language, by mode key
// (D, I, 1R, 2R, 3R, 4R, 6R, 8R, NR and the editor's actions AI, ANR, CC):
// the palette tab's caption and tool tip, and the label a grid cell shows.
class DILButtons {
public:
    KeyedCollection<QString> captionCol;
    KeyedCollection<QString> tipCol;
    KeyedCollection<QString> labelCol;

    // Builds the three tables anew from the language table. A failure is
    // logged under "InitialiseDILButtons" and raised.
    void initialiseDILButtons(const core::LangTable& lang, core::ErrorLog& log);
};

}  // namespace wxa::keys
