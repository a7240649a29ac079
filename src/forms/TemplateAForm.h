#pragma once

#include "FormWindowClass.h"
#include "ProgrammingWindow.h"
#include "TemplateGrid.h"
#include "core/OpenForms.h"

#include <QColor>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QTableView;

namespace wxa {
class Recordset;
}
namespace wxa::core {
class Session;
}

namespace wxa::forms {

class GridModel;

// frmTemplateA: the many-row programming form. It opens its record source on
// the working copy, shows it as a grid (TemplateGrid), lets the user edit it
// cell by cell and saves it with OK or Apply. The logic lives in
// TemplateGrid; this window only wires it to the view and the buttons.
// While it exists it is one of the session's open forms: a save of another
// form shows the numbers of its grid anew, and its own saves do the same for
// the others.
//
// In Interactive mode on line the form reads its blocks from the PBX before
// it builds its grid, and each save writes them back (ProgrammingWindow).
// Sizes of the field definitions are in twips.
inline constexpr int TwipsPerPixel = 15;

class TemplateAWindow final : public ProgrammingWindow {
    Q_OBJECT
public:
    enum Button { OK, Apply, Cancel, Copy, Paste, PasteAll };

    TemplateAWindow(core::Session& s, const core::FormLoadContext& context, QWidget* parent = nullptr);
    ~TemplateAWindow() override;

    TemplateGrid& grid() { return grid_; }
    QTableView* view() const { return view_; }
    // The description of the current column above the grid.
    QLabel* fieldDescription() const { return fieldDesc_; }
    QPushButton* button(Button b) const { return buttons_.at(b); }
    bool extnDataExist() const { return extnDataExist_; }

    // A cell edit as the view makes it.
    bool edit(int row, int column, const QString& text);
    // OK (saves silently, then closes), Apply (saves and says so), Cancel,
    // Copy, Paste, Paste All, as their clicks run them.
    void click(Button b) { runButton(b); }
    // The grid, built anew from the working copy.
    void reload();
    // After another form's save: the number cells shown anew from the maps.
    void showNumbersAnew() override;
    // The special buttons at the left of the button row (speed-dial files, status read again).
    QPushButton* specialButton(int i) const { return special_.at(i); }
    // The grid was changed outside the cell edits (an import): the changes wait for a save.
    void markGridChanged();
    // The form's data read again from the PBX (on line in Interactive mode);
    // a read that fails keeps the grid shown and says so. True when read.
    bool readAgain();
    // After another form saved new leading digits: every number cell shows
    // its number with them, the ones typed since the load included.
    void showNumbersUnderNewDigits() override;
    void showColumnAsStored(const QString& table, const QString& field) override;

protected:
    // An edit begun on a read-only cell says why it is refused.
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    // Copy, Paste and Paste All.
    void ownButton(int index) override;
    // F5 to F7 run OK, Apply and Cancel, F9, F11 and F12 Copy, Paste and Paste All.
    QHash<int, int> functionKeys() const override;
    // The rows into the working copy; the voice-mail jacks they change into the extension grids.
    bool storeData() override;
    // The form's records and, after a save of voice-mail ports that changed
    // the jack uses of extensions, those uses (until they reach the PBX).
    QList<Written> writtenRecords() override;
    void dataSaved() override;
    // The numbers the discarded edits put into the maps come back from the working copy.
    void changesDiscarded() override;

private:
    // The read of the form's blocks from the PBX, when the form is opened on
    // line in Interactive mode. False when the grid must stay empty: the link
    // was lost during the read, or the read failed (the table then holds no
    // data of the PBX, which a save would write back over it).
    bool readFromKelb();
    void colourButtons();
    void fitColumns();
    void showFieldDescription();
    // The size of the form that shows all its rows and columns, within available.
    QSize sizeForData(const QSize& available) const;
    // Enter: the next visible cell of the row, or the first of the next row.
    void moveToNextCell();
    bool jackUsesToSend_ = false;
    std::unique_ptr<Recordset> jackUses_;
    // The other open forms show their number cells anew from the maps.
    void showNumbersInOthers();
    // The cells of one column (or of every column but the key, -1) show
    // what the working copy holds now; with keepEdits a cell edited here
    // keeps the edit.
    void showAsStored(int column, bool keepEdits);

    bool preloading_ = false;  // loaded once and at once unloaded: nothing is read from the PBX
    std::unique_ptr<Recordset> rs_;
    TemplateGrid grid_;
    GridModel* model_ = nullptr;
    QTableView* view_ = nullptr;
    QLabel* fieldDesc_ = nullptr;
    std::array<QPushButton*, 2> special_{};
    bool extnDataExist_ = false;
    int copiedRow_ = -1;
    bool sized_ = false;
    bool passNextRowChange_ = false;
    bool movingBack_ = false;  // the current cell goes back to the row that was refused  // a row change that follows a refused one is not checked  // sized to its data when first shown
};

// The back colour of the standard command buttons from its setting: a
// decimal number of a colour with blue in the high byte and red in the low
// one. A system colour (below 0) gives nothing: the platform's button colour.
std::optional<QColor> buttonBackColour(const QString& value);

// The form class "frmTemplateA".
class TemplateAForm final : public FormWindowClass {
public:
    explicit TemplateAForm(core::Session& s) : FormWindowClass(QStringLiteral("frmTemplateA")), s_(s) {}

protected:
    QWidget* createWindow(QWidget* parent, const core::FormLoadContext& context) override;

private:
    core::Session& s_;
};

}  // namespace wxa::forms
