#include "SiteSchema.h"

#include "platform/Database.h"
#include "platform/Text.h"

namespace wxa::core::schema {

bool isKeyField(const QString& abbreviation, int dataType) {
    return dataType == Long && abbreviation.compare(QLatin1String("EXTIND"), Qt::CaseInsensitive) != 0 &&
           abbreviation.compare(QLatin1String("EXDIND"), Qt::CaseInsensitive) != 0;
}

QStringList columnNames(const QString& abbreviation, int dataType, int fieldRepeat) {
    if (fieldRepeat > 1) {
        QStringList names;
        for (int i = 1; i <= fieldRepeat; ++i) names.append(abbreviation + text::format00(i) + QLatin1Char('_'));
        return names;
    }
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
    case Text: return QStringLiteral("TEXT(%1)").arg(size > 0 ? size : 255);
    case Memo: return QStringLiteral("LONGTEXT");
    default: return QStringLiteral("FLOAT");
    }
}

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
        v.replace(QLatin1Char('\''), QStringLiteral("''"));
        return QLatin1Char('\'') + v + QLatin1Char('\'');
    }
    return QString::number(text::val(value), 'g', 17);
}

QString columnDefinition(const QString& name, int dataType, int size, const QString& defaultValue) {
    QString d = Database::quoted(name) + QLatin1Char(' ') + declaredType(dataType, size);
    if (dataType == Text || dataType == Memo) d += QStringLiteral(" COLLATE NOCASE");
    return d + QStringLiteral(" DEFAULT ") + defaultLiteral(defaultValue, dataType);
}

}  // namespace wxa::core::schema
