/*
 * Generates two databases from tab-separated sources under a data directory: buildMetadata fills a
 * fixed set of metadata tables, and buildTemplate uses that metadata to create and fill the tables
 * of one country/system/version identity. MetaBuilder reads the meta/ files and the same-named
 * file of every group directory under site/. It checks each row, numbers fields, forms and texts
 * by first appearance, and writes filtered rows whose 15 bit columns say which identities they
 * apply to. One TextTable serves every loader, so identical texts in a range share a number.
 * buildTemplate reads the metadata back for one identity, builds one table per table name with
 * rows from rows.tsv, and then copies the tables listed in tables.tsv. Both outputs go through
 * writeAtomically, which replaces the output only after a committed build.
 */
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
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <bitset>
#include <map>
#include <optional>
#include <stdexcept>

using wxa::Database;
namespace schema = wxa::core::schema;

namespace wxagen {

namespace {

// Every error in the generator is thrown as std::runtime_error. The public entry points turn
// wxa::Error into this form too, so callers need to catch only one type.
[[noreturn]] void fail(const QString& what) { throw std::runtime_error(what.toStdString()); }

// Prefixes the message with "path:line: " so the author can find the offending source row.
[[noreturn]] void failAt(const Tsv& tsv, const Tsv::Row& row, const QString& what) {
    fail(QStringLiteral("%1:%2: %3").arg(tsv.path).arg(row.line).arg(what));
}

// ---------------------------------------------------------------------------
// Identities: the 120 combinations of country 0-5, system 1-4, version 0-4.

constexpr int Identities = 6 * 4 * 5;
using IdSet = std::bitset<Identities>;

// Country is the outermost axis, then system (1-4, shifted to 0-3), then version. Example: country
// 2, system 3, version 1 gives (2*4+2)*5+1 = 51; the last identity, 5/4/4, gives 119.
constexpr int idIndex(int c, int s, int v) { return (c * 4 + (s - 1)) * 5 + v; }

// The expanded filter is read by position: entries 0-5 are countries, 5+s are systems 1-4 (6-9),
// and 10+v are versions 0-4 (10-14). The set is the full product of the selected values on the
// three axes. A parse error is rethrown with this row's file and line.
IdSet idsOf(const Tsv& tsv, const Tsv::Row& row) {
    std::vector<int> f;
    try {
        // A file without a Filter column passes an empty string, so every row is filtered the same
        // way expandFilter treats an empty cell.
        f = expandFilter(tsv.column(QStringLiteral("Filter")) < 0 ? QString() : tsv.cell(row, QStringLiteral("Filter")).toString());
    } catch (const std::runtime_error& e) {
        failAt(tsv, row, QString::fromStdString(e.what()));
    }
    IdSet ids;
    for (int c = 0; c <= 5; ++c)
        for (int s = 1; s <= 4; ++s)
            for (int v = 0; v <= 4; ++v)
                if (f[size_t(c)] && f[size_t(5 + s)] && f[size_t(10 + v)]) ids.set(size_t(idIndex(c, s, v)));
    return ids;
}

// Used by buildTemplate to skip source rows that do not cover the identity being generated.
bool contains(const IdSet& ids, const wxa::core::Identity& id) {
    return ids.test(size_t(idIndex(id.country, id.system, id.version)));
}

// Splits a set of identities into disjoint boxes "countries x systems x
// versions", each written as the 15 filter values of one metadata row.
std::vector<QVariantList> filterRowsOf(const IdSet& ids) {
    // First pass: for each country and system, collect the mask of versions present, then group
    // country -> system mask under that version mask. Each (country, system) pair lands under
    // exactly one version mask, so the later boxes are disjoint and their union is the input.
    // Example: country 0 with systems 1 and 2 and country 1 with system 1, all for versions 0 and
    // 1, give byVersions[0b11] = {0: 0b110, 1: 0b10}.
    std::map<unsigned, std::map<unsigned, unsigned>> byVersions;  // versions -> country -> systems
    for (int c = 0; c <= 5; ++c)
        for (int s = 1; s <= 4; ++s) {
            unsigned versions = 0;
            for (int v = 0; v <= 4; ++v)
                if (ids.test(size_t(idIndex(c, s, v)))) versions |= 1u << v;
            // System bits are stored at 1u << s, so bit 0 is never set and the masks use bits 1-4.
            if (versions) byVersions[versions][unsigned(c)] |= 1u << s;
        }
    std::vector<QVariantList> rows;
    for (const auto& [versions, countries] : byVersions) {
        // Countries with the same system mask under one version mask merge into a single box. In
        // the example above, masks 0b110 and 0b10 differ, so two rows come out. Using std::map
        // keeps the row order deterministic.
        std::map<unsigned, unsigned> bySystems;  // systems -> countries
        for (const auto& [c, systems] : countries) bySystems[systems] |= 1u << c;
        for (const auto& [systems, cs] : bySystems) {
            QVariantList f;
            // The 15 values follow the order idsOf reads: six countries, four systems, five
            // versions. An empty set yields no rows at all.
            for (int c = 0; c <= 5; ++c) f.append((cs >> c) & 1u ? 1 : 0);
            for (int s = 1; s <= 4; ++s) f.append((systems >> s) & 1u ? 1 : 0);
            for (int v = 0; v <= 4; ++v) f.append((versions >> v) & 1u ? 1 : 0);
            rows.push_back(f);
        }
    }
    return rows;
}

// ---------------------------------------------------------------------------
// Sources

QStringList groupDirs(const QString& dataDir) {
    // Group directories come back sorted by name, so group files are always read in the same
    // order. That order decides first appearance, and with it field indexes, form slots and
    // assigned text numbers.
    QDir site(QDir(dataDir).filePath(QStringLiteral("site")));
    QStringList dirs;
    for (const QString& g : site.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) dirs.append(site.filePath(g));
    return dirs;
}

std::vector<Tsv> groupFiles(const QString& dataDir, const QString& name) {
    std::vector<Tsv> files;
    for (const QString& dir : groupDirs(dataDir)) {
        const QString path = QDir(dir).filePath(name);
        // A group that lacks the file is skipped, so each kind of source is optional per group.
        if (QFile::exists(path)) files.push_back(Tsv::read(path));
    }
    return files;
}

// A missing column and a blank cell (after trimming) both give the fallback.
QString text(const Tsv& tsv, const Tsv::Row& row, const QString& column, const QString& fallback = {}) {
    if (tsv.column(column) < 0) return fallback;
    const QString v = tsv.cell(row, column).toString().trimmed();
    return v.isEmpty() ? fallback : v;
}

// Fails with the row's position when the cell is missing or blank.
QString required(const Tsv& tsv, const Tsv::Row& row, const QString& column) {
    const QString v = text(tsv, row, column);
    if (v.isEmpty()) failAt(tsv, row, QStringLiteral("%1 is required").arg(column));
    return v;
}

// Blank gives the fallback; anything that does not parse as a double fails instead of silently
// becoming 0.
double number(const Tsv& tsv, const Tsv::Row& row, const QString& column, double fallback = 0) {
    const QString v = text(tsv, row, column);
    if (v.isEmpty()) return fallback;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok) failAt(tsv, row, QStringLiteral("%1 \"%2\" is not a number").arg(column, v));
    return d;
}

// Only the exact strings "0" and "1" are accepted; blank gives the fallback, which callers may set
// to -1.
int boolean(const Tsv& tsv, const Tsv::Row& row, const QString& column, int fallback) {
    const QString v = text(tsv, row, column);
    if (v.isEmpty()) return fallback;
    if (v != QLatin1String("0") && v != QLatin1String("1")) failAt(tsv, row, QStringLiteral("%1 must be 0 or 1").arg(column));
    return v.toInt();
}

// ---------------------------------------------------------------------------
// The language table: fixed texts and texts numbered in their ranges.

enum class Range { Label, Block, Form, Program, Help };

// Holds every text of the Resource table by number. Fixed texts come in through fix, and other
// texts get numbers assigned by resolve within one of five ranges.
class TextTable {
public:
    // Defining the same number twice is allowed only with an identical text, so the same text file
    // in two groups does not clash.
    void fix(int id, const QString& value, const Tsv& tsv, const Tsv::Row& row) {
        if (texts_.contains(id) && texts_[id] != value) failAt(tsv, row, QStringLiteral("text %1 is defined twice").arg(id));
        texts_.insert(id, value);
    }

