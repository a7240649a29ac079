#pragma once

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

namespace wxa::core {
class LangTable;
}

namespace wxa::i18n {

// The field-help window "frmHelpCaptions": the notes on the fields of the
// programming form loaded or activated last, in a read-only text box
// (txtToolTips) with a Hide button (cmdHide) that only hides the window.
// Closing it unloads it, and its text with it.
class HelpCaptionsWindow : public QWidget {
    Q_OBJECT
public:
    HelpCaptionsWindow(const core::LangTable& lang, QWidget* parent = nullptr);

    // Replaces the whole text; the box shows its top with nothing selected.
    void setNotes(const QString& notes);
    QString notes() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPlainTextEdit* text_;
    QPushButton* hide_;
    QString notes_;
};

}  // namespace wxa::i18n
