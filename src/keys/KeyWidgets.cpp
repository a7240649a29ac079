/*
 * Drag and drop plus mouse handling for the key editors' three controls: the key grid, the
 * selection list and the one-touch box. Each drag is a KeyDrag written as three newline-separated
 * UTF-8 fields under one MIME type, and a control takes it only when ownKeyDrag finds its own
 * owner in it, so drags never cross between forms. A control records the key, row or press on a
 * left press and starts a drag once the pointer has moved the system drag distance. Drop handlers
 * then turn an accepted drag into signals carrying the key number or the dragged data.
 */
#include "KeyWidgets.h"

#include "cells/CharClasses.h"
#include "core/Session.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>

namespace wxa::keys {

QMimeData* KeyDrag::toMime() const {
    auto* mime = new QMimeData;
    mime->setData(MimeType, QStringList{source, owner, value}.join(QLatin1Char('\n')).toUtf8());
    return mime;
}

std::optional<KeyDrag> KeyDrag::fromMime(const QMimeData* mime) {
    if (!mime || !mime->hasFormat(MimeType)) return std::nullopt;
    // A field holding a newline splits into more than three parts, and the data is then refused
    // like foreign data.
    const QStringList parts = QString::fromUtf8(mime->data(MimeType)).split(QLatin1Char('\n'));
    if (parts.size() != 3) return std::nullopt;
    return KeyDrag{parts[0], parts[1], parts[2]};
}

void startKeyDrag(QWidget* source, const KeyDrag& drag) {
    // The drag is parented to the source widget, and exec blocks until the drop ends. The key grid
    // therefore gets no click from that press afterwards.
    auto* d = new QDrag(source);
    d->setMimeData(drag.toMime());
    d->exec(Qt::MoveAction);
}

bool dragDistanceReached(const QPoint& from, const QPoint& to) {
    // Manhattan distance: a move of (3, 4) counts as 7 and is compared with the platform's
    // start-drag distance.
    return (to - from).manhattanLength() >= QApplication::startDragDistance();
}

std::optional<KeyDrag> ownKeyDrag(const QMimeData* mime, const QString& owner) {
    std::optional<KeyDrag> d = KeyDrag::fromMime(mime);
    // Data with no key drag at all already comes back empty from fromMime.
    if (d && d->owner != owner) return std::nullopt;  // another form's drag
    return d;
}

namespace {

// Takes a key picked up on the form's own key grid: its number, or 0 (and
// the event ignored) for any other drag.
int keyFromGrid(QDropEvent* e, const QString& owner) {
    const std::optional<KeyDrag> d = ownKeyDrag(e->mimeData(), owner);
    // Only a picked-up grid key qualifies; list rows and box drags are refused here. The grid
    // carries the key number as text, so it is read back with toInt.
    if (!d || d->source != QLatin1String("DTKeys")) {
        e->ignore();
        return 0;
    }
    e->acceptProposedAction();
    return d->value.toInt();
}

}  // namespace

// ---- key grid

KeyGrid::KeyGrid(const KeyLayout& l, QString o, QWidget* parent)
    : QTableWidget(l.rows, l.cols, parent), layout(l), owner(std::move(o)) {
    // The object name matches the source name the grid writes into its drags.
    setObjectName(QStringLiteral("DTKeys"));
    setEditTriggers(NoEditTriggers);
    setSelectionMode(NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setWordWrap(true);
    horizontalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // An item is created for every cell and row header, so that setKeyCell and markRow find one to
    // change instead of getting null.
    for (int r = 0; r < l.rows; ++r) {
        setVerticalHeaderItem(r, new QTableWidgetItem);
        for (int c = 0; c < l.cols; ++c) {
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            setItem(r, c, item);
        }
    }
}

void KeyGrid::setKeyCell(int n, const QString& text, const QColor& colour) {
    // The key number is mapped to its cell by the layout. A number the table has no cell for
    // yields no item and is skipped.
    QTableWidgetItem* it = item(layout.buttonRow(n), layout.buttonCol(n));
    if (!it) return;
    QString shown = text;
    // A copy is taken because the text is const. Each "\r" becomes "\n" so that the word-wrapping
    // cell shows the label's second line.
    it->setText(shown.replace(QLatin1Char('\r'), QLatin1Char('\n')));
    it->setBackground(colour);
}

void KeyGrid::clearKeyCell(int n) { setKeyCell(n, QString(), Qt::white); }

void KeyGrid::markRow(int row, bool active) {
    if (QTableWidgetItem* marker = verticalHeaderItem(row)) {
        marker->setText(active ? QStringLiteral("*") : QString());
        marker->setForeground(active ? QColor(Qt::black) : QColor(128, 128, 128));
        // An inactive row's marker takes the palette's button colour, so it looks like a plain
        // header.
        marker->setBackground(active ? QColor(255, 0, 0) : palette().color(QPalette::Button));
    }
    for (int c = 0; c < layout.cols; ++c)
        if (QTableWidgetItem* it = item(row, c)) it->setForeground(active ? QColor(Qt::black) : QColor(128, 128, 128));
}

int KeyGrid::keyAt(const QPoint& pos) const {
    const QModelIndex i = indexAt(pos);
    // Off the grid (an invalid index) there is no key; otherwise the layout decides which key the
    // cell holds.
    return i.isValid() ? layout.buttonNumberAt(i.row(), i.column()) : 0;
}

QPoint KeyGrid::centreOf(int n) const {
    return visualRect(model()->index(layout.buttonRow(n), layout.buttonCol(n))).center();
}

void KeyGrid::mousePressEvent(QMouseEvent* e) {
    // The base handler is not called, so a press never selects or moves a current cell. Only a
    // left press remembers a key; any other press clears it.
    pressedKey_ = e->button() == Qt::LeftButton ? keyAt(e->position().toPoint()) : 0;
    pressPos_ = e->position().toPoint();
}

void KeyGrid::mouseMoveEvent(QMouseEvent* e) {
    if (!pressedKey_ || !(e->buttons() & Qt::LeftButton) || !dragDistanceReached(pressPos_, e->position().toPoint())) return;
    const int n = pressedKey_;
    // The key is cleared before dragging. A further move then starts no second drag, and the
    // following release emits no click.
    pressedKey_ = 0;
    // Only a key in a row that accepts keys can be picked up.
    if (!acceptsRow(layout.buttonRow(n))) return;
    startKeyDrag(this, {QStringLiteral("DTKeys"), owner, QString::number(n)});
}

void KeyGrid::mouseReleaseEvent(QMouseEvent* e) {
    const int n = pressedKey_;
    pressedKey_ = 0;
    // A click reaches every key, also in rows that take no drops.
    if (n && e->button() == Qt::LeftButton && keyAt(e->position().toPoint()) == n) emit keyClicked(n);
}

bool KeyGrid::accepts(const QMimeData* mime, const QPoint& pos) const {
    const QModelIndex i = indexAt(pos);
    // The owner is checked first; the row rule applies only to a cell actually under the pointer.
    return ownKeyDrag(mime, owner) && i.isValid() && acceptsRow(i.row());
}

void KeyGrid::dragEnterEvent(QDragEnterEvent* e) {
    // Any drag of this form is let in regardless of position, so that dragMoveEvent can judge each
    // cell as the pointer passes over it.
    if (ownKeyDrag(e->mimeData(), owner)) e->acceptProposedAction();
    else e->ignore();
}

void KeyGrid::dragMoveEvent(QDragMoveEvent* e) {
    // The pointer shows whether the key under it takes the drop.
    if (accepts(e->mimeData(), e->position().toPoint())) e->acceptProposedAction();
    else e->ignore();
}

void KeyGrid::dropEvent(QDropEvent* e) {
    const QPoint pos = e->position().toPoint();
    if (!accepts(e->mimeData(), pos)) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    // accepts has just found this form's drag in the data, so fromMime returns one here.
    emit dropped(*KeyDrag::fromMime(e->mimeData()), keyAt(pos));
}

// ---- selection list

SelectionListView::SelectionListView(QString o, QWidget* parent) : QTableWidget(0, 3, parent), owner(std::move(o)) {
    setObjectName(QStringLiteral("DTList"));
    setEditTriggers(NoEditTriggers);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalHeaderLabels({QString(), QString(), QString()});
    setColumnWidth(0, 48);
    setColumnWidth(1, 90);
    // Columns 0 and 1 have fixed widths, and the last column stretches to fill the rest of the
    // view.
    setColumnHidden(2, true);  // the item's value, which a drag carries
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
}

void SelectionListView::show(const SelectionList& list) {
    const int current = currentRow();
    // Painting is suspended during the rebuild. Resetting the row count to 0 first discards every
    // old item before the new rows are filled.
    setUpdatesEnabled(false);
    setRowCount(0);
    setColumnHeading(0, list.headings[0]);
    setColumnHeading(1, list.headings[1]);
    setRowCount(int(list.rows.size()));
    for (int r = 0; r < list.rows.size(); ++r)
        for (int c = 0; c < 3; ++c) setItem(r, c, new QTableWidgetItem(list.rows[r][size_t(c)]));
    // The row index is kept, not the item: with row 5 current and a new list of 3 rows, no row is
    // made current.
    if (current >= 0 && current < rowCount()) setCurrentCell(current, 0);
    setUpdatesEnabled(true);
}

void SelectionListView::setColumnHeading(int column, const QString& text) {
    if (QTableWidgetItem* h = horizontalHeaderItem(column)) h->setText(text);
    else setHorizontalHeaderItem(column, new QTableWidgetItem(text));
}

void SelectionListView::mousePressEvent(QMouseEvent* e) {
    // Unlike the grid, the base handler runs first, so a press still selects the row it lands on.
    QTableWidget::mousePressEvent(e);
    const QModelIndex i = indexAt(e->position().toPoint());
    pressedRow_ = e->button() == Qt::LeftButton && i.isValid() ? i.row() : -1;
    pressPos_ = e->position().toPoint();
}

void SelectionListView::mouseMoveEvent(QMouseEvent* e) {
    if (pressedRow_ < 0 || !(e->buttons() & Qt::LeftButton) || !dragDistanceReached(pressPos_, e->position().toPoint())) return;
    const int row = pressedRow_;
    pressedRow_ = -1;
    // Without dragValueOf, or for a row whose value is empty, no drag starts.
    const QString value = dragValueOf ? dragValueOf(row) : QString();
    if (!value.isEmpty()) startKeyDrag(this, {QStringLiteral("DTList"), owner, value});
}

// Only keys picked up on the grid are accepted, on enter, move and drop alike.
void SelectionListView::dragEnterEvent(QDragEnterEvent* e) { keyFromGrid(e, owner); }

void SelectionListView::dragMoveEvent(QDragMoveEvent* e) { keyFromGrid(e, owner); }

void SelectionListView::dropEvent(QDropEvent* e) {
    if (const int n = keyFromGrid(e, owner)) emit keyDroppedBack(n);
}

// ---- one-touch box

OneTouchBox::OneTouchBox(core::Session& s, QString o, QWidget* parent) : QLineEdit(parent), owner(std::move(o)), s_(s) {
    setObjectName(QStringLiteral("txt1Touch"));
    setAcceptDrops(true);
    // The text is reset only when filtering changed it. The textChanged signal this raises again
    // then finds nothing more to change.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& t) {
        const QString kept = filtered(s_, t);
        if (kept != t) setText(kept);
    });
}

