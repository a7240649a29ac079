#pragma once

#include "core/FormDispatch.h"
#include "core/OpenForms.h"

#include <QHash>
#include <QList>
#include <QWidget>

class QPushButton;

namespace wxa {
class Recordset;
}
namespace wxa::core {
class Session;
}

namespace wxa::forms {

// The base of every programming window (the many-row and one-record forms,
// the feature editors, the key editors). It owns what OK, Apply and Cancel
// mean, for all of them alike:
// - the unsaved-changes flag ("UserChangeMade", read by name by the main
//   window) and Apply, which is on exactly while the flag is set (and while
//   a cell editor with typed keys is open);
// - OK saves when something changed and then closes, Apply saves and says
//   so, Cancel closes;
// - the one save: the window's store step puts its data into the working
//   copy; then, on line in Interactive mode, the records it names are
//   written to the PBX (otherwise they wait in the working copy for a
//   whole-site write). A write that did not complete is told, the rows stay
//   in the working copy, and the window keeps its changes to send again;
// - the question before unsaved changes are given up at a close, and the
//   close refused on No;
// - a text still in a cell editor when a button, a function key or a close
//   acts is taken first, as Enter takes it; a text its check refuses keeps
//   the window as it is, with the check's message.
// A window supplies its widgets and lays out the buttons, its store step,
// the records it writes, what follows a good save and what follows changes
// given up.
class ProgrammingWindow : public QWidget, public core::NumberShowingForm {
    Q_OBJECT
    Q_PROPERTY(bool UserChangeMade READ userChangeMade)
public:
    enum Command { OK, Apply, Cancel };

    bool userChangeMade() const { return changed_; }
    const QString& tag() const { return tag_; }
    // A function key pressed on the window or a button: the button it runs, if any.
    void pressKey(int key);
    // For the cell editors: Apply lit while an editor with typed keys is
    // open, and Apply as the flag says when an editor closed.
    void lightApply();
    void showChangeState();

protected:
    ProgrammingWindow(core::Session& s, const core::FormLoadContext& context, QWidget* parent);

    // Creates the buttons "cmdButtons(0)" to "cmdButtons(count - 1)": OK,
    // Apply (off), Cancel and the window's own after them. A click runs the
    // button; the window lays them out.
    void createButtons(int count);
    // A button's action, as its click runs it, under the busy pointer; an
    // error is logged and shown. OK, Apply and Cancel are run here, the
    // window's own buttons by ownButton.
    void runButton(int index);
    virtual void ownButton(int) {}
    // The name a button's errors are logged under.
    virtual QString buttonLogName(int index) const;

    // The flag and Apply with it: a change made, the window as stored.
    void markChanged();
    void setUnchanged();
    // The flag itself, for logic that marks changes of its own (the key
    // editors); Apply follows it at showChangeState.
    bool* changeFlag() { return &changed_; }

    // The save of OK (silent) and Apply. True when the data are in the
    // working copy and, on line in Interactive mode, in the PBX.
    bool save(bool silent);
    // The window's store step: its data into the working copy. False when
    // nothing was stored (the window has nothing to save, or refused its
    // data and said why): nothing is written and the changes stay.
    virtual bool storeData() = 0;
    // The records the save writes to the PBX, in order, each with whether
    // its write tells the user that the form was saved (unless OK's).
    struct Written {
        Recordset* records;
        bool tells;
    };
    virtual QList<Written> writtenRecords() = 0;
    // After a save that stored and wrote everything.
    virtual void dataSaved() {}

    // The widget that takes the focus after a good save and after a refused close.
    void setFocusView(QWidget* view) { focusView_ = view; }

    // Asks before unsaved changes are given up; No refuses the close.
    void closeEvent(QCloseEvent* e) override;
    // The user agreed to give up the changes: what they put outside the window is taken back.
    virtual void changesDiscarded() {}

    // The buttons the function keys run, by key; none unless a window has them.
    virtual QHash<int, int> functionKeys() const { return {}; }
    // Whether a function key runs its button also while the button is hidden
    // or disabled (the feature editors); otherwise only a button the user
    // could click acts.
    virtual bool keysRunUnusableButtons() const { return false; }
    void keyPressEvent(QKeyEvent* e) override;

    core::Session& s_;
    const QString tag_;
    QList<QPushButton*> buttons_;

private:
    bool changed_ = false;
    QWidget* focusView_ = nullptr;
};

}  // namespace wxa::forms
