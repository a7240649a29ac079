#include "SpeedDials.h"

#include "GridPrint.h"
#include "TemplateGrid.h"
#include "cells/CharClasses.h"
#include "core/ErrorLog.h"
#include "core/Messages.h"
#include "core/Session.h"
#include "platform/Error.h"

#include <QFile>
#include <QFileInfo>

namespace wxa::forms {

namespace {

constexpr int NameLength = 10;
constexpr int NumberLength = 24;
constexpr int Entries = 500;
const QString FileFilter = QStringLiteral("Text Files (*.txt);;Comma Delimited Files (*.csv)");

// A quoted value from position at (the opening quote): its text, and the
// position after the closing quote; nothing without a closing quote.
std::optional<std::pair<QString, qsizetype>> quotedValue(const QString& line, qsizetype at) {
    QString v;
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

}  // namespace

std::optional<SpeedDialEntry> parseSpeedDialLine(core::Session& s, const QString& line) {
    const qsizetype comma = line.indexOf(QLatin1Char(','));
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
        rest = q->second + 1;  // the separator after the closing quote
    } else {
        const qsizetype next = line.indexOf(QLatin1Char(','), comma + 1);
        if (next < 0) return std::nullopt;
        e.name = line.mid(comma + 1, next - comma - 1);
        rest = next + 1;
    }
    e.number = line.mid(rest);
    if (e.number.startsWith(QLatin1Char('"')))
        if (const auto q = quotedValue(e.number, 0)) e.number = q->first;
    e.name.truncate(NameLength);
    e.number.truncate(NumberLength);
    cells::filterCellText(s, e.name, 2, true);
    cells::filterCellText(s, e.number, 3, true);
    return e;
}

SpeedDialFile parseSpeedDials(core::Session& s, const QString& text) {
    SpeedDialFile f;
    QString all = text;
    all.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = all.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (line.isEmpty()) continue;
        if (auto e = parseSpeedDialLine(s, line)) f.entries.append(*e);
        // The heading line the export writes is no entry, and no fault either.
        else if (i > 0) ++f.ignored;
    }
    return f;
}

bool loadFileSpeedDials(core::Session& s, TemplateGrid& grid) {
    return core::logged(s.log, QStringLiteral("LoadFileSpeedDials"), [&] {
        QString path;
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
        if (!file.open(QIODevice::ReadOnly))
            throw Error(err::PathAccess, QStringLiteral("Path/File access error (%1: %2)").arg(path, file.errorString()));
        const QByteArray bytes = file.readAll();
        if (bytes.isEmpty()) return false;
        BusyPointer busy(s.prompts);
        // The whole file is read before the list changes.
        const SpeedDialFile f = parseSpeedDials(s, QString::fromUtf8(bytes));
        if (f.entries.isEmpty()) {
            s.prompts.message(core::Msg(s.lang).warning().text(2634).title(2635).build());
            return false;
        }
        const int nameColumn = 1, numberColumn = 2;
        if (grid.columnCount() <= numberColumn) return false;
        QHash<int, int> rowOfIndex;
        for (int r = 0; r < grid.rowCount(); ++r) {
            bool ok = false;
            const int index = grid.text(r, 0).toInt(&ok);
            if (!ok || index < 0 || index >= Entries) continue;
            rowOfIndex.insert(index, r);
            grid.cells.rows[r][nameColumn].clear();
            grid.cells.rows[r][numberColumn].clear();
        }
        for (const SpeedDialEntry& e : f.entries) {
            const auto it = rowOfIndex.constFind(e.index);
            if (it == rowOfIndex.cend()) continue;
            grid.cells.rows[*it][nameColumn] = e.name;
            grid.cells.rows[*it][numberColumn] = e.number;
        }
        if (f.ignored > 0)
            s.prompts.message(core::Msg(s.lang).information().plain(QString::number(f.ignored)).text(3930).title(2635).build());
        return true;
    });
}

void exportSpeedDial(core::Session& s, const TemplateGrid& grid) {
    BusyPointer busy(s.prompts);
    core::handled(s.log, QStringLiteral("ExportSpeedDial"), [&] {
        std::optional<QString> path;
        do {
            path = s.prompts.file({true, s.text(2392), s.paths.dataDir, QStringLiteral("Speed Dials"), FileFilter});
            if (!path) return;  // cancelled
        } while (path->isEmpty());
        if (QFileInfo::exists(*path) &&
            s.prompts.message(core::Msg(s.lang).question().text(2508).title(2509).build()) != Answer::Yes)
            return;
        GridSnapshot g;
        QList<int> columns;
        for (int c = 0; c < grid.columnCount() && c < 3; ++c) {
            columns << c;
            g.headings << QString(grid.looks.value(c).heading).replace(QLatin1Char('\n'), QLatin1Char(' '));
        }
        for (int r = 0; r < grid.rowCount(); ++r) {
            QStringList row;
            for (int c : columns) row << grid.text(r, c);
            g.rows << row;
        }
        exportGrid(g, *path, exportKindOf(*path));
    });
}

}  // namespace wxa::forms
