/*
 * Holds the cell-edit rules of the template grids. typedKey filters each key typed into a cell,
 * and editCell checks and applies a finished text. Both follow the column's look: style 1 is a
 * check box taking "0" or "1", style 2 takes only texts in its list, style 3 takes the session's
 * on or off letter, and any other style is free text. Free text is capped by typedLimit or dataLen
 * and filtered by the key class from keyClass. editCell runs the field's validation against the
 * grid's cells, restores the rows when it refuses, and after a trunk-group box changes it adjusts
 * the other group boxes of that row.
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

Message tooLongMessage(core::Session& s, const QString& field, const QString& where, int limit) {
    // The message gives the column name, then " - " and `where` only when `where` is not empty, a
    // line break, a text and the limit.
    return core::Msg(s.lang)
        .warning()
        .plain(core::getColName(s, field) + (where.isEmpty() ? QString() : QStringLiteral(" - ") + where))
        .cr()
        .text(3970)
        .plain(QString::number(limit))
        .title(2379)
        .build();
}

void tellTooLong(core::Session& s, const QString& field, const QString& where, int limit) {
    s.prompts.message(tooLongMessage(s, field, where, limit));
}

// A result of 0 means there is no override, and callers fall back to the column's dataLen.
int typedLimit(const core::Session& s, const TemplateGrid& grid, int row, int column) {
    const QString& n = grid.cells.columns.at(column).name;
    if (n == QLatin1String("ISDNUM") || n == QLatin1String("IS2NUM") || n == QLatin1String("ISNNUM")) return 3;
    // The row's first cell is read as a number; text that is not a number gives 0.
    if (n == QLatin1String("FLXFEAT") && s.flexNumSets.inFlexNumCollection(core::FlexSetTwoDigit, grid.text(row, 0).toLongLong()))
        return 2;
    return 0;
}

namespace {
// A trunk-group check box: <prefix>GRP, the two-digit group, one character.
// The extension-group and station-group boxes allow several ticks.
const QRegularExpression& groupBoxName() {
    // Built once and reused. For a name such as ABCGRP05X the captures are ABCGRP, 05 and X.
    static const QRegularExpression re(QStringLiteral("^(.*GRP)(\\d\\d)(.)$"));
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
        // Only other check-box columns (style 1) are touched. They are set to "0" directly,
        // without the field validation.
        if (c == column || grid.looks.at(c).style != 1) continue;
        const QRegularExpressionMatch o = groupBoxName().match(grid.cells.columns.at(c).name);
        if (o.hasMatch() && o.captured(1) == m.captured(1) && o.captured(3) == m.captured(3))
            grid.cells.rows[row][c] = QStringLiteral("0");
    }
}

// A line belongs to at least one trunk group: clearing its last box ticks
// group 1 again (group 8 on a PRI line) and says so.
void keepOneGroup(core::Session& s, TemplateGrid& grid, int row, int column) {
    const QString field = grid.cells.columns.at(column).name;
    if (field.contains(QLatin1String("EXTGRP")) || field.contains(QLatin1String("PSTEGN"))) return;
    const QRegularExpressionMatch m = groupBoxName().match(field);
    if (!m.hasMatch()) return;
    // The group number comes from the two digits, so "05" gives 5.
    QHash<int, int> boxes;  // group -> column
    for (int c = 0; c < grid.columnCount(); ++c) {
        if (grid.looks.at(c).style != 1) continue;
        const QRegularExpressionMatch o = groupBoxName().match(grid.cells.columns.at(c).name);
        if (!o.hasMatch() || o.captured(1) != m.captured(1) || o.captured(3) != m.captured(3)) continue;
        // Any box of the same set still ticked in this row ends the check. The box just cleared
        // already reads "0", because editCell writes it first.
        if (grid.text(row, c) == QLatin1String("1")) return;
        boxes.insert(o.captured(2).toInt(), c);
    }
    const bool pri = field.startsWith(QLatin1String("PRL"));
    // A field starting with PRL picks group 8 when that box exists, otherwise group 1. If the
    // chosen group has no box, the row is left with none ticked and nothing is said.
    const int group = pri && boxes.contains(8) ? 8 : 1;
    if (!boxes.contains(group)) return;
    grid.cells.rows[row][boxes.value(group)] = QStringLiteral("1");
    s.prompts.message(core::Msg(s.lang)
                          .warning()
                          .text(406)
                          .plain(grid.text(row, 0))
                          .text(2585)
                          .cr()
                          .cr()
                          .text(group == 8 ? 2586 : 2587)
                          .title(2588)
                          .build());
    s.prompts.beep();
}

}  // namespace

int keyClass(const core::Session& s, const TemplateGrid& grid, int row, int column) {
    const bool digitsOnly = grid.cells.columns.at(column).name == QLatin1String("FLXFEAT") &&
                            s.flexNumSets.inFlexNumCollection(core::FlexSetDigitsOnly, grid.text(row, 0).toLongLong());
    // FLXFEAT cells of a row whose number is in the digits-only set use class 1; every other cell
    // uses its column's keyType.
    return digitsOnly ? 1 : grid.looks.at(column).keyType;
}

// Returns the text to put in for the key, or nullopt when the key is refused.
std::optional<QString> typedKey(core::Session& s, const TemplateGrid& grid, int row, int column, const QString& before,
                                QChar key) {
    const ColumnLook& look = grid.looks.at(column);
    const QString on(s.onLetter), off(s.offLetter);
    switch (look.style) {
    case 2:
        return QString(key);
    case 3:
        // Space flips the cell between the on and off letters. A key equal to either letter once
        // upper-cased is taken upper-cased; any other key beeps.
        if (key == QLatin1Char(' ')) return grid.text(row, column) == on ? off : on;
        if (QString(key).toUpper() == on || QString(key).toUpper() == off) return QString(key).toUpper();
        s.prompts.beep();
        return std::nullopt;
    default: {
        char16_t code = key.unicode();
        if (!cells::charClassesOf(s).validKeyAscii(code, keyClass(s, grid, row, column))) {
            s.prompts.beep();
            return std::nullopt;
        }
        const int typed = typedLimit(s, grid, row, column);
        const int limit = typed > 0 ? typed : look.dataLen;
        // `before` is the text ahead of this key. With a limit of 3 and "123" already typed, a
        // fourth key beeps.
        if (limit > 0 && before.size() >= limit) {
            s.prompts.beep();
            return std::nullopt;
        }
        return QString(QChar(code));
    }
    }
}

bool editCell(core::Session& s, TemplateGrid& grid, int row, int column, QString text, const QString& tag) {
    // Returns true when the text is applied or nothing needs to change, and false when the edit is
    // refused.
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
            // A letter matching in either case is stored in the session's own form of that letter.
            if (text.compare(QString(s.onLetter), Qt::CaseInsensitive) == 0) text = s.onLetter;
            else if (text.compare(QString(s.offLetter), Qt::CaseInsensitive) == 0) text = s.offLetter;
            else {
                s.prompts.beep();
                return false;
            }
            break;
        default: {
            // A text left as it was is no edit: what the PBX gave stays, checked or not.
            if (text == grid.text(row, column)) return true;
            const int typed = typedLimit(s, grid, row, column);
            const int limit = typed > 0 ? typed : look.dataLen;
            // An over-long text is refused with a message naming the field and the row's first
            // cell.
            if (limit > 0 && text.size() > limit) {
                tellTooLong(s, field, grid.text(row, 0), limit);
                return false;
            }
            if (!cells::filterCellText(s, text, keyClass(s, grid, row, column), false)) return false;
            break;
        }
        }
        // After normalisation, a text equal to the cell ends here with success, without validation
        // or group handling.
        if (text == grid.text(row, column)) return true;
        // validCellData reads the position and the new text from grid.cells. It may change rows,
        // so a copy taken first is put back when it refuses.
        grid.cells.currentRow = row;
        grid.cells.currentColumn = column;
        grid.cells.edit = text;
        const QList<QStringList> before = grid.cells.rows;
        if (!cells::validCellData(s, grid.cells, field)) {
            grid.cells.rows = before;
            return false;
        }
        // The stored text is the edit text as left by the validation, which may differ from
        // `text`.
        grid.cells.rows[row][column] = grid.cells.edit;
        // Ticking a box clears the other groups of the row, and clearing one may tick a default
        // group again.
        if (look.style == 1 && grid.cells.edit == QLatin1String("1")) clearOtherGroups(grid, row, column);
        if (look.style == 1 && grid.cells.edit == QLatin1String("0")) keepOneGroup(s, grid, row, column);
        return true;
    } catch (...) {
        // Any exception is logged under the form's tag and the edit is refused.
        s.log.logError(core::currentError(std::current_exception()), tag + QStringLiteral(" - DataTable1_UpdateCell"), true);
        return false;
    }
}

}  // namespace wxa::forms