    // "#123" names text 123; any other text gets a number of the range.
    int resolve(const QString& cell, Range range, const Tsv& tsv, const Tsv::Row& row) {
        // An empty cell means "no text" and gives 0.
        if (cell.isEmpty()) return 0;
        if (cell.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            const int id = cell.mid(1).toInt(&ok);
            // An explicit "#n" is only range-checked (0 to 32767). Whether text n exists is not
            // checked here.
            if (!ok || id < 0 || id > 32767) failAt(tsv, row, QStringLiteral("\"%1\" is no text number").arg(cell));
            return id;
        }
        // Each range keeps its own text-to-number map, so the same text used as a label and as a
        // help text gets two numbers.
        Slots& r = slots_[int(range)];
        if (const auto it = r.byText.constFind(cell); it != r.byText.constEnd()) return it.value();
        while (texts_.contains(r.next)) ++r.next;
        if (r.next > r.last) failAt(tsv, row, QStringLiteral("no text number left in %1-%2").arg(r.first).arg(r.last));
        texts_.insert(r.next, cell);
        r.byText.insert(cell, r.next);
        // Returns the number just used and moves the cursor past it.
        return r.next++;
    }

    const QMap<int, QString>& texts() const { return texts_; }

private:
    struct Slots {
        int first, last, next;
        QHash<QString, int> byText;
    };
    QMap<int, QString> texts_;
    // Ranges in Range order: labels 4000-5999, blocks 6000-6999, forms 7000-7999, programs
    // 8000-9999, help 10000-12999.
    Slots slots_[5] = {{4000, 5999, 4000, {}}, {6000, 6999, 6000, {}}, {7000, 7999, 7000, {}},
                       {8000, 9999, 8000, {}}, {10000, 12999, 10000, {}}};
};

// ---------------------------------------------------------------------------
// Metadata schema

struct Column {
    // Column name as written into CREATE TABLE and INSERT.
    const char* name;
    // SQL type text, pasted verbatim after the quoted name.
    const char* type;
};

struct TableSpec {
    const char* name;
    std::vector<Column> columns;
    // Filtered tables get the filter bit columns appended and one row per identity box.
    bool filtered;
};

// The schema of every metadata table, built once. insertFiltered depends on each column list's
// order, because value lists are matched to it by position.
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

// Looks a table up by its exact name and fails if it is not in metadataTables.
const TableSpec& spec(const char* name) {
    for (const auto& t : metadataTables())
        if (qstrcmp(t.name, name) == 0) return t;
    fail(QStringLiteral("no table %1").arg(QLatin1String(name)));
}

// Each column is quoted and followed by its type; each filter column of a filtered table is added
// as BIT NOT NULL.
void createTable(Database& db, const TableSpec& t) {
    QStringList cols;
    for (const auto& c : t.columns) cols.append(Database::quoted(QLatin1String(c.name)) + QLatin1Char(' ') + QLatin1String(c.type));
    if (t.filtered)
        for (const QString& f : filterColumns()) cols.append(Database::quoted(f) + QStringLiteral(" BIT NOT NULL"));
    db.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(Database::quoted(QLatin1String(t.name)), cols.join(QStringLiteral(", "))));
}

// Values are bound to "?" markers by position, so columns and values must have the same length and
// order.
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

