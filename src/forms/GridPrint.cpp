/*
 * Turns chosen columns of a grid model into a plain snapshot of texts, then writes that snapshot
 * to a CSV or text file or paints it onto pages. snapshotOf runs first: exportText, exportGrid,
 * paintGrid and printGrid all work from the snapshot alone, not from the model. Export goes
 * through a save file that replaces the target only after a complete write. Printing sizes each
 * column to its widest text and scales the table down when it is wider than the page or, on
 * request, taller than one page.
 */
#include "GridPrint.h"

#include "platform/Error.h"

#include <QAbstractItemModel>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>
#include <numeric>

namespace wxa::forms {

GridSnapshot snapshotOf(const QAbstractItemModel& model, const QList<int>& columns) {
    GridSnapshot g;
    // Line breaks in a heading become blanks, so every heading prints and exports on one line.
    for (int c : columns)
        g.headings << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().replace(QLatin1Char('\n'), QLatin1Char(' '));
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList row;
        for (int c : columns) {
            const QModelIndex i = model.index(r, c);
            const QVariant check = model.data(i, Qt::CheckStateRole);
            // A column that answers a check state is written as "1" or "0" instead of its display
            // text, which a check box column leaves empty.
            if (check.isValid()) row << (check.toInt() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0"));
            else row << model.data(i, Qt::DisplayRole).toString();
        }
        g.rows << row;
    }
    return g;
}

ExportKind exportKindOf(const QString& path) {
    // Only the last three characters count, in any letter case: "grid.CSV" and even "csv" export
    // as CSV, while "grid.txt" and "grid" export as text.
    return path.right(3).toUpper() == QLatin1String("CSV") ? ExportKind::Csv : ExportKind::Text;
}

namespace {

// The value a"b comes out as "a""b", quotes included.
QString quoted(const QString& v) { return QLatin1Char('"') + QString(v).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"'); }

// Digits that a spreadsheet would read as a number other than they stand:
// a leading zero or plus ("0118", "+4930", telephone and station numbers),
// which are texts and keep their quotes.
bool digitsWithLeadingZero(const QString& v) {
    // "0" alone and "-5" do not match: a zero must be followed by at least one more digit.
    static const QRegularExpression digits(QStringLiteral("^(\\+[0-9]+|-?0[0-9]+)$"));
    return digits.match(v).hasMatch();
}

QString field(const QString& v, ExportKind kind) {
    if (kind == ExportKind::Csv) {
        // Blanks at either end are quoted so that a reader does not trim them away.
        const bool needs = v.contains(QLatin1Char(',')) || v.contains(QLatin1Char('"')) || v.contains(QLatin1Char('\n')) ||
                           v.contains(QLatin1Char('\r')) || (!v.isEmpty() && (v.front().isSpace() || v.back().isSpace())) ||
                           digitsWithLeadingZero(v);
        return needs ? quoted(v) : v;
    }
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    // In the text form "12", "-3" and "2.50" stay bare, while "0118", "abc" and an empty value
    // come out quoted, the empty one as "".
    return number.match(v).hasMatch() && !digitsWithLeadingZero(v) ? v : quoted(v);
}

QString line(const QStringList& values, ExportKind kind) {
    QStringList out;
    for (const QString& v : values) out << field(v, kind);
    // Each line, the last one included, ends in CR LF.
    return out.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

}  // namespace

QString exportText(const GridSnapshot& grid, ExportKind kind) {
    QString text = line(grid.headings, kind);
    for (const QStringList& r : grid.rows) text += line(r, kind);
    return text;
}

void exportGrid(const GridSnapshot& grid, const QString& path, ExportKind kind) {
    QSaveFile file(path);
    // Unbuffered: a write that fails (a full disk) says so here, where a
    // buffered one would be cut short without a word at the commit.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) throw writeError(path, file.errorString());
    const QByteArray bytes = exportText(grid, kind).toUtf8();
    // A short write counts as a failure; the save file is then never committed, so an existing
    // file at path stays as it was.
    if (file.write(bytes) != bytes.size()) throw writeError(path, file.errorString());
    // Only commit puts the new file in place of path.
    if (!file.commit()) throw writeError(path, file.errorString());
}

int paintGrid(QPainter& painter, const QRectF& page, const std::function<void()>& newPage, const GridSnapshot& grid,
              const QString& title, int pointSize, bool fitOnePage) {
    QFont font = painter.font();
    font.setPointSize(pointSize);
    QFont bold = font;
    bold.setBold(true);
    painter.setFont(font);
    const QFontMetricsF fm(font, painter.device());
    const QFontMetricsF bm(bold, painter.device());
    // One average character width pads each side of a column.
    const qreal pad = fm.averageCharWidth();
    // Lines are 1.3 times the taller of the regular and bold font heights, so bold headings and
    // regular rows share one line pitch.
    const qreal lineHeight = std::max(fm.height(), bm.height()) * 1.3;
    const int columns = static_cast<int>(grid.headings.size());
    QList<qreal> widths(columns, 0);
    for (int c = 0; c < columns; ++c) {
        widths[c] = bm.horizontalAdvance(grid.headings.at(c));
        for (const QStringList& r : grid.rows) widths[c] = std::max(widths[c], fm.horizontalAdvance(r.value(c)));
        // Each column is as wide as its bold heading or its widest cell, whichever is larger, plus
        // padding on both sides; a row shorter than the headings gives empty texts for its missing
        // cells.
        widths[c] += 2 * pad;
    }
    // The floor of 1 keeps the division by contentWidth finite when every column has zero width.
    const qreal tableWidth = std::max<qreal>(1, std::accumulate(widths.begin(), widths.end(), qreal(0)));
    const qreal titleWidth = bm.horizontalAdvance(title);
    const qreal contentWidth = std::max(tableWidth, titleWidth);
    // The rows below the title and the headings on each page.
    const qreal headHeight = 2 * lineHeight;
    // The scale only ever shrinks: a table 2000 units wide on a page 1000 wide is drawn at 0.5,
    // and a narrower one at 1.
    qreal scale = std::min<qreal>(1.0, page.width() / contentWidth);
    if (fitOnePage) {
        // One line more than the rows is counted: 10 rows at line height 20 need 40 + 11 × 20 =
        // 260 units.
        const qreal height = headHeight + lineHeight * qreal(grid.rows.size() + 1);
        scale = std::min(scale, page.height() / height);
    }
    // Without fitOnePage the rows per page are counted in unscaled units: a page 1000 high at
    // scale 1 with line height 20 holds (1000 − 40) / 20 = 48 rows, and every page takes at least
    // one row.
    const int perPage = fitOnePage ? int(grid.rows.size())
                                   : std::max(1, int((page.height() / scale - headHeight) / lineHeight));
    int pages = 0;
    qsizetype next = 0;
    // As a do-while loop, a grid with no rows still prints one page carrying the title and the
    // headings.
    do {
        if (pages > 0) newPage();
        ++pages;
        painter.save();
        painter.translate(page.topLeft());
        painter.scale(scale, scale);
        qreal y = 0;
        painter.setFont(bold);
        // The title and the headings are repeated at the top of every page.
        painter.drawText(QRectF(0, y, contentWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, title);
        y += lineHeight;
        qreal x = 0;
        for (int c = 0; c < columns; ++c) {
            painter.drawText(QRectF(x + pad, y, widths[c] - pad, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                             grid.headings.at(c));
            x += widths[c];
        }
        y += lineHeight;
        // The rule under the headings runs across the table's width, not the title's.
        painter.drawLine(QPointF(0, y), QPointF(tableWidth, y));
        painter.setFont(font);
        for (int n = 0; n < perPage && next < grid.rows.size(); ++n, ++next) {
            x = 0;
            for (int c = 0; c < columns; ++c) {
                painter.drawText(QRectF(x + pad, y, widths[c] - pad, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                                 grid.rows.at(next).value(c));
                x += widths[c];
            }
            y += lineHeight;
        }
        painter.restore();
    } while (next < grid.rows.size());
    return pages;
}

int printGrid(QPrinter& printer, const GridSnapshot& grid, const QString& title, int pointSize, bool fitOnePage) {
    QPainter painter;
    // A printer that cannot start raises a path access error naming its output file.
    if (!painter.begin(&printer))
        throw Error(err::PathAccess, QStringLiteral("The printer could not be started (%1)").arg(printer.outputFileName()));
    // The page rectangle is moved to start at 0,0, so paintGrid draws from the painter's origin
    // with the printable width and height.
    const QRectF page = printer.pageRect(QPrinter::DevicePixel).translated(-printer.pageRect(QPrinter::DevicePixel).topLeft());
    const int pages = paintGrid(painter, page, [&] { printer.newPage(); }, grid, title, pointSize, fitOnePage);
    painter.end();
    return pages;
}

}  // namespace wxa::forms
