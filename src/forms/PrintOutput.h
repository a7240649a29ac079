#pragma once

#include <QPrinter>
#include <QString>
#include <functional>

namespace wxa {
class Error;
}

namespace wxa::core {
class Session;
}

namespace wxa::forms {

// Where a printout goes: the system's default printer, or, on a system
// without one, a PDF file the user names. A PDF file that exists is only
// replaced after the user agreed (question 2508), and only once the new
// file is complete: the printout is written beside it and renamed over it
// by finish(). A printout that never reaches finish() leaves no file behind.
class PrintOutput {
public:
    explicit PrintOutput(core::Session& s);
    ~PrintOutput();
    PrintOutput(const PrintOutput&) = delete;
    PrintOutput& operator=(const PrintOutput&) = delete;

    // Picks the printer, or asks for the PDF file (the file dialog titled
    // fileTitle, proposing fileName in the data folder). False when the user
    // cancelled or would not replace the file: nothing is to be printed.
    bool choose(const QString& docName, const QString& fileTitle, const QString& fileName);
    QPrinter& printer() { return printer_; }
    // The path of the PDF file chosen; empty for the printer.
    const QString& pdfPath() const { return pdfPath_; }
    // The printout is complete: a PDF file takes its place. Raises the
    // path/file access error when it cannot.
    void finish();
    // Runs print, which prints on printer(), then finish(); true when done.
    // A PDF file that cannot be written is told to the user as such, and
    // false returned; the printer's own failures are raised.
    bool deliver(const std::function<void()>& print);

private:
    core::Session& s_;
    QPrinter printer_{QPrinter::HighResolution};
    QString pdfPath_;
    QString fileTitle_;
    bool finished_ = false;
};

// Tells the user that the file at path, which they chose, could not be
// written and why (a full disk, a folder that takes no files), under the
// title; the error goes to the error log without a box of its own.
void tellNotWritten(core::Session& s, const Error& e, const QString& path, const QString& title);

}  // namespace wxa::forms
