/*
 * Converts a site database from one system variant to another, or from one version to another.
 * removeAndAddFields checks the two tokens and runs a Converter. The Converter reads from the
 * metadata's FieldDef the fields only the source has and those only the target has, and it pairs
 * fields of the same abbreviation found in both lists. Column drops and adds are collected per
 * table and applied by rebuildTable, one copy of each table. Row changes are queued as Statements
 * and run only after the rebuilds, so they can use the new columns. fixUps then sets the target's
 * data for particular countries and targets.
 */
#include "SchemaConversion.h"

#include "core/ErrorLog.h"
#include "core/FieldDefs.h"
#include "core/SiteSchema.h"
#include "platform/Database.h"
#include "platform/Error.h"
#include "platform/Text.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <map>
#include <vector>

namespace wxa::shell {

namespace schema = core::schema;

namespace {

// The procedure name under which the conversion's errors are logged.
const QString ProcName = QStringLiteral("RemoveAndAddFields");

// One FieldDef row as the conversion reads it.
struct FieldRow {
    QString abbreviation;
    int repeat = 0;
    // MaxValue and MinValue are read as doubles and truncated to whole numbers.
    qint64 max = 0;
    qint64 min = 0;
    int dataType = 0;
    QString defaultValue;
    int pos = 0;
    int len = 0;
};

// An SQL statement with its bound values, queued to run after the table rebuilds.
struct Statement {
    QString sql;
    QVariantList params;
};

// The column changes of one table, applied in one rebuild.
struct TableChange {
    // Stored upper case so that rebuildTable can compare them with upper-cased column names.
    QStringList drops;  // upper-case names
    struct Added {
        QString name;
        int dataType;
        int len;
        QString defaultValue;
    };
    std::vector<Added> adds;
};

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// A repeated field's column for one index. repeated("PRLGRP", 8) is "PRLGRP", then format00(8),
// then an underscore.
QString repeated(const QString& abbreviation, int index) {
    return abbreviation + text::format00(index) + QLatin1Char('_');
}

// The filter column that a conversion token names.
QString checkedToken(const QString& token) {
    // Only System1, System2, System4 and Version0 to Version4 pass; System3 does not. A token is
    // put into SQL as a column name, so nothing else may reach a query.
    static const QRegularExpression valid(QStringLiteral("^(System[124]|Version[0-4])$"));
    if (!valid.match(token).hasMatch())
        throw Error(err::InvalidArgument, QStringLiteral("Invalid procedure call or argument (conversion \"%1\")").arg(token));
    return token;
}

// The where text goes into the query as it stands. Rows are ordered by abbreviation, with letter
// case ignored.
std::vector<FieldRow> fieldList(Database& meta, const QString& where) {
    std::vector<FieldRow> list;
    const Rows rows = meta.query(
        QStringLiteral("SELECT FieldAbbreviation, FieldRepeat, MaxValue, MinValue, DataType, DefaultValue, FieldPos, "
                       "FieldLen FROM FieldDef WHERE %1 ORDER BY FieldAbbreviation COLLATE NOCASE")
            .arg(where));
    for (const QVariantList& r : rows.rows)
        list.push_back({r[0].toString(), r[1].toInt(), qint64(r[2].toDouble()), qint64(r[3].toDouble()), r[4].toInt(),
                        r[5].isNull() ? QString() : r[5].toString(), r[6].toInt(), r[7].toInt()});
    return list;
}

// Returns the first field whose abbreviation matches, with letter case ignored, as a pointer into
// list. removed_ and added_ do not change after run fills them, so these pointers stay valid.
const FieldRow* counterpart(const std::vector<FieldRow>& list, const QString& abbreviation) {
    for (const FieldRow& f : list)
        if (sameName(f.abbreviation, abbreviation)) return &f;
    return nullptr;
}

// The column definitions of a table's CREATE TABLE statement, split at the
// commas outside quotes and brackets.
QStringList columnDefinitions(const QString& createSql) {
    // The first "(" and the last ")" enclose the column list. Without them the result is empty.
    const qsizetype open = createSql.indexOf(QLatin1Char('('));
    const qsizetype close = createSql.lastIndexOf(QLatin1Char(')'));
    QStringList parts;
    if (open < 0 || close <= open) return parts;
    QString current;
    int depth = 0;
    QChar quote;
    for (qsizetype i = open + 1; i < close; ++i) {
        const QChar c = createSql.at(i);
        // Inside quotes only the closing character counts. A doubled quote, as in 'it''s', closes
        // and at once reopens, so the text stays whole.
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            quote = c;
        } else if (c == QLatin1Char('[')) {
            quote = QLatin1Char(']');
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (c == QLatin1Char(',') && depth == 0) {
            parts.append(current.trimmed());
            current.clear();
            continue;
        }
        // Quote and bracket characters stay in the definition, so each part can be written back
        // unchanged.
        current += c;
    }
    if (!current.trimmed().isEmpty()) parts.append(current.trimmed());
    return parts;
}

bool isTableConstraint(const QString& definition) {
    // \b keeps a column named, say, UNIQUEX from being taken for a constraint.
    static const QRegularExpression constraint(QStringLiteral("^(CONSTRAINT|PRIMARY|UNIQUE|CHECK|FOREIGN)\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
    return constraint.match(definition).hasMatch();
}

// The column name a column definition begins with (upper case).
QString definitionName(const QString& definition) {
    if (definition.isEmpty()) return {};
    const QChar first = definition.front();
    QChar end;
    if (first == QLatin1Char('"') || first == QLatin1Char('`')) end = first;
    else if (first == QLatin1Char('[')) end = QLatin1Char(']');
    // An unquoted name ends at the first space.
    if (end.isNull()) return definition.section(QLatin1Char(' '), 0, 0).toUpper();
    QString name;
    for (qsizetype i = 1; i < definition.size(); ++i) {
        if (definition.at(i) == end) {
            // A doubled quote inside a quoted name stands for one quote, so "a""b" gives A"B.
            // Square brackets have no such escape.
            if (end != QLatin1Char(']') && i + 1 < definition.size() && definition.at(i + 1) == end) {
                name += end;
                ++i;
                continue;
            }
            break;
        }
        name += definition.at(i);
    }
    return name.toUpper();
}

// Rebuilds a table without the dropped columns and with the added ones, its
// columns in the order of their positions in the target (columns the target
// does not place stay behind the column they followed).
void rebuildTable(Database& site, const QString& table, const TableChange& change, const QHash<QString, int>& positions) {
    // The table's stored CREATE TABLE text supplies each column's full definition, constraints
    // included.
    const QString createSql =
        site.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"), {table})
            .toString();
    const std::vector<ColumnInfo> columns = site.columns(table);
    const QStringList definitions = columnDefinitions(createSql);

    struct Column {
        QString name, definition;
        bool kept;
        int pos;
    };
    std::vector<Column> layout;
    QStringList constraints;
    QHash<QString, QString> definitionOf;  // upper name -> definition
    // Table constraints are set aside and written after all the columns.
    for (const QString& definition : definitions) {
        if (isTableConstraint(definition)) constraints.append(definition);
        else definitionOf.insert(definitionName(definition), definition);
    }
    QHash<QString, bool> present;
    int lastPos = 0;
    for (const ColumnInfo& c : columns) {
        present.insert(c.name.toUpper(), true);
        if (change.drops.contains(c.name.toUpper())) continue;
        // If a column is missing from the parsed text, it is rebuilt from its quoted name and
        // declared type.
        const QString definition =
            definitionOf.value(c.name.toUpper(), Database::quoted(c.name) + QLatin1Char(' ') + c.declaredType);
        // A column that the target does not place takes the position of the column before it,
        // which keeps it behind that column when sorted. Kept A at 1, unplaced X and kept B at 3
        // give positions 1, 1 and 3.
        lastPos = positions.value(c.name.toUpper(), lastPos);
        layout.push_back({c.name, definition, true, lastPos});
    }
    for (const TableChange::Added& a : change.adds) {
        if (present.contains(a.name.toUpper())) continue;  // a column that exists stays as it is
        present.insert(a.name.toUpper(), true);
        // An added column that the target does not place goes after the last kept column.
        layout.push_back({a.name, schema::columnDefinition(a.name, a.dataType, a.len, a.defaultValue), false,
                          positions.value(a.name.toUpper(), lastPos)});
    }
    // The sort is stable, so equal positions keep their order. Continuing the example, an added C
    // at 2 gives A, X, C, B.
    std::stable_sort(layout.begin(), layout.end(), [](const Column& a, const Column& b) { return a.pos < b.pos; });

    QStringList defs, kept;
    for (const Column& c : layout) {
        defs.append(c.definition);
        if (c.kept) kept.append(Database::quoted(c.name));
    }
    defs += constraints;
    // The new table is built under this name and then takes the old one's name.
    const QString fresh = QStringLiteral("wxa_rebuild_") + table;
    // Clears any table of the same name left behind, so CREATE TABLE does not fail.
    site.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(Database::quoted(fresh)));
    site.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(Database::quoted(fresh), defs.join(QStringLiteral(", "))));
    // Only kept columns are copied; added columns are filled from their column defaults. With
    // nothing kept, the rebuilt table is empty.
    if (!kept.isEmpty())
        site.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3")
                      .arg(Database::quoted(fresh), kept.join(QStringLiteral(", ")), Database::quoted(table)));
    site.exec(QStringLiteral("DROP TABLE %1").arg(Database::quoted(table)));
    site.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(Database::quoted(fresh), Database::quoted(table)));
}

