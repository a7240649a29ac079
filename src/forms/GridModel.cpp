/*
 * Exposes a TemplateGrid to a table view and edits its cells through line and drop-down editors.
 * GridModel reads texts, colours and check states straight from the grid and sends every change to
 * the editor function, announcing the whole row again on success. GridDelegate builds the editors,
 * hands each typed key to the KeyJudge callback before it reaches the line, and reports Enter,
 * Backspace and closing through its other callbacks. Columns of style 1 show as check boxes
 * holding "1" or "0", style 2 as drop-down lists, and style 3 as one-letter toggle cells.
 */
#include "GridModel.h"

#include "FormWindowClass.h"

#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>

namespace wxa::forms {

namespace {
// A default-constructed QPalette gives the application palette, so shaded cells and dimmed text
// follow the current colour scheme.
QColor readOnlyColour() { return QPalette().color(QPalette::Midlight); }
}  // namespace

Qt::Alignment columnAlignment(int code) {
    switch (code) {
    case 1:
        return Qt::AlignRight | Qt::AlignVCenter;
    case 2:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int r = index.row(), c = index.column();
    // Column style 1 is a check box column: its text is shown only as a check state, never as
    // display text.
    const bool box = grid_.looks.at(c).style == 1;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return box ? QVariant() : QVariant(grid_.text(r, c));
    case Qt::CheckStateRole:
        // Only the exact text "1" ticks the box; any other text, empty included, shows it
        // unticked.
        return box ? QVariant(grid_.text(r, c) == QLatin1String("1") ? Qt::Checked : Qt::Unchecked) : QVariant();
    case Qt::BackgroundRole:
        // Shading takes precedence over the highlighted row, and both over the white default.
        if (grid_.isShaded(r, c)) return QBrush(readOnlyColour());
        if (r == grid_.highlightedRow) return QBrush(QColor(0x00, 0xFF, 0x00));  // the copied row
        return QBrush(Qt::white);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(columnAlignment(grid_.looks.at(c).alignment));
    case Qt::ForegroundRole:
        return grid_.dimmedText.contains(TemplateGrid::cellKey(r, c)) ? QVariant(QBrush(readOnlyColour())) : QVariant();
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section >= grid_.columnCount()) return {};
    const ColumnLook& look = grid_.looks.at(section);
    switch (role) {
    case Qt::DisplayRole:
        // A column with group "A" and heading "B" shows "A\nB" as its plain heading, while
        // HeadingRole and GroupRole give GroupHeader the two parts separately.
        return look.group.isEmpty() ? look.heading : look.group + QLatin1Char('\n') + look.heading;
    case HeadingRole:
        return look.heading;
    case GroupRole:
        return look.group;
    default:
        return {};
    }
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!grid_.isEditable(index.row(), index.column())) return f;
    // The lock rule is consulted only after the grid allows the edit, and only when one is set.
    if (locked_ && locked_(index.row(), index.column())) return f;
    // Check box columns become user-checkable instead of editable, so they toggle without opening
    // an editor.
    return f | (grid_.looks.at(index.column()).style == 1 ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid()) return false;
    QString text;
    if (role == Qt::CheckStateRole)
        text = value.toInt() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0");
    else if (role == Qt::EditRole)
        text = value.toString();
    else
        return false;
    // The editor function decides; a refused text sends no signal and returns false to the
    // delegate.
    if (!editor_(index.row(), index.column(), text)) return false;
    // The whole row is announced, since an accepted edit may fill other cells of that row.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return true;
}

