#pragma once

#include <QByteArray>
#include <QString>
#include <map>
#include <optional>

namespace wxa::core {
class BlockDefs;
struct Identity;
}

namespace pbxsim {

// The memory of a simulated PBX: per block number a run of items (rows) of
// 16-bit words, kept as raw bytes. A read or write addresses a block by row
// and word offset and runs on through the following rows.
class PbxImage {
public:
    struct Block {
        int rows = 0;
        int rowWords = 0;
        QByteArray bytes;  // rows x rowWords x 2
    };

    // Defines (or enlarges) a block and fills the bytes it gains with the
    // image's fill pattern (no contents a PBX could hold: a test of the
    // addressing alone).
    void define(int blockNo, int rows, int rowWords);

    // The blocks of a PBX of this identity, sized from the block plan: every
    // entry's items from its first item number, the slave's items after the
    // master's for a block held by each cabinet.
    static PbxImage fromBlockDefs(const wxa::core::BlockDefs& defs, int system);
    // The same from a metadata database: filled with the pattern, or with
    // contents a PBX of this identity could hold, drawn from the seed.
    static PbxImage fromMetadata(const QString& metadataPath, const wxa::core::Identity& identity,
                                 std::optional<quint32> seed = std::nullopt);

    enum class Access { Done, NoBlock, OutsideBlock };
    Access read(int blockNo, int row, int offset, int words, QByteArray& out) const;
    Access write(int blockNo, int row, int offset, const QByteArray& bytes);

    const Block* block(int blockNo) const;
    const std::map<int, Block>& blocks() const { return blocks_; }
    // The bytes a read from row and offset would give; empty outside.
    QByteArray bytes(int blockNo, int row, int offset, int words) const;

    // The fill pattern: byte k of block b.
    static char patternByte(int blockNo, qsizetype k);

private:
    std::optional<qsizetype> address(int blockNo, int row, int offset, int words) const;

    std::map<int, Block> blocks_;
};

}  // namespace pbxsim