// Inserts one row of a filtered metadata table per box of the identities.
void insertFiltered(Database& db, const char* table, const QVariantList& values, const IdSet& ids) {
    // Callers pass values for the table's own columns in spec order; the 15 filter values of each
    // box are appended after them. An empty identity set inserts nothing.
    QStringList columns;
    for (const auto& c : spec(table).columns) columns.append(QLatin1String(c.name));
    columns += filterColumns();
    for (const QVariantList& f : filterRowsOf(ids)) insert(db, QLatin1String(table), columns, values + f);
}

// Rows of one thing (a field, a form slot, a block slot) may not both apply
// to one identity.
void claim(QHash<QString, IdSet>& taken, const QString& key, const IdSet& ids, const Tsv& tsv, const Tsv::Row& row,
           const QString& what) {
    // Keys are compared upper-cased. Several rows may define the same thing as long as their
    // identity sets do not overlap; the first overlap fails.
    IdSet& t = taken[key.toUpper()];
    if ((t & ids).any()) failAt(tsv, row, QStringLiteral("%1 has two definitions for one identity").arg(what));
    t |= ids;
}

// Type names are matched case-insensitively; -1 means unknown, which loadFields reports.
int dataTypeOf(const QString& name) {
    static const QHash<QString, int> types = {
        {QStringLiteral("BIT"), schema::Boolean},   {QStringLiteral("BYTE"), schema::Byte},
        {QStringLiteral("INTEGER"), schema::Integer}, {QStringLiteral("LONG"), schema::Long},
        {QStringLiteral("CURRENCY"), schema::Currency}, {QStringLiteral("SINGLE"), schema::Single},
        {QStringLiteral("DOUBLE"), schema::Double}, {QStringLiteral("DATE"), schema::Date},
        {QStringLiteral("TEXT"), schema::Text},     {QStringLiteral("MEMO"), schema::Memo}};
    return types.value(name.toUpper(), -1);
}

// ---------------------------------------------------------------------------
// Building the metadata

class MetaBuilder {
public:
    // Keeps a reference to db, which must outlive the builder.
    MetaBuilder(const QString& dataDir, Database& db) : dir_(dataDir), db_(db) {}

    // Order matters. Fixed texts and lists are registered before any text is resolved, so assigned
    // numbers avoid them. Forms come before programs, which check their tags against tagForm_.
    // Texts are written last because every loader may add some.
    void build() {
        for (const auto& t : metadataTables()) createTable(db_, t);
        loadFixedTexts();
        loadLists();
        loadFields();
        loadForms();
        loadPrograms();
        loadBlocks();
        writeTexts();
    }

private:
    QString dir_;
    Database& db_;
    TextTable texts_;
    // Filled by loadLists and read by loadFields; keys are upper-cased names, and values are also
    // the text numbers of the list strings.
    QHash<QString, int> lists_;       // list name -> number
    // Filled by loadForms and checked by loadPrograms.
    QHash<QString, int> tagForm_;     // upper tag -> FormID

    // Loads meta/Resource.tsv as fixed texts, then each group's texts.tsv, then copies the
    // language list into LanguageName.
    void loadFixedTexts() {
        const Tsv res = Tsv::read(QDir(dir_).filePath(QStringLiteral("meta/Resource.tsv")));
        for (const auto& row : res.rows) {
            const QVariant t = res.cell(row, QStringLiteral("Language0"));
            if (t.isNull()) failAt(res, row, QStringLiteral("a text is NULL"));
            texts_.fix(res.cell(row, QStringLiteral("RESID")).toInt(), t.toString(), res, row);
        }
        for (const Tsv& tsv : groupFiles(dir_, QStringLiteral("texts.tsv")))
            for (const auto& row : tsv.rows) {
                // A missing RESID defaults to -1, so it fails the same check as a reserved number.
                const int id = int(number(tsv, row, QStringLiteral("RESID"), -1));
                // Numbers 0 to 155 are kept for value lists, which loadLists numbers from 1 to
                // 155.
                if (id <= 155) failAt(tsv, row, QStringLiteral("texts 0 to 155 are not a group's to define"));
                texts_.fix(id, tsv.cell(row, QStringLiteral("Text")).toString(), tsv, row);
            }

        const Tsv lang = Tsv::read(QDir(dir_).filePath(QStringLiteral("meta/LanguageName.tsv")));
        for (const auto& row : lang.rows)
            insert(db_, QStringLiteral("LanguageName"), {QStringLiteral("LangID"), QStringLiteral("LangName"), QStringLiteral("LangValid")},
                   {lang.cell(row, QStringLiteral("LangID")), lang.cell(row, QStringLiteral("LangName")),
                    boolean(lang, row, QStringLiteral("LangValid"), -1)});
    }

    // Names a value list, case-insensitively and uniquely, and gives each distinct list string a
    // number from 1 to 155. That number is also the list string's text number. Example: lists A
    // and B with the same List text both get 1.
    void loadLists() {
        QHash<QString, int> byString;
        int next = 1;
        for (const Tsv& tsv : groupFiles(dir_, QStringLiteral("lists.tsv")))
            for (const auto& row : tsv.rows) {
                const QString name = required(tsv, row, QStringLiteral("Name"));
                const QString list = required(tsv, row, QStringLiteral("List"));
                if (lists_.contains(name.toUpper())) failAt(tsv, row, QStringLiteral("list %1 is defined twice").arg(name));
                // An unseen string gives 0 from value(), which never clashes because numbers start
                // at 1.
                int id = byString.value(list);
                if (!id) {
                    if (next > 155) failAt(tsv, row, QStringLiteral("more than 155 value lists"));
                    id = next++;
                    byString.insert(list, id);
                    texts_.fix(id, list, tsv, row);
                }
                lists_.insert(name.toUpper(), id);
            }
    }

