#pragma once

#include <QString>

namespace wxa::core {
class Session;
}

namespace wxa::cells {

class CellGrid;

// ValidCellData: whether the text typed into the current cell of a
// programming grid may stand, and in what form. Every grid that edits site
// data calls it when an edit ends, after the typed characters passed the
// field's character class.
//
// The value is checked against the field's definition (range or minimum
// length by the column's type code), converted by the field's KeyType
// (dial-string brackets, star padding, decimals, charge values, own
// numbers, destinations and numbers the plan must know) and then by the one
// rule its name selects: numbering and jack fields, times, combinations
// with other fields of the record, forwarding and TEI fields that fill or
// clear their neighbours. A rule finds the other fields it needs by their
// names, wherever the grid shows them; a partner field that is empty, or
// that holds no number or time, sets no limit.
//
// Accepted (true): the final text is in the grid's edit text, the cells the
// rule fills or clears hold their new values, the column's change mark is
// set when numbering data changed, and the numbering and jack maps hold the
// new value. Refused (false): a message has been shown, and neither the grid
// nor the maps have changed. A failure (a field without a definition, a list
// without a first entry) is written to the error log under "ValidCellData"
// and raised to the grid's handler, likewise with nothing changed.
//
// fieldName is the edited field; useColumnTitle (the one-record form) names
// the field by its title in messages, other grids by its caption.
bool validCellData(core::Session& s, CellGrid& grid, const QString& fieldName, bool useColumnTitle = false);

}  // namespace wxa::cells