class Converter {
public:
    Converter(Database& site, Database& meta, const core::Identity& id, QString source, QString target, core::ErrorLog& log)
        : site_(site), meta_(meta), id_(id), source_(std::move(source)), target_(std::move(target)), log_(log) {}

    void run() {
        // Both tokens have passed checkedToken, so they are not empty and front() is defined.
        const bool system = target_.startsWith(QLatin1Char('S'));
        // System must convert to System and Version to Version; any mix throws before the site is
        // touched.
        if (source_.front() != target_.front())
            throw Error(err::InvalidArgument, QStringLiteral("Invalid procedure call or argument (%1 to %2)").arg(source_, target_));
        const QString country = QStringLiteral("Country%1 = 1").arg(id_.country);
        // Only the converted dimension varies. A system change keeps the site's version filter,
        // and a version change keeps its system filter.
        const QString other = system ? QStringLiteral("Version%1 = 1").arg(id_.version)
                                     : QStringLiteral("System%1 = 1").arg(id_.system);
        // With source System1, target System2, country 0 and version 3, the removed fields are
        // those with "Country0 = 1 AND Version3 = 1 AND System1 = 1 AND System2 = 0".
        removed_ = fieldList(meta_, QStringLiteral("%1 AND %2 AND %3 = 1 AND %4 = 0").arg(country, other, source_, target_));
        added_ = fieldList(meta_, QStringLiteral("%1 AND %2 AND %3 = 0 AND %4 = 1").arg(country, other, source_, target_));
        // When several TableCol rows share a prefix, the first one read wins.
        for (const QVariantList& r : meta_.query(QStringLiteral("SELECT Abbreviation, TableName FROM TableCol")).rows)
            if (!tableOfPrefix_.contains(r[0].toString().toUpper())) tableOfPrefix_.insert(r[0].toString().toUpper(), r[1].toString());
        for (const QString& t : site_.tables()) siteTables_.insert(t.toUpper(), t);

        core::Identity targetId = id_;
        // "System" is 6 letters and "Version" 7, so the digit follows them; "System4" gives 4.
        if (system) targetId.system = target_.mid(6).toInt();
        else targetId.version = target_.mid(7).toInt();
        loadPositions(targetId);

        // Both phases only collect changes, and nothing touches the site until the rebuilds below.
        for (const FieldRow& f : removed_) removePhase(f);
        for (const FieldRow& f : added_) addPhase(f);

        // changes_ is ordered by name, so tables are rebuilt in name order. Each table gets the
        // target positions kept under its upper-case name.
        for (auto it = changes_.begin(); it != changes_.end(); ++it)
            rebuildTable(site_, it->first, it->second, positions_.value(it->first.toUpper()));
        // Row statements run after the rebuilds, so columns added above, such as PRLGRP's eighth
        // repeat, already exist.
        for (const Statement& st : statements_) site_.exec(st.sql, st.params);
        fixUps();
    }

private:
    // The positions of the target's columns, per table: a repeated column
    // sits at its field's position plus its index minus one.
    void loadPositions(const core::Identity& targetId) {
        const Rows rows = meta_.query(QStringLiteral("SELECT FieldAbbreviation, DataType, FieldRepeat, FieldPos FROM FieldDef WHERE %1")
                                          .arg(core::identityFilter(targetId)));
        for (const QVariantList& r : rows.rows) {
            const QString table = tableOfPrefix_.value(schema::prefixOf(r[0].toString()).toUpper()).toUpper();
            if (table.isEmpty()) continue;
            const QStringList names = schema::columnNames(r[0].toString(), r[1].toInt(), r[2].toInt());
            // A field at FieldPos 10 with three columns places them at 10, 11 and 12.
            for (qsizetype i = 0; i < names.size(); ++i) positions_[table].insert(names[i].toUpper(), r[3].toInt() + int(i));
        }
    }