    struct FieldRow {
        const Tsv* tsv;
        const Tsv::Row* row;
        IdSet ids;
        // Index map: 0 Alignment, 1-3 block columns, 4 Caption, 5 FieldLen, 6 FieldRepeat, 7
        // FieldTips, 8 KeyType, 9 ListItem, 10 Locked, 11 Max, 12 Min, 13 Name, 14 Style, 15
        // Visible, 16 Width, 17 DefaultValue, 18 DataType, 19 FieldPos.
        QVariantList values;  // the FieldDef columns from Alignment to FieldPos, block columns filled later
    };
    struct Field {
        // Index of the field in order of first appearance; written as ParIndex and ParID.
        int par;
        QString abbreviation, table;
        std::vector<FieldRow> rows;
    };

    // Merges all fields.tsv rows into fields keyed by upper-cased abbreviation, gives them table
    // positions, splits each row by block mapping, and writes FieldDef, ParLayCol and TableCol.
    void loadFields() {
        std::vector<Tsv> files = groupFiles(dir_, QStringLiteral("fields.tsv"));
        std::vector<Field> fields;
        QHash<QString, size_t> byName;        // upper abbreviation -> index
        QHash<QString, QString> tableOfPrefix;
        QHash<QString, IdSet> taken;
        for (const Tsv& tsv : files)
            for (const auto& row : tsv.rows) {
                const QString table = required(tsv, row, QStringLiteral("Table"));
                const QString name = required(tsv, row, QStringLiteral("Field"));
                const int type = dataTypeOf(required(tsv, row, QStringLiteral("Type")));
                if (type < 0) failAt(tsv, row, QStringLiteral("unknown Type"));
                QString abbreviation = name;
                // The "_PKF" suffix is dropped only for Long fields: "X_PKF" of type LONG becomes
                // abbreviation "X", while a TEXT "X_PKF" keeps its name.
                if (type == schema::Long && name.endsWith(QLatin1String("_PKF"), Qt::CaseInsensitive)) abbreviation.chop(4);
                const QString key = abbreviation.toUpper();
                const int repeat = int(number(tsv, row, QStringLiteral("Repeat")));

                const QString prefix = schema::prefixOf(abbreviation).toUpper();
                // Each abbreviation prefix must map to one table (compared case-insensitively);
                // the first spelling of the table name seen is kept.
                if (tableOfPrefix.contains(prefix) && tableOfPrefix[prefix].compare(table, Qt::CaseInsensitive) != 0)
                    failAt(tsv, row, QStringLiteral("prefix %1 belongs to tables %2 and %3").arg(prefix, tableOfPrefix[prefix], table));
                tableOfPrefix.insert(prefix, table);

                // A new abbreviation becomes a field whose index is the current count. Later rows
                // with the same abbreviation join it and keep its first table.
                if (!byName.contains(key)) {
                    byName.insert(key, fields.size());
                    fields.push_back({int(fields.size()), abbreviation, table, {}});
                }
                Field& field = fields[byName[key]];
                const IdSet ids = idsOf(tsv, row);
                // Rows of one field must cover disjoint identities.
                claim(taken, key, ids, tsv, row, QStringLiteral("field %1").arg(name));

                const QString listName = text(tsv, row, QStringLiteral("List"));
                int list = 0;
                if (!listName.isEmpty()) {
                    if (!lists_.contains(listName.toUpper())) failAt(tsv, row, QStringLiteral("no list named %1").arg(listName));
                    list = lists_[listName.toUpper()];
                }
                const int caption = texts_.resolve(required(tsv, row, QStringLiteral("Caption")), Range::Label, tsv, row);
                const QString nameText = text(tsv, row, QStringLiteral("Name"));
                // With no Name, the field's title reuses the caption's number.
                const int title = nameText.isEmpty() ? caption : texts_.resolve(nameText, Range::Label, tsv, row);
                const int tips = texts_.resolve(text(tsv, row, QStringLiteral("Tips")), Range::Help, tsv, row);
                // Default is taken untrimmed; a missing column gives an empty default.
                const QString def = tsv.column(QStringLiteral("Default")) < 0 ? QString()
                                                                               : tsv.cell(row, QStringLiteral("Default")).toString();
                // Text and memo defaults must not contain an apostrophe.
                if (def.contains(QLatin1Char('\'')) && (type == schema::Text || type == schema::Memo))
                    failAt(tsv, row, QStringLiteral("a text default holds an apostrophe"));

                field.rows.push_back(
                    {&tsv, &row, ids,
                     {int(number(tsv, row, QStringLiteral("Align"))), 0, 0, 0, caption,
                      int(number(tsv, row, QStringLiteral("Len"))), repeat, tips,
                      int(number(tsv, row, QStringLiteral("KeyType"))), list,
                      int(number(tsv, row, QStringLiteral("Locked"))), number(tsv, row, QStringLiteral("Max")),
                      number(tsv, row, QStringLiteral("Min")), title, int(number(tsv, row, QStringLiteral("Style"))),
                      boolean(tsv, row, QStringLiteral("Visible"), 1), int(number(tsv, row, QStringLiteral("Width"), 1000)),
                      def, type, 0}});
            }
        // Each table's columns in order of first appearance; a repeated field
        // takes the room of its largest repeat.
        QHash<QString, int> nextPos;  // upper table -> next free position
        // Positions count from 1 within each table, in order of first appearance; a field takes as
        // many positions as its largest repeat, at least one. Example: A with repeat 0, B with
        // repeat 3, then C in one table get positions 1, 2 and 5.
        for (Field& f : fields) {
            int width = 1;
            for (const FieldRow& r : f.rows) width = std::max(width, r.values[6].toInt());
            int& next = nextPos[f.table.toUpper()];
            // An unseen table reads as 0 from the hash, which starts it at 1.
            if (next == 0) next = 1;
            for (FieldRow& r : f.rows) r.values[19] = next;
            next += width;
        }
        // At most 761 fields in total.
        if (fields.size() > 761) fail(QStringLiteral("%1 fields; the program holds 761").arg(fields.size()));

        // Where each field's values lie in the PBX, per identity.
        struct Mapping {
            IdSet ids;
            int block, pos, type;
        };
        QHash<QString, std::vector<Mapping>> mappings;
        // The block map is optional; without it every field row gets block 0, position 0, type 0.
        const QString mapPath = QDir(dir_).filePath(QStringLiteral("blocks/blockmap.tsv"));
        std::optional<Tsv> map;
        if (QFile::exists(mapPath)) map = Tsv::read(mapPath);
        if (map) {
            QHash<QString, IdSet> mapped;
            for (const auto& row : map->rows) {
                QString name = required(*map, row, QStringLiteral("Field")).toUpper();
                // A listed name ending in "_PKF" falls back to the name without it when only that
                // form is a field.
                if (!byName.contains(name) && name.endsWith(QLatin1String("_PKF"))) name.chop(4);
                if (!byName.contains(name)) failAt(*map, row, QStringLiteral("no field %1").arg(name));
                const IdSet ids = idsOf(*map, row);
                // Mappings of one field must cover disjoint identities.
                claim(mapped, name, ids, *map, row, QStringLiteral("the block of %1").arg(name));
                mappings[name].push_back({ids, int(number(*map, row, QStringLiteral("Block"))),
                                          int(number(*map, row, QStringLiteral("BlockPos"))),
                                          int(number(*map, row, QStringLiteral("BlockType")))});
            }
        }

        QStringList columns = {QStringLiteral("ParIndex"), QStringLiteral("FieldAbbreviation")};
        for (const auto& f : fields) {
            for (const FieldRow& r : f.rows) {
                // Identities of this row grouped by the block mapping they get.
                std::vector<std::pair<IdSet, std::array<int, 3>>> parts;
                // Each mapping takes the identities it shares with what is left of this row, and
                // leftovers get zeros. Example: row {a,b,c}, mapping 1 {a,x}, mapping 2 {b} give
                // {a} with mapping 1, {b} with mapping 2, and {c} with zeros. Identities a mapping
                // covers outside the row are ignored.
                IdSet rest = r.ids;
                for (const Mapping& m : mappings.value(f.abbreviation.toUpper())) {
                    const IdSet both = rest & m.ids;
                    if (both.none()) continue;
                    parts.push_back({both, {m.block, m.pos, m.type}});
                    rest &= ~m.ids;
                }
                if (rest.any()) parts.push_back({rest, {0, 0, 0}});
                for (const auto& [ids, block] : parts) {
                    QVariantList values = r.values;
                    values[1] = block[0];
                    values[2] = block[1];
                    values[3] = block[2];
                    // The prepends leave ParIndex at index 0 and FieldAbbreviation at 1, matching
                    // the FieldDef column order.
                    values.prepend(f.abbreviation);
                    values.prepend(f.par);
                    insertFiltered(db_, "FieldDef", values, ids);
                }
            }
        }

        // ParLayCol: every column name of every field; TableCol: every prefix.
        QHash<QString, int> owner;
        // The largest repeat of any row is used, and the type comes from the field's last row.
        for (const auto& f : fields) {
            int repeat = 0, type = 0;
            for (const FieldRow& r : f.rows) {
                repeat = std::max(repeat, r.values[6].toInt());
                type = r.values[18].toInt();
            }
            for (const QString& name : schema::columnNames(f.abbreviation, type, repeat)) {
                const QString key = name.toUpper();
                // A generated column name may belong to only one field, compared
                // case-insensitively.
                if (owner.contains(key) && owner[key] != f.par)
                    fail(QStringLiteral("column %1 belongs to two fields").arg(name));
                owner.insert(key, f.par);
                insert(db_, QStringLiteral("ParLayCol"), {QStringLiteral("ParID"), QStringLiteral("FieldName")}, {f.par, name});
            }
        }
        // One TableCol row per upper-cased prefix with the table name as first seen.
        for (auto it = tableOfPrefix.begin(); it != tableOfPrefix.end(); ++it)
            insert(db_, QStringLiteral("TableCol"), {QStringLiteral("Abbreviation"), QStringLiteral("TableName")},
                   {it.key(), it.value()});
    }

