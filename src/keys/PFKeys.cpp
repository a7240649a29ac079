/*
 * Keeps the PF keys and speed-dial names of every record in rows, plus a working copy (pfKeys,
 * heldNames) of the row in heldRow. loadExtnGrid reads the record set into rows. loadForm copies
 * one row into the working copy and works out its port type. storeKeyData writes the working copy
 * back, and saveRows stores it and then writes all rows in one transaction. The tag sets kind,
 * which fixes how many keys and names a row has and how its key maps to a port. Key 11 of a
 * speed-dial-only stations row is left alone by changeButtonData, dropListValue, clickKey and
 * storeKeyData.
 */
#include "PFKeys.h"

#include "FlexButtons.h"
#include "KeyLabels.h"
#include "core/ErrorLog.h"
#include "core/Messages.h"
#include "core/Session.h"
#include "platform/Recordset.h"
#include "platform/Text.h"

namespace wxa::keys {

namespace {
// The full list is used for consoles and PF/SS rows; the restricted list for every other row.
const QStringList FullToolbar{"02", "22", "04", "05", "06", "09", "11", "10", "99", "98"};
const QStringList RestrictedToolbar{"02", "99", "98"};
constexpr int FixedKey = 11;  // key 11 of a speed-dial-only port is fixed

// A stored value reading as 7 gives "07".
QString twoDigits(const QString& stored) { return QStringLiteral("%1").arg(text::wholeVal(stored), 2, 10, QLatin1Char('0')); }
}  // namespace

// Compared without case; any tag other than these two means stations.
PFKeyEditor::Kind PFKeyEditor::kindOf(const QString& tag) {
    if (tag.compare(QLatin1String("DSS3PF"), Qt::CaseInsensitive) == 0) return Kind::Consoles;
    if (tag.compare(QLatin1String("PS5TPF"), Qt::CaseInsensitive) == 0) return Kind::Portables;
    return Kind::Stations;
}

// These counts fix the field layout: stations 12 keys and 10 names, consoles 16 keys and no names,
// portables 10 of each.
PFKeyEditor::PFKeyEditor(core::Session& session, const FlexButtons& cat, const QString& tag, bool* changeFlag)
    : KeyEditorBase(session, cat, changeFlag), kind(kindOf(tag)),
      pfKeyCount(kind == Kind::Stations ? 12 : kind == Kind::Consoles ? 16 : 10),
      nameCount(kind == Kind::Consoles ? 0 : 10) {}

QString PFKeyEditor::recordSource(const QString& tag, const QString& sql, int siteSystem) {
    if (kindOf(tag) == Kind::Stations && siteSystem == 2) return sql + QStringLiteral(" WHERE substr(EXTJCK_PKF,1,2) < '33'");
    return sql;
}

QString PFKeyEditor::pnKeyOfJack(const QString& jack) {
    // Jack "0102" gives 2*0 + 1%2 = 1, so "E1". Jack "3302" gives 2*32 + 1 = 65, which becomes 97,
    // so "E97".
    qint64 index = 2 * (text::wholeVal(jack.left(2)) - 1) + (text::wholeVal(jack.right(1)) - 1) % 2;
    if (index > 63) index += 32;  // jacks 33-64 are on the slave cabinet's ports
    return QStringLiteral("E%1").arg(index);
}

void PFKeyEditor::changeButtonData(int n, const QString& value) {
    if (n < 1 || n > pfKeyCount) return;
    // A fixed key is skipped without a message, and changed stays as it was.
    if (n == FixedKey && ssOnlyRow) return;
    pfKeys[size_t(n - 1)] = value;
    changed = true;
}

void PFKeyEditor::loadExtnGrid(Recordset& rs) {
    rows.clear();
    // Fields past the end of the record set read as empty.
    auto textOf = [&](int field) { return field < rs.fieldCount() ? rs.value(field).toString() : QString(); };
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        PFRow row;
        // Field 0 is the row key, field 1 the console number, then the keys, then the names. For
        // stations the keys are fields 2 to 13 and the names 14 to 23.
        row.key = kind == Kind::Stations ? textOf(0) : twoDigits(textOf(0));
        if (kind == Kind::Consoles) row.number = textOf(1);
        for (int n = 1; n <= pfKeyCount; ++n) row.keys.append(textOf(n + 1));
        for (int j = 1; j <= nameCount; ++j) row.names.append(textOf(pfKeyCount + 1 + j));
        rows.append(row);
    }
    showNumbersAnew();
    // Nothing is held until loadForm is called.
    heldRow = -1;
}

