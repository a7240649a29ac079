/*
 * Fills the two name-to-number collections the core looks names up in: field names to ParID and
 * form tags to FormID. Both are read from the metadata in id order, and a table that is empty or
 * holds a NULL stops the load with an error.
 */
#include "NameLookups.h"

#include "platform/Database.h"

namespace wxa::core {

namespace {
void fill(KeyedCollection<int>& target, const Rows& rows, const QString& table) {
    // Cleared first, so a failed load leaves the collection empty or partly filled, never mixed
    // with the previous load.
    target.clear();
    if (rows.isEmpty()) throw Error(err::NoCurrentRecord, QStringLiteral("No current record (%1 is empty)").arg(table));
    for (const auto& row : rows.rows) {
        if (row.at(0).isNull() || row.at(1).isNull())
            throw Error(err::InvalidUseOfNull, QStringLiteral("Invalid use of Null (%1)").arg(table));
        // The name in the second column is the key and the id is the item.
        target.add(row.at(1).toString(), row.at(0).toInt());
    }
}
}  // namespace

void NameLookups::loadParLayFormTag(Database& meta) {
    // A failure in ParLayCol throws before FormTagCol is touched, so formIdCol keeps its previous
    // contents.
    fill(parIdCol, meta.query(QStringLiteral("SELECT ParID, FieldName FROM ParLayCol ORDER BY ParID")),
         QStringLiteral("ParLayCol"));
    fill(formIdCol, meta.query(QStringLiteral("SELECT FormID, FormTag FROM FormTagCol ORDER BY FormID")),
         QStringLiteral("FormTagCol"));
}

}  // namespace wxa::core
