#include "FormTransfer.h"

#include "BlockEntries.h"
#include "BlockReadWrite.h"
#include "BlockRows.h"
#include "BlockTransport.h"
#include "core/ErrorLog.h"
#include "core/Session.h"
#include "platform/Recordset.h"

#include <algorithm>
#include <array>

namespace wxa::blocks {

using namespace entry;

namespace {

constexpr std::array<int, 19> VolatileBlockNos{32, 76, 77, 78, 79, 80, 83, 101, 107, 112, 155, 160, 163, 168, 192, 193, 194, 195, 207};
constexpr std::array<int, 11> NeverWritten{0, 83, 101, 112, 155, 168, 192, 193, 194, 254, 255};
constexpr std::array<int, 8> KeepDone{3, 4, 6, 8, 52, 73, 90, 94};

template <size_t N>
bool among(const std::array<int, N>& set, int n) {
    return std::find(set.begin(), set.end(), n) != set.end();
}

// Field kinds that hold numbers of the number plan.
bool isNumberField(int blockArrayId, int keyType) {
    return blockArrayId == FlexibleNumbering || blockArrayId == QuickDialDigits ||
           (blockArrayId >= 76 && blockArrayId <= 79) || keyType == 11 || keyType == 12 || keyType == 20;
}

void addOnce(std::vector<int>& plan, int id) {
    if (std::find(plan.begin(), plan.end(), id) == plan.end()) plan.push_back(id);
}

}  // namespace

bool isVolatileBlock(qint32 blockNo) { return among(VolatileBlockNos, blockNo); }

void resetBlockFlags(core::BlockDefs& blocks) {
    for (int id = 0; id < core::BlockDefCount; ++id)
        if (blocks.at(id).blockNo > 0) blocks.at(id).transferred = false;
}

void resetVolatileBlockFlags(core::BlockDefs& blocks) {
    for (int id = 0; id < core::BlockDefCount; ++id)
        if (isVolatileBlock(blocks.at(id).blockNo)) blocks.at(id).transferred = false;
}

bool isNeverWrittenByForm(int id) { return id <= 0 || among(NeverWritten, id); }

bool keepsDoneAfterFormWrite(int id) { return among(KeepDone, id); }

FormTransfer::FormTransfer(core::Session& session, BlockReadWrite& blocks) : s_(session), blocks_(blocks) {}

int FormTransfer::blockOf(const QString& field) const { return s_.fieldDefs.at(s_.lookups.parId(field)).blockArrayId; }

std::vector<int> FormTransfer::readPlan(const QStringList& fields) const {
    std::vector<int> plan;
    const core::BlockDefs& b = s_.blockDefs;
    auto prerequisite = [&](int id) {
        if (b.at(id).blockNo > 0) addOnce(plan, id);
    };
    for (const QString& name : fields) {
        const core::FieldDefEntry& f = s_.fieldDefs.at(s_.lookups.parId(name));
        int id = f.blockArrayId;
        if (id <= 0) continue;
        if (isNumberField(id, f.keyType)) {
            prerequisite(FlexibleNumbering);
            prerequisite(QuickDialDigits);
            for (int planBlock : s_.sysModel.numPlanBlockIds) prerequisite(planBlock);
            prerequisite(StationNames);
            prerequisite(LineNames);
        }
        if (id == OperatorJacks || id == VoiceMailPorts || id == DssJacks)
            for (int jackBlock : {VoiceMailPorts, OperatorJacks, DssJacks}) prerequisite(jackBlock);
        if (id == StatusAlias) {
            prerequisite(StatusFirst);
            id = StatusSecond;
        }
        addOnce(plan, id);
    }
    return plan;
}

std::vector<int> FormTransfer::writePlan(const QStringList& fields) const {
    std::vector<int> plan;
    for (const QString& name : fields) {
        const int id = blockOf(name);
        if (!isNeverWrittenByForm(id)) addOnce(plan, id == StatusAlias ? StatusFirst : id);
    }
    return plan;
}

bool FormTransfer::readIfNeeded(int id) {
    core::BlockDefEntry& e = s_.blockDefs.at(id);
    if (e.transferred) return true;
    if (showBlock) showBlock(id);
    if (!blocks_.rawDataToDB(id)) return false;
    e.transferred = true;
    return true;
}

bool FormTransfer::readDataFromMorv(const QString& table, const QStringList& fields) {
    return core::logged(s_.log, QStringLiteral("ReadDataFromMorv"), [&] {
        core::BlockDefs& b = s_.blockDefs;
        resetVolatileBlockFlags(b);
        s_.codec.extnBlocksRead = false;
        s_.codec.jackBlockRead = false;
        for (int id : readPlan(fields)) {
            core::BlockDefEntry& e = b.at(id);
            if (id == StatusSecond && s_.pbx.version == 0) e.transferred = true;  // no such block before version 1
            if (e.transferred) continue;
            if (showBlock) showBlock(id);
            const bool read = id == Identification        ? blocks_.link().readSystemIDBlock(id, 0)
                              : id == IdentificationSlave ? blocks_.link().readSystemIDBlock(id, 1)
                                                          : blocks_.rawDataToDB(id);
            if (!read) return false;
            e.transferred = true;
            const auto& planBlocks = s_.sysModel.numPlanBlockIds;
            if (std::find(planBlocks.begin(), planBlocks.end(), id) != planBlocks.end()) s_.codec.extnBlocksRead = true;
            if (id == OperatorJacks) s_.codec.jackBlockRead = true;
        }
        readWriteBlock(s_, RowMode::BlocksToRows, table, fields);
        return true;
    });
}

bool FormTransfer::readDataFromMorv(const Recordset& rs) { return readDataFromMorv(rs.table(), fieldNamesOf(rs)); }

bool FormTransfer::writeDataToMorv(const QString& table, const QStringList& fields) {
    return core::logged(s_.log, QStringLiteral("WriteDataToMorv"), [&] {
        core::BlockDefs& b = s_.blockDefs;
        resetVolatileBlockFlags(b);
        // What the encoders compare with, and what the users change at their
        // sets: each block once.
        std::vector<int> preRead;
        for (const QString& name : fields)
            if (const int id = blockOf(name); id > 0) addOnce(preRead, id);
        for (int id : preRead) {
            const qint32 n = b.at(id).blockNo;
            if (isKeyBlock(n)) {
                if (!readIfNeeded(id)) return false;
            } else if (n == 160 || n == StatusFirst) {
                if (showBlock) showBlock(id);
                if (!blocks_.rawDataToDB(id)) return false;
                b.at(id).transferred = true;
            } else if (n == StatusAlias) {
                if (!readIfNeeded(StatusFirst)) return false;
                if (s_.pbx.version > 0 && !readIfNeeded(StatusSecond)) return false;
            }
        }
        readWriteBlock(s_, RowMode::RowsToBlocks, table, fields);
        for (int id : writePlan(fields)) {
            if (showBlock) showBlock(id);
            int written = id;
            if (!blocks_.dbDataToRaw(written)) return false;
            if (!keepsDoneAfterFormWrite(id)) b.at(id).transferred = false;
        }
        return true;
    });
}

bool FormTransfer::writeDataToMorv(const Recordset& rs) { return writeDataToMorv(rs.table(), fieldNamesOf(rs)); }

}  // namespace wxa::blocks
