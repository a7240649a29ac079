/*
 * Moves one record between its recordset and a transposed grid of title and value rows, then
 * stores it back. loadFormTempB turns each defined, visible field's stored value into display text
 * (list texts, dialled numbers, decimals, hh:mm) and records each row's edit rules. editRecordCell
 * checks and applies one typed or chosen value. saveTemplateB has pendingRecord convert every
 * shown value back before storeRecord writes anything, then updates the PRI configuration, charge
 * decimals and manager jack the session holds. The grid's loaded list is reset after each load and
 * save, so a later save can tell an untouched out-of-list value from a changed one.
 */
#include "TemplateBRecord.h"

#include "TemplateGrid.h"
#include "cells/CellValidation.h"
#include "cells/CharClasses.h"
#include "core/ErrorLog.h"
#include "core/FieldWords.h"
#include "core/Messages.h"
#include "core/Session.h"
#include "platform/Error.h"
#include "platform/Recordset.h"

#include <algorithm>
#include "sysmodel/NumberPlan.h"

#include <QHash>
#include <cmath>
#include <optional>

namespace wxa::forms {

namespace {

// Field names that get special handling on load, edit or save; they are compared case-sensitively
// with the recordset's field names.
const QString PriConfigField = QStringLiteral("PRCCON");
const QString TeiModeField = QStringLiteral("PRCTEIMOD");
const QString TeiFixField = QStringLiteral("PRCTEIFIX");
const QString ChargeDecimalsField = QStringLiteral("CHGFRP");
const QString ManagerJackField = QStringLiteral("SYSMNGR");

// The value type code of a row, from the column's declared type: 135 text
// (and every list), 130 byte or integer, 131 long and anything else, 133
// single or double, 60 currency.
QString rowDataType(const QString& declared) {
    // Text-like types are tested first, so "VARCHAR(20)" gives 135. "INTEGER" gives 130 through
    // its "INT" prefix, and "LONG", having no listed prefix, falls through to 131.
    const QString t = declared.toUpper();
    if (t.isEmpty() || t.contains(QLatin1String("TEXT")) || t.contains(QLatin1String("CHAR")) ||
        t.contains(QLatin1String("MEMO")))
        return QStringLiteral("135");
    if (t.startsWith(QLatin1String("BYTE")) || t.startsWith(QLatin1String("INT")) ||
        t.startsWith(QLatin1String("SHORT")) || t.startsWith(QLatin1String("SMALLINT")) ||
        t.startsWith(QLatin1String("TINYINT")))
        return QStringLiteral("130");
    if (t.startsWith(QLatin1String("SINGLE")) || t.startsWith(QLatin1String("DOUBLE")) ||
        t.startsWith(QLatin1String("REAL")) || t.startsWith(QLatin1String("FLOAT")))
        return QStringLiteral("133");
    if (t.startsWith(QLatin1String("CURRENCY"))) return QStringLiteral("60");
    return QStringLiteral("131");
}

// Formats with the given decimals, then swaps "." for the PBX separator: 12.5 with 1 decimal and
// "," gives "12,5". With 0 decimals a trailing separator is added, so 15 gives "15,".
QString decimalText(double v, int decimals, const QString& sep) {
    QString t = QString::number(v, 'f', decimals);
    if (decimals == 0) t += QLatin1Char('.');
    return t.replace(QLatin1Char('.'), sep);
}

// The text of a list field's stored value; a value outside the list (as a
// PBX or an older site may hold) is shown as it is and stays as it is.
QString shownListValue(core::Session& s, const RecordRowLook& look, const QString& v) {
    // Only a whole-number text is looked up; non-numeric text, or a number with no entry, comes
    // back unchanged.
    bool ok = false;
    const qint64 value = v.toLongLong(&ok);
    if (ok)
        if (auto text = s.valueLists.list(look.listItem).textOfValue(value)) return *text;
    return v;
}

// Whether the TEI mode a grid shows is automatic (stored 1): the fixed TEI is
// then not typed. A text that is not in the mode's list sets no lock.
bool teiModeAutomatic(const core::Session& s, const RecordFormGrid& g) {
    // A grid without a TEI mode row reports not automatic. The mode is judged from the shown text,
    // so an unsaved change to the mode row takes effect at once.
    const int r = g.rowOf(TeiModeField);
    if (r < 0) return false;
    const auto v = s.valueLists.list(g.looks.at(r).listItem).valueOfText(g.text(r));
    return v && *v == 1;
}

// PRI configurations run from 0 to 15, the same bound lineInPriConfig enforces on its list index.
bool validPriConfig(qint64 v) { return v >= 0 && v <= 15; }

}  // namespace

// Out-of-range rows are refused rather than indexed. keyType 11 rows are skipped by pendingRecord,
// so an edit to one would never be stored.
bool RecordFormGrid::isEditable(int row) const {
    if (row < 0 || row >= rowCount()) return false;
    const RecordRowLook& l = looks.at(row);
    return l.locked != 2 && l.keyType != 11;
}

RecordLoadOutcome loadFormTempB(core::Session& s, Recordset& rs, RecordFormGrid& grid, const QString& tag) {
    // Cleared first, so a failed or empty load never leaves the previous record's rows.
    grid = RecordFormGrid{};
    try {
        RecordLoadOutcome out;
        // These two tags allow 80 characters in the value column. The limit is set before the
        // empty-recordset return, so it holds even when there is no record.
        if (tag == QLatin1String("ChargeTitle") || tag == QLatin1String("ExternalModem")) grid.valueLength = 80;
        // No record gives an empty grid and no numbering-plan data.
        if (rs.recordCount() == 0) return out;
        rs.moveFirst();
        QHash<QString, QString> declared;
        // Declared column types are keyed in upper case, so a field whose case differs from the
        // schema still finds its type.
        for (const ColumnInfo& ci : rs.database().columns(rs.table())) declared.insert(ci.name.toUpper(), ci.declaredType);
        // One numbering plan serves every keyType 12 conversion of this load.
        sysmodel::NumberPlan plan(s);
        for (int i = 0; i < rs.fieldCount(); ++i) {
            const QString name = rs.fieldName(i);
            // A field without a definition has nothing to show it by.
            if (!s.lookups.parIdCol.contains(name)) continue;
            // A parameter id below 1, or a definition marked not visible, gives no row. Such
            // fields keep their stored values on save because pendingRecord skips fields without a
            // row.
            const int parId = s.lookups.parId(name);
            if (parId < 1) continue;
            const core::FieldDefEntry& d = s.fieldDefs.at(parId);
            if (!d.visible) continue;
            RecordRowLook look;
            look.parId = parId;
            look.style = d.style;
            look.keyType = d.keyType;
            look.listItem = d.listItem;
            look.locked = d.locked;
            look.fieldLen = d.fieldLen;
            const QVariant stored = rs.value(i);
            QString v = stored.isNull() ? QString() : stored.toString();
            if (d.style == 2) {
                const core::ValueList& list = s.valueLists.list(d.listItem);
                // List positions are 1-based. The entry texts are gathered in position order and
                // become the only texts editRecordCell accepts for the row.
                for (int pos = 1; pos <= list.entryCount; ++pos) {
                    const QString p = QString::number(pos);
                    // The cell-station choice has no entry for "no cell station".
                    if (name == QLatin1String("SYSPRMCS") && list.valueByPos.contains(p) && list.valueByPos.item(p) == 255)
                        continue;
                    look.listTexts << list.textByPos.item(p);
                }
                v = shownListValue(s, look, v);
            } else {
                switch (d.keyType) {
                case 11:
                    // An empty stored value stays blank instead of being looked up; both number
                    // kinds set extnDataExist.
                    v = v.isEmpty() ? QString() : s.sysModel.maps.flexRawToExtn(v);
                    out.extnDataExist = true;
                    break;
                case 12:
                    v = v.isEmpty() ? QString() : plan.getExistingExtnNum(v);
                    out.extnDataExist = true;
                    break;
                case 14:
                    // Stored in tenths: 125 shows as 12.5 with the PBX separator.
                    if (!v.isEmpty()) v = decimalText(v.toDouble() / 10.0, 1, s.pbxDecimalSep);
                    break;
                case 15: {
                    const int dec = s.sysModel.chargeDecimals;
                    // Stored as a whole number scaled by the decimals in force: with 2 decimals,
                    // 150 shows as 1.50. pendingRecord reverses this.
                    if (!v.isEmpty()) v = decimalText(v.toDouble() / std::pow(10.0, dec), dec, s.pbxDecimalSep);
                    break;
                }
                case 17:
                    // Only a four-character value without a colon is reformatted: "0930" becomes
                    // "09:30" when the country's timeFormat is 1.
                    if (s.sysModel.country.timeFormat == 1 && v.size() == 4 && !v.contains(QLatin1Char(':')))
                        v = v.left(2) + QLatin1Char(':') + v.right(2);
                    break;
                default:
                    // The fixed TEI is blanked while the stored TEI mode is "1". The mode field's
                    // presence is checked before its value is read.
                    if (name == TeiFixField && rs.fieldIndex(TeiModeField) >= 0 &&
                        rs.value(TeiModeField).toString() == QLatin1String("1"))
                        v.clear();
                    break;
                }
            }
            // List rows always take text type 135, since they show list texts rather than stored
            // numbers.
            const QString type = d.style == 2 ? QStringLiteral("135") : rowDataType(declared.value(name.toUpper()));
            grid.cells.rows.append({name, type, v, core::getColName(s, name)});
            // The field ordinal is what pendingRecord uses to find each field's row.
            grid.ordinals.append(i);
            grid.looks.append(look);
        }
        // The values as loaded let pendingRecord keep an untouched out-of-list value as stored.
        grid.loaded.clear();
        for (const cells::RecordGrid::Row& r : grid.cells.rows) grid.loaded.append(r.value);
        return out;
    } catch (...) {
        const Error e = core::currentError(std::current_exception());
        grid = RecordFormGrid{};
        s.log.logError(e, tag + QStringLiteral(" - LoadForm"), false);
        throw e;
    }
}

bool editRecordCell(core::Session& s, RecordFormGrid& grid, int row, QString text, const QString& tag) {
    if (!grid.isEditable(row)) return false;
    const RecordRowLook& look = grid.looks.at(row);
    const QString field = grid.field(row);
    // While the shown TEI mode is automatic, the fixed TEI cannot be typed.
    if (field == TeiFixField && teiModeAutomatic(s, grid)) return false;
    try {
        if (look.style == 2) {
            // Only one of the list's entry texts is accepted, so an out-of-list value can be kept
            // but not chosen again.
            if (!look.listTexts.contains(text)) return false;
            if (field == PriConfigField) {
                const auto v = s.valueLists.list(look.listItem).valueOfText(text);
                // A list text with no value, or a value outside 0 to 15, shows message 2598 naming
                // the field and the text.
                if (!v || !validPriConfig(*v)) {
                    s.prompts.message(core::Msg(s.lang).warning().text(2598)
                                          .plain(core::getColName(s, field) + QStringLiteral(" - ") + text)
                                          .title(2599).build());
                    return false;
                }
            }
        } else {
            // This comparison comes before the length and character checks, so an unchanged value
            // passes even if it would now fail them.
            if (text == grid.text(row)) return true;  // left as it was: no edit, whatever it holds
            if (look.fieldLen == 0) return false;  // nothing can be typed
            if (text.size() > look.fieldLen) {     // refused and said, never cut
                tellTooLong(s, field, QString(), look.fieldLen);
                return false;
            }
            if (!cells::filterCellText(s, text, look.keyType, false)) return false;
        }
        // For list rows this is the first unchanged check: choosing the shown entry again is
        // accepted without validation.
        if (text == grid.text(row)) return true;
        grid.cells.currentRow = row;
        grid.cells.edit = text;
        // validCellData works on the grid's current row and edit text and can alter the rows, so a
        // copy is kept to restore them if it refuses.
        const QList<cells::RecordGrid::Row> before = grid.cells.rows;
        if (!cells::validCellData(s, grid.cells, field, true)) {
            grid.cells.rows = before;
            return false;
        }
        // The edit text is read back after validation, so whatever validCellData left in it is
        // what the row shows.
        grid.cells.rows[row].value = grid.cells.edit;
        return true;
    } catch (...) {
        // A failure is logged and shown, and the edit counts as refused.
        s.log.logError(core::currentError(std::current_exception()), tag + QStringLiteral(" - DataTable1_UpdateCell"), true);
        return false;
    }
}

namespace {

// The stored form of the shown values of a record, computed before anything
// is written; nothing when the save is refused (its message shown).
struct PendingRecord {
    QList<std::pair<QString, QVariant>> values;  // field, stored value, in field order
    std::optional<int> priConfig;               // a new PRI configuration
    std::optional<int> chargeDecimals;          // a new number of charge decimals
    // Set whenever the manager-jack field has a row and is converted, whether or not its value
    // changed.
    bool managerJack = false;
};

std::optional<PendingRecord> pendingRecord(core::Session& s, Recordset& rs, const RecordFormGrid& g) {
    PendingRecord p;
    sysmodel::NumberPlan plan(s);
    // Starts at the decimals in force and switches to a CHGFRP value met earlier in field order,
    // so later charge fields are scaled by the new decimals.
    int decimals = s.sysModel.chargeDecimals;
    std::optional<qint64> teiMode;  // the TEI mode as this save stores it
    // The TEI mode comes from its shown text when it has a row, otherwise from the stored record.
    // An unlisted shown text leaves it empty, which stores 255 below.
    if (const int r = g.rowOf(TeiModeField); r >= 0)
        teiMode = s.valueLists.list(g.looks.at(r).listItem).valueOfText(g.text(r));
    else if (rs.fieldIndex(TeiModeField) >= 0)
        teiMode = rs.value(TeiModeField).toLongLong();
    for (int i = 0; i < rs.fieldCount(); ++i) {
        const int r = g.rowOfOrdinal(i);
        if (r < 0) continue;  // hidden: keeps its stored value
        const RecordRowLook& look = g.looks.at(r);
        const QString name = rs.fieldName(i);
        QString t = g.text(r);
        QVariant value;
        if (look.style == 2) {
            const auto v = s.valueLists.list(look.listItem).valueOfText(t);
            if (!v && t == g.loaded.value(r)) continue;  // a value outside the list, as loaded: kept as stored
            // Any other text without a value, or a PRI configuration outside 0 to 15, stops the
            // save before anything is written.
            if (!v || (name == PriConfigField && !validPriConfig(*v))) {
                s.prompts.message(core::Msg(s.lang).warning().text(2598)
                                      .plain(core::getColName(s, name) + QStringLiteral(" - ") + t)
                                      .title(2599).build());
                return std::nullopt;
            }
            value = *v;
        } else {
            switch (look.keyType) {
            case 11:
                continue;  // own numbers are not typed here and keep their stored form
            case 12:
                // Dialled numbers go back to their physical form. An empty text stays an empty
                // string, which is turned into null below unless the row's type is 135.
                value = t.isEmpty() ? QString() : plan.getExistingPhysicalValue(t);
                break;
            case 14: {
                if (t.isEmpty()) break;
                // Tenths: "12.5" gives 125, and "12" gets ".0" added and gives 120. Only the first
                // fractional digit counts, so "12.57" gives 125.
                if (!t.contains(s.pbxDecimalSep)) t += s.pbxDecimalSep + QLatin1Char('0');
                value = t.section(s.pbxDecimalSep, 0, 0).toLongLong() * 10 + t.section(s.pbxDecimalSep, 1, 1).left(1).toLongLong();
                break;
            }
            case 15: {
                if (t.isEmpty()) break;
                const QString whole = t.section(s.pbxDecimalSep, 0, 0);
                // The fraction is padded or cut to the decimals. With 2 decimals, "1.5" gives 150,
                // "1.567" gives 156, and "3" with no separator gives 300.
                const QString frac = t.section(s.pbxDecimalSep, 1, 1).leftJustified(decimals, QLatin1Char('0'), true);
                value = qint64(whole.toLongLong() * std::pow(10.0, decimals) + frac.toLongLong());
                break;
            }
            case 17:
                // The colon is removed, so "09:30" is stored as "0930", the reverse of the load.
                if (s.sysModel.country.timeFormat == 1) t.remove(QLatin1Char(':'));
                value = t;
                break;
            default:
                value = t;
                break;
            }
            // Every mode except a known 0 stores 255 for the fixed TEI, including an unlisted
            // shown mode.
            if (name == TeiFixField && !(teiMode && *teiMode == 0)) value = 255;
        }
        // An empty cell of a number column stores no value.
        if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty() &&
                               g.cells.rows.at(r).typeCode != QLatin1String("135")))
            value = QVariant();
        // Compared with the stored value, so an unchanged configuration triggers no line-table
        // update.
        if (name == PriConfigField && value.toString() != rs.value(i).toString()) p.priConfig = value.toInt();
        // Any non-empty decimals value counts as new decimals, changed or not; saveTemplateB works
        // out the difference.
        if (name == ChargeDecimalsField && !value.isNull()) {
            decimals = value.toInt();
            p.chargeDecimals = decimals;
        }
        if (name == ManagerJackField) p.managerJack = true;
        // Every shown, convertible field is written, changed or not.
        p.values.append({name, value});
    }
    return p;
}

