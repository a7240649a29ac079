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
}  // namespace

void refuseEntry(QWidget* editor) { editor->setProperty(Refused, true); }

namespace {
// The programming window a widget is part of: the nearest that has a form tag.
const QWidget* formOf(const QWidget* w) {
    while (w && !w->property("Tag").isValid()) w = w->parentWidget();
    return w;
}

// Whether the focus a cell editor has just lost went to a command button of
// its own window (its OK, Apply, Cancel or special buttons).
bool focusGoesToOwnCommand(const QWidget* editor) {
    const QWidget* to = QApplication::focusWidget();
    if (!qobject_cast<const QAbstractButton*>(to)) return false;
    const QString name = to->objectName();
    if (!name.startsWith(QLatin1String("cmdButtons(")) && !name.startsWith(QLatin1String("cmdSpecial("))) return false;
    const QWidget* form = formOf(editor);
    return form && form == formOf(to);
}

// Gives the editor's text to the grid; false when the check refused it.
bool storeEditorText(QAbstractItemDelegate* delegate, const QPointer<QWidget>& editor) {
    editor->setProperty(Refused, false);
    emit delegate->commitData(editor);
    return !editor || !editor->property(Refused).toBool();
}

// Brings the cursor back into the editor of a refused text.
void focusEditor(QWidget* editor) { editor->setFocus(Qt::OtherFocusReason); }

// The click that took the focus from an editor whose text was then refused
// is on its way to the widget clicked (its press, or a double click's second
// press): it is swallowed, with its release and the double click it may be
// the first half of, and the focus goes back to the editor. The next single
// press ends the swallowing; so does the next turn of the event loop when no
// click came (the focus moved by other means).
class ClickSwallower final : public QObject {
public:
    explicit ClickSwallower(QWidget* editor) : QObject(editor), editor_(editor) {
        qApp->installEventFilter(this);
        QTimer::singleShot(0, this, [this] {
            if (state_ == Waiting) deleteLater();
        });
    }
    ~ClickSwallower() override { qApp->removeEventFilter(this); }

protected:
    // The events as the widgets get them (the platform's window hands them on).
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType()) return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (state_ != Waiting) {
                deleteLater();
                return false;
            }
            return swallowClick(event, Pressed);
        case QEvent::MouseButtonDblClick:
            return state_ == Waiting ? swallowClick(event, Pressed) : swallow(event, Pressed);
        case QEvent::MouseButtonRelease:
            if (state_ == Waiting) return swallowClick(event, Released);
            return state_ == Pressed && swallow(event, Released);
        case QEvent::MouseMove:  // a drag from the swallowed press
            return state_ == Pressed && static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton &&
                   swallow(event, Pressed);
        default:
            return false;
        }
    }

private:
    enum State { Waiting, Pressed, Released };
    bool swallow(QEvent* event, State next) {
        state_ = next;
        event->accept();
        return true;
    }
    // The event that took the focus: the cursor goes back to the editor.
    bool swallowClick(QEvent* event, State next) {
        if (editor_) focusEditor(editor_);
        return swallow(event, next);
    }

    QPointer<QWidget> editor_;
    State state_ = Waiting;
};
}  // namespace

bool takeEditorText(QAbstractItemDelegate* delegate, QWidget* editor) {
    QPointer<QWidget> e = editor;
    if (storeEditorText(delegate, e)) return true;
    if (e) focusEditor(e);
    return false;
}

bool endEditOnFocusOut(QAbstractItemDelegate* delegate, QObject* object, QEvent* event) {
    if (event->type() != QEvent::FocusOut || !object->isWidgetType()) return false;
    QPointer<QWidget> editor = static_cast<QWidget*>(object);
    // A command button of the editor's own window takes the text itself.
    if (focusGoesToOwnCommand(editor)) return true;
    // The focus has not left the editor (a list's drop-down is part of it).
    for (const QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (w == editor) return true;
    const bool byClick = static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason;
    if (storeEditorText(delegate, editor)) {
        if (editor) emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
        return true;
    }
    if (!editor) return true;
    // Refused: the editor stays open on its cell with the text, and the cursor comes back to it.
    if (byClick) {
        new ClickSwallower(editor);
    } else {
        QTimer::singleShot(0, editor, [editor] {
            if (editor->isActiveWindow()) focusEditor(editor);
        });
    }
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
