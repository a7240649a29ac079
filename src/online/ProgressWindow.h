#pragma once

#include <functional>

#include "core/Transfers.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class QLabel;
class QProgressBar;
class QTimer;

namespace wxa {
class Recordset;
struct Message;
}

namespace wxa::core {
class Session;
}

namespace wxa::blocks {
class BlockTransport;
}

namespace wxa::blocks {
class SiteTransfer;
}

namespace wxa::online {

// What the progress window shows, driven by the clock and the job's
// estimate rather than by the data moved: the bar, the remaining seconds
// (lbltime) and the hidden limit the tick reads (lblMaximum). A fresh clock
// shows what a freshly loaded window shows: empty labels.
class ProgressClock {
public:
    // The job's estimate is in place: E is its whole seconds (below 0 counts
    // as 0); the bar runs to Int(E x 1.05) + 1, the limit is E + 1 and the
    // remaining time starts at Int(E x 1.05) + 1.
    void start(double estimateSeconds);
    // One tick of the display timer, elapsed whole seconds after the start.
    // Before the estimate is in place only the bar moves (to 0); once the
    // estimate has run out the bar stops at the limit and the remaining time
    // keeps its last value until the job finishes. Returns false when the
    // timer is not restarted (no estimate yet).
    bool tick(qint64 elapsedSeconds);
    // The job finished well: the bar full, no time left.
    void finish();

    int barMaximum() const { return barMaximum_; }
    int barValue() const { return barValue_; }
    const QString& maximumText() const { return maximumText_; }  // lblMaximum
    const QString& timeText() const { return timeText_; }        // lbltime
    bool done() const { return done_; }

private:
    int barMaximum_ = 100;
    int barValue_ = 0;
    QString maximumText_;
    QString timeText_;
    bool done_ = false;
};

// frmProgression: the small window every transfer between the working copy
// and the PBX runs in. It is modal to the whole program while shown, so the
// user can do nothing else; the job runs while it is shown and lets events
// run at its steps and waits, when the display ticks.
class ProgressWindow final : public QDialog, public core::TransferDisplay {
    Q_OBJECT
public:
    ProgressWindow(core::Session& session, QWidget* owner);
    ~ProgressWindow() override;

    // The job starts: the bar at 0 and the display timer running.
    void begin();
    // The job is over: the timer stopped and the step text emptied.
    void end();

    void start(double estimateSeconds) override;
    void step(const QString& text) override;
    void finish() override;
    void halt() override;

    // The display timer's tick (Timer1): elapsed time on the session's
    // clock since the job's start.
    void tick();

    const ProgressClock& clock() const { return clock_; }
    QLabel* info() const { return info_; }
    QProgressBar* bar() const { return bar_; }
    QLabel* timeLabel() const { return time_; }
    QLabel* maximumLabel() const { return maximum_; }
    QTimer* timer() const { return timer_; }

private:
    void showClock();

    core::Session& s_;
    ProgressClock clock_;
    QLabel* info_;
    QProgressBar* bar_;
    QLabel* label1_;
    QLabel* time_;
    QLabel* maximum_;
    QTimer* timer_;
};

// Whether the connected PBX is of the open site's country. When it is not,
// a stop box names both countries and nothing may be read or written: the
// two countries lay out their blocks differently.
bool siteFitsPbxCountry(core::Session& s);

// The progress window's jobs, as the forms and the whole-site items start
// them: each runs in a fresh window over the link, and its result is the
// session's TransferOK.
class TransferJobs final : public core::TransferRunner {
public:
    TransferJobs(core::Session& session, blocks::BlockTransport& link);

    // The window the progress window is centred on.
    void setOwner(QWidget* owner) { owner_ = owner; }

    // Runs a job: 1 reads the blocks behind the recordset's fields into its
    // table, 2 writes the table to them. True only when the job's routine
    // finished: false when it stopped (it has told the user why), when an
    // error broke it off (logged and shown) and for an operation that is no
    // job. A job between the site and a PBX of another country does not
    // start (the whole-site read makes a site of the PBX's country).
    bool run(core::TransferOpCode op, Recordset* recordset) override;

    // For the next whole-site read only: what runs between its block and
    // table phases (SiteTransfer::beforeTables).
    std::function<bool()> beforeTables;

    // A job is running now (its waits let events run).
    bool running() const { return running_; }

    // Where the report of a whole-site job that stopped goes when the link
    // was lost during the job: after the link's own message, which the main
    // window shows once the job has returned. Without it the report shows at
    // once.
    std::function<void(const Message&)> tellAfterLinkLoss;

private:
    bool runJob(core::TransferOpCode op, Recordset* recordset, ProgressWindow& window);
    void reportStop(const blocks::SiteTransfer& site, bool read);
    void tell(const Message& message);

    core::Session& s_;
    blocks::BlockTransport& link_;
    QPointer<QWidget> owner_;
    bool running_ = false;
};

}  // namespace wxa::online
