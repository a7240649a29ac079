#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QLabel;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QTimer;

namespace wxa::core {
class Session;
}

namespace wxa::link {

class Link;

// Language texts of the registration window.
namespace text {
inline constexpr int RegistrationTitle = 1843;
inline constexpr int NextStation = 2528;
inline constexpr int Registering = 2529;
inline constexpr int OpDone = 2530;
inline constexpr int StationWord = 2531;  // "Portable Station ", the number, 2532
inline constexpr int HasBeenRegistered = 2532;
inline constexpr int OpFailed = 2533;
inline constexpr int RegistrationOf = 2534;  // the number, 2535, 2536
inline constexpr int FailedWord = 2535;
inline constexpr int TryAgain = 2536;
inline constexpr int TerminateTitle = 2537;
inline constexpr int Terminating = 2538;
inline constexpr int TerminationOf = 2539;  // the number, 2535
inline constexpr int ReadingState = 2540;
inline constexpr int NoGridRecord = 2541;  // 2542 follows, title 2396
inline constexpr int RestNotSaved = 2542;
inline constexpr int SaveSiteTitle = 2396;
inline constexpr int NoNumber = 2543;
inline constexpr int NoStationNumbers = 2544;  // 2545 follows, title 2546
inline constexpr int GiveNumbers = 2545;
inline constexpr int NoStationsTitle = 2546;
inline constexpr int RegistrationCaption = 2547;
inline constexpr int Records = 2404;
inline constexpr int Waiting = 3951;  // seconds waited so far follow
inline constexpr int StateNotRead = 3952;
}  // namespace text

// frmPSReg (form tag "PSRegis"): the site's portable stations with their
// numbers and registration state. Ticked stations are registered with the
// PBX or terminated there, one station at a time; the registration state is
// then read back from the PBX and the rows are stored in the working copy.
// Each station command may wait up to 300 s for the handset: the window
// stays drawn and counts the seconds meanwhile.
class PSRegWindow final : public QDialog {
    Q_OBJECT
public:
    PSRegWindow(core::Session& session, Link& link, QWidget* parent = nullptr);

    static constexpr int RegistrationBlock = 104;
    // The grid's columns.
    enum Column { ColIndex, ColNumber, ColRegistered, ColRegister, ColTerminate, ColResult, ColumnCount };

    // The load failed or found no station with a number: the window closes
    // itself when it is shown (Form_Activate).
    bool loaded() const { return loaded_; }
    int stationCount() const { return stationCount_; }

    // Ticks or clears a register or terminate box as the user does; false
    // when the edit rules refuse the tick (a station without a number, one
    // already registered, one that is not registered).
    bool setTick(int row, Column column, bool on);

    // SaveData: runs the ticked registrations and terminations, reads the
    // registration state back and stores the rows. True when every command
    // succeeded and the state was read; false when anything failed (each
    // failure has been told) or the link was lost.
    bool saveData(bool msgOn);

    // OK, Apply and Cancel (cmdButtons 0 to 2).
    void okClicked();
    void applyClicked();
    void cancelClicked();

    bool userChangeMade() const { return changed_; }
    QTableWidget* grid() const { return grid_; }
    QLabel* statusPanel() const { return status_; }
    QString cell(int row, Column column) const;
    bool ticked(int row, Column column) const;

    // One tick of the wait display: the seconds a station command has
    // waited so far.
    void waitTick();

    // The print dialog for the grid (the Print button, Ctrl+P: the window
    // is modal, so the main window's Print Form cannot reach it).
    void activeFormPrint();
    // Cancel, Escape or the window's close box: asks before ticks are lost.
    void reject() override;
    // The line under the grid that names the current column.
    QLabel* fieldDesc() const { return fieldDesc_; }

protected:
    void showEvent(QShowEvent* event) override;
    // F5, F6 and F7 run OK, Apply and Cancel, even while Apply is disabled.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void load();
    void loadForm();
    void activate();
    void setCell(int row, Column column, const QString& text);
    void setChecked(int row, Column column, bool on);
    void itemChanged(QTableWidgetItem* item);
    void markChanged();
    void currentMoved(int row, int column);
    void showFieldHelp();
    void showStatus(const QString& text);
    void beginWait(const QString& text);
    void endWait();
    // The link went while a station command waited: the window closes.
    bool linkLost() const;
    // Registrations, terminations; each answers false when one failed.
    bool registrations(int& registered);
    bool terminations(QList<int>& terminatedRows);
    void store(const QList<bool>& registered, const QList<int>& terminatedRows);

    core::Session& s_;
    Link& link_;
    QTableWidget* grid_;
    QLabel* status_;
    QLabel* fieldDesc_;
    QList<QPushButton*> buttons_;
    QTimer* waitTimer_;
    QString waitText_;
    qint64 waitStartMs_ = 0;
    bool loaded_ = false;
    bool activated_ = false;
    bool changed_ = false;
    bool filling_ = false;
    bool closing_ = false;
    int stationCount_ = 1;
    QList<int> keys_;  // PSTREG_PKF by grid row
};

}  // namespace wxa::link
