#include "Database.h"

#include "Error.h"
#include "FaultPoint.h"

#include <QAtomicInteger>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>
#include <utility>

namespace wxa {

namespace {
QAtomicInteger<quint64> connectionCounter;

QString nextConnectionName() { return QStringLiteral("wxa-db-%1").arg(++connectionCounter); }

int errorNumberFor(const QString& message) {
    if (message.contains(QLatin1String("no such column"), Qt::CaseInsensitive)) return err::TooFewParameters;
    if (message.contains(QLatin1String("no such table"), Qt::CaseInsensitive)) return err::TableNotFound;
    if (message.contains(QLatin1String("database or disk is full"), Qt::CaseInsensitive)) return err::DiskFull;
    return err::DatabaseError;
}
}  // namespace

int Rows::column(const QString& name) const {
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

const QVariant& Rows::at(qsizetype row, const QString& name) const {
    const int c = column(name);
    if (c < 0) throw Error(err::ItemNotFound, QStringLiteral("Item not found in this collection (%1)").arg(name));
    return rows.at(static_cast<size_t>(row)).at(c);
}

Database::Database(QString path, Mode mode) : path_(std::move(path)), mode_(mode), connectionName_(nextConnectionName()) {}

std::unique_ptr<Database> Database::open(const QString& path, Mode mode) {
    if (!QFileInfo(path).isFile())
        throw Error(err::FileNotFoundDb, QStringLiteral("Could not find file '%1'").arg(path));
    std::unique_ptr<Database> d(new Database(path, mode));
    d->connect(path, mode == Mode::ReadOnly ? QStringLiteral("QSQLITE_OPEN_READONLY") : QString());
    if (mode == Mode::WorkingCopy) d->useWriteAheadLog();
    return d;
}

void Database::useWriteAheadLog() {
    // Where the file system cannot share the log's index the journal stays
    // as it was: slower commits, nothing else.
    if (scalar(QStringLiteral("PRAGMA journal_mode = WAL")).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        return;
    exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
    // The first commit into a new log waits for its header, and the folder of
    // its new file, to reach the disk. That wait is taken here, at open, by
    // writing the file's header page back unchanged: the first read or form
    // stored afterwards waits for no disk.
    const qlonglong id = scalar(QStringLiteral("PRAGMA application_id")).toLongLong();
    exec(QStringLiteral("PRAGMA application_id = %1").arg(id));
}

namespace {
const QString LogSuffix = QStringLiteral("-wal");
const QString IndexSuffix = QStringLiteral("-shm");  // the log's index
// The rollback journal of a file written without the log: a process that
// stopped inside a transaction leaves it, holding the pages it had changed.
const QString JournalSuffix = QStringLiteral("-journal");
}

void Database::removeLog(const QString& path) {
    for (const QString& suffix : {LogSuffix, IndexSuffix, JournalSuffix}) QFile::remove(path + suffix);
}

bool Database::removeFile(const QString& path) {
    if (!QFile::remove(path) && QFileInfo::exists(path)) return false;
    removeLog(path);
    fault::point(QStringLiteral("removed ") + QFileInfo(path).fileName());
    return true;
}

bool Database::renameLog(const QString& from, const QString& to) {
    // Only the log and the journal move: the log's index is built again from it.
    QFile::remove(from + IndexSuffix);
    const bool any = QFileInfo::exists(from + LogSuffix) || QFileInfo::exists(from + JournalSuffix);
    if (!any) return true;
    removeLog(to);
    bool moved = true;
    for (const QString& suffix : {LogSuffix, JournalSuffix})
        if (QFileInfo::exists(from + suffix)) moved = QFile::rename(from + suffix, to + suffix) && moved;
    return moved;
}

std::unique_ptr<Database> Database::openForeign(const QString& path) {
    if (!QFileInfo(path).isFile())
        throw Error(err::FileNotFoundDb, QStringLiteral("Could not find file '%1'").arg(path));
    std::unique_ptr<Database> d(new Database(path, Mode::ReadOnly));
    // The name goes in as an encoded URI, so no character of it can add an
    // option of its own.
    const QString uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded) +
                        QStringLiteral("?mode=ro");
    d->connect(uri, QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"));
    d->exec(QStringLiteral("PRAGMA query_only = 1"));
    return d;
}

void Database::connect(const QString& databaseName, const QString& options) {
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
    db_.setDatabaseName(databaseName);
    if (!options.isEmpty()) db_.setConnectOptions(options);
    if (!db_.open()) throw Error(err::CannotOpenDatabase, QStringLiteral("Cannot open database '%1': %2").arg(path_, db_.lastError().text()));
    // A file that is not a database shows only at the first read.
    QSqlQuery probe(db_);
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
        throw Error(err::CannotOpenDatabase, QStringLiteral("'%1' is not a database: %2").arg(path_, probe.lastError().text()));
}

std::unique_ptr<Database> Database::create(const QString& path) {
    if (QFileInfo::exists(path))
        throw Error(err::DatabaseError, QStringLiteral("Database '%1' already exists").arg(path));
    std::unique_ptr<Database> d(new Database(path, Mode::ReadWrite));
    d->db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), d->connectionName_);
    d->db_.setDatabaseName(path);
    if (!d->db_.open()) throw Error(err::CannotOpenDatabase, QStringLiteral("Cannot create database '%1'").arg(path));
    return d;
}

Database::~Database() { close(); }

bool Database::isOpen() const { return db_.isValid() && db_.isOpen(); }

void Database::close() {
    statements_.clear();
    oneOff_ = QSqlQuery();
    if (db_.isValid()) {
        if (depth_ > 0) db_.rollback();
        depth_ = 0;
        changing_ = false;
        changingBefore_.clear();
        marked_.reset();
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName_);
    }
}

