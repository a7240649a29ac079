// The link benchmark: prints one line per figure, "name value unit".
//   A read of every block of a large-model PBX (master, country 0, version 4,
//   extended framing) from the simulator on the in-process line, which paces
//   every byte at the line speed (9600 baud unless given as the argument):
//   the bytes and frames exchanged, their line time, the wall time, and the
//   ratio of the two (the link's own waiting and work on top of the line).
#include "Figures.h"
#include "SimulatedPbx.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTextStream>

using namespace wxa;

using bench::figure;

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int speed = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 9600;
    bench::SimulatedPbx sim(speed);
    if (!sim.logIn()) return 1;
    core::Session& session = sim.session;
    pbxsim::Simulator& pbx = sim.pbx;
    pbxsim::SimTransport& line = sim.line;
    link::Link& link = sim.link;

    const qint64 bytesBefore = line.bytesToPbx() + line.bytesFromPbx();
    const qsizetype framesBefore = pbx.requests().size();
    QElapsedTimer wall;
    wall.start();
    int blocks = 0;
    for (int id = 1; id < core::BlockDefCount; ++id) {
        const int blockNo = session.blockDefs.at(id).blockNo;
        if (blockNo <= 0) continue;
        QByteArray image;
        const bool read = blockNo >= 254 ? link.readSystemIDBlock(id, blockNo == 255 ? 0 : 1) : link.getBlockDATA(id, image);
        if (!read) {
            QTextStream(stderr) << "block " << id << " was not read\n";
            return 1;
        }
        ++blocks;
    }
    const double wallS = wall.nsecsElapsed() / 1e9;
    const qint64 bytes = line.bytesToPbx() + line.bytesFromPbx() - bytesBefore;
    const double lineS = bytes * line.byteUs() / 1e6;

    figure(QStringLiteral("link_read_all_large_model_blocks"), blocks, "blocks");
    figure(QStringLiteral("link_read_all_large_model_frames"), double(pbx.requests().size() - framesBefore), "frames");
    figure(QStringLiteral("link_read_all_large_model_bytes"), bytes / 1024.0, "KiB");
    figure(QStringLiteral("link_read_all_large_model_line_speed"), speed, "baud");
    figure(QStringLiteral("link_read_all_large_model_line_time"), lineS, "s");
    figure(QStringLiteral("link_read_all_large_model_wall_time"), wallS, "s");
    figure(QStringLiteral("link_read_all_large_model_wall_to_line_time"), lineS > 0 ? wallS / lineS : 0, "x");
    return 0;
}
