/*
 * Brings the texts of loaded grids back in line with the system after something outside a cell
 * changed. Number columns are rendered anew from their stored values, display columns after a
 * change of digits, and voice-mail jack uses from given values; edits are also copied between
 * paired ISDN grids, and flexible feature texts are copied back into the system model. Each
 * refresh function reports whether any shown text changed, so its caller knows to redraw. Where a
 * new text is a rendering rather than an edit, the loaded copy takes it as well, keeping loaded
 * and shown texts equal.
 */
#include "TemplateGrid.h"

#include "GridRules.h"
#include "cells/DisplayConversion.h"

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

bool showNumbersAnew(core::Session& s, TemplateGrid& grid) {
    sysmodel::NumberPlan plan(s);
    bool changed = false;
    for (int c = 1; c < grid.columnCount(); ++c) {
        const ColumnLook& look = grid.looks.at(c);
        // Only key types 11 and 12 are rendered anew, and not in check box, list or toggle columns
        // (styles 1 to 3); column 0 is never touched.
        if ((look.keyType != 11 && look.keyType != 12) || (look.style >= 1 && look.style <= 3)) continue;
        const QString& n = grid.cells.columns.at(c).name;
        for (int r = 0; r < grid.rowCount(); ++r) {
            // Cells the user changed, and cells that are blanked, keep their text.
            if (grid.isChanged(r, c) || grid.blankedCells.contains(TemplateGrid::cellKey(r, c))) continue;
            const QVariant& stored = grid.stored.at(r).at(c);
            // A null stored value is rendered as from an empty text.
            const QString shown = shownNumber(s, plan, look.keyType, n, grid.rowKeys.at(r).toString(),
                                              stored.isNull() ? QString() : stored.toString());
            if (shown == grid.text(r, c)) continue;
            grid.cells.rows[r][c] = shown;
            // Writing loaded too keeps a rendered cell equal to its loaded text.
            grid.loaded[r][c] = shown;
            changed = true;
        }
    }
    return changed;
}

bool showNumbersUnderNewDigits(core::Session& s, TemplateGrid& grid) {
    const QList<QStringList> before = grid.cells.rows;
    cells::updateGridDisplayCols(s, grid.cells);
    bool changed = false;
    for (int r = 0; r < grid.rowCount(); ++r)
        for (int c = 0; c < grid.columnCount(); ++c) {
            const quint64 key = TemplateGrid::cellKey(r, c);
            // A blanked cell gets back its text from before the update, so the update never shows
            // through there.
            if (grid.blankedCells.contains(key)) grid.cells.rows[r][c] = before.at(r).at(c);  // never shown
            const QString& now = grid.text(r, c);
            if (now == before.at(r).at(c)) continue;
            changed = true;
            // loaded follows only where the cell still showed its loaded text; an edited cell
            // keeps its older loaded text.
            if (grid.loaded.at(r).at(c) == before.at(r).at(c)) grid.loaded[r][c] = now;
        }
    return changed;
}

bool showVoiceMailJacks(core::Session& s, TemplateGrid& ext, const QList<std::pair<QString, int>>& jackUses) {
    const int use = ext.columnOf(QStringLiteral("EXTXDP"));
    if (use < 0) return false;
    const core::ValueList& list = s.valueLists.list(ext.looks.at(use).listItem);
    bool changed = false;
    for (const auto& [jack, value] : jackUses) {
        const auto text = list.textOfValue(value);
        // A value with no text in the column's list is skipped; only the first row whose port
        // column matches the jack is set, and its stored value along with it.
        for (int r = 0; r < ext.rowCount() && text; ++r) {
            if (ext.text(r, 0) != jack) continue;
            changed = changed || ext.text(r, use) != *text;
            ext.cells.rows[r][use] = *text;
            ext.loaded[r][use] = *text;
            ext.stored[r][use] = value;
            break;
        }
    }
    return changed;
}

bool isdnPartners(const QString& tag, const QString& other) {
    const auto card = [](const QString& t) {
        return (t.contains(QLatin1String("RZ462")) || t.contains(QLatin1String("RZ468"))) && !t.contains(QLatin1String("Line"));
    };
    // Both tags must name an RZ462 or RZ468 card but not a Line grid, must differ, and must agree
    // from their sixth character on.
    return card(tag) && card(other) && tag != other && tag.mid(5) == other.mid(5);
}

bool copyToPartnerIsdnGrid(core::Session& s, const TemplateGrid& edited, int row, int column, TemplateGrid& partner) {
    const QString& name = edited.cells.columns.at(column).name;
    const QString prefix = name.left(3), rest = name.mid(3);
    // A port's own settings are never copied.
    if (ownPortSetting(rest.toUpper())) return false;
    // Column names swap their ISD and IS2 prefix, so ISD followed by a rest in one grid matches
    // IS2 followed by that rest in the other; any other prefix has no partner.
    const QString otherPrefix = prefix == QLatin1String("ISD")   ? QStringLiteral("IS2")
                                : prefix == QLatin1String("IS2") ? QStringLiteral("ISD")
                                                                 : QString();
    const int target = otherPrefix.isEmpty() ? -1 : partner.columnOf(otherPrefix + rest);
    if (target < 0) return false;
    // The same port is the one the numbering plan puts on the same slot.
    sysmodel::NumberPlan plan(s);
    const QString slot = plan.getENPRowValue(prefix + QLatin1String("NUM"), edited.text(row, 0));
    if (slot.isEmpty()) return false;
    int found = -1;
    for (int r = 0; r < partner.rowCount(); ++r)
        if (plan.getENPRowValue(otherPrefix + QLatin1String("NUM"), partner.text(r, 0)) == slot) {
            // Two partner rows on one slot leave the copy undone.
            if (found >= 0) return false;  // two ports on one slot pair with neither
            found = r;
        }
    if (found < 0 || partner.text(found, target) == edited.text(row, column)) return false;
    // Only the shown text is copied; the partner's loaded and stored values stay as they are.
    partner.cells.rows[found][target] = edited.text(row, column);
    return true;
}

void adoptLeadingDigits(core::Session& s, const TemplateGrid& grid) {
    const int feat = grid.columnOf(QStringLiteral("FLXFEAT"));
    if (feat < 0) return;
    for (int r = 0; r < grid.rowCount(); ++r) {
        const int k = grid.rowKeys.at(r).toInt();
        // Row keys 1 to 16 fill flexFeat entries 0 to 15, so the row with key 3 sets flexFeat[2];
        // other keys are ignored.
        if (k >= 1 && k < 17) s.sysModel.flexFeat[static_cast<size_t>(k - 1)] = grid.text(r, feat);
    }
}

}  // namespace wxa::forms
