#pragma once

#include "platform/Error.h"
#include "platform/Prompts.h"

#include <QDateTime>
#include <QString>
#include <exception>
#include <utility>

namespace wxa {
class Clock;
}

namespace wxa::core {

class LangTable;

// Error numbers above this limit never come from the program; they name
// failures of the C++ run-time that reached an error trap.
inline constexpr int InternalErrorNumber = 51;

// The common error logger. Every error trap of the program hands its error
// here with its own name ("frmMain - MDIForm_Load", "LoadResources") and a
// show flag: with show the error is written to the error log and shown in a
// warning box; without it, it is written and the caller raises it again.
class ErrorLog {
public:
    ErrorLog(QString logPath, const Clock& clock, Prompts& prompts, const LangTable* lang = nullptr);

    void setLanguage(const LangTable* lang) { lang_ = lang; }
    const QString& logPath() const { return logPath_; }

    // LogError with a pending error.
    void logError(const Error& e, const QString& name, bool show);
    // LogError with no pending error: nothing is written or shown; the mouse
    // pointer returns to the default.
    void logNoError();

    // Appends one line to a log file, moving a log of 25 000 bytes or more to
    // a dated name first. Never fails: a line that cannot be written is lost.
    static void writeLogFile(const QString& text, QString path, bool stamp, const Clock& clock);

    // The text of the log line, without its time stamp.
    static QString logText(const Error& e, const QString& name);

private:
    QString logPath_;
    const Clock& clock_;
    Prompts& prompts_;
    const LangTable* lang_;
};

// The date and time of a log line: the locale's short date and the time.
QString generalDate(const QDateTime& t);

// Turns any exception that reached a trap into the program's error type.
Error currentError(std::exception_ptr p);

// Runs body; an error is logged under name without a message and raised
// again: the trap of a code-module procedure.
template <typename F>
decltype(auto) logged(ErrorLog& log, const QString& name, F&& body) {
    try {
        return std::forward<F>(body)();
    } catch (...) {
        const Error e = currentError(std::current_exception());
        log.logError(e, name, false);
        throw e;
    }
}

// Runs body; an error is logged under name and shown, and the result is
// false: the trap of a window's event handler.
template <typename F>
bool handled(ErrorLog& log, const QString& name, F&& body) {
    try {
        std::forward<F>(body)();
        return true;
    } catch (...) {
        log.logError(currentError(std::current_exception()), name, true);
        return false;
    }
}

// Appends one line (with CR LF) to a text file, creating it when missing.
// Raises an error when the file cannot be written.
void appendLineToFile(const QString& path, const QString& line);

// The whole text of a small text file: CR LF before every line. A missing
// file gives the empty text; a file of 32 000 bytes or more shows text 2873
// and gives the empty text.
QString readTextFile(const QString& path, Prompts& prompts, const LangTable& lang);

}  // namespace wxa::core
