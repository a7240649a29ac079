/*
 * Runs the block transfers behind one programming form: it works out which block entries the
 * form's fields need, reads the ones not yet done into the block table and fills the table's rows,
 * or copies the rows into the blocks and writes them. The done flags in the session's block
 * definitions are the shared state: the volatile ones are cleared at the start of each transfer, a
 * read sets a flag, and a write clears it unless the entry keeps its values after a form write.
 * Both transfers run inside core::logged under their own name, drive the optional display through
 * start, step and finish, and stop with false at the first failed block.
 */
#include "FormTransfer.h"

#include "BlockEntries.h"
#include "BlockReadWrite.h"
#include "BlockRows.h"
#include "BlockTransport.h"
#include "TransferEstimates.h"
#include "core/ErrorLog.h"
#include "core/Messages.h"
#include "core/Session.h"
#include "core/Transfers.h"
#include "platform/Clock.h"
#include "platform/Recordset.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace wxa::blocks {

using namespace entry;

namespace {

// The message after a write whose voice-mail jacks kept their jack use.
constexpr int JackUseKept = 3990;

// Matched against block numbers, not entry ids; resetVolatileBlockFlags clears the done flag of
// every entry whose block number is listed here.
constexpr std::array<int, 19> VolatileBlockNos{32, 76, 77, 78, 79, 80, 83, 101, 107, 112, 155, 160, 163, 168, 192, 193, 194, 195, 207};
// Entry ids, unlike the list above; isNeverWrittenByForm also treats any id of 0 or less as never
// written.
constexpr std::array<int, 11> NeverWritten{0, 83, 101, 112, 155, 168, 192, 193, 194, 254, 255};
// Entry ids whose done flag survives a successful form write in writeBlocks.
constexpr std::array<int, 8> KeepDone{3, 4, 6, 8, 52, 73, 90, 94};

// Linear search, which is enough for these short fixed lists.
template <size_t N>
bool among(const std::array<int, N>& set, int n) {
    return std::find(set.begin(), set.end(), n) != set.end();
}

// Keeps the order of first appearance, so a plan lists each entry once and in the order it was
// first needed.
void addOnce(std::vector<int>& plan, int id) {
    if (std::find(plan.begin(), plan.end(), id) == plan.end()) plan.push_back(id);
}

// The table name is quoted before it goes into the SQL text.
qint64 rowCountOf(Database& db, const QString& table) {
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(Database::quoted(table))).toLongLong();
}

}  // namespace

bool isVolatileBlock(qint32 blockNo) { return among(VolatileBlockNos, blockNo); }

void resetBlockFlags(core::BlockDefs& blocks) {
    // Entries with no block (block number 0 or less) keep their flag untouched.
    for (int id = 0; id < core::BlockDefCount; ++id)
        if (blocks.at(id).blockNo > 0) blocks.at(id).transferred = false;
}

void resetVolatileBlockFlags(core::BlockDefs& blocks) {
    for (int id = 0; id < core::BlockDefCount; ++id)
        if (isVolatileBlock(blocks.at(id).blockNo)) blocks.at(id).transferred = false;
}

bool isNeverWrittenByForm(int id) { return id <= 0 || among(NeverWritten, id); }

bool keepsDoneAfterFormWrite(int id) { return among(KeepDone, id); }

// Keys of types 11, 12 and 20 depend on the number plan even when their entry is not one of the
// number-plan entries.
bool dependsOnNumberPlan(int blockArrayId, int keyType) {
    return blockArrayId == FlexibleNumbering || blockArrayId == QuickDialDigits ||
           (blockArrayId >= 76 && blockArrayId <= 79) || keyType == 11 || keyType == 12 || keyType == 20;
}

std::vector<int> numberPlanBlocks(const core::Session& s) {
    // The flexible numbering always comes first, while the quick-dial digits are added only where
    // the PBX has that block; the same entry may appear twice here, and the callers' addOnce drops
    // the second copy.
    std::vector<int> blocks{FlexibleNumbering};
    if (s.blockDefs.at(QuickDialDigits).blockNo > 0) blocks.push_back(QuickDialDigits);
    blocks.insert(blocks.end(), s.sysModel.numPlanBlockIds.begin(), s.sysModel.numPlanBlockIds.end());
    blocks.push_back(StationNames);
    blocks.push_back(LineNames);
    return blocks;
}

FormTransfer::FormTransfer(core::Session& session, BlockReadWrite& blocks) : s_(session), blocks_(blocks) {}

int FormTransfer::blockOf(const QString& field) const { return s_.fieldDefs.at(s_.lookups.parId(field)).blockArrayId; }

