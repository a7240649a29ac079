#pragma once

#include "link/Transport.h"

#include <QList>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace wxa {
class Clock;
class TestClock;
}

namespace pbxsim {

class Peer;

// The in-process line between the link and a simulator (or the modem in
// front of it). Each byte takes its
// line time at the given speed (none at speed 0) in either direction, as a
// character of the port's settings at its last open (a start bit, the data
// bits, the parity bit and the stop bits); the
// PBX answers once a frame's last byte has arrived. With a test clock every
// wait moves the clock on to the next byte or the deadline at once; with the
// system clock the waits take real time.
class SimTransport final : public wxa::link::Transport {
public:
    SimTransport(Peer& pbx, wxa::TestClock& clock, int speed = 0);
    SimTransport(Peer& pbx, const wxa::Clock& clock, int speed);

    // Test controls: the answer the next opens give, and the DSR line
    // (nothing: a port that cannot tell, as a pseudo-terminal).
    void refuseOpen(std::optional<wxa::link::PortStatus> status) { refusal_ = status; }
    void setDsr(std::optional<bool> present) { dsr_ = present; }
    // Runs at every step of a wait, before the clock moves on: what the
    // program's timers would do while the line is quiet.
    std::function<void()> duringWait;

    bool softwareFlowControl() const { return xonXoff_; }
    int opens() const { return opens_; }
    // Everything the program wrote, one entry per write.
    const QList<QByteArray>& writes() const { return writes_; }
    // Bytes that crossed the line, and their line time.
    qint64 bytesToPbx() const { return bytesToPbx_; }
    qint64 bytesFromPbx() const { return bytesFromPbx_; }
    double byteUs() const { return byteUs_; }
    // The settings of the port's last open.
    const wxa::link::PortSettings& openedWith() const { return opened_; }

    wxa::link::PortStatus open(int portNumber, const wxa::link::PortSettings& settings) override;
    void close() override;
    bool isOpen() const override { return open_; }
    void setSoftwareFlowControl(bool on) override { xonXoff_ = on; }
    bool setModemLines(bool rts, bool dtr) override;
    std::optional<bool> dsr() const override { return open_ ? dsr_ : std::nullopt; }
    void discardInput() override;
    QByteArray readAll() override;
    bool write(const QByteArray& bytes) override;
    void waitForInput(qint64 deadlineUs) override;
    void interruptWait() override { interrupted_ = true; }

private:
    struct Timed {
        double atUs;
        char byte;
        std::shared_ptr<const bool> withdrawn = nullptr;
    };
    // Moves every byte whose time has come: to the PBX, whose answers are
    // put on the line, and from the PBX into the input.
    void pump();
    void moveClockTo(qint64 us);

    Peer& pbx_;
    const wxa::Clock& clock_;
    wxa::TestClock* testClock_ = nullptr;
    int speed_ = 0;
    double byteUs_ = 0;
    wxa::link::PortSettings opened_;
    std::deque<Timed> toPbx_;
    std::deque<Timed> fromPbx_;
    double toPbxFreeUs_ = 0;
    double fromPbxFreeUs_ = 0;
    QByteArray input_;
    QList<QByteArray> writes_;
    qint64 arrived_ = 0;
    qint64 bytesToPbx_ = 0;
    qint64 bytesFromPbx_ = 0;
    bool open_ = false;
    bool xonXoff_ = false;
    std::optional<bool> dsr_ = true;
    bool interrupted_ = false;
    bool dtr_ = false;
    int opens_ = 0;
    std::optional<wxa::link::PortStatus> refusal_;
};

}  // namespace pbxsim
