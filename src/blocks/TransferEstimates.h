#pragma once

#include "core/Transfers.h"

#include <QStringList>
#include <QtGlobal>
#include <vector>

namespace wxa::core {
class Session;
}

namespace wxa::blocks {

class BlockTransport;

// How long a transfer will take, in seconds, predicted before it starts so
// that the progress window can run its bar by the clock. Built block by
// block from the block table (words, frames, values), the line's timing
// measured at the connection (link.timing), the link's frame size and
// framing, and the database speed factor. The estimates touch only memory.
//
// A block's time: W words (ItemDataSize x TotalItems; half of them when each
// cabinet of a master-plus-slave PBX holds its own copy, each half moving on
// its own, so that the block counts twice), in N frames of up to
// MaxFrameSize / 2 - 8 words cut in whole DataSize granules; then
//   byte time x (2 W + N x the bytes of a frame beside its data)
//   + N x the frame's own time
//   + the decoding: the probe block's decoding time by the values.
// A frame carries 12 bytes beside the data of a read (17 extended) and 11
// beside those of a write (15 extended). A DataSize of 0, or one larger than
// a frame, raises the division-by-zero error.

// EstimateReadTime, EstimateWriteTime: the sum over a list of distinct
// BlockArrayIDs.
float estimateReadTime(const core::Session& session, const BlockTransport& link, const std::vector<int>& list);
float estimateWriteTime(const core::Session& session, const BlockTransport& link, const std::vector<int>& list);

// GetRSBlockTime: the read of the blocks behind a form's fields (the
// recordset's column names in order) with what they need first, each once
// and only while it is not marked done; the identification costs 0.02 s a
// field. In a form read (op OpReadForm) the table pass over its rows is
// added. A column without a field definition raises the missing-key error;
// any error after the first block was counted gives 0.
float getRSBlockTime(core::Session& session, const BlockTransport& link, const QStringList& fields, qint64 rows,
                     core::TransferOpCode op);
// EstimateFormWriteTime: the read part above, the write of every block the
// form writes with its companion (done or not), and the table pass.
float estimateFormWriteTime(core::Session& session, const BlockTransport& link, const QStringList& fields, qint64 rows);

// EstimateLoadAllReadTime, EstimateLoadAllWriteTime: the whole site, in
// whole seconds, from the block table as it stands, with the table pass by
// the database speed factor.
qint32 estimateLoadAllReadTime(const core::Session& session, const BlockTransport& link);
qint32 estimateLoadAllWriteTime(const core::Session& session, const BlockTransport& link);

// MeasureLinkSpeed, once per connection: times the read of block-table entry
// 7 (twice; the quicker read counts) on the session's monotonic clock and
// its decoding, into session.linkFigures, and from them the line's timing:
// the time of a byte at the port's speed, and what the read took beyond the
// line time of its bytes as the time of each frame (a line quicker than its
// speed sets the time of a byte instead). A failed read is reported by the
// link; the time it took is still kept.
void measureLinkSpeed(core::Session& session, BlockTransport& link);

}  // namespace wxa::blocks
