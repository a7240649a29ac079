/*
 * Implements the key changes that every editor shares. These are drops of one-touch text and of
 * one key onto another, clearing all keys after a question, pasting a copied row, and saving rows
 * in one transaction.
 */
#include "KeyEditorBase.h"

#include "FlexButtons.h"
#include "KeyFormSupport.h"
#include "core/FieldWords.h"
#include "core/Messages.h"
#include "core/Session.h"
#include "platform/Database.h"
#include "platform/Recordset.h"

namespace wxa::keys {

bool KeyEditorBase::dropOneTouch(int n, const QString& text) {
    if (text.isEmpty()) return false;
    if (!acceptsOneTouchText(s, text)) return false;
    // The stored value is the function code followed by the text: "02" and "12*3" give "0212*3".
    changeButtonData(n, selectedFunction + text);
    return true;
}

bool KeyEditorBase::dropKey(int from, int to) {
    if (from == to || from < 1 || to < 1 || from > keyCount() || to > keyCount()) return false;
    // Both values are read before either write, so the swap does not lose the key that is
    // overwritten first.
    const QString moved = key(from), replaced = key(to);
    changeButtonData(to, moved);
    changeButtonData(from, replaced);
    return true;
}

bool KeyEditorBase::clearKeysAfter(int question) {
    if (s.prompts.message(core::Msg(s.lang).question().text(question).title(2368).build()) != Answer::Yes) return false;
    for (int n = 1; n <= keyCount(); ++n) changeButtonData(n, NoFunctionCode);
    return true;
}

bool KeyEditorBase::pasteKeys(int to) {
    if (copiedRow < 0 || copiedRow >= rowCount() || to >= rowCount() || !mayPaste(to)) return false;
    // The held keys are stored before the question, so a copied held row carries its latest edits.
    storeKeyData();
    const bool every = to < 0;
    if (!core::confirmPasteRow(s, every, rowWord(), rowLabel(copiedRow), rowPort(copiedRow)))
        return false;  // No changes nothing
    changed = true;
    for (int r = 0; r < rowCount(); ++r)
        if (every || r == to) pasteRow(copiedRow, r);
    loadForm(heldRow);  // the held keys are the pasted ones now
    return true;
}

void KeyEditorBase::saveInOneTransaction(Recordset& rs, int rowCount, const std::function<void(int row)>& writeRow) {
    Database::Transaction save(rs.database());
    int r = 0;
    // The loop stops at whichever ends first, the records or the rows; the commit comes only after
    // every record has been updated.
    for (rs.moveFirst(); !rs.eof() && r < rowCount; rs.moveNext(), ++r) {
        writeRow(r);
        rs.update();
    }
    save.commit();
}

}  // namespace wxa::keys
