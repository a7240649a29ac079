/*
 * Builds and queries a multi-record grid with one row per shown record and one column per defined
 * field. loadFormTempA has buildColumns derive each column's look from its field definition, then
 * passes every record through RowConverter. Its stageA turns stored values into texts, and its
 * stageB applies rules by field name that can blank a cell or drop the record. Cells shaded or
 * blanked during the load go into sets keyed by row and column, which isShaded and isEditable
 * consult afterwards. templateASource and templateACaption adjust the record source and caption of
 * such forms.
 */
#include "TemplateGrid.h"

#include "GridRules.h"

#include <QRegularExpression>

#include "cells/CellValidation.h"
#include "cells/CharClasses.h"
#include "core/ErrorLog.h"
#include "core/FieldWords.h"
#include "core/Messages.h"
#include "core/Session.h"
#include "platform/Error.h"
#include "platform/Recordset.h"
#include "sysmodel/NumberPlan.h"

#include <cmath>
#include <optional>
#include <tuple>

namespace wxa::forms {

// A cell is shaded when its whole column is, or when the load shaded that one cell.
bool TemplateGrid::isShaded(int row, int column) const {
    return looks.at(column).shaded || shadedCells.contains(cellKey(row, column));
}

bool TemplateGrid::isEditable(int row, int column) const {
    const ColumnLook& look = looks.at(column);
    // Column 0 is never editable, and neither is any cell the load shaded or blanked.
    if (column == 0 || shadedCells.contains(cellKey(row, column)) || blankedCells.contains(cellKey(row, column)))
        return false;
    // List columns carry dataEdit 2 from buildColumns, so only their shading decides.
    if (look.style == 2) return !look.shaded;
    return look.dataEdit != 2;
}

bool TemplateGrid::isChanged(int row, int column) const {
    const QStringList& before = loaded.at(row);
    // A column the loaded row lacks counts as changed.
    return column >= before.size() || before.at(column) != text(row, column);
}

namespace {

using namespace rules;

bool isIntegerType(const QString& declared) {
    const QString t = declared.toUpper();
    // Unlike rowDataType in the one-record form, "LONG" counts as an integer type here.
    return t.startsWith(QLatin1String("BYTE")) || t.startsWith(QLatin1String("INT")) ||
           t.startsWith(QLatin1String("SHORT")) || t.startsWith(QLatin1String("LONG")) ||
           t.startsWith(QLatin1String("SMALLINT")) || t.startsWith(QLatin1String("TINYINT"));
}

bool isTextType(const QString& declared) {
    const QString t = declared.toUpper();
    return t.isEmpty() || t.contains(QLatin1String("TEXT")) || t.contains(QLatin1String("CHAR"));
}

// The group and column headings of a caption text with its marks.
void setHeadings(ColumnLook& look, const QString& field, QString c) {
    // Only the first "?" becomes a line break.
    if (const qsizetype q = c.indexOf(QLatin1Char('?')); q >= 0) c[q] = QLatin1Char('\n');
    const qsizetype caret = c.indexOf(QLatin1Char('^'));
    // For fields ending in "_" with a "^", the text before it is the group, and the last two
    // characters after it go on a second heading line: "Keys^Key 01" gives group "Keys" and
    // heading "Key " over "01". Without "^", the group drops the caption's last two characters,
    // and the heading is the two field-name characters before the "_".
    if (field.endsWith(QLatin1Char('_'))) {
        if (caret >= 0) {
            look.group = c.left(caret);
            QString after = c.mid(caret + 1);
            look.heading = after.left(after.size() - 2) + QLatin1Char('\n') + after.right(2);
        } else {
            look.group = c.left(c.size() - 2);
            look.heading = field.mid(field.size() - 3, 2);
        }
    } else if (caret >= 0) {
        look.group = c.left(caret);
        look.heading = c.mid(caret + 1);
    } else {
        look.heading = c;
    }
}


// The conversions of one load: what the numbering plan and the settings
// give each stored value.
class RowConverter {
public:
    RowConverter(core::Session& s, TemplateGrid& g, const QString& tag) : s_(s), g_(g), plan_(s), tag_(tag) {}

    // Records whether any column showed numbering-plan data; loadFormTempA returns it.
    LoadOutcome outcome;

