#pragma once

#include "core/FormDefs.h"
#include "core/FormDispatch.h"

#include <QPointer>
#include <QWidget>

namespace wxa::core {
class Session;
}

namespace wxa::forms {

// A form class whose window is an empty child window for now: its load takes
// the caption, the tag ("Tag") and the record source of its grid ("GridRS")
// from the form context it is first shown with.
class StandInForm : public core::FormObject {
public:
    explicit StandInForm(QString className) : className_(std::move(className)) {}
    QString className() const override { return className_; }

    // The form's window, created and loaded on first use.
    QWidget* window(QWidget* parent, const core::FormLoadContext& context);
    bool isLoaded() const { return !window_.isNull(); }

protected:
    // The window of a form class of its own; the stand-in is an empty window.
    virtual QWidget* createWindow(QWidget* parent, const core::FormLoadContext& context);

private:
    QString className_;
    QPointer<QWidget> window_;
};

// Closes a form's window, with its MDI frame when it has one.
void closeWithFrame(QWidget* window);

// Adds the form engine's classes (frmTemplateA, frmTemplateB).
void addFormClasses(core::FormClassRegistry& registry, core::Session& s);
// Adds classes by name as stand-ins.
void addStandInClasses(core::FormClassRegistry& registry, const QStringList& classNames);

}  // namespace wxa::forms
