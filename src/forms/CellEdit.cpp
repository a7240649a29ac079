#include "TemplateGrid.h"

#include "GridRules.h"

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

using namespace rules;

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

}  // namespace wxa::forms
