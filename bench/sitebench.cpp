// The whole-site benchmark: prints one line per figure, "name value unit".
//   The whole-site read ("System Data Save") and write ("System Data Load")
//   of a large-model site (master, country 0, version 4, extended framing)
//   against the simulator on the in-process line, which paces every byte at
//   the line speed (9600 baud unless given as the argument). For each: the
//   bytes and frames exchanged, their line time, the wall time, the ratio of
//   the two, the time the transfer estimate predicted, and the time of the
//   table pass (every site table converted in one go while the line is idle:
//   for the read from its last block to its end, for the write from its
//   first table to its first block written).
#include "Figures.h"
#include "Measured.h"
#include "SimulatedPbx.h"
#include "blocks/BlockImages.h"
#include "blocks/BlockReadWrite.h"
#include "blocks/BlockRows.h"
#include "blocks/FormTransfer.h"
#include "blocks/SiteTransfer.h"
#include "blocks/TransferEstimates.h"
#include "core/Transfers.h"
#include "platform/Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <functional>

using namespace wxa;

using bench::figure;
using bench::Measured;
using bench::measure;
using bench::report;

namespace {

// Notes when the job's table pass starts (at its first step of the tables,
// or when marked) and ends (at the first step after it, or at the end),
// less the line time of what was exchanged in between (block 90, which the
// write sends before its first step of the blocks).
class StepClock : public core::TransferDisplay {
public:
    StepClock(QString tablesStep, QString afterStep, std::function<double()> lineS)
        : tables_(std::move(tablesStep)), after_(std::move(afterStep)), lineS_(std::move(lineS)) {
        wall_.start();
    }
    void mark() {
        from_ = wall_.nsecsElapsed() / 1e9;
        lineFrom_ = lineS_();
    }
    void start(double) override {}
    void step(const QString& text) override {
        if (from_ < 0 && text.startsWith(tables_)) mark();
        if (from_ >= 0 && to_ < 0 && !after_.isEmpty() && text.startsWith(after_)) end();
    }
    void finish() override {
        if (to_ < 0) end();
    }
    double tableS() const { return from_ < 0 ? 0 : to_ - from_ - (lineTo_ - lineFrom_); }

private:
    void end() {
        to_ = wall_.nsecsElapsed() / 1e9;
        lineTo_ = lineS_();
    }

    QElapsedTimer wall_;
    QString tables_;
    QString after_;
    std::function<double()> lineS_;
    double from_ = -1, to_ = -1, lineFrom_ = 0, lineTo_ = 0;
};

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int speed = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 9600;
    bench::SimulatedPbx sim(speed);
    core::Session& s = sim.session;
    pbxsim::Simulator& pbx = sim.pbx;
    link::Link& link = sim.link;
    if (!sim.connectWithSite()) return 1;
    blocks::BlockReadWrite io(s, link);
    blocks::SiteTransfer transfer(s, io);
    // The PBX holds what the site holds (the simulator's own pattern is no
    // configuration a PBX could hold).
    for (const QString& table : blocks::blockTables(*s.siteDB)) {
        QStringList columns;
        for (const ColumnInfo& c : s.siteDB->columns(table)) columns << c.name;
        blocks::readWriteBlock(s, blocks::RowMode::RowsToBlocks, table, columns);
    }
    for (int id = 1; id < core::BlockDefCount; ++id) {
        const core::BlockDefEntry& e = s.blockDefs.at(id);
        if (e.blockNo > 0 && e.blockNo < 254 && e.blockNo != 192 && !e.values.isEmpty())
            pbx.image().write(e.blockNo, e.dataItemNo, e.dataOffset, io.images().encode(id, blocks::WriteJob::WholeSite));
    }
    // Each job with the table pass timed by the steps it shows.
    auto run = [&](const QString& tablesStep, const QString& afterStep, bool read, double& tableS) {
        StepClock steps(tablesStep, afterStep,
                        [&] { return (sim.line.bytesToPbx() + sim.line.bytesFromPbx()) * sim.line.byteUs() / 1e6; });
        transfer.display = &steps;
        // The read's table pass begins once every block is in.
        transfer.beforeTables = [&] {
            steps.mark();
            return true;
        };
        const Measured m = measure(sim.line, pbx, [&] { return read ? transfer.readAllBlocks() : transfer.writeAllBlocks(); });
        transfer.display = nullptr;
        tableS = steps.tableS();
        return m;
    };

    // The estimates are taken as the jobs take them: the read's after every
    // done flag is cleared.
    blocks::resetBlockFlags(s.blockDefs);
    const double readEstimate = blocks::estimateLoadAllReadTime(s, link);
    double readTables = 0, writeTables = 0;
    const Measured read = run(s.text(2687), {}, true, readTables);
    if (!read.ok) {
        QTextStream(stderr) << "the site was not read (entry " << transfer.failedEntry << ")\n";
        return 1;
    }
    const double writeEstimate = blocks::estimateLoadAllWriteTime(s, link);
    const Measured write = run(s.text(2688), s.text(2689), false, writeTables);
    if (!write.ok) {
        QTextStream(stderr) << "the site was not written (entry " << transfer.failedEntry << ")\n";
        return 1;
    }
    figure(QStringLiteral("site_link_read_time"), s.linkFigures.linkReadTime, "s");
    figure(QStringLiteral("site_frame_time"), link.timing.frameTime * 1000, "ms");
    figure(QStringLiteral("site_db_speed_factor"), s.fieldDefs.dbSpeedFactor(), "x");
    figure(QStringLiteral("site_line_speed"), speed, "baud");
    report(QStringLiteral("site_read_all"), read, readEstimate);
    figure(QStringLiteral("site_read_all_table_pass"), readTables, "s");
    report(QStringLiteral("site_write_all"), write, writeEstimate);
    figure(QStringLiteral("site_write_all_table_pass"), writeTables, "s");
    return 0;
}