    // The site table of a field; empty (after a line in the error log) when
    // the metadata names none or the site lacks it.
    QString tableOf(const FieldRow& f) {
        const QString prefix = schema::prefixOf(f.abbreviation).toUpper();
        const QString name = tableOfPrefix_.value(prefix);
        const QString table = siteTables_.value(name.toUpper());
        if (table.isEmpty()) {
            log_.logError(Error(err::ItemNotFound,
                                QStringLiteral("Item not found in this collection (no site table for field %1; skipped)")
                                    .arg(f.abbreviation)),
                          ProcName, false);
        }
        return table;
    }

    // Asking for a table's change creates an empty one, and that table is rebuilt even if nothing
    // is added to it.
    TableChange& change(const QString& table) { return changes_[table]; }

    void drop(const QString& table, const QString& column) { change(table).drops.append(column.toUpper()); }

    void add(const QString& table, const FieldRow& f, const QString& column) {
        // An empty default of a number column is 0; the column default fills
        // the rows there are and serves rows inserted later.
        change(table).adds.push_back({column, f.dataType, f.len, f.defaultValue});
    }

    void removePhase(const FieldRow& src) {
        // A counterpart is a field whose abbreviation both variants have, with a different
        // definition in each. Only fields without one lose all their columns.
        const FieldRow* tgt = counterpart(added_, src.abbreviation);
        if (!tgt) {
            const QString table = tableOf(src);
            if (table.isEmpty()) return;
            if (src.repeat > 1)
                for (int i = 1; i <= src.repeat; ++i) drop(table, repeated(src.abbreviation, i));
            else
                drop(table, schema::columnNames(src.abbreviation, src.dataType, src.repeat).front());
            return;
        }
        if (tgt->repeat < src.repeat) {
            const QString table = tableOf(src);
            if (table.isEmpty()) return;
            // Repeats above the target's count are dropped: going from 8 to 4 drops indexes 5
            // through 8.
            for (int i = std::max(tgt->repeat, 1) + 1; i <= src.repeat; ++i) drop(table, repeated(src.abbreviation, i));
        } else if (tgt->max < src.max && (isIndex(src.abbreviation) || tgt->dataType == schema::Long)) {
            fewerRows(*tgt);
        }
    }