// Writes the values into the record the grid shows: by its key when field 0
// is one, otherwise the table's one record (its first row).
void storeRecord(Recordset& rs, const QList<std::pair<QString, QVariant>>& values) {
    if (values.isEmpty()) return;
    QStringList sets;
    QVariantList params;
    for (const auto& [name, v] : values) {
        sets << Database::quoted(name) + QStringLiteral(" = ?");
        params << v;
    }
    const QString table = Database::quoted(rs.table());
    const QString key = rs.fieldName(0);
    QString where;
    // A first field ending in "_PKF" is the key, bound after the SET values. Otherwise the row
    // with the lowest rowid is updated.
    if (key.endsWith(QLatin1String("_PKF"))) {
        where = Database::quoted(key) + QStringLiteral(" = ?");
        params << rs.value(0);
    } else {
        where = QStringLiteral("rowid = (SELECT MIN(rowid) FROM %1)").arg(table);
    }
    // Names are quoted and values bound as parameters in SET order, with the key value last.
    rs.database().exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, sets.join(QStringLiteral(", ")), where), params);
}

}  // namespace

RecordSaveOutcome saveTemplateB(core::Session& s, Recordset& rs, RecordFormGrid& grid, const QString& tag) {
    RecordSaveOutcome out;
    core::logged(s.log, tag + QStringLiteral(" - SaveData"), [&] {
        // With no record nothing is stored, and stored stays false.
        if (rs.recordCount() == 0) return;
        rs.moveFirst();
        // The two expansion-card forms convert each row's text to its value and let
        // checkColumnTypeCount refuse. Its message id is then shown and nothing is stored.
        if (tag == QLatin1String("ExpCardP1") || tag == QLatin1String("ExpCardP2")) {
            std::vector<core::CardSlot> cards;
            for (int r = 0; r < grid.rowCount(); ++r)
                cards.push_back({grid.field(r), s.valueLists.listTextToValue(s.fieldDefs, s.lookups, grid.field(r), grid.text(r))});
            if (const auto refusal = core::checkColumnTypeCount(cards, s.site.system, s.site.country)) {
                s.prompts.message(core::Msg(s.lang).warning().text(*refusal).title(2599).build());
                return;
            }
        }
        const std::optional<PendingRecord> p = pendingRecord(s, rs, grid);
        // A refused conversion has already shown its message.
        if (!p) return;
        storeRecord(rs, p->values);
        out.stored = true;
        s.markSiteEdited();
        // The recordset is queried again, and the loaded values become the values just stored.
        rs.requery();
        grid.loaded.clear();
        for (const cells::RecordGrid::Row& r : grid.cells.rows) grid.loaded.append(r.value);
        // What the stored record puts in force.
        if (p->chargeDecimals) {
            // The difference is taken before the session value is overwritten: going from 2 to 3
            // decimals gives 1.
            out.chargeDecimalsChange = *p->chargeDecimals - s.sysModel.chargeDecimals;
            s.sysModel.chargeDecimals = *p->chargeDecimals;
        }
        sysmodel::NumberPlan plan(s);
        if (p->managerJack) plan.initialiseJacks(ManagerJackField, false);
        if (p->priConfig) {
            // The new configuration is put in force before updateCOConnect, which reads it from
            // the session.
            s.sysModel.priConfigNo = *p->priConfig;
            out.priConfigChanged = true;
            updateCOConnect(s, QStringLiteral("COLines"), QStringLiteral("COLNUM_PKF"), QStringLiteral("COLCON"));
            updateCOConnect(s, QStringLiteral("PRILines"), QStringLiteral("PRLNUM_PKF"), QStringLiteral("PRLCON"));
            // The T1 line form shows its lines' flags by the same lists: the table follows them too.
            updateCOConnect(s, QStringLiteral("T1Lines"), QStringLiteral("TLNLOC_PKF"), QStringLiteral("TLNCON"), 24);
        }
    });
    return out;
}

