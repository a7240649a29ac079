#pragma once

#include "SelectionLists.h"
#include "StationKeys.h"
#include "i18n/Captions.h"

#include <QLineEdit>
#include <QPoint>
#include <QTableWidget>
#include <functional>
#include <optional>

class QDropEvent;
class QMimeData;

namespace wxa::core {
class Session;
}

namespace wxa::keys {

// What a drag between the controls of a key editor carries: where it
// started ("DTList" the selection list, "DTKeys" the key grid, "txt1Touch"
// the one-touch box), the form it belongs to, and the key value of a list
// row or the number of a picked-up key.
struct KeyDrag {
    QString source;
    QString owner;
    QString value;

    static inline const QString MimeType = QStringLiteral("application/x-wxa-key-drag");
    QMimeData* toMime() const;
    static std::optional<KeyDrag> fromMime(const QMimeData* mime);
};

// Starts a drag from a control; returns when the drop has ended.
void startKeyDrag(QWidget* source, const KeyDrag& drag);
// Whether a press at from has moved far enough, at to, to start a drag.
bool dragDistanceReached(const QPoint& from, const QPoint& to);
// The key drag in mime when it comes from the controls of the form owner;
// none for another form's drag or other data.
std::optional<KeyDrag> ownKeyDrag(const QMimeData* mime, const QString& owner);

// The key grid: rows of key cells, key 1 at the bottom left. A press on a
// key that accepts keys and a move start dragging it; a press released on
// the same key is a click. Drops of the form's own drags are reported with
// the cell they land on; rows that do not accept keys refuse them.
class KeyGrid : public QTableWidget {
    Q_OBJECT
public:
    KeyGrid(const KeyLayout& layout, QString owner, QWidget* parent = nullptr);

    const KeyLayout layout;
    const QString owner;
    // Whether a grid row (0 the top one) accepts dropped and picked-up keys.
    std::function<bool(int row)> acceptsRow = [](int) { return true; };

    // A key cell with its label ("\r" breaks the line) and colour.
    void setKeyCell(int n, const QString& text, const QColor& colour);
    // A cell without a key: empty and white.
    void clearKeyCell(int n);
    // The row marker: "*" on red with black key texts for a row the telephone
    // has, none with grey texts for a row it lacks.
    void markRow(int row, bool active);
    // The key number at a point of the viewport; 0 for none.
    int keyAt(const QPoint& viewportPos) const;
    // The centre of key n's cell in viewport coordinates.
    QPoint centreOf(int n) const;

signals:
    void keyClicked(int n);
    void dropped(const KeyDrag& drag, int n);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    bool accepts(const QMimeData* mime, const QPoint& pos) const;
    int pressedKey_ = 0;
    QPoint pressPos_;
};

// The selection list: three columns (number, name, key), whole rows
// selected. A press on a row and a move drag the row's key value (given by
// dragValueOf); a key of the grid dropped on the list is reported.
class SelectionListView : public QTableWidget, public i18n::CaptionedGrid {
    Q_OBJECT
public:
    SelectionListView(QString owner, QWidget* parent = nullptr);

    const QString owner;
    std::function<QString(int row)> dragValueOf;

    // Shows a list, keeping the current position (not the item).
    void show(const SelectionList& list);
    void setColumnHeading(int column, const QString& text) override;
    void setColumnGroup(int, const QString&) override {}

signals:
    void keyDroppedBack(int n);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    int pressedRow_ = -1;
    QPoint pressPos_;
};

// The one-touch box: takes dial-string characters only (digits, "*", "#",
// "P", "F", "-", "[", "]"; "p" and "f" become capitals; anything else is
// refused with a beep when typed). A pasted text is kept whole, a character
// it should not hold included: the box is dropped on a key only after the
// check, which names the character, so nothing is cut unseen. A press and a
// move drag the box; a key of the grid dropped on it puts that key's
// parameter into it.
class OneTouchBox : public QLineEdit {
    Q_OBJECT
public:
    OneTouchBox(core::Session& s, QString owner, QWidget* parent = nullptr);

    const QString owner;
    // Whether a selection-list row dropped on the box is reported.
    bool takesListDrops = false;
    // The text a changed box shows: each dial-string character in the case
    // the class wants ("p" as "P"), any other character as it stands.
    static QString filtered(core::Session& s, const QString& text);

signals:
    void keyDropped(int n);
    void listRowDropped();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    bool takesListRow(QDropEvent* e) const;
    core::Session& s_;
    QPoint pressPos_;
    bool pressed_ = false;
};

}  // namespace wxa::keys
