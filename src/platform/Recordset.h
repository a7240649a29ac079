#pragma once

#include "Database.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace wxa {

// A recordset on one table of a database: the rows of a table name or of a
// single-table SELECT, held in memory, with a current row and the edits that
// write back to the table by key. Field 0 is the key of the rows (the
// programming forms' record sources are written that way).
class Recordset {
public:
    // Opens a table by name or a "SELECT … FROM <table> …" query.
    Recordset(Database& db, QString source, const QVariantList& params = {});

    const QString& name() const { return source_; }  // the source text, as the forms compare it
    const QString& table() const { return table_; }
    Database& database() { return *db_; }

    int fieldCount() const { return static_cast<int>(rows_.columns.size()); }
    QString fieldName(int i) const { return rows_.columns.at(i); }
    int fieldIndex(const QString& name) const;  // -1 when absent (letter case ignored)

    qsizetype recordCount() const { return rows_.size(); }
    qsizetype position() const { return pos_; }
    bool bof() const { return pos_ < 0 || rows_.isEmpty(); }
    bool eof() const { return pos_ >= rows_.size() || rows_.isEmpty(); }
    void moveFirst() { pos_ = 0; }
    void moveLast() { pos_ = rows_.size() - 1; }
    void moveNext() { if (pos_ < rows_.size()) ++pos_; }
    void movePrevious() { if (pos_ >= 0) --pos_; }
    void moveTo(qsizetype row) { pos_ = row; }

    // Values of the current row; a missing field raises the item-not-found error.
    QVariant value(const QString& field) const;
    QVariant value(int field) const;
    // Changes a value of the current row in memory; update() writes it.
    void setValue(const QString& field, const QVariant& v);
    void setValue(int field, const QVariant& v);

    // Moves to the first row whose field equals value (texts compared without
    // regard to letter case); returns false, and leaves the position, when none does.
    bool findFirst(const QString& field, const QVariant& value);
    // Moves to the row with this key.
    bool seekKey(const QVariant& key) { return findFirst(fieldName(0), key); }

    // Writes the changed values of the current row to the table, by key.
    void update();
    // Appends a new row (in memory and in the table) with the given values by field name.
    void addNew(const QList<std::pair<QString, QVariant>>& values);
    // Deletes the current row from the table.
    void deleteCurrent();

    // Reads the rows again; the position goes to the first row.
    void requery();

private:
    void requireRow() const;

    Database* db_;
    QString source_;
    QVariantList params_;
    QString table_;
    Rows rows_;
    qsizetype pos_ = 0;
    QList<int> dirty_;                     // fields changed since the last update()
    qsizetype editRow_ = -1;               // the row they were changed on
    std::optional<QVariant> originalKey_;  // that row's key before the changes
};

// The table of a single-table query or a plain table name: the identifier
// after FROM, or the text itself when it is one word. Empty when none.
QString tableOfSource(const QString& source);

}  // namespace wxa
