/*
 * Simulates a serial line to a PBX peer on a monotonic clock, where each byte takes one
 * character's line time. Written bytes are queued with arrival times, and pump hands each due byte
 * to the peer and queues its replies after their delay. Reads, discards and waits pump first, so
 * only bytes whose time has come are seen. With a test clock, waiting moves the clock to the next
 * due byte; otherwise the thread sleeps.
 */
#include "SimTransport.h"

#include "Peer.h"
#include "platform/Clock.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <limits>

namespace pbxsim {

using wxa::link::PortStatus;

namespace {
// Character time in microseconds: a start bit, the data bits, a parity bit unless 'N', and the
// stop bits. At 9600 with 8N1, 10 bits take about 1041.7 us. A speed of zero or less makes bytes
// take no time.
double byteTimeUs(int speed, const wxa::link::PortSettings& p) {
    const int bits = 1 + p.dataBits + (p.parity == 'N' ? 0 : 1) + p.stopBits;
    return speed > 0 ? bits * 1e6 / speed : 0;
}

void letEventsRun() {
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}
}  // namespace

SimTransport::SimTransport(Peer& pbx, wxa::TestClock& clock, int speed)
    : pbx_(pbx), clock_(clock), testClock_(&clock), speed_(speed), byteUs_(byteTimeUs(speed, wxa::link::PortSettings{})) {}

SimTransport::SimTransport(Peer& pbx, const wxa::Clock& clock, int speed)
    : pbx_(pbx), clock_(clock), speed_(speed), byteUs_(byteTimeUs(speed, wxa::link::PortSettings{})) {}

PortStatus SimTransport::open(int, const wxa::link::PortSettings& settings) {
    if (refusal_) return *refusal_;
    open_ = true;
    opened_ = settings;
    // Line time follows the settings of this open; until then, default settings set it.
    byteUs_ = byteTimeUs(speed_, settings);
    ++opens_;
    return PortStatus::Opened;
}

void SimTransport::close() {
    open_ = false;
    input_.clear();
}

bool SimTransport::setModemLines(bool, bool dtr) {
    if (!open_) return false;
    // Dropping DTR hangs the PBX's port up.
    if (dtr_ && !dtr) pbx_.hangUp();
    dtr_ = dtr;
    return true;
}

void SimTransport::pump() {
    const double now = double(clock_.monotonicUs());
    while (!toPbx_.empty() && toPbx_.front().atUs <= now) {
        const Timed t = toPbx_.front();
        toPbx_.pop_front();
        for (const Output& out : pbx_.receive(QByteArray(1, t.byte))) {
            // A reply starts after its delay, but never before the previous reply bytes have
            // finished on the line back.
            double at = std::max(t.atUs + double(out.delayUs), fromPbxFreeUs_);
            for (char c : out.bytes) {
                at += byteUs_;
                fromPbx_.push_back({at, c, out.withdrawn});
            }
            fromPbxFreeUs_ = at;
        }
    }
    // Each due byte leaves the queue whether kept or not; one whose withdrawn flag holds true is
    // dropped.
    while (!fromPbx_.empty() && fromPbx_.front().atUs <= now) {
        // What arrives at a closed port is lost.
        if (open_ && (!fromPbx_.front().withdrawn || !*fromPbx_.front().withdrawn)) {
            input_.append(fromPbx_.front().byte);
            ++arrived_;
            ++bytesFromPbx_;
        }
        fromPbx_.pop_front();
    }
}

void SimTransport::discardInput() {
    pump();
    input_.clear();
}

QByteArray SimTransport::readAll() {
    pump();
    return std::exchange(input_, QByteArray());
}

bool SimTransport::write(const QByteArray& bytes) {
    if (!open_) return false;
    writes_.append(bytes);
    pump();
    // New bytes start once earlier queued bytes have finished, so back-to-back writes don't
    // overlap.
    double at = std::max(double(clock_.monotonicUs()), toPbxFreeUs_);
    for (char c : bytes) {
        at += byteUs_;
        toPbx_.push_back({at, c});
    }
    toPbxFreeUs_ = at;
    bytesToPbx_ += bytes.size();
    // Bytes without line time arrive at once.
    pump();
    return true;
}

void SimTransport::moveClockTo(qint64 us) {
    const qint64 now = clock_.monotonicUs();
    // The clock only moves forward.
    if (us <= now) return;
    if (testClock_)
        testClock_->advanceUs(us - now);
    else
        QThread::usleep(static_cast<unsigned long>(us - now));
}

void SimTransport::waitForInput(qint64 deadlineUs) {
    // Bytes whose time came since the last look count as new.
    const qint64 before = arrived_;
    interrupted_ = false;
    pump();
    // Stops once a byte arrives, the deadline passes, or duringWait or events set interrupted_.
    while (arrived_ == before && clock_.monotonicUs() < deadlineUs) {
        if (duringWait) duringWait();
        if (interrupted_) return;
        double next = std::numeric_limits<double>::infinity();
        if (!toPbx_.empty()) next = toPbx_.front().atUs;
        if (!fromPbx_.empty()) next = std::min(next, fromPbx_.front().atUs);
        // Rounds up so that the pump at that time sees the byte as due.
        moveClockTo(next < double(deadlineUs) ? qint64(std::ceil(next)) : deadlineUs);
        pump();
        letEventsRun();
        if (interrupted_) return;
    }
}

}  // namespace pbxsim
