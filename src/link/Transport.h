#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace wxa::link {

// The port settings of a direct link, as the settings text "9600,N,8,1"
// gives them: speed, parity letter (N, E, O, M, S), data bits, stop bits.
struct PortSettings {
    qint32 speed = 9600;
    char parity = 'N';
    int dataBits = 8;
    int stopBits = 1;

    friend bool operator==(const PortSettings&, const PortSettings&) = default;
};

// Reads a settings text (letter case ignored); nothing when any part is not
// one the port offers.
std::optional<PortSettings> parsePortSettings(const QString& text);

// How opening a port ended.
enum class PortStatus {
    Opened,
    InUse,        // another program holds the port
    BadSettings,  // the port refused the settings
    BadPort,      // no such port
    Failed,       // anything else
};

// The byte line to the PBX. The link talks through this and nothing else: the
// serial port of the program, or the simulator's line in tests.
class Transport {
public:
    virtual ~Transport() = default;

    // Opens port number 1 to 8 (what that number names is the transport's
    // business) with the given settings.
    virtual PortStatus open(int portNumber, const PortSettings& settings) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // What the last open that failed met: the device the port number names
    // and the system's own words for the failure; empty where the transport
    // has none to tell. The words are empty where the program says itself
    // why the device cannot serve (openRefusal).
    virtual QString openFailure() const { return {}; }
    // Why a device that exists cannot serve as a port at all.
    enum class DeviceRefusal { None, Folder, NotSerial };
    virtual DeviceRefusal openRefusal() const { return DeviceRefusal::None; }

    // XON/XOFF handshaking: on in the text phase, off in the binary phase,
    // where 0x11 and 0x13 are frame bytes.
    virtual void setSoftwareFlowControl(bool on) = 0;
    // Sets RTS and DTR; false when the port has no modem lines (a
    // pseudo-terminal), which is no fault of the link.
    virtual bool setModemLines(bool rts, bool dtr) = 0;
    // The DSR line; nothing when the port cannot tell.
    virtual std::optional<bool> dsr() const = 0;

    // Drops whatever input has arrived and not been read.
    virtual void discardInput() = 0;
    virtual QByteArray readAll() = 0;
    // Writes the bytes in one output operation; false when the port refused.
    virtual bool write(const QByteArray& bytes) = 0;

    // Returns when input arrives that was not there at the call, or once the
    // session's monotonic clock reaches deadlineUs, whichever comes first;
    // queued events run meanwhile.
    virtual void waitForInput(qint64 deadlineUs) = 0;
    // Ends the wait that is running now at once (an event handler that ran
    // inside it dropped the link); no effect outside a wait.
    virtual void interruptWait() = 0;
};

}  // namespace wxa::link
