#include "StandInForm.h"

#include "TemplateAForm.h"
#include "TemplateBForm.h"

#include <QMdiSubWindow>

namespace wxa::forms {

void closeWithFrame(QWidget* window) {
    // A window inside an MDI area is closed through its frame, so the frame goes with it.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget())) frame->close();
    else window->close();
}

QWidget* StandInForm::createWindow(QWidget* parent, const core::FormLoadContext&) { return new QWidget(parent); }

QWidget* StandInForm::window(QWidget* parent, const core::FormLoadContext& context) {
    // Only the first call builds the window; later calls ignore parent and context.
    // WA_DeleteOnClose deletes it on close, the QPointer then reads null, and the next call builds
    // a fresh one.
    if (!window_) {
        window_ = createWindow(parent, context);
        window_->setObjectName(className_);
        window_->setAttribute(Qt::WA_DeleteOnClose);
        window_->setWindowTitle(context.caption);
        window_->setProperty("Tag", context.tag);
        window_->setProperty("GridRS", context.sql);
    }
    return window_;
}

void addStandInClasses(core::FormClassRegistry& registry, const QStringList& classNames) {
    // Each factory captures its own copy of the name.
    for (const QString& name : classNames)
        registry.add(name, [name] { return std::make_shared<StandInForm>(name); });
}

void addFormClasses(core::FormClassRegistry& registry, core::Session& s) {
    // These factories hold the session by reference, so it must outlive every call to them.
    registry.add(QStringLiteral("frmTemplateA"), [&s] { return std::make_shared<TemplateAForm>(s); });
    registry.add(QStringLiteral("frmTemplateB"), [&s] { return std::make_shared<TemplateBForm>(s); });
}

}  // namespace wxa::forms
