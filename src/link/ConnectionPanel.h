#pragma once

#include <QWidget>

class QComboBox;

namespace wxa::core {
class Session;
class LangTable;
}

namespace wxa::link {

// The connection panel docked at the top of the main window: port, parity,
// modem and dial settings, the password, Connect and Disconnect. Hidden
// until the user asks to connect.
class ConnectionPanel : public QWidget {
    Q_OBJECT
public:
    explicit ConnectionPanel(QWidget* parent = nullptr);

    QComboBox* parity() const { return parity_; }
    QComboBox* modemMode() const { return modemMode_; }
    QComboBox* dialMode() const { return dialMode_; }

private:
    QComboBox* parity_;
    QComboBox* modemMode_;
    QComboBox* dialMode_;
};

// Fills the parity, modem-mode and dial-mode lists from the language table,
// each emptied first.
void loadConnectionCombos(ConnectionPanel& panel, const core::LangTable& lang);

// Logs off the PBX. Returns true when the log-off succeeded; a failure shows
// warning 2704 (title 2706) and returns false.
bool initiateLogOff(core::Session& session);

}  // namespace wxa::link
