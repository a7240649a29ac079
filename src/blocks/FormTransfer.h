#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace wxa {
class Recordset;
}

namespace wxa::core {
class BlockDefs;
class Session;
class TransferDisplay;
}

namespace wxa::blocks {

class BlockReadWrite;

// Done flags. A block's values stay in the block table for the whole
// connection; its flag says they hold what the PBX holds now. The status
// blocks, the key blocks and the one-touch stores (by block number) change
// in the PBX by themselves and are read afresh by every form transfer.
bool isVolatileBlock(qint32 blockNo);
// ResetBlockFlags: every entry that has a block is to be read again.
void resetBlockFlags(core::BlockDefs& blocks);
// ResetVolatileBlockFlags.
void resetVolatileBlockFlags(core::BlockDefs& blocks);

// Entries a form never writes (status blocks, the identification), and
// those that stay done after a form wrote them (the number plan and the
// jacks, which the maps already hold as written).
bool isNeverWrittenByForm(int blockArrayId);
bool keepsDoneAfterFormWrite(int blockArrayId);

// Fields that hold numbers of the number plan: own numbers, destinations,
// number references, and the fields of the leading digits (8), the
// quick-dial digits (94) and the station keys (76-79).
bool dependsOnNumberPlan(int blockArrayId, int keyType);
// What such a field needs read first, in order: the flexible numbering (8),
// the quick-dial digits (94, where the PBX has them), the number-plan
// blocks, the station names (5) and the line names (49).
std::vector<int> numberPlanBlocks(const core::Session& session);

// The transfers of one programming form: its fields name their blocks in
// their field definitions, and the form's table goes to and from them
// through readWriteBlock. Both run as jobs of the progress window: the
// estimate starts the display, each field with a block shows the block's
// name, and a job that finishes well fills the display (a failed one leaves
// it as it is).
class FormTransfer {
public:
    FormTransfer(core::Session& session, BlockReadWrite& blocks);

    // The progress window's display; none, and the jobs run unseen.
    core::TransferDisplay* display = nullptr;

    // The entries a read of these fields needs, in the order they are read,
    // each once: for each field, first what it depends on, then its block.
    // A number field needs the number-plan blocks (numberPlanBlocks); a jack
    // field (blocks 6, 52, 73) needs 52, 6 and 73; a field of entry 11 reads
    // 163 and 170 in its place. An unknown field raises the missing-key
    // error.
    std::vector<int> readPlan(const QStringList& fields) const;
    // The entries a write of these fields sends, in the order of their first
    // field, each once; entry 11 goes as 163, the status blocks never.
    std::vector<int> writePlan(const QStringList& fields) const;

    // ReadDataFromMorv: reads what the plan needs and has not read in this
    // connection (the volatile blocks always), then fills every row of the
    // table. False as soon as a read failed; the table is then untouched.
    bool readDataFromMorv(const QString& table, const QStringList& fields);
    bool readDataFromMorv(const Recordset& recordset);
    // WriteDataToMorv: reads again what the encoders compare with (the key
    // blocks) or what the users change at their sets (call forwarding),
    // copies the rows into the blocks and writes the plan, each block with
    // its companions and commands. A written block is read again by the next
    // form that needs it, except the number-plan and jack blocks. False as
    // soon as a read or write failed; later blocks are not written, and
    // every block of the form and of the plan is to be read again, as the
    // PBX may not hold what their values say.
    bool writeDataToMorv(const QString& table, const QStringList& fields);
    bool writeDataToMorv(const Recordset& recordset);

private:
    std::vector<int> fieldReadPlan(const QString& field) const;
    int blockOf(const QString& field) const;
    bool readIfNeeded(int blockArrayId);
    bool readForm(const QString& table, const QStringList& fields, qint64 rows);
    bool writeForm(const QString& table, const QStringList& fields, qint64 rows);
    bool writeBlocks(const QStringList& fields);
    void forgetWritten(const QStringList& fields);
    QStringList storeForcedJackUse();
    void start(float estimate);
    void step(int blockArrayId);
    void finish();

    core::Session& s_;
    BlockReadWrite& blocks_;
};

}  // namespace wxa::blocks
