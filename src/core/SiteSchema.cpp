/*
 * Derives site-table column names and SQL column definitions from field definitions. It also
 * checks that a site database has every column its identity's field definitions call for. Column
 * names depend on the abbreviation, data type and repeat count; declaredType and daoTypeOfDeclared
 * convert between data-type constants and declared type names. requireSiteTables matches FieldDef
 * abbreviations to tables through the TableCol prefixes, comparing table and column names without
 * letter case.
 */
#include "SiteSchema.h"

#include "FieldDefs.h"
#include "platform/Database.h"
#include "platform/Error.h"
#include "platform/Text.h"

#include <QHash>
#include <QSet>

namespace wxa::core::schema {

// Every Long field is a key field except EXTIND and EXDIND, compared without letter case.
bool isKeyField(const QString& abbreviation, int dataType) {
    return dataType == Long && abbreviation.compare(QLatin1String("EXTIND"), Qt::CaseInsensitive) != 0 &&
           abbreviation.compare(QLatin1String("EXDIND"), Qt::CaseInsensitive) != 0;
}

QStringList columnNames(const QString& abbreviation, int dataType, int fieldRepeat) {
    // A repeat count of 1, 0 or less falls through to a single column.
    if (fieldRepeat > 1) {
        QStringList names;
        // Example: "ABC" repeated 3 times gives "ABC01_", "ABC02_" and "ABC03_". Repeated Long
        // fields get no _PKF suffix.
        for (int i = 1; i <= fieldRepeat; ++i) names.append(abbreviation + text::format00(i) + QLatin1Char('_'));
        return names;
    }
    // Example: a Long field "ABC" becomes "ABC_PKF".
    if (isKeyField(abbreviation, dataType)) return {abbreviation + QStringLiteral("_PKF")};
    return {abbreviation};
}

// Jet's own type names, which SQLite reads with the right affinity: text
// types as text (compared without letter case), the numeric ones as numbers.
QString declaredType(int dataType, int size) {
    switch (dataType) {
    case Boolean: return QStringLiteral("BIT");
    case Byte: return QStringLiteral("BYTE");
    case Integer: return QStringLiteral("SMALLINT");
    case Long: return QStringLiteral("LONG");
    case Currency: return QStringLiteral("CURRENCY");
    case Single: return QStringLiteral("REAL");
    case Double: return QStringLiteral("FLOAT");
    case Date: return QStringLiteral("DATETIME");
    // A size of zero or less gives TEXT(255).
    case Text: return QStringLiteral("TEXT(%1)").arg(size > 0 ? size : 255);
    case Memo: return QStringLiteral("LONGTEXT");
    // Types not listed are declared as FLOAT.
    default: return QStringLiteral("FLOAT");
    }
}

// Reads back every name declaredType writes as the type it came from. Any unrecognised declaration
// reads as Double.
int daoTypeOfDeclared(const QString& declared) {
    const QString t = declared.trimmed().toUpper();
    if (t.startsWith(QLatin1String("TEXT")) || t.startsWith(QLatin1String("VARCHAR"))) return Text;
    if (t == QLatin1String("LONGTEXT") || t == QLatin1String("MEMO")) return Memo;
    if (t == QLatin1String("BIT") || t == QLatin1String("BOOLEAN")) return Boolean;
    if (t == QLatin1String("BYTE")) return Byte;
    if (t == QLatin1String("SMALLINT") || t == QLatin1String("SHORT")) return Integer;
    if (t == QLatin1String("LONG") || t == QLatin1String("INTEGER")) return Long;
    if (t == QLatin1String("CURRENCY")) return Currency;
    if (t == QLatin1String("REAL") || t == QLatin1String("SINGLE")) return Single;
    if (t == QLatin1String("DATETIME")) return Date;
    return Double;
}

QString defaultLiteral(const QString& value, int dataType) {
    if (dataType == Text || dataType == Memo) {
        QString v = value;
        // Quotes are doubled for SQL: O'Neil becomes 'O''Neil'.
        v.replace(QLatin1Char('\''), QStringLiteral("''"));
        return QLatin1Char('\'') + v + QLatin1Char('\'');
    }
    // Numbers are written with 17 significant digits, so a double's value carries through
    // unchanged.
    return QString::number(text::val(value), 'g', 17);
}

QString columnDefinition(const QString& name, int dataType, int size, const QString& defaultValue) {
    QString d = Database::quoted(name) + QLatin1Char(' ') + declaredType(dataType, size);
    // Text columns compare without letter case, matching the way names are matched elsewhere.
    if (dataType == Text || dataType == Memo) d += QStringLiteral(" COLLATE NOCASE");
    return d + QStringLiteral(" DEFAULT ") + defaultLiteral(defaultValue, dataType);
}

void requireSiteTables(Database& site, Database& meta, const Identity& id) {
    QHash<QString, QString> tableOfPrefix;  // upper-case prefix -> table name
    for (const QVariantList& r : meta.query(QStringLiteral("SELECT Abbreviation, TableName FROM TableCol")).rows)
        if (!tableOfPrefix.contains(r[0].toString().toUpper())) tableOfPrefix.insert(r[0].toString().toUpper(), r[1].toString());
    QHash<QString, QSet<QString>> columnsOf;  // upper-case names of the site's tables and their columns
    for (const QString& t : site.tables()) {
        QSet<QString>& columns = columnsOf[t.toUpper()];
        for (const ColumnInfo& c : site.columns(t)) columns.insert(c.name.toUpper());
    }
    const QString identity = QStringLiteral("country %1, system %2, version %3").arg(id.country).arg(id.system).arg(id.version);
    const Rows fields = meta.query(
        QStringLiteral("SELECT FieldAbbreviation, DataType, FieldRepeat FROM FieldDef WHERE %1").arg(identityFilter(id)));
    for (const QVariantList& f : fields.rows) {
        const QString table = tableOfPrefix.value(prefixOf(f[0].toString()).toUpper());
        // A field whose prefix maps to no table is not checked.
        if (table.isEmpty()) continue;  // a field of no site table
        const auto columns = columnsOf.constFind(table.toUpper());
        // The check stops at the first missing table or column and raises an error naming the
        // identity.
        if (columns == columnsOf.cend())
            throw Error(err::TableNotFound, QStringLiteral("The site has no table %1 of %2").arg(table, identity));
        for (const QString& column : columnNames(f[0].toString(), f[1].toInt(), f[2].toInt()))
            if (!columns->contains(column.toUpper()))
                throw Error(err::TooFewParameters,
                            QStringLiteral("Too few parameters: the site has no column %1 of %2").arg(column, identity));
    }
}

}  // namespace wxa::core::schema
