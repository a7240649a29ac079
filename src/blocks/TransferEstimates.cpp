#include "TransferEstimates.h"

#include "BlockEntries.h"
#include "BlockImages.h"
#include "BlockTransport.h"
#include "FormTransfer.h"
#include "core/ErrorLog.h"
#include "core/Session.h"
#include "platform/Clock.h"
#include "platform/Error.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

namespace wxa::blocks {

using namespace entry;

namespace {

constexpr int DivisionByZero = 11;
constexpr int LinkProbe = 7;  // the block whose read times the link
// The table pass of the whole site (every site table converted in one go),
// by the database speed factor: the read fills every table, the write only
// reads them.
constexpr float ReadAllTablePass = 9;
constexpr float WriteAllTablePass = 1;

enum class Way { Read, Write };

// A list of distinct entries: each index counts once, and a read counts
// only what is not yet done.
class BlockList {
public:
    explicit BlockList(const core::BlockDefs& blocks, bool skipDone) : blocks_(blocks), skipDone_(skipDone) {}

    void add(int id) {
        if (!seen_.insert(id).second) return;
        if (!skipDone_ || !blocks_.at(id).transferred) list_.push_back(id);
    }
    bool empty() const { return seen_.empty(); }
    const std::vector<int>& list() const { return list_; }

private:
    const core::BlockDefs& blocks_;
    bool skipDone_;
    std::set<int> seen_;
    std::vector<int> list_;
};

// The bytes a frame carries beside its data, the request's and the
// reply's: a read "L, 1, block, row, offset, count, S" answered by
// "L, 1, status, data, S"; a write "L, 0, block, row, offset, data, S"
// answered by "L, 0, status, S" (the extended framing has a second length
// byte and a zero byte each way, and a second count byte).
int frameBytes(bool extended, Way way) {
    if (way == Way::Read) return extended ? 11 + 6 : 8 + 4;
    return extended ? 9 + 6 : 7 + 4;
}

// The frames a block of w words takes.
float frameCount(const core::BlockDefEntry& b, float w, int maxFrameSize) {
    const int frameWords = maxFrameSize / 2 - 8;
    if (w <= frameWords) return 1;
    if (b.dataSize == 0) throw Error(DivisionByZero, QStringLiteral("Division by zero"));
    const int chunk = b.dataSize * (frameWords / b.dataSize);
    if (chunk == 0) throw Error(DivisionByZero, QStringLiteral("Division by zero"));
    return std::ceil(w / float(chunk));
}

// The decoding (or encoding) of a block: the probe block's, by the values.
double codingTime(const core::Session& s, const BlockTransport& line, const core::BlockDefEntry& b) {
    if (line.timing.probeValues <= 0) return 0;
    return double(b.subItemNo) * b.totalItems / double(line.timing.probeValues) * s.linkFigures.decodeTime;
}

float blockTime(const core::Session& s, const BlockTransport& line, int id, Way way) {
    const core::BlockDefEntry& b = s.blockDefs.at(id);
    const bool bothCabinets = b.storedLocal && s.pbx.system == 4;
    float w = float(double(b.itemDataSize) * b.totalItems);
    if (bothCabinets) w = std::floor(w / 2);
    const float n = frameCount(b, w, line.maxFrameSize());
    const BlockTransport::Timing& timing = line.timing;
    double t = timing.byteTime * (2.0 * w + double(frameBytes(line.extendedFraming(), way)) * n) + timing.frameTime * n;
    t += codingTime(s, line, b);
    // Each cabinet's half goes on its own.
    if (bothCabinets) t = 2 * t;
    return float(t);
}

float listTime(const core::Session& s, const BlockTransport& link, const std::vector<int>& list, Way way) {
    float t = 0;
    for (int id : list) t += blockTime(s, link, id, way);
    return t;
}

// The row-by-row work of the table pass: c columns over n rows, by the
// database speed factor, weighted per 1000 (a read) or per 10000 x 12 (a
// write).
float tablePassTime(const core::Session& s, qint64 columns, qint64 rows, double weight) {
    const double f = s.fieldDefs.dbSpeedFactor();
    if (rows < 2) return float(weight * columns * f);
    return float(weight * (columns - 1) * rows * f - weight * ((columns - 1) + rows) * f);
}

const core::FieldDefEntry& fieldOf(const core::Session& s, const QString& column) {
    return s.fieldDefs.at(s.lookups.parId(column));
}

// The one-touch store a key block of this entry reads and writes with it.
int oneTouchStoreOf(int keyBlockArrayId) { return keyBlockArrayId <= 80 ? 195 : 207; }

// What is read with a block, by its block number; 0 for nothing.
int readCompanionOf(int id, qint32 blockNo) {
    if (isKeyBlock(blockNo)) return oneTouchStoreOf(id);
    switch (blockNo) {
    case 83: return IsdnPortStatus;
    case 101: return CellStationMaster;
    case 112: return 64;
    case 194: return HandsetVersions;
    case 203: return 63;
    default: return 0;
    }
}

// What is written with a block, by its block number; 0 for nothing.
int writeCompanionOf(int id, qint32 blockNo) {
    if (isKeyBlock(blockNo)) return oneTouchStoreOf(id);
    switch (blockNo) {
    case 11: return StatusFirst;
    case 22: return VoiceMailJacks;
    case 52: return JackUse;
    default: return 0;
    }
}

// An estimate over a form's fields: an error before its first block goes to
// the caller, logged under the routine's name; after it the estimate is 0.
template <typename F>
float formEstimate(core::Session& s, const QString& name, const BlockList& list, F&& body) {
    return core::logged(s.log, name, [&] {
        try {
            return std::forward<F>(body)();
        } catch (const Error&) {
            if (list.empty()) throw;
            return 0.0f;
        }
    });
}

}  // namespace

float estimateReadTime(const core::Session& s, const BlockTransport& link, const std::vector<int>& list) {
    return listTime(s, link, list, Way::Read);
}

float estimateWriteTime(const core::Session& s, const BlockTransport& link, const std::vector<int>& list) {
    return listTime(s, link, list, Way::Write);
}

float getRSBlockTime(core::Session& s, const BlockTransport& link, const QStringList& fields, qint64 rows,
                     core::TransferOpCode op) {
    BlockList blocks(s.blockDefs, true);
    return formEstimate(s, QStringLiteral("GetRSBlockTime"), blocks, [&] {
        float t = 0;
        for (const QString& column : fields) {
            const core::FieldDefEntry& f = fieldOf(s, column);
            const int b = f.blockArrayId;
            if (b <= 0) continue;
            if (dependsOnNumberPlan(b, f.keyType)) {
                for (int id : numberPlanBlocks(s)) blocks.add(id);
            } else if (b == 6 || b == 52 || b == 73 || b == 74 || b == 145) {
                for (int id : {VoiceMailPorts, OperatorJacks, DssJacks}) blocks.add(id);
            } else if (b == StatusAlias) {
                if (s.blockDefs.at(StatusFirst).blockNo > 0) blocks.add(StatusFirst);
                blocks.add(StatusSecond);
            }
            if (b == Identification || b == IdentificationSlave) {
                t = float(t + 0.02);
                continue;
            }
            blocks.add(b);
            if (const int companion = readCompanionOf(b, s.blockDefs.at(b).blockNo)) blocks.add(companion);
        }
        t += estimateReadTime(s, link, blocks.list());
        if (op == core::TransferOpCode::OpReadForm) t += tablePassTime(s, fields.size(), rows, 1.0 / 1000);
        return t;
    });
}

float estimateFormWriteTime(core::Session& s, const BlockTransport& link, const QStringList& fields, qint64 rows) {
    float t = getRSBlockTime(s, link, fields, rows, core::TransferOpCode::OpWriteForm);
    BlockList blocks(s.blockDefs, false);
    return formEstimate(s, QStringLiteral("EstimateFormWriteTime"), blocks, [&] {
        for (const QString& column : fields) {
            const int b = fieldOf(s, column).blockArrayId;
            if (b <= 0) continue;
            // The block numbers of the status blocks and the identification,
            // which a form never writes.
            const qint32 k = s.blockDefs.at(b).blockNo;
            if (isNeverWrittenByForm(k)) continue;
            if (const int companion = writeCompanionOf(b, k)) blocks.add(companion);
            blocks.add(b);
        }
        t += estimateWriteTime(s, link, blocks.list());
        t += tablePassTime(s, fields.size(), rows, 12.0 / 10000);
        return t;
    });
}

qint32 estimateLoadAllReadTime(const core::Session& s, const BlockTransport& link) {
    std::vector<int> list;
    float identification = 0;
    for (int id = 1; id < core::BlockDefCount; ++id) {
        const core::BlockDefEntry& b = s.blockDefs.at(id);
        if (b.blockNo <= 0) continue;
        if (b.blockNo == 254 || b.blockNo == 255)
            identification = float(identification + 0.02);
        else if (!b.transferred)
            list.push_back(id);
    }
    const float f = s.fieldDefs.dbSpeedFactor();
    return qint32(std::floor(estimateReadTime(s, link, list) + identification + ReadAllTablePass * f)) + 1;
}

qint32 estimateLoadAllWriteTime(const core::Session& s, const BlockTransport& link) {
    // The status blocks, the identification and the portable stations' one-
    // touch store are not written by the whole-site write.
    static constexpr std::array<qint32, 11> NotWritten{0, 83, 101, 112, 155, 168, 193, 194, 207, 254, 255};
    std::vector<int> readFirst, written;
    for (int id = 0; id < core::BlockDefCount; ++id) {
        const core::BlockDefEntry& b = s.blockDefs.at(id);
        if (b.blockNo > 0 && b.readBeforeWrite) readFirst.push_back(id);
        if (std::find(NotWritten.begin(), NotWritten.end(), b.blockNo) == NotWritten.end()) written.push_back(id);
    }
    const float f = s.fieldDefs.dbSpeedFactor();
    const float before = estimateReadTime(s, link, readFirst) + WriteAllTablePass * f;
    return qint32(std::floor(estimateWriteTime(s, link, written) + before)) + 1;
}

void measureLinkSpeed(core::Session& s, BlockTransport& link) {
    BlockImages images(s);
    QByteArray image;
    core::LinkFigures& figures = s.linkFigures;
    const core::BlockDefEntry& probe = s.blockDefs.at(LinkProbe);
    // Read twice, the quicker read counts: the first may find the line
    // still settling after the log-in.
    qint64 t0 = s.clock.monotonicUs();
    const bool read = link.getBlockDATA(LinkProbe, image);
    double seconds = (s.clock.monotonicUs() - t0) / 1e6;
    if (read) {
        t0 = s.clock.monotonicUs();
        if (link.getBlockDATA(LinkProbe, image)) seconds = std::min(seconds, (s.clock.monotonicUs() - t0) / 1e6);
    }
    // Whole hundred-thousandths of a second.
    figures.linkReadTime = float(std::floor(seconds * 1e5) / 1e5);
    figures.decodeTime = 0;
    BlockTransport::Timing& timing = link.timing;
    timing.probeValues = qint64(probe.subItemNo) * probe.totalItems;
    if (read) {
        // The quickest of a few decodes: the probe's is a matter of
        // microseconds, which one pause of the machine would multiply for
        // every block of the estimate.
        constexpr int Decodes = 5;
        qint64 quickest = -1;
        for (int k = 0; k < Decodes; ++k) {
            t0 = s.clock.monotonicUs();
            try {
                images.codec().readRawDataToDB(s.blockDefs, LinkProbe, image, s.log);
            } catch (const Error&) {
                // Logged by the codec; the figures only steer the progress display.
                quickest = s.clock.monotonicUs() - t0;
                break;
            }
            const qint64 took = s.clock.monotonicUs() - t0;
            if (quickest < 0 || took < quickest) quickest = took;
        }
        // In ten-millionths of a second the microseconds are whole already.
        figures.decodeTime = float(quickest / 1e6);
    }
    if (figures.decodeTime == 0) figures.decodeTime = 1e-5f;

    // The line time of a byte at the port's speed; what the probe took
    // beyond the line time of its bytes is the frames' own time. A line
    // quicker than its speed (a pseudo-terminal) sets the time of a byte.
    timing.byteTime = link.byteTime();
    timing.frameTime = 0;
    if (!read) return;
    try {
        const bool bothCabinets = probe.storedLocal && s.pbx.system == 4;
        float w = float(double(probe.itemDataSize) * probe.totalItems);
        if (bothCabinets) w = std::floor(w / 2);
        double frames = frameCount(probe, w, link.maxFrameSize());
        double bytes = 2.0 * w + frames * frameBytes(link.extendedFraming(), Way::Read);
        if (bothCabinets) {
            frames *= 2;
            bytes *= 2;
        }
        const double lineTime = bytes * timing.byteTime;
        if (lineTime >= seconds || timing.byteTime <= 0)
            timing.byteTime = seconds / bytes;
        else
            timing.frameTime = (seconds - lineTime) / frames;
    } catch (const Error&) {
        // A probe block that cannot be cut into frames tells nothing more.
    }
}

}  // namespace wxa::blocks
