#pragma once

#include "KeyEditorBase.h"
#include "SelectionLists.h"
#include "core/FormDispatch.h"
#include "core/OpenForms.h"
#include "forms/FormWindowClass.h"
#include "forms/ProgrammingWindow.h"
#include "i18n/Captions.h"

#include <QTableWidget>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QAbstractButton;
class QBoxLayout;
class QButtonGroup;
class QGridLayout;
class QGroupBox;
class QPushButton;

namespace wxa {
class Recordset;
}
namespace wxa::core {
class Session;
}

namespace wxa::keys {

struct FunctionTab;
struct KeyDrag;
class OneTouchBox;
class SelectionListView;

// A plain grid whose column headings the captions table sets.
class CaptionedTable : public QTableWidget, public i18n::CaptionedGrid {
    Q_OBJECT
public:
    using QTableWidget::QTableWidget;
    void setColumnHeading(int column, const QString& text) override;
    void setColumnGroup(int, const QString&) override {}
};

// The window every key editor builds on: the six command buttons and what
// Copy, Paste and Paste All do, the store step of the save (the rows
// written in one transaction), the function tabs and the field notes on
// activation; OK, Apply, Cancel, the changes flag and the question before
// closing with unsaved changes are every programming window's
// (ProgrammingWindow). The editor's logic is a KeyEditorBase the window
// reaches through keyEditor(); it marks its changes in the window's flag.
class KeyEditorWindow : public forms::ProgrammingWindow {
    Q_OBJECT
public:
    enum Button { OK, Apply, Cancel, Copy, Paste, PasteAll };

    ~KeyEditorWindow() override;

    bool extnDataExist() const { return extnDataExist_; }
    QPushButton* button(Button b) const { return buttons_.at(b); }
    // The function tabs shown, in order.
    QList<QAbstractButton*> functionTabs() const;
    // The function tab of a code; nullptr when none is shown.
    QAbstractButton* functionTab(const QString& code) const;

    // A command button pressed: OK saves when changed and closes, Apply
    // saves, Cancel closes (asking first), Copy takes the current row of the
    // row list, Paste and Paste All copy its keys onto the current or every row.
    virtual void click(Button b) { runButton(b); }
    // A row of the row list made current (as a click on it does).
    void selectRow(int row);
    // A function tab chosen (as a click on it does): the function selected,
    // clear all done at once, the panel of the function shown.
    virtual void selectFunction(const QString& code);
    // After another form's save: the numbers shown anew.
    void showNumbersAnew() override;

    SelectionListView* selectionList() const { return list_; }
    OneTouchBox* oneTouchBox() const { return oneTouch_; }
    QGroupBox* listFrame() const { return listFrame_; }
    QGroupBox* oneTouchFrame() const { return oneTouchFrame_; }

protected:
    KeyEditorWindow(core::Session& s, const FlexButtons& catalogue, const core::FormLoadContext& context,
                    QWidget* parent);

    // The window's Load, logged under loadLog: it joins the open forms, takes
    // the captions of formClass and the button colours, runs load (which
    // opens the records) and shows the records' field notes; a failed load
    // marks the window.
    void loadWindow(const QString& formClass, const QString& loadLog, const std::function<void()>& load);

    virtual KeyEditorBase& keyEditor() = 0;
    const KeyEditorBase& keyEditor() const { return const_cast<KeyEditorWindow*>(this)->keyEditor(); }
    // Writes every row into the records (raised on failure).
    virtual void saveRows(Recordset& rs) = 0;
    // The list of stations or consoles at the side.
    virtual QTableWidget* rowList() const = 0;
    // The message of Copy without a current row.
    virtual int noRowToCopyText() const { return 2375; }
    // Copies the keys of the row taken by Copy onto row to, or every row for -1.
    virtual bool pasteKeys(int to) { return keyEditor().pasteKeys(to); }
    // The name the toolbar's procedures log under: by default the tag, " - "
    // and the procedure.
    virtual QString toolbarLogName(const char* procedure) const { return logName(procedure); }