QString OneTouchBox::filtered(core::Session& s, const QString& text) {
    const cells::CharClasses classes = cells::charClassesOf(s);
    QString kept;
    for (QChar ch : text) {
        char16_t code = ch.unicode();
        // A character the class accepts is kept as the check returned it, possibly changed in
        // case. Any other character is left as it stands.
        kept += classes.validKeyAscii(code, cells::KeyDialString) ? QChar(code) : ch;
    }
    return kept;
}

void OneTouchBox::keyPressEvent(QKeyEvent* e) {
    const QString t = e->text();
    // A key with Ctrl (not AltGr's Ctrl+Alt) or Meta is a command of the box
    // (Ctrl+V pastes), not a character.
    const Qt::KeyboardModifiers m = e->modifiers();
    // AltGr reaches the box as Ctrl+Alt, so those keys are still treated as typed characters.
    const bool command =
        (m.testFlag(Qt::ControlModifier) && !m.testFlag(Qt::AltModifier)) || m.testFlag(Qt::MetaModifier);
    // Only a single printable character is checked. Keys such as Backspace or the arrows go
    // straight to the line edit.
    if (!command && t.size() == 1 && t[0].isPrint()) {
        char16_t code = t[0].unicode();
        if (!cells::charClassesOf(s_).validKeyAscii(code, cells::KeyDialString)) {
            s_.prompts.beep();
            return;
        }
        // When the check has changed the character, the changed one is inserted in place of the
        // typed one.
        if (code != t[0].unicode()) {
            insert(QString(QChar(code)));
            return;
        }
    }
    QLineEdit::keyPressEvent(e);
}

