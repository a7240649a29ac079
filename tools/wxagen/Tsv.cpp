/*
 * Reads tab-separated source tables into header names and rows of unescaped cells, and expands
 * compact country/system/version filters into fifteen 0/1 values. Any fault becomes a
 * std::runtime_error that names the file, or the file and line. Tsv::read takes the first
 * non-comment line as the header and checks every later line against its width, so column and cell
 * can look values up by header name. filterColumns and expandFilter produce names and values in
 * the same order, so they pair by index.
 */
#include "Tsv.h"

#include <QFile>
#include <QTextStream>
#include <stdexcept>

namespace wxagen {

namespace {
[[noreturn]] void fail(const QString& where, const QString& what) {
    throw std::runtime_error((where + QStringLiteral(": ") + what).toStdString());
}

// A whole cell of "\N" gives an invalid QVariant (NULL). Any other backslash is dropped and the
// next character kept, so "\\" yields one backslash and "\x" yields "x". A lone backslash at the
// end is kept as is.
QVariant unescape(const QString& cell) {
    if (cell == QLatin1String("\\N")) return QVariant();
    QString out;
    out.reserve(cell.size());
    for (qsizetype i = 0; i < cell.size(); ++i) {
        if (cell[i] == QLatin1Char('\\') && i + 1 < cell.size()) {
            const QChar c = cell[++i];
            if (c == QLatin1Char('t')) out += QLatin1Char('\t');
            else if (c == QLatin1Char('n')) out += QLatin1Char('\n');
            else if (c == QLatin1Char('r')) out += QLatin1Char('\r');
            else out += c;
        } else {
            out += cell[i];
        }
    }
    return out;
}
}  // namespace

Tsv Tsv::read(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) fail(path, QStringLiteral("cannot be read"));
    Tsv t;
    t.path = path;
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    int lineNo = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        ++lineNo;
        // The line counter still advances on skipped lines, so error messages point at the real
        // file line.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        const QStringList cells = line.split(QLatin1Char('\t'));
        if (t.columns.isEmpty()) {
            t.columns = cells;
            continue;
        }
        // A trailing tab adds an empty cell, so "a\tb\t" counts as three cells.
        if (cells.size() != t.columns.size())
            fail(QStringLiteral("%1:%2").arg(path).arg(lineNo),
                 QStringLiteral("%1 cells where the header names %2").arg(cells.size()).arg(t.columns.size()));
        Row row;
        row.line = lineNo;
        for (const QString& c : cells) row.cells.append(unescape(c));
        t.rows.push_back(std::move(row));
    }
    if (t.columns.isEmpty()) fail(path, QStringLiteral("has no header line"));
    return t;
}

int Tsv::column(const QString& name) const { return static_cast<int>(columns.indexOf(name)); }

QVariant Tsv::cell(const Row& row, const QString& name) const {
    const int c = column(name);
    // row.cells.at(c) is in range because read made every row as wide as the header.
    if (c < 0) fail(path, QStringLiteral("has no column %1").arg(name));
    return row.cells.at(c);
}

QStringList filterColumns() {
    QStringList names;
    for (int c = 0; c <= 5; ++c) names.append(QStringLiteral("Country%1").arg(c));
    for (int s = 1; s <= 4; ++s) names.append(QStringLiteral("System%1").arg(s));
    for (int v = 0; v <= 4; ++v) names.append(QStringLiteral("Version%1").arg(v));
    return names;
}

std::vector<int> expandFilter(const QString& filter) {
    QString countries = QStringLiteral("012345"), systems = QStringLiteral("1234"), versions = QStringLiteral("01234");
    const QString f = filter.trimmed();
    // For example, "S12" leaves countries and versions at all digits, so the result is six 1s,
    // then 1,1,0,0, then five 1s. The group letter is case-insensitive, and digits outside a
    // group's range are ignored.
    if (!f.isEmpty() && f != QLatin1String("*")) {
        for (const QString& group : f.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QChar kind = group.front().toUpper();
            const QString digits = group.mid(1);
            if (kind == QLatin1Char('C')) countries = digits;
            else if (kind == QLatin1Char('S')) systems = digits;
            else if (kind == QLatin1Char('V')) versions = digits;
            else fail(filter, QStringLiteral("unknown filter group \"%1\"").arg(group));
        }
    }
    std::vector<int> values;
    for (int c = 0; c <= 5; ++c) values.push_back(countries.contains(QString::number(c)) ? 1 : 0);
    for (int s = 1; s <= 4; ++s) values.push_back(systems.contains(QString::number(s)) ? 1 : 0);
    for (int v = 0; v <= 4; ++v) values.push_back(versions.contains(QString::number(v)) ? 1 : 0);
    return values;
}

}  // namespace wxagen
