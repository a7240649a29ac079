#pragma once

#include "Transport.h"

#include <QSerialPort>
#include <memory>

class QEventLoop;

namespace wxa {
class Clock;
class Settings;
}

namespace wxa::link {

// The port's parity of a settings letter (N, E, O, M, S).
QSerialPort::Parity parityOf(char letter);

// The program's serial port. Port number n is the device that the setting
// "Communication"/"PortDevice<n>" names (by default /dev/ttyS<n-1>); any
// device path serves, a pseudo-terminal's too, where the modem lines are
// not available and the line settings are not held (a pseudo-terminal has
// no speed or parity): a setting such a device will not take is no refusal.
class SerialTransport final : public Transport {
public:
    SerialTransport(const Settings& settings, const Clock& clock);

    static QString devicePath(const Settings& settings, int portNumber);
    // Why the device at path, which did not open as a port, can never be
    // one: a folder, a file, a device that is no terminal; None when it may
    // be a port that failed for another reason.
    static DeviceRefusal refusalOf(const QString& path);

    PortStatus open(int portNumber, const PortSettings& settings) override;
    void close() override;
    bool isOpen() const override;
    QString openFailure() const override { return openFailure_; }
    DeviceRefusal openRefusal() const override { return refusal_; }
    void setSoftwareFlowControl(bool on) override;
    bool setModemLines(bool rts, bool dtr) override;
    std::optional<bool> dsr() const override;
    void discardInput() override;
    QByteArray readAll() override;
    bool write(const QByteArray& bytes) override;
    void waitForInput(qint64 deadlineUs) override;
    void interruptWait() override;

private:
    PortStatus refuseDevice(const QString& path, DeviceRefusal why);

    const Settings& settings_;
    const Clock& clock_;
    // A port object of its own for every open, so that each log-in opens and
    // sets up the port the same way, whatever the one before left behind.
    std::unique_ptr<QSerialPort> port_ = std::make_unique<QSerialPort>();
    QEventLoop* waiting_ = nullptr;  // the loop of the wait that runs now
    QString openFailure_;
    DeviceRefusal refusal_ = DeviceRefusal::None;
};

}  // namespace wxa::link
