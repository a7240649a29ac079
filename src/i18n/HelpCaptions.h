#pragma once

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

namespace wxa::core {
class ErrorLog;
class LangTable;
}

namespace wxa::i18n {

// The field-help window "frmHelpCaptions": the notes on the fields of the
// programming form loaded or activated last, in a read-only text box
// (txtToolTips) with a Hide button (cmdHide) that only hides the window.
// Closing it unloads it, and its text with it. Failures of its load and of
// its layout go to the error log under the window's name and are shown.
class HelpCaptionsWindow : public QWidget {
    Q_OBJECT
public:
    HelpCaptionsWindow(const core::LangTable& lang, core::ErrorLog& log, QWidget* parent = nullptr);

    // Replaces the whole text; the box shows its top with nothing selected.
    void setNotes(const QString& notes);
    QString notes() const;

    // The window's outer size (frame and title bar included), in pixels, as
    // the layout measures it.
    QSize outerSize() const;
    // Lays the text box and the Hide button out for the outer size: the box
    // fills the window above the button, which keeps to the lower right
    // corner. Below 9 x 63 pixels, or minimised, the controls stay put.
    void layOut();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    core::ErrorLog& log_;
    QPlainTextEdit* text_;
    QPushButton* hide_;
    QString notes_;
};

}  // namespace wxa::i18n