    void addPhase(const FieldRow& tgt) {
        const FieldRow* src = counterpart(removed_, tgt.abbreviation);
        if (!src) {
            const QString table = tableOf(tgt);
            if (table.isEmpty()) return;
            if (tgt.repeat > 1) {
                for (int i = 1; i <= tgt.repeat; ++i) {
                    add(table, tgt, repeated(tgt.abbreviation, i));
                    // For a new PRLGRP field of more than one repeat, column 8 is set to 1 in
                    // every row once it exists. The queued update runs after the rebuild.
                    if (i == 8 && sameName(tgt.abbreviation, QStringLiteral("PRLGRP")) && tgt.dataType != schema::Text)
                        statements_.push_back({QStringLiteral("UPDATE %1 SET %2 = 1").arg(Database::quoted(table),
                                                                                          Database::quoted(repeated(tgt.abbreviation, 8))),
                                               {}});
                }
            } else {
                add(table, tgt, schema::columnNames(tgt.abbreviation, tgt.dataType, tgt.repeat).front());
            }
            return;
        }
        if (src->repeat < tgt.repeat) {
            const QString table = tableOf(tgt);
            if (table.isEmpty()) return;
            // A field that had one column keeps it (named by its abbreviation)
            // and gains the repeats from index 2 on.
            for (int i = std::max(src->repeat, 1) + 1; i <= tgt.repeat; ++i) add(table, tgt, repeated(tgt.abbreviation, i));
        } else if (src->max < tgt.max) {
            moreRows(*src, tgt);
        }
    }