    // Converts the record at position p into texts; false when the record is not shown.
    bool convert(const QVariantList& record, int p, QStringList& out) {
        const QString key = record.at(0).toString();
        for (int c = 0; c < g_.columnCount(); ++c) {
            const ColumnLook& look = g_.looks.at(c);
            const QString& n = g_.cells.columns.at(c).name;
            const QVariant& stored = record.at(c);
            // stageB reads the stored record, not texts already converted, so the rules see raw
            // values of neighbouring columns.
            QString v = stageA(look, n, stored, record, key, p);
            // A false from stageB abandons the record partway; out may hold part of it, but the
            // caller then skips it.
            if (!stageB(look, n, c, record, p, v)) return false;
            out[c] = v;
        }
        return true;
    }

private:
    QString companion(const QVariantList& record, const QString& field) const {
        const int c = g_.columnOf(field);
        // A rule that needs a companion field raises ItemNotFound when the grid has no such
        // column.
        if (c < 0)
            throw Error(err::ItemNotFound, QStringLiteral("Item not found in this collection (%1)").arg(field));
        return record.at(c).toString();
    }

    // A value outside its list (as a PBX or an older site may hold) is shown
    // as it is and stays as it is: the grid never shows a value the site
    // does not hold.
    QString listText(const ColumnLook& look, const QString& v) {
        const core::ValueList& list = s_.valueLists.list(look.listItem);
        bool ok = false;
        const qint64 value = v.toLongLong(&ok);
        if (ok)
            if (auto text = list.textOfValue(value)) return *text;
        return v;
    }

    QString stageA(const ColumnLook& look, const QString& n, const QVariant& stored, const QVariantList& record,
                   const QString& key, int p) {
        QString v = stored.isNull() ? QString() : stored.toString();
        switch (look.style) {
        case 2:
            // These list columns are shown only when the companion column with the same
            // three-letter prefix plus "FWDS" holds "2" (FWDT, FWDC) or "1" (FWDB); otherwise they
            // are blank.
            if (n.contains(QLatin1String("FWDT")) || n.contains(QLatin1String("FWDC")))
                return companion(record, n.left(3) + QLatin1String("FWDS")) == QLatin1String("2") ? listText(look, v)
                                                                                               : QString();
            if (n.contains(QLatin1String("FWDB")))
                return companion(record, n.left(3) + QLatin1String("FWDS")) == QLatin1String("1") ? listText(look, v)
                                                                                               : QString();
            return listText(look, v);
        case 3:
            // A stored zero, or an empty value, shows the session's off letter; anything else
            // shows the on letter.
            return v.toDouble() == 0 ? QString(s_.offLetter) : QString(s_.onLetter);
        case 1:
            if (n == QLatin1String("DNTDAYD") || n == QLatin1String("DNTNIGD"))
                return v.toDouble() == 0 ? QStringLiteral("1") : QStringLiteral("0");
            if (n == QLatin1String("CCSMCS")) {
                // The master cell station as the PBX last reported it: 0-5 the
                // station itself, 16-21 one of the second set.
                const int master = s_.codec.ccsmcsValue;
                int at = -1;
                // A reported 17 marks position 3 on site version 1 and position 7 otherwise. A
                // value outside 0-5 and 16-21 matches no position.
                if (master < 6) at = master;
                else if (master >= 16 && master <= 21) at = master - (s_.site.version == 1 ? 14 : 10);
                // What the PBX reported, not what the record holds: never written back.
                g_.blankedCells.insert(TemplateGrid::cellKey(g_.rowCount(), g_.columnOf(n)));
                return p == at ? QStringLiteral("1") : QStringLiteral("0");
            }
            // Other check boxes show 1 for any non-zero stored value.
            return v.toDouble() != 0 ? QStringLiteral("1") : QStringLiteral("0");
        default:
            break;
        }
        switch (look.keyType) {
        case 11:
        case 12:
            // Own and dialled numbers are converted by shownNumber using the record's key, and
            // both kinds mark the grid as showing numbering-plan data.
            outcome.extnDataExist = true;
            return shownNumber(s_, plan_, look.keyType, n, key, v);
        case 20:
            outcome.extnDataExist = true;
            return v;
        case 14:
            // LC-prefixed tenths split after two characters: "1234" shows as "12", the separator,
            // then "34".
            if (n.startsWith(QLatin1String("LC")) && !v.isEmpty()) return v.left(2) + s_.pbxDecimalSep + v.right(2);
            return v;
        case 15: {
            const int dec = s_.sysModel.chargeDecimals;
            // Unlike the one-record form, an empty charge is converted as 0, showing "0.00" with 2
            // decimals. With 0 decimals a trailing separator is added.
            QString t = QString::number(v.toDouble() / std::pow(10.0, dec), 'f', dec);
            if (dec == 0) t += QLatin1Char('.');
            return t.replace(QLatin1Char('.'), s_.pbxDecimalSep);
        }
        case 17:
            if (s_.sysModel.country.timeFormat == 1 && v.size() == 4 && !v.contains(QLatin1Char(':')))
                return v.left(2) + QLatin1Char(':') + v.right(2);
            return v;
        default:
            Q_UNUSED(p);
            return v;
        }
    }

