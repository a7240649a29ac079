#pragma once

#include "core/FormDefs.h"
#include "core/FormDispatch.h"

#include <QPointer>
#include <QWidget>

class QAbstractItemDelegate;
class QKeyEvent;

namespace wxa::core {
class Session;
}

namespace wxa::forms {

// The form class of a programming window: it creates the window on first use
// and keeps it while it is open. The window takes the caption, the tag ("Tag")
// and the record source of its grid ("GridRS") from the form context it is
// first shown with.
class FormWindowClass : public core::FormObject {
public:
    explicit FormWindowClass(QString className) : className_(std::move(className)) {}
    QString className() const override { return className_; }

    // The form's window, created and loaded on first use; none when its load
    // failed (the window has said why): no form stays open empty.
    QWidget* window(QWidget* parent, const core::FormLoadContext& context);
    bool isLoaded() const { return !window_.isNull(); }

protected:
    // The window of this form class.
    virtual QWidget* createWindow(QWidget* parent, const core::FormLoadContext& context) = 0;

private:
    QString className_;
    QPointer<QWidget> window_;
};

// A window whose load did not complete (the read from the PBX failed, the
// link was lost during it, or an error broke the load off) marks itself so,
// once the user has been told why; its form class then discards it before it
// is shown.
void markLoadFailed(QWidget& window);
bool loadFailed(const QWidget& window);

// Closes a form's window, with its MDI frame when it has one.
void closeWithFrame(QWidget* window);

// A function key, a button or a menu command reaches a window before a cell
// editor still open in it has given its text to the grid. So that what the
// user typed is what the command sees, the open editor of every grid of the
// window is ended first, as Enter ends it: its text is checked and stored in
// the cell, or refused with the check's message (the cell keeps its value,
// and the editor stays open with the text, the cursor in it). False when a
// text was refused: the command must not act.
bool commitOpenEditors(QWidget* window);
// For a delegate that refuses an editor's text when it stores it.
void refuseEntry(QWidget* editor);
// Gives the text of a cell editor to the grid through its delegate, as a
// key that ends the edit does: true when the grid took it. False when the
// check refused it (it has said why): the cell keeps its value, and the
// editor is left open on the cell with the typed text and the cursor in it,
// to be corrected or given up with Esc.
bool takeEditorText(QAbstractItemDelegate* delegate, QWidget* editor);
// Whether a key in a cell editor ends the edit and moves the current cell:
// Tab and Backtab, the Up and Down arrows, Page Up and Page Down. A move
// takes the editor's text first, and a refused text keeps the current cell.
bool movesCurrentCell(const QKeyEvent& key);
// After the text was taken: closes the editor and moves as the key says.
void moveOn(QAbstractItemDelegate* delegate, QWidget* editor, const QKeyEvent& key);
// For the event filter of a delegate, which hands it every event of its
// editors: true when the event is the focus-out of a cell editor, which this
// has dealt with (the delegate passes it on to the editor and does nothing
// more with it). From the first event on, the clicks of the whole program
// are watched while the editor is open, whatever becomes of the focus (the
// focus of a window that is not active does not move at a click): a press
// elsewhere in its window (another cell, another grid, another form) ends
// the edit as Enter does, before the widget clicked sees it: the text is
// taken, and a text the check refuses keeps the editor open on its cell,
// the cursor back in it; the whole click is swallowed, so the cell clicked
// does not become current, and the next click is judged anew. A press on a
// command button of the editor's own window (its OK, Apply, Cancel or
// special buttons) leaves the editor open: the button's command takes the
// text, and a text refused there keeps the command from acting; let go off
// the button, it gives the cursor back to the editor. So does a press on
// what takes no focus (a menu bar), whose command takes the text too. The
// focus moving to another window (a message box, another program) leaves
// the editor open with its text for the user's return; moved by other
// means, it ends the edit as Enter does.
bool endEditOnFocusOut(QAbstractItemDelegate* delegate, QObject* editor, QEvent* event);

// Adds the form engine's classes (frmTemplateA, frmTemplateB).
void addFormClasses(core::FormClassRegistry& registry, core::Session& s);

}  // namespace wxa::forms
