/*
 * A print setup dialog for a form's grid named DataTable1. It lists the grid's visible columns as
 * tickable items. On OK it either exports the ticked columns to a text or CSV file or prints them
 * through PrintOutput. The grid is read once into a snapshot, so both paths use the same data. The
 * customer reference comes from the session settings and is saved back only after a successful
 * print or export; activeFormPrint opens the dialog modally for any form that has such a grid.
 */
#include "PrintSetup.h"

#include "GridPrint.h"
#include "PrintOutput.h"
#include "TemplateAForm.h"
#include "core/ErrorLog.h"
#include "core/FieldWords.h"
#include "core/Messages.h"
#include "core/Session.h"
#include "i18n/Captions.h"
#include "platform/Error.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <filesystem>

namespace wxa::forms {

namespace {
// The settings section and key under which the customer reference is kept between runs.
const QString General = QStringLiteral("General");
const QString CurrentCustomer = QStringLiteral("Current Customer");
// The export kind is later taken from the chosen path by exportKindOf, not from the filter.
const QString ExportFilter = QStringLiteral("Text Files (*.txt);;CSV Files (*.csv)");
}  // namespace

// The caption is cut at the first " ;", so "Extensions ;Site A" gives "Extensions"; a caption
// without it is only trimmed.
QString PrintSetupDialog::reportName(const QString& caption) {
    const qsizetype cut = caption.indexOf(QLatin1String(" ;"));
    return (cut >= 0 ? caption.left(cut) : caption).trimmed();
}

PrintSetupDialog::PrintSetupDialog(core::Session& s, QWidget* form, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName(QStringLiteral("frmPrintSetup"));
    // A missing form or grid leaves grid_ null: the field list stays empty and OK closes without
    // printing.
    grid_ = form ? form->findChild<QTableView*>(QStringLiteral("DataTable1")) : nullptr;
    caption_ = form ? form->windowTitle() : QString();
    reportName_ = reportName(caption_);
    s_.formLoad.caption = s_.text(2510);
    setWindowTitle(s_.text(2510) + reportName_);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* label1 = new QLabel(this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtCustomerReference_ = new QLineEdit(this);
    txtCustomerReference_->setObjectName(QStringLiteral("txtCustomerReference"));
    txtCustomerReference_->setMaxLength(50);
    chkPrintToFile_ = new QCheckBox(this);
    chkPrintToFile_->setObjectName(QStringLiteral("chkPrintToFile"));
    checkFitOnePage_ = new QCheckBox(this);
    checkFitOnePage_->setObjectName(QStringLiteral("CheckFitOnePage"));
    auto* fileLabel = new QLabel(this);
    fileLabel->setObjectName(QStringLiteral("Label2(0)"));
    txtPath_ = new QLineEdit(this);
    txtPath_->setObjectName(QStringLiteral("txtPath"));
    cmdPath_ = new QPushButton(QStringLiteral("..."), this);
    cmdPath_->setObjectName(QStringLiteral("cmdPath"));
    cmdPath_->setFixedWidth(28);
    auto* sizeLabel = new QLabel(this);
    sizeLabel->setObjectName(QStringLiteral("Label2(1)"));
    cboFontSize_ = new QComboBox(this);
    cboFontSize_->setObjectName(QStringLiteral("cboFontSize"));
    cboFontSize_->addItems({"6", "7", "8", "9", "10"});
    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame2"));
    lstFieldsToPrint_ = new QListWidget(frame);
    lstFieldsToPrint_->setObjectName(QStringLiteral("lstFieldsToPrint"));
    // Top-to-bottom flow with wrapping lays the field list out in columns that reflow when the
    // frame is resized.
    lstFieldsToPrint_->setFlow(QListView::TopToBottom);
    lstFieldsToPrint_->setWrapping(true);
    lstFieldsToPrint_->setResizeMode(QListView::Adjust);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(lstFieldsToPrint_);
    auto* ok = new QPushButton(this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* layout = new QGridLayout(this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons, 0, 0, 1, 3);
    layout->addWidget(label1, 1, 0);
    layout->addWidget(txtCustomerReference_, 1, 1, 1, 2);
    auto* ticks = new QHBoxLayout;
    ticks->addWidget(chkPrintToFile_);
    ticks->addWidget(checkFitOnePage_);
    ticks->addStretch();
    layout->addLayout(ticks, 2, 1, 1, 2);
    layout->addWidget(fileLabel, 3, 0);
    layout->addWidget(txtPath_, 3, 1);
    layout->addWidget(cmdPath_, 3, 2);
    layout->addWidget(sizeLabel, 4, 0);
    layout->addWidget(cboFontSize_, 4, 1, Qt::AlignLeft);
    layout->addWidget(frame, 5, 0, 1, 3);
    layout->setRowStretch(5, 1);

    // Every column the form shows is offered, ticked; its grid column is the item's data.
    if (grid_ && grid_->model()) {
        // The cast gives null for forms that are not template A windows; those keep the model's
        // header text with its line breaks turned into spaces.
        auto* templateA = qobject_cast<TemplateAWindow*>(form);
        for (int c = 0; c < grid_->model()->columnCount(); ++c) {
            if (grid_->isColumnHidden(c)) continue;
            QString text = grid_->model()->headerData(c, Qt::Horizontal).toString().replace(QLatin1Char('\n'), QLatin1Char(' '));
            // The bound on the grid's column count keeps model columns beyond the grid on their
            // header text.
            if (templateA && c < templateA->grid().columnCount())
                text = core::getColName(s_, templateA->grid().cells.columns.at(c).name);
            auto* item = new QListWidgetItem(text, lstFieldsToPrint_);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
            // Because hidden columns are skipped, the list position differs from the model column,
            // so the column is kept as data.
            item->setData(Qt::UserRole, c);
        }
    }
    // The DDI number form is only printed.
    chkPrintToFile_->setVisible(!(form && form->objectName() == QLatin1String("frmDDINumber")));
    txtCustomerReference_->setText(s_.settings.get(General, CurrentCustomer));
    txtPath_->setText(QDir(s_.paths.dataDir).filePath(reportName_ + QStringLiteral(".txt")));
    // Called directly to set the starting enabled states, because the box starts unticked and no
    // toggled signal fires.
    printToFileToggled(false);
    connect(chkPrintToFile_, &QCheckBox::toggled, this, &PrintSetupDialog::printToFileToggled);
    connect(cmdPath_, &QPushButton::clicked, this, &PrintSetupDialog::choosePath);
    connect(ok, &QPushButton::clicked, this, [this] {
        // The dialog closes only when run() reports success; a cancelled or failed output leaves
        // it open for another try.
        if (run()) accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    core::handled(s_.log, QStringLiteral("frmPrintSetup - Form_Load"),
                  [&] { i18n::applyCaptions(QStringLiteral("frmPrintSetup"), this, s_.lang); });
    resize(6585 / 15, 5655 / 15);
}

void PrintSetupDialog::printToFileToggled(bool ticked) {
    txtPath_->setEnabled(ticked);
    cmdPath_->setEnabled(ticked);
    // Fitting to one page applies only to printing, so it is disabled while printing to file.
    checkFitOnePage_->setEnabled(!ticked);
}

void PrintSetupDialog::choosePath() {
    BusyPointer busy(s_.prompts);
    core::handled(s_.log, QStringLiteral("frmPrintSetup - cmdPath_Click"), [&] {
        // An empty result reopens the dialog; only a cancel leaves the path as it was.
        for (;;) {
            const std::optional<QString> chosen = s_.prompts.file(
                {true, s_.text(2392), s_.paths.dataDir, reportName_ + QStringLiteral(" - Report.txt"), ExportFilter});
            if (!chosen) return;  // cancelled
            if (chosen->isEmpty()) continue;
            txtPath_->setText(*chosen);
            break;
        }
        // The file is only replaced at OK, after the same question, once the new one is written.
    });
}

bool PrintSetupDialog::run() {
    BusyPointer busy(s_.prompts);
    bool done = false;
    // done is set only when printOrExport returns, so anything that stops it early leaves the
    // dialog open.
    core::handled(s_.log, QStringLiteral("frmPrintSetup - cmdOK_Click"), [&] { done = printOrExport(); });
    return done;
}

bool PrintSetupDialog::printOrExport() {
    // Without a grid there is nothing to print, and true lets the dialog close.
    if (!grid_ || !grid_->model()) return true;
    QList<int> columns;
    for (int i = 0; i < lstFieldsToPrint_->count(); ++i)
        if (lstFieldsToPrint_->item(i)->checkState() == Qt::Checked)
            columns << lstFieldsToPrint_->item(i)->data(Qt::UserRole).toInt();
    // The columns come in list order, which is the grid's visible-column order.
    const GridSnapshot snapshot = snapshotOf(*grid_->model(), columns);
    printedHeadings_ = snapshot.headings;
    // The title stays empty after an export and is set only once a printer or PDF file is chosen.
    printedTitle_.clear();
    // This is the same overwrite question PrintOutput::choose asks, here for the export path.
    const auto mayReplace = [&](const QString& path) {
        if (!QFileInfo::exists(path)) return true;
        return s_.prompts.message(core::Msg(s_.lang).question().text(2508).title(2509).build()) == Answer::Yes;
    };
    if (!chkPrintToFile_->isHidden() && chkPrintToFile_->isChecked()) {
        const QString path = txtPath_->text().trimmed();
        // An empty path or a refused overwrite returns false and keeps the dialog open.
        if (path.isEmpty() || !mayReplace(path)) return false;
        try {
            exportGrid(snapshot, path, exportKindOf(path));
        } catch (const Error& e) {
            // The window stays open for another path.
            tellNotWritten(s_, e, path, windowTitle());
            return false;
        }
    } else {
        // The reference typed here goes into the printed title even though it is saved only after
        // success.
        const QString title = caption_ + QStringLiteral("  Site ref: ") + txtCustomerReference_->text();
        PrintOutput output(s_);
        // The report name serves as the print job name and, with ".pdf", as the proposed file
        // name.
        if (!output.choose(reportName_, s_.text(2510) + reportName_, reportName_ + QStringLiteral(".pdf"))) return false;
        printedTitle_ = title;
        // deliver returns false only for a PDF that could not be written, after telling the user;
        // printer errors pass out of printOrExport.
        if (!output.deliver([&] {
                printGrid(output.printer(), snapshot, title, cboFontSize_->currentText().toInt(),
                          checkFitOnePage_->isChecked());
            }))
            return false;
    }
    // This is reached only after a finished export or print, so a cancelled run never saves the
    // reference.
    s_.settings.save(General, CurrentCustomer, txtCustomerReference_->text());
    return true;
}

void activeFormPrint(core::Session& s, QWidget* form) {
    // A form without a DataTable1 grid has nothing to print, so no dialog opens.
    if (!form || !form->findChild<QTableView*>(QStringLiteral("DataTable1"))) return;
    // The dialog is parented on the form's top-level window.
    PrintSetupDialog dialog(s, form, form->window());
    dialog.exec();
}

}  // namespace wxa::forms
