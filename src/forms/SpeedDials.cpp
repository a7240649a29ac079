/*
 * Imports the speed-dial list of a grid from a text or CSV file and exports it back to one. Each
 * line holds an index, a name and a number, separated by commas, with the name and number
 * optionally in double quotes. parseSpeedDialLine reads one line and parseSpeedDials the whole
 * text. loadFileSpeedDials fits the result into grid rows by the index in column 0, after asking
 * before entries are emptied, and reportSpeedDialImport then lists skipped lines and altered
 * values. exportSpeedDial writes the first three columns under a heading line that the import
 * skips.
 */
#include "SpeedDials.h"

#include "GridPrint.h"
#include "PrintOutput.h"
#include "TemplateGrid.h"
#include "cells/CharClasses.h"
#include "core/ErrorLog.h"
#include "core/FieldWords.h"
#include "core/Messages.h"
#include "core/Session.h"
#include "platform/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <tuple>

namespace wxa::forms {

namespace {

// A name keeps at most 10 characters and a number at most 24; a valid index runs from 0 to 499.
constexpr int NameLength = 10;
constexpr int NumberLength = 24;
constexpr int Entries = 500;
const QString FileFilter = QStringLiteral("Text Files (*.txt);;Comma Delimited Files (*.csv)");

// A quoted value from position at (the opening quote): its text, and the
// position after the closing quote; nothing without a closing quote.
std::optional<std::pair<QString, qsizetype>> quotedValue(const QString& line, qsizetype at) {
    QString v;
    // Example: for the text "A ""B""", followed by a comma, with at 0, the value is A "B" and the
    // returned position is 9, the comma after the closing quote.
    for (qsizetype i = at + 1; i < line.size(); ++i) {
        if (line.at(i) != QLatin1Char('"')) {
            v += line.at(i);
        } else if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
            v += QLatin1Char('"');  // a doubled quote
            ++i;
        } else {
            return std::pair{v, i + 1};
        }
    }
    return std::nullopt;
}

// Every line left out, and every value the list could not take as the file
// holds it (too long, or with characters its field does not take), in one
// message: nothing the file holds is lost without a word.
void reportSpeedDialImport(core::Session& s, const SpeedDialFile& f) {
    constexpr int Shown = 20;  // lines named; the rest are counted
    core::Msg m(s.lang);
    m.information().title(2635);
    bool any = false;
    if (!f.ignoredLines.isEmpty()) {
        QStringList numbers;
        // At most 20 line numbers are named, and "..." marks that more follow; the full count
        // leads the message.
        for (int i = 0; i < f.ignoredLines.size() && i < Shown; ++i) numbers << QString::number(f.ignoredLines.at(i));
        if (f.ignoredLines.size() > Shown) numbers << QStringLiteral("...");
        m.plain(QString::number(f.ignoredLines.size())).text(3930).cr().text(3911).plain(numbers.join(QStringLiteral(", ")));
        any = true;
    }
    int altered = 0;
    for (const SpeedDialEntry& e : f.entries) {
        const QList<std::tuple<QString, QString, QString>> values{{QStringLiteral("SPDNAM"), e.nameInFile, e.name},
                                                                  {QStringLiteral("SPDDIG"), e.numberInFile, e.number}};
        for (const auto& [field, read, taken] : values) {
            // Compares the raw file text with what the entry keeps after truncation and filtering,
            // so only values that changed are listed.
            if (read == taken) continue;
            if (altered == 0) {
                if (any) m.cr().cr();
                m.text(3910);
            }
            if (++altered <= Shown)
                m.cr().text(3912).plain(QStringLiteral("%1, %2: \"%3\" ").arg(e.line).arg(core::getColName(s, field), read))
                    .text(3913)
                    .plain(QStringLiteral(" \"%1\"").arg(taken));
        }
    }
    if (altered > Shown) m.cr().plain(QString::number(altered - Shown)).text(3914);
    // Nothing is shown when every line was read and every value was taken as written.
    if (any || altered > 0) s.prompts.message(m.build());
}

}  // namespace

