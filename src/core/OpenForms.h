#pragma once

#include <QList>
#include <QString>

namespace wxa::core {

// A programming form that is open on the working copy and may show numbers
// of the numbering plan that another form's save has just changed.
class NumberShowingForm {
public:
    virtual ~NumberShowingForm() = default;
    // Shows the number cells of its grid anew from the numbering maps.
    virtual void showNumbersAnew() = 0;
};

// The programming forms open in the session, in the order they opened. A
// form enters when it opens and leaves when it is destroyed.
class OpenForms {
public:
    void add(NumberShowingForm* form) {
        if (!forms_.contains(form)) forms_.append(form);
    }
    void remove(NumberShowingForm* form) { forms_.removeAll(form); }
    const QList<NumberShowingForm*>& all() const { return forms_; }

private:
    QList<NumberShowingForm*> forms_;
};

}  // namespace wxa::core