void showInList(QComboBox* box, const QString& text) {
    // A value outside the list (as the site holds it) is offered too, so
    // that the list opens on what the cell shows.
    if (!text.isEmpty() && box->findText(text) < 0) box->insertItem(0, text);
    // An empty text finds no entry unless the list holds an empty one, and the box is then left
    // with no current item.
    box->setCurrentIndex(box->findText(text));
}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const ColumnLook& look = grid_.looks.at(index.column());
    if (look.style == 2) {
        auto* box = new QComboBox(parent);
        box->addItems(look.listTexts);
        // At most four entries show at once; a longer list scrolls.
        box->setMaxVisibleItems(4);
        return box;
    }
    QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
    // Only a line editor from the base delegate gets the length limit and the row marks: a toggle
    // cell (style 3) takes one character, and a dataLen of 0 or less leaves the length open.
    if (auto* line = qobject_cast<QLineEdit*>(w)) {
        // A longer text is refused with a message, not cut where typing stopped.
        if (look.dataLen > 0) line->setMaxLength(look.style == 3 ? 1 : look.dataLen + 1);
        // These properties mark a line editor as one of this delegate's; eventFilter checks for
        // them before applying its key handling.
        line->setProperty("row", index.row());
        line->setProperty("column", index.column());
    }
    return w;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* box = qobject_cast<QComboBox*>(editor))
        showInList(box, index.data(Qt::EditRole).toString());
    else
        QStyledItemDelegate::setEditorData(editor, index);
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    QString text;
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        // A list closed on the text the cell shows changes nothing.
        text = box->currentText();
        // Closing the list on an unchanged text stores nothing, so the editor function never sees
        // a non-edit.
        if (text == index.data(Qt::EditRole).toString()) return;
    } else if (auto* line = qobject_cast<QLineEdit*>(editor))
        text = line->text();
    else
        return QStyledItemDelegate::setModelData(editor, model, index);
    // A text the model refuses is handed to refuseEntry together with the editor.
    if (!model->setData(index, text, Qt::EditRole)) refuseEntry(editor);
}

QString textBeforeKey(const QLineEdit& line) {
    QString t = line.text();
    // With "12345" and "23" selected, the text before the key is "145".
    if (line.hasSelectedText()) t.remove(line.selectionStart(), line.selectedText().size());
    return t;
}

void GridDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
    QStyledItemDelegate::destroyEditor(editor, index);
    // closed_ runs only once the base class has destroyed the editor.
    if (closed_) closed_();
}

bool GridDelegate::eventFilter(QObject* editor, QEvent* event) {
    // When the focus-out handling takes the event, the filter returns false, so the event still
    // reaches the editor.
    if (endEditOnFocusOut(this, editor, event)) return false;
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line || event->type() != QEvent::KeyPress || !line->property("row").isValid())
        return QStyledItemDelegate::eventFilter(editor, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // The Backspace callback runs first; the key then carries on to the default handling, since
    // its text is not a printable character.
    if (key->key() == Qt::Key_Backspace && backspace_) backspace_();
    // A text the check refuses keeps the editor, and the current cell, where they are.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // Enter closes the editor only after its text was taken; the entered callback then runs.
        if (!takeEditorText(this, line)) return true;
        emit closeEditor(line, QAbstractItemDelegate::NoHint);
        if (entered_) entered_();
        return true;
    }
    // Keys that move the current cell are swallowed either way; the move happens only when the
    // text was taken.
    if (movesCurrentCell(*key)) {
        if (takeEditorText(this, line)) moveOn(this, line, *key);
        return true;
    }
    const QString typed = key->text();
    // Only single printable characters typed without Ctrl are judged; other keys, and any key
    // while no judge is set, get the default handling.
    if (!judge_ || typed.size() != 1 || !typed.front().isPrint() || (key->modifiers() & Qt::ControlModifier))
        return QStyledItemDelegate::eventFilter(editor, event);
    const int row = line->property("row").toInt(), column = line->property("column").toInt();
    const std::optional<QString> text = judge_(row, column, textBeforeKey(*line), typed.front());
    if (!text) return true;  // swallowed, with its beep
    if (typed_) typed_();
    // A toggle cell replaces its whole text with the judged answer, then stores it and closes at
    // once, so one key press sets it.
    if (grid_.looks.at(column).style == 3) {
        line->setText(*text);
        emit commitData(line);
        emit closeEditor(line, QAbstractItemDelegate::NoHint);
        return true;
    }
    // An answer equal to the typed key lets the key through as usual; any other answer, for
    // instance "A" for a typed "a", is inserted in its place and the key itself is swallowed.
    if (*text == typed) return QStyledItemDelegate::eventFilter(editor, event);
    line->insert(*text);
    return true;
}

}  // namespace wxa::forms