std::optional<SpeedDialEntry> parseSpeedDialLine(core::Session& s, const QString& line) {
    const qsizetype comma = line.indexOf(QLatin1Char(','));
    // A line needs a comma after the index, and the index must be a whole number from 0 to 499;
    // spaces around it are allowed.
    if (line.isEmpty() || comma < 0) return std::nullopt;
    bool ok = false;
    const int index = line.left(comma).trimmed().toInt(&ok);
    if (!ok || index < 0 || index >= Entries) return std::nullopt;
    SpeedDialEntry e;
    e.index = index;
    qsizetype rest;
    if (line.mid(comma + 1).startsWith(QLatin1Char('"'))) {
        const auto q = quotedValue(line, comma + 1);
        if (!q || q->second >= line.size()) return std::nullopt;  // no closing quote, or nothing after it
        e.name = q->first;
        // One character after the closing quote is skipped as the separator, whatever it is. In
        // 7,"Bob",555 the closing quote is at 6, position 7 is skipped and the number starts at 8.
        rest = q->second + 1;  // the separator after the closing quote
    } else {
        // An unquoted name runs to the next comma, so it cannot hold one; 7,Bob,555 gives the name
        // "Bob" and the number "555".
        const qsizetype next = line.indexOf(QLatin1Char(','), comma + 1);
        if (next < 0) return std::nullopt;
        e.name = line.mid(comma + 1, next - comma - 1);
        rest = next + 1;
    }
    // The number is everything after the separator, commas included. A quoted number loses its
    // quotes, while one without a closing quote stays as written.
    e.number = line.mid(rest);
    if (e.number.startsWith(QLatin1Char('"')))
        if (const auto q = quotedValue(e.number, 0)) e.number = q->first;
    // The file's text is kept from before truncating and filtering so that the report can show
    // both.
    e.nameInFile = e.name;
    e.numberInFile = e.number;
    e.name.truncate(NameLength);
    e.number.truncate(NumberLength);
    cells::filterCellText(s, e.name, 2, true);
    cells::filterCellText(s, e.number, 3, true);
    return e;
}

SpeedDialFile parseSpeedDials(core::Session& s, const QString& text) {
    SpeedDialFile f;
    QString all = text;
    // CRLF and a lone CR both become LF, so files with any line ending split the same way.
    all.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = all.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        // Blank lines are skipped without a report; line numbers stay 1-based positions in the
        // file.
        if (line.isEmpty()) continue;
        if (auto e = parseSpeedDialLine(s, line)) {
            e->line = int(i + 1);
            f.entries.append(*e);
        } else if (i > 0) {  // the heading line the export writes is no entry, and no fault either
            f.ignoredLines.append(int(i + 1));
        }
    }
    return f;
}

