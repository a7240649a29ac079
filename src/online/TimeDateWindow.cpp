/*
 * Shows the PBX clock beside the PC's and sets the PBX clock. The constructor builds three date
 * and time frames: the PBX's and the PC's are read-only, and the user's can be edited. It then
 * applies captions and fills the user's fields with the PC time. The first show schedules
 * activate, which reads the PBX time through PbxClock when on line and starts the timer. Each tick
 * moves the stored PBX time on by one second and refreshes the PC time. setClicked stops the
 * timer, checks the year, sends the chosen time and activates again, and pbxTime_ stays invalid
 * until a read succeeds.
 */
#include "TimeDateWindow.h"

#include "core/ErrorLog.h"
#include "core/Messages.h"
#include "core/Session.h"
#include "i18n/Captions.h"
#include "link/Link.h"
#include "link/PbxClock.h"
#include "platform/Clock.h"

#include <QApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace wxa::online {

namespace {

// This is the object name of the dialog, and also the prefix of every context name passed to
// core::handled and core::logged.
const QString Name = QStringLiteral("frmTimeDate");

QGroupBox* frame(const char* name, QWidget* parent) {
    auto* box = new QGroupBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// A read-only edit also loses its spin buttons, so it shows a value and offers no stepping.
template <typename Edit>
Edit* edit(const char* name, const QString& format, bool readOnly, QWidget* parent) {
    auto* e = new Edit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setDisplayFormat(format);
    e->setReadOnly(readOnly);
    if (readOnly) e->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return e;
}

}  // namespace

TimeDateWindow::TimeDateWindow(core::Session& session, link::Link& link, QWidget* parent)
    : QDialog(parent), s_(session), link_(link), timer_(new QTimer(this)) {
    setObjectName(Name);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The date format is fixed and does not follow the 12 or 24 hour setting; only the time format
    // does.
    const QString dateFormat = QStringLiteral("dd/MM/yyyy");
    // The time controls show 24 hours or 12 with the AM and PM designators.
    const QString timeFormat = twelveHour() ? QStringLiteral("hh:mm:ss AP") : QStringLiteral("HH:mm:ss");

    auto* mor = frame("MorFrame", this);
    morDate_ = edit<QDateEdit>("MorDate", dateFormat, true, mor);
    morTime_ = edit<QTimeEdit>("MorTime", timeFormat, true, mor);
    auto* comp = frame("CompFrame", this);
    compDate_ = edit<QDateEdit>("CompDate", dateFormat, true, comp);
    compTime_ = edit<QTimeEdit>("CompTime", timeFormat, true, comp);
    auto* user = frame("FrmaeManualtime", this);
    userDate_ = edit<QDateEdit>("UserDate", dateFormat, false, user);
    userDate_->setCalendarPopup(true);
    userTime_ = edit<QTimeEdit>("UserTime", timeFormat, false, user);
    for (auto [box, date, time] : {std::tuple<QGroupBox*, QDateEdit*, QTimeEdit*>{mor, morDate_, morTime_},
                                   {comp, compDate_, compTime_},
                                   {user, userDate_, userTime_}}) {
        auto* l = new QVBoxLayout(box);
        l->addWidget(date);
        l->addWidget(time);
    }
    // Only the PBX fields are cleared, so they show no text until the first successful read sets
    // them.
    morDate_->clear();
    morTime_->clear();

    // The clock mode is the market's: its choice is not offered.
    auto* clockMode = frame("FrameclockMode", this);
    // The two options exist only to carry their object names, and their frame is hidden.
    for (int i : {0, 1}) {
        auto* option = new QRadioButton(clockMode);
        option->setObjectName(QStringLiteral("OptionClock(%1)").arg(i));
    }
    clockMode->hide();

    auto* setFrame = frame("Frame1", this);
    pcClock_ = new QRadioButton(setFrame);
    pcClock_->setObjectName(QStringLiteral("OptionDateTime(0)"));
    // The PC clock option is checked when the window opens, so Set sends the PC time unless the
    // user picks the manual option.
    pcClock_->setChecked(true);
    manual_ = new QRadioButton(setFrame);
    manual_->setObjectName(QStringLiteral("OptionDateTime(1)"));
    set_ = new QPushButton(setFrame);
    set_->setObjectName(QStringLiteral("cmdSet"));
    auto* setLayout = new QHBoxLayout(setFrame);
    setLayout->addWidget(pcClock_);
    setLayout->addWidget(manual_);
    setLayout->addStretch();
    setLayout->addWidget(set_);

    close_ = new QPushButton(this);
    close_->setObjectName(QStringLiteral("cmdClose"));

    auto* clocks = new QHBoxLayout;
    clocks->addWidget(mor);
    clocks->addWidget(comp);
    clocks->addWidget(user);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(clocks);
    layout->addWidget(setFrame);
    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch();
    closeRow->addWidget(close_);
    layout->addSpacing(10);
    layout->addLayout(closeRow);

    core::handled(s_.log, Name + QStringLiteral(" - Form_Load"), [&] {
        i18n::applyCaptions(Name, this, s_.lang);
        setWindowTitle(s_.text(text::ClockCaption));
        s_.formLoad.caption = windowTitle();
        set_->setText(s_.text(text::SetButton));
    });
    const QDateTime now = s_.clock.now();
    userDate_->setDate(now.date());
    // Milliseconds are dropped, so 10:15:42.730 shows as 10:15:42.
    userTime_->setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    showPcTime();

    timer_->setInterval(TickMs);
    connect(timer_, &QTimer::timeout, this, &TimeDateWindow::tick);
    connect(set_, &QPushButton::clicked, this, &TimeDateWindow::setClicked);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
}

// A country time format of 2 selects the 12-hour display, and the same flag is passed to PbxClock.
bool TimeDateWindow::twelveHour() const { return s_.sysModel.country.timeFormat == 2; }

void TimeDateWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // std::exchange returns the old flag, so only the first show schedules activate; showing the
    // window again later reads nothing.
    if (std::exchange(activated_, true)) return;
    // Activation runs once the window is on the screen.
    QTimer::singleShot(0, this, &TimeDateWindow::activate);
}