void Database::fail(const QString& what, const QString& sqlError) const {
    throw Error(errorNumberFor(sqlError), QStringLiteral("%1 (%2)").arg(sqlError, what));
}

namespace {
// Enough for the statements one read or write repeats; past it the cache
// starts afresh rather than grow with every table a session touches.
constexpr qsizetype maxStatements = 128;

// Whether a statement may change what the file holds: any but those that
// only read it, copy it, or begin or end a transaction. A statement of a
// kind not listed counts as a change.
bool changesFile(const QString& sql) {
    const QStringView s = QStringView(sql).trimmed();
    qsizetype n = 0;
    while (n < s.size() && s[n].isLetter()) ++n;
    const QStringView word = s.left(n);
    for (const auto keep : {QLatin1String("SELECT"), QLatin1String("PRAGMA"), QLatin1String("EXPLAIN"),
                            QLatin1String("VACUUM"), QLatin1String("SAVEPOINT"), QLatin1String("RELEASE"),
                            QLatin1String("ROLLBACK"), QLatin1String("BEGIN"), QLatin1String("COMMIT"),
                            QLatin1String("END")})
        if (word.compare(keep, Qt::CaseInsensitive) == 0) return false;
    return true;
}

// Only statements without result columns are kept: the driver sizes its row
// buffer once, so a kept SELECT * whose table was rebuilt with other columns
// would read past it.
bool keeps(const QString& sql) {
    const QStringView s = QStringView(sql).trimmed();
    for (const auto word : {QLatin1String("UPDATE "), QLatin1String("INSERT "), QLatin1String("DELETE ")})
        if (s.startsWith(word, Qt::CaseInsensitive)) return !s.contains(QLatin1String("RETURNING"), Qt::CaseInsensitive);
    return false;
}
}  // namespace

QSqlQuery* Database::statement(const QString& sql, qsizetype params, QString& error) {
    if (!keeps(sql)) {
        oneOff_ = QSqlQuery(db_);
        oneOff_.setForwardOnly(true);
        if (oneOff_.prepare(sql)) return &oneOff_;
        error = oneOff_.lastError().text();
        return nullptr;
    }
    auto it = statements_.find(sql);
    // A statement keeps the values it was last bound with: one called with
    // another number of them is prepared afresh, so a missing value fails
    // as it should instead of taking the last call's.
    if (it != statements_.end() && it->second.params == params) return &it->second.query;
    if (it != statements_.end()) statements_.erase(it);
    if (statements_.size() >= maxStatements) statements_.clear();
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        error = q.lastError().text();
        return nullptr;
    }
    return &statements_.emplace(sql, Statement{std::move(q), params}).first->second.query;
}