    static bool isIndex(const QString& abbreviation) {
        return sameName(abbreviation, QStringLiteral("EXTIND")) || sameName(abbreviation, QStringLiteral("EXDIND"));
    }

    // Queues the statement; nothing runs until run() reaches the statement loop.
    void exec(const QString& sql, QVariantList params = {}) { statements_.push_back({sql, std::move(params)}); }

    void fewerRows(const FieldRow& tgt) {
        const QString table = tableOf(tgt);
        if (table.isEmpty()) return;
        const QString t = Database::quoted(table);
        // Row keys of a field live in its abbreviation's "_PKF" column.
        const QString key = Database::quoted(tgt.abbreviation + QStringLiteral("_PKF"));
        if (isIndex(tgt.abbreviation)) {
            // Index fields are cut by their own column, not by a _PKF key.
            exec(QStringLiteral("DELETE FROM %1 WHERE %2 > ?").arg(t, Database::quoted(tgt.abbreviation)), {tgt.max});
        } else if (sameName(tgt.abbreviation, QStringLiteral("TICLOC"))) {
            exec(QStringLiteral("DELETE FROM %1 WHERE %2 > ?").arg(t, key), {tgt.max});
            // Keys 1 to max get TICNUM set to format00(key + 4); with max 4, keys 1 to 4 get
            // format00(5) to format00(8).
            for (qint64 i = 1; i <= tgt.max; ++i)
                exec(QStringLiteral("UPDATE TIEControl SET TICNUM = ? WHERE %1 = ?").arg(key), {text::format00(i + 4), i});
        } else if (sameName(tgt.abbreviation, QStringLiteral("PRLNUM"))) {
            exec(QStringLiteral("DELETE FROM %1 WHERE %2 > ?").arg(t, key), {tgt.max});
            // After the cut, keys min to max are inserted, and those already present are left as
            // they are.
            for (qint64 i = tgt.min; i <= tgt.max; ++i) exec(QStringLiteral("INSERT OR IGNORE INTO %1 (%2) VALUES (?)").arg(t, key), {i});
        } else {
            exec(QStringLiteral("DELETE FROM %1 WHERE %2 > ?").arg(t, key), {tgt.max});
        }
    }

