#pragma once

#include <vector>

namespace wxa::core {
struct BlockDefEntry;
}

namespace wxa::link {

// One frame of a block transfer: where it reads or writes in the PBX (item
// row and word offset), how many 16-bit units, and where they lie in the
// block image (in units from its start).
struct Chunk {
    int row = 0;
    int offset = 0;
    int units = 0;
    int imageUnit = 0;

    friend bool operator==(const Chunk&, const Chunk&) = default;
};

// The frames of a whole block for the PBX's system and the largest frame:
// as large as the frame allows, cut to whole granules (DataSize); a block
// held by each cabinet goes in two halves on a master-plus-slave PBX, master
// first, and from the slave's items on a slave alone. Raises the subscript
// error for a definition whose values do not fit the frames (no block number,
// a row, offset or count beyond its field, no granule that fits).
std::vector<Chunk> planBlockChunks(const core::BlockDefEntry& entry, int pbxSystem, int maxFrameSize);

// The units a frame may carry: 120 in 256-byte frames, 504 in 1024-byte ones.
inline int chunkLimit(int maxFrameSize) { return maxFrameSize / 2 - 8; }

}  // namespace wxa::link
