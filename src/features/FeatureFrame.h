#pragma once

#include "core/FormDispatch.h"
#include "core/OpenForms.h"
#include "forms/FormWindowClass.h"
#include "forms/ProgrammingWindow.h"
#include "forms/TemplateGrid.h"
#include "platform/Recordset.h"

#include <QHash>
#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTableView;
class QVBoxLayout;

namespace wxa::core {
class Session;
}
namespace wxa::forms {
class GridDelegate;
class GridModel;
}

namespace wxa::features {

// The cell editors of a feature form: the form engine's editors, keys
// judged as they are typed, with the moments the form answers to: an editor
// opens (begin edit) and closes.
class FrameDelegate final : public QStyledItemDelegate {
public:
    FrameDelegate(forms::TemplateGrid& grid, QObject* parent);
    std::function<void(int row, int column)> opened;
    std::function<void()> closed;
    forms::GridDelegate* keys() const { return inner_; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    forms::GridDelegate* inner_;
};

// The frame the special editors (route plans, least-cost routing, day/night
// times and the others) are built on: a grid ("DataTable1") on one record
// source of the working copy, the buttons OK, Apply and Cancel
// ("cmdButtons(0)" to "cmdButtons(2)") and any of the form's own after them,
// and a line ("LabelFieldDesc") that names the grid's current column.
//
// Its life: the form loads (reading its blocks from the PBX first when on
// line in Interactive mode), the user edits cells (each validated by its
// field's rules); OK, Apply and Cancel are every programming window's
// (ProgrammingWindow): each form stores its own data, and the frame writes
// its grid's records. Function keys run their buttons even while they are
// disabled.
class FeatureWindow : public forms::ProgrammingWindow {
    Q_OBJECT
public:
    enum Button { OK, Apply, Cancel };

    FeatureWindow(core::Session& s, const core::FormLoadContext& context, const QString& className,
                  int ownButtons = 0, QWidget* parent = nullptr);
    ~FeatureWindow() override;

    forms::TemplateGrid& grid() { return grid_; }
    QTableView* view() const { return view_; }
    QPushButton* button(int index) const { return buttons_.value(index); }
    QLabel* fieldDesc() const { return fieldDesc_; }
    bool loadingForm() const { return loadingForm_; }
    // The record source the grid edits; none before the load or when it stopped.
    Recordset* gridRS() const { return gridRS_.get(); }

    // A committed cell edit, as the grid makes it (DataTable1_UpdateCell):
    // refused for a cell the form locks, else validated by the field's
    // rules; an accepted change marks the form changed.
    bool edit(int row, int column, const QString& text);
    // cmdButtons_Click: 0 OK, 1 Apply, 2 Cancel, higher the form's own.
    void click(int index) { runButton(index); }
    // Moves the grid's current cell, as a click or an arrow key would.
    void setCurrentCell(int row, int column);

    void showNumbersAnew() override;
    void showNumbersUnderNewDigits() override;

protected:
    // The steps of the load a form runs from its own constructor, in order.
    // readFromKelb: on line in Interactive mode the progress window reads the
    // blocks behind the recordset from the PBX. False when the load must stop
    // here: the link was lost (the link has said so), or the read failed
    // (said here), when the table holds nothing of the PBX that a save could
    // write back.
    bool readFromKelb(Recordset& rs);
    // Opens gridRS on sql and reads it from the PBX as readFromKelb does.
    // False when the form must show nothing: the read failed on a live link
    // (gridRS is then none). After a lost link the rows of the working copy.
    bool openGridRS(const QString& sql);
    // Fills the grid from gridRS with the form engine's grid loader.
    void loadGrid();
    // Colours OK, Apply and Cancel for the mode, empties the column line.
    void finishLoad();

    // The grid's records go to the PBX after the form's store step (storeData).
    QList<Written> writtenRecords() override { return {{gridRS_.get(), true}}; }
    QString buttonLogName(int index) const override;
    // The buttons the function keys run: F5 OK, F6 Apply, F7 Cancel unless
    // a form says otherwise.
    QHash<int, int> functionKeys() const override;
    bool keysRunUnusableButtons() const override { return true; }
    // Whether a cell is closed to edits by the form's own rule.
    virtual bool lockedByForm(int, int) const { return false; }
    // A cell editor opened (after the frame enabled Apply).
    virtual void editorOpened(int, int) {}
    // An accepted edit of a cell.
    virtual void cellChanged(int, int) {}
    // The current cell moved from one row to another; false keeps the grid
    // on the row it left.
    virtual bool leavingRow(int) { return true; }
    // Whether a Backspace typed into a cell editor lights Apply (as every
    // other typed key does) while the editor is open.
    virtual bool backspaceMarksChange() const { return true; }
    // Enter: the next shown cell of the row, or the first of the next row.
    void moveToNextCell();

    // The grid shown anew after the grid was changed outside the view.
    void redrawGrid();
    // Sizes the form so that every shown column of the grid (up to the
    // width given) and up to maxRows of its rows are in view.
    void fitToGrid(int maxRows = 50, int maxWidth = 1600);
    // A band of the form's own controls above the grid.
    void addBand(QWidget* band);

    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

    QString className_;
    std::unique_ptr<Recordset> gridRS_;
    forms::TemplateGrid grid_;
    forms::GridModel* model_ = nullptr;
    QTableView* view_ = nullptr;
    QLabel* fieldDesc_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    bool loadingForm_ = true;

private:
    void currentMoved(const QModelIndex& current, const QModelIndex& previous);
    void colourButtons();
    bool revertingRow_ = false;
    QSize fitted_;         // the size fitToGrid chose, for the frame's first show
    bool framed_ = false;  // the frame has taken that size
};

// A form class whose window is made by a function of the session and the
// load context.
class FeatureFormClass final : public forms::FormWindowClass {
public:
    using Maker = std::function<QWidget*(core::Session&, const core::FormLoadContext&, QWidget*)>;
    FeatureFormClass(QString className, core::Session& s, Maker make)
        : FormWindowClass(std::move(className)), s_(s), make_(std::move(make)) {}

protected:
    QWidget* createWindow(QWidget* parent, const core::FormLoadContext& context) override {
        return make_(s_, context, parent);
    }

private:
    core::Session& s_;
    Maker make_;
};

// Converts twips (1/1440 inch) to pixels at 96 dots per inch.
constexpr int twips(int t) { return t / 15; }

}  // namespace wxa::features
