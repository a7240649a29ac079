#include "StandInForm.h"

namespace wxa::forms {

QWidget* StandInForm::window(QWidget* parent, const core::FormLoadContext& context) {
    if (!window_) {
        window_ = new QWidget(parent);
        window_->setObjectName(className_);
        window_->setAttribute(Qt::WA_DeleteOnClose);
        window_->setWindowTitle(context.caption);
        window_->setProperty("Tag", context.tag);
        window_->setProperty("GridRS", context.sql);
    }
    return window_;
}

void addStandInClasses(core::FormClassRegistry& registry, const QStringList& classNames) {
    for (const QString& name : classNames)
        registry.add(name, [name] { return std::make_shared<StandInForm>(name); });
}

void addFormClasses(core::FormClassRegistry& registry) {
    addStandInClasses(registry, {QStringLiteral("frmTemplateA"), QStringLiteral("frmTemplateB")});
}

}  // namespace wxa::forms