    // Numbers form slots by first appearance, checks tags, and writes FormTagCol and FormDef. The
    // slot defaults to the form name, so rows of one form with disjoint identities share an ID.
    void loadForms() {
        QHash<QString, int> slotId;
        QHash<QString, IdSet> taken;
        for (const Tsv& tsv : groupFiles(dir_, QStringLiteral("forms.tsv")))
            for (const auto& row : tsv.rows) {
                const QString form = required(tsv, row, QStringLiteral("Form"));
                const QString slot = text(tsv, row, QStringLiteral("Slot"), form).toUpper();
                if (!slotId.contains(slot)) {
                    // The check runs before insertion, so IDs stay within 0 to 94.
                    if (slotId.size() == 95) failAt(tsv, row, QStringLiteral("more than 95 forms"));
                    slotId.insert(slot, int(slotId.size()));
                }
                const int id = slotId[slot];
                const IdSet ids = idsOf(tsv, row);
                claim(taken, slot, ids, tsv, row, QStringLiteral("form %1").arg(slot));

                QStringList tags = {form};
                // Tags are the form name plus the comma-separated Tags cell, trimmed, with empty
                // entries dropped.
                for (const QString& t : text(tsv, row, QStringLiteral("Tags")).split(QLatin1Char(','), Qt::SkipEmptyParts))
                    tags.append(t.trimmed());
                for (const QString& tag : tags) {
                    const QString key = tag.toUpper();
                    // A tag may name only one form ID; repeating it for the same ID writes no
                    // second row.
                    if (tagForm_.contains(key)) {
                        if (tagForm_[key] != id) failAt(tsv, row, QStringLiteral("tag %1 opens two forms").arg(tag));
                        continue;
                    }
                    tagForm_.insert(key, id);
                    insert(db_, QStringLiteral("FormTagCol"), {QStringLiteral("FormID"), QStringLiteral("FormTag")}, {id, tag});
                }
                const QString caption = required(tsv, row, QStringLiteral("Caption"));
                // Form captions must not contain ";".
                if (caption.contains(QLatin1Char(';'))) failAt(tsv, row, QStringLiteral("a form caption holds \";\""));
                insertFiltered(db_, "FormDef",
                               {id, required(tsv, row, QStringLiteral("Type")), texts_.resolve(caption, Range::Form, tsv, row),
                                boolean(tsv, row, QStringLiteral("Custom"), 0), form, required(tsv, row, QStringLiteral("SQL"))},
                               ids);
            }
    }

