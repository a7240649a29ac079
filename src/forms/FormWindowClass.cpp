#include "FormWindowClass.h"

#include "TemplateAForm.h"
#include "TemplateBForm.h"

#include <QMdiSubWindow>

namespace wxa::forms {

void closeWithFrame(QWidget* window) {
    if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget())) frame->close();
    else window->close();
}

namespace {
const char* const LoadFailed = "LoadFailed";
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
