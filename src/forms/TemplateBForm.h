#pragma once

#include "FormWindowClass.h"
#include "ProgrammingWindow.h"
#include "TemplateBRecord.h"
#include "core/OpenForms.h"

#include <QWidget>
#include <array>
#include <memory>

class QPushButton;
class QTableView;

namespace wxa {
class Recordset;
}
namespace wxa::core {
class Session;
}

namespace wxa::forms {

class RecordModel;

// frmTemplateB: the one-record programming form. It opens its record source
// on the working copy (on line in Interactive mode it reads the record's
// blocks from the PBX first) and shows the first record transposed, one row
// per visible field: the field's title and its value. OK and Apply store the
// record; a new PRI configuration or a new number of charge decimals shows
// at once in the other open forms that show lines or charges. The card
// status forms only show what the PBX reports: their special button reads it
// again, and Close closes them.
class TemplateBWindow final : public ProgrammingWindow {
    Q_OBJECT
public:
    enum Button { OK, Apply, Cancel };

    TemplateBWindow(core::Session& s, const core::FormLoadContext& context, QWidget* parent = nullptr);
    ~TemplateBWindow() override;

    RecordFormGrid& grid() { return grid_; }
    QTableView* view() const { return view_; }
    QPushButton* button(Button b) const { return buttons_.at(b); }
    QPushButton* specialButton() const { return special_; }
    bool extnDataExist() const { return extnDataExist_; }
    Recordset* recordset() const { return rs_.get(); }

    // An edit of a row's value as the view makes it.
    bool edit(int row, const QString& text);
    // OK (saves silently, then closes), Apply (saves and says so), Cancel, as their clicks run them.
    void click(Button b) { runButton(b); }
    // The card-status forms' special button: the status read again from the PBX.
    void clickSpecial();
    // The grid, built anew from the recordset; false when an error broke the
    // load off (logged and shown).
    bool reload();
    // After another form's save: the number rows shown anew.
    void showNumbersAnew() override;
    void showNumbersUnderNewDigits() override;
    // After another window changed a field of the record in the working
    // copy (the CLIP numbers of the DDI utility): its row shows it as stored.
    void showColumnAsStored(const QString& table, const QString& field) override;
    // The view shows the grid's texts anew (after another form changed them).
    void redraw();
    // Enter in a value: the value of the next row becomes current.
    void moveToNextRow();
    core::Session& session() const { return s_; }

    // The size the form opens at: as wide as its columns, as high as its rows allow.
    QSize sizeHint() const override { return designedSize_; }

    // The width of the value column within the 8970 twips of the two shown columns.
    int column1Width() const { return column1Width_; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    // The record into the working copy; a new PRI configuration or number
    // of charge decimals shows in the other open forms.
    bool storeData() override;
    QList<Written> writtenRecords() override { return {{rs_.get(), true}}; }
    // A discarded system manager's jack: its entry follows the stored record again.
    void changesDiscarded() override;

private:
    bool readFromKelb();
    void sizeToRows();
    void fitColumns(int caption, int value);

    std::unique_ptr<Recordset> rs_;
    RecordFormGrid grid_;
    RecordModel* model_ = nullptr;
    QTableView* view_ = nullptr;
    QPushButton* special_ = nullptr;
    bool extnDataExist_ = false;
    bool loadingForm_ = true;
    int column1Width_ = 2280;
    QSize designedSize_;
};

// The form class "frmTemplateB".
class TemplateBForm final : public FormWindowClass {
public:
    explicit TemplateBForm(core::Session& s) : FormWindowClass(QStringLiteral("frmTemplateB")), s_(s) {}

protected:
    QWidget* createWindow(QWidget* parent, const core::FormLoadContext& context) override;

private:
    core::Session& s_;
};

// After a save put a new PRI configuration in force: the line-present cells
// of the open CO line, PRI line and T11 line forms show it.
void showPriConfigInOpenForms(core::Session& s);
// After a save changed the number of charge decimals: the charge cells of
// the open CO line form and PRI configuration form show their values anew.
void showChargesAnewInOpenForms(core::Session& s);

}  // namespace wxa::forms
