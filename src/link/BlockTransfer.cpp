/*
 * Cuts a block's data into frame-sized chunks and moves them between the PBX and a flat image of
 * 16-bit units. planBlockChunks checks the definition and picks one or two passes by PBX system
 * and storage, and planPass turns each pass into chunks. The read and write methods walk that list
 * in order, one dbRead or dbWrite per chunk, and stop at the first failure.
 */
#include "BlockTransfer.h"

#include "Link.h"
#include "core/BlockDefs.h"
#include "core/Session.h"
#include "platform/Error.h"

#include <QCoreApplication>

namespace wxa::link {

namespace {

[[noreturn]] void refuse(const core::BlockDefEntry& e, const QString& what) {
    throw subscriptError(QStringLiteral("block %1: %2").arg(e.blockNo).arg(what));
}

// The largest block image a transfer takes on: far beyond any PBX block.
constexpr qint64 LargestBlockUnits = 1 << 20;

// Splits one pass into chunks of at most limit units, each a whole multiple of the granule
// dataSize. E.g. limit 120, dataSize 50 gives chunk 100: 250 units give rest 50 and last 2, so
// 100, 100, 50; 200 units give rest 0 and last 1, so 100, 100 with no empty tail.
void planPass(const core::BlockDefEntry& e, qint64 start, qint64 units, qint64 imageUnit, int limit,
              std::vector<Chunk>& out) {
    const qint64 itemUnits = e.itemDataSize;
    qint64 chunk = units, last = 0, lastUnits = units;
    if (units > limit) {
        if (e.dataSize < 1 || e.dataSize > limit) refuse(e, QStringLiteral("granule %1 does not fit a frame").arg(e.dataSize));
        chunk = qint64(e.dataSize) * (limit / e.dataSize);
        const qint64 rest = units % chunk;
        last = units / chunk - (rest == 0 ? 1 : 0);
        lastUnits = rest == 0 ? chunk : rest;
    }
    for (qint64 i = 0; i <= last; ++i) {
        const qint64 address = e.dataOffset + start * itemUnits + i * chunk;
        // Later chunks take their item row and word offset from the running address: with 40 units
        // per item, offset 0 and start 0, a chunk at address 100 is row 2, offset 20.
        const qint64 row = i == 0 ? start : address / itemUnits;
        const qint64 offset = last == 0 ? e.dataOffset : address % itemUnits;
        // These bounds match the frame fields that dbRead and dbWrite check.
        if (row > 0xFFFF) refuse(e, QStringLiteral("row %1").arg(row));
        if (offset > 0xFF) refuse(e, QStringLiteral("offset %1").arg(offset));
        out.push_back({static_cast<int>(row), static_cast<int>(offset), static_cast<int>(i == last ? lastUnits : chunk),
                       static_cast<int>(imageUnit + i * chunk)});
    }
}

// Keeps the interface responsive between frames; without an application object there is no event
// loop to run.
void letEventsRun() {
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

}  // namespace

std::vector<Chunk> planBlockChunks(const core::BlockDefEntry& e, int pbxSystem, int maxFrameSize) {
    if (e.blockNo < 1 || e.blockNo > 0xFF) refuse(e, QStringLiteral("no block number"));
    if (e.totalItems < 1 || e.itemDataSize < 1 || e.dataItemNo < 0 || e.dataOffset < 0)
        refuse(e, QStringLiteral("items %1 of %2 units from item %3 offset %4")
                      .arg(e.totalItems).arg(e.itemDataSize).arg(e.dataItemNo).arg(e.dataOffset));
    // The product is taken in 64 bits, so it cannot wrap before the cap is checked.
    const qint64 total = qint64(e.totalItems) * e.itemDataSize;
    if (total > LargestBlockUnits) refuse(e, QStringLiteral("%1 units").arg(total));
    const int limit = chunkLimit(maxFrameSize);

    std::vector<Chunk> chunks;
    // System 4 reads two halves: the second starts half the items on and lands at half the image,
    // so both lie end to end. System 3 starts one block's length of items past dataItemNo.
    if (e.storedLocal && pbxSystem == 4) {
        // Each cabinet's half: the slave's items follow the master's.
        if (total < 2) refuse(e, QStringLiteral("no half to each cabinet"));
        planPass(e, e.dataItemNo, total / 2, 0, limit, chunks);
        planPass(e, qint64(e.dataItemNo) + e.totalItems / 2, total / 2, total / 2, limit, chunks);
    } else if (e.storedLocal && pbxSystem == 3) {
        planPass(e, qint64(e.dataItemNo) + e.totalItems, total, 0, limit, chunks);
    } else {
        planPass(e, e.dataItemNo, total, 0, limit, chunks);
    }
    return chunks;
}

// Appends each chunk's payload in plan order and hands the image back only when every read
// succeeded; a failed read leaves image as it was.
bool Link::getBlockDATA(int blockArrayId, QByteArray& image) {
    return core::logged(session_.log, QStringLiteral("GETBlockDATA"), [&] {
        const core::BlockDefEntry& e = session_.blockDefs.at(blockArrayId);
        QByteArray read;
        for (const Chunk& c : planBlockChunks(e, session_.pbx.system, framing.maxFrameSize)) {
            letEventsRun();
            QByteArray payload;
            if (!dbRead(e.blockNo, c.row, c.offset, c.units, payload)) return false;
            read += payload;
        }
        image = read;
        return true;
    });
}

bool Link::setBlockDATA(int blockArrayId, const QByteArray& image) {
    return core::logged(session_.log, QStringLiteral("SETBlockDATA"), [&] {
        if (!pbxIdentified) {
            tellIdentity();
            return false;
        }
        const core::BlockDefEntry& e = session_.blockDefs.at(blockArrayId);
        const std::vector<Chunk> chunks = planBlockChunks(e, session_.pbx.system, framing.maxFrameSize);
        // Two bytes per 16-bit unit; an image of any other size is refused before a frame is sent.
        const qint64 bytes = qint64(e.totalItems) * e.itemDataSize * 2;
        if (image.size() != bytes) refuse(e, QStringLiteral("%1 bytes to write in place of %2").arg(image.size()).arg(bytes));
        for (const Chunk& c : chunks) {
            letEventsRun();
            // Each chunk writes its own slice of the image, found by imageUnit; writes already
            // sent stay in the PBX when a later one fails.
            if (!dbWrite(e.blockNo, c.row, c.offset, image.mid(qsizetype(c.imageUnit) * 2, qsizetype(c.units) * 2)))
                return false;
        }
        return true;
    });
}

bool Link::readSystemIDBlock(int blockArrayId, int unit) {
    return core::logged(session_.log, QStringLiteral("ReadSystemIDBlock"), [&] {
        QString identification;
        if (!getSystemID(unit, identification)) return false;
        core::BlockDefEntry& e = session_.blockDefs.at(blockArrayId);
        // A definition with no values is refused as a subscript error.
        if (e.values.isEmpty()) throw subscriptError(QStringLiteral("block %1 has no value").arg(blockArrayId));
        e.values[0] = identification;
        return true;
    });
}

}  // namespace wxa::link
