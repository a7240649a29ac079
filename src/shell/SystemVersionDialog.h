#pragma once

#include <QDialog>
#include <array>
#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace wxa::core {
class Session;
}

namespace wxa::shell {

// The System Model & Version Control dialog: shows the model and software
// version the open site is programmed for, each version with the ROM code
// that belongs to it in the site's country, and in Batch mode converts the
// working copy to the model and version the user chooses. In Interactive
// mode it only shows them, and Ctrl+P opens the access-code box of the
// maintenance menu.
class SystemVersionDialog : public QDialog {
    Q_OBJECT
public:
    // What the dialog asks of the main window.
    struct Host {
        std::function<bool()> hasActiveChild;          // a child window is open
        std::function<bool(int, int)> convert;         // DBVerUpdateForBatch(system, version)
        std::function<void()> showMaintenanceMenu;     // the access code was right
    };

    SystemVersionDialog(core::Session& session, Host host, QWidget* parent = nullptr);

    // The dialog's load: captions, the site's model and version selected.
    void load();

    // Model buttons 0 (system 1), 1 (system 2) and 2 (system 4).
    QRadioButton* modelButton(int index) const { return models_.at(size_t(index)); }
    QComboBox* versionList() const { return versions_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    QGroupBox* passwordFrame() const { return passwordFrame_; }
    QLineEdit* passwordBox() const { return password_; }
    QString currentChoiceText() const;

    // The setting that holds the maintenance access code, and its default.
    static const char* const MaintenanceCodeKey;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void chooseModel(int index);
    void chooseVersion();
    void okClicked();
    void checkMaintKey(QKeyEvent* event);
    void checkAccessCode();

    core::Session& s_;
    Host host_;
    QLabel* label1_;
    QGroupBox* frameModel_;
    std::array<QRadioButton*, 3> models_{};
    QGroupBox* versionFrame_;
    QComboBox* versions_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QGroupBox* passwordFrame_;
    QLineEdit* password_;
};

}  // namespace wxa::shell
