#pragma once

#include "BlockCodec.h"
#include "PortCodes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <vector>

namespace wxa::core {
class Session;
}

namespace wxa::blocks {

// Who writes: a form writes a block with the one-touch stores its keys
// changed; the whole-site write sends every store by itself.
enum class WriteJob { Form, WholeSite };

// The blocks whose keys are key words: BlockNo 76 to 80.
inline bool isKeyBlock(qint32 blockNo) { return blockNo >= 76 && blockNo <= 80; }

// The bytes of one block and its values in the session's block table, both
// ways, without the link and the blocks that travel with it. Most blocks go
// through the record-format codec, with the port codes of the connected PBX
// and the numbering maps; the time table (9), ARS priorities (17), classes
// of service (69), key blocks (76-80) and LCR times (222-229) have
// converters of their own, chosen by the block number. Line ringing (45) and
// the serial ports (65) take a turn of their own after decoding and before
// encoding.
class BlockImages {
public:
    explicit BlockImages(core::Session& session);

    // A key block also keeps the copy with its one-touch keys as their
    // locations, which the next form write compares with.
    void decode(int blockArrayId, QByteArrayView image);
    // A key block files its one-touch numbers in their stores: in a form
    // write against the copy of its last read (a key block not read before
    // is refused), in a whole-site write afresh.
    QByteArray encode(int blockArrayId, WriteJob job);

    // The one-touch stores (195, 207) the records of a key block use.
    std::vector<int> oneTouchStoresOf(int keyBlockArrayId) const;

    BlockCodec& codec() { return codec_; }

private:
    core::Session& s_;
    SitePortCodes ports_;
    BlockCodec codec_;
};

}  // namespace wxa::blocks
