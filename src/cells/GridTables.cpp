/*
 * Two in-memory CellGrid implementations: a table with one row per record, and a single record
 * with one row per field. Fields are found by a case-insensitive linear scan of the column or row
 * names. TableGrid answers value, setValue and rowKey through currentRow, which type sets together
 * with the edit text. Reads outside the grid give an empty string, and writes outside it are
 * dropped.
 */
#include "GridTables.h"

namespace wxa::cells {

namespace {
bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }
}  // namespace

int TableGrid::columnOf(const QString& field) const {
    for (int c = 0; c < columns.size(); ++c)
        if (sameName(columns[c].name, field)) return c;
    return -1;
}

void TableGrid::type(int row, const QString& field, const QString& text) {
    currentRow = row;
    // A field the grid lacks leaves currentColumn at -1.
    currentColumn = columnOf(field);
    edit = text;
}

QString TableGrid::cell(int row, const QString& field) const {
    const int c = columnOf(field);
    // QStringList::value gives an empty string when the row is shorter than the column.
    return c < 0 || row < 0 || row >= rows.size() ? QString() : rows[row].value(c);
}

QString TableGrid::rowKey() const { return currentRow < rows.size() ? rows[currentRow].value(0) : QString(); }

void TableGrid::setValue(const QString& field, const QString& value) {
    const int c = columnOf(field);
    // The write is dropped for an unknown field, a row past the end, or a short row.
    if (c >= 0 && currentRow < rows.size() && c < rows[currentRow].size()) rows[currentRow][c] = value;
}

QStringList TableGrid::valuesInOtherRecords(const QString& field) const {
    QStringList values;
    // Every other row adds one entry, empty for short rows, and duplicates are kept.
    for (int r = 0; r < rows.size(); ++r)
        if (r != currentRow) values << cell(r, field);
    return values;
}

QString TableGrid::typeCode(const QString& field) const {
    const int c = columnOf(field);
    return c < 0 ? QString() : columns[c].typeCode;
}

void TableGrid::setChangeMark(const QString& field, int mark) {
    // The mark belongs to the column, so it covers that field in every row.
    if (const int c = columnOf(field); c >= 0) columns[c].changeMark = mark;
}

int RecordGrid::rowOf(const QString& field) const {
    for (int r = 0; r < rows.size(); ++r)
        if (sameName(rows[r].field, field)) return r;
    return -1;
}

void RecordGrid::type(const QString& field, const QString& text) {
    // An unknown field sets currentRow to -1, so rowKey then returns empty.
    currentRow = rowOf(field);
    edit = text;
}

QString RecordGrid::rowKey() const {
    return currentRow >= 0 && currentRow < rows.size() ? rows[currentRow].key : QString();
}

QString RecordGrid::value(const QString& field) const {
    const int r = rowOf(field);
    return r < 0 ? QString() : rows[r].value;
}

void RecordGrid::setValue(const QString& field, const QString& value) {
    if (const int r = rowOf(field); r >= 0) rows[r].value = value;
}

QString RecordGrid::typeCode(const QString& field) const {
    const int r = rowOf(field);
    return r < 0 ? QString() : rows[r].typeCode;
}

}  // namespace wxa::cells
