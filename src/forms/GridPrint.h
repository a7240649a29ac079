#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>

class QAbstractItemModel;
class QPainter;
class QPrinter;

namespace wxa::forms {

// The cells of a grid as a printout or an export shows them: the chosen
// columns in grid order, each with its heading (a heading's line break
// becomes a blank) and the texts of every row.
struct GridSnapshot {
    QStringList headings;
    QList<QStringList> rows;
};

// The texts of the given columns of a grid's model (its display texts; a
// check box column shows 1 when ticked, 0 when not).
GridSnapshot snapshotOf(const QAbstractItemModel& model, const QList<int>& columns);

// The two file forms of a grid: CSV, for a path whose last three characters
// are "csv" in any letter case, and text for every other path. Both write a
// heading line and then one line per row, the values separated by ",", each
// line ended by CR LF. CSV quotes a value that holds a comma, a double quote,
// a line break or blanks at either end; text quotes every value that is not
// a plain number. A double quote inside a quoted value is doubled.
enum class ExportKind { Csv, Text };
ExportKind exportKindOf(const QString& path);
QString exportText(const GridSnapshot& grid, ExportKind kind);
// Writes the export to path through a temporary file that replaces path
// only once it is complete; an existing file stays untouched when the
// export fails. Raises the path/file access error with the reason.
void exportGrid(const GridSnapshot& grid, const QString& path, ExportKind kind);

// Paints a grid onto pages of the size page: the title heads every page,
// then the headings and the rows, in the font size given (points). With
// fitOnePage everything is scaled onto one page; otherwise the rows run on
// over as many pages as they need (a grid wider than the page is scaled to
// its width). newPage starts the next page. Returns the number of pages.
int paintGrid(QPainter& painter, const QRectF& page, const std::function<void()>& newPage, const GridSnapshot& grid,
              const QString& title, int pointSize, bool fitOnePage);
// The same onto a printer (or a PDF file the printer writes).
int printGrid(QPrinter& printer, const GridSnapshot& grid, const QString& title, int pointSize, bool fitOnePage);

}  // namespace wxa::forms