    // Creates the six buttons into a row in the order Copy, Paste, Paste All, OK, Apply, Cancel.
    void createButtons(QBoxLayout* row);
    // The row list ("DataTable1") of a number of columns, as wide as width,
    // the first column firstWidth: whole rows are chosen, never edited, and
    // a row made current shows its keys (rowChanged).
    CaptionedTable* createRowList(QWidget* parent, int columns, int firstWidth, int width);
    // A row of the row list made current by the user or the form: the held
    // keys go back into the row they were read from (after leavingRow), the
    // editor loads the new row and the window shows it (showHeldRow, logged
    // as LoadForm), then rowShown; logged as the row change, with the busy
    // pointer meanwhile.
    void rowChanged(int row);
    virtual void leavingRow() {}
    virtual void showHeldRow(int row) = 0;
    virtual void rowShown() {}
    // The selection list (list_) in its frame ("FrameItemsList", listFrame_), hidden.
    QGroupBox* createListFrame(QWidget* parent, bool takesKeysBack);
    // The one-touch box (oneTouch_) in its frame ("Frame1Touch",
    // oneTouchFrame_), hidden, with the instruction label "Label2" below it
    // when instruction is set. A key dropped on the box brings its number.
    QGroupBox* createOneTouchFrame(QWidget* parent, bool instruction);
    // Copy, Paste and Paste All.
    void ownButton(int index) override;
    // Opens the form's records, read from the PBX first when on line in
    // Interactive mode. False without a site or when the read failed.
    bool openRecords(const QString& sql);
    // The area the function tabs go into, laid out in a grid.
    QWidget* createTabArea(QWidget* parent);
    // Replaces the function tabs, columns to a row; a click chooses the function.
    void setFunctionTabs(const QList<FunctionTab>& tabs, int columns);
    // What a chosen function shows: clear all asks and clears; any other
    // function shows its panel (the list, the one-touch box or the help).
    virtual void clearAllKeys() {}
    virtual void showPanel(Panel, const QString&) {}
    // What showNumbersAnew shows anew (logged as a row change).
    virtual void numbersChanged() = 0;
    // Column 1 of the row list: the number of each row.
    template <typename Rows>
    void showListNumbers(const Rows& rows) {
        for (int r = 0; r < rows.size(); ++r)
            if (QTableWidgetItem* it = rowList()->item(r, 1)) it->setText(rows[r].number);
    }

    // Copy: takes the row or tells noRowText when there is none. True when taken.
    bool copyRow(int row, int noRowText);
    // A drag of the form's own controls dropped on key n: the one-touch
    // box's number, a list row's value (the list is built anew) or another
    // key, which changes places with it.
    void dropOnKey(const KeyDrag& d, int n, OneTouchBox* box, const char* procedure);
    // The selection list: a row dragged carries the key
    // value the function chosen makes of it; with takesKeysBack a key
    // dragged back onto the list loses its function.
    SelectionListView* createSelectionListView(QWidget* parent, bool takesKeysBack);
    // The selection list built anew for the function chosen.
    virtual void refreshList() = 0;
    // The cells row r of the row list shows.
    virtual QStringList rowCells(int r) const = 0;
    // Fills the row list with the editor's rows (the row taken by Copy in
    // green) without reporting row changes, then shows its first row.
    void fillRowList();
    // The rows of a list in the 3D-light colour, the row taken by Copy in green.
    void highlightCopiedRow(QTableWidget* list);
    // The store step of a save: the rows in one transaction (raised when the
    // database refused them: the form keeps its changes).
    bool storeData() override;
    QList<Written> writtenRecords() override { return {{rs_.get(), true}}; }
    // After a key changed: Apply by the changes flag, the keys shown anew.
    virtual void keyChanged();
    bool event(QEvent* e) override;
    QString logName(const char* procedure) const;

    const FlexButtons& catalogue_;
    const QString owner_;  // the tag of this window's drags
    std::unique_ptr<Recordset> rs_;
    bool extnDataExist_ = false;
    bool loadingForm_ = true;
    bool switchingRow_ = false;
    SelectionList listData_;  // the rows the selection list shows
    SelectionListView* list_ = nullptr;
    QGroupBox* listFrame_ = nullptr;  // none where the list stands alone
    QGroupBox* oneTouchFrame_ = nullptr;
    OneTouchBox* oneTouch_ = nullptr;
    QGridLayout* tabsLayout_ = nullptr;
    QButtonGroup* tabGroup_ = nullptr;
};

// The form class of a key editor window: Window::FormClass names it, and
// its window is created on first use.
template <typename Window>
class KeyFormClass final : public forms::FormWindowClass {
public:
    KeyFormClass(core::Session& s, const FlexButtons& catalogue)
        : FormWindowClass(QLatin1String(Window::FormClass)), s_(s), catalogue_(catalogue) {}

protected:
    QWidget* createWindow(QWidget* parent, const core::FormLoadContext& context) override {
        return new Window(s_, catalogue_, context, parent);
    }

private:
    core::Session& s_;
    const FlexButtons& catalogue_;
};

}  // namespace wxa::keys
