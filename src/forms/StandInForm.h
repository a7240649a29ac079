#pragma once

#include "core/FormDefs.h"

#include <QPointer>
#include <QWidget>

namespace wxa::forms {

// A form class whose window is an empty child window for now: it carries
// the caption and tag of the form context it was shown with.
class StandInForm : public core::FormObject {
public:
    explicit StandInForm(QString className) : className_(std::move(className)) {}
    QString className() const override { return className_; }

    // The form's window, created on first use.
    QWidget* window(QWidget* parent, const QString& caption, const QString& tag);
    bool isLoaded() const { return !window_.isNull(); }

private:
    QString className_;
    QPointer<QWidget> window_;
};

// Adds the form engine's classes (frmTemplateA, frmTemplateB).
void addFormClasses(core::FormClassRegistry& registry);
// Adds classes by name as stand-ins.
void addStandInClasses(core::FormClassRegistry& registry, const QStringList& classNames);

}  // namespace wxa::forms
