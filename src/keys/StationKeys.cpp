/*
 * Implements the key editor for station telephones and portable stations. loadExtnGrid reads the
 * station rows from a recordset. loadForm copies one row's keys into keyValues and lays them out.
 * Clicks, drops and clear-all change keyValues through changeButtonData, and storeKeyData writes
 * them back into heldRow's entry, which saveRows calls before writing every row into the records.
 * loadForm overwrites the held keys and type without storing them, so storeKeyData has to run
 * first or the shown row's edits are lost. The file also builds toolbar tabs and the selection
 * lists of list-driven functions.
 */
#include "StationKeys.h"

#include "FlexButtons.h"
#include "KeyFormSupport.h"
#include "KeyLabels.h"
#include "cells/CellChecks.h"
#include "cells/CharClasses.h"
#include "core/ErrorLog.h"
#include "core/Messages.h"
#include "core/Session.h"
#include "platform/Database.h"
#include "platform/Recordset.h"
#include "platform/Text.h"

namespace wxa::keys {

QList<FunctionTab> toolbarTabs(core::Session& s, const FlexButtons& catalogue, int first, int last, int kind) {
    QList<FunctionTab> tabs;
    // Walks catalogue positions first to last inclusive, keeping only the codes includeToTbar
    // accepts for the kind.
    for (int i = first; i <= last; ++i) {
        const QString& code = catalogue.codeAt(i);
        if (!includeToTbar(s, code, kind)) continue;
        tabs.append({code, code == NoFunctionCode ? s.text(2366) : catalogue.keyNameCol.item(code),
                     catalogue.keyDescCol.item(code)});
    }
    return tabs;
}

StationKeyEditor::StationKeyEditor(core::Session& session, const FlexButtons& cat, bool portable, bool* changeFlag)
    : KeyEditorBase(session, cat, changeFlag), psButton(portable), layout(portable ? KeyLayout{1, 3} : KeyLayout{4, 6}),
      keyFieldOffset(portable ? 2 : 1) {
    // The keys read as no function until a row is loaded.
    keyValues.fill(NoFunctionCode);
}

QString StationKeyEditor::pnKeyOf(const QString& station) const {
    // Portable stations sit on ports E192-E255 of the large model and E96-E111 of the small one.
    if (psButton) return QStringLiteral("E%1").arg(text::wholeVal(station) + (s.site.system >= 2 ? 191 : 95));
    // Only the first two characters count: "07-1" gives (7-1)*2 = 12, so "E12". Jack 33 gives 64,
    // moved to E96. A portable station "5" gives E196 on a large system and E100 on a small one.
    qint64 index = (text::wholeVal(station.left(2)) - 1) * 2;
    if (index > 63) index += 32;  // jacks 33-64 are on the slave cabinet's ports
    return QStringLiteral("E%1").arg(index);
}

void StationKeyEditor::loadExtnGrid(Recordset& rs) {
    rows.clear();
    // Fields past the end of the record read as empty, so a shorter record gives empty keys
    // instead of failing.
    auto textOf = [&](int field) { return field < rs.fieldCount() ? rs.value(field).toString() : QString(); };
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        StationRow row;
        row.station = textOf(0);
        const QString* number = s.sysModel.maps.pnToExtnCol.find(pnKeyOf(row.station));
        row.number = number ? *number : QString();
        row.type = textOf(keyFieldOffset);
        for (int n = 1; n <= keyCount(); ++n) row.keys.append(textOf(keyFieldOffset + n));
        rows.append(row);
    }
    // No row is held after a reload, so storeKeyData does nothing until loadForm picks one.
    heldRow = -1;
}

void StationKeyEditor::loadForm(int row) {
    // A row out of range is ignored and the held row stays as it was.
    if (row < 0 || row >= rows.size()) return;
    heldRow = row;
    const StationRow& r = rows.at(row);
    keyValues.fill(NoFunctionCode);
    // QStringList::value returns an empty string past the list's end, so a row with fewer keys
    // leaves the rest empty.
    for (int n = 1; n <= keyCount(); ++n) keyValues[size_t(n - 1)] = r.keys.value(n - 1);
    if (!psButton) typeName = getTelTypeName(s, r.type);
    layoutKeys();
}

int StationKeyEditor::typeKeyCount() const {
    const QString code = getTelTypeCode(s, typeName);
    // A type code the table does not know takes the key count of "000000".
    return core::PhoneTypes::flexKeyCount(code == core::PhoneTypes::UnknownType ? QStringLiteral("000000") : code);
}