void PFKeyEditor::showNumbersAnew() {
    if (kind == Kind::Consoles) return;
    for (PFRow& r : rows) {
        // Portable stations sit on ports E192-E255 of the large model and E96-E111 of the small one.
        const QString pn = kind == Kind::Stations
                               ? pnKeyOfJack(r.key)
                               : QStringLiteral("E%1").arg(text::wholeVal(r.key) + (s.site.system >= 2 ? 191 : 95));
        const QString* number = s.sysModel.maps.pnToExtnCol.find(pn);
        // A port with no extension gets an empty number.
        r.number = number ? *number : QString();
    }
}

void PFKeyEditor::loadForm(int row) {
    if (row < 0 || row >= rows.size()) return;
    heldRow = row;
    const PFRow& r = rows.at(row);
    pfKeys.fill(QString());
    for (int n = 1; n <= pfKeyCount; ++n) pfKeys[size_t(n - 1)] = r.keys.value(n - 1);
    // Both flags stay false for consoles and portables.
    pfSSRow = kind == Kind::Stations && isPFSSJack(r.key);
    ssOnlyRow = kind == Kind::Stations && !pfSSRow;
    heldNames = r.names;
}

void PFKeyEditor::storeKeyData() {
    if (heldRow < 0 || heldRow >= rows.size()) return;
    PFRow& r = rows[heldRow];
    while (r.keys.size() < pfKeyCount) r.keys.append(QString());
    for (int n = 1; n <= pfKeyCount; ++n)
        if (!(n == FixedKey && ssOnlyRow)) r.keys[n - 1] = key(n);
    // The names of a speed-dial-only port are neither shown nor changed.
    if (namesShown()) r.names = heldNames;
}

void PFKeyEditor::setName(int j, const QString& name) {
    if (j < 1 || j > nameCount) return;
    while (heldNames.size() < nameCount) heldNames.append(QString());
    heldNames[j - 1] = name;
}

QString PFKeyEditor::keyLabel(int n) const {
    if (kind != Kind::Stations) return QString::number(n);
    // On a PF/SS row, key 3 reads "3 / 2"; on any other stations row it reads "2".
    if (n <= 10) return pfSSRow ? QStringLiteral("%1 / %2").arg(n).arg(n - 1) : QString::number(n - 1);
    if (n == FixedKey) return pfSSRow ? QStringLiteral("11") : s.text(223);
    return s.text(pfSSRow ? 2495 : 2496);
}

QString PFKeyEditor::valueText(const QString& value) const {
    const QString code = value.left(2);
    // Function codes show their catalogue name; codes outside both lists show nothing.
    if (QStringList{"04", "05", "06", "09", "11"}.contains(code)) return catalogue.keyNameCol.item(code);
    if (!QStringList{"02", "10", "19", "22"}.contains(code)) return {};
    const QString label = getLabelText(s, catalogue, value, true).text;
    const qsizetype cr = label.indexOf(QLatin1Char('\r'));
    if (cr < 0) return catalogue.keyNameCol.item(code);
    // A label "A\rB" shows as "A:B". A label without a carriage return shows the function name
    // instead.
    return label.left(cr) + QLatin1Char(':') + label.mid(cr + 1);
}

QString PFKeyEditor::labelHeading() const {
    if (kind != Kind::Stations) return {};
    return pfSSRow ? QStringLiteral("PF/SS") : QStringLiteral("SS");
}

QString PFKeyEditor::frameCaption() const {
    if (heldRow < 0 || heldRow >= rows.size()) return {};
    const PFRow& r = rows.at(heldRow);
    if (kind == Kind::Stations) return s.text(2498) + r.number + s.text(pfSSRow ? 2499 : 2500);
    return s.text(2497) + r.key + s.text(2501);
}

