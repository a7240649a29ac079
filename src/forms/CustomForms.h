#pragma once

#include "FormWindowClass.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QComboBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace wxa::core {
class Session;
}

namespace wxa::forms {

// A custom form: a user's own view of a standard programming form (one the
// form table offers as a base), showing some of its fields. It opens as a
// many-row form when a key field is among its fields, as a one-record form
// otherwise. Its tag is "C-" and the base form's name, so that it and its
// base form are never open together.
struct CustomFormDef {
    QString name;        // menu caption, list entry and window caption
    QString tag;         // "C-" and the base form's FormName
    QStringList fields;  // the field names, in the base form's order
    bool typeB = false;  // a one-record form
};

// The custom forms of the settings section "CustomForms", slots 1 to 15
// without gaps. Each slot keeps its name, the base form (as the tag), the
// field names and whether it is a one-record form; a record source is never
// taken from the settings: it is built each time from the field names that
// the base form's record source still holds, so a setting cannot make the
// program run a statement of its own.
class CustomForms {
public:
    static constexpr int MaxForms = 15;

    explicit CustomForms(core::Session& s) : s_(s) {}

    // The slots in use (the stored count, at most 15).
    int count() const;
    // The definition of slot 1 to count().
    CustomFormDef definition(int slot) const;
    QList<CustomFormDef> definitions() const;

    // The record source of a definition: "select " the fields that the base
    // form's record source holds, in its letter case, ", " between them, " from "
    // the base table. Empty when the base form is not in the form table or
    // none of the fields is left.
    QString recordSource(const CustomFormDef& def) const;
    // The base form's entry (FormID) of a custom tag; -1 when none.
    int baseFormId(const QString& customTag) const;

    // Stores a definition in slot (1 to count() overwrites, count() + 1 adds;
    // a slot above 15 is refused with an error).
    void store(int slot, const CustomFormDef& def);
    // Deletes slot: the slots above move down one, and the keys of the last
    // slot are removed.
    void remove(int slot);

    // The form instance of each slot, made anew from the definitions
    // (BuildCustomisedFormsAndMenuItems); a slot without a name has none.
    void buildInstances();
    FormWindowClass* instance(int slot) const;

    // Opening a custom form (mnuCustForm_Click): the current-form context
    // for slot; false, with message 3932, when its fields are gone.
    bool setLoadContext(int slot);

private:
    core::Session& s_;
    std::array<std::shared_ptr<FormWindowClass>, MaxForms + 1> instances_{};
};

// frmUniversal, the custom form editor: choose a base form, tick its fields
// (key fields stay ticked; a repeated field's columns, and the outgoing-message
// timers and the ISDN TEI fields, tick together), then save the selection
// under a new name or over the selected custom form; delete a custom form;
// view one. changed runs after the definitions changed, open opens a slot.
class UniversalEditor final : public QWidget {
    Q_OBJECT
public:
    UniversalEditor(core::Session& s, CustomForms& forms, std::function<void()> changed,
                    std::function<void(int slot)> open, QWidget* parent = nullptr);

    QComboBox* baseForms() const { return cmbTableList_; }
    QListWidget* fieldList() const { return lstFieldList_; }
    QListWidget* customForms() const { return lstCustForms_; }

    // The base form at a position of the list (its fields are listed).
    void chooseBase(int position);
    // Ticks or unticks the field entry at row, with the fields that go with it.
    void tickField(int row, bool ticked);
    void saveForm();     // cmdSave
    void previewForm();  // cmdPreview
    void deleteForm();   // cmdDelete

private:
    void refreshFieldList();
    void fillCustomForms();
    void itemChanged(QListWidgetItem* item);
    QStringList tickedFields() const;

    core::Session& s_;
    CustomForms& forms_;
    std::function<void()> changed_;
    std::function<void(int)> open_;
    QComboBox* cmbTableList_;
    QListWidget* lstFieldList_;
    QListWidget* lstCustForms_;
    QPushButton* cmdDelete_;
    bool typeBForm_ = true;
    bool ticking_ = false;
};

}  // namespace wxa::forms
