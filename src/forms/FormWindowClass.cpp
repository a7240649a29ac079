#include "FormWindowClass.h"

#include "TemplateAForm.h"
#include "TemplateBForm.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

namespace wxa::forms {

void closeWithFrame(QWidget* window) {
    if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget())) frame->close();
    else window->close();
}

namespace {
const char* const LoadFailed = "LoadFailed";
const char* const Refused = "EntryRefused";
const char* const Watched = "ClicksWatched";
}  // namespace

void refuseEntry(QWidget* editor) { editor->setProperty(Refused, true); }

namespace {
// The programming window a widget is part of: the nearest that has a form tag.
const QWidget* formOf(const QWidget* w) {
    while (w && !w->property("Tag").isValid()) w = w->parentWidget();
    return w;
}

// Whether a widget is a command button of the editor's own window (its OK,
// Apply, Cancel or special buttons).
bool isOwnCommand(const QWidget* w, const QWidget* editor) {
    if (!qobject_cast<const QAbstractButton*>(w)) return false;
    const QString name = w->objectName();
    if (!name.startsWith(QLatin1String("cmdButtons(")) && !name.startsWith(QLatin1String("cmdSpecial("))) return false;
    const QWidget* form = formOf(editor);
    return form && form == formOf(w);
}

// Whether a widget is the editor or part of it (a list's drop-down is a
// window of its own, whose parent is the list).
bool isWithin(const QWidget* w, const QWidget* editor) {
    for (; w; w = w->parentWidget())
        if (w == editor) return true;
    return false;
}

// The widget a press on w gives the focus to, as the toolkit chooses it:
// the first enabled one from w up to its window that takes the focus by a
// click. None for a press on what never takes the focus (a menu bar).
QWidget* focusTakerOf(QWidget* w) {
    for (; w; w = w->parentWidget()) {
        QWidget* f = w;
        while (f->focusProxy()) f = f->focusProxy();
        if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus &&
            (f->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus)
            return w;
        if (w->isWindow()) break;
    }
    return nullptr;
}

// The grid view a cell editor is open in: the editor sits in its viewport.
QAbstractItemView* viewOf(const QWidget* editor) {
    const QWidget* viewport = editor->parentWidget();
    return qobject_cast<QAbstractItemView*>(viewport ? viewport->parentWidget() : nullptr);
}

// Whether the editor is still open on its cell (an edit opens on the current cell).
bool isOpen(const QWidget* editor) {
    const QAbstractItemView* view = viewOf(editor);
    return view && view->currentIndex().isValid() && view->indexWidget(view->currentIndex()) == editor;
}

// Gives the editor's text to the grid; false when the check refused it.
bool storeEditorText(QAbstractItemDelegate* delegate, const QPointer<QWidget>& editor) {
    editor->setProperty(Refused, false);
    emit delegate->commitData(editor);
    return !editor || !editor->property(Refused).toBool();
}

// Brings the cursor back into the editor of a refused text. In a window
// that is not active (a message box has just closed, and nothing gave the
// window its activation back) this makes the editor the window's focus,
// which it takes when the window is active again.
void focusEditor(QWidget* editor) { editor->setFocus(Qt::OtherFocusReason); }

// Watches the clicks of the whole program while a cell editor is open, as
// the widgets get them. The focus of a window that is not active (no window
// manager gave it back after a message box) does not move at a click, so
// the editor is never told that it lost it: a click is judged as it comes,
// not by the focus it moves.
// A press elsewhere in the editor's window (another cell, another grid,
// another form, the frame of a form) ends the edit as Enter does: the text
// is taken first, before the widget clicked sees the press. A text the
// check refuses keeps the editor open on its cell, the cursor back in it,
// and the whole click is swallowed (its press, release, the double click it
// may be the first half of, a drag from it), so that what was clicked
// neither becomes current nor acts. A message box that opens during the
// press keeps the rest of the click away from the window; the next press is
// a new click whatever became of that one.
// A press on what takes no focus (a menu bar, a menu, another window, a
// command button of the editor's own window) leaves the edit open: a
// command takes the text itself. A press on such a button that is let go
// off it clicks nothing, and the cursor goes back to the editor.
class ClickWatch final : public QObject {
public:
    ClickWatch(QAbstractItemDelegate* delegate, QWidget* editor)
        : QObject(editor), delegate_(delegate), editor_(editor) {
        qApp->installEventFilter(this);
    }
    ~ClickWatch() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType()) return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            state_ = Idle;  // a new click, also when the release of a swallowed one never came
            return pressed(static_cast<QWidget*>(watched), event);
        case QEvent::MouseButtonDblClick:  // the second press of a double click
            if (state_ != Idle) return swallow(event, Pressed);
            return pressed(static_cast<QWidget*>(watched), event);
        case QEvent::MouseButtonRelease:
            if (state_ == Pressed) return swallow(event, Released);
            if (command_) released();
            return false;
        case QEvent::MouseMove:  // a drag from the swallowed press
            return state_ == Pressed && static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton &&
                   swallow(event, Pressed);
        default:
            return false;
        }
    }

