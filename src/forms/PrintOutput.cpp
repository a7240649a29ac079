#include "PrintOutput.h"

#include "core/Messages.h"
#include "core/Session.h"
#include "platform/Error.h"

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
    if (!finished_ && !pdfPath_.isEmpty()) QFile::remove(partPath(pdfPath_));
}

bool PrintOutput::choose(const QString& docName, const QString& fileTitle, const QString& fileName) {
    const QPrinterInfo printerInfo = QPrinterInfo::defaultPrinter();
    if (printerInfo.isNull()) {
        // No printer on this system: the printout becomes a PDF file.
        const std::optional<QString> pdf =
            s_.prompts.file({true, fileTitle, s_.paths.dataDir, fileName, QStringLiteral("PDF Files (*.pdf)")});
        if (!pdf || pdf->isEmpty()) return false;
        if (QFileInfo::exists(*pdf) &&
            s_.prompts.message(core::Msg(s_.lang).question().text(2508).title(2509).build()) != Answer::Yes)
            return false;
        pdfPath_ = *pdf;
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
    std::error_code failed;
    std::filesystem::rename(QFile::encodeName(partPath(pdfPath_)).toStdString(), QFile::encodeName(pdfPath_).toStdString(),
                            failed);
    if (failed) {
        QFile::remove(partPath(pdfPath_));
        throw Error(err::PathAccess, QStringLiteral("Path/File access error (%1: %2)")
                                         .arg(pdfPath_, QString::fromStdString(failed.message())));
    }
}

}  // namespace wxa::forms