bool loadFileSpeedDials(core::Session& s, TemplateGrid& grid) {
    return core::logged(s.log, QStringLiteral("LoadFileSpeedDials"), [&] {
        QString path;
        // The file dialog returns after a name that is not an existing file, until the user picks
        // one or cancels.
        for (;;) {
            const std::optional<QString> chosen =
                s.prompts.file({false, s.text(2401), s.paths.dataDir, QStringLiteral("Speed Dials.txt"), FileFilter});
            if (!chosen) return false;  // cancelled
            if (QFileInfo(*chosen).isFile()) {
                path = *chosen;
                break;
            }
            s.prompts.message(core::Msg(s.lang).warning().text(2403).title(2402).build());
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            // The file and why, not an error of the program.
            s.prompts.message(core::Msg(s.lang)
                                  .warning()
                                  .text(3729)
                                  .plain(QDir::toNativeSeparators(path) + QStringLiteral(": ") + file.errorString())
                                  .title(2635)
                                  .build());
            return false;
        }
        const QByteArray bytes = file.readAll();
        // An empty file returns false without a message, and the grid stays as it was.
        if (bytes.isEmpty()) return false;
        BusyPointer busy(s.prompts);
        // The whole file is read before the list changes.
        const SpeedDialFile f = parseSpeedDials(s, QString::fromUtf8(bytes));
        if (f.entries.isEmpty()) {
            s.prompts.message(core::Msg(s.lang).warning().text(2634).title(2635).build());
            return false;
        }
        const int nameColumn = 1, numberColumn = 2;
        // The grid needs the index, name and number columns; without them nothing changes.
        if (grid.columnCount() <= numberColumn) return false;
        QHash<int, int> rowOfIndex;
        for (int r = 0; r < grid.rowCount(); ++r) {
            bool ok = false;
            const int index = grid.text(r, 0).toInt(&ok);
            // Rows whose column 0 is not an index from 0 to 499 take no part. If two rows share an
            // index, the later row is the one filled.
            if (ok && index >= 0 && index < Entries) rowOfIndex.insert(index, r);
        }
        // The file replaces the whole list: the entries it does not hold are
        // emptied, which the user agrees to first.
        QSet<int> inFile;
        for (const SpeedDialEntry& e : f.entries) inFile.insert(e.index);
        int emptied = 0;
        // Only rows that would lose data are counted: a row missing from the file whose name and
        // number are both empty is not counted.
        for (auto it = rowOfIndex.cbegin(); it != rowOfIndex.cend(); ++it)
            if (!inFile.contains(it.key()) && !(grid.text(*it, nameColumn).isEmpty() && grid.text(*it, numberColumn).isEmpty())) ++emptied;
        // Any answer but Yes returns false before any cell has changed.
        if (emptied > 0 && s.prompts.message(core::Msg(s.lang)
                                                 .question()
                                                 .plain(QString::number(emptied))
                                                 .text(3726)
                                                 .cr()
                                                 .cr()
                                                 .text(3727)
                                                 .title(2635)
                                                 .build()) != Answer::Yes)
            return false;
        // Every indexed row is cleared first and then refilled from the file, so an index the file
        // lacks ends up empty.
        for (const int r : rowOfIndex) {
            grid.cells.rows[r][nameColumn].clear();
            grid.cells.rows[r][numberColumn].clear();
        }
        for (const SpeedDialEntry& e : f.entries) {
            const auto it = rowOfIndex.constFind(e.index);
            // An entry whose index no row holds is dropped without a report, and a later file line
            // with the same index overwrites an earlier one.
            if (it == rowOfIndex.cend()) continue;
            grid.cells.rows[*it][nameColumn] = e.name;
            grid.cells.rows[*it][numberColumn] = e.number;
        }
        reportSpeedDialImport(s, f);
        // True makes specialAction mark the grid changed.
        return true;
    });
}

void exportSpeedDial(core::Session& s, const TemplateGrid& grid) {
    BusyPointer busy(s.prompts);
    core::handled(s.log, QStringLiteral("ExportSpeedDial"), [&] {
        std::optional<QString> path;
        // The save dialog comes back while it returns an empty name; cancelling ends the export.
        do {
            path = s.prompts.file({true, s.text(2392), s.paths.dataDir, QStringLiteral("Speed Dials"), FileFilter});
            if (!path) return;  // cancelled
        } while (path->isEmpty());
        // An existing file is replaced only after a Yes.
        if (QFileInfo::exists(*path) &&
            s.prompts.message(core::Msg(s.lang).question().text(2508).title(2509).build()) != Answer::Yes)
            return;
        GridSnapshot g;
        QList<int> columns;
        // Only the first three columns are written, in grid order, and line breaks in headings
        // become spaces so each heading stays on one line.
        for (int c = 0; c < grid.columnCount() && c < 3; ++c) {
            columns << c;
            g.headings << QString(grid.looks.value(c).heading).replace(QLatin1Char('\n'), QLatin1Char(' '));
        }
        for (int r = 0; r < grid.rowCount(); ++r) {
            QStringList row;
            for (int c : columns) row << grid.text(r, c);
            g.rows << row;
        }
        try {
            // exportKindOf picks the output kind from the path. A write error is caught and shown
            // as a file that was not written, not as a program error.
            exportGrid(g, *path, exportKindOf(*path));
        } catch (const Error& e) {
            tellNotWritten(s, e, *path, s.text(2392));
        }
    });
}

}  // namespace wxa::forms
