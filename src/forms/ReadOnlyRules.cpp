/*
 * Decides which cells of a many-row grid are read-only and what the user hears on touching one.
 * isLockedCell finds the column's field name and hands it, with the row's key text from column 0,
 * to lockedByRule. Its rules test that name and often the list values of sibling fields in the
 * same row, and the first rule that matches decides. tellReadOnly explains a voice-mail jack cell
 * with a message and otherwise only beeps.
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

using namespace rules;

namespace {

bool lockedByRule(core::Session& s, const TemplateGrid& g, int row, const QString& n) {
    const QString k = g.text(row, 0);
    const QString prefix = n.left(3);
    // On systems below 2 the ISD fields skip this branch and reach the general rules below;
    // ISDTEIFIX, for one, then still locks through the TEIFIX rule with prefix "ISD".
    if (n.startsWith(QLatin1String("ISD")) && s.site.system >= 2) {
        if (n == QLatin1String("ISDTEIFIX")) return listValue(s, g, row, QStringLiteral("ISDTEIMOD")) == QLatin1String("1");
        if (isdAlwaysShown(n)) return false;
        const int port = leadingNumber(k);
        return port == 1 || port == 2 || port == 7 || port == 8;
    }
    // Locked on rows whose key starts with an even number, e.g. key "4" or "12".
    if (n == QLatin1String("VMPJCK")) return leadingNumber(k) % 2 == 0;
    if (n == QLatin1String("EXTLCSR") || n == QLatin1String("EXTCVA") || n == QLatin1String("EXTICD") ||
        n == QLatin1String("EXTCDE"))
        return k.endsWith(QLatin1Char('2'));
    // A jack wired to voice mail keeps the jack use the voice-mail ports give it.
    if (n == QLatin1String("EXTXDP")) return k.endsWith(QLatin1Char('2')) || !vmPortOnJack(s, k).isEmpty();
    // The mode comes from the field with the same three-letter prefix and "FWDS", so EXTFWDB reads
    // EXTFWDS. Mode "0" or "1" locks the FWDT and FWDC fields.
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
        // In any other mode FWDE locks only when the FWDT type is "4", and FWDN below locks only
        // when it is not, so exactly one of the two is open.
        return listValue(s, g, row, prefix + QLatin1String("FWDT")) == QLatin1String("4");
    }
    if (n.contains(QLatin1String("FWDN")))
        return modeOff || listValue(s, g, row, prefix + QLatin1String("FWDT")) != QLatin1String("4");
    if (n == QLatin1String("EXTFWDF")) return mode == QLatin1String("2");
    if (n == QLatin1String("EXTFWDD")) return mode == QLatin1String("1");
    if (n == QLatin1String("PRLCON") || n == QLatin1String("COLCON")) {
        const int config = s.sysModel.priConfigNo;
        // A configuration outside 0..15 throws; isLockedCell catches it, logs it and treats the
        // cell as locked.
        if (config < 0 || config > 15) throw Error(err::SubscriptOutOfRange, QStringLiteral("PRI configuration %1").arg(config));
        // The key's leading number, zero-padded to two digits (5 becomes "05"), must appear in
        // that configuration's comma-separated list for the cell to stay open.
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

// Any exception from the rules is logged under the tag plus " - LockCellCheck" and leaves the cell
// locked, so a failing rule does not open a cell.
bool isLockedCell(core::Session& s, const TemplateGrid& grid, int row, int column, const QString& tag) {
    try {
        return lockedByRule(s, grid, row, grid.cells.columns.at(column).name);
    } catch (...) {
        s.log.logError(core::currentError(std::current_exception()), tag + QStringLiteral(" - LockCellCheck"), true);
        return true;
    }
}

void tellReadOnly(core::Session& s, const TemplateGrid& grid, int row, int column) {
    // Coordinates outside the grid are ignored, without even a beep.
    if (row < 0 || row >= grid.rowCount() || column < 0 || column >= grid.columnCount()) return;
    const QString& k = grid.text(row, 0);
    // Only EXTXDP gets an explanation, and only when the lock comes from a voice-mail port on the
    // jack rather than from a key ending in '2'. Every other locked cell just beeps.
    if (grid.cells.columns.at(column).name == QLatin1String("EXTXDP") && !k.endsWith(QLatin1Char('2')) &&
        !vmPortOnJack(s, k).isEmpty()) {
        s.prompts.message(core::Msg(s.lang).warning().text(2883).cr().text(2884).title(2885).build());
        return;
    }
    s.prompts.beep();
}

}  // namespace wxa::forms
