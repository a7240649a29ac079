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

using namespace rules;

namespace {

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
        // A value outside the list shows as it is stored; while it is shown so it stays so.
        if (exemptList(n) || v == g.loaded.at(row).value(c)) return std::nullopt;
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
                const QString shown = v;
                v = plan.getExistingPhyValueAndMSN(v);
                if (v.isEmpty()) {
                    // A number without leading digits has been told; one whose owner has gone is told here.
                    if (plan.getFlexPtr(shown))
                        s.prompts.message(core::Msg(s.lang)
                                              .warning()
                                              .text(3971)
                                              .plain(shown)
                                              .cr()
                                              .plain(core::getColName(s, n) + QStringLiteral(" - ") + k)
                                              .title(2599)
                                              .build());
                    throw SaveStop{row, c};
                }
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

// The jack use a save of the voice-mail ports gives the extensions: 0 on
// the first port of every jack a pair left, 1 on every jack a pair uses now
// (a pair's jack is set on its first port, the odd port number).
QList<std::pair<QString, int>> voiceMailJackUses(const TemplateGrid& g) {
    const int jack = g.columnOf(QStringLiteral("VMPJCK"));
    if (jack < 0) return {};
    const auto jackText = [](const QString& j) { return QStringLiteral("%1-1").arg(leadingNumber(j), 2, 10, QLatin1Char('0')); };
    QSet<QString> left, taken;
    for (int r = 0; r < g.rowCount(); ++r) {
        if (g.rowKeys.at(r).toInt() % 2 != 1) continue;
        const QString before = g.stored.at(r).at(jack).toString().trimmed(), now = g.text(r, jack).trimmed();
        if (before == now) continue;
        if (!before.isEmpty()) left.insert(jackText(before));
        if (!now.isEmpty()) taken.insert(jackText(now));
    }
    for (int r = 0; r < g.rowCount(); ++r)  // a jack another pair keeps stays wired
        if (g.rowKeys.at(r).toInt() % 2 == 1 && !g.text(r, jack).trimmed().isEmpty())
            left.remove(jackText(g.text(r, jack).trimmed()));
    QList<std::pair<QString, int>> uses;
    for (const QString& j : left) uses.append({j, 0});
    for (const QString& j : taken) uses.append({j, 1});
    std::sort(uses.begin(), uses.end());
    return uses;
}

}  // namespace

bool saveTemplateRows(core::Session& s, TemplateGrid& grid, const QString& table, const QString& tag) {
    Database& db = *s.siteDB;
    sysmodel::NumberPlan plan(s);
    const QString keyField = grid.cells.columns.value(0).name;
    QSet<int> changedColumns;
    QList<std::tuple<int, int, QVariant>> written;  // row, column, stored value
    QList<std::pair<QString, int>> jackUses;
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
        jackUses = voiceMailJackUses(grid);
        for (const auto& [jack, use] : jackUses)
            db.exec(QStringLiteral("UPDATE Extensions SET EXTXDP = ? WHERE EXTJCK_PKF = ?"), {use, jack});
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
    grid.newLeadingDigits = false;
    grid.jackUses = jackUses;
    for (int c : changedColumns) {
        plan.initialisePhysical(grid.cells.columns.at(c).name, false);
        plan.initialiseJacks(grid.cells.columns.at(c).name, false);
        grid.newLeadingDigits = grid.newLeadingDigits || grid.cells.columns.at(c).name == QLatin1String("FLXFEAT");
    }
    // New leading digits change the display number of every number that uses
    // them. The stored forms stay as the maps hold them, with the numbers
    // other open forms have accepted but not saved yet: a rebuild from the
    // working copy would free those numbers for a second port.
    if (grid.newLeadingDigits) s.sysModel.maps.reloadAllPNtoExtn();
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

bool writeFormOrWarn(core::Session& s, Recordset& rs, bool silent) {
    if (writeFormDataToKELB(s, rs, silent)) return true;
    s.prompts.message(core::Msg(s.lang).warning().text(3987).title(2599).build());
    return false;
}

}  // namespace wxa::forms
