#pragma once

#include "CellGrid.h"

#include <QList>

namespace wxa::cells {

// A many-row grid held in memory: one column per field, the row's key in
// column 0, values as the grid shows them (a list cell holds its display
// text).
class TableGrid final : public CellGrid {
public:
    struct Column {
        QString name;      // the field shown
        QString typeCode;  // Extra1
        int changeMark = 0;  // Extra2
    };

    TableGrid() = default;
    TableGrid(QList<Column> columns, QList<QStringList> rows) : columns(std::move(columns)), rows(std::move(rows)) {}

    QList<Column> columns;
    QList<QStringList> rows;  // one value per column
    int currentRow = 0;
    int currentColumn = 0;
    QString edit;

    // The column of a field, -1 when the grid has none (letter case ignored).
    int columnOf(const QString& field) const;
    // Makes the field's cell of row the current cell, holding typed text.
    void type(int row, const QString& field, const QString& text);
    QString cell(int row, const QString& field) const;

    QString editText() const override { return edit; }
    void setEditText(const QString& text) override { edit = text; }
    QString rowKey() const override;
    bool hasField(const QString& field) const override { return columnOf(field) >= 0; }
    QString value(const QString& field) const override { return cell(currentRow, field); }
    void setValue(const QString& field, const QString& value) override;
    QStringList valuesInOtherRecords(const QString& field) const override;
    QString typeCode(const QString& field) const override;
    void setChangeMark(const QString& field, int mark) override;
};

// A one-record grid held in memory: one row per field, the field's value in
// column 1. The record's type codes are per row; its one value column has
// one change mark.
class RecordGrid final : public CellGrid {
public:
    struct Row {
        QString field;
        QString typeCode;
        QString value;
        QString key;  // what column 0 shows
    };

    RecordGrid() = default;
    explicit RecordGrid(QList<Row> rows) : rows(std::move(rows)) {}

    QList<Row> rows;
    int currentRow = 0;
    QString edit;
    int changeMark = 0;

    int rowOf(const QString& field) const;
    void type(const QString& field, const QString& text);

    QString editText() const override { return edit; }
    void setEditText(const QString& text) override { edit = text; }
    QString rowKey() const override;
    bool hasField(const QString& field) const override { return rowOf(field) >= 0; }
    QString value(const QString& field) const override;
    void setValue(const QString& field, const QString& value) override;
    QStringList valuesInOtherRecords(const QString&) const override { return {}; }
    QString typeCode(const QString& field) const override;
    void setChangeMark(const QString&, int mark) override { changeMark = mark; }
};

}  // namespace wxa::cells
