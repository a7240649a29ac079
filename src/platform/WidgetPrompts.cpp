#include "WidgetPrompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>

namespace wxa {

namespace {
// A box takes the activation and the focus from the window the user was in.
// Where a window manager runs, it gives them back when the box closes;
// without one (a remote or minimal X session) the window would stay
// inactive, its cell editor without the cursor and blind to the clicks that
// follow. So the program gives them back itself as the box closes: the
// window that was active is active again, and the widget that had the focus
// has it again.
class FocusReturn {
public:
    FocusReturn() : window_(QApplication::activeWindow()), focus_(QApplication::focusWidget()) {}
    ~FocusReturn() {
        if (!window_ || !window_->isVisible()) return;
        if (focus_ && focus_->isVisible() && focus_->window() == window_) focus_->setFocus(Qt::ActiveWindowFocusReason);
        window_->activateWindow();
    }
    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;

private:
    QPointer<QWidget> window_;
    QPointer<QWidget> focus_;
};
}  // namespace

Answer WidgetPrompts::message(const Message& m) {
    QMessageBox box(parent_);
    box.setWindowTitle(m.title);
    // Texts may come from an imported language: shown as they are, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(QString(m.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    switch (m.icon) {
    case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
    }
    switch (m.buttons) {
    case Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case Buttons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case Buttons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case Buttons::YesNoCancel: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    case Buttons::RetryCancel: box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel); break;
    }
    // A box must be answerable with a normal pointer even during a busy spell.
    const bool wasBusy = busy_;
    if (wasBusy) setPointer(Pointer::Default);
    const int r = [&] {
        FocusReturn back;
        return box.exec();
    }();
    if (wasBusy) setPointer(Pointer::Busy);
    switch (r) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    case QMessageBox::Retry: return Answer::Retry;
    default: return m.buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
    }
}

std::optional<QString> WidgetPrompts::input(const QString& prompt, const QString& title, const QString& defaultText) {
    FocusReturn back;
    bool ok = false;
    const QString text = QInputDialog::getText(parent_, title, prompt, QLineEdit::Normal, defaultText, &ok);
    if (!ok) return std::nullopt;
    return text;
}

std::optional<QString> WidgetPrompts::file(const FileDialog& d) {
    FocusReturn back;
    const QString start = d.fileName.isEmpty() ? d.directory : d.directory + QLatin1Char('/') + d.fileName;
    // The program asks its own question before it replaces a file.
    if (!d.save && d.anyName) {
        QFileDialog dialog(parent_, d.title, start, d.filter);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::AnyFile);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        return dialog.selectedFiles().constFirst();
    }
    const QString path = d.save ? QFileDialog::getSaveFileName(parent_, d.title, start, d.filter, nullptr,
                                                               QFileDialog::DontConfirmOverwrite)
                                : QFileDialog::getOpenFileName(parent_, d.title, start, d.filter);
    if (path.isEmpty()) return std::nullopt;
    return path;
}

void WidgetPrompts::beep() { QApplication::beep(); }

void WidgetPrompts::setPointer(Pointer p) {
    const bool busy = p == Pointer::Busy;
    if (busy == busy_) return;
    busy_ = busy;
    if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
}

}  // namespace wxa
