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
    // After a save of new leading digits of the flexible numbering: every
    // number shows under the new digits, also one typed but not yet saved.
    virtual void showNumbersUnderNewDigits() { showNumbersAnew(); }
    // Another form has written a column of a table of the working copy
    // directly: a grid that shows it shows what is stored now.
    virtual void showColumnAsStored(const QString& table, const QString& field) {
        Q_UNUSED(table);
        Q_UNUSED(field);
    }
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