    void moreRows(const FieldRow& src, const FieldRow& tgt) {
        const QString table = tableOf(tgt);
        if (table.isEmpty()) return;
        const QString t = Database::quoted(table);
        const QString key = Database::quoted(tgt.abbreviation + QStringLiteral("_PKF"));
        if (sameName(tgt.abbreviation, QStringLiteral("EXTIND"))) {
            // Each new jack gets an extension on port 1 (group 00) and one on
            // port 2 (group 01), both numbered by the jack; the last index
            // of an odd range gets port 1 only.
            for (qint64 i = src.max + 1; i <= tgt.max; i += 2) {
                // From src.max 8 to tgt.max 11: i = 9 gives jack format00(5), rows 9 and 10; i =
                // 11 gives jack format00(6) and only row 11, because 12 is past the maximum.
                const QString jack = text::format00(i / 2 + 1);
                const QString insert = QStringLiteral("INSERT OR IGNORE INTO Extensions (EXTIND, EXTJCK_PKF, EXTNUM) VALUES (?, ?, ?)");
                exec(insert, {i, jack + QStringLiteral("-1"), QStringLiteral("00") + jack});
                if (i + 1 <= tgt.max) exec(insert, {i + 1, jack + QStringLiteral("-2"), QStringLiteral("01") + jack});
            }
        } else if (sameName(tgt.abbreviation, QStringLiteral("EXDIND"))) {
            // Station telephone n sits on port 1 of jack n + 1.
            for (qint64 i = src.max + 1; i <= tgt.max; ++i)
                exec(QStringLiteral("INSERT INTO ExtnsDigital (EXDIND, EXDJCK) VALUES (?, ?)"),
                     {i, text::format00(i + 1) + QStringLiteral("-1")});
        } else if (sameName(tgt.abbreviation, QStringLiteral("TICLOC"))) {
            // Each new key i is inserted. Key i - 4 then gets TICNUM format00(i + 4), and key i
            // gets format00(i + 16). From 4 to 8, i = 5 sets key 1 to format00(9) and key 5 to
            // format00(21).
            for (qint64 i = src.max + 1; i <= tgt.max; ++i) {
                exec(QStringLiteral("INSERT OR IGNORE INTO %1 (%2) VALUES (?)").arg(t, key), {i});
                exec(QStringLiteral("UPDATE TIEControl SET TICNUM = ? WHERE %1 = ?").arg(key), {text::format00(i + 4), i - 4});
                exec(QStringLiteral("UPDATE TIEControl SET TICNUM = ? WHERE %1 = ?").arg(key), {text::format00(i + 16), i});
            }
        } else if (sameName(tgt.abbreviation, QStringLiteral("PRLNUM"))) {
            // Every key above 0 is deleted, then the full range min to max is inserted again.
            exec(QStringLiteral("DELETE FROM %1 WHERE %2 > 0").arg(t, key));
            for (qint64 i = tgt.min; i <= tgt.max; ++i) exec(QStringLiteral("INSERT OR IGNORE INTO %1 (%2) VALUES (?)").arg(t, key), {i});
        } else if (tgt.dataType == schema::Long) {
            // Other Long fields get one empty row per new key, holding only the key.
            for (qint64 i = src.max + 1; i <= tgt.max; ++i) exec(QStringLiteral("INSERT OR IGNORE INTO %1 (%2) VALUES (?)").arg(t, key), {i});
        }
    }

