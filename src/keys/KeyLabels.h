#pragma once

#include "platform/KeyedCollection.h"

#include <QColor>
#include <QString>
#include <optional>

namespace wxa {
class Prompts;
}
namespace wxa::core {
class LangTable;
class Session;
}  // namespace wxa::core

namespace wxa::keys {

class FlexButtons;

// Key cell colours, as the decimal text of a colour with red in the low byte.
inline const QString DefaultKeyColour = QStringLiteral("12648384");  // pale green: no colour of its own

// The label of a key value and the back colour of its key cell.
struct KeyLabel {
    QString text;
    QString colour = DefaultKeyColour;
};

// The label of a key value: the function's short name and its parameter
// (the line and ring digit, the extension's number, the dialled digits ...),
// on two lines (name, a carriage return, parameter) for the key grids or on
// one line (name, a space, parameter) for printouts. A key without a
// function, an empty value, a code the catalogue does not know, a position
// without a number and a value too short for its code give the empty label
// in the default colour. Other failures are logged under "GetLabelText" and
// raised.
KeyLabel getLabelText(core::Session& s, const FlexButtons& catalogue, const QString& value, bool twoLine);

// The text and colour of key n's cell in a key grid: the key number, "-" and
// the two-line label, or the key number alone when the label is empty (an
// empty value is labelled as no function).
KeyLabel formatButton(core::Session& s, const FlexButtons& catalogue, const QString& value, int n);

// The colour of a colour text; the default key colour for a text that is none.
QColor keyColour(const QString& colourText);

// Whether a collection holds a key.
template <typename T>
bool isUsedItems(const QString& key, const KeyedCollection<T>& collection) {
    return collection.contains(key);
}

// The display text of a six-digit telephone-type code; "[-?-]" for a text
// that is not six characters long or not in the table.
QString getTelTypeName(const core::Session& s, const QString& code);
// The code of a telephone-type display text; "[-?-]" for a text not in the table.
QString getTelTypeCode(const core::Session& s, const QString& name);

// The voice-mail number (as dialled) of the voice-mail port wired to an
// extension port ("E" and its index); empty when the port carries none.
QString getVMPortExtn(const core::Session& s, const QString& pnKey);

// The display number of a phantom extension by its index; empty when it has none.
QString phantomNumber(const core::Session& s, int index);

// What inputNumberInRange answers when the user gives up after a wrong entry.
inline constexpr int GaveUp = -31333;

// Asks for a whole number from min to max (the input box titled text 2800,
// with the prompt's text and the proposed number): 0 when the box is
// cancelled or confirmed empty; the number rounded half to even when it lies
// in the range; otherwise text 2801 with OK (ask again) or Cancel (GaveUp).
int inputNumberInRange(Prompts& prompts, const core::LangTable& lang, int promptId, int min, int max, int proposed);
// The same question, with nothing for a cancelled or empty box and for
// giving up, so that a range starting at 0 can tell Cancel from 0.
std::optional<int> askNumberInRange(Prompts& prompts, const core::LangTable& lang, int promptId, int min, int max,
                                    int proposed);

}  // namespace wxa::keys