std::vector<int> FormTransfer::fieldReadPlan(const QString& field) const {
    std::vector<int> plan;
    // An unknown field name fails in the lookup before any plan is built.
    const core::FieldDefEntry& f = s_.fieldDefs.at(s_.lookups.parId(field));
    int id = f.blockArrayId;
    // A field with no block needs nothing read.
    if (id <= 0) return plan;
    // Prerequisites whose entry has no block on this PBX are skipped, but the field's own entry is
    // added below without that check.
    auto prerequisite = [&](int x) {
        if (s_.blockDefs.at(x).blockNo > 0) addOnce(plan, x);
    };
    if (dependsOnNumberPlan(id, f.keyType))
        for (int x : numberPlanBlocks(s_)) prerequisite(x);
    if (id == OperatorJacks || id == VoiceMailPorts || id == DssJacks)
        for (int x : {VoiceMailPorts, OperatorJacks, DssJacks}) prerequisite(x);
    // Fields of the status alias read the first status block as a prerequisite and then the second
    // status block in place of their own.
    if (id == StatusAlias) {
        prerequisite(StatusFirst);
        id = StatusSecond;
    }
    addOnce(plan, id);
    return plan;
}

std::vector<int> FormTransfer::readPlan(const QStringList& fields) const {
    std::vector<int> plan;
    for (const QString& name : fields)
        for (int id : fieldReadPlan(name)) addOnce(plan, id);
    return plan;
}

std::vector<int> FormTransfer::writePlan(const QStringList& fields) const {
    std::vector<int> plan;
    for (const QString& name : fields) {
        const int id = blockOf(name);
        // A field of the status alias is written through the first status block; entries of 0 or
        // less and the never-written entries are left out.
        if (!isNeverWrittenByForm(id)) addOnce(plan, id == StatusAlias ? StatusFirst : id);
    }
    return plan;
}

void FormTransfer::start(float estimate) {
    // Fractions are dropped and a negative estimate becomes 0 seconds. The start time is recorded
    // even when no display is attached.
    const double seconds = std::max(0.0, std::floor(double(estimate)));
    if (display) display->start(seconds);
    s_.transfer.startMs = s_.clock.monotonicMs();
}

void FormTransfer::step(int id) {
    if (display) display->step(s_.text(s_.blockDefs.at(id).blockName));
}

void FormTransfer::finish() {
    if (display) display->finish();
    s_.transfer.done = true;
}

bool FormTransfer::readIfNeeded(int id) {
    core::BlockDefEntry& e = s_.blockDefs.at(id);
    // An entry already done is not read again, and on a failed read its flag stays false so a
    // later transfer tries again.
    if (e.transferred) return true;
    if (!blocks_.rawDataToDB(id)) return false;
    e.transferred = true;
    return true;
}

bool FormTransfer::readForm(const QString& table, const QStringList& fields, qint64 rows) {
    return core::logged(s_.log, QStringLiteral("ReadDataFromMorv"), [&] {
        core::BlockDefs& b = s_.blockDefs;
        // Clearing the volatile flags first makes every volatile block in the plan read afresh,
        // even when an earlier form read it in this connection.
        resetVolatileBlockFlags(b);
        start(getRSBlockTime(s_, blocks_.link(), fields, rows, core::TransferOpCode::OpReadForm));
        // These two markers describe this read only: each is set below when a number-plan block or
        // the operator jacks are actually read now, and not when they were already done.
        s_.codec.extnBlocksRead = false;
        s_.codec.jackBlockRead = false;
        const auto& planBlocks = s_.sysModel.numPlanBlockIds;
        for (const QString& name : fields) {
            const int field = blockOf(name);
            // Fields with no block show no step and need no read.
            if (field <= 0) continue;
            step(field);
            for (int id : fieldReadPlan(name)) {
                core::BlockDefEntry& e = b.at(id);
                // Before PBX version 1 the second status block is marked done, so it is never
                // requested.
                if (id == StatusSecond && s_.pbx.version == 0) e.transferred = true;  // no such block before version 1
                if (e.transferred) continue;
                // The two identification entries are read by the link with index 0 and 1; every
                // other entry goes through rawDataToDB.
                const bool read = id == Identification        ? blocks_.link().readSystemIDBlock(id, 0)
                                  : id == IdentificationSlave ? blocks_.link().readSystemIDBlock(id, 1)
                                                              : blocks_.rawDataToDB(id);
                // Returning here leaves the display unfinished and the table rows unfilled, while
                // the blocks read before the failure stay marked done.
                if (!read) return false;
                e.transferred = true;
                if (std::find(planBlocks.begin(), planBlocks.end(), id) != planBlocks.end()) s_.codec.extnBlocksRead = true;
                if (id == OperatorJacks) s_.codec.jackBlockRead = true;
            }
        }
        // The rows are filled only after every needed block has been read.
        readWriteBlock(s_, RowMode::BlocksToRows, table, fields);
        finish();
        return true;
    });
}

bool FormTransfer::readDataFromMorv(const QString& table, const QStringList& fields) {
    return readForm(table, fields, rowCountOf(*s_.siteDB, table));
}

bool FormTransfer::readDataFromMorv(const Recordset& rs) { return readForm(rs.table(), fieldNamesOf(rs), rs.recordCount()); }