bool lineInPriConfig(const core::Session& s, int config, int line) {
    // An out-of-range configuration raises an error instead of indexing the country's list.
    if (config < 0 || config > 15)
        throw Error(err::SubscriptOutOfRange, QStringLiteral("Subscript out of range (PRI configuration %1)").arg(config));
    const QStringList lines = s.sysModel.country.priLineLists.at(static_cast<size_t>(config)).split(QLatin1Char(','));
    // The line is padded to two digits and matched against whole entries: 7 looks for "07", and 25
    // for "25".
    return lines.contains(QStringLiteral("%1").arg(line, 2, 10, QLatin1Char('0')));
}

void updateCOConnect(core::Session& s, const QString& table, const QString& keyField, const QString& conField,
                     int lineOffset) {
    core::logged(s.log, QStringLiteral("UpdateCOConnect"), [&] {
        const int config = s.sysModel.priConfigNo;
        lineInPriConfig(s, config, 0);  // a configuration outside the lists changes nothing
        // A site without the table, or without its line-present column, is left unchanged.
        if (!s.siteDB || !s.siteDB->hasTable(table)) return;
        const std::vector<ColumnInfo> columns = s.siteDB->columns(table);
        if (std::none_of(columns.begin(), columns.end(),
                         [&](const ColumnInfo& c) { return c.name.compare(conField, Qt::CaseInsensitive) == 0; }))
            return;
        const Rows rows = s.siteDB->query(QStringLiteral("SELECT %1 FROM %2").arg(Database::quoted(keyField), Database::quoted(table)));
        if (rows.isEmpty()) return;
        // All updates run in one transaction, which is rolled back and the error rethrown on any
        // failure, so a table is never half marked.
        s.siteDB->transaction();
        try {
            for (const QVariantList& r : rows.rows)
                s.siteDB->exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                                   .arg(Database::quoted(table), Database::quoted(conField), Database::quoted(keyField)),
                               {lineInPriConfig(s, config, r.at(0).toInt() + lineOffset) ? 1 : 0, r.at(0)});
            s.siteDB->commit();
        } catch (...) {
            s.siteDB->rollback();
            throw;
        }
    });
}

