/*
 * Checks that an outside database has the shape of a language file, sorts the languages it marks
 * valid into those the metadata database can take and those it cannot, and imports a chosen set of
 * them. A LanguageFile is opened and checked first; languages() or offered() tell the dialog what
 * can be picked; LanguageImport::run then checks the picked set against offered() again, copies
 * the session's metadata database, rewrites the Resource texts and LanguageName rows of the copy
 * in one transaction, and moves the copy over the user's file. Texts are matched through matchKey
 * of their base wording, and value lists whose translation would store other values keep their
 * base text.
 */
#include "LanguageImport.h"

#include "SiteFiles.h"
#include "core/Session.h"
#include "core/ValueLists.h"
#include "platform/Database.h"
#include "platform/Error.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>

namespace wxa::shell {

namespace {

// The RESID range that importInto treats as value lists. A translated text in this range is kept
// only when sameStoredValues accepts it.
constexpr int FirstValueList = 1;
constexpr int LastValueList = 155;

// The column of language id. Only a number above 0 ever forms a column name.
QString languageColumn(int id) {
    // Language0 is the base text column, so id 0 and negative numbers are refused here and never
    // become a column name.
    if (id < 1) throw Error(err::InvalidArgument, QStringLiteral("Invalid language number %1").arg(id));
    return QStringLiteral("Language%1").arg(id);
}

// Names are compared without letter case, so a column spelled "LANGUAGE3" counts as Language3, as
// SQLite itself resolves names.
bool hasColumn(Database& db, const QString& table, const QString& column) {
    for (const ColumnInfo& c : db.columns(table))
        if (c.name.compare(column, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Being [[noreturn]], it can be called from a plain if, and the checks after it then run only for
// a file that passed.
[[noreturn]] void notALanguageFile(const QString& path, const QString& why) { throw NotALanguageFile(path, why); }

// A value list as the user knows it: the texts it offers, in their order.
QString valueListName(const QString& list) {
    QStringList texts;
    for (const QString& entry : list.split(QLatin1Char(','))) texts << entry.section(QLatin1Char('='), 1).trimmed();
    return texts.join(QStringLiteral(" / "));
}

// A whole number above 0 that a value of the file stands for, or -1.
int languageNumber(const QVariant& v) {
    // Examples: 3 and "3.0" give 3; 2.5, "abc", NULL, 0 and values beyond int give -1. A NaN fails
    // the range test because every comparison with it is false.
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || v.isNull() || !(d >= 1 && d <= std::numeric_limits<int>::max()) || d != std::floor(d)) return -1;
    return static_cast<int>(d);
}

}  // namespace

NotALanguageFile::NotALanguageFile(const QString& path, const QString& why)
    : Error(err::DatabaseError, QStringLiteral("'%1' is not a language file: %2").arg(path, why)), path_(path) {}

// Each expected table is looked up in sqlite_master without letter case; a missing name, a name
// that belongs to a view or index, or a missing column throws NotALanguageFile naming the first
// problem found.
LanguageFile::LanguageFile(const QString& path) : path_(path), db_(Database::openForeign(path)) {
    static const struct {
        const char* table;
        QStringList columns;
    } Expected[] = {
        {"LanguageName", {QStringLiteral("LangID"), QStringLiteral("LangName"), QStringLiteral("LangValid")}},
        {"Resource", {QStringLiteral("Language0")}},
    };
    for (const auto& t : Expected) {
        const QString table = QString::fromLatin1(t.table);
        const QVariant type =
            db_->scalar(QStringLiteral("SELECT type FROM sqlite_master WHERE name = ? COLLATE NOCASE"), {table});
        // The lookup's result is taken as invalid when sqlite_master has no row of that name.
        if (!type.isValid()) notALanguageFile(path, QStringLiteral("it has no table %1").arg(table));
        if (type.toString() != QLatin1String("table"))
            notALanguageFile(path, QStringLiteral("%1 is a %2, not a table").arg(table, type.toString()));
        for (const QString& column : t.columns)
            if (!hasColumn(*db_, table, column))
                notALanguageFile(path, QStringLiteral("the table %1 has no column %2").arg(table, column));
    }
}

LanguageFile::~LanguageFile() = default;

// The SQL already drops rows with LangValid 0 or NULL and LangID 0 or below; each remaining row
// gets the first reason that applies, in the order tested below. Only offered numbers go into
// seen, so a number first refused for lack of a name can still be offered by a later row of the
// file.
FileLanguages LanguageFile::languages(Database& meta) {
    FileLanguages languages;
    QSet<int> seen;
    const Rows rows =
        db_->query(QStringLiteral("SELECT LangID, LangName FROM LanguageName WHERE LangValid <> 0 AND LangID > 0"));
    for (const QVariantList& row : rows.rows) {
        const QString name = row.at(1).isNull() ? QString() : row.at(1).toString();
        const int id = languageNumber(row.at(0));
        const auto refuse = [&](RefusedLanguage::Why why, const QString& column = {}) {
            // The refused entry keeps the number exactly as the file wrote it, so a row with
            // LangID 2.5 shows "2.5".
            languages.refused.push_back({name, row.at(0).toString(), why, column});
        };
        if (id < 1) refuse(RefusedLanguage::Why::NoLanguageNumber);
        else if (seen.contains(id)) refuse(RefusedLanguage::Why::NumberRepeated);
        else if (meta.scalar(QStringLiteral("SELECT count(*) FROM LanguageName WHERE LangID = ?"), {id}).toInt() == 0)
            refuse(RefusedLanguage::Why::NoMetadataRow);
        else if (!hasColumn(*db_, QStringLiteral("Resource"), languageColumn(id)))
            refuse(RefusedLanguage::Why::NoTextColumn, languageColumn(id));
        else if (name.trimmed().isEmpty())
            // It would be a menu item without a text.
            refuse(RefusedLanguage::Why::NoName);
        else {
            seen.insert(id);
            languages.offered.push_back({id, name});
        }
    }
    return languages;
}

// The column is checked before the query so a missing one gives a NotALanguageFile rather than an
// SQL error. Rows with a NULL base text are skipped; an empty or NULL translation is stored as an
// empty string, which importInto then replaces with the base text.
QHash<QString, QString> LanguageFile::translations(int id) {
    const QString column = languageColumn(id);
    if (!hasColumn(*db_, QStringLiteral("Resource"), column))
        notALanguageFile(path_, QStringLiteral("the table Resource has no column %1 for language %2").arg(column).arg(id));
    QHash<QString, QString> found;
    const Rows rows = db_->query(QStringLiteral("SELECT Language0, %1 FROM Resource").arg(Database::quoted(column)));
    for (const QVariantList& row : rows.rows) {
        if (row.at(0).isNull()) continue;
        const QString key = matchKey(row.at(0).toString());
        const QString translation = row.at(1).isNull() ? QString() : row.at(1).toString();
        // The first row of a base text wins, even when its translation is
        // empty or NULL: the base text then stays.
        if (!found.contains(key)) found.insert(key, translation);
    }
    return found;
}

// Both texts are parsed into slots 1 and 2 of a scratch ValueLists; a text the parser rejects
// makes the result false. The stored value at each position is then compared, so "1=Yes,0=No" and
// "1=Ja,0=Nein" match, while "0=Nein,1=Ja" or a list with one entry fewer does not.
bool sameStoredValues(const QString& base, const QString& translated) {
    core::ValueLists lists;
    try {
        QString a = base;
        QString b = translated;
        lists.parseListString(a, 1);
        lists.parseListString(b, 2);
    } catch (const Error&) {
        return false;
    }
    const core::ValueList& x = lists.list(1);
    const core::ValueList& y = lists.list(2);
    if (x.entryCount != y.entryCount) return false;
    for (int pos = 1; pos <= x.entryCount; ++pos) {
        const QString key = QString::number(pos);
        if (x.valueByPos.item(key) != y.valueByPos.item(key)) return false;
    }
    return true;
}

LanguageImport::LanguageImport(core::Session& session) : s_(session) {}

// Throws before anything is written when a requested language is missing from offered(); the
// chosen entries take the file's current name rather than the caller's.
std::vector<KeptValueLists> LanguageImport::run(LanguageFile& file, const std::vector<OfferedLanguage>& languages) {
    // Only what the file offers and the metadata database knows is taken.
    const std::vector<OfferedLanguage> offered = file.offered(*s_.metaDB);
    std::vector<OfferedLanguage> chosen;
    for (const OfferedLanguage& l : languages) {
        const auto it = std::find_if(offered.begin(), offered.end(), [&](const auto& o) { return o.id == l.id; });
        if (it == offered.end())
            throw Error(err::InvalidArgument, QStringLiteral("The language file does not offer language %1").arg(l.id));
        chosen.push_back(*it);
    }

    // The new copy is written beside the user's copy, under a name of its
    // own that goes again unless the copy takes the user's copy's place (a
    // run that stops first leaves it to the next start, which removes it).
    const QString target = s_.paths.data(files::Metadata);
    const QString fresh = s_.paths.data(files::FreshMetadata);
    // A copy left over from an earlier run goes first, since SQLite's VACUUM INTO fails on a
    // target file that exists and is not empty.
    Database::removeFile(fresh);
    std::vector<KeptValueLists> kept;
    try {
        // VACUUM INTO writes a compact copy of the metadata database as the session has it open;
        // the user's file is only read.
        s_.metaDB->exec(QStringLiteral("VACUUM INTO ?"), {fresh});
        {
            // The inner block ends before checkIntact, so the copy's handle is closed by the time
            // the file is checked and moved.
            auto db = Database::open(fresh, Database::Mode::ReadWrite);
            Database::Transaction import(*db);
            importInto(*db, file, chosen, kept);
            import.commit();
        }
        checkIntact(fresh);
        if (beforeReplace) beforeReplace();
        replaceFile(fresh, target);
    } catch (...) {
        Database::removeFile(fresh);
        throw;
    }
    // The session's handle is opened anew on the replaced file, so later reads see the imported
    // rows.
    s_.metaDB = Database::open(target, Database::Mode::ReadWrite);
    return kept;
}

void LanguageImport::importInto(Database& db, LanguageFile& file, const std::vector<OfferedLanguage>& languages,
                                std::vector<KeptValueLists>& kept) {
    // Exactly the imported languages are offered afterwards.
    db.exec(QStringLiteral("UPDATE LanguageName SET LangValid = 0 WHERE LangID > 0"));
    // A column the copy lacks is added; every row of the column is blanked, and since rows with an
    // empty base text are skipped below, this blanking is what leaves them empty.
    for (const OfferedLanguage& l : languages) {
        const QString column = Database::quoted(languageColumn(l.id));
        if (!hasColumn(db, QStringLiteral("Resource"), languageColumn(l.id)))
            db.exec(QStringLiteral("ALTER TABLE Resource ADD COLUMN %1 LONGTEXT DEFAULT ''").arg(column));
        db.exec(QStringLiteral("UPDATE Resource SET %1 = ''").arg(column));
    }

    // The rows are read once for all languages; total counts the skipped rows as well, so progress
    // reaches total for each language.
    const Rows rows = db.query(QStringLiteral("SELECT RESID, Language0 FROM Resource ORDER BY RESID"));
    const int total = static_cast<int>(rows.size());
    for (const OfferedLanguage& l : languages) {
        if (languageStarted) languageStarted(l);
        if (progress) progress(0, total);
        const QHash<QString, QString> found = file.translations(l.id);
        const QString update =
            QStringLiteral("UPDATE Resource SET %1 = ? WHERE RESID = ?").arg(Database::quoted(languageColumn(l.id)));
        KeptValueLists keptHere{l, {}, {}};
        int done = 0;
        for (const QVariantList& row : rows.rows) {
            const QString base = row.at(1).isNull() ? QString() : row.at(1).toString();
            if (!base.isEmpty()) {
                // A base text missing from the file, or translated as empty, keeps the base text:
                // with "Yes" absent from found, the row gets "Yes".
                QString text = found.value(LanguageFile::matchKey(base));
                if (text.isEmpty()) text = base;
                const qint64 resid = row.at(0).toLongLong();
                // A value list must keep storing what the base list stores.
                if (resid >= FirstValueList && resid <= LastValueList && text != base &&
                    !sameStoredValues(base, text)) {
                    keptHere.lists.append(static_cast<int>(resid));
                    keptHere.names.append(valueListName(base));
                    text = base;
                }
                db.exec(update, {text, row.at(0)});
            }
            if (progress) progress(++done, total);
        }
        // exec returns the number of rows changed; anything but 1 means the copy has no
        // LanguageName row for the number, and the throw ends the import through run's catch.
        if (db.exec(QStringLiteral("UPDATE LanguageName SET LangName = ?, LangValid = 1 WHERE LangID = ?"),
                    {l.name, l.id}) != 1)
            throw Error(err::NoCurrentRecord, QStringLiteral("No current record (language %1)").arg(l.id));
        // Only languages with at least one kept list are reported.
        if (!keptHere.lists.isEmpty()) kept.push_back(std::move(keptHere));
    }
}

}  // namespace wxa::shell