// Stopping the timer here means no tick runs after the window closes.
void TimeDateWindow::closeEvent(QCloseEvent* event) {
    timer_->stop();
    QDialog::closeEvent(event);
}

void TimeDateWindow::showPbxTime() {
    morDate_->setDate(pbxTime_.date());
    morTime_->setTime(pbxTime_.time());
}

void TimeDateWindow::showPcTime() {
    const QDateTime now = s_.clock.now();
    compDate_->setDate(now.date());
    compTime_->setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
}

void TimeDateWindow::activate() {
    // The window is disabled during the read, so Set cannot be pressed in the middle of it.
    setEnabled(false);
    core::handled(s_.log, Name, [&] {
        if (!s_.onLine) return;
        link::PbxClock clock(link_, twelveHour());
        // A failed read keeps what the display showed.
        if (const std::optional<QDateTime> t = clock.getSystemTime()) {
            pbxTime_ = *t;
            showPbxTime();
        }
    });
    // On line, the timer starts even when the read failed, and a tick then refreshes only the PC
    // clock. Off line, it starts only if an earlier read left a valid time.
    if (s_.onLine || pbxTime_.isValid()) timer_->start();
    showPcTime();
    setEnabled(true);
}

bool TimeDateWindow::setSystemTime(const QDateTime& when) {
    // A year outside the range the clock record holds gets a message naming FirstYear and
    // LastYear, and nothing is sent.
    if (!link::clockrecord::inClockYears(when.date().year())) {
        s_.prompts.message(core::Msg(s_.lang)
                               .information()
                               .text(text::YearBetween)
                               .plain(QStringLiteral(" %1 ").arg(link::clockrecord::FirstYear))
                               .text(text::YearAnd)
                               .plain(QStringLiteral(" %1").arg(link::clockrecord::LastYear))
                               .title(text::InvalidDateTitle)
                               .build());
        return false;
    }
    return core::logged(s_.log, Name + QStringLiteral(" - SetSystemTime"),
                        [&] { return link::PbxClock(link_, twelveHour()).setSystemTime(when); });
}

void TimeDateWindow::setClicked() {
    const BusyPointer busy(s_.prompts);
    timer_->stop();
    setEnabled(false);
    // Letting events run here repaints the disabled window and busy pointer before the link work
    // blocks.
    QApplication::processEvents();
    core::handled(s_.log, Name + QStringLiteral(" - cmdSet_Click"), [&] {
        if (!s_.onLine) {
            // Nothing can be sent without the link.
            s_.prompts.message(core::Msg(s_.lang).warning().text(text::ConnectFirst).title(text::ClockTitle).build());
            return;
        }
        const QDateTime now = s_.clock.now();
        // The PC option drops milliseconds as the display does; the manual option takes the edits'
        // date and time exactly.
        const QDateTime when = pcClock_->isChecked()
                                   ? QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()))
                                   : QDateTime(userDate_->date(), userTime_->time());
        if (!setSystemTime(when)) return;
        s_.prompts.message(core::Msg(s_.lang).information().text(text::ClockSet).title(text::ClockTitle).build());
        // activate reads the clock again, so the display shows what the PBX now holds, and
        // re-enables the window.
        activate();
    });
    setEnabled(true);
    // After activate has started the timer, start restarts it, which only resets the interval.
    if (pbxTime_.isValid()) timer_->start();
}

void TimeDateWindow::tick() {
    // The PBX is not asked between reads: its time runs on here.
    if (pbxTime_.isValid()) {
        // addSecs carries across midnight and year ends: 31/12 23:59:59 becomes 01/01 00:00:00.
        pbxTime_ = pbxTime_.addSecs(1);
        showPbxTime();
    }
    showPcTime();
}

}  // namespace wxa::online