// After a write that did not complete the blocks of the form hold the rows,
// which the PBX may not have got: every one of them, and every block the
// plan writes with its companions, is read again by the next form.
void FormTransfer::forgetWritten(const QStringList& fields) {
    core::BlockDefs& b = s_.blockDefs;
    for (const QString& name : fields)
        if (const int id = blockOf(name); id > 0) b.at(id).transferred = false;
    // Each planned entry, and every entry that blocks_ writes together with it, must be read
    // again.
    for (int id : writePlan(fields)) {
        b.at(id).transferred = false;
        for (int companion : blocks_.writtenWith(id)) b.at(companion).transferred = false;
    }
}

bool FormTransfer::writeBlocks(const QStringList& fields) {
    core::BlockDefs& b = s_.blockDefs;
    try {
        for (int id : writePlan(fields)) {
            // The write is handed its own copy of the id, so the done check below uses the planned
            // id whatever the call does with its argument.
            int written = id;
            if (!blocks_.dbDataToRaw(written)) {
                // Blocks after the failed one are not written.
                forgetWritten(fields);
                return false;
            }
            // The flag is cleared after a successful write so that the next form reads back what
            // the PBX now holds, except for the KeepDone entries.
            if (!keepsDoneAfterFormWrite(id)) b.at(id).transferred = false;
        }
    } catch (...) {
        forgetWritten(fields);
        // The flags are cleared before the exception leaves, so a failed write never leaves stale
        // blocks marked done.
        throw;
    }
    return true;
}

bool FormTransfer::writeForm(const QString& table, const QStringList& fields, qint64 rows) {
    return core::logged(s_.log, QStringLiteral("WriteDataToMorv"), [&] {
        core::BlockDefs& b = s_.blockDefs;
        resetVolatileBlockFlags(b);
        start(estimateFormWriteTime(s_, blocks_.link(), fields, rows));
        // What the encoders compare with, and what the users change at their
        // sets: each block once.
        std::vector<int> preRead;
        for (const QString& name : fields) {
            const int id = blockOf(name);
            if (id <= 0) continue;
            step(id);
            // A block is prepared once even when several fields name it; the step is still shown
            // for every field that has a block.
            if (std::find(preRead.begin(), preRead.end(), id) != preRead.end()) continue;
            preRead.push_back(id);
            const qint32 n = b.at(id).blockNo;
            if (isKeyBlock(n)) {
                if (!readIfNeeded(id)) return false;
            } else if (n == 160 || n == StatusFirst) {
                if (!blocks_.rawDataToDB(id)) return false;
                b.at(id).transferred = true;
            } else if (n == StatusAlias) {
                if (!readIfNeeded(StatusFirst)) return false;
                // The second status block exists only from PBX version 1 on.
                if (s_.pbx.version > 0 && !readIfNeeded(StatusSecond)) return false;
            }
        }
        readWriteBlock(s_, RowMode::RowsToBlocks, table, fields);
        // Any earlier forced-jack-use report is taken and dropped here, so the check after the
        // write sees only what this write set.
        blocks_.takeForcedJackUse();
        if (!writeBlocks(fields)) return false;
        const QStringList forced = blocks_.takeForcedJackUse() ? storeForcedJackUse() : QStringList();
        finish();
        // The message comes after the display has finished, and the site is flagged as changed by
        // the write.
        if (!forced.isEmpty()) {
            s_.transfer.siteChangedByWrite = true;
            s_.prompts.message(core::Msg(s_.lang).information().text(JackUseKept).cr().plain(forced.join(QStringLiteral(", "))).title(2885).build());
        }
        return true;
    });
}

// The PBX keeps the jack use set on every jack wired to a voice-mail port,
// whatever the rows said, and got it so: the site takes it too. Returns the
// jacks whose jack use the site did not hold ("05").
QStringList FormTransfer::storeForcedJackUse() {
    // Each jack's key is paired with its EXTXDP value; the map holds them in key order, so the
    // returned jacks come out in that order.
    const QString uses = QStringLiteral("SELECT EXTJCK_PKF, EXTXDP FROM Extensions ORDER BY EXTJCK_PKF");
    auto read = [&] {
        std::map<QString, QString> out;
        for (Recordset rs(*s_.siteDB, uses); !rs.eof(); rs.moveNext())
            out[rs.value(0).toString()] = rs.value(1).toString();
        return out;
    };
    const std::map<QString, QString> before = read();
    readWriteBlock(s_, RowMode::BlocksToRows, QStringLiteral("Extensions"), {QStringLiteral("EXTJCK_PKF"), QStringLiteral("EXTXDP")});
    QStringList jacks;
    // The rows are read again after the blocks have been copied back, and a jack is reported when
    // its EXTXDP differs from the snapshot; only the part of the key before the first '-' is
    // returned.
    for (const auto& [key, use] : read())
        if (before.at(key) != use) jacks << key.section(QLatin1Char('-'), 0, 0);
    return jacks;
}

bool FormTransfer::writeDataToMorv(const QString& table, const QStringList& fields) {
    return writeForm(table, fields, rowCountOf(*s_.siteDB, table));
}

bool FormTransfer::writeDataToMorv(const Recordset& rs) { return writeForm(rs.table(), fieldNamesOf(rs), rs.recordCount()); }

}  // namespace wxa::blocks
