/*
 * Keeps the DSS console keys apart from any window. loadDSSConsGrid reads every console's keys,
 * and loadForm copies one console's keys into keyValues. Edits change only keyValues, and
 * storeKeyData copies them back into the held row. saveRows stores the held keys first, then
 * writes every row in one transaction. The two code lists decide how a selected function acts:
 * extension codes fill keys from a selection list, while plain codes go onto a key as they are.
 */
#include "ConsoleKeys.h"

#include "FlexButtons.h"
#include "KeyFormSupport.h"
#include "KeyLabels.h"
#include "core/ErrorLog.h"
#include "core/Messages.h"
#include "core/Session.h"
#include "platform/Database.h"
#include "platform/Recordset.h"

namespace wxa::keys {

namespace {
const QStringList ExtensionCodes{"01", "10", "14", "15"};
const QStringList PlainCodes{"03", "04", "05", "06", "09", "11", "16", "17", "21", "99", "2300",
                             "2301", "2302", "2303", "2304", "2305", "2307", "2308", "2309"};
}  // namespace

ConsoleKeyEditor::ConsoleKeyEditor(core::Session& session, const FlexButtons& cat, bool* changeFlag)
    : KeyEditorBase(session, cat, changeFlag) {
    // The keys hold the no-function code until a console is loaded.
    keyValues.fill(NoFunctionCode);
}

void ConsoleKeyEditor::loadDSSConsGrid(Recordset& rs) {
    rows.clear();
    // Fields beyond the record's count read as empty, so a short record still gives 66 keys. Key n
    // sits in field n + 2: key 1 in field 3, key 66 in field 68.
    auto textOf = [&](int field) { return field < rs.fieldCount() ? rs.value(field).toString() : QString(); };
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        ConsoleRow row;
        row.number = rs.value(0).toInt();
        row.jack = textOf(1);
        row.pairedJack = textOf(2);
        for (int n = 1; n <= KeyCount; ++n) row.keys.append(textOf(KeyFieldOffset + n));
        rows.append(row);
    }
    // No console is held after a reload, so storeKeyData cannot write stale held keys into the new
    // rows.
    heldRow = -1;
}

void ConsoleKeyEditor::loadForm(int row) {
    if (row < 0 || row >= rows.size()) return;
    heldRow = row;
    // A row with fewer than 66 keys fills the rest of the held keys with empty strings.
    for (int n = 1; n <= KeyCount; ++n) keyValues[size_t(n - 1)] = rows.at(row).keys.value(n - 1);
}

void ConsoleKeyEditor::storeKeyData() {
    if (heldRow < 0 || heldRow >= rows.size()) return;
    ConsoleRow& r = rows[heldRow];
    while (r.keys.size() < KeyCount) r.keys.append(QString());
    for (int n = 1; n <= KeyCount; ++n) r.keys[n - 1] = key(n);
}

void ConsoleKeyEditor::changeButtonData(int n, const QString& value) {
    if (n < 1 || n > KeyCount) return;
    keyValues[size_t(n - 1)] = value;
    // keysPending marks the held keys as newer than their row, and changed is raised as well.
    keysPending = true;
    changed = true;
}

Panel ConsoleKeyEditor::panelOf(const QString& code) const {
    if (ExtensionCodes.contains(code) || code == QLatin1String("20") || code == QLatin1String("2310")) return Panel::List;
    if (code == QLatin1String("02") || code == QLatin1String("22") || code == QLatin1String("19")) return Panel::OneTouch;
    return Panel::Help;
}

void ConsoleKeyEditor::createSelectionList(SelectionList& list) {
    core::logged(s.log, QStringLiteral("CreateSelectionList"), [&] {
        usedItems.clear();
        // An extension on two keys, or one the maps no longer name, is still
        // left out once: the list tolerates what the keys hold.
        if (selectedFunction == QLatin1String("01"))
            for (int n = 1; n <= KeyCount; ++n) {
                // For function 01, each key holding an 01 value adds the part after the code, so
                // 01205 gives 205. It goes in with its map name, or empty when the maps do not
                // name it. For any other function the used items stay empty.
                const QString v = key(n).isEmpty() ? NoFunctionCode : key(n);
                if (!v.startsWith(QLatin1String("01"))) continue;
                const QString p = v.mid(2);
                const QString* name = s.sysModel.maps.pnToNameCol.find(p);
                usedItems.tryAdd(p, name ? *name : QString());
            }
        if (selectedFunction == QLatin1String("20"))
            loadAvailPhantomList(s, list, usedItems);
        else if (selectedFunction == QLatin1String("2310"))
            loadHuntGpList(s, list);
        else
            loadAvailDSSList(s, list, usedItems);
    });
}

QString ConsoleKeyEditor::dragValueOf(const std::array<QString, 3>& row) const {
    const QString& f = selectedFunction;
    // For function 14 and row[2] of 205, the drag carries 14205; hunt groups take row[0] instead.
    if (ExtensionCodes.contains(f) || f == QLatin1String("20")) return f + row[2];
    if (f == QLatin1String("2310")) return f + row[0];
    return {};
}

bool ConsoleKeyEditor::dropListValue(int n, const QString& dragValue) {
    if (dragValue.isEmpty()) return false;
    QString value = dragValue;
    if (dragValue.startsWith(QLatin1String("20"))) {
        // Whether the phantom rings; Cancel abandons the drop rather than
        // storing 0, as on the station keys.
        const std::optional<int> digit = askNumberInRange(s.prompts, s.lang, 2377, 0, 1, 1);
        if (!digit) return false;
        // The answer is appended as one digit: a phantom drag of 20205 answered with 1 stores
        // 202051.
        value += QString::number(*digit);
    }
    changeButtonData(n, value);
    return true;
}

bool ConsoleKeyEditor::clickKey(int n) {
    if (n < 1 || n > KeyCount) return false;
    const QString& f = selectedFunction;
    // Plain codes need no list: the code itself becomes the key's value.
    if (PlainCodes.contains(f)) {
        changeButtonData(n, f);
        return true;
    }
    if (f == QLatin1String("2311")) {
        const std::optional<int> digit = askNumberInRange(s.prompts, s.lang, 2382, 1, 2, 1);
        // Cancel or an answer of 0 leaves the key unchanged.
        if (!digit || *digit == 0) return false;
        changeButtonData(n, f + QString::number(*digit));
        return true;
    }
    // Any other function changes nothing on a click.
    return false;
}

bool ConsoleKeyEditor::clearAllButtons() { return clearKeysAfter(2434); }

QString ConsoleKeyEditor::numberText(const ConsoleRow& row) {
    // Padded to two digits: 3 gives 03, and 123 stays 123.
    return QStringLiteral("%1").arg(row.number, 2, 10, QLatin1Char('0'));
}

void ConsoleKeyEditor::saveRows(Recordset& rs) {
    // The held keys go into their row first; otherwise the console shown would be saved with its
    // old keys.
    storeKeyData();
    saveInOneTransaction(rs, int(rows.size()), [&](int r) {
        const ConsoleRow& row = rows.at(r);
        for (int n = 1; n <= KeyCount; ++n) rs.setValue(KeyFieldOffset + n, row.keys.value(n - 1));
    });
    // Reached only when the transaction did not raise, so a failed save leaves the keys pending.
    keysPending = false;
}

}  // namespace wxa::keys
