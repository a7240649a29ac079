#pragma once

#include <QString>
#include <array>
#include <functional>

namespace wxa {
class Recordset;
}
namespace wxa::core {
class Session;
}

namespace wxa::keys {

class FlexButtons;

// What a drop or a click asks of the editor before a key changes.
enum class Panel { Help, List, OneTouch };

// What every key editor's logic shares: the rows of its list with the row
// whose keys are held, the function chosen on the toolbar, the
// unsaved-changes flag and the row taken by Copy, the paste of that row,
// and the ways keys change that do not depend on the kind of keys. The
// station, console and PF editors build on it. The changes flag is the
// window's when the editor is given one (changeFlag), else its own.
class KeyEditorBase {
public:
    KeyEditorBase(core::Session& s, const FlexButtons& catalogue, bool* changeFlag = nullptr)
        : s(s), catalogue(catalogue), changed(changeFlag ? *changeFlag : ownChanged_) {}
    virtual ~KeyEditorBase() = default;
    KeyEditorBase(const KeyEditorBase&) = delete;
    KeyEditorBase& operator=(const KeyEditorBase&) = delete;

    core::Session& s;
    const FlexButtons& catalogue;

private:
    bool ownChanged_ = false;

public:
    bool& changed;
    int copiedRow = -1;
    // The row of the list whose keys are held; only there are they stored back.
    int heldRow = -1;
    QString selectedFunction;

    // The rows of the list.
    virtual int rowCount() const = 0;
    // Shows a row: its keys become the held ones.
    virtual void loadForm(int row) = 0;
    // Writes the held keys into the row they belong to.
    virtual void storeKeyData() = 0;

    virtual int keyCount() const = 0;
    virtual const QString& key(int n) const = 0;
    // Gives key n (1 to keyCount) a value; the form has changed.
    virtual void changeButtonData(int n, const QString& value) = 0;
    // The panel the selected function shows beside the keys.
    virtual Panel panelOf(const QString& code) const = 0;

    // The key value a drag from a selection-list row (number, name, key)
    // carries under the function chosen; empty when the function takes none.
    virtual QString dragValueOf(const std::array<QString, 3>& row) const = 0;
    // A selection-list row's key value dropped on key n. False when nothing changed.
    virtual bool dropListValue(int n, const QString& dragValue) = 0;
    // The one-touch box's text dropped on key n under the selected function;
    // an empty text changes nothing, a refused one has been told.
    bool dropOneTouch(int n, const QString& text);
    // Key from dropped on key to: the two exchange.
    bool dropKey(int from, int to);

    // Paste and Paste All: what a paste carries of copiedRow goes onto row
    // to, or onto every row for -1, after the question; the held keys are
    // stored first and loaded again afterwards. False, with nothing marked
    // changed, when the paste may not be made or the user said No.
    bool pasteKeys(int to);

protected:
    // Asks question (Yes/No, title 2368) and, on Yes, gives every key no function.
    bool clearKeysAfter(int question);
    // What the paste question calls a row of the list (core::ExtensionRowWord
    // or core::ConsoleRowWord), and how it names row r: its label (the
    // extension number, empty where the port has none) and its port as the
    // list shows it.
    virtual int rowWord() const = 0;
    virtual QString rowLabel(int r) const = 0;
    virtual QString rowPort(int r) const = 0;
    // Whether the copied row may be pasted onto row to (told when not).
    virtual bool mayPaste(int /*to*/) const { return true; }
    // Copies what a paste carries of row from onto row to.
    virtual void pasteRow(int from, int to) = 0;
    // Runs writeRow for each record of rs in order (row 0, 1, ... up to
    // rowCount), then updates it, all in one transaction that is rolled
    // back and raised again on any failure.
    static void saveInOneTransaction(Recordset& rs, int rowCount, const std::function<void(int row)>& writeRow);
};

}  // namespace wxa::keys