QSqlQuery* Database::run(const QString& sql, const QVariantList& params) {
    if (!isOpen()) throw Error(err::DatabaseError, QStringLiteral("Database '%1' is closed").arg(path_));
    QString error;
    QSqlQuery* q = statement(sql, params.size(), error);
    if (!q) fail(sql, error);
    for (int i = 0; i < params.size(); ++i) q->bindValue(i, params[i]);
    // A change outside a transaction is committed by the statement itself;
    // one inside waits for the outermost commit.
    const bool changing = changesFile(sql);
    const bool ownCommit = changing && depth_ == 0;
    if (ownCommit) announceChange();
    if (changing && depth_ > 0) changing_ = true;
    if (!q->exec()) {
        error = q->lastError().text();
        statements_.erase(sql);
        fail(sql, error);
    }
    if (ownCommit) committedChange();
    return q;
}

// Test equipment: a stop here finds the change in the file.
void Database::committedChange() const { fault::point(QStringLiteral("committed ") + QFileInfo(path_).fileName()); }

namespace {
// The user version a marked working copy carries; any value but 0 reads as the mark.
constexpr int EditMarkValue = 1;
}

void Database::announceChange() {
    // Inside a transaction the mark is part of it: the change and the mark
    // reach the file together or not at all.
    if (keepsEditMark_ && !editMarked()) {
        writeEditMark(true);
        marked_ = true;
    }
    if (beforeChange_) beforeChange_();
}

// Read and written through statements of their own: the statement about to
// run may be the one-off statement, and the mark is no change of the file's
// content (PRAGMA), so it announces nothing.
bool Database::readEditMark() {
    if (!isOpen()) throw Error(err::DatabaseError, QStringLiteral("Database '%1' is closed").arg(path_));
    QSqlQuery q(db_);
    const QString sql = QStringLiteral("PRAGMA user_version");
    if (!q.exec(sql) || !q.next()) fail(sql, q.lastError().text());
    return q.value(0).toLongLong() != 0;
}

void Database::writeEditMark(bool marked) {
    if (!isOpen()) throw Error(err::DatabaseError, QStringLiteral("Database '%1' is closed").arg(path_));
    QSqlQuery q(db_);
    const QString sql = QStringLiteral("PRAGMA user_version = %1").arg(marked ? EditMarkValue : 0);
    if (!q.exec(sql)) fail(sql, q.lastError().text());
}

bool Database::editMarked() {
    if (!marked_) marked_ = readEditMark();
    return *marked_;
}

void Database::setEditMark(bool marked) {
    writeEditMark(marked);
    marked_ = marked;  // a rollback of the transaction it is part of forgets it
}

std::optional<bool> Database::editMarkOf(const QString& path) {
    try {
        return open(path, Mode::ReadOnly)->editMarked();
    } catch (const Error&) {
        return std::nullopt;
    }
}

void Database::compactInto(const QString& path, bool withEditMark) {
    exec(QStringLiteral("VACUUM INTO ?"), {path});  // the copy takes the user version too
    if (withEditMark) return;
    auto copy = open(path, Mode::ReadWrite);
    if (copy->editMarked()) copy->setEditMark(false);
}

int Database::exec(const QString& sql, const QVariantList& params) {
    QSqlQuery* q = run(sql, params);
    const int changed = q->numRowsAffected();
    q->finish();
    return changed;
}

Rows Database::query(const QString& sql, const QVariantList& params) {
    QSqlQuery& q = *run(sql, params);
    Rows rows;
    const QSqlRecord rec = q.record();
    const int n = rec.count();
    for (int i = 0; i < n; ++i) rows.columns.append(rec.fieldName(i));
    while (q.next()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i) row.append(q.value(i));
        rows.rows.push_back(std::move(row));
    }
    const QSqlError last = q.lastError();
    q.finish();
    if (last.isValid()) {
        statements_.erase(sql);
        fail(sql, last.text());
    }
    return rows;
}

