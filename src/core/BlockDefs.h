#pragma once

#include "Identity.h"

#include <QString>
#include <QVector>
#include <array>

namespace wxa {
class Database;
}

namespace wxa::core {

inline constexpr int BlockDefCount = 276;  // BlockArrayID 0 to 275

// One PBX memory block: where its data lies, how its items decode, and its
// decoded values in memory (SubItemNo x TotalItems texts, item 0 first).
struct BlockDefEntry {
    bool transferred = false;  // kept by the codec and the link, never by the loader
    qint32 blockNo = 0;
    qint16 blockName = 0;      // RESID of the block's name
    bool storedLocal = false;  // each cabinet of a master-plus-slave PBX holds its own copy
    qint32 dataItemNo = 0;
    qint32 dataOffset = 0;
    qint32 dataSize = 0;
    qint32 totalItems = 0;
    qint32 itemDataSize = 0;
    qint32 subItemNo = 0;
    QString recordFormatDfn;
    quint8 dbOffsetType = 0;
    bool rightToLeft = false;
    bool readBeforeWrite = false;
    QVector<QString> values;
};

// The block table of the connected PBX, indexed by BlockArrayID. Loaded at
// every connection; entries without a row for the PBX keep their earlier
// definition and values.
class BlockDefs {
public:
    const BlockDefEntry& at(int blockArrayId) const;
    BlockDefEntry& at(int blockArrayId);

    // Loads the BlockDef rows of the PBX's identity; a block held by each
    // cabinet doubles its item count on a master-plus-slave PBX. The values
    // of each loaded block are emptied. No row changes nothing. Returns the
    // number of rows read.
    int loadBlockDef(Database& meta, const Identity& pbx);

private:
    std::array<BlockDefEntry, BlockDefCount> entries_{};
};

}  // namespace wxa::core
