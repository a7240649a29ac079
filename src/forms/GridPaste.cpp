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
