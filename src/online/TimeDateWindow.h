#pragma once

#include <QDateTime>
#include <QDialog>

class QDateEdit;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QTimeEdit;
class QTimer;

namespace wxa::core {
class Session;
}

namespace wxa::link {
class Link;
}

namespace wxa::online {

// Language texts of the clock window.
namespace text {
inline constexpr int InvalidDateTitle = 2563;
inline constexpr int YearBetween = 2564;  // " 1994 ", 2565, " 2093"
inline constexpr int YearAnd = 2565;
inline constexpr int ClockTitle = 2566;
inline constexpr int ClockSet = 2567;
inline constexpr int ClockCaption = 2568;
inline constexpr int SetButton = 2569;
inline constexpr int ConnectFirst = 2958;
}  // namespace text

// frmTimeDate: the PBX's clock beside the PC's, and the command that sets
// the PBX clock to the PC's time or to a time the user enters. The PBX's
// time is read at each activation and after a set, and runs on locally
// between reads.
class TimeDateWindow final : public QDialog {
    Q_OBJECT
public:
    TimeDateWindow(core::Session& session, link::Link& link, QWidget* parent = nullptr);

    static constexpr int TickMs = 990;

    // Form_Activate: reads the PBX clock when on line and starts the
    // display; the window is disabled while it reads.
    void activate();
    // cmdSet: sends the chosen time; on success says so and reads the clock
    // again.
    void setClicked();
    // One tick of the running PBX display (and the PC clock).
    void tick();

    // The PBX's time as the window shows it; invalid before a read.
    QDateTime pbxTime() const { return pbxTime_; }
    QTimer* timer() const { return timer_; }

    // ActiveFormPrint: nothing to print here.
    void activeFormPrint() {}

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool twelveHour() const;
    void showPbxTime();
    void showPcTime();
    // SetSystemTime with the year check; false when nothing was set.
    bool setSystemTime(const QDateTime& when);

    core::Session& s_;
    link::Link& link_;
    QDateTime pbxTime_;
    bool activated_ = false;
    QDateEdit* morDate_;
    QTimeEdit* morTime_;
    QDateEdit* compDate_;
    QTimeEdit* compTime_;
    QDateEdit* userDate_;
    QTimeEdit* userTime_;
    QRadioButton* pcClock_;
    QRadioButton* manual_;
    QPushButton* set_;
    QPushButton* close_;
    QTimer* timer_;
};

}  // namespace wxa::online
