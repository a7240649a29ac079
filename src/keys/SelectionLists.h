#pragma once

#include "platform/KeyedCollection.h"

#include <QList>
#include <QString>
#include <array>

namespace wxa::core {
class Session;
}

namespace wxa::keys {

// The items a key parameter can point to, as a key editor's selection list
// shows them: per row the item's number as the user knows it, its name (or
// the number it reaches) and its key, the text a key value carries as its
// parameter. The loaders set the headings of the first two columns.
struct SelectionList {
    std::array<QString, 2> headings;
    QList<std::array<QString, 3>> rows;

    void clear(int heading0, int heading1, const core::Session& s);
};

// The keys of the items already on a station's keys, which a list leaves out.
using UsedItems = KeyedCollection<QString>;

// CO lines, then (large model, or small model in country 0) PRI lines: the
// line number as two digits, its name and its number again. A used key
// (the line number without leading zeros) leaves out the CO and the PRI line
// of that number.
void loadAvailCOList(core::Session& s, SelectionList& list, const UsedItems& used);

// The extension positions that have a number: display number (with "/" and
// the voice-mail number on a jack port wired to a voice-mail port), station
// name and the position's key "E" and its index.
void loadAvailDSSList(core::Session& s, SelectionList& list, const UsedItems& used);

// The phantom extensions that have a number: position as three digits, its
// display number and its index (position less one) as three digits, the
// used key.
void loadAvailPhantomList(core::Session& s, SelectionList& list, const UsedItems& used);

// The station hunting groups that have a floating number: the group as two
// digits and its display number; the key column stays empty (the group
// number is the parameter).
void loadHuntGpList(core::Session& s, SelectionList& list);

// Every loader logs a failure under its own name and raises it; the rows
// added before it stay.

}  // namespace wxa::keys