    // The rules by field name; false drops the record.
    bool stageB(const ColumnLook& look, const QString& n, int c, const QVariantList& record, int p, QString& v) {
        static const QStringList perJack{QStringLiteral("VMPJCK"), QStringLiteral("EXTXDP"), QStringLiteral("EXTLCSR"),
                                         QStringLiteral("EXTCVA"), QStringLiteral("EXTICD"), QStringLiteral("EXTCDE")};
        // True when the stored value of the preceding column is 1; it is never true for column 0.
        const auto previousIsOne = [&] { return c > 0 && record.at(c - 1).toDouble() == 1; };
        if (perJack.contains(n)) {
            // Positions count from 0 in recordset order, so the records at positions 1, 3 and 5
            // are cleared and blanked.
            if (p % 2 == 1) {  // the second port of a jack shares these with the first
                v.clear();
                g_.blankedCells.insert(TemplateGrid::cellKey(g_.rowCount(), c));
            }
        } else if (n.left(3) == QLatin1String("ISD")) {
            // On systems below 2 no ISD rule applies.
            if (s_.site.system < 2) return true;
            if (n == QLatin1String("ISDTEIFIX")) {
                if (previousIsOne()) v.clear();
            } else if (!isdAlwaysShown(n) && (p == 0 || p == 1 || p == 6 || p == 7)) {
                v = look.dataType == 135 ? QString() : QStringLiteral("0");
                g_.blankedCells.insert(TemplateGrid::cellKey(g_.rowCount(), c));
            }
        } else if (n == QLatin1String("FLTLOC_PKF")) {
            const int x = v.toInt();
            const bool c01 = s_.site.country <= 1;
            const bool small = s_.site.system == 1;
            // Returning false drops the record. On system 1 this drops keys 3, 4 and 6, and key 5
            // when the country is 0 or 1. On other systems it drops keys 5 and 6, and only when
            // the country is 0 or 1.
            if (small ? (x == 3 || x == 4 || x == 6 || (x == 5 && c01)) : (c01 && (x == 5 || x == 6))) return false;
        } else if (n == QLatin1String("FLXFEAT")) {
            const int k = record.at(0).toInt();
            // This writes to the session: records keyed 1 to 16 copy their text into flexFeat
            // during the load.
            if (k >= 1 && k < 17) s_.sysModel.flexFeat[k - 1] = v;
        } else if (n.endsWith(QLatin1String("ZZZ"))) {
            // The stored number is a text id, replaced by the session's text for it.
            if (!v.isEmpty()) v = s_.text(v.toInt());
        } else if (n.contains(QLatin1String("MWLPN"))) {
            if (!v.isEmpty()) {
                // The first character is skipped, and the rest is a number w shown as w/2+1 padded
                // to two digits, a dash, then w%2+1: 7 gives "04-2", and 0 gives "01-1".
                const int w = v.mid(1).toInt();
                v = QStringLiteral("%1-%2").arg(w / 2 + 1, 2, 10, QLatin1Char('0')).arg(w % 2 + 1);
            }
        } else if (n.mid(3) == QLatin1String("TEIFIX")) {
            // Other TEIFIX fields, with any three-letter prefix, follow the same preceding-column
            // rule.
            if (previousIsOne()) v.clear();
        } else if (n == QLatin1String("TLNLOC_PKF") && tag_ == QLatin1String("T11Lines")) {
            // The key shows 24 higher on T11Lines and 24 lower on E1Card. Only the text changes;
            // rowKeys keep the stored key.
            v = QString::number(v.toInt() + 24);
        } else if (n == QLatin1String("PRLNUM_PKF") && tag_ == QLatin1String("E1Card")) {
            v = QString::number(v.toInt() - 24);
        } else if (n == QLatin1String("CSISLOT")) {
            // A card without firmware text has no slot to show; the slot is never written back.
            if (g_.columnOf(QStringLiteral("CSIRVER")) >= 0 && companion(record, QStringLiteral("CSIRVER")).isEmpty())
                v.clear();
            g_.blankedCells.insert(TemplateGrid::cellKey(g_.rowCount(), c));
        }
        return true;
    }

