#include "Generate.h"

#include "Tsv.h"
#include "core/FieldDefs.h"
#include "core/SiteSchema.h"
#include "platform/Database.h"
#include "platform/Error.h"
#include "platform/Text.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QSet>
#include <algorithm>
#include <stdexcept>

using wxa::Database;
namespace schema = wxa::core::schema;

namespace wxagen {

namespace {

[[noreturn]] void fail(const QString& what) { throw std::runtime_error(what.toStdString()); }

struct Column {
    const char* name;
    const char* type;
};

struct TableSpec {
    const char* name;
    std::vector<Column> columns;
    bool filtered;
};

const std::vector<TableSpec>& metadataTables() {
    static const std::vector<TableSpec> tables = {
        {"Resource", {{"RESID", "LONG PRIMARY KEY"}, {"Language0", "LONGTEXT"}}, false},
        {"LanguageName", {{"LangID", "LONG PRIMARY KEY"}, {"LangName", "TEXT(50)"}, {"LangValid", "BIT NOT NULL"}}, false},
        {"FieldDef",
         {{"ParIndex", "LONG NOT NULL"}, {"FieldAbbreviation", "TEXT(20) COLLATE NOCASE"}, {"Alignment", "BYTE"},
          {"BlockArrayID", "SMALLINT"}, {"BlockPos", "BYTE"}, {"BlockType", "BYTE"}, {"Caption", "SMALLINT"},
          {"FieldLen", "BYTE"}, {"FieldRepeat", "BYTE"}, {"FieldTips", "SMALLINT"}, {"KeyType", "BYTE"},
          {"ListItem", "SMALLINT"}, {"Locked", "BYTE"}, {"MaxValue", "FLOAT"}, {"MinValue", "FLOAT"},
          {"Name", "SMALLINT"}, {"Style", "BYTE"}, {"Visible", "BIT"}, {"Width", "LONG"},
          {"DefaultValue", "TEXT(255)"}, {"DataType", "SMALLINT"}, {"FieldPos", "SMALLINT"}},
         true},
        {"ParLayCol", {{"ParID", "LONG NOT NULL"}, {"FieldName", "TEXT(30) COLLATE NOCASE"}}, false},
        {"FormTagCol", {{"FormID", "LONG NOT NULL"}, {"FormTag", "TEXT(50) COLLATE NOCASE"}}, false},
        {"BlockDef",
         {{"BlockArrayID", "SMALLINT NOT NULL"}, {"BlockNo", "LONG"}, {"BlockName", "SMALLINT"}, {"StoredLocal", "BIT"},
          {"DataItemNo", "LONG"}, {"DataOffset", "LONG"}, {"DataSize", "LONG"}, {"TotalItems", "LONG"},
          {"ItemDataSize", "LONG"}, {"SubItemNo", "LONG"}, {"RecordFormatDfn", "LONGTEXT"}, {"DBOffsetType", "BYTE"},
          {"RightToLeft", "BIT"}, {"ReadBeforeWrite", "BIT"}},
         true},
        {"FormDef",
         {{"FormID", "LONG NOT NULL"}, {"FormType", "TEXT(30)"}, {"FormCaption", "LONG"}, {"IsCustom", "BIT"},
          {"FormName", "TEXT(50) COLLATE NOCASE"}, {"FormSQL", "LONGTEXT"}},
         true},
        {"ProgramList",
         {{"ProListIndex", "TEXT(10) COLLATE NOCASE"}, {"ProListProgramName", "LONG"}, {"ProListDefault", "LONG"},
          {"ProListFormTag", "TEXT(50) COLLATE NOCASE"}},
         true},
        {"TableCol", {{"Abbreviation", "TEXT(3) COLLATE NOCASE PRIMARY KEY"}, {"TableName", "TEXT(64) COLLATE NOCASE"}}, false},
    };
    return tables;
}

const TableSpec& spec(const char* name) {
    for (const auto& t : metadataTables())
        if (qstrcmp(t.name, name) == 0) return t;
    fail(QStringLiteral("no table %1").arg(QLatin1String(name)));
}

void createTable(Database& db, const TableSpec& t) {
    QStringList cols;
    for (const auto& c : t.columns) cols.append(Database::quoted(QLatin1String(c.name)) + QLatin1Char(' ') + QLatin1String(c.type));
    if (t.filtered)
        for (const QString& f : filterColumns()) cols.append(Database::quoted(f) + QStringLiteral(" BIT NOT NULL"));
    db.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(Database::quoted(QLatin1String(t.name)), cols.join(QStringLiteral(", "))));
}

void insert(Database& db, const QString& table, const QStringList& columns, const QVariantList& values) {
    QStringList quoted, marks;
    for (const QString& c : columns) {
        quoted.append(Database::quoted(c));
        marks.append(QStringLiteral("?"));
    }
    db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(Database::quoted(table), quoted.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
            values);
}

// Loads a TSV into a table of the metadata schema: the spec's columns by
// name, the compact "Filter" cell expanded to the 15 filter columns.
// Booleans are written 0/1 and are never NULL.
Tsv loadTable(Database& db, const QString& dir, const char* name) {
    const TableSpec& t = spec(name);
    const Tsv tsv = Tsv::read(QDir(dir).filePath(QLatin1String(name) + QStringLiteral(".tsv")));
    QStringList columns;
    for (const auto& c : t.columns) columns.append(QLatin1String(c.name));
    if (t.filtered) columns += filterColumns();
    for (const auto& row : tsv.rows) {
        QVariantList values;
        for (const auto& c : t.columns) {
            QVariant v = tsv.cell(row, QLatin1String(c.name));
            if (QByteArray(c.type).startsWith("BIT")) {
                const QString b = v.toString();
                if (b != QLatin1String("0") && b != QLatin1String("1"))
                    fail(QStringLiteral("%1:%2: %3 must be 0 or 1").arg(tsv.path).arg(row.line).arg(QLatin1String(c.name)));
                v = b.toInt();
            }
            values.append(v);
        }
        if (t.filtered) {
            try {
                for (int f : expandFilter(tsv.cell(row, QStringLiteral("Filter")).toString())) values.append(f);
            } catch (const std::runtime_error& e) {
                fail(QStringLiteral("%1:%2: %3").arg(tsv.path).arg(row.line).arg(QString::fromStdString(e.what())));
            }
        }
        try {
            insert(db, QLatin1String(name), columns, values);
        } catch (const wxa::Error& e) {
            fail(QStringLiteral("%1:%2: %3").arg(tsv.path).arg(row.line).arg(e.description()));
        }
    }
    return tsv;
}

void deriveParLayCol(Database& db) {
    // Each distinct field gives the names of its columns; a name belongs to one field.
    const wxa::Rows rows = db.query(QStringLiteral(
        "SELECT ParIndex, FieldAbbreviation, DataType, max(FieldRepeat) FROM FieldDef "
        "GROUP BY ParIndex, FieldAbbreviation, DataType ORDER BY ParIndex, FieldAbbreviation"));
    QHash<QString, int> owner;
    for (const auto& r : rows.rows) {
        const int par = r[0].toInt();
        for (const QString& name : schema::columnNames(r[1].toString(), r[2].toInt(), r[3].toInt())) {
            const QString key = name.toUpper();
            if (owner.contains(key)) {
                if (owner[key] == par) continue;
                fail(QStringLiteral("FieldDef: column %1 belongs to ParIndex %2 and %3").arg(name).arg(owner[key]).arg(par));
            }
            owner.insert(key, par);
            insert(db, QStringLiteral("ParLayCol"), {QStringLiteral("ParID"), QStringLiteral("FieldName")}, {par, name});
        }
    }
}

void deriveFormTagCol(Database& db, const Tsv& forms) {
    QHash<QString, int> owner;
    for (const auto& row : forms.rows) {
        const int id = forms.cell(row, QStringLiteral("FormID")).toInt();
        for (const QString& tag : forms.cell(row, QStringLiteral("FormTags")).toString().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString t = tag.trimmed();
            const QString key = t.toUpper();
            if (owner.contains(key)) {
                if (owner[key] == id) continue;
                fail(QStringLiteral("%1:%2: tag %3 belongs to forms %4 and %5").arg(forms.path).arg(row.line).arg(t).arg(owner[key]).arg(id));
            }
            owner.insert(key, id);
            insert(db, QStringLiteral("FormTagCol"), {QStringLiteral("FormID"), QStringLiteral("FormTag")}, {id, t});
        }
    }
}

// Writes to a temporary file and moves it into place only when complete.
template <typename F>
void writeAtomically(const QString& outPath, F&& build) {
    const QString tmp = outPath + QStringLiteral(".part");
    QFile::remove(tmp);
    {
        auto db = Database::create(tmp);
        db->transaction();
        build(*db);
        db->commit();
    }
    QFile::remove(outPath);
    if (!QFile::rename(tmp, outPath)) fail(QStringLiteral("cannot write %1").arg(outPath));
}

QString sqlLiteral(const QString& value, int dataType) {
    if (dataType == schema::Text || dataType == schema::Memo) {
        QString v = value;
        v.replace(QLatin1Char('\''), QStringLiteral("''"));
        return QLatin1Char('\'') + v + QLatin1Char('\'');
    }
    return QString::number(wxa::text::val(value), 'g', 17);
}

}  // namespace

