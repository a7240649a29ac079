#pragma once

#include "RecordFormat.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <memory>

namespace wxa::core {
struct BlockDefEntry;
class BlockDefs;
class ErrorLog;
}

namespace wxa::blocks {

class PortCodeConversion;

// The record-format codec: decodes the bytes of a block into its value
// texts and encodes the value texts back into bytes, both by the block's
// RecordFormatDfn, which it parses once and keeps.
//
// Item j of a block starts at byte j x ItemDataSize x 2; its values land at
// j x (values per item) + v. The block number 7 (texts with a count
// header), the block number 112 (a text starting with byte 255 is empty)
// and the BlockArrayID 100 (hexadecimal runs of F are empty) have rules of
// their own.
//
// Every failure raises an error whose text names the block (BlockArrayID and
// BlockNo), the item and the field: a format outside the language, bytes
// that end before the format does, a format that yields more values than the
// block holds, and on encoding a value its field cannot hold (never cut to
// fit or written over its neighbours). Values decoded before a failure stay.
class BlockCodec {
public:
    explicit BlockCodec(const PortCodeConversion& ports) : ports_(ports) {}

    // The parsed format of a block; raises the error of a faulty format.
    // The reference stays valid as long as the codec.
    const RecordFormat& formatOf(const core::BlockDefEntry& block);

    void decode(int blockArrayId, core::BlockDefEntry& block, QByteArrayView bytes);
    // The bytes of all items, each as long as its format lays out.
    QByteArray encode(int blockArrayId, const core::BlockDefEntry& block);

    // The same on an entry of the block table, a failure logged (without a
    // message) under "ReadRawDataToDB, " or "WriteDBDataToRaw, " and the
    // BlockArrayID, and raised again.
    void readRawDataToDB(core::BlockDefs& blocks, int blockArrayId, QByteArrayView bytes, core::ErrorLog& log);
    QByteArray writeDBDataToRaw(const core::BlockDefs& blocks, int blockArrayId, core::ErrorLog& log);

private:
    const PortCodeConversion& ports_;
    QHash<QString, std::shared_ptr<const RecordFormat>> formats_;
    QHash<QString, std::shared_ptr<const RecordFormat>> formatsWithTextHeaders_;
};

}  // namespace wxa::blocks
