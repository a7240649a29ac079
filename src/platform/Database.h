#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace wxa {

// The rows of one query: column names and the values of every row.
struct Rows {
    QStringList columns;
    std::vector<QVariantList> rows;

    int column(const QString& name) const;  // -1 when absent (letter case ignored)
    bool isEmpty() const { return rows.empty(); }
    qsizetype size() const { return static_cast<qsizetype>(rows.size()); }
    const QVariant& at(qsizetype row, const QString& name) const;
};

// One column of a table as the database declares it.
struct ColumnInfo {
    QString name;
    QString declaredType;  // the declared type, e.g. "TEXT(20)", "LONG", "BOOLEAN"
    bool notNull = false;
    QVariant defaultValue;
    bool primaryKey = false;
};

// One open database file (the metadata database, the template, the working
// copy or a site file), each on its own connection. Every value that comes
// from a user, a file or the PBX is passed as a bound parameter; statements
// are never spliced together from such values. Failures raise Error with the
// database-engine numbers the program relies on (3024 missing file, 3061
// unknown column, 3078 unknown table, 3146 any other failure).
class Database {
public:
    // WorkingCopy is ReadWrite with the commits kept in a write-ahead log
    // beside the file: a commit waits for no disk, and a power cut can lose
    // the last commits but never damages the file. Only the working copy is
    // opened so; every file that leaves the program (a site file, a copy) is
    // written with a rollback journal, which read-only media can open.
    enum class Mode { ReadOnly, ReadWrite, WorkingCopy };

    // Opens an existing database file.
    static std::unique_ptr<Database> open(const QString& path, Mode mode);
    // Opens a file that came from outside (a language file) strictly for
    // reading: as a read-only URI, queries only, never a journal rolled back.
    static std::unique_ptr<Database> openForeign(const QString& path);
    // Creates a new, empty database file (replacing nothing: the file must not exist).
    static std::unique_ptr<Database> create(const QString& path);
    // Removes the write-ahead log (with its index) and the rollback journal
    // a closed database may have left beside path. Called for a file just
    // replaced or removed: either would otherwise be played into whatever
    // file next takes that name.
    static void removeLog(const QString& path);
    // Removes a closed database file, then its log and journal; false (and
    // they kept) when the file is still there.
    static bool removeFile(const QString& path);
    // Moves the write-ahead log and the journal beside from (if any) to
    // beside to, where any left by an earlier file go first; false when one
    // stayed.
    static bool renameLog(const QString& from, const QString& to);
    // Keeps the commits of this read-write connection in a write-ahead log
    // from now on, as a WorkingCopy open does (it writes the file's header).
    void useWriteAheadLog();

    // Called before a change reaches the file, whatever statement makes it:
    // before the outermost commit of a transaction that ran a statement
    // that changes the file, and before such a statement run outside any
    // transaction. A statement changes the file unless it only reads it
    // (SELECT, PRAGMA, EXPLAIN), copies it (VACUUM) or begins or ends a
    // transaction; one whose savepoint was rolled back no longer counts.
    // The working copy's owner records here that the copy is about to
    // differ from its site file. A stop between the call and the change
    // leaves the file as it was.
    void beforeChange(std::function<void()> hook) { beforeChange_ = std::move(hook); }

    // The mark of unsaved edits a working copy carries in its own header
    // (SQLite's user version: 0 without it), so that the file itself says
    // whether it differs from the site file it was last saved to, whatever
    // else recorded it. From keepEditMark() on, the first change after the
    // mark was cleared sets it in the same transaction as the change (or,
    // for a change outside any transaction, just before it); whether it is
    // set is kept here, so every later change costs nothing. Like the
    // beforeChange hook, reads, PRAGMA and copies never set it.
    void keepEditMark() {
        keepsEditMark_ = true;
        marked_.reset();
    }
    // Whether the file carries the mark, as this connection sees it.
    bool editMarked();
    // Sets or clears the mark now: in the open transaction as part of it,
    // otherwise in a commit of its own. Cleared once a save's file holds
    // what the working copy holds; the next change sets it again.
    void setEditMark(bool marked);
    // The mark of a file as it is on disk, read without changing the file;
    // nothing when the file cannot be read as a database.
    static std::optional<bool> editMarkOf(const QString& path);
    // A compacted copy of this database in path, which must be missing or
    // empty, with the mark this file carries (withEditMark) or without it:
    // a site file written from the working copy never carries it.
    void compactInto(const QString& path, bool withEditMark);

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const QString& path() const { return path_; }
    bool isReadOnly() const { return mode_ == Mode::ReadOnly; }
    bool isOpen() const;
    void close();

    // Runs a statement; returns the number of rows it changed.
    int exec(const QString& sql, const QVariantList& params = {});
    // Runs a query and returns all its rows.
    Rows query(const QString& sql, const QVariantList& params = {});
    // The first column of the first row, or an invalid value when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& params = {});

    bool hasTable(const QString& table);
    QStringList tables();
    std::vector<ColumnInfo> columns(const QString& table);

    // Transactions nest: one begun inside another is a savepoint of it,
    // whose commit keeps its changes for the outer one to commit and whose
    // rollback undoes only its own changes. Only the outermost commit
    // writes the file.
    void transaction();
    void commit();
    void rollback();
    bool inTransaction() const { return depth_ > 0; }
    int transactionDepth() const { return depth_; }

    // A transaction for a scope: begun when made, rolled back when the scope
    // ends without commit(). A rollback that fails there is not raised: the
    // error that ended the scope is the one reported.
    class Transaction {
    public:
        explicit Transaction(Database& db) : db_(db) {
            db_.transaction();
            depth_ = db_.transactionDepth();
        }
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void commit() {
            db_.commit();
            committed_ = true;
        }

    private:
        Database& db_;
        int depth_ = 0;  // the depth this transaction was begun at
        bool committed_ = false;
    };

    QSqlDatabase& connection() { return db_; }

    // Quotes an identifier for SQL (table and column names).
    static QString quoted(const QString& identifier);

private:
    Database(QString path, Mode mode);
    void connect(const QString& databaseName, const QString& options);
    [[noreturn]] void fail(const QString& what, const QString& sqlError) const;
    // The statement for a text: a row statement is prepared once and kept
    // (a read repeats the same few for every row it stores), any other is
    // prepared afresh. Null when the text does not prepare.
    QSqlQuery* statement(const QString& sql, qsizetype params, QString& error);
    QSqlQuery* run(const QString& sql, const QVariantList& params);
    void committedChange() const;
    // Before a change reaches the file: the mark first (when kept and not
    // set yet), then the owner's hook.
    void announceChange();
    bool readEditMark();
    void writeEditMark(bool marked);

    QString path_;
    Mode mode_;
    QString connectionName_;
    QSqlDatabase db_;
    int depth_ = 0;  // transactions begun and not yet ended
    std::function<void()> beforeChange_;
    bool changing_ = false;  // the open transaction ran a statement that changes the file
    std::vector<bool> changingBefore_;  // changing_ as each open savepoint began
    bool keepsEditMark_ = false;
    std::optional<bool> marked_;  // the mark as last read or written; empty when not known
    // Prepared statements by their text. Each is reset after use, so none
    // holds a read or a lock between calls (a table rebuild or DROP then
    // finds nothing in progress); SQLite prepares one again by itself when
    // the schema under it has changed.
    struct Statement {
        QSqlQuery query;
        qsizetype params = 0;  // the values it is bound with
    };
    std::unordered_map<QString, Statement> statements_;  // QSqlQuery moves, never copies
    QSqlQuery oneOff_;  // the statement of a text that is not kept
};

}  // namespace wxa