void StationKeyEditor::layoutKeys() {
    changedBeyondView.fill(false);
    if (psButton) {
        // Portable stations always show their three keys in one row, whatever allButtons says.
        shownKeys = 3, shownRows = 1, activeRows = 1;
        return;
    }
    const int t = typeKeyCount();
    // For a type with 12 keys: activeRows 2, shownKeys 12, shownRows 2. With allButtons the values
    // are 24 and 4; min caps a type count above 24.
    activeRows = t / layout.cols;
    shownKeys = allButtons ? layout.count() : std::min(t, layout.count());
    shownRows = shownKeys / layout.cols;
}

void StationKeyEditor::storeKeyData() {
    if (heldRow < 0 || heldRow >= rows.size()) return;
    StationRow& r = rows[heldRow];
    // The type shown for the stored code (a code the table does not know
    // shows as unknown) keeps the stored code; a type chosen stores its own.
    if (!psButton && typeName != getTelTypeName(s, r.type)) r.type = getTelTypeCode(s, typeName);
    for (int n = 1; n <= keyCount(); ++n) {
        // Pads a short key list so that index n-1 exists before it is written.
        if (r.keys.size() < n) r.keys.append(QString());
        r.keys[n - 1] = key(n);
    }
}

void StationKeyEditor::showNumbersAnew() {
    for (StationRow& r : rows) {
        // Run after the numbering maps change; rows whose port has no number get an empty string.
        const QString* number = s.sysModel.maps.pnToExtnCol.find(pnKeyOf(r.station));
        r.number = number ? *number : QString();
    }
}

bool StationKeyEditor::acceptsKeys(int gridRow) const {
    if (gridRow < 0 || gridRow >= layout.rows) return false;
    // Rows count from the bottom. With 4 grid rows and shownRows 2, grid rows 2 and 3 accept keys
    // (3-2=1 and 3-3=0, both below 2), and grid row 1 does not (3-1=2).
    return psButton || layout.rows - 1 - gridRow < shownRows;
}

void StationKeyEditor::changeButtonData(int n, const QString& value) {
    if (n < 1 || n > keyCount()) return;
    keyValues[size_t(n - 1)] = value;
    // A key past the view is marked so that isShown labels it until the next layoutKeys clears the
    // marks.
    if (n > shownKeys) changedBeyondView[size_t(n - 1)] = true;
    changed = true;
}

void StationKeyEditor::chooseType(const QString& name) {
    typeName = name;
    changed = true;
    // The key count depends on the type, so the keys are laid out again; values beyond the new
    // view stay in keyValues.
    layoutKeys();
}

void StationKeyEditor::chooseAllButtons(bool all) {
    allButtons = all;
    // Only the view changes, so the changed flag is not set.
    layoutKeys();
}

Panel StationKeyEditor::panelOf(const QString& code) const {
    static const QStringList listCodes{"00", "01", "10", "13", "14", "15", "20", "2310"};
    // "12" is a list function only from site version 1 on; on version 0 clickKey stores it as a
    // code alone.
    if (listCodes.contains(code) || (code == QLatin1String("12") && s.site.version >= 1)) return Panel::List;
    if (code == QLatin1String("02") || code == QLatin1String("22") || code == QLatin1String("19")) return Panel::OneTouch;
    return Panel::Help;
}

void StationKeyEditor::createSelectionList(SelectionList& list) {
    core::logged(s.log, QStringLiteral("CreateSelectionList"), [&] {
        // The used items are rebuilt from the held keys on every call.
        usedItems.clear();
        // An item on two keys, or one the maps no longer name, is still left
        // out once: the list tolerates what the keys hold.
        for (int n = 1; n <= keyCount(); ++n) {
            const QString& v = key(n);
            const QString p = v.mid(2);
            // A CO line key "00071" has the parameter "071"; its first two digits "07" are used as
            // "7", the same key addLines checks.
            if (selectedFunction == QLatin1String("00") && v.startsWith(QLatin1String("00"))) {
                const QString line = p.left(2);
                const QString* name = s.sysModel.maps.lineNameCol.find(line);
                usedItems.tryAdd(QString::number(text::wholeVal(line)), name ? *name : QString());
            } else if (selectedFunction == QLatin1String("01") && v.startsWith(QLatin1String("01"))) {
                const QString* name = s.sysModel.maps.pnToNameCol.find(p);
                usedItems.tryAdd(p, name ? *name : QString());
            }
        }
        const QString& f = selectedFunction;
        // For a function not named here the list is left as it was.
        if (f == QLatin1String("20"))
            loadAvailPhantomList(s, list, usedItems);
        else if (QStringList{"01", "10", "13", "14", "15"}.contains(f))
            loadAvailDSSList(s, list, usedItems);
        else if (f == QLatin1String("00"))
            loadAvailCOList(s, list, usedItems);
        else if (f == QLatin1String("12") || f == QLatin1String("2310"))
            loadHuntGpList(s, list);
    });
}