    // The corrections of the target variant's data.
    void fixUps() {
        const int country = id_.country;
        const bool version = target_.startsWith(QLatin1String("Version"));
        auto run = [&](const char* sql) { site_.exec(QLatin1String(sql)); };
        // Country 0 gets fixed values for particular targets. Only these literal updates are made.
        if (country == 0) {
            if (target_ == QLatin1String("Version0")) run("UPDATE LCRLeadPlanV3 SET LCLC1P01_ = '****' WHERE LCLLOC_PKF = 1");
            if (target_ == QLatin1String("Version3")) {
                run("UPDATE LCRLeadPlanV4 SET LCMC1P = '*****' WHERE LCMLOC_PKF = 1");
                run("UPDATE LCRLeadPlanV4 SET LCMC2P = '' WHERE LCMLOC_PKF = 1");
            }
            if (target_ == QLatin1String("Version4")) {
                run("UPDATE LCRLeadPlanV4 SET LCMC1P = '0****' WHERE LCMLOC_PKF = 1");
                run("UPDATE LCRLeadPlanV4 SET LCMC2P = '*****' WHERE LCMLOC_PKF = 1");
                run("UPDATE LCRCarrier SET LCCCOD = '132', LCCMOC = 'CH' WHERE LCCNUM_PKF = 1");
                run("UPDATE LCRCarrier SET LCCCOD = '132', LCCMOC = 'CAH', LCCCGRP = '12345678' WHERE LCCNUM_PKF = 2");
                run("UPDATE COS SET COSTRLD = COSNUM_PKF, COSTRLN = COSNUM_PKF");
            } else if (version) {
                run("UPDATE LCRCarrier SET LCCCOD = '131', LCCMOC = 'CPTAIH' WHERE LCCNUM_PKF = 1");
                run("UPDATE LCRCarrier SET LCCCOD = '', LCCMOC = '', LCCCGRP = '' WHERE LCCNUM_PKF = 2");
                run("UPDATE COS SET COSTRLD = 1, COSTRLN = 1");
            }
            if (target_ == QLatin1String("System1")) run("UPDATE PRILines SET PRLRCO = 5");
        }
        // Countries 0 and 1 reset the DISA codes for Version3, Version4 and any system target.
        if ((country == 0 || country == 1) && target_ != QLatin1String("Version0") && target_ != QLatin1String("Version1") &&
            target_ != QLatin1String("Version2"))
            resetDisaUserCodes();
    }

    // The 32 DISA user codes go back to their defaults; a table with fewer
    // rows gets the missing ones.
    void resetDisaUserCodes() {
        // Keys 1 to 32 are made sure to exist first, so the update below finds 32 rows.
        for (int k = 1; k <= 32; ++k) site_.exec(QStringLiteral("INSERT OR IGNORE INTO DISAUserCode (DUCNUM_PKF) VALUES (?)"), {k});
        // The lowest 32 keys are taken in order, and the n-th one gets defaultDisaUserCode(n).
        const Rows keys = site_.query(QStringLiteral("SELECT DUCNUM_PKF FROM DISAUserCode ORDER BY DUCNUM_PKF LIMIT 32"));
        for (qsizetype i = 0; i < keys.size(); ++i)
            site_.exec(QStringLiteral("UPDATE DISAUserCode SET DUCCOD = ? WHERE DUCNUM_PKF = ?"),
                       {defaultDisaUserCode(int(i) + 1), keys.rows[size_t(i)][0]});
    }

    Database& site_;
    Database& meta_;
    core::Identity id_;
    QString source_, target_;
    core::ErrorLog& log_;
    std::vector<FieldRow> removed_, added_;
    QHash<QString, QString> tableOfPrefix_;          // upper prefix -> table name
    QHash<QString, QString> siteTables_;             // upper name -> the site's table name
    QHash<QString, QHash<QString, int>> positions_;  // upper table -> upper column -> position
    std::map<QString, TableChange> changes_;         // by table, in name order
    std::vector<Statement> statements_;              // row changes, in the order of the fields
};

}  // namespace

// Both tokens are checked inside the logged call, before the Converter is built. A rejected token
// therefore throws there, before any query runs.
void removeAndAddFields(Database& site, Database& meta, const core::Identity& siteIdentity, const QString& source,
                        const QString& target, core::ErrorLog& log) {
    core::logged(log, ProcName, [&] { Converter(site, meta, siteIdentity, checkedToken(source), checkedToken(target), log).run(); });
}

// A default DISA code: "10" followed by format00(position), for positions 1 to 32 as
// resetDisaUserCodes uses it.
QString defaultDisaUserCode(int position) { return QStringLiteral("10") + text::format00(position); }

}  // namespace wxa::shell
