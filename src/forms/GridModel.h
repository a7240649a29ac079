#pragma once

#include "TemplateGrid.h"

#include <QAbstractTableModel>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <functional>
#include <optional>

class QComboBox;

namespace wxa::forms {

// The model a grid view shows a TemplateGrid through. Every edit goes to
// the editor function (the form's cell handling), which answers whether it
// was accepted; the model then shows the grid anew, as an accepted edit may
// have filled other cells.
// How a column's alignment code shows its cells: 0 left, 1 right, 2 centred.
Qt::Alignment columnAlignment(int code);

class GridModel final : public QAbstractTableModel {
public:
    // The header data: DisplayRole the whole heading, group above column;
    // these two its parts.
    static constexpr int HeadingRole = Qt::UserRole + 1;
    static constexpr int GroupRole = Qt::UserRole;

    using Editor = std::function<bool(int row, int column, const QString& text)>;
    // Whether the rules of its row make a cell read-only for now.
    using LockRule = std::function<bool(int row, int column)>;

    GridModel(TemplateGrid& grid, Editor editor, QObject* parent = nullptr)
        : QAbstractTableModel(parent), grid_(grid), editor_(std::move(editor)) {}

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : grid_.rowCount(); }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : grid_.columnCount();
    }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Shows a grid that was rebuilt or changed outside the model.
    void reload() { beginResetModel(); endResetModel(); }
    // Shows the texts of every cell anew, the rows and columns unchanged.
    void redraw() {
        if (rowCount() > 0 && columnCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
    // A locked cell offers no editor and no check box, whatever its column allows.
    void setLockRule(LockRule rule) { locked_ = std::move(rule); }
    TemplateGrid& grid() { return grid_; }

private:
    TemplateGrid& grid_;
    Editor editor_;
    LockRule locked_;
};

// The cell editors: a drop-down list for list columns, a line limited to the
// column's length for the others.
// Each key typed into a line editor is judged as it is typed (KeyJudge:
// the text it puts in, or nothing to swallow it); a toggle cell takes its
// new letter at once. Enter stores the text and moves to the next cell.
// Opens a list editor on a cell's text; a text outside the list is offered
// as the list's first entry.
void showInList(QComboBox* box, const QString& text);

class GridDelegate final : public QStyledItemDelegate {
public:
    using KeyJudge = std::function<std::optional<QString>(int row, int column, const QString& before, QChar key)>;

    explicit GridDelegate(TemplateGrid& grid, QObject* parent = nullptr) : QStyledItemDelegate(parent), grid_(grid) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    // judge answers for every typed key (with the text the key leaves
    // standing: a selection is typed over); typed runs after a key it let in
    // (backspace after a Backspace); entered after Enter stored the text; closed
    // after an editor closed, stored or not.
    void setKeyHandling(KeyJudge judge, std::function<void()> typed, std::function<void()> entered) {
        judge_ = std::move(judge);
        typed_ = std::move(typed);
        entered_ = std::move(entered);
    }
    void setClosed(std::function<void()> closed) { closed_ = std::move(closed); }
    void setBackspace(std::function<void()> backspace) { backspace_ = std::move(backspace); }
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    // The key handling of an editor, for a delegate that wraps this one.
    bool filterEditorEvent(QObject* editor, QEvent* event) { return eventFilter(editor, event); }

protected:
    bool eventFilter(QObject* editor, QEvent* event) override;

private:
    TemplateGrid& grid_;
    KeyJudge judge_;
    std::function<void()> typed_;
    std::function<void()> entered_;
    std::function<void()> closed_;
    std::function<void()> backspace_;
};

// The text of a line editor that a typed key leaves standing: its text
// without the selection, which the key types over.
QString textBeforeKey(const QLineEdit& line);

}  // namespace wxa::forms
