#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableView;

namespace wxa::core {
class Session;
}

namespace wxa::forms {

// frmPrintSetup: prints the grid of a programming form, or writes it to a
// CSV or text file. The user ticks the columns (every column the form shows
// is offered, ticked), chooses the font size of the printout, fitting onto
// one page and a customer reference, which heads the printout after the
// form's caption and is proposed again next time for every form. The form's
// grid is never changed.
//
// The printout goes to the system's printer when there is one, otherwise to
// a PDF file the user names. A file that exists is only replaced after the
// user agreed, and only once the new file is complete.
class PrintSetupDialog final : public QDialog {
    Q_OBJECT
public:
    // form: the active programming form, whose grid view is its "DataTable1".
    PrintSetupDialog(core::Session& s, QWidget* form, QWidget* parent = nullptr);

    // The name of the form's printout: its caption up to " ;" (the row count
    // of a many-row form), trimmed.
    static QString reportName(const QString& caption);

    QCheckBox* printToFile() const { return chkPrintToFile_; }
    QCheckBox* fitOnePage() const { return checkFitOnePage_; }
    QLineEdit* path() const { return txtPath_; }
    QLineEdit* customerReference() const { return txtCustomerReference_; }
    QComboBox* fontSize() const { return cboFontSize_; }
    QListWidget* fields() const { return lstFieldsToPrint_; }
    QPushButton* pathButton() const { return cmdPath_; }

    // The file dialog of "...": the chosen path into the path box; a file
    // that exists is only confirmed (it is replaced at OK).
    void choosePath();
    // OK: prints or exports the ticked columns and keeps the customer
    // reference. False, with the dialog still open, when the user would not
    // replace the file or the output failed (its error shown).
    bool run();
    // What the last OK printed or exported: the title that heads a printout
    // and the columns with their cells.
    const QString& printedTitle() const { return printedTitle_; }
    const QStringList& printedHeadings() const { return printedHeadings_; }

private:
    void printToFileToggled(bool ticked);
    bool printOrExport();

    core::Session& s_;
    QPointer<QTableView> grid_;
    QString caption_;
    QString reportName_;
    QCheckBox* chkPrintToFile_;
    QCheckBox* checkFitOnePage_;
    QLineEdit* txtPath_;
    QLineEdit* txtCustomerReference_;
    QPushButton* cmdPath_;
    QComboBox* cboFontSize_;
    QListWidget* lstFieldsToPrint_;
    QString printedTitle_;
    QStringList printedHeadings_;
};

// ActiveFormPrint of a grid form: the print dialog for it, shown modally.
// A window without a grid shows nothing.
void activeFormPrint(core::Session& s, QWidget* form);

}  // namespace wxa::forms
