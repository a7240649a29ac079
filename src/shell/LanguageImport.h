#pragma once

#include "platform/Error.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace wxa {
class Database;
}

namespace wxa::core {
class Session;
}

namespace wxa::shell {

// A language the language file offers and the metadata database can take.
// Only the languages 1 to 9 are in the language menu; one numbered above is
// imported and offered all the same.
struct OfferedLanguage {
    int id = 0;  // 1 and above
    QString name;
};

// A language the file marks valid that cannot be imported: its name and
// number as the file gives them, and why.
struct RefusedLanguage {
    enum class Why {
        NoLanguageNumber,  // the number is no whole number the program can use
        NoMetadataRow,     // the metadata database has no row for the number
        NumberRepeated,    // an earlier row of the file has the number
        NoTextColumn,      // the file's Resource has no column Language<n> for it
        NoName,            // the file gives it no name (empty or blanks only)
    };
    QString name;
    QString number;
    Why why = Why::NoLanguageNumber;
    QString column;  // NoTextColumn: the column the file lacks
};

// The languages a file marks valid, in its own order: those it can import
// and those it cannot.
struct FileLanguages {
    std::vector<OfferedLanguage> offered;
    std::vector<RefusedLanguage> refused;
};

// The highest number of a language the language menu offers.
constexpr int LastMenuLanguage = 9;

// The error of a file that cannot be used as a language file: the user
// chose another kind of file, or one that lacks what a language needs.
class NotALanguageFile : public Error {
public:
    NotALanguageFile(const QString& path, const QString& why);
    const QString& path() const { return path_; }

private:
    QString path_;
};

// A language file ("WXALang.Dat"): a database from outside, opened only for
// reading, with the plain tables LanguageName (LangID, LangName, LangValid)
// and Resource (Language0 and one column "Language<n>" per language it
// offers). Its texts are matched by their base-language wording, never by
// their numbers.
class LanguageFile {
public:
    // Opens and checks the file; a file that is not a database or lacks a
    // table or column raises an error that says what is wrong.
    explicit LanguageFile(const QString& path);
    ~LanguageFile();
    LanguageFile(const LanguageFile&) = delete;
    LanguageFile& operator=(const LanguageFile&) = delete;

    // The valid languages of the file (numbers above 0), in its own order:
    // offered are those of a whole number that the metadata database has a
    // language row for, with a name and a column of texts in the file, each
    // number once; the others are refused.
    FileLanguages languages(Database& meta);
    std::vector<OfferedLanguage> offered(Database& meta) { return languages(meta).offered; }

    // The translation of language id for each base text of the file, letter
    // case ignored; the first row of a base text wins, an empty or NULL
    // translation is left out. Raises NotALanguageFile when the file has no
    // column for the language.
    QHash<QString, QString> translations(int id);
    // The key of a base text in translations().
    static QString matchKey(const QString& baseText) { return baseText.toCaseFolded(); }

    Database& db() { return *db_; }
    const QString& path() const { return path_; }

private:
    QString path_;
    std::unique_ptr<Database> db_;
};

// The value lists (texts 1 to 155) of one language that kept their base
// texts, because the translation would store other values or cannot be read.
struct KeptValueLists {
    OfferedLanguage language;
    QList<int> lists;
    QStringList names;  // each list as the user knows it: its texts in the base language
};

// Imports languages from a language file into the user's metadata database
// in the data folder. All changes are made in one transaction on a fresh copy
// of the metadata database in use, which then replaces the user's copy in
// one rename; until then the metadata database is untouched, so a failure
// at any step leaves it exactly as it was. Afterwards exactly the imported
// languages are offered, and the session's metadata database is the new file.
class LanguageImport {
public:
    explicit LanguageImport(core::Session& session);

    // Called when a language starts, and after each row of the metadata
    // Resource table (rows done, rows in all).
    std::function<void(const OfferedLanguage&)> languageStarted;
    std::function<void(int, int)> progress;
    // Called when the new copy is complete, just before it replaces the old
    // one: the last moment at which a failure leaves the old file in place.
    std::function<void()> beforeReplace;

    // Imports the languages (in this order) that the file offers. Returns the
    // value lists that kept their base texts.
    std::vector<KeptValueLists> run(LanguageFile& file, const std::vector<OfferedLanguage>& languages);

private:
    void importInto(Database& target, LanguageFile& file, const std::vector<OfferedLanguage>& languages,
                    std::vector<KeptValueLists>& kept);

    core::Session& s_;
};

// True when the translated value list stores exactly the values of the base
// list, in the same order, and can be read as a list.
bool sameStoredValues(const QString& base, const QString& translated);

}  // namespace wxa::shell