    // Writes ProgramList rows; a non-empty Tag must name a form tag registered by loadForms.
    // Number is stored as text, and Name and Default take program-range text numbers.
    void loadPrograms() {
        for (const Tsv& tsv : groupFiles(dir_, QStringLiteral("programs.tsv")))
            for (const auto& row : tsv.rows) {
                const QString tag = text(tsv, row, QStringLiteral("Tag"));
                if (!tag.isEmpty() && !tagForm_.contains(tag.toUpper())) failAt(tsv, row, QStringLiteral("no form tag %1").arg(tag));
                insertFiltered(db_, "ProgramList",
                               {required(tsv, row, QStringLiteral("Number")),
                                texts_.resolve(required(tsv, row, QStringLiteral("Name")), Range::Program, tsv, row),
                                texts_.resolve(required(tsv, row, QStringLiteral("Default")), Range::Program, tsv, row), tag},
                               idsOf(tsv, row));
            }
    }

    // Optional block table. BlockArrayID is required (blank reads as -1 and fails) and may repeat
    // only for disjoint identities.
    void loadBlocks() {
        const QString path = QDir(dir_).filePath(QStringLiteral("blocks/BlockDef.tsv"));
        if (!QFile::exists(path)) return;
        const Tsv tsv = Tsv::read(path);
        QHash<QString, IdSet> taken;
        for (const auto& row : tsv.rows) {
            const int id = int(number(tsv, row, QStringLiteral("BlockArrayID"), -1));
            if (id < 0 || id > 275) failAt(tsv, row, QStringLiteral("BlockArrayID must be 0 to 275"));
            const IdSet ids = idsOf(tsv, row);
            claim(taken, QString::number(id), ids, tsv, row, QStringLiteral("block entry %1").arg(id));
            // Blank numbers become 0; fractions are truncated to integers.
            const auto n = [&](const char* c) { return qint64(number(tsv, row, QLatin1String(c))); };
            insertFiltered(db_, "BlockDef",
                           {id, n("BlockNo"), texts_.resolve(text(tsv, row, QStringLiteral("Name")), Range::Block, tsv, row),
                            boolean(tsv, row, QStringLiteral("StoredLocal"), 0), n("DataItemNo"), n("DataOffset"),
                            n("DataSize"), n("TotalItems"), n("ItemDataSize"), n("SubItemNo"),
                            text(tsv, row, QStringLiteral("Format")), n("DBOffsetType"),
                            boolean(tsv, row, QStringLiteral("RightToLeft"), 0),
                            boolean(tsv, row, QStringLiteral("ReadBeforeWrite"), 0)},
                           ids);
        }
    }

    // QMap iteration writes Resource rows in ascending RESID order.
    void writeTexts() {
        const auto& all = texts_.texts();
        for (auto it = all.begin(); it != all.end(); ++it)
            insert(db_, QStringLiteral("Resource"), {QStringLiteral("RESID"), QStringLiteral("Language0")}, {it.key(), it.value()});
    }
};

// Writes to a temporary file and moves it into place only when complete.
template <typename F>
void writeAtomically(const QString& outPath, F&& build) {
    // Builds into "<out>.part". Any leftover .part file is deleted first, and the target is
    // replaced only after the transaction commits.
    const QString tmp = outPath + QStringLiteral(".part");
    QFile::remove(tmp);
    try {
        {
            // The database is scoped so it is released before the file is renamed.
            auto db = Database::create(tmp);
            db->transaction();
            build(*db);
            db->commit();
        }
        QFile::remove(outPath);
        if (!QFile::rename(tmp, outPath)) fail(QStringLiteral("cannot write %1").arg(outPath));
    } catch (...) {
        QFile::remove(tmp);
        throw;
    }
}

// ---------------------------------------------------------------------------
// Template rows

// Expands a Keys cell: "a..b" (zero-padded to the width of a), "jacks a..b",
// or single keys; "-" is one record of a table without key.
QStringList expandKeys(const QString& cell, const Tsv& tsv, const Tsv::Row& row) {
    // Example: "1..3" gives 1, 2, 3; "01..03" gives 01, 02, 03 because the width comes from the
    // text of a. "jacks 1..2" gives format00(1) with "-1" and "-2", then the same for 2. An empty
    // cell gives no keys, and duplicates are not removed here.
    QStringList keys;
    for (QString part : cell.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        part = part.trimmed();
        bool jacks = false;
        if (part.startsWith(QLatin1String("jacks "))) {
            jacks = true;
            part = part.mid(6).trimmed();
        }
        const QStringList range = part.split(QStringLiteral(".."));
        if (range.size() == 2) {
            bool ok1 = false, ok2 = false;
            const int a = range[0].toInt(&ok1), b = range[1].toInt(&ok2);
            // Both ends must be integers and the range must not run backwards.
            if (!ok1 || !ok2 || b < a) failAt(tsv, row, QStringLiteral("bad key range %1").arg(part));
            for (int k = a; k <= b; ++k) {
                if (jacks) {
                    keys.append(wxa::text::format00(k) + QStringLiteral("-1"));
                    keys.append(wxa::text::format00(k) + QStringLiteral("-2"));
                } else {
                    keys.append(QStringLiteral("%1").arg(k, int(range[0].size()), 10, QLatin1Char('0')));
                }
            }
        } else if (jacks) {
            // "jacks" is only valid with a range.
            failAt(tsv, row, QStringLiteral("\"jacks\" needs a range"));
        } else {
            // Anything else, including "-", is one key taken literally.
            keys.append(part);
        }
    }
    return keys;
}

