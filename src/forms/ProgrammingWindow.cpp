#include "ProgrammingWindow.h"

#include "FormWindowClass.h"
#include "TemplateGrid.h"
#include "core/ErrorLog.h"
#include "core/FieldWords.h"
#include "core/FileFaults.h"
#include "core/Session.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace wxa::forms {

ProgrammingWindow::ProgrammingWindow(core::Session& s, const core::FormLoadContext& context, QWidget* parent)
    : QWidget(parent), s_(s), tag_(context.tag) {
    setAttribute(Qt::WA_DeleteOnClose);
    setProperty("Tag", tag_);
    setProperty("GridRS", context.sql);  // the record source as the form table gives it
    setWindowTitle(context.caption);
}

void ProgrammingWindow::createButtons(int count) {
    for (int i = 0; i < count; ++i) {
        auto* b = new QPushButton(this);
        b->setObjectName(QStringLiteral("cmdButtons(%1)").arg(i));
        connect(b, &QPushButton::clicked, this, [this, i] { runButton(i); });
        buttons_.append(b);
    }
    if (count > Apply) buttons_[Apply]->setEnabled(false);
}

QString ProgrammingWindow::buttonLogName(int) const { return tag_ + QStringLiteral(" - cmdButtons_Click"); }

void ProgrammingWindow::runButton(int index) {
    if (index < 0 || index >= buttons_.size()) return;
    // A text still in a cell editor is part of what the button acts on.
    if (!commitOpenEditors(this)) return;
    BusyPointer busy(s_.prompts);
    core::handled(s_.log, buttonLogName(index), [&] {
        switch (index) {
        case OK:
            // Nothing to save: the window closes without a write to the PBX.
            if (!changed_ || save(true)) closeWithFrame(this);
            break;
        case Apply:
            save(false);
            break;
        case Cancel:
            closeWithFrame(this);  // the close asks about unsaved changes
            break;
        default:
            ownButton(index);
            break;
        }
    });
}

void ProgrammingWindow::markChanged() {
    changed_ = true;
    showChangeState();
}

void ProgrammingWindow::setUnchanged() {
    changed_ = false;
    showChangeState();
}

void ProgrammingWindow::showChangeState() {
    if (buttons_.size() > Apply) buttons_[Apply]->setEnabled(changed_);
}

void ProgrammingWindow::lightApply() {
    if (buttons_.size() > Apply) buttons_[Apply]->setEnabled(true);
}

bool ProgrammingWindow::save(bool silent) {
    bool saved = false;
    BusyPointer busy(s_.prompts);
    const QString logName = buttonLogName(silent ? OK : Apply);
    core::handled(s_.log, logName, [&] {
        try {
            if (!storeData()) return;
        } catch (...) {
            // A working copy whose disk has no room is said so; the changes
            // stay in the window, to be saved again once there is room.
            core::logStoreError(s_, core::currentError(std::current_exception()), logName, 3755, 2599);
            return;
        }
        for (const Written& w : writtenRecords()) {
            if (writeFormOrWarn(s_, *w.records, silent || !w.tells)) continue;
            // The rows are in the working copy but not in the PBX: the
            // changes stay, also after an Apply without edits, to be sent again.
            markChanged();
            return;
        }
        setUnchanged();
        dataSaved();
        if (focusView_ && isVisible()) focusView_->setFocus();
        saved = true;
    });
    return saved;
}

// In the main window the window closes with its frame, which asks the window
// first; a window that closed alone would leave an empty frame behind.
void ProgrammingWindow::closeEvent(QCloseEvent* e) {
    // A text typed into a cell editor is a change the close asks about; a
    // refused one keeps the window, with the cursor in that editor.
    const bool typedTaken = commitOpenEditors(this);
    bool mayClose = typedTaken;
    if (mayClose) core::handled(s_.log, tag_ + QStringLiteral(" - Form_Unload"), [&] {
        mayClose = core::confirmDiscardChanges(s_, changed_, windowTitle());
        if (mayClose && changed_) changesDiscarded();
    });
    if (!mayClose) {
        e->ignore();
        if (typedTaken && focusView_) focusView_->setFocus();
        return;
    }
    e->accept();
}

void ProgrammingWindow::pressKey(int key) {
    const QHash<int, int> keys = functionKeys();
    const auto it = keys.constFind(key);
    if (it == keys.cend()) return;
    // The key reaches the window before an open cell editor gave up its text:
    // the text is taken first, so that the button sees it (and Apply is lit by it).
    if (!commitOpenEditors(this)) return;
    const QPushButton* b = buttons_.value(*it);
    if (b && (keysRunUnusableButtons() || (b->isVisibleTo(this) && b->isEnabled()))) runButton(*it);
}

void ProgrammingWindow::keyPressEvent(QKeyEvent* e) {
    if (!functionKeys().contains(e->key())) return QWidget::keyPressEvent(e);
    pressKey(e->key());
}

}  // namespace wxa::forms
