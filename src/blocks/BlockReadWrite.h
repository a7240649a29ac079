#pragma once

#include "BlockImages.h"

#include <utility>
#include <vector>

namespace wxa::core {
class Session;
}

namespace wxa::blocks {

class BlockTransport;

// Moves one block between the PBX and its entry in the session's block
// table, converted by BlockImages. A few blocks bring others with them:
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
// transfer or command answers false (the link has reported it), and so does
// a write of 22 whose voice-mail jacks could not be read: 22 is then not
// written. A block the codec cannot decode or encode, or an index outside a
// block, raises the error naming the block, logged under "RawDataToDB" or
// "DBDataToRaw".
class BlockReadWrite {
public:
    BlockReadWrite(core::Session& session, BlockTransport& link);

    // RawDataToDB.
    bool rawDataToDB(int blockArrayId);
    // DBDataToRaw. On false, blockArrayId may name the companion whose write
    // failed; on true it is the block given.
    bool dbDataToRaw(int& blockArrayId, WriteJob job = WriteJob::Form);

    // The entries a write of this one changes besides it: the one-touch
    // stores of a key block, 53 and 22 after 52, the CLIP/COLP flags after
    // 126 from version 1.
    std::vector<int> writtenWith(int blockArrayId);

    // The entry whose transfer began last: after a failure (false or an
    // error), the block that failed, a companion read or written with the
    // block given included.
    int failedEntry() const { return current_; }
    // The entries whose write the PBX has taken, in order, since the last
    // clear: a block and every companion written with it, also when a later
    // step of its chain failed (those stay written in the PBX).
    const std::vector<int>& sent() const { return sent_; }
    void clearSent() { sent_.clear(); }
    // Whether a write of block 22 since the last call set the jack use of a
    // voice-mail jack that the rows left clear: the PBX keeps those set.
    bool takeForcedJackUse() { return std::exchange(forcedJackUse_, false); }

    BlockImages& images() { return images_; }
    BlockTransport& link() { return link_; }

private:
    bool readCompanion(int blockArrayId);
    bool setVMPort(QByteArray& image, int& blockArrayId);
    bool followUp(int blockArrayId);
    bool send(int blockArrayId, const QByteArray& image);

    core::Session& s_;
    BlockTransport& link_;
    BlockImages images_;
    int current_ = -1;
    std::vector<int> sent_;
    bool forcedJackUse_ = false;
};

}  // namespace wxa::blocks
