/*
 * Keeps a simulated PBX's memory as one byte array per block number, sized from the block
 * definitions, and serves word-addressed reads and writes on it. fromMetadata opens the database,
 * loads the block plan, sizes the blocks through fromBlockDefs and define, and then, given a seed,
 * overwrites them with drawn contents. read and write both go through address, which checks row,
 * offset and length against the block; bytes wraps read for callers that want only the data.
 */
#include "PbxImage.h"

#include "SeededMemory.h"
#include "core/BlockDefs.h"
#include "platform/Database.h"

#include <algorithm>

namespace pbxsim {

// Mixes block number and position so that a read from the wrong block or offset gives different
// bytes: block 1, k 0 gives 131; k 256 gives (131 + 1792 + 3) & 0xFF = 134.
char PbxImage::patternByte(int blockNo, qsizetype k) {
    return static_cast<char>((blockNo * 131 + k * 7 + (k >> 8) * 3) & 0xFF);
}

void PbxImage::define(int blockNo, int rows, int rowWords) {
    Block& b = blocks_[blockNo];
    // The old layout is copied first because the block is rebuilt below. Sizes only grow, so a
    // smaller later define keeps the larger rows and row width.
    const Block old = b;
    b.rows = std::max(b.rows, rows);
    b.rowWords = std::max(b.rowWords, rowWords);
    b.bytes = QByteArray(qsizetype(b.rows) * b.rowWords * 2, '\0');
    // Existing rows are re-spaced to the new width: with rowWords going from 2 to 3, old row 1 at
    // byte 4 moves to byte 6, and the gained words keep the pattern.
    for (qsizetype k = 0; k < b.bytes.size(); ++k) b.bytes[k] = patternByte(blockNo, k);
    // What the block held keeps its place, row by row.
    for (int r = 0; r < old.rows; ++r)
        std::copy_n(old.bytes.constData() + qsizetype(r) * old.rowWords * 2, old.rowWords * 2,
                    b.bytes.data() + qsizetype(r) * b.rowWords * 2);
}

PbxImage PbxImage::fromBlockDefs(const wxa::core::BlockDefs& defs, int system) {
    PbxImage image;
    for (int id = 0; id < wxa::core::BlockDefCount; ++id) {
        const wxa::core::BlockDefEntry& e = defs.at(id);
        if (e.blockNo < 1 || e.blockNo > 255 || e.totalItems < 1 || e.itemDataSize < 1) continue;
        // A slave alone keeps its own items after the master's numbers.
        const int items = e.storedLocal && system == 3 ? 2 * e.totalItems : e.totalItems;
        // Rows cover the item numbers before the entry's first one, and the width covers its data
        // offset; entries sharing a block number enlarge the block through define's maxima.
        image.define(e.blockNo, e.dataItemNo + items, e.dataOffset + e.itemDataSize);
    }
    return image;
}

PbxImage PbxImage::fromMetadata(const QString& metadataPath, const wxa::core::Identity& identity, std::optional<quint32> seed) {
    auto meta = wxa::Database::open(metadataPath, wxa::Database::Mode::ReadOnly);
    wxa::core::BlockDefs defs;
    defs.loadBlockDef(*meta, identity);
    PbxImage image = fromBlockDefs(defs, identity.system);
    if (seed) fillFromSeed(image, defs, identity, *seed, valueRulesOf(*meta, identity));
    return image;
}

std::optional<qsizetype> PbxImage::address(int blockNo, int row, int offset, int words) const {
    const Block* b = block(blockNo);
    // The offset must lie inside a row, but the words may run on into later rows up to the block's
    // end: rowWords 4 and 10 rows (80 bytes), row 2, offset 3, 3 words start at byte 22 and end at
    // 28.
    if (!b || row < 0 || offset < 0 || words < 0 || offset >= b->rowWords) return std::nullopt;
    const qint64 start = (qint64(row) * b->rowWords + offset) * 2;
    if (start + qint64(words) * 2 > b->bytes.size()) return std::nullopt;
    return start;
}

PbxImage::Access PbxImage::read(int blockNo, int row, int offset, int words, QByteArray& out) const {
    // Checked apart from address, which gives no result both for a missing block and for a range
    // outside it.
    if (!block(blockNo)) return Access::NoBlock;
    const std::optional<qsizetype> at = address(blockNo, row, offset, words);
    if (!at) return Access::OutsideBlock;
    out = block(blockNo)->bytes.mid(*at, qsizetype(words) * 2);
    return Access::Done;
}

PbxImage::Access PbxImage::write(int blockNo, int row, int offset, const QByteArray& bytes) {
    if (!block(blockNo)) return Access::NoBlock;
    const std::optional<qsizetype> at = address(blockNo, row, offset, static_cast<int>(bytes.size() / 2));
    // The size is halved with truncation above, so an odd byte count must be refused here.
    if (!at || bytes.size() % 2 != 0) return Access::OutsideBlock;
    blocks_[blockNo].bytes.replace(*at, bytes.size(), bytes);
    return Access::Done;
}

const PbxImage::Block* PbxImage::block(int blockNo) const {
    const auto it = blocks_.find(blockNo);
    return it == blocks_.end() ? nullptr : &it->second;
}

QByteArray PbxImage::bytes(int blockNo, int row, int offset, int words) const {
    QByteArray out;
    return read(blockNo, row, offset, words, out) == Access::Done ? out : QByteArray();
}

}  // namespace pbxsim
