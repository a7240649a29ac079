/*
 * Checks that the fields of grid rows agree with one another before the rows are accepted.
 * rowFault picks one rule set from the name of the key column (column 0) or from the form's tag,
 * and returns the message number of the first broken rule. checkValidRowEntry runs it over one row
 * or over all rows, shows the first fault as a warning and stops there.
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

// The message of the rule that a row breaks; 0 when it agrees.
int rowFault(const core::Session& s, const TemplateGrid& g, const QString& tag, int row) {
    const QString key = g.cells.columns.value(0).name;
    // A field that the rule needs but the grid lacks throws ItemNotFound instead of passing
    // unchecked; checkValidRowEntry logs that error and rethrows it.
    const auto cell = [&](const QString& field) {
        const int c = g.columnOf(field);
        if (c < 0) throw Error(err::ItemNotFound, QStringLiteral("Item not found in this collection (%1)").arg(field));
        return g.text(row, c);
    };
    if (key == QLatin1String("DSSNUM_PKF")) {
        const QString a = cell(QStringLiteral("DSSJCK"));
        const QString b = cell(QStringLiteral("DSSPJK"));
        // The two jack fields must be filled together, and when filled they may not hold the same
        // value.
        if (a.isEmpty() != b.isEmpty()) return 2877;
        if (!a.isEmpty() && a == b) return 2878;
        return 0;
    }
    if (key == QLatin1String("UCDGN_PKF")) {
        // A group's entry is empty exactly when it uses no time table ("15").
        const QString entry = g.columnCount() > 1 ? g.text(row, 1) : QString();
        const bool unused = listValue(s, g, row, QStringLiteral("UCDGTTN")) == QLatin1String("15");
        // Example: time table "15" with an empty entry passes, while time table "15" with a filled
        // entry fails.
        return unused != entry.isEmpty() ? 2879 : 0;
    }
    if (tag.endsWith(QLatin1String("CallFwd"))) {
        const QString prefix = key.left(3);
        // A row without a forward type needs nothing more. Type "4" needs FWDN filled, and any
        // other type needs FWDE filled.
        if (cell(prefix + QLatin1String("FWDT")).isEmpty()) return 0;
        if (listValue(s, g, row, prefix + QLatin1String("FWDT")) == QLatin1String("4"))
            return cell(prefix + QLatin1String("FWDN")).isEmpty() ? 2880 : 0;
        return cell(prefix + QLatin1String("FWDE")).isEmpty() ? 2881 : 0;
    }
    if (key.contains(QLatin1String("DN_PKF")) && key.contains(QLatin1String("LC"))) {
        // Each time field (T at the sixth character) pairs with its fee field (F there).
        for (int c = 1; c < g.columnCount(); ++c) {
            const QString& n = g.cells.columns.at(c).name;
            // A name of at least eight characters with 'T' at index 5 and a trailing '_' is a time
            // field. For example, "abcdeT1_" pairs with "abcdeF1_", and a missing fee column
            // throws through cell().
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
        // A negative row checks every row from 0. Otherwise only that row is checked, and a row at
        // or past rowCount checks nothing and passes.
        for (int r = row < 0 ? 0 : row; r < (row < 0 ? grid.rowCount() : qMin(row + 1, grid.rowCount())); ++r)
            if (const int message = rowFault(s, grid, tag, r)) {
                s.prompts.message(core::Msg(s.lang).warning().text(message).title(2379).build());
                return false;
            }
        return true;
    } catch (...) {
        const Error e = core::currentError(std::current_exception());
        // The error is logged under "CheckValidRowEntry" and rethrown as Error, so the caller
        // decides how it reaches the user.
        s.log.logError(e, QStringLiteral("CheckValidRowEntry"), false);
        throw e;
    }
}

}  // namespace wxa::forms
