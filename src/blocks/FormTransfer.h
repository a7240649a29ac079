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

// The transfers of one programming form: its fields name their blocks in
// their field definitions, and the form's table goes to and from them
// through readWriteBlock.
class FormTransfer {
public:
    FormTransfer(core::Session& session, BlockReadWrite& blocks);

    // Called with each entry before it is read or written (the progress
    // window shows the block's name).
    std::function<void(int blockArrayId)> showBlock;

    // The entries a read of these fields needs, in the order they are read,
    // each once: for each field, first what it depends on, then its block.
    // A number field (own number, destination, number reference, and the
    // blocks of leading digits and keys) needs the flexible numbering (8),
    // the quick-dial digits (94, where the PBX has them), the number-plan
    // blocks, the station names (5) and the line names (49); a jack field
    // (blocks 6, 52, 73) needs 52, 6 and 73; a field of entry 11 reads 163
    // and 170 in its place. An unknown field raises the missing-key error.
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
    // soon as a read or write failed; later blocks are not written.
    bool writeDataToMorv(const QString& table, const QStringList& fields);
    bool writeDataToMorv(const Recordset& recordset);

private:
    int blockOf(const QString& field) const;
    bool readIfNeeded(int blockArrayId);

    core::Session& s_;
    BlockReadWrite& blocks_;
};

}  // namespace wxa::blocks
