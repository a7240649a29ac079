#pragma once

#include "cells/GridTables.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace wxa {
class Recordset;
struct Message;
}
namespace wxa::core {
class Session;
}

namespace wxa::forms {

// How one grid column looks and may be edited, taken from its field's
// definition when the grid is built.
struct ColumnLook {
    QString heading;   // may hold a line break
    QString group;     // the heading above it; "" none
    bool hidden = false;
    bool shaded = false;  // the read-only colour of a Locked 2 field
    int dataType = 135;   // 135 text, 131 number, 153 check box
    int dataEdit = 0;     // 1 free text, 2 list or not editable
    int dataLen = 0;
    int alignment = 0;
    int width = 0;        // twips
    int parId = 0;
    int style = 0;        // 0 text, 1 check box, 2 list, 3 one-character toggle
    int keyType = 0;
    int listItem = 0;
    QStringList listTexts;  // the drop-down entries of a list column
};

// The grid of a many-row programming form, without any window: the cells
// (one column per field of the record source, the row key in column 0, as
// the cell validation sees them), how each column looks, which cells are
// shaded, and what every cell held when it was loaded, so that a save
// writes back exactly the cells whose text changed.
class TemplateGrid {
public:
    cells::TableGrid cells;
    QList<ColumnLook> looks;   // one per column of cells
    QSet<quint64> shadedCells;  // row << 32 | column
    QSet<quint64> dimmedText;   // cells whose text shows in the read-only colour
    QSet<quint64> blankedCells;  // cells never written back: blank where a port does not use them, or shown from the PBX
    QList<QVariant> rowKeys;    // the stored key of each row's record
    QList<QVariantList> stored;  // each row's stored values, one per column
    QList<QStringList> loaded;   // each row's texts as loaded
    int highlightedRow = -1;     // the copied row, shown green
    bool newLeadingDigits = false;  // the last save changed leading digits of the flexible numbering
    QList<std::pair<QString, int>> jackUses;  // the jack uses (first port, value) the last save stored

    int rowCount() const { return static_cast<int>(cells.rows.size()); }
    int columnCount() const { return static_cast<int>(cells.columns.size()); }
    int columnOf(const QString& field) const { return cells.columnOf(field); }
    const QString& text(int row, int column) const { return cells.rows.at(row).at(column); }
    bool isShaded(int row, int column) const;
    // Whether the user may type into the cell (list columns open their list).
    bool isEditable(int row, int column) const;
    // The cells whose text is no longer the text they were loaded with.
    bool isChanged(int row, int column) const;

    static quint64 cellKey(int row, int column) { return (quint64(quint32(row)) << 32) | quint32(column); }
};

// What building a grid found out besides the cells.
struct LoadOutcome {
    bool extnDataExist = false;   // the grid shows numbers of the numbering plan
};

// LoadFormTempA: builds the grid of a many-row form from its recordset and
// the field definitions. Every field with a definition becomes a column
// (hidden when not Visible); each record becomes a row with its values
// converted for display. An empty record source gives the headings and no
// rows. Failures are logged under "<tag> - LoadFormTempA" and raised; the
// grid is then empty.
LoadOutcome loadFormTempA(core::Session& s, Recordset& rs, TemplateGrid& grid, const QString& tag);

// Shows the number cells of a loaded grid (own numbers and destinations)
// anew from the numbering maps, as another form's save may have changed
// them. A cell the user has edited since the load keeps its text; the new
// texts count as loaded. Answers whether a cell changed.
bool showNumbersAnew(core::Session& s, TemplateGrid& grid);

// After a save of new leading digits (the maps already show the numbers
// with them, the session's leading digits are still the old ones): every
// number cell shows its number with the new digits, also one the user has
// typed since the load; a cell the user has not edited counts as loaded.
// Answers whether a cell changed.
bool showNumbersUnderNewDigits(core::Session& s, TemplateGrid& grid);

// After a save of the voice-mail ports, which stored the jack use of every
// jack a pair left (0) or took (1): the extension grid shows them as stored
// (they count as loaded). Answers whether a cell changed.
bool showVoiceMailJacks(core::Session& s, TemplateGrid& ext, const QList<std::pair<QString, int>>& jackUses);

// Whether two open forms show the same kind of data of the two ISDN
// extension cards (their tags differ only in the card's name), whose shared
// ports must stay equal.
bool isdnPartners(const QString& tag, const QString& other);

// An accepted edit of a shared setting of an ISDN card's port, copied into
// the open grid of the other card where the same port is (the port the
// numbering plan puts on the same slot). The partner grid's records are not
// touched; its next save writes the value. Answers whether a cell changed.
bool copyToPartnerIsdnGrid(core::Session& s, const TemplateGrid& edited, int row, int column, TemplateGrid& partner);

// The leading digits of the flexible-numbering rows 1-16 of a saved grid
// become the ones the session's grids show.
void adoptLeadingDigits(core::Session& s, const TemplateGrid& grid);

// The record source of a form tag on the open site: on the large model with
// the master unit only, some tags see only the master's rows.
QString templateASource(const core::Session& s, const QString& tag, const QString& sql);

// The caption of a loaded form: the form's name, " ; ", the record count and
// the word after it (text 2404).
QString templateACaption(const core::Session& s, QString caption, qsizetype records);

}  // namespace wxa::forms

