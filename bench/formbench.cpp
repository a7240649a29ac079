// The form-transfer benchmark: prints one line per figure, "name value unit".
//   The read and the write of the form "Extn1Primary" (Extension Data 1) on
//   a large-model site (master, country 0, version 4, extended framing)
//   against the simulator on the in-process line, which paces every byte at
//   the line speed (9600 baud unless given as the argument). For each: the
//   bytes and frames exchanged, their line time, the wall time, the ratio of
//   the two, and the time the transfer estimate predicted beside it; and
//   the read once more, when nothing differs.
#include "Figures.h"
#include "Measured.h"
#include "SimulatedPbx.h"
#include "blocks/BlockReadWrite.h"
#include "blocks/BlockRows.h"
#include "blocks/FormTransfer.h"
#include "blocks/TransferEstimates.h"
#include "platform/Database.h"
#include "platform/Recordset.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <functional>

using namespace wxa;

using bench::figure;
using bench::Measured;
using bench::measure;
using bench::report;

namespace {

const QString Form = QStringLiteral("SELECT EXTJCK_PKF, EXTNUM, EXTNAM, EXTCLIP, EXTXDP, EXTLCSR, EXTCVA, EXTICD, EXTCDE FROM Extensions ORDER BY EXTJCK_PKF");

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int speed = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 9600;
    bench::SimulatedPbx sim(speed);
    core::Session& s = sim.session;
    pbxsim::Simulator& pbx = sim.pbx;
    pbxsim::SimTransport& line = sim.line;
    link::Link& link = sim.link;
    if (!sim.connectWithSite()) return 1;
    blocks::BlockReadWrite io(s, link);
    blocks::FormTransfer form(s, io);
    auto fields = [&] { return blocks::fieldNamesOf(Recordset(*s.siteDB, Form)); };
    const qint64 rows = Recordset(*s.siteDB, Form).recordCount();

    // The estimates are taken as the jobs take them: after the volatile flags are cleared.
    auto read = [&](float& estimate) {
        blocks::resetVolatileBlockFlags(s.blockDefs);
        estimate = blocks::getRSBlockTime(s, link, fields(), rows, core::TransferOpCode::OpReadForm);
        return measure(line, pbx, [&] { return form.readDataFromMorv(Recordset(*s.siteDB, Form)); });
    };
    float readEstimate = 0;
    const Measured firstRead = read(readEstimate);
    if (!firstRead.ok) {
        QTextStream(stderr) << "the form was not read\n";
        return 1;
    }
    // The same read again, every block read afresh as on a new connection:
    // the site now holds what the PBX holds, so the table pass and the
    // number-plan copy change no row and nothing is committed to the file.
    blocks::resetBlockFlags(s.blockDefs);
    float rereadEstimate = 0;
    const Measured reread = read(rereadEstimate);
    if (!reread.ok) {
        QTextStream(stderr) << "the form was not read again\n";
        return 1;
    }
    s.siteDB->exec(QStringLiteral("UPDATE Extensions SET EXTNAM = 'Bench' WHERE EXTJCK_PKF = (SELECT MIN(EXTJCK_PKF) FROM Extensions)"));
    blocks::resetVolatileBlockFlags(s.blockDefs);
    const float writeEstimate = blocks::estimateFormWriteTime(s, link, fields(), rows);
    const Measured write = measure(line, pbx, [&] { return form.writeDataToMorv(Recordset(*s.siteDB, Form)); });
    if (!write.ok) {
        QTextStream(stderr) << "the form was not written\n";
        return 1;
    }
    figure(QStringLiteral("form_link_read_time"), s.linkFigures.linkReadTime, "s");
    figure(QStringLiteral("form_decode_time"), s.linkFigures.decodeTime * 1000, "ms");
    figure(QStringLiteral("form_frame_time"), link.timing.frameTime * 1000, "ms");
    figure(QStringLiteral("form_db_speed_factor"), s.fieldDefs.dbSpeedFactor(), "x");
    figure(QStringLiteral("form_extn1primary_line_speed"), speed, "baud");
    report(QStringLiteral("form_extn1primary_read"), firstRead, readEstimate);
    report(QStringLiteral("form_extn1primary_write"), write, writeEstimate);
    report(QStringLiteral("form_extn1primary_reread"), reread, rereadEstimate);
    return 0;
}
