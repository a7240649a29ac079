#pragma once

#include <QString>
#include <QVector>
#include <functional>
#include <vector>

namespace wxa::core {
class Session;
class TransferDisplay;
}

namespace wxa::blocks {

class BlockReadWrite;

// The registry key of the portable stations' default registration PIN that
// the whole-site write puts into the handset records (section "General").
inline constexpr const char* DefaultPinKey = "DefaultPSPin";
inline constexpr const char* DefaultPin = "5806";

// Block texts of the site table AABlockData: every value of a block joined
// by "-". A value that itself holds "-" cannot be told apart from two
// values, and one that is not a number (an empty one included) reads as its
// number, 0 when it has none, in any block but 58: blockTextLosses names
// such values (by their place) so that nobody loses one unawares.
QString joinBlockText(const QVector<QString>& values);
std::vector<int> blockTextLosses(int blockArrayId, const QVector<QString>& values);
// The built-in text of a block stored as "0" or empty; empty when it has
// none. Block 104 carries the PIN as the handset records' value 19.
QString builtInBlockText(int blockArrayId, int valueCount, const QString& pin);
// The values a block text gives a block of count values: each "-"-separated
// part as its number (a stored text of block 58 keeps its parts as they
// stand, empty ones and its last one too; its built-in text has a number
// last); once the text has run out every further value is "0", or the
// record of the blocks 103 to 105 repeats.
QVector<QString> splitBlockText(int blockArrayId, const QString& text, int count, const QString& pin);

// The whole site between the PBX and the working copy, as jobs of the
// progress window: every block read and then every table filled, or every
// table copied into the blocks and then every block written, block 90 first
// and 207 last. A job stops at the first block that fails (false, or an
// error raised to the caller); failedEntry then names it, a companion read
// or written with another block included; written lists the entries whose
// write (with its companions and command) was done, and received counts the
// blocks the PBX has taken, a companion's block written before the failure
// included.
class SiteTransfer {
public:
    SiteTransfer(core::Session& session, BlockReadWrite& blocks);

    core::TransferDisplay* display = nullptr;
    // Runs once every block has been read, before the first table is
    // filled: the place to put the fresh working copy in, so that a read
    // that fails on the line leaves the old one as it was. False ends the
    // read.
    std::function<bool()> beforeTables;

    // ReadAllBlocks.
    bool readAllBlocks();
    // WriteAllBlocks.
    bool writeAllBlocks();

    int failedEntry = -1;
    // After a read: the entries of AABlockData whose text cannot give back
    // every value (see blockTextLosses).
    std::vector<int> lossyEntries;
    std::vector<int> written;
    // The distinct entries the PBX has taken a write of in this job.
    int received() const;

private:
    void start(double estimate);
    void step(int textId, const QString& name);
    bool skipsRow(int n) const;
    bool fail(int id);
    template <typename F>
    bool blockStep(F&& transfer);
    bool write(int id);

    core::Session& s_;
    BlockReadWrite& blocks_;
};

}  // namespace wxa::blocks