namespace wxa::forms {

// An edit of one cell by the user (typed, picked from a list, a box ticked):
// refused for read-only cells; typed text passes the field's character
// class, then the cell validation, which may change the final text and fill
// other cells. On acceptance the cell holds the final text. A failure in a
// rule refuses the edit (nothing changes) and is logged under
// "<tag> - DataTable1_UpdateCell".
bool editCell(core::Session& s, TemplateGrid& grid, int row, int column, QString text, const QString& tag);

// Whether a cell is read-only because of what the other cells of its row
// (as shown) or the system model say: the forwarding fields follow their
// row's forwarding settings, a fixed TEI its TEI mode, a line's own number
// its number sending, a flexible-number feature its row. Companions are
// found by field name. A failure in a rule answers read-only and is logged.
bool isLockedCell(core::Session& s, const TemplateGrid& grid, int row, int column, const QString& tag);

// Tells the user why the cell refuses an edit: a jack wired to voice mail
// says so (2883/2884), any other read-only cell beeps.
void tellReadOnly(core::Session& s, const TemplateGrid& grid, int row, int column);

// Whether the cells of a row agree with each other: a DSS console's two
// jacks, a call-forward row's destinations for its forward type, the time
// and fee halves of a least-cost-routing pair. Every row when row is -1.
// The first row that breaks a rule shows its warning and answers false.
bool checkValidRowEntry(core::Session& s, const TemplateGrid& grid, const QString& tag, int row = -1);

// A text longer than its field takes is refused, never cut: says so, with
// the field's name, where it was meant to go ("" none) and the limit.
void tellTooLong(core::Session& s, const QString& field, const QString& where, int limit);
Message tooLongMessage(core::Session& s, const QString& field, const QString& where, int limit);

// The most characters a typed text of a cell may hold; 0 for no limit
// besides the field's length.
int typedLimit(const core::Session& s, const TemplateGrid& grid, int row, int column);

// The character class a typed key of the cell is judged by: the field's,
// or digits only on the flexible-numbering rows that take digits alone.
int keyClass(const core::Session& s, const TemplateGrid& grid, int row, int column);

// One key typed into the editor of a cell whose text is before: the text
// that goes into the editor (a list takes every key; a toggle cell's new
// letter, space toggling; a text cell's key in the case its class wants),
// or nothing when the key is refused, with a beep: a character its class
// does not take, or one more than the cell's typed limit.
std::optional<QString> typedKey(core::Session& s, const TemplateGrid& grid, int row, int column, const QString& before,
                                QChar key);

// SaveDataTempA, the part that reaches the working copy: every cell whose
// text changed since the load goes back to its stored form and is written to
// its record (found by its stored key, bound) in table, all in one
// transaction. A record that is gone (2541/2542), a list text that is not
// in its list (2598/2599) or a number that has no stored form (its field's
// message) rolls the whole save back, and the failing cell becomes the
// current cell. On success the changed columns' numbering and jack maps are
// rebuilt and the grid's cells count as loaded.
// The rows are checked first (checkValidRowEntry); a row that fails is not saved.
// A save of a number or outgoing-group form of an ISDN extension card copies,
// in the same transaction, the shared settings of the ports both cards have
// (the ports the numbering plan puts on the same slot) into the other card's
// table; the settings of a card's own port (MSN, port type, line settings)
// stay.
// A save of the voice-mail ports stores, in the same transaction, the jack
// use of the extensions on the jacks a pair left (0) and took (1), whatever
// forms are open (jackUses names them).
bool saveTemplateRows(core::Session& s, TemplateGrid& grid, const QString& table, const QString& tag);

// WriteFormDataToKELB: the commit of a form whose rows are saved in the
// working copy. On line in Interactive mode the progress window writes the
// blocks behind the recordset's fields to the PBX (2629 unless silent, and
// only when the write completed); otherwise the rows wait in the working copy
// for a whole-site write (2630 unless silent). Either way the working copy
// now differs from the site file. Answers TransferOK: false only when the
// PBX write did not complete.
bool writeFormDataToKELB(core::Session& s, Recordset& rs, bool silent);
// The same, and a PBX write that did not complete is told (the rows are in
// the working copy, not in the PBX: the form keeps them as changes to send
// again).
bool writeFormOrWarn(core::Session& s, Recordset& rs, bool silent);

}  // namespace wxa::forms

namespace wxa::forms {

// Pastes the cells of row from into row to (every row but from when to is
// -1), from column first on, once the user has said Yes to the question
// (2654/2655 or 2656/2657). A pasted cell is an edit like a typed one: a
// cell the user could not edit is skipped, and so are the own-number columns
// (each port keeps its number), the per-jack settings to or from a jack's
// second port and the jack use of a jack wired to voice mail; every pasted
// value passes the cell validation, and a refused one leaves its cell as it
// was. A forwarding that an operator's jack cannot take (408/2660), or that
// would forward a row to itself (2662), is said and skips the rest of that
// row. Returns the number of cells changed.
int pasteRow(core::Session& s, TemplateGrid& grid, int from, int to, int first, const QString& tag);

// The first column that Copy pastes: 3 when column 2 holds a name, else 2.
int firstPasteColumn(const TemplateGrid& grid);

}  // namespace wxa::forms
