#pragma once

// A transfer against the simulator on the in-process line, measured: the
// bytes and frames it exchanged, their line time at the line's speed and the
// wall time it took; and the figures printed for it.

#include "Figures.h"
#include "SimTransport.h"
#include "Simulator.h"

#include <QElapsedTimer>
#include <functional>

namespace wxa::bench {

struct Measured {
    bool ok = false;
    double wallS = 0;
    double lineS = 0;
    qint64 bytes = 0;
    qsizetype frames = 0;
};

inline Measured measure(pbxsim::SimTransport& line, const pbxsim::Simulator& pbx, const std::function<bool()>& transfer) {
    const qint64 bytesBefore = line.bytesToPbx() + line.bytesFromPbx();
    const qsizetype framesBefore = pbx.requests().size();
    QElapsedTimer wall;
    wall.start();
    Measured m;
    m.ok = transfer();
    m.wallS = wall.nsecsElapsed() / 1e9;
    m.bytes = line.bytesToPbx() + line.bytesFromPbx() - bytesBefore;
    m.lineS = m.bytes * line.byteUs() / 1e6;
    m.frames = pbx.requests().size() - framesBefore;
    return m;
}

inline void report(const QString& name, const Measured& m, double estimateS) {
    figure(name + QStringLiteral("_frames"), double(m.frames), "frames");
    figure(name + QStringLiteral("_bytes"), m.bytes / 1024.0, "KiB");
    figure(name + QStringLiteral("_line_time"), m.lineS, "s");
    figure(name + QStringLiteral("_wall_time"), m.wallS, "s");
    figure(name + QStringLiteral("_wall_to_line_time"), m.lineS > 0 ? m.wallS / m.lineS : 0, "x");
    figure(name + QStringLiteral("_estimate"), estimateS, "s");
}

}  // namespace wxa::bench
