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

class BlockTransport;

// Who writes: a form writes a block with the one-touch stores its keys
// changed; the whole-site write sends every store by itself.
enum class WriteJob { Form, WholeSite };

// Moves one block between the PBX and its entry in the session's block
// table. Most blocks go through the record-format codec; the time table,
// ARS priorities, classes of service, key blocks and LCR times have
// converters of their own, chosen by the block number, and a few blocks
// bring others with them:
//
//   read   key blocks (76-80)   the one-touch stores their records use, each
//                               once per form transfer (marked done), first
//          83                   then 193, and the ISDN port status texts
//          101                  then 107, and the master cell station
//          194                  then 168, and the telephone type texts
//   write  key blocks           then the stores they use (not in a whole-
//                               site write, which sends the stores itself)
//          52                   then the voice-mail flags 53, and 22 read
//                               back with every voice-mail jack set
//          22                   with every voice-mail jack of 53 set
//          126                  then the CLIP/COLP flags 125 (275 for
//                               another entry of the block), from version 1
//   after  entry 34: command 19; entry 259: command 18; entry 21 where the
//          country has a day/night mode: command 10
//
// Neither routine sets the done flag of the block it was given. A failed
// transfer answers false (the link has reported it); a block the codec
// cannot decode or encode, or an index outside a block, raises the error
// naming the block, logged under "RawDataToDB" or "DBDataToRaw".
class BlockReadWrite {
public:
    BlockReadWrite(core::Session& session, BlockTransport& link);

    // RawDataToDB.
    bool rawDataToDB(int blockArrayId);
    // DBDataToRaw. On false, blockArrayId may name the companion whose write
    // failed; on true it is the block given.
    bool dbDataToRaw(int& blockArrayId, WriteJob job = WriteJob::Form);

    // The conversions alone, without the link and the companions: the
    // block's bytes into its values (a key block also keeps the copy the
    // next form write compares with), and its values into bytes (with the
    // turns of line ringing and the serial ports, and the one-touch numbers
    // of a key block filed in their stores).
    void decodeImage(int blockArrayId, QByteArrayView image);
    QByteArray encodeImage(int blockArrayId, WriteJob job);

    // The one-touch stores (195, 207) the records of a key block use.
    std::vector<int> oneTouchStoresOf(int keyBlockArrayId) const;

    BlockCodec& codec() { return codec_; }
    BlockTransport& link() { return link_; }

private:
    bool readCompanion(int blockArrayId);
    bool setVMPort(QByteArray& image, int& blockArrayId);
    void followUp(int blockArrayId);

    core::Session& s_;
    BlockTransport& link_;
    SitePortCodes ports_;
    BlockCodec codec_;
};

// The blocks whose keys are key words: BlockNo 76 to 80.
inline bool isKeyBlock(qint32 blockNo) { return blockNo >= 76 && blockNo <= 80; }

}  // namespace wxa::blocks
