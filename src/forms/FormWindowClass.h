#pragma once

#include "core/FormDefs.h"
#include "core/FormDispatch.h"

#include <QPointer>
#include <QWidget>

namespace wxa::core {
class Session;
}

namespace wxa::forms {

// The form class of a programming window: it creates the window on first use
// and keeps it while it is open. The window takes the caption, the tag ("Tag")
// and the record source of its grid ("GridRS") from the form context it is
// first shown with.
class FormWindowClass : public core::FormObject {
public:
    explicit FormWindowClass(QString className) : className_(std::move(className)) {}
    QString className() const override { return className_; }

    // The form's window, created and loaded on first use; none when its load
    // failed (the window has said why): no form stays open empty.
    QWidget* window(QWidget* parent, const core::FormLoadContext& context);
    bool isLoaded() const { return !window_.isNull(); }

protected:
    // The window of this form class.
    virtual QWidget* createWindow(QWidget* parent, const core::FormLoadContext& context) = 0;

private:
    QString className_;
    QPointer<QWidget> window_;
};

// A window whose load did not complete (the read from the PBX failed, the
// link was lost during it, or an error broke the load off) marks itself so,
// once the user has been told why; its form class then discards it before it
// is shown.
void markLoadFailed(QWidget& window);
bool loadFailed(const QWidget& window);

// Closes a form's window, with its MDI frame when it has one.
void closeWithFrame(QWidget* window);

// Adds the form engine's classes (frmTemplateA, frmTemplateB).
void addFormClasses(core::FormClassRegistry& registry, core::Session& s);

}  // namespace wxa::forms
