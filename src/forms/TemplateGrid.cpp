#include "TemplateGrid.h"

#include <QRegularExpression>

#include "core/ErrorLog.h"
#include "core/FieldWords.h"
#include "core/Messages.h"
#include "core/cells/CellValidation.h"
#include "core/cells/CharClasses.h"
#include "core/Session.h"
#include "platform/Error.h"
#include "platform/Recordset.h"
#include "sysmodel/NumberPlan.h"

#include <cmath>
#include <optional>
#include <tuple>

namespace wxa::forms {

bool TemplateGrid::isShaded(int row, int column) const {
    return looks.at(column).shaded || shadedCells.contains(cellKey(row, column));
}

bool TemplateGrid::isEditable(int row, int column) const {
    const ColumnLook& look = looks.at(column);
    if (column == 0 || shadedCells.contains(cellKey(row, column)) || blankedCells.contains(cellKey(row, column)))
        return false;
    if (look.style == 2) return !look.shaded;
    return look.dataEdit != 2;
}

bool TemplateGrid::isChanged(int row, int column) const {
    const QStringList& before = loaded.at(row);
    return column >= before.size() || before.at(column) != text(row, column);
}

namespace {

bool isIntegerType(const QString& declared) {
    const QString t = declared.toUpper();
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
    if (const qsizetype q = c.indexOf(QLatin1Char('?')); q >= 0) c[q] = QLatin1Char('\n');
    const qsizetype caret = c.indexOf(QLatin1Char('^'));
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

// The fields of the ISDN card table that the large model shows on every port.
bool isdAlwaysShown(const QString& n) {
    static const QStringList names{"ISDL1AM", "ISDCONF", "ISDDLM", "ISDTEIMOD", "ISDPORT_PKF"};
    return names.contains(n);
}

// The shown text of a number cell: an own number (key type 11) is the
// number the maps give its row's slot, a destination (12) the number of the
// stored physical value.
QString shownNumber(core::Session& s, sysmodel::NumberPlan& plan, int keyType, const QString& n, const QString& key,
                    QString v) {
    if (keyType == 11) {
        const QString pn = plan.getENPRowValue(n, key);
        const auto& map = s.sysModel.maps.pnToExtnCol;
        if (map.contains(pn)) v = map.item(pn);
        if ((n == QLatin1String("ISNNUM") || n == QLatin1String("ISDNUM") || n == QLatin1String("IS2NUM")) &&
            v.size() == 4)
            v.truncate(3);
        return v;
    }
    if (v == QLatin1String("0") && n.contains(QLatin1String("IDDRI"))) return v;
    if (n.contains(QLatin1String("HNTGA"))) {
        const qsizetype m = v.indexOf(QLatin1Char('M'));
        if (m >= 0) return plan.getExistingExtnNum(v.left(m)) + v.mid(m + 1);
    }
    return plan.getExistingExtnNum(v);
}

// The conversions of one load: what the numbering plan and the settings
// give each stored value.
class RowConverter {
public:
    RowConverter(core::Session& s, TemplateGrid& g, const QString& tag) : s_(s), g_(g), plan_(s), tag_(tag) {}

    LoadOutcome outcome;

    // Converts the record at position p into texts; false when the record is not shown.
    bool convert(const QVariantList& record, int p, QStringList& out) {
        const QString key = record.at(0).toString();
        for (int c = 0; c < g_.columnCount(); ++c) {
            const ColumnLook& look = g_.looks.at(c);
            const QString& n = g_.cells.columns.at(c).name;
            const QVariant& stored = record.at(c);
            QString v = stageA(look, n, stored, record, key, p);
            if (!stageB(look, n, c, record, p, v)) return false;
            out[c] = v;
        }
        return true;
    }

private:
    QString companion(const QVariantList& record, const QString& field) const {
        const int c = g_.columnOf(field);
        if (c < 0)
            throw Error(err::ItemNotFound, QStringLiteral("Item not found in this collection (%1)").arg(field));
        return record.at(c).toString();
    }

    QString listText(const ColumnLook& look, const QString& n, const QString& v) {
        const core::ValueList& list = s_.valueLists.list(look.listItem);
        bool ok = false;
        const qint64 value = v.toLongLong(&ok);
        if (ok)
            if (auto text = list.textOfValue(value)) return *text;
        // What the PBX holds is where a form read from it starts: a value
        // outside the list is shown as it is and stays as it is.
        if (s_.onLine && s_.interactiveMode) return v;
        const QVariant def = s_.metaDB->scalar(
            QStringLiteral("SELECT DefaultValue FROM FieldDef WHERE %1 AND FieldAbbreviation = ?")
                .arg(core::identityFilter(s_.site)),
            {n});
        if (!def.isValid()) return v;
        const QString pos = def.toString();
        const QString shown = list.textByPos.contains(pos) ? list.textByPos.item(pos) : v;
        if (s_.fieldDefs.at(look.parId).locked != 2) outcome.userChangeMade = true;
        return shown;
    }

    QString stageA(const ColumnLook& look, const QString& n, const QVariant& stored, const QVariantList& record,
                   const QString& key, int p) {
        QString v = stored.isNull() ? QString() : stored.toString();
        switch (look.style) {
        case 2:
            if (n.contains(QLatin1String("FWDT")) || n.contains(QLatin1String("FWDC")))
                return companion(record, n.left(3) + QLatin1String("FWDS")) == QLatin1String("2") ? listText(look, n, v)
                                                                                               : QString();
            if (n.contains(QLatin1String("FWDB")))
                return companion(record, n.left(3) + QLatin1String("FWDS")) == QLatin1String("1") ? listText(look, n, v)
                                                                                               : QString();
            return listText(look, n, v);
        case 3:
            return v.toDouble() == 0 ? QString(s_.offLetter) : QString(s_.onLetter);
        case 1:
            if (n == QLatin1String("DNTDAYD") || n == QLatin1String("DNTNIGD"))
                return v.toDouble() == 0 ? QStringLiteral("1") : QStringLiteral("0");
            return v.toDouble() != 0 ? QStringLiteral("1") : QStringLiteral("0");
        default:
            break;
        }
        switch (look.keyType) {
        case 11:
        case 12:
            outcome.extnDataExist = true;
            return shownNumber(s_, plan_, look.keyType, n, key, v);
        case 20:
            outcome.extnDataExist = true;
            return v;
        case 14:
            if (n.startsWith(QLatin1String("LC")) && !v.isEmpty()) return v.left(2) + s_.pbxDecimalSep + v.right(2);
            return v;
        case 15: {
            const int dec = s_.sysModel.chargeDecimals;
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
        const auto previousIsOne = [&] { return c > 0 && record.at(c - 1).toDouble() == 1; };
        if (perJack.contains(n)) {
            if (p % 2 == 1) {  // the second port of a jack shares these with the first
                v.clear();
                g_.blankedCells.insert(TemplateGrid::cellKey(g_.rowCount(), c));
            }
        } else if (n.left(3) == QLatin1String("ISD")) {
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
            if (small ? (x == 3 || x == 4 || x == 6 || (x == 5 && c01)) : (c01 && (x == 5 || x == 6))) return false;
        } else if (n == QLatin1String("FLXFEAT")) {
            const int k = record.at(0).toInt();
            if (k >= 1 && k < 17) s_.sysModel.flexFeat[k - 1] = v;
        } else if (n.endsWith(QLatin1String("ZZZ"))) {
            if (!v.isEmpty()) v = s_.text(v.toInt());
        } else if (n.contains(QLatin1String("MWLPN"))) {
            if (!v.isEmpty()) {
                const int w = v.mid(1).toInt();
                v = QStringLiteral("%1-%2").arg(w / 2 + 1, 2, 10, QLatin1Char('0')).arg(w % 2 + 1);
            }
        } else if (n.mid(3) == QLatin1String("TEIFIX")) {
            if (previousIsOne()) v.clear();
        } else if (n == QLatin1String("TLNLOC_PKF") && tag_ == QLatin1String("T11Lines")) {
            v = QString::number(v.toInt() + 24);
        } else if (n == QLatin1String("PRLNUM_PKF") && tag_ == QLatin1String("E1Card")) {
            v = QString::number(v.toInt() - 24);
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
        if (g.looks.isEmpty() && !isTextType(type)) look.dataType = 131;
        if (name.endsWith(QLatin1String("ZZZ"))) look.dataType = 135;
        switch (d.style) {
        case 2:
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
    if (tag.contains(QLatin1String("Primary")))
        for (int c = 1; c <= 2 && c < g.looks.size(); ++c) {
            g.looks[c].dataEdit = 1;
            g.looks[c].shaded = false;
        }
}

}  // namespace

LoadOutcome loadFormTempA(core::Session& s, Recordset& rs, TemplateGrid& grid, const QString& tag) {
    grid = TemplateGrid{};
    try {
        QList<int> fieldOfColumn;
        buildColumns(s, rs, grid, tag, fieldOfColumn);
        RowConverter conv(s, grid, tag);
        const bool shadeColumn1 = tag.startsWith(QLatin1String("Extn")) && !tag.contains(QLatin1String("Primary"));
        QVariantList record(grid.columnCount());
        QStringList texts(grid.columnCount());
        for (qsizetype p = 0; p < rs.recordCount(); ++p) {
            rs.moveTo(p);
            for (int c = 0; c < grid.columnCount(); ++c) record[c] = rs.value(fieldOfColumn.at(c));
            if (!conv.convert(record, static_cast<int>(p), texts)) continue;
            const int row = grid.rowCount();
            grid.cells.rows.append(texts);
            grid.stored.append(record);
            grid.rowKeys.append(rs.value(0));
            grid.shadedCells.insert(TemplateGrid::cellKey(row, 0));
            if (shadeColumn1) grid.shadedCells.insert(TemplateGrid::cellKey(row, 1));
        }
        rs.moveTo(rs.recordCount());
        grid.loaded = grid.cells.rows;
        if (tag == QLatin1String("DNSettings"))
            for (int c = 3; c < grid.columnCount(); ++c) {
                const QString& n = grid.cells.columns.at(c).name;
                if (n != QLatin1String("DNTDAYD") && n != QLatin1String("DNTNIGD")) continue;
                for (int r = 0; r < grid.rowCount(); ++r)
                    if (grid.text(r, c) == QLatin1String("1")) grid.dimmedText.insert(TemplateGrid::cellKey(r, c - 1));
            }
        return conv.outcome;
    } catch (...) {
        const Error e = core::currentError(std::current_exception());
        grid = TemplateGrid{};
        s.log.logError(e, tag + QStringLiteral(" - LoadFormTempA"), false);
        throw e;
    }
}

bool showNumbersAnew(core::Session& s, TemplateGrid& grid) {
    sysmodel::NumberPlan plan(s);
    bool changed = false;
    for (int c = 1; c < grid.columnCount(); ++c) {
        const ColumnLook& look = grid.looks.at(c);
        if ((look.keyType != 11 && look.keyType != 12) || (look.style >= 1 && look.style <= 3)) continue;
        const QString& n = grid.cells.columns.at(c).name;
        for (int r = 0; r < grid.rowCount(); ++r) {
            if (grid.isChanged(r, c) || grid.blankedCells.contains(TemplateGrid::cellKey(r, c))) continue;
            const QVariant& stored = grid.stored.at(r).at(c);
            const QString shown = shownNumber(s, plan, look.keyType, n, grid.rowKeys.at(r).toString(),
                                              stored.isNull() ? QString() : stored.toString());
            if (shown == grid.text(r, c)) continue;
            grid.cells.rows[r][c] = shown;
            grid.loaded[r][c] = shown;
            changed = true;
        }
    }
    return changed;
}

QString templateASource(const core::Session& s, const QString& tag, const QString& sql) {
    if (s.site.system != 2) return sql;
    static const QList<std::pair<QStringList, const char*>> filters{
        {{"Extn2Secondary", "Extn7OGP", "Extn8CallFwd", "Extn9CallWait"}, " Where substr(EXTJCK_PKF,1,2) < '33'"},
        {{"RZ4623Line", "RZ4622OGP"}, " Where ISDPORT_PKF < 7"},
        {{"RZ4683Line", "RZ4682OGP"}, " Where IS2PORT_PKF < 7"},
        {{"ISDN3Line", "ISDN2OGP"}, " Where ISNPORT_PKF < 7"},
        {{"MWCPort"}, " Where MWLNUM_PKF < 4"},
        {{"MSN3DayNight"}, " Where MSNPORT_PKF < 7"},
    };
    for (const auto& [tags, filter] : filters)
        if (tags.contains(tag)) {
            // The filter goes before any ORDER BY of the record source.
            const qsizetype order = sql.indexOf(QLatin1String(" ORDER BY"), 0, Qt::CaseInsensitive);
            return order < 0 ? sql + QLatin1String(filter)
                             : sql.left(order) + QLatin1String(filter) + sql.mid(order);
        }
    return sql;
}

QString templateACaption(const core::Session& s, QString caption, qsizetype records) {
    if (const qsizetype semi = caption.indexOf(QLatin1Char(';')); semi >= 0) caption.truncate(qMax<qsizetype>(0, semi - 1));
    return caption + QStringLiteral(" ; ") + QString::number(records) + s.text(2404);
}

}  // namespace wxa::forms

namespace wxa::forms {

namespace {

// The stored value of a list cell of the row, by the companion's field name;
// "" when the grid has no such column or the text is not in its list.
QString listValue(const core::Session& s, const TemplateGrid& g, int row, const QString& field) {
    const int c = g.columnOf(field);
    if (c < 0) return {};
    const auto v = s.valueLists.list(g.looks.at(c).listItem).valueOfText(g.text(row, c));
    return v ? QString::number(*v) : QString();
}

// The leading number of a text ("01-1" gives 1, "" gives 0).
int leadingNumber(const QString& t) {
    qsizetype i = 0;
    while (i < t.size() && t.at(i).isDigit()) ++i;
    return t.left(i).toInt();
}

bool lockedByRule(const core::Session& s, const TemplateGrid& g, int row, const QString& n) {
    const QString k = g.text(row, 0);
    const QString prefix = n.left(3);
    if (n.startsWith(QLatin1String("ISD")) && s.site.system >= 2) {
        if (n == QLatin1String("ISDTEIFIX")) return listValue(s, g, row, QStringLiteral("ISDTEIMOD")) == QLatin1String("1");
        if (isdAlwaysShown(n)) return false;
        const int port = leadingNumber(k);
        return port == 1 || port == 2 || port == 7 || port == 8;
    }
    if (n == QLatin1String("VMPJCK")) return leadingNumber(k) % 2 == 0;
    if (n == QLatin1String("EXTLCSR") || n == QLatin1String("EXTCVA") || n == QLatin1String("EXTICD") ||
        n == QLatin1String("EXTCDE") || n == QLatin1String("EXTXDP"))
        return k.endsWith(QLatin1Char('2'));
    const QString mode = listValue(s, g, row, prefix + QLatin1String("FWDS"));
    const bool modeOff = mode == QLatin1String("0") || mode == QLatin1String("1");
    if (n.contains(QLatin1String("FWDB"))) return mode != QLatin1String("1");
    if (n.contains(QLatin1String("FWDT")) || n.contains(QLatin1String("FWDC"))) return modeOff;
    if (n.contains(QLatin1String("FWDE"))) {
        if (mode == QLatin1String("0")) return true;
        if (mode == QLatin1String("1")) {
            // The field shown before it: the busy target where the table has one after the type.
            const QString before = g.columnOf(prefix + QLatin1String("FWDC")) >= 0 ? prefix + QLatin1String("FWDC")
                                                                                   : prefix + QLatin1String("FWDB");
            return listValue(s, g, row, before) == QLatin1String("1");
        }
        return listValue(s, g, row, prefix + QLatin1String("FWDT")) == QLatin1String("4");
    }
    if (n.contains(QLatin1String("FWDN")))
        return modeOff || listValue(s, g, row, prefix + QLatin1String("FWDT")) != QLatin1String("4");
    if (n == QLatin1String("EXTFWDF")) return mode == QLatin1String("2");
    if (n == QLatin1String("EXTFWDD")) return mode == QLatin1String("1");
    if (n == QLatin1String("PRLCON") || n == QLatin1String("COLCON")) {
        const int config = s.sysModel.priConfigNo;
        if (config < 0 || config > 15) throw Error(err::SubscriptOutOfRange, QStringLiteral("PRI configuration %1").arg(config));
        const QString line = QStringLiteral("%1").arg(leadingNumber(k), 2, 10, QLatin1Char('0'));
        return !s.sysModel.country.priLineLists.at(config).split(QLatin1Char(',')).contains(line);
    }
    if (n.startsWith(QLatin1String("MWL"))) return false;
    if (n.mid(3) == QLatin1String("TEIFIX")) return listValue(s, g, row, prefix + QLatin1String("TEIMOD")) == QLatin1String("1");
    if (n == QLatin1String("FLXFEAT")) return s.flexNumSets.inFlexNumCollection(core::FlexSetLocked, k.toLongLong());
    if (n.endsWith(QLatin1String("COLPN"))) return listValue(s, g, row, prefix + QLatin1String("CLI")) == QLatin1String("0");
    if (n == QLatin1String("FLTDDI")) return k.toInt() == 8;
    if (n == QLatin1String("TLNT12A") || n == QLatin1String("TLNCONUM")) return leadingNumber(k) == 48;
    return false;
}

}  // namespace

bool isLockedCell(core::Session& s, const TemplateGrid& grid, int row, int column, const QString& tag) {
    try {
        return lockedByRule(s, grid, row, grid.cells.columns.at(column).name);
    } catch (...) {
        s.log.logError(core::currentError(std::current_exception()), tag + QStringLiteral(" - LockCellCheck"), true);
        return true;
    }
}

namespace {

// The message of the rule that a row breaks; 0 when it agrees.
int rowFault(const core::Session& s, const TemplateGrid& g, const QString& tag, int row) {
    const QString key = g.cells.columns.value(0).name;
    const auto cell = [&](const QString& field) {
        const int c = g.columnOf(field);
        if (c < 0) throw Error(err::ItemNotFound, QStringLiteral("Item not found in this collection (%1)").arg(field));
        return g.text(row, c);
    };
    if (key == QLatin1String("DSSNUM_PKF")) {
        const QString a = cell(QStringLiteral("DSSJCK"));
        const QString b = cell(QStringLiteral("DSSPJK"));
        if (a.isEmpty() != b.isEmpty()) return 2877;
        if (!a.isEmpty() && a == b) return 2878;
        return 0;
    }
    if (tag.endsWith(QLatin1String("CallFwd"))) {
        const QString prefix = key.left(3);
        if (cell(prefix + QLatin1String("FWDT")).isEmpty()) return 0;
        if (listValue(s, g, row, prefix + QLatin1String("FWDT")) == QLatin1String("4"))
            return cell(prefix + QLatin1String("FWDN")).isEmpty() ? 2880 : 0;
        return cell(prefix + QLatin1String("FWDE")).isEmpty() ? 2881 : 0;
    }
    if (key.contains(QLatin1String("DN_PKF")) && key.contains(QLatin1String("LC"))) {
        // Each time field (T at the sixth character) pairs with its fee field (F there).
        for (int c = 1; c < g.columnCount(); ++c) {
            const QString& n = g.cells.columns.at(c).name;
            if (n.size() < 8 || n.at(5) != QLatin1Char('T') || !n.endsWith(QLatin1Char('_'))) continue;
            QString fee = n;
            fee[5] = QLatin1Char('F');
            if (g.text(row, c).isEmpty() != cell(fee).isEmpty()) return 2882;
        }
    }
    return 0;
}

}  // namespace

bool checkValidRowEntry(core::Session& s, const TemplateGrid& grid, const QString& tag, int row) {
    try {
        for (int r = row < 0 ? 0 : row; r < (row < 0 ? grid.rowCount() : qMin(row + 1, grid.rowCount())); ++r)
            if (const int message = rowFault(s, grid, tag, r)) {
                s.prompts.message(core::Msg(s.lang).warning().text(message).title(2379).build());
                return false;
            }
        return true;
    } catch (...) {
        const Error e = core::currentError(std::current_exception());
        s.log.logError(e, QStringLiteral("CheckValidRowEntry"), false);
        throw e;
    }
}

int typedLimit(const core::Session& s, const TemplateGrid& grid, int row, int column) {
    const QString& n = grid.cells.columns.at(column).name;
    if (n == QLatin1String("ISDNUM") || n == QLatin1String("IS2NUM") || n == QLatin1String("ISNNUM")) return 3;
    if (n == QLatin1String("FLXFEAT") && s.flexNumSets.inFlexNumCollection(core::FlexSetTwoDigit, grid.text(row, 0).toLongLong()))
        return 2;
    return 0;
}

namespace {
// A trunk-group check box: <prefix>GRP, the two-digit group, one character.
// The extension-group and station-group boxes allow several ticks.
const QRegularExpression& groupBoxName() {
    static const QRegularExpression re(QStringLiteral("^(.*GRP)\\d\\d(.)$"));
    return re;
}

// A line belongs to one trunk group only: the tick in column clears the
// other group boxes of its row (same prefix, same last character).
void clearOtherGroups(TemplateGrid& grid, int row, int column) {
    const QString field = grid.cells.columns.at(column).name;
    if (field.contains(QLatin1String("EXTGRP")) || field.contains(QLatin1String("PSTEGN"))) return;
    const QRegularExpressionMatch m = groupBoxName().match(field);
    if (!m.hasMatch()) return;
    for (int c = 0; c < grid.columnCount(); ++c) {
        if (c == column || grid.looks.at(c).style != 1) continue;
        const QRegularExpressionMatch o = groupBoxName().match(grid.cells.columns.at(c).name);
        if (o.hasMatch() && o.captured(1) == m.captured(1) && o.captured(2) == m.captured(2))
            grid.cells.rows[row][c] = QStringLiteral("0");
    }
}
}  // namespace

bool editCell(core::Session& s, TemplateGrid& grid, int row, int column, QString text, const QString& tag) {
    if (row < 0 || row >= grid.rowCount() || column < 0 || column >= grid.columnCount()) return false;
    if (!grid.isEditable(row, column) || isLockedCell(s, grid, row, column, tag)) return false;
    const ColumnLook& look = grid.looks.at(column);
    const QString field = grid.cells.columns.at(column).name;
    try {
        switch (look.style) {
        case 1:
            if (text != QLatin1String("0") && text != QLatin1String("1")) return false;
            break;
        case 2:
            if (!look.listTexts.contains(text)) return false;
            break;
        case 3:
            if (text.compare(QString(s.onLetter), Qt::CaseInsensitive) == 0) text = s.onLetter;
            else if (text.compare(QString(s.offLetter), Qt::CaseInsensitive) == 0) text = s.offLetter;
            else return false;
            break;
        default:
            if (look.dataLen > 0 && text.size() > look.dataLen) text.truncate(look.dataLen);
            if (const int limit = typedLimit(s, grid, row, column); limit > 0 && text.size() > limit) return false;
            if (!cells::filterCellText(s, text,
                                       field == QLatin1String("FLXFEAT") &&
                                               s.flexNumSets.inFlexNumCollection(core::FlexSetDigitsOnly,
                                                                                 grid.text(row, 0).toLongLong())
                                           ? 1
                                           : look.keyType,
                                       false))
                return false;
            break;
        }
        if (text == grid.text(row, column)) return true;
        grid.cells.currentRow = row;
        grid.cells.currentColumn = column;
        grid.cells.edit = text;
        const QList<QStringList> before = grid.cells.rows;
        if (!cells::validCellData(s, grid.cells, field)) {
            grid.cells.rows = before;
            return false;
        }
        grid.cells.rows[row][column] = grid.cells.edit;
        if (look.style == 1 && grid.cells.edit == QLatin1String("1")) clearOtherGroups(grid, row, column);
        return true;
    } catch (...) {
        s.log.logError(core::currentError(std::current_exception()), tag + QStringLiteral(" - DataTable1_UpdateCell"), true);
        return false;
    }
}

namespace {

QString quoted(const QString& identifier) {
    return QLatin1Char('"') + QString(identifier).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// A save that stops at a cell: the cell to select and whether a message was shown.
struct SaveStop {
    int row;
    int column;
};

// The list columns that the grid shows blank on some rows: a blank there
// keeps the stored value. Every forwarding list that depends on its FWDS
// field counts, whatever its table.
bool exemptList(const QString& n) {
    static const QStringList names{"EXTXDP", "EXTLCSR", "EXTCVA", "EXTICD", "EXTCDE", "ISNPT"};
    return names.contains(n) || n.startsWith(QLatin1String("ISD")) || n.contains(QLatin1String("FWDT")) ||
           n.contains(QLatin1String("FWDC")) || n.contains(QLatin1String("FWDB"));
}

// The stored form of a shown value; nothing when the field is not written.
std::optional<QVariant> storedForm(core::Session& s, sysmodel::NumberPlan& plan, const TemplateGrid& g, int row,
                                   int c, const QString& tag) {
    const ColumnLook& look = g.looks.at(c);
    const QString& n = g.cells.columns.at(c).name;
    if (g.blankedCells.contains(TemplateGrid::cellKey(row, c))) return std::nullopt;  // shown blank, kept as stored
    QString v = g.text(row, c);
    const QString k = g.text(row, 0);
    switch (look.style) {
    case 1: {
        const bool ticked = v == QLatin1String("1");
        return (n == QLatin1String("DNTDAYD") || n == QLatin1String("DNTNIGD")) ? int(!ticked) : int(ticked);
    }
    case 3:
        return v == QString(s.offLetter) ? 0 : 1;
    case 2: {
        if (auto value = s.valueLists.list(look.listItem).valueOfText(v)) return QVariant(*value);
        if (exemptList(n)) return std::nullopt;
        s.prompts.message(
            core::Msg(s.lang).warning().text(2598).plain(core::getColName(s, n) + QStringLiteral(" - ") + v).title(2599).build());
        throw SaveStop{row, c};
    }
    case 0:
        break;
    default:
        return std::nullopt;
    }
    if (n.endsWith(QLatin1String("ZZZ"))) return std::nullopt;
    if (!v.isEmpty()) {
        switch (look.keyType) {
        case 11: {
            const QString key = plan.getENPRowValue(n, k);
            const auto& map = s.sysModel.maps.pnToExtnCol;
            const QString current = map.contains(key) ? map.item(key) : QString();
            if ((n == QLatin1String("ISDNUM") || n == QLatin1String("IS2NUM") || n == QLatin1String("ISNNUM")) &&
                v.size() == 3 && current.size() == 4)
                v += current.right(1);
            const QString raw = plan.extnToFlexRaw(v, true, true, key);
            if (raw == QLatin1String("%~#")) {
                plan.extnToFlexRaw(v, true, false, key);  // names what is wrong with the number
                throw SaveStop{row, c};
            }
            v = raw;
            break;
        }
        case 12:
            if (v == QLatin1String("0") && n.contains(QLatin1String("IDDRI"))) break;
            if (n.contains(QLatin1String("HNTGA"))) {
                v = plan.getExistingPhyValueAndMSN(v);
                if (v.isEmpty()) throw SaveStop{row, c};
                break;
            }
            if (!plan.validDestNumber(v, n, false)) throw SaveStop{row, c};
            v = plan.getExistingPhysicalValue(v);
            break;
        case 14:
            if (n.startsWith(QLatin1String("LC"))) v = v.left(2) + v.right(2);
            break;
        case 15: {
            const int dec = s.sysModel.chargeDecimals;
            const QString whole = v.section(s.pbxDecimalSep, 0, 0);
            const QString frac = v.section(s.pbxDecimalSep, 1).leftJustified(dec, QLatin1Char('0'), true);
            return QVariant(qint64(whole.toLongLong() * std::pow(10.0, dec) + frac.toLongLong()));
        }
        case 17:
            if (s.sysModel.country.timeFormat == 1) v.remove(QLatin1Char(':'));
            break;
        default:
            break;
        }
    }
    const bool teiFix = n.mid(3) == QLatin1String("TEIFIX");
    if (teiFix) {
        const QString mode = c > 0 ? g.text(row, c - 1) : QString();
        const auto modeValue = c > 0 ? s.valueLists.list(g.looks.at(c - 1).listItem).valueOfText(mode) : std::nullopt;
        return (modeValue && *modeValue == 0) ? QVariant(v) : QVariant(255);
    }
    if (n.contains(QLatin1String("MWLPN")) && !v.isEmpty())
        return QStringLiteral("E%1").arg((v.left(2).toInt() - 1) * 2 + v.right(1).toInt() - 1);
    if (n == QLatin1String("TLNLOC_PKF") && tag == QLatin1String("T11Lines")) return v.toInt() - 24;
    if (n == QLatin1String("PRLNUM_PKF") && tag == QLatin1String("E1Card")) return v.toInt() + 24;
    return QVariant(v);
}

// The two ISDN extension card tables share four physical ports; the
// settings of a shared port are kept equal in both tables.
struct IsdnTable {
    const char* table;
    const char* prefix;
};
constexpr IsdnTable IsdnCards[] = {{"ISDN_RZ462", "ISD"}, {"ISDN_RZ468", "IS2"}};

// The columns that belong to one card's port alone and are never copied.
bool ownPortSetting(const QString& rest) {
    static const QStringList names{"PORT_PKF", "MSN", "PT", "L1AM", "CONF", "TEIMOD", "EPT", "DLM", "TEIFIX"};
    return names.contains(rest);
}

// Whether a save of table by the form tag copies the shared ports into the
// other card's table: the number and outgoing-group forms do, the line forms
// (whose settings are all the card's own) do not.
bool mirrorsIsdnPorts(const QString& table, const QString& tag) {
    if (tag.contains(QLatin1String("Line"))) return false;
    if (!tag.contains(QLatin1String("RZ462")) && !tag.contains(QLatin1String("RZ468"))) return false;
    return table.compare(QLatin1String(IsdnCards[0].table), Qt::CaseInsensitive) == 0 ||
           table.compare(QLatin1String(IsdnCards[1].table), Qt::CaseInsensitive) == 0;
}

// The port of each slot of the numbering plan that exactly one row of an
// ISDN table occupies; a slot two rows claim pairs with nothing.
QHash<QString, QVariant> portsBySlot(sysmodel::NumberPlan& plan, const Rows& rows, int portColumn, const QString& prefix) {
    QHash<QString, QVariant> ports;
    QSet<QString> shared;
    for (const QVariantList& r : rows.rows) {
        const QVariant& port = r.at(portColumn);
        const QString slot = plan.getENPRowValue(prefix + QLatin1String("NUM"), port.toString());
        if (slot.isEmpty() || shared.contains(slot)) continue;
        if (ports.contains(slot)) {
            ports.remove(slot);
            shared.insert(slot);
            continue;
        }
        ports.insert(slot, port);
    }
    return ports;
}

// Copies the shared columns of every shared port from the saved ISDN table
// into the other one, in the caller's transaction. Two ports are the same
// port when the numbering plan puts them on the same slot, so a value never
// reaches a port of the other card that is not the one it was set for.
void mirrorIsdnPorts(core::Session& s, sysmodel::NumberPlan& plan, Database& db, const QString& table) {
    if (s.site.country == 0 && s.site.version == 0) return;
    const bool first = table.compare(QLatin1String(IsdnCards[0].table), Qt::CaseInsensitive) == 0;
    const IsdnTable& from = IsdnCards[first ? 0 : 1];
    const IsdnTable& to = IsdnCards[first ? 1 : 0];
    const QString fromPrefix = QLatin1String(from.prefix), toPrefix = QLatin1String(to.prefix);
    const QString fromKey = fromPrefix + QLatin1String("PORT_PKF"), toKey = toPrefix + QLatin1String("PORT_PKF");
    const Rows source = db.query(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(quoted(from.table), quoted(fromKey)));
    const Rows target = db.query(QStringLiteral("SELECT %1 FROM %2").arg(quoted(toKey), quoted(to.table)));
    const int sourcePort = source.column(fromKey);
    if (sourcePort < 0 || target.columns.isEmpty())
        throw Error(err::ItemNotFound, QStringLiteral("Item not found in this collection (%1)").arg(fromKey));
    QSet<QString> targetColumns;
    for (const ColumnInfo& ci : db.columns(QLatin1String(to.table))) targetColumns.insert(ci.name.toUpper());
    QStringList sets;
    QList<int> copied;
    for (int c = 0; c < source.columns.size(); ++c) {
        const QString& name = source.columns.at(c);
        const QString rest = name.mid(3);
        if (!name.startsWith(fromPrefix, Qt::CaseInsensitive) || ownPortSetting(rest.toUpper())) continue;
        const QString counterpart = toPrefix + rest;
        if (!targetColumns.contains(counterpart.toUpper()))
            throw Error(err::ItemNotFound, QStringLiteral("Item not found in this collection (%1)").arg(counterpart));
        sets << quoted(counterpart) + QStringLiteral(" = ?");
        copied << c;
    }
    if (copied.isEmpty()) return;
    const QHash<QString, QVariant> targetPorts = portsBySlot(plan, target, 0, toPrefix);
    const QHash<QString, QVariant> sourcePorts = portsBySlot(plan, source, sourcePort, fromPrefix);
    const QString update = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                               .arg(quoted(to.table), sets.join(QLatin1String(", ")), quoted(toKey));
    for (const QVariantList& r : source.rows) {
        const QString slot = plan.getENPRowValue(fromPrefix + QLatin1String("NUM"), r.at(sourcePort).toString());
        if (!targetPorts.contains(slot) || sourcePorts.value(slot) != r.at(sourcePort)) continue;
        QVariantList params;
        for (int c : copied) params << r.at(c);
        params << targetPorts.value(slot);
        db.exec(update, params);
    }
}

}  // namespace

bool saveTemplateRows(core::Session& s, TemplateGrid& grid, const QString& table, const QString& tag) {
    Database& db = *s.siteDB;
    sysmodel::NumberPlan plan(s);
    const QString keyField = grid.cells.columns.value(0).name;
    QSet<int> changedColumns;
    QList<std::tuple<int, int, QVariant>> written;  // row, column, stored value
    if (!checkValidRowEntry(s, grid, tag)) return false;
    db.transaction();
    try {
        QSet<QString> keys;
        for (const QVariantList& r : db.query(QStringLiteral("SELECT %1 FROM %2").arg(quoted(keyField), quoted(table))).rows)
            keys.insert(r.at(0).toString());
        for (int row = 0; row < grid.rowCount(); ++row) {
            if (!keys.contains(grid.rowKeys.at(row).toString())) {
                s.prompts.message(core::Msg(s.lang).warning().text(2541).cr().text(2542).title(2396).build());
                throw SaveStop{row, 0};
            }
            QStringList sets;
            QVariantList params;
            for (int c = 1; c < grid.columnCount(); ++c) {
                if (!grid.isChanged(row, c)) continue;
                std::optional<QVariant> v = storedForm(s, plan, grid, row, c, tag);
                if (!v) continue;
                // An empty text leaves an empty field empty the way it was stored (NULL or "").
                if (v->toString().isEmpty())
                    v = grid.stored.at(row).at(c).toString().isEmpty() ? grid.stored.at(row).at(c) : QVariant(QString(""));
                sets << quoted(grid.cells.columns.at(c).name) + QStringLiteral(" = ?");
                params << *v;
                changedColumns.insert(c);
                written.append({row, c, *v});
            }
            if (sets.isEmpty()) continue;
            params << grid.rowKeys.at(row);
            db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(quoted(table), sets.join(QLatin1String(", ")),
                                                                       quoted(keyField)),
                    params);
        }
        if (!changedColumns.isEmpty() && mirrorsIsdnPorts(table, tag)) mirrorIsdnPorts(s, plan, db, table);
        db.commit();
    } catch (const SaveStop& stop) {
        db.rollback();
        grid.cells.currentRow = stop.row;
        grid.cells.currentColumn = stop.column;
        return false;
    } catch (...) {
        const Error e = core::currentError(std::current_exception());
        if (db.inTransaction()) db.rollback();
        s.log.logError(e, tag + QStringLiteral(" - SaveDataTempA"), false);
        throw e;
    }
    bool leadingDigits = false;
    for (int c : changedColumns) {
        plan.initialisePhysical(grid.cells.columns.at(c).name, false);
        plan.initialiseJacks(grid.cells.columns.at(c).name, false);
        leadingDigits = leadingDigits || grid.cells.columns.at(c).name == QLatin1String("FLXFEAT");
    }
    // New leading digits change the display number of every number that uses them.
    if (leadingDigits) plan.initialisePhysical();
    for (const auto& [row, c, value] : written) grid.stored[row][c] = value;
    grid.loaded = grid.cells.rows;
    return true;
}

bool writeFormDataToKELB(core::Session& s, Recordset& rs, bool silent) {
    bool written = true;
    int told = 2630;
    if (s.onLine && s.interactiveMode && s.transferRunner) {
        written = s.transferRunner->run(core::TransferOpCode::OpWriteForm, &rs);
        told = 2629;
    } else {
        s.transfer.ok = true;
    }
    s.markSiteEdited();
    if (!silent && written) s.prompts.message(core::Msg(s.lang).information().text(told).title(2599).build());
    return written;
}

}  // namespace wxa::forms

namespace wxa::forms {

int pasteRow(core::Session& s, TemplateGrid& grid, int from, int to, int first, const QString& tag) {
    if (from < 0 || from >= grid.rowCount()) return 0;
    int changed = 0;
    for (int row = 0; row < grid.rowCount(); ++row) {
        if (row == from || (to >= 0 && row != to)) continue;
        for (int c = qMax(first, 1); c < grid.columnCount(); ++c) {
            if (grid.looks.at(c).keyType == 11 || !grid.isEditable(from, c)) continue;
            const QString text = grid.text(from, c);
            if (text == grid.text(row, c)) continue;
            // A refused paste has shown its message; the cell keeps its value.
            if (editCell(s, grid, row, c, text, tag)) ++changed;
        }
    }
    return changed;
}

int firstPasteColumn(const TemplateGrid& grid) {
    return grid.columnCount() > 2 && grid.cells.columns.at(2).name.contains(QLatin1String("NAM")) ? 3 : 2;
}

}  // namespace wxa::forms
