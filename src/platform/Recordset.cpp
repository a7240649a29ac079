/*
 * Holds the rows of one table in memory and writes edits back by the key in column 0. The
 * constructor and requery() load rows through Database::query. setValue() records which fields
 * changed, on which row, and the row's key before the change. update() turns those records into
 * one UPDATE, so it must follow setValue() on the same row. addNew() and deleteCurrent() change
 * the table and the in-memory rows together.
 */
#include "Recordset.h"

#include "Error.h"

#include <QRegularExpression>

namespace wxa {

// Either the whole text is one identifier, optionally bracketed ("[Sites]" gives "Sites"), or the
// first identifier after FROM ("select a from \"Sites\" where …" gives "Sites").
QString tableOfSource(const QString& source) {
    const QString s = source.trimmed();
    static const QRegularExpression word(QStringLiteral(R"(^\[?([A-Za-z_][A-Za-z0-9_]*)\]?$)"));
    if (auto m = word.match(s); m.hasMatch()) return m.captured(1);
    static const QRegularExpression from(QStringLiteral(R"(\bFROM\s+\[?"?([A-Za-z_][A-Za-z0-9_]*))"),
                                         QRegularExpression::CaseInsensitiveOption);
    if (auto m = from.match(s); m.hasMatch()) return m.captured(1);
    return {};
}

Recordset::Recordset(Database& db, QString source, const QVariantList& params)
    : db_(&db), source_(std::move(source)), params_(params), table_(tableOfSource(source_)) {
    requery();
}

void Recordset::requery() {
    const QString trimmed = source_.trimmed();
    // Any text not starting with SELECT is taken as a table name, and the whole table is read.
    const bool isQuery = trimmed.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive);
    rows_ = db_->query(isQuery ? trimmed : QStringLiteral("SELECT * FROM %1").arg(Database::quoted(table_)), params_);
    // Pending edits are dropped with the old rows.
    pos_ = 0;
    dirty_.clear();
}

int Recordset::fieldIndex(const QString& name) const { return rows_.column(name); }

void Recordset::requireRow() const {
    // Covers a position before the first row, past the last row, and an empty recordset.
    if (bof() || eof()) throw Error(err::NoCurrentRecord, QStringLiteral("No current record"));
}

QVariant Recordset::value(const QString& field) const {
    const int i = fieldIndex(field);
    if (i < 0) throw Error(err::ItemNotFound, QStringLiteral("Item not found in this collection (%1)").arg(field));
    return value(i);
}

QVariant Recordset::value(int field) const {
    requireRow();
    return rows_.rows[static_cast<size_t>(pos_)].at(field);
}

void Recordset::setValue(const QString& field, const QVariant& v) {
    const int i = fieldIndex(field);
    if (i < 0) throw Error(err::ItemNotFound, QStringLiteral("Item not found in this collection (%1)").arg(field));
    setValue(i, v);
}

void Recordset::setValue(int field, const QVariant& v) {
    requireRow();
    auto& row = rows_.rows[static_cast<size_t>(pos_)];
    // The key is captured before the first change so that editing field 0 still finds the row: key
    // 7 set to 9 writes "WHERE key = ?" with 7.
    if (dirty_.isEmpty() || editRow_ != pos_) {  // changes left on another row are not carried over
        dirty_.clear();
        originalKey_ = row.at(0);
        editRow_ = pos_;
    }
    row[field] = v;
    if (!dirty_.contains(field)) dirty_.append(field);
}

bool Recordset::findFirst(const QString& field, const QVariant& value) {
    const int c = fieldIndex(field);
    if (c < 0) throw Error(err::ItemNotFound, QStringLiteral("Item not found in this collection (%1)").arg(field));
    for (qsizetype r = 0; r < rows_.size(); ++r) {
        const QVariant& v = rows_.rows[static_cast<size_t>(r)].at(c);
        // If either side is text, both sides are compared as text, so "ABC" matches "abc" and the
        // number 5 matches "5".
        const bool same = (v.typeId() == QMetaType::QString || value.typeId() == QMetaType::QString)
                              ? v.toString().compare(value.toString(), Qt::CaseInsensitive) == 0
                              : v == value;
        if (same) {
            pos_ = r;
            return true;
        }
    }
    return false;
}

void Recordset::update() {
    requireRow();
    // Nothing is written if the edits were made on a row the position has since left.
    if (dirty_.isEmpty() || editRow_ != pos_) return;
    const auto& row = rows_.rows[static_cast<size_t>(pos_)];
    QStringList sets;
    QVariantList params;
    for (int c : dirty_) {
        sets.append(Database::quoted(rows_.columns[c]) + QStringLiteral(" = ?"));
        params.append(row[c]);
    }
    params.append(originalKey_.value_or(row[0]));
    db_->exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                  .arg(Database::quoted(table_), sets.join(QStringLiteral(", ")), Database::quoted(rows_.columns[0])),
              params);
    dirty_.clear();
    originalKey_.reset();
}

void Recordset::addNew(const QList<std::pair<QString, QVariant>>& values) {
    QStringList names, marks;
    QVariantList params;
    // Fields not given stay null, and values the table fills in itself are not read back into the
    // in-memory row.
    QVariantList row(rows_.columns.size());
    for (const auto& [name, v] : values) {
        names.append(Database::quoted(name));
        marks.append(QStringLiteral("?"));
        params.append(v);
        if (const int c = fieldIndex(name); c >= 0) row[c] = v;
    }
    db_->exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(Database::quoted(table_), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
              params);
    rows_.rows.push_back(row);
    pos_ = rows_.size() - 1;
}

void Recordset::deleteCurrent() {
    requireRow();
    db_->exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(Database::quoted(table_), Database::quoted(rows_.columns[0])),
              {rows_.rows[static_cast<size_t>(pos_)].at(0)});
    // The position keeps its index, which now names the next row, or eof() when the last row was
    // removed.
    rows_.rows.erase(rows_.rows.begin() + pos_);
    dirty_.clear();  // the rows after it have moved up
}

}  // namespace wxa
