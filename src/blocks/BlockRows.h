#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

namespace wxa {
class Database;
class Recordset;
}

namespace wxa::core {
class Session;
struct FieldDefEntry;
}

namespace wxa::blocks {

// How the rows of a site table lie in a block: the block's DBOffsetType
// (0 to 5), the column's BlockType (what a row stands for, 0 to 7) and what
// their rules ask of the block and of the connected PBX.
struct RowLayout {
    int dbOffsetType = 0;
    int blockType = 0;
    int blockArrayId = 0;
    bool storedLocal = false;  // a block each cabinet holds: no slave rows on a master alone
    int pbxSystem = 2;
    qint64 valuesPerItem = 1;  // SubItemNo
};

// The index into the block's values of row r (counted from 0 in the order
// of the table's key) at value position p; nothing when the rules leave the
// row out (slave rows on a master alone, the second row of a jack). A
// layout outside 0-5, or a row class outside 0-7 in layouts 0 and 1, raises
// the invalid-argument error. The index is not checked against the block.
std::optional<qint64> rowValueIndex(const RowLayout& layout, qint64 row, qint64 position);

// The value position of a column within an item: BlockPos - 1, and for a
// repeated field the column's own index - 1 on top ("EXDBUTC12_" adds 11).
qint64 valuePosition(const QString& column, const core::FieldDefEntry& field);

// A line-flash time as the PBX allows it: the nearest of 0, 5, 6, 7, 12, 19,
// 25, 31, 38, 44, 50, 56, 62, 69, 75 (a tie keeps the lower, above 75 gives
// 75); a value below 0 or not between two of them stays as it is.
QString nearestFlashTime(const QString& value);

enum class RowMode { BlocksToRows = 0, RowsToBlocks = 1 };

// ReadWriteBlock: one pass over every row of a site table, in the order of
// its key (of ARRIND and the next column when the key is ARRIND), also rows
// a form filters out. BlocksToRows copies each column's block value into
// the row, writing only what differs; RowsToBlocks copies the rows into the
// block values. The columns are the fields of the recordset (its rows are
// not used), each known by name to the field definitions; a column without
// a block is passed over.
//
// A cell without a value (NULL) takes the block's value in BlocksToRows (a
// read from the PBX fills what the site never set); in RowsToBlocks it
// leaves the block's value as it is, and a cell that so keeps a value the
// block holds is named in the error log. An empty value read into a column
// that is not text leaves it NULL. The table changes in
// one transaction and the block values with it: an error rolls both back,
// is logged under "ReadWriteBlock" and raised. Every index is checked; one
// outside its block is an error naming the table, column, row and block,
// except in a block each cabinet holds, where the cell or value is passed
// over (a master alone has no slave half).
//
// A few columns have rules of their own: voice-mail jacks above 32 are kept
// 16 higher in the block, and a pair's first row writes both ports (VMPJCK);
// floating number 8 is the block's value 39 (FLTNUM); flash times come in
// as the nearest allowed one (COGFT); a cell station's identity shows in
// groups of four (CCSCSID); the telephone type and the ISDN port status
// show what the last read of their blocks found (EXDHSET, ICSPSTA; rows
// without a record keep their cell); the charge decimals and the PRI
// configuration go to the system model as they come in (CHGFRP, PRCCON).
// A column whose block the connected PBX does not have (block number 0: a
// site kept for another country) is passed over both ways, and so are the
// rows of such a site that the PBX's block has no place for.
//
// After BlocksToRows, when the last form read fetched number-plan blocks or
// the jack block, the plan or the jacks go into every number table and the
// maps are rebuilt. False, with nothing done, when the table has no rows.
bool readWriteBlock(core::Session& session, RowMode mode, const Recordset& recordset);
bool readWriteBlock(core::Session& session, RowMode mode, const QString& table, const QStringList& fields);

// The names of a recordset's fields, in order.
QStringList fieldNamesOf(const Recordset& recordset);

// The site tables a whole-site transfer passes through readWriteBlock:
// every table but the site's identity (RZInfo), the reference numbering
// plans (FNPTable1, FNPTable2) and the block texts (AABlockData), in name
// order.
QStringList blockTables(Database& site);

}  // namespace wxa::blocks
