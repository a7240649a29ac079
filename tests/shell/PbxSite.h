#pragma once

// The PBX of a main-window test holding the open site.

#include "LinkRig.h"
#include "ShellFixtures.h"
#include "blocks/BlockImages.h"
#include "blocks/BlockReadWrite.h"
#include "blocks/BlockRows.h"

namespace wxa::test {

// Writes the open site into the connected PBX block by block, as it
// stands, the stored blocks with their built-in texts (for a PBX whose
// memory is no configuration a PBX could hold). False when a table or a
// block would not go.
inline bool programPbxWithSite(shell::App& app) {
    core::Session& s = app.session;
    for (const QString& table : blocks::blockTables(*s.siteDB)) {
        QStringList columns;
        for (const ColumnInfo& c : s.siteDB->columns(table))
            if (s.lookups.parIdCol.find(c.name)) columns << c.name;
        if (!blocks::readWriteBlock(s, blocks::RowMode::RowsToBlocks, table, columns)) return false;
    }
    defaultBlockTexts(s.blockDefs);
    blocks::BlockReadWrite io(s, app.link);
    for (int id = 1; id < core::BlockDefCount; ++id) {
        const core::BlockDefEntry& e = s.blockDefs.at(id);
        if (e.blockNo > 0 && e.blockNo < 254 && e.blockNo != 192 && !e.values.isEmpty() &&
            !app.link.setBlockDATA(id, io.images().encode(id, blocks::WriteJob::WholeSite)))
            return false;
    }
    return true;
}

}  // namespace wxa::test
