#pragma once

#include <QString>
#include <QStringList>

namespace wxa::cells {

// What the cell validation sees of a programming grid while one cell is
// being edited: the text typed into the current cell, the key of its row,
// and the other fields of the record being edited, each found by its field
// name. A many-row grid holds one record per row and one field per column;
// a one-record grid holds one field per row, its value in column 1. Every
// grid that validates its cells (the template forms, the feature forms)
// offers this, and the tests drive the same code through the grids of
// GridTables.h.
class CellGrid {
public:
    virtual ~CellGrid() = default;

    // The text the user typed into the current cell; the validation writes
    // the final text back here when it accepts it.
    virtual QString editText() const = 0;
    virtual void setEditText(const QString& text) = 0;

    // The value in column 0 of the current row: the row's key (a jack such
    // as "05-1", a port or a row number).
    virtual QString rowKey() const = 0;

    // Whether the record being edited has the field.
    virtual bool hasField(const QString& field) const = 0;
    // The committed value of a field of the record being edited (the edited
    // cell still holds its old value); "" for a field the grid lacks.
    virtual QString value(const QString& field) const = 0;
    // Sets a field's value directly; a field the grid lacks is left alone.
    virtual void setValue(const QString& field, const QString& value) = 0;
    // The committed values of a field in the grid's other records.
    virtual QStringList valuesInOtherRecords(const QString& field) const = 0;

    // The column marks: the type code the grid loader gave the field's
    // column ("135" text, "130", "131", "132", "133" or "60" numeric; "" for
    // none), and its change mark (0 when loaded; 1 once an edit changed the
    // numbering data, so that discarding the form rebuilds those maps).
    virtual QString typeCode(const QString& field) const = 0;
    virtual void setChangeMark(const QString& field, int mark) = 0;
};

}  // namespace wxa::cells
