#pragma once

#include "platform/Prompts.h"

#include <QObject>
#include <QString>
#include <functional>

class QTimer;

namespace wxa::core {
class Session;
}

namespace wxa::link {

class Link;
class Transport;

// Language texts of the connection.
namespace text {
inline constexpr int ConnectionTitle = 2636;  // title of the log-in messages
inline constexpr int Connected = 2637;
inline constexpr int PortInUse = 2638;
inline constexpr int BadSettings = 2639;
inline constexpr int AnotherSession = 2640;
inline constexpr int BadPassword = 2641;
inline constexpr int BadPort = 2642;
inline constexpr int PortDeviceFailed = 3998;  // the device of the port cannot be opened
inline constexpr int DeviceIsFolder = 3720;    // why: a folder
inline constexpr int DeviceNotSerial = 3721;   // why: a file or a device that is no serial port
inline constexpr int NoAnswer = 2643;          // 2644, 2645, 2646 follow
inline constexpr int ModemFailed = 2647;       // the modem's reason, then 2648
inline constexpr int ModemFailedHint = 2648;
inline constexpr int NoProgramMode = 2649;
inline constexpr int LogInFailed = 2650;
inline constexpr int AlreadyConnected = 2932;
inline constexpr int NotConnected = 2933;
inline constexpr int DisconnectTitle = 2934;
inline constexpr int LoggedOff = 2935;
inline constexpr int FormsClosed = 2936;
inline constexpr int LinkLostTitle = 2945;
inline constexpr int LinkLost = 2946;
}  // namespace text

// The on-line state as the user starts and ends it: the log-in with its
// messages, the block table of the PBX just connected and the link's speed,
// and the log-off. No window of its own: the main window's buttons call it.
class Connection {
public:
    Connection(core::Session& session, Link& link);

    // Times the link once it is up (the transfer estimates scale by it).
    std::function<void()> measureLinkSpeed;

    // ConnectToKELB: logs in (the password and, on a modem link, the number
    // to dial). On line: every block of the table forgotten, the block table
    // of the PBX just detected loaded, the link timed, "Connected" and its
    // message. Otherwise the message of the failure, also written to the
    // communication log, and the port closed after a log-off unless the
    // port itself was unusable. True when on line.
    bool connectToKELB(const QString& password, const QString& dialNumber);
    // The user's log-off (off line at once); false, with the error shown,
    // when it failed.
    bool disconnect();
    // Why the last connect failed, for the panel to show: the text of the
    // message the user was shown, on one line, or that the user stopped
    // it. Empty after a connect that succeeded.
    const QString& refusal() const { return refusal_; }

private:
    // Shows the message of a failed log-in and hands it back; reason is
    // the modem's.
    Message showFailure(int result, const QString& reason);
    Message tell(const Message& failure);

    core::Session& s_;
    Link& link_;
    QString refusal_;
};

// The DSR watchdog: notices a line that is gone while on line. The port
// tells no change of its DSR line, so while the program is on line and the
// port open it looks at DSR every 256 ms; a port that cannot tell DSR (a
// pseudo-terminal) never trips it. DSR found absent starts the monitor,
// which counts its 256 ms ticks: DSR back resets it, three ticks without
// DSR lose the link.
class DsrWatchdog : public QObject {
    Q_OBJECT
public:
    DsrWatchdog(core::Session& session, Transport& transport, QObject* parent = nullptr);

    static constexpr int TickMs = 256;
    static constexpr int TicksToLose = 3;

    // The link is lost: the session is off line already and the wait that
    // ran has ended; the main window does its part. The argument tells
    // whether the program was on line when the line went.
    std::function<void(bool wasOnLine)> onLinkLost;

    // Starts looking at DSR (after a log-in); it stops by itself off line.
    void watch();
    // One look at DSR (the port's event): absent starts the monitor.
    void look();
    // One tick of the monitor (DSRMonitor).
    void tick();

    bool watching() const;
    bool monitoring() const;  // DSR was found absent and is being counted
    quint8 counter() const { return counter_; }

private:
    bool dsrAbsent() const;
    void stopMonitor();

    core::Session& s_;
    Transport& transport_;
    QTimer* looks_;
    QTimer* monitor_;
    quint8 counter_ = 0;
};

}  // namespace wxa::link
