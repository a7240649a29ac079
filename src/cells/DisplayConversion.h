#pragma once

namespace wxa::core {
class Session;
}

namespace wxa::cells {

class RecordGrid;
class TableGrid;

// When the leading digits of the flexible numbering change, the numbers
// that other open grids show are shown anew. Own numbers (KeyType 11) come
// afresh from the display map of the number plan (ISDNUM, IS2NUM and ISNNUM
// cells cut to three characters); destinations (KeyType 12) are re-rendered
// from their text: the lowest pointer whose old leading digits (the
// system model's flexFeat, not yet updated) begin the text gives its stored
// form, whose display form under the new digits replaces it. A destination
// that no pointer's digits begin, and a column without a field definition,
// stay as they are. A row whose key names no slot is skipped; any other
// failure ends the conversion without a message.

// The grids with one column per field (column 0 the row key). The current
// cell stays where it is.
void updateGridDisplayCols(core::Session& s, TableGrid& grid);
// The one-record grid: every number row is re-rendered from its text.
void updateGridDisplayRows(core::Session& s, RecordGrid& grid);

}  // namespace wxa::cells
