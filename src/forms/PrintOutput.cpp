/*
 * Sends a printout either to the default printer or to a PDF file that is first written under a
 * ".part" name. choose() must run first to fix the target. deliver() then runs the caller's
 * painting and finish(), which checks the part file for the PDF end marker and renames it over the
 * chosen path. The destructor uses finished_ to decide whether a leftover part file must go.
 */
#include "PrintOutput.h"

#include "core/ErrorLog.h"
#include "core/FileFaults.h"
#include "core/Messages.h"
#include "core/Session.h"
#include "platform/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinterInfo>
#include <filesystem>

namespace wxa::forms {

namespace {
QString partPath(const QString& path) { return path + QStringLiteral(".part"); }
}  // namespace

PrintOutput::PrintOutput(core::Session& s) : s_(s) {}

PrintOutput::~PrintOutput() {
    // This covers a print that threw or a choose() that was never followed by printing; finish()
    // removes the part file itself on each of its own failures.
    if (!finished_ && !pdfPath_.isEmpty()) QFile::remove(partPath(pdfPath_));
}

bool PrintOutput::choose(const QString& docName, const QString& fileTitle, const QString& fileName) {
    const QPrinterInfo printerInfo = QPrinterInfo::defaultPrinter();
    if (printerInfo.isNull()) {
        // No printer on this system: the printout becomes a PDF file.
        const std::optional<QString> pdf =
            s_.prompts.file({true, fileTitle, s_.paths.dataDir, fileName, QStringLiteral("PDF Files (*.pdf)")});
        // A cancelled dialog and an empty path both mean nothing is printed.
        if (!pdf || pdf->isEmpty()) return false;
        if (QFileInfo::exists(*pdf) &&
            s_.prompts.message(core::Msg(s_.lang).question().text(2508).title(2509).build()) != Answer::Yes)
            return false;
        pdfPath_ = *pdf;
        fileTitle_ = fileTitle;
        printer_.setOutputFormat(QPrinter::PdfFormat);
        printer_.setOutputFileName(partPath(pdfPath_));
    } else {
        printer_.setPrinterName(printerInfo.printerName());
    }
    printer_.setDocName(docName);
    return true;
}

void PrintOutput::finish() {
    finished_ = true;
    if (pdfPath_.isEmpty()) return;
    // The PDF writer does not report a write that failed (a full disk): a
    // file without its closing line is not complete.
    QFile part(partPath(pdfPath_));
    // Only the last 16 bytes are searched, so a file of 16 bytes or less counts as incomplete.
    const bool complete = part.open(QIODevice::ReadOnly) && part.size() > 16 && part.seek(part.size() - 16) &&
                          part.read(16).contains("%%EOF");
    part.close();
    if (!complete) {
        QFile::remove(partPath(pdfPath_));
        throw Error(err::PathAccess, QStringLiteral("Path/File access error (%1: the file is incomplete)").arg(pdfPath_));
    }
    std::error_code failed;
    // The error_code overload reports failure without throwing, so the part file can be removed
    // before the error is raised.
    std::filesystem::rename(QFile::encodeName(partPath(pdfPath_)).toStdString(), QFile::encodeName(pdfPath_).toStdString(),
                            failed);
    if (failed) {
        QFile::remove(partPath(pdfPath_));
        throw writeError(pdfPath_, QString::fromLocal8Bit(failed.message()));
    }
}

bool PrintOutput::deliver(const std::function<void()>& print) {
    try {
        print();
        finish();
        return true;
    } catch (const Error& e) {
        // With no PDF path the error came from a real printer and passes up unchanged.
        if (pdfPath_.isEmpty()) throw;
        tellNotWritten(s_, e, pdfPath_, fileTitle_);
        return false;
    }
}

void tellNotWritten(core::Session& s, const Error& e, const QString& path, const QString& title) {
    s.log.logError(e, title, false);
    core::Msg m(s.lang);
    m.warning().text(3703).plain(QDir::toNativeSeparators(path));
    const int cause = core::writeFaultCause(e, QFileInfo(path).absolutePath());
    // A cause of 0 means no cause was found, so only the base warning is shown.
    if (cause) m.cr().cr().text(cause);
    s.prompts.message(m.titlePlain(title).build());
}

}  // namespace wxa::forms
