#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace wxa::core {
class Session;
}

namespace wxa::forms {

class TemplateGrid;

// The speed-dial file: one entry a line, "index,name,number". The index is
// what stands before the first comma, blanks removed, a whole number from 0
// to 499. A name in double quotes may hold commas (a doubled quote inside
// stands for one quote); otherwise it runs to the next comma. The number is
// the rest of the line, and may be empty or quoted. Names keep their first
// 10 characters and numbers their first 24, then lose the characters their
// character class refuses; the values as the file holds them are kept
// beside, so that every value shortened or altered can be reported.
struct SpeedDialEntry {
    int index = 0;
    QString name;
    QString number;
    QString nameInFile;
    QString numberInFile;
    int line = 0;  // from 1
};

// One line of the file; nothing when the line is to be left out: empty, no
// comma, no separator after the name (or no closing quote), or an index
// that is not a whole number from 0 to 499 (so a heading line is left out).
std::optional<SpeedDialEntry> parseSpeedDialLine(core::Session& s, const QString& line);

// A whole file: the entries in file order, and the non-empty lines (from 1) left out.
struct SpeedDialFile {
    QList<SpeedDialEntry> entries;
    QList<int> ignoredLines;
};
SpeedDialFile parseSpeedDials(core::Session& s, const QString& text);

// LoadFileSpeedDials: a file the user chooses replaces the whole list of the
// speed-dial grid (columns 1 and 2 of the rows whose column 0 holds an
// index); a later line for the same index wins. The file is read completely
// first: a file without any entry (2634) changes nothing. When entries that
// are not empty now are missing from the file, the user is told how many
// the import empties and asked first (3726); No changes nothing. Lines left out
// (3930) and values shortened or altered (3910) are reported line by line. True when the grid changed; the imported values reach the
// site when the form is saved.
bool loadFileSpeedDials(core::Session& s, TemplateGrid& grid);

// ExportSpeedDial: the grid's list into a file the user chooses, as CSV when
// its name ends in "csv" and as text otherwise; an existing file is only
// replaced after the user agreed (2508), and only by a complete new file. A
// failure is logged under "ExportSpeedDial" and shown.
void exportSpeedDial(core::Session& s, const TemplateGrid& grid);

}  // namespace wxa::forms
