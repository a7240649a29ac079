#pragma once

#include "link/Transport.h"

#include <QByteArray>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QObject>
#include <QSerialPort>
#include <memory>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace wxa {
class Settings;
}

namespace wxa::core {
class Session;
}

namespace wxa::online {

// Language texts of the SMDR terminal.
namespace text {
inline constexpr int ProgramTitle = 0;  // the program's name, the title of the log's write failure
inline constexpr int TerminalCaption = 2554;
inline constexpr int PortClosed = 2555;  // "Disconnected"
inline constexpr int PortOpen = 2556;    // "Connected: COM", the port, the settings
inline constexpr int RestartLog = 2557;  // the path and "?" follow
inline constexpr int ParityMark = 2558;  // to 2562: Mark, Space, Even, Odd, None
}  // namespace text

// The port the SMDR terminal listens on: its own, apart from the PBX
// link's. readyRead tells that bytes arrived.
class SmdrPort : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Opens port number 1 to 8 with the settings; false with the reason.
    virtual bool open(int portNumber, const link::PortSettings& settings, QString& error) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual qint64 bytesAvailable() const = 0;
    virtual QByteArray readAll() = 0;
    // Waits that long, letting events run (the pause of the line reset).
    virtual void pause(int ms) = 0;

signals:
    void readyRead();
};

// The serial port of the machine: port number n is the device that the
// setting "Communication"/"PortDevice<n>" names, as for the PBX link. RTS
// and DTR are raised while it is open and dropped as it closes.
class SerialSmdrPort : public SmdrPort {
    Q_OBJECT
public:
    explicit SerialSmdrPort(const Settings& settings, QObject* parent = nullptr);
    bool open(int portNumber, const link::PortSettings& settings, QString& error) override;
    void close() override;
    bool isOpen() const override { return port_.isOpen(); }
    qint64 bytesAvailable() const override { return port_.bytesAvailable(); }
    QByteArray readAll() override { return port_.readAll(); }
    void pause(int ms) override;
    // The line settings the port holds now.
    link::PortSettings lineSettings() const;

private:
    const Settings& settings_;
    QSerialPort port_;
};

// frmTerminal ("SMDR Monitor"): shows every character of the PBX's call
// records as it arrives and appends the raw text to a log file the user
// chooses. After a text holding "*** " the records come in groups of 82
// characters, until a second passes without text.
class SmdrTerminal final : public QDialog {
    Q_OBJECT
public:
    SmdrTerminal(core::Session& session, std::unique_ptr<SmdrPort> port, QWidget* parent = nullptr);
    ~SmdrTerminal() override;

    static constexpr int QuietMs = 1000;       // Timer1: one second after the last text
    static constexpr int GroupSize = 82;       // a call record after "*** "
    static constexpr int LongestText = 24000;  // the text area's limit
    static constexpr int DroppedText = 8194;   // what goes when the limit is passed
    static constexpr int LineResetMs = 2000;   // the port closed before it opens again

    // mnuConnect: opens the port with the stored settings, or closes it.
    void connectClicked();
    bool connected() const;
    // mnuOpenLog and mnuCloseLog.
    void openLogClicked();
    void closeLogClicked();
    bool logging() const { return log_.isOpen(); }
    // mnuRs232: the settings panel; cmdclose(0) stores, cmdclose(1) not.
    void rs232Clicked();
    void settingsClosed(bool store);

    // MSComm1 OnComm: the port has bytes.
    void receive();
    // Timer1: the quiet second after the last text.
    void quiet();
    int receiveThreshold() const { return threshold_; }

    QString text() const;
    // Sets the text area as if it had received this text (a long session).
    void setText(const QString& text);
    QString statusText() const;
    QTimer* timer() const { return timer_; }
    QWidget* settingsPanel() const { return panel_; }
    SmdrPort& port() const { return *port_; }

    void activeFormPrint() {}

    // Unload: the port closed and the log file too.
    void done(int result) override;

private:
    // False, after a message naming the device and why, when the port does
    // not open.
    bool portReady();
    void disconnectPort();
    void layOut();
    void writeLog(const QByteArray& bytes);
    QString displayed(const QByteArray& bytes);
    void selectStored();

    core::Session& s_;
    std::unique_ptr<SmdrPort> port_;
    QMenuBar* menuBar_;
    QAction* openLog_;
    QAction* closeLog_;
    QAction* connect_;
    QPlainTextEdit* term_;
    QLabel* status_;
    QGroupBox* panel_;
    QComboBox* comPort_;
    QComboBox* speed_;
    QComboBox* parity_;
    QComboBox* dataBits_;
    QComboBox* stopBits_;
    QTimer* timer_;
    QFile log_;
    int threshold_ = 1;
    bool lastWasCR_ = false;
};

}  // namespace wxa::online
