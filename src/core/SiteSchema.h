#pragma once

#include "Identity.h"

#include <QString>
#include <QStringList>

namespace wxa {
class Database;
}

namespace wxa::core {

// How FieldDef rows become the columns of the site tables.
namespace schema {

// DAO field type codes that FieldDef.DataType holds.
inline constexpr int Boolean = 1;
inline constexpr int Byte = 2;
inline constexpr int Integer = 3;
inline constexpr int Long = 4;  // marks a key field
inline constexpr int Currency = 5;
inline constexpr int Single = 6;
inline constexpr int Double = 7;
inline constexpr int Date = 8;
inline constexpr int Text = 10;
inline constexpr int Memo = 12;

// A field of DataType 4 describes the rows of its table and is stored in the
// key column abbreviation + "_PKF"; the running indexes EXTIND and EXDIND are
// plain columns of their tables.
bool isKeyField(const QString& abbreviation, int dataType);

// The column names of a field: abbreviation + two-digit index + "_" for the
// indexes 1 to FieldRepeat when it is above 1; the key column of a key field;
// otherwise the abbreviation.
QStringList columnNames(const QString& abbreviation, int dataType, int fieldRepeat);

// The three-letter prefix that names the table of a column.
inline QString prefixOf(const QString& column) { return column.left(3); }

// The declared SQL type of a DAO type code (size for text), and back.
QString declaredType(int dataType, int size);
int daoTypeOfDeclared(const QString& declared);

// The default of a column as an SQL literal: a text as it stands (quoted),
// any other type as the number its text begins with (0 when none).
QString defaultLiteral(const QString& value, int dataType);

// The definition of one column in CREATE TABLE: quoted name, declared type,
// text compared without letter case, and its default.
QString columnDefinition(const QString& name, int dataType, int size, const QString& defaultValue);

// Checks that the site holds every table, and every column in it, that the
// field definitions of identity id place in the site's tables: the forms
// and the numbering maps of that identity read them all. Raises the
// database's error of a missing table (3078) or column (3061) otherwise.
void requireSiteTables(Database& site, Database& meta, const Identity& id);

}  // namespace schema

}  // namespace wxa::core
