#pragma once

#include <QString>
#include <QtGlobal>

namespace wxa {
class Recordset;
}

namespace wxa::core {

// The jobs of the progress window: every exchange of data between the
// working copy and the PBX is one of them.
enum class TransferOpCode {
    OpNone = 0,
    OpReadForm = 1,   // the blocks behind a form's recordset into its table
    OpWriteForm = 2,  // the form's table into its blocks, each written once
    OpReadAll = 3,    // the whole site from the PBX
    OpWriteAll = 4,   // the whole site to the PBX
};

// What the progress window and its jobs share while a job runs.
struct TransferState {
    TransferOpCode op = TransferOpCode::OpNone;
    // Result of the last job: true only when its routine finished; false on
    // any failure, on an error inside the job and for a job that does not
    // exist.
    bool ok = true;
    // False while a job runs, true once its routine has finished well.
    bool done = false;
    // When the job's estimate was in place, on the session's monotonic clock.
    qint64 startMs = 0;
    // The display of the job running now; none between jobs.
    class TransferDisplay* display = nullptr;
    // Set when a form write stored in the site what the PBX kept instead of
    // what the form sent (the jack use of voice-mail jacks); the form that
    // wrote shows the site again. Cleared by that form.
    bool siteChangedByWrite = false;
};

// The progress window as the forms see it: runs one job modally and answers
// the job's TransferOK. The caller of a read checks the session's onLine
// afterwards: a link lost during the read ends the form's load.
class TransferRunner {
public:
    virtual ~TransferRunner() = default;
    virtual bool run(TransferOpCode op, Recordset* recordset) = 0;
};

// The progress window's display as the job routines drive it.
class TransferDisplay {
public:
    virtual ~TransferDisplay() = default;
    // The job's estimate, in seconds, is in place: the bar, the remaining
    // time and the display's clock start from it.
    virtual void start(double estimateSeconds) = 0;
    // The step the job is at now (LabelInfo); queued events run.
    virtual void step(const QString& text) = 0;
    // The job finished well: the bar full, no time left.
    virtual void finish() = 0;
    // The job has failed and is about to say why: the display stands still
    // behind the box that tells it.
    virtual void halt() {}
};

// The figures the transfer-time estimates scale by: the link's, measured
// once per connection (seconds), and the database's (1 until the field
// definitions are first loaded; FieldDefs keeps that one).
struct LinkFigures {
    float linkReadTime = 0;
    float decodeTime = 0;
};

}  // namespace wxa::core