// Replaces {k} (the key as is), {n} (val of the key), {i} (the index passed), {j} (the part of the
// key before '-') and {p} (the part after it). An optional ":000" pads numbers with zeros to the
// count of zeros. Example: key "07-2" and "J{j:000}P{p}" give "J007P2".
QString substitute(const QString& value, const QString& key, int index) {
    static const QRegularExpression placeholder(QStringLiteral("\\{([knijp])(?::(0+))?\\}"));
    QString out;
    qsizetype last = 0;
    auto it = placeholder.globalMatch(value);
    while (it.hasNext()) {
        const auto m = it.next();
        out += value.mid(last, m.capturedStart() - last);
        const QChar what = m.captured(1).front();
        const int width = int(m.captured(2).size());
        const QStringList jack = key.split(QLatin1Char('-'));
        qint64 n = 0;
        QString s;
        if (what == QLatin1Char('k')) s = key;
        else if (what == QLatin1Char('n')) n = qint64(wxa::text::val(key));
        else if (what == QLatin1Char('i')) n = index;
        else if (what == QLatin1Char('j')) n = jack.value(0).toInt();
        else n = jack.value(1).toInt();
        if (s.isNull()) s = QString::number(n);
        // Padding is ignored for {k}, which always keeps the key text.
        if (width > 0 && what != QLatin1Char('k')) s = QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
        out += s;
        last = m.capturedEnd();
    }
    return out + value.mid(last);
}

}  // namespace

// Errors from the database layer are turned into runtime_error with their description.
void buildMetadata(const QString& dataDir, const QString& outPath) {
    try {
        writeAtomically(outPath, [&](Database& db) { MetaBuilder(dataDir, db).build(); });
    } catch (const wxa::Error& e) {
        fail(e.description());
    }
}