QString StationKeyEditor::dragValueOf(const std::array<QString, 3>& row) const {
    const QString& f = selectedFunction;
    // The list row's key column is appended to the code: "01" and "E12" give "01E12", and "20" and
    // "004" give "20004" before its ring digit.
    if (QStringList{"00", "01", "10", "13", "14", "15", "20"}.contains(f)) return f + row[2];
    // Hunting groups carry the two-digit group number from column 0, e.g. "12" and "03" give
    // "1203".
    if (f == QLatin1String("2310") || (f == QLatin1String("12") && s.site.version >= 1)) return f + row[0];
    return {};
}

bool StationKeyEditor::dropListValue(int n, const QString& dragValue) {
    if (dragValue.isEmpty()) return false;
    const QString prefix = dragValue.left(2);
    QString value = dragValue;
    if (prefix == QLatin1String("20") || prefix == QLatin1String("00")) {
        // Whether the phantom rings (0 or 1), or the line's ring digit. Cancel
        // abandons the drop, also where 0 is an answer.
        const bool phantom = prefix == QLatin1String("20");
        // A phantom asks for 0-1 with 1 proposed, and a line asks for 1-8 with 2 proposed; a
        // phantom that rings ends as "200041".
        const std::optional<int> digit = phantom ? askNumberInRange(s.prompts, s.lang, 2377, 0, 1, 1)
                                                 : askNumberInRange(s.prompts, s.lang, 2378, 1, 8, 2);
        if (!digit) return false;
        value += QString::number(*digit);
    }
    changeButtonData(n, value);
    return true;
}

bool StationKeyEditor::clickKey(int n) {
    if (n < 1 || n > keyCount()) return false;
    const QString& f = selectedFunction;
    static const QStringList plain{"03", "04", "05", "06", "09", "11", "16", "17", "18", "21", "2300", "2301",
                                   "2302", "2303", "2304", "2305", "2307", "2308", "2309", "99"};
    auto ask = [&](int prompt, int min, int max, int proposed) {
        const std::optional<int> v = askNumberInRange(s.prompts, s.lang, prompt, min, max, proposed);
        return v ? QString::number(*v) : QString();
    };
    QString value;
    // Code-only functions store the code with no parameter.
    if (plain.contains(f)) {
        value = f;
    } else if (f == QLatin1String("12")) {
        if (s.site.version != 0) return false;  // hunting groups come from the list
        value = f;
    } else if (f == QLatin1String("07")) {
        // "07" asks two digits in turn, e.g. 3 and then 2 give "0732"; cancelling either stores
        // nothing.
        const QString digit = ask(2381, 1, 8, 1);
        if (digit.isEmpty()) return false;
        const QString ring = ask(2378, 1, 8, 2);
        if (ring.isEmpty()) return false;
        value = f + digit + ring;
    } else if (f == QLatin1String("08") || f == QLatin1String("2311")) {
        // "08" takes a ring digit 1-8 and "2311" a digit 1-2.
        const QString digit = f == QLatin1String("08") ? ask(2378, 1, 8, 2) : ask(2382, 1, 2, 1);
        if (digit.isEmpty()) return false;
        value = f + digit;
    } else {
        // List functions and codes not named here are not stored by a click.
        return false;
    }
    changeButtonData(n, value);
    return true;
}

bool StationKeyEditor::clearAllButtons() { return clearKeysAfter(2367); }

void StationKeyEditor::saveRows(Recordset& rs) {
    // The shown row's edits go into its row first, so they reach the records.
    storeKeyData();
    saveInOneTransaction(rs, int(rows.size()), [&](int r) {
        const StationRow& row = rows.at(r);
        for (int n = 1; n <= keyCount(); ++n) rs.setValue(keyFieldOffset + n, row.keys.value(n - 1));
        // Only stations write a type, to field 1; a portable station's field 1 is left as it is.
        if (!psButton) rs.setValue(1, row.type);
    });
}

}  // namespace wxa::keys
