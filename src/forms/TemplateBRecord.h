#pragma once

#include "cells/GridTables.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace wxa {
class Recordset;
}
namespace wxa::core {
class Session;
}

namespace wxa::forms {

// How the value cell of one row of a one-record grid may be edited, taken
// from its field's definition when the grid is built.
struct RecordRowLook {
    int parId = 0;
    int style = 0;     // 0 text, 1 check box, 2 list, 3 one-character toggle
    int keyType = 0;
    int listItem = 0;
    int locked = 0;    // 2: the row cannot be edited
    int fieldLen = 0;  // typing limit; 0 takes no typed characters
    QStringList listTexts;  // the drop-down entries of a list row
};

// The grid of a one-record programming form, without any window: the
// record of its recordset shown transposed, one row per visible field. A
// row holds the field's title (column 0), its value as shown (column 1) and
// the field's ordinal in the recordset (column 2), which is the only link
// from a row to its field: after a hidden field a row's number is smaller
// than its field's ordinal.
class RecordFormGrid {
public:
    cells::RecordGrid cells;   // per row: field, value type code, shown value, title
    QList<int> ordinals;       // column 2
    QList<RecordRowLook> looks;
    QStringList loaded;        // each row's value as loaded
    int valueLength = 0;       // the value column's typing limit (80 on the long-text forms), 0 none

    int rowCount() const { return static_cast<int>(cells.rows.size()); }
    const QString& text(int row) const { return cells.rows.at(row).value; }
    const QString& field(int row) const { return cells.rows.at(row).field; }
    // The row that shows a field, -1 when the field has none (hidden or absent).
    int rowOf(const QString& field) const { return cells.rowOf(field); }
    int rowOfOrdinal(int ordinal) const { return static_cast<int>(ordinals.indexOf(ordinal)); }
    // Whether the user may change the value of a row at all: a field that is
    // locked, or an own number, which this grid cannot store back, is not.
    bool isEditable(int row) const;
};

struct RecordLoadOutcome {
    bool extnDataExist = false;   // a row shows a number of the numbering plan
};

// LoadForm of the one-record form: builds the grid from the current record
// of rs. Lists show their texts (a stored value that is not in the list
// shows the field's default entry and counts as a change to save), own
// numbers and destinations their dialled numbers, tenths and charges their
// decimals with ".", times "hh:mm" on the 24-hour clock, and the fixed TEI
// is blank while the TEI mode is automatic. A field without a definition is
// not shown. A failure is logged under "<tag> - LoadForm" and raised; the
// grid is then empty.
RecordLoadOutcome loadFormTempB(core::Session& s, Recordset& rs, RecordFormGrid& grid, const QString& tag);

// An edit of the value cell of a row by the user. Refused (false, nothing
// changed) for a row that cannot be edited, for the fixed TEI while the TEI
// mode shown above it is automatic, for a text not in a list row's list or
// a PRI configuration outside 0 to 15, for typed text the field's character
// class refuses and when the cell validation refuses (each shows its own
// message). Accepted: the row shows the final text. A failure is logged
// under "<tag> - DataTable1_UpdateCell" and shown.
bool editRecordCell(core::Session& s, RecordFormGrid& grid, int row, QString text, const QString& tag);

// What a save of the one-record form did besides storing the record.
struct RecordSaveOutcome {
    bool stored = false;          // the record is in the working copy
    bool priConfigChanged = false;
    int chargeDecimalsChange = 0;  // new minus old decimals of charge values
};

// SaveData of the one-record form, the part that reaches the working copy.
// Every shown value goes back to its stored form first; a list text that is
// not in its list (2598/2599) or a PRI configuration outside 0 to 15
// refuses the save before anything is stored or changed. A charge value is
// stored with the decimals the record is being saved with (a CHGFRP earlier
// in the record counts). The fixed TEI stores 255 unless the TEI mode being
// saved is fixed (0). Own numbers keep their stored form. The expansion-card
// forms check their card types first.
// Once the record is stored the site counts as edited; then the PRI
// configuration and the charge decimals in force follow the record, the
// system manager's jack entry is rebuilt, and a new PRI configuration marks
// the CO and PRI lines it provides in the line tables. Errors are logged
// under "<tag> - SaveData" and raised.
RecordSaveOutcome saveTemplateB(core::Session& s, Recordset& rs, RecordFormGrid& grid, const QString& tag);

// UpdateCOConnect: the line-present column of a line table (COLines with
// COLCON, PRILines with PRLCON, T1Lines with TLNCON) marks 1 exactly the
// lines of the PRI configuration in force, 0 the others. A line numbered 7
// is looked up as "07" among the whole entries of the configuration's list;
// the T1 lines are the lines from 25 on (their key plus lineOffset 24). A
// table with no rows, or a site without the table or the column, is left
// alone; a configuration outside 0 to 15 raises an error with nothing changed.
void updateCOConnect(core::Session& s, const QString& table, const QString& keyField, const QString& conField,
                     int lineOffset = 0);

// A charge value shown again with new decimals: the stored whole number
// (the text without its first ".") with its last `decimals` digits after the
// ".". "1.50" with 3 gives "0.150", "7" with 3 "0.007", "1.50" with 0 "150.".
QString reshowCharge(const QString& shown, int decimals);

// Whether a PRI configuration's line list holds line (as a two-digit entry).
bool lineInPriConfig(const core::Session& s, int config, int line);

// SaveDNMode: the day/night switching mode chosen on the day/night form (1
// automatic, 0 manual) into the DNMODE record of dnMode, then the commit of
// that record. In a country without the mode nothing happens and the answer
// is true. The mode is only stored after the form's grid was saved: when
// the grid save stopped (gridSaved false) nothing is written and the answer
// is false. Errors are logged under "<tag> - SaveDNMode" and raised.
bool saveDNMode(core::Session& s, Recordset& dnMode, bool automatic, bool gridSaved, bool silent, const QString& tag);

}  // namespace wxa::forms