// Builds the template for one identity: it reads field definitions from the metadata, creates each
// table with its columns, fills rows from keys and rows.tsv settings, then copies tables listed in
// tables.tsv.
void buildTemplate(const QString& metaPath, const QString& dataDir, const wxa::core::Identity& id, const QString& outPath) {
    try {
        auto meta = Database::open(metaPath, Database::Mode::ReadOnly);
        QHash<QString, QString> tableOfPrefix;
        // Maps upper-cased prefix to table name, so each field can be placed in its table.
        for (const auto& r : meta->query(QStringLiteral("SELECT Abbreviation, TableName FROM TableCol")).rows)
            tableOfPrefix.insert(r[0].toString().toUpper(), r[1].toString());

        struct Field {
            int pos, dataType, repeat, len;
            QString abbreviation, defaultValue;
            double min, max;
        };
        QMap<QString, std::vector<Field>> tables;  // sorted by name
        const wxa::Rows fields = meta->query(
            QStringLiteral("SELECT FieldAbbreviation, DataType, FieldRepeat, FieldLen, DefaultValue, FieldPos, "
                           "MinValue, MaxValue FROM FieldDef WHERE %1 ORDER BY ParIndex")
                .arg(wxa::core::identityFilter(id)));
        for (const auto& r : fields.rows) {
            const QString abbreviation = r[0].toString();
            const QString prefix = schema::prefixOf(abbreviation).toUpper();
            QString def = r[4].toString();
            // Defaults may name the identity through {country}, {system} and {version}.
            def.replace(QStringLiteral("{country}"), QString::number(id.country));
            def.replace(QStringLiteral("{system}"), QString::number(id.system));
            def.replace(QStringLiteral("{version}"), QString::number(id.version));
            tables[tableOfPrefix.value(prefix)].push_back(
                {r[5].toInt(), r[1].toInt(), r[2].toInt(), r[3].toInt(), abbreviation, def, r[6].toDouble(), r[7].toDouble()});
        }

        // The row lines of this identity, by table.
        struct Line {
            const Tsv* tsv;
            const Tsv::Row* row;
        };
        // Kept alive for the whole function, because each Line points into these files until the
        // lambda below finishes.
        const std::vector<Tsv> rowFiles = groupFiles(dataDir, QStringLiteral("rows.tsv"));
        QHash<QString, std::vector<Line>> lines;
        for (const Tsv& tsv : rowFiles)
            for (const auto& row : tsv.rows) {
                // Rows for other identities are skipped before any check, so they may name tables
                // this identity lacks.
                if (!contains(idsOf(tsv, row), id)) continue;
                const QString table = required(tsv, row, QStringLiteral("Table"));
                bool known = false;
                // The table must have fields for this identity, compared case-insensitively; lines
                // are grouped under the upper-cased name.
                for (auto it = tables.begin(); it != tables.end() && !known; ++it) known = it.key().compare(table, Qt::CaseInsensitive) == 0;
                if (!known) failAt(tsv, row, QStringLiteral("table %1 has no fields for %2/%3/%4").arg(table).arg(id.country).arg(id.system).arg(id.version));
                lines[table.toUpper()].push_back({&tsv, &row});
            }

        writeAtomically(outPath, [&](Database& db) {
            for (auto it = tables.begin(); it != tables.end(); ++it) {
                auto& fs = it.value();
                // Fields sort by FieldPos; stable_sort keeps ParIndex order among equal positions.
                std::stable_sort(fs.begin(), fs.end(), [](const Field& a, const Field& b) { return a.pos < b.pos; });
                QStringList defs, names;
                // Text defaults stay text, and other defaults go through val once here.
                QHash<QString, std::pair<int, QVariant>> columns;  // upper name -> type, default
                for (const Field& f : fs) {
                    const bool isText = f.dataType == schema::Text || f.dataType == schema::Memo;
                    for (const QString& name : schema::columnNames(f.abbreviation, f.dataType, f.repeat)) {
                        defs.append(schema::columnDefinition(name, f.dataType, f.len, f.defaultValue));
                        names.append(name);
                        columns.insert(name.toUpper(), {f.dataType, isText ? QVariant(f.defaultValue) : QVariant(wxa::text::val(f.defaultValue))});
                    }
                }
                // The field at the lowest position decides the key; the list is never empty, since
                // entries exist only through push_back.
                const Field& first = fs.front();
                const bool numericKey = schema::isKeyField(first.abbreviation, first.dataType);
                // A text key is a first field whose name still ends in "_PKF", which loadFields
                // keeps only for non-Long types.
                const bool textKey = !numericKey && first.abbreviation.endsWith(QLatin1String("_PKF"), Qt::CaseInsensitive);
                // The key is the first column of the first field.
                if (numericKey || textKey) defs[0] += QStringLiteral(" PRIMARY KEY");
                db.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(Database::quoted(it.key()), defs.join(QStringLiteral(", "))));

                // Keys: the key range, then keys the lines add; "-" records of a keyless table.
                QStringList keys;
                // A numeric key seeds one row per integer from Min to Max, both truncated.
                // Example: 1 and 3 give keys "1", "2" and "3".
                if (numericKey)
                    for (qint64 k = qint64(first.min); k <= qint64(first.max); ++k) keys.append(QString::number(k));
                std::vector<std::pair<QStringList, const Line*>> sets;  // keys of a line -> line
                const std::vector<Line> own = lines.value(it.key().toUpper());
                for (const Line& l : own) {
                    const QStringList k = expandKeys(required(*l.tsv, *l.row, QStringLiteral("Keys")), *l.tsv, *l.row);
                    // A line whose Keys cell is exactly "-" is a record of a keyless table. Keyed
                    // tables must not use "-", and keyless ones must.
                    const bool record = k == QStringList{QStringLiteral("-")};
                    if (record == (numericKey || textKey))
                        failAt(*l.tsv, *l.row, record ? QStringLiteral("table %1 has a key").arg(it.key())
                                                      : QStringLiteral("table %1 has no key; use \"-\"").arg(it.key()));
                    sets.push_back({k, &l});
                    if (record) {
                        // Each "-" line gets the next row index as its key. Example: two "-" lines
                        // give keys "0" and "1", and each line writes only its own row.
                        keys.append(QString::number(keys.size()));
                        sets.back().first = {keys.back()};
                    } else {
                        // New keys are appended in line order. Keys are compared as strings, so a
                        // range "1..3" and a line "01..03" make six rows.
                        for (const QString& key : k)
                            if (!keys.contains(key)) keys.append(key);
                    }
                }
                // A keyless table without lines still gets one row of defaults; a keyed table
                // without keys gets none.
                if (keys.isEmpty() && !numericKey && !textKey) keys.append(QStringLiteral("0"));

                // Cell values: defaults, then the lines' settings in order.
                std::vector<QHash<QString, QVariant>> values(size_t(keys.size()));
                for (const auto& [k, l] : sets) {
                    const QString set = text(*l->tsv, *l->row, QStringLiteral("Set"));
                    for (const QString& key : k) {
                        // The row index is passed to substitute as 1-based.
                        const int index = int(keys.indexOf(key));
                        // Set holds "COLUMN=value" pairs separated by ";". Columns are matched
                        // case-insensitively, and a later line overwrites an earlier one for the
                        // same row and column.
                        for (const QString& assignment : set.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                            const qsizetype eq = assignment.indexOf(QLatin1Char('='));
                            const QString column = assignment.left(eq).trimmed().toUpper();
                            // An assignment without "=" or naming an unknown column fails.
                            if (eq < 0 || !columns.contains(column))
                                failAt(*l->tsv, *l->row, QStringLiteral("no column %1 in %2").arg(assignment.left(eq), it.key()));
                            values[size_t(index)].insert(column, substitute(assignment.mid(eq + 1), key, index + 1));
                        }
                    }
                }
                for (qsizetype r = 0; r < keys.size(); ++r) {
                    QVariantList row;
                    for (qsizetype c = 0; c < names.size(); ++c) {
                        const QString upper = names[c].toUpper();
                        const auto& [type, def] = columns[upper];
                        QVariant v = def;
                        // Keyed tables store the key itself in the first column.
                        if (c == 0 && (numericKey || textKey)) v = keys[r];
                        if (values[size_t(r)].contains(upper)) v = values[size_t(r)][upper];
                        // Non-text values, including keys and settings, are turned into numbers
                        // with val before insertion.
                        if (type != schema::Text && type != schema::Memo) v = wxa::text::val(v.toString());
                        row.append(v);
                    }
                    insert(db, it.key(), names, row);
                }
            }

            // Tables laid out and filled like another (the reference plans of
            // the two models): same columns, same rows.
            for (const Tsv& tsv : groupFiles(dataDir, QStringLiteral("tables.tsv")))
                for (const auto& row : tsv.rows) {
                    if (!contains(idsOf(tsv, row), id)) continue;
                    const QString table = required(tsv, row, QStringLiteral("Table"));
                    const QString like = required(tsv, row, QStringLiteral("Like"));
                    const QString sql =
                        db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"), {like})
                            .toString();
                    if (sql.isEmpty()) failAt(tsv, row, QStringLiteral("no table %1 for %2/%3/%4").arg(like).arg(id.country).arg(id.system).arg(id.version));
                    // The copy keeps everything from the first "(" of the original statement, so
                    // constraints come along with the columns.
                    const qsizetype open = sql.indexOf(QLatin1Char('('));
                    db.exec(QStringLiteral("CREATE TABLE %1 %2").arg(Database::quoted(table), sql.mid(open)));
                    db.exec(QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(Database::quoted(table), Database::quoted(like)));
                }
        });
    } catch (const wxa::Error& e) {
        // Errors from the database layer are turned into runtime_error with their description.
        fail(e.description());
    }
}

}  // namespace wxagen