void buildMetadata(const QString& metaDir, const QString& outPath) {
    try {
        writeAtomically(outPath, [&](Database& db) {
            for (const auto& t : metadataTables()) createTable(db, t);
            for (const char* name : {"Resource", "LanguageName", "FieldDef", "BlockDef", "ProgramList", "TableCol"})
                loadTable(db, metaDir, name);
            const Tsv forms = loadTable(db, metaDir, "FormDef");
            deriveParLayCol(db);
            deriveFormTagCol(db, forms);
        });
    } catch (const wxa::Error& e) {
        fail(e.description());
    }
}

void buildTemplate(const QString& metaPath, const QString& rowsPath, const wxa::core::Identity& id,
                   const QString& outPath) {
    try {
        auto meta = Database::open(metaPath, Database::Mode::ReadOnly);
        QHash<QString, QString> tableOfPrefix;
        for (const auto& r : meta->query(QStringLiteral("SELECT Abbreviation, TableName FROM TableCol")).rows)
            tableOfPrefix.insert(r[0].toString().toUpper(), r[1].toString());

        struct Field {
            int par, pos, dataType, repeat, len;
            QString abbreviation, defaultValue;
            double min, max;
        };
        QMap<QString, std::vector<Field>> tables;  // sorted by name
        const wxa::Rows fields = meta->query(
            QStringLiteral("SELECT ParIndex, FieldAbbreviation, DataType, FieldRepeat, FieldLen, DefaultValue, FieldPos, "
                           "MinValue, MaxValue FROM FieldDef WHERE %1 ORDER BY ParIndex")
                .arg(wxa::core::identityFilter(id)));
        for (const auto& r : fields.rows) {
            const QString abbreviation = r[1].toString();
            const QString prefix = schema::prefixOf(abbreviation).toUpper();
            if (!tableOfPrefix.contains(prefix))
                fail(QStringLiteral("FieldDef %1: prefix %2 has no TableCol row").arg(abbreviation, prefix));
            QString def = r[5].toString();
            def.replace(QStringLiteral("{country}"), QString::number(id.country));
            def.replace(QStringLiteral("{system}"), QString::number(id.system));
            def.replace(QStringLiteral("{version}"), QString::number(id.version));
            tables[tableOfPrefix[prefix]].push_back(
                {r[0].toInt(), r[6].toInt(), r[2].toInt(), r[3].toInt(), r[4].toInt(), abbreviation, def, r[7].toDouble(), r[8].toDouble()});
        }

        // Explicit row keys for tables whose keys are not a number range.
        QHash<QString, std::pair<QString, QStringList>> explicitRows;
        const Tsv rows = Tsv::read(rowsPath);
        for (const auto& row : rows.rows) {
            const auto filter = expandFilter(rows.cell(row, QStringLiteral("Filter")).toString());
            if (!filter[size_t(id.country)] || !filter[size_t(5 + id.system)] || !filter[size_t(10 + id.version)]) continue;
            QStringList keys;
            for (const QString& part : rows.cell(row, QStringLiteral("Keys")).toString().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                const QStringList range = part.split(QStringLiteral(".."));
                if (range.size() == 2) {
                    for (int k = range[0].toInt(); k <= range[1].toInt(); ++k) keys.append(QString::number(k));
                } else {
                    keys.append(part.trimmed());
                }
            }
            explicitRows.insert(rows.cell(row, QStringLiteral("Table")).toString(),
                                {rows.cell(row, QStringLiteral("Column")).toString(), keys});
        }

        writeAtomically(outPath, [&](Database& db) {
            for (auto it = tables.begin(); it != tables.end(); ++it) {
                auto& fs = it.value();
                std::stable_sort(fs.begin(), fs.end(), [](const Field& a, const Field& b) { return a.pos < b.pos; });
                QStringList defs, names;
                QVariantList defaults;
                QString keyColumn;
                const Field* keyField = nullptr;
                for (const Field& f : fs) {
                    const bool key = schema::isKeyField(f.abbreviation, f.dataType) ||
                                     f.abbreviation.endsWith(QLatin1String("_PKF"), Qt::CaseInsensitive);
                    for (const QString& name : schema::columnNames(f.abbreviation, f.dataType, f.repeat)) {
                        QString d = Database::quoted(name) + QLatin1Char(' ') + schema::declaredType(f.dataType, f.len);
                        if (f.dataType == schema::Text || f.dataType == schema::Memo) d += QStringLiteral(" COLLATE NOCASE");
                        if (key && keyColumn.isEmpty()) {
                            d += QStringLiteral(" PRIMARY KEY");
                            keyColumn = name;
                            keyField = &f;
                        } else {
                            d += QStringLiteral(" DEFAULT ") + sqlLiteral(f.defaultValue, f.dataType);
                            names.append(name);
                            defaults.append(f.dataType == schema::Text || f.dataType == schema::Memo
                                                ? QVariant(f.defaultValue)
                                                : QVariant(wxa::text::val(f.defaultValue)));
                        }
                        defs.append(d);
                    }
                }
                db.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(Database::quoted(it.key()), defs.join(QStringLiteral(", "))));

                QStringList keys;
                if (explicitRows.contains(it.key())) {
                    keyColumn = explicitRows[it.key()].first;
                    keys = explicitRows[it.key()].second;
                } else if (keyField) {
                    for (qint64 k = qint64(keyField->min); k <= qint64(keyField->max); ++k) keys.append(QString::number(k));
                }
                if (keyColumn.isEmpty()) {
                    insert(db, it.key(), names, defaults);  // a one-record table
                    continue;
                }
                QStringList withKey = names;
                withKey.prepend(keyColumn);
                for (const QString& k : keys) {
                    QVariantList values = defaults;
                    values.prepend(k);
                    insert(db, it.key(), withKey, values);
                }
            }
        });
    } catch (const wxa::Error& e) {
        fail(e.description());
    }
}

}  // namespace wxagen
