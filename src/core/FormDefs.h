#pragma once

#include "Identity.h"

#include <QHash>
#include <QString>
#include <functional>
#include <array>
#include <memory>

namespace wxa {
class Database;
}

namespace wxa::core {

// One instance of a programming form class. The form table holds one per
// form; the instance creates its window only when the form dispatch shows it.
class FormObject {
public:
    virtual ~FormObject() = default;
    virtual QString className() const = 0;  // "frmTemplateA", "frmButtons" ...
};

// Creates new, independent instances of the form classes by class name.
class FormFactory {
public:
    virtual ~FormFactory() = default;
    virtual std::shared_ptr<FormObject> create(const QString& className) = 0;
};

// A form factory filled by the subsystems that own form classes: each adds
// its classes by name with a function that makes a new instance.
class FormClassRegistry final : public FormFactory {
public:
    using Maker = std::function<std::shared_ptr<FormObject>()>;
    void add(const QString& className, Maker make) { makers_.insert(className, std::move(make)); }
    bool has(const QString& className) const { return makers_.contains(className); }
    std::shared_ptr<FormObject> create(const QString& className) override {
        const auto it = makers_.constFind(className);
        return it == makers_.cend() ? nullptr : (*it)();
    }

private:
    QHash<QString, Maker> makers_;
};

// The form class of a FormType text (exact letter case), or empty when the
// text names no class.
QString formClassOfType(const QString& formType);

inline constexpr int FormDefCount = 95;  // FormID 0 to 94

struct FormDefEntry {
    bool hasRow = false;  // the last load had a FormDef row for this form
    std::shared_ptr<FormObject> formObject;  // none when the row's FormType names no class
    qint32 formCaption = 0;  // RESID of the form's caption
    qint32 isCustom = 0;     // the Boolean as a number: true is -1
    QString formName;
    QString formSql;         // the record source the form's grid opens on the working copy
};

// The form table of the open site, indexed by FormID.
class FormDefs {
public:
    const FormDefEntry& at(int formId) const;
    FormDefEntry& at(int formId);

    // Loads the FormDef rows of the site's identity in FormName order, giving
    // every row whose FormType names a class a new instance of it. The
    // entries of the site before are dropped first, also when the identity
    // selects no row. Returns the number of rows read.
    int loadFormDef(Database& meta, const Identity& site, FormFactory& factory);

private:
    std::array<FormDefEntry, FormDefCount> entries_{};
};

}  // namespace wxa::core
