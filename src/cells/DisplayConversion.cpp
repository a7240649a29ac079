/*
 * Re-renders the numbers shown in open grids from the session's system model. For a table grid,
 * each named column's KeyType comes from its field definition. Own-number cells are replaced by
 * the display text that the number plan's row value maps to in pnToExtnCol. Destination cells are
 * rewritten by rerendered. A record grid sends both kinds through rerendered, using their current
 * text.
 */
#include "DisplayConversion.h"

#include "CharClasses.h"
#include "GridTables.h"
#include "core/Session.h"
#include "platform/Text.h"
#include "sysmodel/NumberPlan.h"

namespace wxa::cells {

namespace {

// A number shown under the old leading digits, shown under the new ones.
QString rerendered(const core::Session& s, const QString& shown) {
    const auto& flexFeat = s.sysModel.flexFeat;
    // Pointers are tried in index order and the first match wins. For example, if flexFeat[5] is
    // "7", then "7123" becomes flexRawToExtn("05123").
    for (int k = 0; k < static_cast<int>(flexFeat.size()); ++k) {
        const QString& digits = flexFeat[static_cast<size_t>(k)];
        // An empty entry is skipped because every text starts with it and it would match anything.
        if (digits.isEmpty() || !shown.startsWith(digits)) continue;
        return s.sysModel.maps.flexRawToExtn(text::format00(k) + shown.mid(digits.size()));
    }
    return shown;
}

// The KeyType of a column's field; 0 for a column without a definition.
int keyTypeOf(const core::Session& s, const QString& column) {
    const int* par = s.lookups.parIdCol.find(column);
    return par ? s.fieldDefs.at(*par).keyType : 0;
}

}  // namespace

void updateGridDisplayCols(core::Session& s, TableGrid& grid) {
    static const QStringList shortIsdn{"ISDNUM", "IS2NUM", "ISNNUM"};
    sysmodel::NumberPlan plan(s);
    // An Error stops every remaining column, leaving the cells converted before it changed.
    try {
        for (int c = 0; c < grid.columns.size(); ++c) {
            const QString& name = grid.columns[c].name;
            if (name.isEmpty()) continue;
            const int keyType = keyTypeOf(s, name);
            for (QStringList& row : grid.rows) {
                // A row shorter than the column list has no cell here and is left alone.
                if (c >= row.size()) continue;
                if (keyType == KeyOwnNumber) {
                    const QString pn = plan.getENPRowValue(name, row.value(0));
                    // A plan value missing from the map keeps the old text, which is still cut to
                    // three characters for ISDN columns.
                    if (const QString* shown = s.sysModel.maps.pnToExtnCol.find(pn)) row[c] = *shown;
                    if (shortIsdn.contains(name, Qt::CaseInsensitive)) row[c] = row[c].left(3);
                } else if (keyType == KeyDestination && !row[c].isEmpty()) {
                    row[c] = rerendered(s, row[c]);
                }
            }
        }
    } catch (const Error&) {
        // The grid shows what was converted up to here.
    }
}

void updateGridDisplayRows(core::Session& s, RecordGrid& grid) {
    for (RecordGrid::Row& row : grid.rows) {
        const int keyType = keyTypeOf(s, row.field);
        if ((keyType == KeyOwnNumber || keyType == KeyDestination) && !row.value.isEmpty())
            row.value = rerendered(s, row.value);
    }
}

}  // namespace wxa::cells
