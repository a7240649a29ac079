#pragma once

#include <QString>
#include <optional>

namespace wxa::core {

class Session;

// The words of a field as the grids and messages show them, all taken from
// the language table through the field's definition.
//
// A repeated field's columns ("EXDBUTC01_") share one definition; their
// titles and captions carry the repetition: the text with trailing blanks
// removed, a blank and the two characters before the final "_".

// The short title of a site-table column: "" for the empty name. A column
// without a field definition, or a title number outside the language
// table, is logged and shown under "GetColName, <column>" and gives "".
QString getColName(Session& s, const QString& column);

// The column caption of field parId shown in column (for the repetition):
// its caption text, or its title when the caption text is empty. The grid
// headings keep the marks ("?" a line break, "^" between the group heading
// and the column heading); oneLine turns the first of each into a blank, for
// messages. A failure is logged and shown under "GetColCaption, <parId>" and
// gives nothing, so that the caller keeps the caption it had.
std::optional<QString> getColCaption(Session& s, int parId, const QString& column, bool oneLine);

// The question a form asks before it closes with unsaved changes: true when
// it may close. No question without changes, nor while the program closes
// every form after the link to the PBX was lost.
bool confirmDiscardChanges(Session& s, bool changed, const QString& formCaption);

// Words that name the rows of a list in the paste question.
constexpr int ExtensionRowWord = 2036;
constexpr int ConsoleRowWord = 2263;
constexpr int PortableRowWord = 2531;  // "Portable Station "

// The question of Paste (onto one row) or Paste All (onto every row): true
// on Yes. It names the copied row by the row word (what the row is: an
// extension, a portable station, a console) and its label: an extension
// number or, for a port without a number, the port as the list shows it
// ("01-2", a portable station's "02"), so that the question always names a row.
bool confirmPasteRow(Session& s, bool everyRow, int rowWord, const QString& label, const QString& port);

}  // namespace wxa::core
