/*
 * Runs a transfer job between the working copy and the PBX inside a modal progress window that
 * counts down an estimated time. ProgressClock holds the bar range, the bar value and the two
 * label texts as plain values. ProgressWindow copies them to its widgets in showClock and advances
 * them from a one-second timer, measuring elapsed time from the start stamp it stores in the
 * session's transfer state. TransferJobs::run checks the country match, creates a window and makes
 * it the session's transfer display while runJob runs. runJob chooses a form read or write or a
 * whole-site read or write, and reports how a whole-site job ended.
 */
#include "ProgressWindow.h"
#include "blocks/SiteTransfer.h"

#include "blocks/BlockReadWrite.h"
#include "blocks/FormTransfer.h"
#include "core/ErrorLog.h"
#include "core/FileFaults.h"
#include "core/Messages.h"
#include "core/Session.h"
#include "i18n/Captions.h"
#include "platform/Clock.h"
#include "platform/Error.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace wxa::online {

namespace {

// The display's margin: the bar and the remaining time run 5 % past the
// estimate, so that an accurate estimate does not reach the end before the
// job does.
qint64 withMargin(qint64 seconds) { return static_cast<qint64>(std::floor(double(seconds) * 1.05)); }

// No estimate is longer than this (about three years).
constexpr qint64 LongestEstimate = 100'000'000;

// The clock counts whole seconds, so one tick per second is enough.
constexpr int TickMs = 1000;

// The window's design size, 6225 x 1890 twips.
constexpr int WidthPx = 415;
constexpr int HeightPx = 126;

// Handles pending events so that the window repaints and its timer ticks between the steps of the
// job.
void letEventsRun() { QCoreApplication::processEvents(); }

}  // namespace

// Example: an estimate of 100.7 gives e = 100, a bar maximum of floor(105) + 1 = 106, a limit text
// of "101" and a remaining time of "106". An estimate of zero or below gives e = 0, a bar of 1, a
// limit of "1" and a time of "1".
void ProgressClock::start(double estimateSeconds) {
    const qint64 e = estimateSeconds > 0 ? std::min(static_cast<qint64>(std::floor(estimateSeconds)), LongestEstimate) : 0;
    barMaximum_ = static_cast<int>(withMargin(e) + 1);
    // When a restart brings a shorter estimate, the bar value is pulled back inside the new range.
    barValue_ = std::min(barValue_, barMaximum_);
    maximumText_ = QString::number(e + 1);
    timeText_ = QString::number(barMaximum_);
}

bool ProgressClock::tick(qint64 elapsedSeconds) {
    // The limit is read back from its text, so a clock whose start was never called (empty text)
    // has a limit of 0 and its bar is held at 0.
    const qint64 limit = maximumText_.isEmpty() ? 0 : maximumText_.toLongLong();
    if (elapsedSeconds < limit && barValue_ != barMaximum_)
        barValue_ = static_cast<int>(elapsedSeconds);
    else if (barValue_ != barMaximum_)
        barValue_ = static_cast<int>(limit);
    if (maximumText_.isEmpty()) return false;
    // Example: limit 101 and elapsed 30 give a bar of 30 and a time of floor(106.05) - 30 = 76.
    // While elapsed is below the limit, withMargin(limit) is larger than elapsed, so the text can
    // only reach "0" through finish, and once it is "0" it stays there.
    if (limit - elapsedSeconds > 0 && timeText_ != QLatin1String("0"))
        timeText_ = QString::number(withMargin(limit) - elapsedSeconds);
    else if (done_)
        timeText_ = QStringLiteral("0");
    return true;
}

// Sets done_, so later ticks keep showing the full bar and a time of 0 even when the limit has not
// yet run out.
void ProgressClock::finish() {
    barValue_ = barMaximum_;
    timeText_ = QStringLiteral("0");
    done_ = true;
}

