/*
 * Loads the BlockDef metadata rows for a PBX identity into a fixed table of 276 entries indexed by
 * BlockArrayID. Each column goes through FieldConverter, and each entry gets a value vector sized
 * from its items. at gives range-checked access to the table. loadBlockDef overwrites only the
 * entries that have a row, and a conversion failure raises in the middle of the loop, so rows
 * already handled keep their new contents.
 */
#include "BlockDefs.h"

#include "Conversions.h"
#include "FieldDefs.h"
#include "platform/Database.h"

#include <limits>

namespace wxa::core {

const BlockDefEntry& BlockDefs::at(int i) const { return checkedAt(entries_, i, "BlockArrayID"); }

BlockDefEntry& BlockDefs::at(int i) { return checkedAt(entries_, i, "BlockArrayID"); }

int BlockDefs::loadBlockDef(Database& meta, const Identity& pbx) {
    const Rows rows = meta.query(
        QStringLiteral("SELECT BlockArrayID, BlockNo, BlockName, StoredLocal, DataItemNo, DataOffset, DataSize, "
                       "TotalItems, ItemDataSize, SubItemNo, RecordFormatDfn, DBOffsetType, RightToLeft, ReadBeforeWrite "
                       "FROM BlockDef WHERE %1 ORDER BY BlockArrayID")
            .arg(identityFilter(pbx)));
    static const char* const names[] = {"BlockArrayID", "BlockNo",      "BlockName",  "StoredLocal",    "DataItemNo",
                                        "DataOffset",   "DataSize",     "TotalItems", "ItemDataSize",   "SubItemNo",
                                        "RecordFormatDfn", "DBOffsetType", "RightToLeft", "ReadBeforeWrite"};
    for (const QVariantList& r : rows.rows) {
        FieldConverter c(r, names, QStringLiteral("BlockDef"));
        // The ID is checked against 0 to 275 and raises the subscript error rather than Overflow,
        // so a bad ID reports as an index fault.
        const qint64 a = c.integer(0, 0, BlockDefCount - 1, err::SubscriptOutOfRange);
        BlockDefEntry& e = entries_[static_cast<size_t>(a)];
        e.blockNo = c.i32(1);
        e.blockName = c.i16(2);
        e.storedLocal = c.boolean(3);
        e.dataItemNo = c.i32(4);
        e.dataOffset = c.i32(5);
        e.dataSize = c.i32(6);
        // Each cabinet of a master-plus-slave PBX holds its own copy of a local block.
        const bool perCabinet = pbx.system == 4 && e.storedLocal;
        // TotalItems is capped at half of the qint32 maximum before it is doubled, so the doubled
        // count still fits; for example, 40 becomes 80.
        e.totalItems = perCabinet ? static_cast<qint32>(c.integer(7, 0, std::numeric_limits<qint32>::max() / 2) * 2) : c.i32(7);
        e.itemDataSize = c.i32(8);
        e.subItemNo = c.i32(9);
        e.recordFormatDfn = c.text(10);
        e.dbOffsetType = c.u8(11);
        e.rightToLeft = c.boolean(12);
        e.readBeforeWrite = c.boolean(13);
        // Computed in 64 bits so the product of two large qint32 counts cannot overflow.
        const qint64 valueCount = qint64(e.subItemNo) * e.totalItems;
        // A count of zero or less, or above 16 777 216, raises before anything is allocated.
        if (valueCount <= 0 || valueCount > 16 * 1024 * 1024)
            throw subscriptError(QStringLiteral("block %1 has %2 values").arg(a).arg(valueCount));
        // Replaces any earlier values with empty texts; for example, subItemNo 3 and totalItems 80
        // give 240 texts.
        e.values = QVector<QString>(static_cast<qsizetype>(valueCount));
    }
    return static_cast<int>(rows.size());
}

}  // namespace wxa::core
