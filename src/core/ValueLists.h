#pragma once

#include "platform/KeyedCollection.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace wxa::core {

class ErrorLog;
class FieldDefs;
class LangTable;
class NameLookups;

// One parsed value list: the pairs of stored value and display text of a
// drop-down list field, in the order of the list string, positions from 1.
struct ValueList {
    int entryCount = 0;
    KeyedCollection<QString> textByPos;  // position -> display text
    KeyedCollection<qint64> valueByPos;  // position -> stored value
    KeyedCollection<QString> posByValue; // stored value -> position
    KeyedCollection<QString> posByText;  // display text -> position

    // The display text of a stored value, if the list has it.
    std::optional<QString> textOfValue(qint64 value) const;
    // The stored value of a display text (letter case ignored), if the list has it.
    std::optional<qint64> valueOfText(const QString& text) const;
};

inline constexpr int ValueListCount = 156;  // lists 1 to 155; 0 means "no list"

// The value lists, built from language texts 1 to 155.
class ValueLists {
public:
    // Rebuilds lists 1 to 155 from the language table. A list whose string
    // repeats a text or a value is logged and shown, keeps the entries before
    // the repeated one, and the lists after it are built as usual. A table
    // that lacks list strings is logged and shown once; the lists from the
    // first missing one on keep their contents.
    void prepareListCollection(const LangTable& lang, ErrorLog& log);

    // Parses one list string into list number index. The string is consumed:
    // on return it holds what followed the failing entry, or nothing. Raises
    // an error on a repeated text or value; the list keeps the entries before.
    void parseListString(QString& s, int index);

    // List index; an index outside 0 to 155 raises the subscript error.
    const ValueList& list(int index) const;

    // The stored value of a display text in the list of field parIndex; the
    // text stays in place and the answer is false when there is none.
    bool listTextToValueByPar(const FieldDefs& defs, int parIndex, QString& value) const;
    // The stored value, as decimal text, of a display text in the list of a
    // site-table column's field; empty when there is none.
    QString listTextToValue(const FieldDefs& defs, const NameLookups& lookups, const QString& column,
                            const QString& text) const;

private:
    std::array<ValueList, ValueListCount> lists_;
};

// The expansion-card check of the card forms ("ExpCardP1", "ExpCardP2"): one
// row per slot with the stored card-type value of the slot (empty when none)
// and the field name of the row. Returns the RESID of the warning to show,
// or nothing when the cards may be saved.
struct CardSlot {
    QString fieldName;
    QString storedValue;
};
std::optional<int> checkColumnTypeCount(const std::vector<CardSlot>& cards, int siteSystem, int siteCountry);

}  // namespace wxa::core