    core::Session& s_;
    TemplateGrid& g_;
    sysmodel::NumberPlan plan_;
    QString tag_;
};

void buildColumns(core::Session& s, Recordset& rs, TemplateGrid& g, const QString& tag, QList<int>& fieldOfColumn) {
    QHash<QString, QString> declared;
    for (const ColumnInfo& ci : rs.database().columns(rs.table())) declared.insert(ci.name.toUpper(), ci.declaredType);
    // Every defined field gets a column, hidden ones too (marked hidden). fieldOfColumn keeps each
    // column's recordset ordinal.
    for (int i = 0; i < rs.fieldCount(); ++i) {
        const QString name = rs.fieldName(i);
        if (!s.lookups.parIdCol.contains(name)) continue;
        const int parId = s.lookups.parId(name);
        if (parId < 1) continue;
        const core::FieldDefEntry& d = s.fieldDefs.at(parId);
        const QString type = declared.value(name.toUpper());
        ColumnLook look;
        look.parId = parId;
        look.style = d.style;
        look.keyType = d.keyType;
        look.listItem = d.listItem;
        look.hidden = !d.visible;
        look.shaded = d.locked == 2;
        QString extra1 = QStringLiteral("135");
        // The first column takes type 131 unless its declared type is textual; ZZZ fields are
        // always type 135.
        if (g.looks.isEmpty() && !isTextType(type)) look.dataType = 131;
        if (name.endsWith(QLatin1String("ZZZ"))) look.dataType = 135;
        switch (d.style) {
        case 2:
            // List columns take their entry texts in position order and a length of 30. Their
            // dataEdit of 2 leaves the edit decision to shading.
            look.dataEdit = 2;
            look.dataLen = 30;
            for (int pos = 1; pos <= s.valueLists.list(d.listItem).entryCount; ++pos)
                look.listTexts << s.valueLists.list(d.listItem).textByPos.item(QString::number(pos));
            break;
        case 1:
            look.dataType = 153;
            look.dataEdit = d.locked;
            break;
        case 3:
            look.dataLen = 1;
            break;
        default:
            // Typed columns declared as integers get "131" as their second value; all others keep
            // "135".
            if (isIntegerType(type)) extra1 = QStringLiteral("131");
            look.dataLen = name.endsWith(QLatin1String("ZZZ")) ? 255 : d.fieldLen;
            look.dataEdit = d.locked;
            break;
        }
        setHeadings(look, name, core::getColCaption(s, parId, name, false).value_or(QString()));
        look.alignment = d.alignment;
        look.width = d.width + 125;
        g.cells.columns.append({name, extra1, 0});
        g.looks.append(look);
        fieldOfColumn.append(i);
    }
    // Tags containing "Primary" make columns 1 and 2 editable and unshaded, whatever their
    // definitions say.
    if (tag.contains(QLatin1String("Primary")))
        for (int c = 1; c <= 2 && c < g.looks.size(); ++c) {
            g.looks[c].dataEdit = 1;
            g.looks[c].shaded = false;
        }
}

}  // namespace

LoadOutcome loadFormTempA(core::Session& s, Recordset& rs, TemplateGrid& grid, const QString& tag) {
    // Cleared first, so a failed load leaves an empty grid.
    grid = TemplateGrid{};
    try {
        QList<int> fieldOfColumn;
        buildColumns(s, rs, grid, tag, fieldOfColumn);
        RowConverter conv(s, grid, tag);
        const bool shadeColumn1 = tag.startsWith(QLatin1String("Extn")) && !tag.contains(QLatin1String("Primary"));
        // Reused buffers sized to the column count, since convert writes by index.
        QVariantList record(grid.columnCount());
        QStringList texts(grid.columnCount());
        for (qsizetype p = 0; p < rs.recordCount(); ++p) {
            rs.moveTo(p);
            for (int c = 0; c < grid.columnCount(); ++c) record[c] = rs.value(fieldOfColumn.at(c));
            // A dropped record leaves no row, so a row number can be smaller than its record's
            // position.
            if (!conv.convert(record, static_cast<int>(p), texts)) continue;
            const int row = grid.rowCount();
            grid.cells.rows.append(texts);
            // Each row's stored values and recordset key are kept beside its texts.
            grid.stored.append(record);
            grid.rowKeys.append(rs.value(0));
            // Column 0 of every row is shaded; column 1 is too on Extn forms other than the
            // Primary ones.
            grid.shadedCells.insert(TemplateGrid::cellKey(row, 0));
            if (shadeColumn1) grid.shadedCells.insert(TemplateGrid::cellKey(row, 1));
        }
        // The recordset is left positioned past its last record.
        rs.moveTo(rs.recordCount());
        grid.loaded = grid.cells.rows;
        // On DNSettings, a shown 1 in a DNTDAYD or DNTNIGD column dims the cell to its left in the
        // same row. Columns before 3 are not checked.
        if (tag == QLatin1String("DNSettings"))
            for (int c = 3; c < grid.columnCount(); ++c) {
                const QString& n = grid.cells.columns.at(c).name;
                if (n != QLatin1String("DNTDAYD") && n != QLatin1String("DNTNIGD")) continue;
                for (int r = 0; r < grid.rowCount(); ++r)
                    if (grid.text(r, c) == QLatin1String("1")) grid.dimmedText.insert(TemplateGrid::cellKey(r, c - 1));
            }
        return conv.outcome;
    } catch (...) {
        // Any exception becomes an Error. The grid is emptied, the error logged without being
        // shown, and the same Error thrown on.
        const Error e = core::currentError(std::current_exception());
        grid = TemplateGrid{};
        s.log.logError(e, tag + QStringLiteral(" - LoadFormTempA"), false);
        throw e;
    }
}


QString templateASource(const core::Session& s, const QString& tag, const QString& sql) {
    // Only system 2 sites get a filter; every other site uses the source unchanged.
    if (s.site.system != 2) return sql;
    static const QList<std::pair<QStringList, const char*>> filters{
        {{"Extn2Secondary", "Extn7OGP", "Extn8CallFwd", "Extn9CallWait"}, " Where substr(EXTJCK_PKF,1,2) < '33'"},
        {{"RZ4623Line", "RZ4622OGP"}, " Where ISDPORT_PKF < 7"},
        {{"RZ4683Line", "RZ4682OGP"}, " Where IS2PORT_PKF < 7"},
        {{"ISDN3Line", "ISDN2OGP"}, " Where ISNPORT_PKF < 7"},
        {{"MWCPort"}, " Where MWLNUM_PKF < 4"},
        {{"MSN3DayNight"}, " Where MSNPORT_PKF < 7"},
    };
    // The first group whose tags contain the tag supplies the filter.
    for (const auto& [tags, filter] : filters)
        if (tags.contains(tag)) {
            // The filter goes before any ORDER BY of the record source.
            const qsizetype order = sql.indexOf(QLatin1String(" ORDER BY"), 0, Qt::CaseInsensitive);
            // The filter is appended, or inserted before the first " ORDER BY" found without
            // regard to case: "SELECT * FROM T ORDER BY K" becomes "SELECT * FROM T Where ...
            // ORDER BY K".
            return order < 0 ? sql + QLatin1String(filter)
                             : sql.left(order) + QLatin1String(filter) + sql.mid(order);
        }
    return sql;
}

QString templateACaption(const core::Session& s, QString caption, qsizetype records) {
    // Everything from the character before the first ";" is cut, so a caption that already carries
    // a count gets a fresh one. "Lines ; 12" with 15 records gives "Lines ; 15" followed by text
    // 2404.
    if (const qsizetype semi = caption.indexOf(QLatin1Char(';')); semi >= 0) caption.truncate(qMax<qsizetype>(0, semi - 1));
    return caption + QStringLiteral(" ; ") + QString::number(records) + s.text(2404);
}

}  // namespace wxa::forms