void OneTouchBox::mousePressEvent(QMouseEvent* e) {
    // The base handler runs first, so the press still places the cursor.
    QLineEdit::mousePressEvent(e);
    pressed_ = e->button() == Qt::LeftButton;
    pressPos_ = e->position().toPoint();
}

void OneTouchBox::mouseMoveEvent(QMouseEvent* e) {
    // Without a left press that has moved far enough, the move goes to the line edit, which
    // selects text.
    if (!pressed_ || !(e->buttons() & Qt::LeftButton) || !dragDistanceReached(pressPos_, e->position().toPoint()))
        return QLineEdit::mouseMoveEvent(e);
    pressed_ = false;
    startKeyDrag(this, {QStringLiteral("txt1Touch"), owner, text()});
}

bool OneTouchBox::takesListRow(QDropEvent* e) const {
    // List rows are taken only when takesListDrops is on; otherwise the event is left to
    // keyFromGrid.
    if (!takesListDrops) return false;
    const std::optional<KeyDrag> d = ownKeyDrag(e->mimeData(), owner);
    if (!d || d->source != QLatin1String("DTList")) return false;
    e->acceptProposedAction();
    return true;
}

void OneTouchBox::dragEnterEvent(QDragEnterEvent* e) {
    if (!takesListRow(e)) keyFromGrid(e, owner);
}

void OneTouchBox::dragMoveEvent(QDragMoveEvent* e) {
    if (!takesListRow(e)) keyFromGrid(e, owner);
}

void OneTouchBox::dropEvent(QDropEvent* e) {
    // The signal carries no row or value, so the receiver must find the dragged row itself.
    if (takesListRow(e)) emit listRowDropped();
    else if (const int n = keyFromGrid(e, owner)) emit keyDropped(n);
}

}  // namespace wxa::keys