QString reshowCharge(const QString& shown, int decimals) {
    QString digits = shown;
    // The first "." is removed to recover the stored digits, and the last `decimals` digits then
    // go after a new ".". The whole part passes through a number conversion, so "0.150" with 2
    // gives "1.50".
    if (const qsizetype dot = digits.indexOf(QLatin1Char('.')); dot >= 0) digits.remove(dot, 1);
    const int n = decimals;
    // Fewer digits than decimals are padded with zeros after "0.": "7" with 3 gives "0.007".
    if (digits.size() < n) return QStringLiteral("0.") + QString(n - digits.size(), QLatin1Char('0')) + digits;
    if (digits.size() == n) return QStringLiteral("0.") + digits;
    const QString whole = QString::number(digits.left(digits.size() - n).toLongLong());
    return whole + QLatin1Char('.') + digits.right(n);
}

bool saveDNMode(core::Session& s, Recordset& dnMode, bool automatic, bool gridSaved, bool silent, const QString& tag) {
    return core::logged(s.log, tag + QStringLiteral(" - SaveDNMode"), [&] {
        // Countries without the option report success without touching the record.
        if (!s.sysModel.country.dnModeOption) return true;
        if (!gridSaved) return false;  // the times were not saved: the mode waits with them
        if (dnMode.recordCount() == 0) return false;
        dnMode.moveFirst();
        // 1 for automatic, 0 for manual. It is written to the first record and updated there
        // before writeFormDataToKELB sends it.
        dnMode.setValue(QStringLiteral("DNMDNM"), automatic ? 1 : 0);
        dnMode.update();
        writeFormDataToKELB(s, dnMode, silent);
        return true;
    });
}

}  // namespace wxa::forms
