#include "TemplateGrid.h"

#include "GridRules.h"

#include "core/FieldWords.h"
#include "core/Messages.h"
#include "core/Session.h"

namespace wxa::forms {

using namespace rules;

namespace {

// The fields a jack's second port shares with its first.
bool perJackField(const QString& n) {
    static const QStringList names{"EXTLCSR", "EXTXDP", "EXTCVA", "EXTICD", "EXTCDE"};
    return names.contains(n);
}

bool isSecondPort(const QString& key) { return key.contains(QLatin1String("-2")); }

// Why the forwarding of the copied row may not go onto row r: 0 when it may,
// else the message already shown.
bool forwardingRefused(core::Session& s, const TemplateGrid& g, int from, int r, const QString& n) {
    const QString status = listValue(s, g, from, n.left(3) + QLatin1String("FWDS"));
    if (status == QLatin1String("1") && s.site.country != 1) {
        // An operator's jack cannot take this forwarding.
        for (const QString& jack : s.sysModel.operatorJacks) {
            if (jack.isEmpty()) continue;
            const QString text = QStringLiteral("%1-1").arg(leadingNumber(jack), 2, 10, QLatin1Char('0'));
            if (g.text(r, 0) != text) continue;
            s.prompts.message(core::Msg(s.lang).warning().text(408).plain(text).text(2660).cr().text(2661).title(2659).build());
            return true;
        }
    }
    // The copied row forwards to this row's own number.
    if (g.columnCount() > 5 && !g.text(r, 1).isEmpty() && g.text(r, 1) == g.text(from, 5)) {
        s.prompts.message(core::Msg(s.lang).warning().text(2662).plain(g.text(r, 0)).title(2659).build());
        return true;
    }
    return false;
}

// What the paste question calls a row: a portable station or a DSS console
// on their forms (their key column says which), an extension elsewhere.
int rowWord(const TemplateGrid& grid) {
    const QString key = grid.columnCount() > 0 ? grid.cells.columns.at(0).name : QString();
    if (key.startsWith(QLatin1String("PST"), Qt::CaseInsensitive)) return core::PortableRowWord;
    if (key.startsWith(QLatin1String("DSS"), Qt::CaseInsensitive)) return core::ConsoleRowWord;
    return core::ExtensionRowWord;
}

}  // namespace

int pasteRow(core::Session& s, TemplateGrid& grid, int from, int to, int first, const QString& tag) {
    if (from < 0 || from >= grid.rowCount() || to >= grid.rowCount()) return 0;
    // The row is named by its number (column 1), or by its port (column 0) where it has none;
    // a console by its own number (column 0), never by its jack.
    const int word = rowWord(grid);
    const bool byNumber = word != core::ConsoleRowWord && grid.columnCount() > 1;
    if (!core::confirmPasteRow(s, to < 0, word, byNumber ? grid.text(from, 1) : QString(), grid.text(from, 0)))
        return 0;
    const bool fromSecond = isSecondPort(grid.text(from, 0));
    int changed = 0;
    for (int row = 0; row < grid.rowCount(); ++row) {
        if (row == from || (to >= 0 && row != to)) continue;
        const bool toSecond = isSecondPort(grid.text(row, 0));
        for (int c = qMax(first, 1); c < grid.columnCount(); ++c) {
            const QString& n = grid.cells.columns.at(c).name;
            if (n.contains(QLatin1String("FWDS")) && forwardingRefused(s, grid, from, row, n)) break;
            // A jack's per-jack settings live on its first port.
            if (perJackField(n) && (toSecond || fromSecond)) continue;
            // Each port keeps its number; a cell the user could not edit is not pasted either.
            if (grid.looks.at(c).keyType == 11 || !grid.isEditable(from, c) || !grid.isEditable(row, c)) continue;
            if (isLockedCell(s, grid, row, c, tag)) continue;  // a voice-mail jack keeps its jack use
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
