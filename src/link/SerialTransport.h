#pragma once

#include "Transport.h"

#include <QSerialPort>

class QEventLoop;

namespace wxa {
class Clock;
class Settings;
}

namespace wxa::link {

// The program's serial port. Port number n is the device that the setting
// "Communication"/"PortDevice<n>" names (by default /dev/ttyS<n-1>); any
// device path serves, a pseudo-terminal's too, where the modem lines are
// not available.
class SerialTransport final : public Transport {
public:
    SerialTransport(const Settings& settings, const Clock& clock);

    static QString devicePath(const Settings& settings, int portNumber);

    PortStatus open(int portNumber, const PortSettings& settings) override;
    void close() override;
    bool isOpen() const override;
    void setSoftwareFlowControl(bool on) override;
    bool setModemLines(bool rts, bool dtr) override;
    std::optional<bool> dsr() const override;
    void discardInput() override;
    QByteArray readAll() override;
    bool write(const QByteArray& bytes) override;
    void waitForInput(qint64 deadlineUs) override;
    void interruptWait() override;

private:
    const Settings& settings_;
    const Clock& clock_;
    mutable QSerialPort port_;
    QEventLoop* waiting_ = nullptr;  // the loop of the wait that runs now
};

}  // namespace wxa::link
