#include "FormWindowClass.h"

#include "TemplateAForm.h"
#include "TemplateBForm.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPointer>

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

bool takeEditorText(QAbstractItemDelegate* delegate, QWidget* editor) {
    QPointer<QWidget> e = editor;
    e->setProperty(Refused, false);
    emit delegate->commitData(e);
    return !e || !e->property(Refused).toBool();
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
        if (!takeEditorText(delegate, editor)) accepted = false;
        if (editor) emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    return accepted;
}

namespace {
// The programming window a widget is part of: the nearest that has a form tag.
const QWidget* formOf(const QWidget* w) {
    while (w && !w->property("Tag").isValid()) w = w->parentWidget();
    return w;
}
}  // namespace

bool focusGoesToOwnCommand(const QWidget* editor) {
    const QWidget* to = QApplication::focusWidget();
    if (!qobject_cast<const QAbstractButton*>(to)) return false;
    const QString name = to->objectName();
    if (!name.startsWith(QLatin1String("cmdButtons(")) && !name.startsWith(QLatin1String("cmdSpecial("))) return false;
    const QWidget* form = formOf(editor);
    return form && form == formOf(to);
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