// The window flags give a title bar with no close or window buttons, and the dialog is modal to
// the whole application, so the user cannot close it or use other windows while the job runs.
ProgressWindow::ProgressWindow(core::Session& session, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      s_(session),
      info_(new QLabel(this)),
      bar_(new QProgressBar(this)),
      label1_(new QLabel(this)),
      time_(new QLabel(this)),
      maximum_(new QLabel(this)),
      timer_(new QTimer(this)) {
    setObjectName(QStringLiteral("frmProgression"));
    setWindowTitle(QStringLiteral("Read & Write"));
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(WidthPx, HeightPx);

    info_->setObjectName(QStringLiteral("LabelInfo"));
    info_->setAlignment(Qt::AlignCenter);
    bar_->setObjectName(QStringLiteral("ProgressBar1"));
    bar_->setTextVisible(false);
    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->setText(QStringLiteral("Estimated Time Remaining (in sec):"));
    label1_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont small = label1_->font();
    small.setPointSizeF(9.75);
    label1_->setFont(small);
    label1_->setStyleSheet(QStringLiteral("color: blue"));
    time_->setObjectName(QStringLiteral("lbltime"));
    time_->setAlignment(Qt::AlignCenter);
    QFont bold = time_->font();
    bold.setBold(true);
    time_->setFont(bold);
    time_->setStyleSheet(QStringLiteral("color: blue"));
    maximum_->setObjectName(QStringLiteral("lblMaximum"));
    // lblMaximum mirrors the clock's limit text but is never shown.
    maximum_->hide();
    timer_->setObjectName(QStringLiteral("Timer1"));
    timer_->setInterval(TickMs);
    connect(timer_, &QTimer::timeout, this, &ProgressWindow::tick);

    auto* remaining = new QHBoxLayout;
    remaining->addWidget(label1_, 1);
    remaining->addWidget(time_);
    remaining->addWidget(maximum_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(info_);
    layout->addWidget(bar_);
    layout->addLayout(remaining);

    i18n::applyCaptions(QStringLiteral("frmProgression"), this, s_.lang);
    // Shows the fresh clock: a 0 to 100 bar at 0 and empty time labels.
    showClock();
}

ProgressWindow::~ProgressWindow() = default;

void ProgressWindow::showClock() {
    bar_->setRange(0, clock_.barMaximum());
    bar_->setValue(clock_.barValue());
    time_->setText(clock_.timeText());
    maximum_->setText(clock_.maximumText());
}

// Leaves the clock untouched. The bar goes back to 0 until the job's estimate arrives through
// start.
void ProgressWindow::begin() {
    bar_->setMinimum(0);
    bar_->setValue(0);
    timer_->start();
}

void ProgressWindow::end() {
    timer_->stop();
    info_->clear();
}

// The stamp that tick subtracts from the clock is reset here, so a second call to start restarts
// the countdown from the new estimate.
void ProgressWindow::start(double estimateSeconds) {
    clock_.start(estimateSeconds);
    showClock();
    s_.transfer.startMs = s_.clock.monotonicMs();
    letEventsRun();
}

void ProgressWindow::step(const QString& text) {
    info_->setText(text);
    letEventsRun();
}

// Also marks the session's transfer as done, which lets tick keep the time at 0.
void ProgressWindow::finish() {
    clock_.finish();
    s_.transfer.done = true;
    showClock();
    letEventsRun();
}

// Stops only the timer, so the bar and the time stay frozen at their last values while an error
// box shows.
void ProgressWindow::halt() { timer_->stop(); }

void ProgressWindow::tick() {
    // Whole seconds since start stored its stamp, e.g. 2500 ms gives 2. abs keeps the value from
    // going negative when the stamp is later than the clock.
    const qint64 elapsed =
        std::abs(static_cast<qint64>(std::floor(double(s_.clock.monotonicMs() - s_.transfer.startMs) / 1000)));
    const bool restart = clock_.tick(elapsed);
    showClock();
    // Restarting a repeating timer that is already running only realigns its next tick. Without an
    // estimate the timer keeps its current run.
    if (restart) timer_->start();
}

bool siteFitsPbxCountry(core::Session& s) {
    if (s.pbx.country == s.site.country) return true;
    const auto name = [&s](int country) {
        // Countries 0 to 5 are named by consecutive language texts from 2922, e.g. 3 gives text
        // 2925. Any other value is shown as its number.
        return country >= 0 && country <= 5 ? s.text(2922 + country) : QString::number(country);
    };
    s.prompts.message(core::Msg(s.lang)
                          .stop()
                          .text(3976)
                          .plain(QLatin1Char(' ') + name(s.pbx.country))
                          .cr()
                          .text(3977)
                          .plain(QLatin1Char(' ') + name(s.site.country))
                          .cr()
                          .cr()
                          .text(3978)
                          .title(2910)
                          .build());
    return false;
}

TransferJobs::TransferJobs(core::Session& session, blocks::BlockTransport& link) : s_(session), link_(link) {}

bool TransferJobs::run(core::TransferOpCode op, Recordset* recordset) {
    core::TransferState& t = s_.transfer;
    t.op = op;
    t.ok = true;
    t.done = false;
    using Op = core::TransferOpCode;
    // Form jobs and the whole-site write stop here, before any window opens, when the countries
    // differ. The whole-site read is not checked.
    if ((op == Op::OpReadForm || op == Op::OpWriteForm || op == Op::OpWriteAll) && !siteFitsPbxCountry(s_)) {
        t.ok = false;
        return false;
    }
    // run can be entered again while a job lets events run. The outer running flag and display are
    // saved here and put back at the end, so an inner job leaves the outer job's state as it found
    // it.
    const bool outer = std::exchange(running_, true);
    core::TransferDisplay* const outerDisplay = t.display;
    bool finished = false;
    // An error inside the job ends it as failed: a PBX written half-way is
    // no success. The window goes with the job either way.
    core::handled(s_.log, QStringLiteral("frmProgression - Form_Activate"), [&] {
        ProgressWindow window(s_, owner_);
        window.setWindowTitle(s_.text(2515));
        window.show();
        window.begin();
        // The window is the session's display only while runJob runs. Every way out puts the outer
        // display back before the window, a local, is destroyed.
        t.display = &window;
        try {
            finished = runJob(op, recordset, window);
        } catch (...) {
            // The box of the error shows with the display standing still.
            t.display = outerDisplay;
            window.halt();
            throw;
        }
        t.display = outerDisplay;
        window.end();
    });
    // Set again after handled returns, whichever way the lambda ended.
    t.display = outerDisplay;
    t.ok = finished;
    running_ = outer;
    return t.ok;
}

void TransferJobs::tell(const Message& message) {
    // With the link gone and a deferred handler set, the message waits for that handler; otherwise
    // it shows at once.
    if (!s_.onLine && tellAfterLinkLoss)
        tellAfterLinkLoss(message);
    else
        s_.prompts.message(message);
}

// Which block stopped a whole-site job (a companion read or written with
// another is named itself), and for a write how far the PBX got: it keeps
// the blocks it took before the failure, a block whose companion or command
// then failed included. A lost link has its own message first.
void TransferJobs::reportStop(const blocks::SiteTransfer& site, bool read) {
    // A negative failedEntry names no block, and nothing is reported.
    if (site.failedEntry < 0) return;
    const core::BlockDefEntry& e = s_.blockDefs.at(site.failedEntry);
    core::Msg m(s_.lang);
    m.warning().text(3900).plain(QStringLiteral(" %1 (%2)").arg(e.blockNo).arg(s_.text(e.blockName)));
    // Only a write adds how many blocks the PBX received, taken from site.received().
    if (!read) m.cr().text(3901).plain(QStringLiteral(" %1").arg(site.received()));
    tell(m.title(read ? 2516 : 2517).build());
}

bool TransferJobs::runJob(core::TransferOpCode op, Recordset* recordset, ProgressWindow& window) {
    // Only the form jobs fetch the recordset, and only when they run, so a whole-site job may be
    // given null.
    auto theRecordset = [recordset]() -> Recordset& {
        if (!recordset)
            throw Error(err::ObjectNotSet, QStringLiteral("Object variable or With block variable not set (the job's recordset)"));
        return *recordset;
    };
    blocks::BlockReadWrite blocks(s_, link_);
    blocks::FormTransfer form(s_, blocks);
    form.display = &window;
    switch (op) {
    case core::TransferOpCode::OpReadForm:
        window.setWindowTitle(s_.text(2516));
        return form.readDataFromMorv(theRecordset());
    case core::TransferOpCode::OpWriteForm:
        window.setWindowTitle(s_.text(2517));
        return form.writeDataToMorv(theRecordset());
    case core::TransferOpCode::OpReadAll:
    case core::TransferOpCode::OpWriteAll: {
        const bool read = op == core::TransferOpCode::OpReadAll;
        window.setWindowTitle(s_.text(read ? 2516 : 2517));
        blocks::SiteTransfer site(s_, blocks);
        site.display = &window;
        // The step is handed to this whole-site job and cleared, so it applies to one job only.
        site.beforeTables = std::exchange(beforeTables, {});
        bool done = false;
        try {
            done = read ? site.readAllBlocks() : site.writeAllBlocks();
        } catch (...) {
            // The error says what went wrong; the report after it, where the
            // job stopped and what the PBX received.
            window.halt();
            // Errors from a whole-site job are logged here and end in false, so they never reach
            // run's handler. Errors from form jobs pass through runJob to it.
            const Error e = core::currentError(std::current_exception());
            const QString name = QStringLiteral("frmProgression - Form_Activate");
            // A read whose store the data folder has no room for is said so.
            if (read) core::logStoreError(s_, e, name, 3756, 2516);
            else s_.log.logError(e, name, true);
            reportStop(site, read);
            return false;
        }
        if (done) {
            // The timer stops before the success box, so the display stands still while the box
            // shows. Any lossy entries are then listed by block number and name in a warning.
            window.timer()->stop();
            s_.prompts.message(core::Msg(s_.lang).information().text(read ? 2518 : 2520).title(read ? 2519 : 2521).build());
            if (!site.lossyEntries.empty()) {
                QStringList names;
                for (int id : site.lossyEntries)
                    names << QStringLiteral("%1 (%2)").arg(s_.blockDefs.at(id).blockNo).arg(s_.text(s_.blockDefs.at(id).blockName));
                s_.prompts.message(core::Msg(s_.lang).warning().text(3902).cr().plain(names.join(QStringLiteral(", "))).title(2516).build());
            }
            return true;
        }
        // The job returned false without an error, which means it stopped at a block; reportStop
        // names that block.
        window.halt();
        reportStop(site, read);
        return false;
    }
    default:
        // Anything else is no job.
        return false;
    }
}

}  // namespace wxa::online