QStringList PFKeyEditor::toolbarCodes() const {
    return kind == Kind::Consoles || pfSSRow ? FullToolbar : RestrictedToolbar;
}

Panel PFKeyEditor::panelOf(const QString& code) const {
    if (code == QLatin1String("10")) return Panel::List;
    if (code == QLatin1String("02") || code == QLatin1String("22")) return Panel::OneTouch;
    return Panel::Help;
}

void PFKeyEditor::createSelectionList(SelectionList& list) {
    // Every extension is offered, also those already on keys of the row.
    core::logged(s.log, QStringLiteral("CreateSelectionList"), [&] { loadAvailDSSList(s, list, UsedItems()); });
}

QString PFKeyEditor::dragValueOf(const std::array<QString, 3>& row) const {
    // Only the list function makes a drag value: its code followed by the row's third cell.
    return selectedFunction == QLatin1String("10") ? selectedFunction + row[2] : QString();
}

bool PFKeyEditor::dropListValue(int n, const QString& dragValue) {
    // An empty value or the fixed key refuses the drop.
    if (dragValue.isEmpty() || (n == FixedKey && ssOnlyRow)) return false;
    changeButtonData(n, dragValue);
    return true;
}

bool PFKeyEditor::clickKey(int n, bool space) {
    if (n < 1 || n > pfKeyCount) return false;
    if (n == FixedKey && ssOnlyRow) {
        s.prompts.message(core::Msg(s.lang).warning().text(2504).title(2505).build());
        return false;
    }
    const QString& f = selectedFunction;
    if (f == QLatin1String("10")) return false;  // extensions come from the list
    if (f == QLatin1String("02") || f == QLatin1String("22")) {
        // Space keeps a one-touch key as it is but counts as an edit.
        if (!space) return false;
        changed = true;
        return true;
    }
    // With no function chosen the user is told, and the key is left alone.
    if (f.isEmpty()) {
        s.prompts.message(core::Msg(s.lang).information().text(2491).title(2492).build());
        return false;
    }
    changeButtonData(n, f);
    return true;
}

bool PFKeyEditor::clearAllButtons() {
    if (heldRow < 0 || heldRow >= rows.size()) return false;
    if (s.prompts.message(core::Msg(s.lang).question().text(2367).title(2368).build()) != Answer::Yes) return false;
    // Written into the row itself, key 11 of a speed-dial-only port included;
    // the names go only where the row shows them.
    PFRow& r = rows[heldRow];
    // For stations this gives 12 copies of NoFunctionCode.
    r.keys = QStringList(QList<QString>(pfKeyCount, NoFunctionCode));
    if (namesShown()) r.names = QStringList(QList<QString>(nameCount, QString()));
    // The working copy is reloaded from the cleared row.
    loadForm(heldRow);
    changed = true;
    return true;
}

bool PFKeyEditor::noPasteConflict() const {
    if (copiedRow < 0 || copiedRow >= rows.size()) return false;
    const QString& t = rows.at(copiedRow).key;
    // A copied row whose key is not four characters is not checked. Otherwise both rows must be
    // the same port type.
    if (t.size() != 4 || isPFSSJack(t) == pfSSRow) return true;
    s.prompts.message(core::Msg(s.lang).warning().text(2502).title(2503).build());
    return false;
}

void PFKeyEditor::pasteRow(int from, int to) {
    rows[to].keys = rows.at(from).keys;
    rows[to].names = rows.at(from).names;
}

void PFKeyEditor::saveRows(Recordset& rs) {
    // The held row's edits are written back first so the save includes them.
    storeKeyData();
    saveInOneTransaction(rs, int(rows.size()), [&](int r) {
        const PFRow& row = rows.at(r);
        // Same field layout as loadExtnGrid; missing entries are written empty.
        for (int n = 1; n <= pfKeyCount; ++n) rs.setValue(n + 1, row.keys.value(n - 1));
        for (int j = 1; j <= nameCount; ++j) rs.setValue(pfKeyCount + 1 + j, row.names.value(j - 1));
    });
}

}  // namespace wxa::keys
