#pragma once

#include <QDialog>

class QPushButton;

namespace wxa::core {
class Session;
}

namespace wxa::link {
class Link;
}

namespace wxa::online {

// Language texts of the portable-station windows.
namespace text {
inline constexpr int ClearQuestion = 2523;
inline constexpr int ClearTitle = 2524;
inline constexpr int ClearExplained = 3728;  // the dialog's own text
inline constexpr int ClearFailed = 2525;
inline constexpr int Cleared = 2526;
inline constexpr int ClearOnlyInteractive = 3950;
}  // namespace text

// frmPSDataClear: clears all portable-station data in the PBX with one
// command after the user confirmed it. The registration block is read from
// the PBX again at its next transfer.
class PSDataClearDialog final : public QDialog {
    Q_OBJECT
public:
    PSDataClearDialog(core::Session& session, link::Link& link, QWidget* parent = nullptr);

    // The entry of the registration block in the block table.
    static constexpr int RegistrationBlock = 104;

    // cmdClear: asks, then clears; the dialog closes after a clear.
    void clearClicked();

    void activeFormPrint() {}

private:
    core::Session& s_;
    link::Link& link_;
    QPushButton* clear_;
    QPushButton* cancel_;
};

}  // namespace wxa::online