private:
    enum State { Idle, Pressed, Released };

    bool swallow(QEvent* event, State next) {
        state_ = next;
        event->accept();
        return true;
    }

    bool pressed(QWidget* on, QEvent* event) {
        command_ = nullptr;
        if (taking_ || !editor_ || !delegate_ || !isOpen(editor_) || isWithin(on, editor_)) return false;
        // Another window (a message box, a menu, another program's) is none of the edit's business.
        if (on->window() != editor_->window()) return false;
        QWidget* taker = focusTakerOf(on);
        if (!taker || isWithin(taker, editor_)) return false;
        if (isOwnCommand(taker, editor_)) {
            command_ = taker;
            return false;
        }
        QPointer<QWidget> editor = editor_;
        taking_ = true;
        const bool taken = storeEditorText(delegate_, editor);
        taking_ = false;
        if (!editor) return false;
        if (taken) {
            if (delegate_ && isOpen(editor)) emit delegate_->closeEditor(editor, QAbstractItemDelegate::NoHint);
            return false;
        }
        focusEditor(editor);
        return swallow(event, Pressed);
    }

    // The press on a command button is let go: when it clicked nothing (let
    // go off the button), the cursor goes back to the editor. A click has
    // run the command by now, which took the text or refused it.
    void released() {
        QTimer::singleShot(0, this, [this, button = command_] {
            if (!button || !editor_ || !isOpen(editor_)) return;
            if (editor_->window()->focusWidget() == button) focusEditor(editor_);
        });
        command_ = nullptr;
    }

    QPointer<QAbstractItemDelegate> delegate_;
    QPointer<QWidget> editor_;
    QPointer<QWidget> command_;  // the command button pressed
    State state_ = Idle;
    bool taking_ = false;
};
}  // namespace

bool takeEditorText(QAbstractItemDelegate* delegate, QWidget* editor) {
    QPointer<QWidget> e = editor;
    if (storeEditorText(delegate, e)) return true;
    if (e) focusEditor(e);
    return false;
}

bool endEditOnFocusOut(QAbstractItemDelegate* delegate, QObject* object, QEvent* event) {
    if (!object->isWidgetType()) return false;
    QPointer<QWidget> editor = static_cast<QWidget*>(object);
    // The clicks are watched for as long as the editor lives.
    if (!editor->property(Watched).toBool()) {
        editor->setProperty(Watched, true);
        new ClickWatch(delegate, editor);
    }
    if (event->type() != QEvent::FocusOut) return false;
    switch (static_cast<QFocusEvent*>(event)->reason()) {
    case Qt::MouseFocusReason:  // the watch of the clicks judges the press that moved it
    case Qt::ActiveWindowFocusReason:  // another window is active: the edit waits for the user's return
    case Qt::PopupFocusReason:  // a menu or a list's drop-down is open over it
        return true;
    default:
        break;
    }
    // A command button of the editor's own window takes the text itself.
    if (isOwnCommand(QApplication::focusWidget(), editor)) return true;
    // The focus has not left the editor (a list's drop-down is part of it).
    if (isWithin(QApplication::focusWidget(), editor)) return true;
    if (storeEditorText(delegate, editor)) {
        if (editor) emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
        return true;
    }
    // Refused: the editor stays open on its cell with the text, and the cursor comes back to it.
    if (editor) QTimer::singleShot(0, editor, [editor] {
        if (editor->isActiveWindow()) focusEditor(editor);
    });
    return true;
}

bool movesCurrentCell(const QKeyEvent& key) {
    switch (key.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

void moveOn(QAbstractItemDelegate* delegate, QWidget* editor, const QKeyEvent& key) {
    if (key.key() == Qt::Key_Tab) return emit delegate->closeEditor(editor, QAbstractItemDelegate::EditNextItem);
    if (key.key() == Qt::Key_Backtab) return emit delegate->closeEditor(editor, QAbstractItemDelegate::EditPreviousItem);
    // The editor sits in the view's viewport; the view moves its current cell.
    QWidget* viewport = editor->parentWidget();
    QPointer<QAbstractItemView> view = qobject_cast<QAbstractItemView*>(viewport ? viewport->parentWidget() : nullptr);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    if (!view) return;
    QKeyEvent move(QEvent::KeyPress, key.key(), key.modifiers());
    QCoreApplication::sendEvent(view, &move);
}

bool commitOpenEditors(QWidget* window) {
    bool accepted = true;
    for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) {
        // An edit opens on the current cell.
        const QModelIndex at = view->currentIndex();
        QPointer<QWidget> editor = at.isValid() ? view->indexWidget(at) : nullptr;
        QAbstractItemDelegate* delegate = at.isValid() ? view->itemDelegateForIndex(at) : nullptr;
        if (!editor || !delegate) continue;
        // A refused text keeps its editor open, the cursor in it.
        if (!takeEditorText(delegate, editor)) {
            accepted = false;
            continue;
        }
        if (editor) emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    return accepted;
}

void markLoadFailed(QWidget& window) { window.setProperty(LoadFailed, true); }
bool loadFailed(const QWidget& window) { return window.property(LoadFailed).toBool(); }

QWidget* FormWindowClass::window(QWidget* parent, const core::FormLoadContext& context) {
    if (!window_) {
        QWidget* made = createWindow(parent, context);
        if (loadFailed(*made)) {
            delete made;
            return nullptr;
        }
        window_ = made;
        window_->setObjectName(className_);
        window_->setAttribute(Qt::WA_DeleteOnClose);
        window_->setWindowTitle(context.caption);
        window_->setProperty("Tag", context.tag);
        window_->setProperty("GridRS", context.sql);
    }
    return window_;
}

void addFormClasses(core::FormClassRegistry& registry, core::Session& s) {
    registry.add(QStringLiteral("frmTemplateA"), [&s] { return std::make_shared<TemplateAForm>(s); });
    registry.add(QStringLiteral("frmTemplateB"), [&s] { return std::make_shared<TemplateBForm>(s); });
}

}  // namespace wxa::forms
