#pragma once

#include <QHash>
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace wxa {
class Settings;
}

namespace wxa::core {
class LangTable;
}

namespace wxa::online {

// The modem interfaces a modem link can use, by their index in the settings.
const QStringList& modemInterfaceLabels();

// The port settings text with one of its four parts (0 the speed, 1 the
// parity letter, 2 the data bits, 3 the stop bits, where the panel reads
// them) replaced by value; everything else is kept as it is. A text that
// stops short gets the missing parts of "9600,N,8,1".
QString withPortSettingsPart(const QString& text, int part, const QString& value);

// The port settings text as the panel shows it: split at the first comma,
// the speed before it, then the single characters one, three and five
// places after it ("9600,N,8,1").
struct PortSettingsText {
    QString speed;
    QChar parity;
    QString dataBits;
    QString stopBits;
};
PortSettingsText splitPortSettings(const QString& text);

// The serial ports of the machine, by their device paths.
QStringList machineSerialPorts();

// The connection panel (PicConnect) docked at the top of the main window:
// the password, the port and line end, a direct or a modem link with their
// settings, Connect, Disconnect and Close. Hidden until the user asks to
// connect. Each setting is stored in the "Communication" settings as the
// user leaves it, the number to dial too; the password is never stored.
// While a connection is made the panel shows its steps, and Stop ends it.
//
// The settings file may be edited by hand while the program runs: the panel
// reads it again when it opens and at Connect, and shows what it holds. It
// stores only what the user changed in the panel, never a value it merely
// shows, so a hand edit made while it is open is not written over.
class ConnectionPanel : public QWidget {
    Q_OBJECT
public:
    explicit ConnectionPanel(Settings& settings, QWidget* parent = nullptr);

    // Shows the panel filled from the settings as the file holds them now
    // (an edit still in one of its boxes is stored first), Connect or Disconnect
    // enabled by the on-line state, the password empty and the option of
    // the link in use chosen; the focus in the password.
    void open(bool onLine, bool modemLink);
    // The parity, modem-mode and dial-mode lists (refilled in a new
    // language) take their choices from the settings again.
    void restoreTranslatedLists();
    // Connect is enabled off line, Disconnect on line (once a connection
    // that is being made is over).
    void setOnLine(bool onLine);
    // While a connection is made every control but Stop is greyed; after
    // it the controls take input again at once, the focus in the password,
    // Connect or Disconnect by the on-line state set last.
    void setConnecting(bool connecting);
    // The step of the connection, or how it ended; empty hides it.
    void showStatus(const QString& status);

    QString password() const;
    QString dialNumber() const;
    bool modemLink() const;

    QLineEdit* passwordBox() const { return password_; }
    QComboBox* comPort() const { return comPort_; }
    // The device of the chosen port number: the machine's serial ports to
    // pick from, or a path typed in; stored as "PortDevice<n>" when chosen.
    QComboBox* portDevice() const { return portDevice_; }
    // The serial ports the device list offers (the machine's by default).
    std::function<QStringList()> machinePorts = machineSerialPorts;
    // Shows the device of the chosen port number among those offered.
    void showPortDevice();
    // Stores what the user typed into the panel's boxes and has not been
    // stored yet; a box the user did not change stores nothing.
    void storeEdits();
    QComboBox* lineEnd() const { return lineEnd_; }
    QRadioButton* option(int index) const { return options_.at(static_cast<size_t>(index)); }
    QComboBox* rs232(int index) const { return rs232_.at(static_cast<size_t>(index)); }
    QComboBox* parity() const { return rs232_[1]; }
    QComboBox* modemMode() const { return modemMode_; }
    QComboBox* dialMode() const { return dialMode_; }
    QComboBox* modemInterface() const { return interface_; }
    QLineEdit* modemInitialise() const { return initialise_; }
    QLineEdit* modemWaitTime() const { return waitTime_; }
    QLineEdit* dialBox() const { return dial_; }
    QGroupBox* rs232Frame() const { return rs232Frame_; }
    QGroupBox* modemFrame() const { return modemFrame_; }
    QPushButton* connectButton() const { return connect_; }
    QPushButton* disconnectButton() const { return disconnect_; }
    QPushButton* closeButton() const { return close_; }
    QPushButton* stopButton() const { return stop_; }
    QLabel* statusLabel() const { return status_; }

signals:
    // Connect was pressed: by then the panel's edits are stored and the
    // panel shows the settings the connection will use.
    void connectClicked();
    void disconnectClicked();
    void closeClicked();
    void stopClicked();
    // The user chose a direct (false) or a modem (true) link.
    void modemLinkChosen(bool modem);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectChosen();
    void showSettings();
    void showPortSettings();
    bool leavingForConnect() const;
    void fill(QLineEdit* box, const QString& text);
    bool changed(const QLineEdit* box) const;
    void chooseLink(int index);
    void saveIndex(const char* key, const QComboBox* box);
    void savePortSettingsPart(int part);
    void savePortDevice();
    void saveModemInitialise();
    void saveWaitTime();
    void saveDialNumber();
    int storedIndex(const char* key, const char* defaultValue, const QComboBox* box) const;

    Settings& settings_;
    QLineEdit* password_;
    QComboBox* comPort_;
    QComboBox* portDevice_ = nullptr;
    QComboBox* lineEnd_;
    std::array<QRadioButton*, 2> options_{};
    std::array<QComboBox*, 4> rs232_{};
    QComboBox* modemMode_;
    QComboBox* dialMode_;
    QComboBox* interface_;
    QLineEdit* initialise_;
    QLineEdit* waitTime_;
    QLineEdit* dial_;
    QGroupBox* rs232Frame_;
    QGroupBox* modemFrame_;
    QPushButton* connect_;
    QPushButton* disconnect_;
    QPushButton* close_;
    QPushButton* stop_;
    QLabel* status_;
    QString shownDevice_;  // the device of the chosen port as the settings gave it
    QHash<const QLineEdit*, QString> filled_;  // each box's text as filled from the settings or stored
    bool onLine_ = false;
    bool connecting_ = false;
};

// Fills the parity, modem-mode and dial-mode lists from the language table,
// each emptied first.
void loadConnectionCombos(ConnectionPanel& panel, const core::LangTable& lang);

}  // namespace wxa::online