QVariant Database::scalar(const QString& sql, const QVariantList& params) {
    Rows r = query(sql, params);
    if (r.rows.empty() || r.columns.isEmpty()) return {};
    return r.rows.front().front();
}

bool Database::hasTable(const QString& table) {
    return scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                  {table})
               .toInt() > 0;
}

QStringList Database::tables() {
    QStringList names;
    for (const auto& row : query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                "AND name NOT LIKE 'sqlite_%' ORDER BY name"))
                               .rows)
        names.append(row.front().toString());
    return names;
}

std::vector<ColumnInfo> Database::columns(const QString& table) {
    std::vector<ColumnInfo> cols;
    Rows r = query(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)"), {table});
    for (const auto& row : r.rows)
        cols.push_back({row[0].toString(), row[1].toString(), row[2].toInt() != 0, row[3], row[4].toInt() != 0});
    return cols;
}

namespace {
QString savepointName(int depth) { return QStringLiteral("wxa_%1").arg(depth); }

// The engine ends a transaction itself when a statement or the commit in it
// fails for want of room, on a write error or for want of memory: its
// changes are undone already, and a rollback then finds nothing to undo.
bool endedByEngine(const QString& sqlError) {
    return sqlError.contains(QLatin1String("no transaction is active"), Qt::CaseInsensitive) ||
           sqlError.contains(QLatin1String("no such savepoint"), Qt::CaseInsensitive);
}
}  // namespace

void Database::transaction() {
    if (depth_ == 0) {
        if (!db_.transaction()) fail(QStringLiteral("BEGIN"), db_.lastError().text());
    } else {
        exec(QStringLiteral("SAVEPOINT ") + savepointName(depth_));
        changingBefore_.push_back(changing_);
    }
    ++depth_;
}

void Database::commit() {
    if (depth_ <= 1) {
        // Announced while the transaction is still open: the mark goes in
        // with it. Should that fail, the transaction still has its change.
        if (changing_) announceChange();
        const bool changing = std::exchange(changing_, false);
        if (!db_.commit()) {
            marked_.reset();
            fail(QStringLiteral("COMMIT"), db_.lastError().text());
        }
        depth_ = 0;
        changingBefore_.clear();
        if (changing) committedChange();
        return;
    }
    exec(QStringLiteral("RELEASE ") + savepointName(depth_ - 1));
    --depth_;
    changingBefore_.pop_back();  // its changes are the outer transaction's now
}

Database::Transaction::~Transaction() {
    // Committed, or rolled back by the code inside: nothing left to undo.
    if (committed_ || db_.transactionDepth() < depth_) return;
    try {
        while (db_.transactionDepth() >= depth_) db_.rollback();
    } catch (...) {
    }
}

void Database::rollback() {
    marked_.reset();  // the mark may have been written in what is undone
    if (depth_ <= 1) {
        depth_ = 0;
        changing_ = false;
        changingBefore_.clear();
        if (!db_.rollback() && !endedByEngine(db_.lastError().text())) fail(QStringLiteral("ROLLBACK"), db_.lastError().text());
        return;
    }
    --depth_;
    // Undoes the savepoint's changes, then ends it: the transaction changes
    // the file only when it did so before the savepoint.
    changing_ = changingBefore_.back();
    changingBefore_.pop_back();
    try {
        exec(QStringLiteral("ROLLBACK TO ") + savepointName(depth_));
        exec(QStringLiteral("RELEASE ") + savepointName(depth_));
    } catch (const Error& e) {
        if (!endedByEngine(e.description())) throw;
        depth_ = 0;  // the whole transaction is gone, the outer ones with it
        changing_ = false;
        changingBefore_.clear();
    }
}

QString Database::quoted(const QString& identifier) {
    // Grave accents, not double quotes: SQLite reads a double-quoted name that
    // is no column as a text, so a wrong column would not fail.
    QString s = identifier;
    s.replace(QLatin1Char('`'), QStringLiteral("``"));
    return QLatin1Char('`') + s + QLatin1Char('`');
}

}  // namespace wxa
