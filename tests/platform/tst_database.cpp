/*
 * Tests the Database wrapper against real files: opening and creating, engine failures mapped to
 * error numbers, bound values, result rows and schema, transactions and savepoints, the
 * before-change hook, the edit mark, compacted copies and reuse of prepared statements. Each test
 * gets a fresh TestEnv from init and a path_ inside its data directory, so every test starts with
 * no file there. Most tests build the file through sample(). Many tests drop that handle at once
 * and reopen the file in another mode, because the writer must be closed before the mode under
 * test owns it. Effects on disk are checked through a separate read-only handle opened for each
 * look, so a test sees the file as another reader would.
 */
#include "platform/Database.h"
#include "platform/Error.h"
#include "support/FileFaults.h"
#include "support/TestEnv.h"

#include <QFileInfo>
#include <QTest>

using namespace wxa;
using test::errorNumberOf;

class TestDatabase : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnv> env_;
    // Path of the sample file in the current environment's data directory, set again by init for
    // each test.
    QString path_;

    // Builds the file at path_ with table COS: CosNo is the primary key, Name is NOT NULL with
    // default 'none', and Barred has no constraint. It holds two rows, (1, 'Day', 0) and (2,
    // 'Night', 1), and returns an open handle. The counts of 2 that many tests expect come from
    // these two rows.
    std::unique_ptr<Database> sample() {
        return test::scratchDatabase(path_, {
            QStringLiteral("CREATE TABLE COS (CosNo LONG PRIMARY KEY, Name TEXT(20) NOT NULL DEFAULT 'none', "
                           "Barred BOOLEAN)"),
            QStringLiteral("INSERT INTO COS VALUES (1, 'Day', 0), (2, 'Night', 1)"),
        });
    }

private slots:
    // A new environment per test keeps the files of one test away from the next.
    void init() {
        env_ = std::make_unique<test::TestEnv>();
        path_ = env_->dataDir.filePath(QStringLiteral("sample.dat"));
    }
    // Dropping the environment after each test pairs with init, so no test inherits another's
    // state.
    void cleanup() { env_.reset(); }

    // Both modes must report FileNotFoundDb. The check after them shows that a read-write open of
    // a missing path does not make an empty database as a side effect.
    void openingAMissingFileRaises() {
        QCOMPARE(errorNumberOf([&] { Database::open(path_, Database::Mode::ReadWrite); }), err::FileNotFoundDb);
        QCOMPARE(errorNumberOf([&] { Database::open(path_, Database::Mode::ReadOnly); }), err::FileNotFoundDb);
        QVERIFY(!QFile::exists(path_));  // and nothing was created on the way
    }

    // Each row pairs a statement with the number it must raise. Unknown columns give
    // TooFewParameters and unknown tables give TableNotFound. Syntax errors and constraint
    // failures give only the generic DatabaseError. The constraint row repeats CosNo 1, which
    // already exists as a primary key.
    void failuresRaiseTheEngineNumbers_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("number");
        QTest::newRow("unknown column") << "SELECT Nope FROM COS" << err::TooFewParameters;
        QTest::newRow("unknown column in WHERE") << "SELECT Name FROM COS WHERE Nope = 1" << err::TooFewParameters;
        QTest::newRow("unknown column in UPDATE") << "UPDATE COS SET Nope = 1" << err::TooFewParameters;
        // A quoted name that is no column must fail too, not read as the text of the name.
        QTest::newRow("quoted unknown column") << "SELECT " + Database::quoted("Nope") + " FROM COS"
                                               << err::TooFewParameters;
        QTest::newRow("quoted unknown column in WHERE")
            << "SELECT Name FROM COS WHERE " + Database::quoted("Nope") + " = 'Nope'" << err::TooFewParameters;
        QTest::newRow("unknown table") << "SELECT * FROM Nope" << err::TableNotFound;
        QTest::newRow("quoted unknown table") << "SELECT * FROM " + Database::quoted("Nope") << err::TableNotFound;
        QTest::newRow("unknown table in INSERT") << "INSERT INTO Nope VALUES (1)" << err::TableNotFound;
        QTest::newRow("syntax") << "SELEKT 1" << err::DatabaseError;
        QTest::newRow("constraint") << "INSERT INTO COS (CosNo, Name) VALUES (1, 'Again')" << err::DatabaseError;
    }
    // The same statement must raise the same number whether it goes through query or exec.
    void failuresRaiseTheEngineNumbers() {
        QFETCH(QString, sql);
        QFETCH(int, number);
        auto db = sample();
        QCOMPARE(errorNumberOf([&] { db->query(sql); }), number);
        QCOMPARE(errorNumberOf([&] { db->exec(sql); }), number);
    }

    // The writer from sample() is closed before the read-only open. The writes are only required
    // to fail with some number; the later reads prove that neither the update nor the new table
    // reached the file.
    void readOnlyDatabaseRefusesWrites() {
        sample().reset();
        auto db = Database::open(path_, Database::Mode::ReadOnly);
        QVERIFY(db->isReadOnly());
        QCOMPARE(db->scalar(QStringLiteral("SELECT Name FROM COS WHERE CosNo = ?"), {2}).toString(), QStringLiteral("Night"));

        QVERIFY(errorNumberOf([&] { db->exec(QStringLiteral("UPDATE COS SET Name = 'x'")); }) != 0);
        QVERIFY(errorNumberOf([&] { db->exec(QStringLiteral("CREATE TABLE T (a)")); }) != 0);
        QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM COS WHERE Name = 'x'")).toInt(), 0);
        QVERIFY(!db->hasTable(QStringLiteral("T")));
    }

    // Quotes, a semicolon and a comment marker are bound as parameters. Each exec returns the
    // number of rows affected, 1 here. The table surviving with 3 rows shows that none of it ran
    // as SQL.
    void boundValuesStayData() {
        auto db = sample();
        const QString hostile = QStringLiteral("O'Brien\"; DROP TABLE COS; --");
        QCOMPARE(db->exec(QStringLiteral("INSERT INTO COS (CosNo, Name) VALUES (?, ?)"), {3, hostile}), 1);
        QCOMPARE(db->exec(QStringLiteral("UPDATE COS SET Name = ? WHERE Name = ?"), {hostile + hostile, hostile}), 1);

        QVERIFY(db->hasTable(QStringLiteral("COS")));
        QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM COS")).toInt(), 3);
        QCOMPARE(db->scalar(QStringLiteral("SELECT Name FROM COS WHERE CosNo = ?"), {3}).toString(), hostile + hostile);
    }

    // Rows names its columns by result label, so the alias Label replaces Name. Lookup by label
    // ignores letter case. column() gives -1 for an absent name, while at() raises ItemNotFound
    // for it. No matching row gives empty Rows and an invalid scalar, not an error.
    void queryGivesColumnsAndRows() {
        auto db = sample();
        const Rows rows = db->query(QStringLiteral("SELECT CosNo, Name AS Label FROM COS WHERE CosNo >= ? ORDER BY CosNo"), {1});
        QCOMPARE(rows.columns, QStringList({"CosNo", "Label"}));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.column(QStringLiteral("label")), 1);
        QCOMPARE(rows.column(QStringLiteral("Name")), -1);
        QCOMPARE(rows.at(1, QStringLiteral("LABEL")).toString(), QStringLiteral("Night"));
        QCOMPARE(errorNumberOf([&] { rows.at(0, QStringLiteral("Name")); }), err::ItemNotFound);

        QVERIFY(db->query(QStringLiteral("SELECT * FROM COS WHERE CosNo = ?"), {99}).isEmpty());
        QVERIFY(!db->scalar(QStringLiteral("SELECT Name FROM COS WHERE CosNo = ?"), {99}).isValid());
    }

    // Declared types come back as written, TEXT(20) included. The default value is the SQL text
    // with its quotes, 'none'. An unknown table gives an empty list rather than raising.
    void columnsGiveTheDeclaredSchema() {
        auto db = sample();
        const std::vector<ColumnInfo> cols = db->columns(QStringLiteral("COS"));
        QCOMPARE(cols.size(), size_t(3));

        QCOMPARE(cols[0].name, QStringLiteral("CosNo"));
        QCOMPARE(cols[0].declaredType, QStringLiteral("LONG"));
        QVERIFY(cols[0].primaryKey);

        QCOMPARE(cols[1].name, QStringLiteral("Name"));
        QCOMPARE(cols[1].declaredType, QStringLiteral("TEXT(20)"));
        QVERIFY(cols[1].notNull);
        QVERIFY(!cols[1].primaryKey);
        QCOMPARE(cols[1].defaultValue.toString(), QStringLiteral("'none'"));

        QCOMPARE(cols[2].declaredType, QStringLiteral("BOOLEAN"));
        QVERIFY(!cols[2].notNull);
        QVERIFY(db->columns(QStringLiteral("Nope")).empty());
    }

    // hasTable ignores letter case but matches the whole name, so the prefix CO is not a table.
    void tablesAreFoundWithoutLetterCase() {
        auto db = sample();
        db->exec(QStringLiteral("CREATE TABLE Ext (ExtNo TEXT)"));
        QCOMPARE(db->tables(), QStringList({"COS", "Ext"}));
        QVERIFY(db->hasTable(QStringLiteral("cos")));
        QVERIFY(!db->hasTable(QStringLiteral("CO")));
    }

    // Rollback undoes both the deleted rows and the created table. The second part commits 2 - 1 =
    // 1 row and reopens the file to show the commit reached disk.
    void rollbackUndoesAndCommitKeeps() {
        auto db = sample();
        db->transaction();
        QVERIFY(db->inTransaction());
        db->exec(QStringLiteral("DELETE FROM COS"));
        db->exec(QStringLiteral("CREATE TABLE Scratch (a)"));
        db->rollback();
        QVERIFY(!db->inTransaction());
        QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM COS")).toInt(), 2);
        QVERIFY(!db->hasTable(QStringLiteral("Scratch")));

        db->transaction();
        db->exec(QStringLiteral("DELETE FROM COS WHERE CosNo = ?"), {1});
        db->commit();
        db.reset();
        QCOMPARE(Database::open(path_, Database::Mode::ReadOnly)->scalar(QStringLiteral("SELECT count(*) FROM COS")).toInt(), 1);
    }

    // A transaction begun inside another is a savepoint: its rollback
    // undoes its own changes only, its commit leaves them to the outer one.
    void nestedTransactionsAreSavepoints() {
        // Trace: the outer transaction deletes 1. A savepoint deletes 2 and is rolled back,
        // leaving depth 1 and one row. A second savepoint inserts 3 and commits it into the outer
        // transaction. A guard then deletes everything, but its scope ends without a commit, so
        // count is back to 2 (rows 2 and 3). The outer commit writes "2,3".
        auto db = sample();
        auto count = [&] { return db->scalar(QStringLiteral("SELECT count(*) FROM COS")).toInt(); };
        db->transaction();
        db->exec(QStringLiteral("DELETE FROM COS WHERE CosNo = 1"));
        db->transaction();
        db->exec(QStringLiteral("DELETE FROM COS WHERE CosNo = 2"));
        db->rollback();
        QCOMPARE(db->transactionDepth(), 1);
        QCOMPARE(count(), 1);
        db->transaction();
        db->exec(QStringLiteral("INSERT INTO COS VALUES (3, 'Late', 0)"));
        db->commit();
        {
            // Leaving this scope without calling commit on the guard undoes only its own
            // savepoint, as the count of 2 just after shows.
            Database::Transaction inner(*db);
            db->exec(QStringLiteral("DELETE FROM COS"));
        }
        QCOMPARE(db->transactionDepth(), 1);
        QCOMPARE(count(), 2);
        db->commit();
        QVERIFY(!db->inTransaction());
        db.reset();
        QCOMPARE(Database::open(path_, Database::Mode::ReadOnly)->scalar(QStringLiteral("SELECT group_concat(CosNo) FROM COS")).toString(),
                 QStringLiteral("2,3"));
    }

    // A commit the disk has no room for: the engine ends the transaction
    // itself, and the rollback every store then does finds nothing to undo
    // instead of failing in its turn, so the commit's own error is the one
    // told. The file is as it was, and a commit with room succeeds.
    void aCommitWithoutRoomLeavesNothingToRollBack() {
        // WorkingCopy is the mode whose commits write through the -wal log beside the file.
        sample().reset();
        auto db = Database::open(path_, Database::Mode::WorkingCopy);
        auto count = [&] { return db->scalar(QStringLiteral("SELECT count(*) FROM COS")).toInt(); };
        // 50 rows (CosNo 10 to 59), each with a 500-character name, in one transaction, so the
        // whole batch succeeds or fails at its commit.
        auto insertRows = [&] {
            db->transaction();
            for (int i = 10; i < 60; ++i)
                db->exec(QStringLiteral("INSERT INTO COS VALUES (?, ?, 0)"), {i, QString(500, QLatin1Char('x'))});
            db->commit();
        };
        int number = 0;
        {
            // The room limit is sized from the log file as it stands now. Scoping it to this block
            // lets only the first insertRows run under it; the retry below runs with room.
            test::DiskRoom room(QFileInfo(path_ + QStringLiteral("-wal")).size());
            number = errorNumberOf(insertRows);
        }
        // Either number is accepted, and the failure message prints the one that came.
        QVERIFY2(number == err::DatabaseError || number == err::DiskFull, qPrintable(QString::number(number)));
        // The engine has already ended the transaction, so this rollback must find nothing to undo
        // and raise nothing. Two rows left shows none of the 50 were kept.
        db->rollback();
        QVERIFY(!db->inTransaction());
        QCOMPARE(count(), 2);
        // The same batch with room gives 2 + 50 = 52 rows.
        insertRows();
        QCOMPARE(count(), 52);
    }

    // The hook a working copy's owner sets runs before every change that
    // reaches the file, once per transaction, while another reader still
    // finds the file as it was; reads, copies, settings of the connection
    // and changes undone before their commit never run it.
    void changesAreAnnouncedBeforeTheyReachTheFile_data() {
        // announced is the expected number of hook calls for the steps. A transaction counts once
        // however many changes it holds, and a change that is rolled back counts zero.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("announced");
        const QString update = QStringLiteral("UPDATE COS SET Name = 'Late'");
        const QString del = QStringLiteral("DELETE FROM COS WHERE CosNo = 1");
        const QString read = QStringLiteral("SELECT count(*) FROM COS");
        QTest::newRow("a read") << QStringList{read} << 0;
        QTest::newRow("a change of its own") << QStringList{update} << 1;
        QTest::newRow("two changes of their own") << QStringList{update, del} << 2;
        QTest::newRow("a table made") << QStringList{QStringLiteral("CREATE TABLE Scratch (a)")} << 1;
        QTest::newRow("changes in a transaction") << QStringList{"begin", update, read, del, "commit"} << 1;
        QTest::newRow("reads in a transaction") << QStringList{"begin", read, "commit"} << 0;
        QTest::newRow("a transaction rolled back") << QStringList{"begin", update, "rollback"} << 0;
        QTest::newRow("a savepoint rolled back, the change kept")
            << QStringList{"begin", update, "begin", del, "rollback", "commit"} << 1;
        QTest::newRow("only a savepoint's change, rolled back")
            << QStringList{"begin", read, "begin", update, "rollback", read, "commit"} << 0;
        QTest::newRow("a savepoint's change kept by its commit")
            << QStringList{"begin", "begin", update, "commit", "commit"} << 1;
        QTest::newRow("a copy") << QStringList{QStringLiteral("VACUUM INTO ?")} << 0;
        QTest::newRow("a setting of the connection") << QStringList{QStringLiteral("PRAGMA synchronous = FULL")} << 0;
    }
    // content() joins every CosNo||Name with the table names, so both row and schema changes alter
    // it. The hook compares the file with last, taken just before the step, which proves each call
    // comes before its change reaches disk.
    void changesAreAnnouncedBeforeTheyReachTheFile() {
        QFETCH(QStringList, steps);
        QFETCH(int, announced);
        sample().reset();
        auto db = Database::open(path_, Database::Mode::WorkingCopy);
        const auto content = [&] {
            auto reader = Database::open(path_, Database::Mode::ReadOnly);
            return reader->scalar(QStringLiteral("SELECT group_concat(CosNo || Name) FROM COS")).toString() +
                   reader->tables().join(QLatin1Char(','));
        };
        const QString before = content();
        QString last;  // what the file held before the step
        int calls = 0;
        bool unchanged = true;
        db->beforeChange([&] {
            ++calls;
            unchanged = unchanged && content() == last;
        });
        for (const QString& step : steps) {
            last = content();
            // A step holding '?' is the copy, bound to a path in the data directory. Other steps
            // outside begin, commit and rollback run as plain statements.
            if (step == QLatin1String("begin")) db->transaction();
            else if (step == QLatin1String("commit")) db->commit();
            else if (step == QLatin1String("rollback")) db->rollback();
            else if (step.contains(QLatin1Char('?'))) db->exec(step, {env_->dataDir.filePath(QStringLiteral("copy.dat"))});
            else db->exec(step);
        }
        QCOMPARE(calls, announced);
        QVERIFY(unchanged);
        // The file must differ from its first state exactly when some change was announced.
        QCOMPARE(content() != before, announced > 0);
    }

    // A working copy that keeps its mark of unsaved edits carries it, as
    // another reader finds the file after each step, exactly when its
    // content differs from what it held when the mark was last cleared:
    // the first change writes it in the same transaction, a transaction
    // rolled back leaves it clear, and reads, settings of the connection
    // and copies never set it.
    void theEditMarkGoesInWithTheFirstChange_data() {
        // marked is whether the mark is on disk after all steps. clear sets the mark false through
        // the handle, the same call the rows use for a cleared mark.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("marked");
        const QString update = QStringLiteral("UPDATE COS SET Name = 'Late'");
        const QString insert = QStringLiteral("INSERT INTO COS (CosNo, Name) VALUES (3, 'Third')");
        const QString read = QStringLiteral("SELECT count(*) FROM COS");
        QTest::newRow("a read") << QStringList{read} << false;
        QTest::newRow("a setting of the connection") << QStringList{QStringLiteral("PRAGMA synchronous = FULL")} << false;
        QTest::newRow("a copy") << QStringList{QStringLiteral("VACUUM INTO ?")} << false;
        QTest::newRow("a change of its own") << QStringList{update} << true;
        QTest::newRow("a table made") << QStringList{QStringLiteral("CREATE TABLE Scratch (a)")} << true;
        QTest::newRow("changes in a transaction") << QStringList{"begin", read, update, insert, "commit"} << true;
        QTest::newRow("reads in a transaction") << QStringList{"begin", read, "commit"} << false;
        QTest::newRow("a transaction rolled back") << QStringList{"begin", update, "rollback"} << false;
        QTest::newRow("a transaction rolled back, then a change")
            << QStringList{"begin", update, "rollback", insert} << true;
        QTest::newRow("a savepoint rolled back, the change kept")
            << QStringList{"begin", update, "begin", insert, "rollback", "commit"} << true;
        QTest::newRow("only a savepoint's change, rolled back")
            << QStringList{"begin", "begin", update, "rollback", read, "commit"} << false;
        QTest::newRow("changed, then cleared") << QStringList{update, "clear"} << false;
        QTest::newRow("cleared, then changed again") << QStringList{update, "clear", read, insert} << true;
        QTest::newRow("cleared, then a transaction rolled back")
            << QStringList{update, "clear", "begin", insert, "rollback"} << false;
        QTest::newRow("cleared in a transaction rolled back")
            << QStringList{update, "begin", "clear", "rollback", insert} << true;
    }
    void theEditMarkGoesInWithTheFirstChange() {
        QFETCH(QStringList, steps);
        QFETCH(bool, marked);
        sample().reset();
        auto db = Database::open(path_, Database::Mode::WorkingCopy);
        // Turns on the mark for this handle; before any change it reads false.
        db->keepEditMark();
        QCOMPARE(db->editMarked(), false);
        const auto content = [&] {
            auto reader = Database::open(path_, Database::Mode::ReadOnly);
            return reader->scalar(QStringLiteral("SELECT group_concat(CosNo || Name) FROM COS")).toString() +
                   reader->tables().join(QLatin1Char(','));
        };
        // editMarkOf reads the mark from the file by path, not from the open handle.
        const auto markOnDisk = [&] { return Database::editMarkOf(path_); };
        // The baseline moves only when a clear is made outside a transaction, so a clear inside a
        // rolled-back transaction leaves it.
        QString saved = content();  // what the file held when the mark was last cleared
        bool announcedUnmarked = true;
        // Inside a transaction the file still holds the committed state. The mark found there must
        // match whether that state differs from saved, so the mark for the pending change has not
        // reached disk ahead of it.
        db->beforeChange([&] {
            // Inside a transaction the mark is not in the file before the change is.
            if (db->inTransaction() && markOnDisk() != std::optional<bool>(content() != saved)) announcedUnmarked = false;
        });
        for (const QString& step : steps) {
            if (step == QLatin1String("begin")) db->transaction();
            else if (step == QLatin1String("commit")) db->commit();
            else if (step == QLatin1String("rollback")) db->rollback();
            else if (step == QLatin1String("clear")) db->setEditMark(false);
            else if (step.contains(QLatin1Char('?'))) db->exec(step, {env_->dataDir.filePath(QStringLiteral("copy.dat"))});
            else db->exec(step);
            // Example from the last data row: update, begin, clear, rollback, insert. The clear
            // falls inside a transaction, so saved stays at the sample's content and the insert
            // leaves the file marked.
            if (step == QLatin1String("clear") && !db->inTransaction()) saved = content();
            // After every step outside a transaction, the mark on disk must equal "content differs
            // from saved". The failure message names the step.
            if (!db->inTransaction())
                QVERIFY2(markOnDisk() == std::optional<bool>(content() != saved), qPrintable(step));
        }
        QVERIFY(announcedUnmarked);
        QCOMPARE(markOnDisk(), std::optional<bool>(marked));
        QCOMPARE(db->editMarked(), marked);
        // Closing the handle must neither set nor clear the mark on disk.
        db.reset();
        QCOMPARE(markOnDisk(), std::optional<bool>(marked));  // and so it stays once closed
    }

    // A copy carries the mark only when asked: a site file written from a
    // marked working copy never does, the site set aside does.
    void aCompactedCopyCarriesTheMarkOnlyWhenAsked() {
        // One update in a marked working copy sets the mark, and it is committed at once because
        // no transaction is open.
        sample().reset();
        auto db = Database::open(path_, Database::Mode::WorkingCopy);
        db->keepEditMark();
        db->exec(QStringLiteral("UPDATE COS SET Name = 'Late' WHERE CosNo = 1"));
        QVERIFY(db->editMarked());
        const QString plain = env_->dataDir.filePath(QStringLiteral("plain.dat"));
        const QString kept = env_->dataDir.filePath(QStringLiteral("kept.dat"));
        // The second argument asks for the mark to be carried. Only the kept copy gets it, and the
        // source keeps its own.
        db->compactInto(plain, false);
        db->compactInto(kept, true);
        QCOMPARE(Database::editMarkOf(plain), std::optional<bool>(false));
        QCOMPARE(Database::editMarkOf(kept), std::optional<bool>(true));
        QCOMPARE(Database::editMarkOf(path_), std::optional<bool>(true));  // the source keeps it
        const QString names = QStringLiteral("SELECT group_concat(CosNo || Name) FROM COS");
        // The plain copy still holds the edited data; only the mark is left out.
        QCOMPARE(Database::open(plain, Database::Mode::ReadOnly)->scalar(names).toString(), QStringLiteral("1Late,2Night"));
        // A file that was never marked gives copies without it either way.
        db->setEditMark(false);
        const QString again = env_->dataDir.filePath(QStringLiteral("again.dat"));
        db->compactInto(again, true);
        QCOMPARE(Database::editMarkOf(again), std::optional<bool>(false));
    }

    // The mark is read as the file stands, the commits still in its log
    // included, and reading it changes neither the file nor its log; a
    // file that is no database has none to read.
    void theMarkIsReadWithoutChangingTheFile() {
        // The delete commits into the -wal log. Bytes of the file and of the log are saved before
        // reading the mark and compared after, to show that reading neither changes the file nor
        // moves the log into it.
        sample().reset();
        auto db = Database::open(path_, Database::Mode::WorkingCopy);
        db->keepEditMark();
        db->exec(QStringLiteral("DELETE FROM COS WHERE CosNo = 2"));
        const auto bytes = [](const QString& path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray file = bytes(path_), log = bytes(path_ + "-wal");
        QVERIFY(!log.isEmpty());  // the mark is in the log, not yet in the file
        QCOMPARE(Database::editMarkOf(path_), std::optional<bool>(true));
        QCOMPARE(bytes(path_), file);
        QCOMPARE(bytes(path_ + "-wal"), log);

        // 4096 bytes of text make a file that is no database, and it gives nullopt without being
        // changed. A missing path gives nullopt too.
        const QString text = env_->dataDir.filePath(QStringLiteral("notes.dat"));
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
        f.close();
        QCOMPARE(Database::editMarkOf(text), std::nullopt);
        QCOMPARE(bytes(text), QByteArray(4096, 'x'));
        QCOMPARE(Database::editMarkOf(env_->dataDir.filePath(QStringLiteral("missing.dat"))), std::nullopt);
    }

    // close discards the open transaction instead of committing it, so the reopened file still has
    // both rows. Any use of a closed handle raises DatabaseError.
    void closingDropsAPendingTransaction() {
        auto db = sample();
        db->transaction();
        db->exec(QStringLiteral("DELETE FROM COS"));
        db->close();
        QVERIFY(!db->isOpen());
        QCOMPARE(errorNumberOf([&] { db->query(QStringLiteral("SELECT 1")); }), err::DatabaseError);
        QCOMPARE(Database::open(path_, Database::Mode::ReadOnly)->scalar(QStringLiteral("SELECT count(*) FROM COS")).toInt(), 2);
    }

    // create refuses a path that already holds a file. Opening a file of plain text fails with
    // CannotOpenDatabase rather than FileNotFoundDb.
    void createRefusesAnExistingFileAndOpenRefusesANonDatabase() {
        sample().reset();
        QCOMPARE(errorNumberOf([&] { Database::create(path_); }), err::DatabaseError);

        const QString text = env_->dataDir.filePath(QStringLiteral("notes.dat"));
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
        f.close();
        QCOMPARE(errorNumberOf([&] { Database::open(text, Database::Mode::ReadOnly); }), err::CannotOpenDatabase);
    }

    // Statements are prepared once and run again: a repeat must see a table
    // rebuilt or dropped under it, and no earlier read may hold a lock.
    void repeatedStatementsFollowTheSchema() {
        // The three statements run once before the rebuild so that they exist to be reused
        // afterwards.
        auto db = sample();
        const QString all = QStringLiteral("SELECT * FROM COS ORDER BY CosNo");
        const QString name = QStringLiteral("SELECT Name FROM COS WHERE CosNo = ?");
        const QString rename = QStringLiteral("UPDATE COS SET Name = ? WHERE CosNo = ?");
        QCOMPARE(db->query(all).columns.size(), 3);
        QCOMPARE(db->scalar(name, {1}).toString(), QStringLiteral("Day"));
        QCOMPARE(db->exec(rename, {QStringLiteral("Early"), 1}), 1);

        // A rebuild inside a transaction, as a conversion does it: new table, copy, drop, rename.
        {
            // The guard's commit makes the rebuilt table final. The copied rows take Toll's
            // default of 7 because the INSERT leaves that column out.
            Database::Transaction t(*db);
            db->exec(QStringLiteral("CREATE TABLE COS_new (CosNo LONG PRIMARY KEY, Name TEXT(20), Barred BOOLEAN, "
                                    "Toll LONG DEFAULT 7)"));
            db->exec(QStringLiteral("INSERT INTO COS_new (CosNo, Name, Barred) SELECT CosNo, Name, Barred FROM COS"));
            db->exec(QStringLiteral("DROP TABLE COS"));
            db->exec(QStringLiteral("ALTER TABLE COS_new RENAME TO COS"));
            t.commit();
        }
        // The reused SELECT * must report the fourth column, and the reused SELECT and UPDATE must
        // still work on the rebuilt table.
        const Rows rows = db->query(all);
        QCOMPARE(rows.columns, QStringList({"CosNo", "Name", "Barred", "Toll"}));
        QCOMPARE(rows.at(0, QStringLiteral("Toll")).toInt(), 7);
        QCOMPARE(db->scalar(name, {1}).toString(), QStringLiteral("Early"));
        QCOMPARE(db->exec(rename, {QStringLiteral("Late"), 2}), 1);

        // A rolled-back change is gone from the next run of the same read.
        db->transaction();
        // Inside the transaction the reused read sees the change; after rollback the same
        // statement must return the old name.
        QCOMPARE(db->exec(rename, {QStringLiteral("Gone"), 2}), 1);
        QCOMPARE(db->scalar(name, {2}).toString(), QStringLiteral("Gone"));
        db->rollback();
        QCOMPARE(db->scalar(name, {2}).toString(), QStringLiteral("Late"));

        // A value left out fails rather than take the last call's.
        QVERIFY(errorNumberOf([&] { db->scalar(name); }) != 0);
        // A call that left a parameter unbound must not spoil the next call with the value given.
        QCOMPARE(db->scalar(name, {2}).toString(), QStringLiteral("Late"));

        // After the drop, reused statements raise TableNotFound. After the table is made again
        // with two columns, they follow the new shape.
        db->exec(QStringLiteral("DROP TABLE COS"));
        QCOMPARE(errorNumberOf([&] { db->query(all); }), err::TableNotFound);
        QCOMPARE(errorNumberOf([&] { db->exec(rename, {QStringLiteral("x"), 1}); }), err::TableNotFound);
        db->exec(QStringLiteral("CREATE TABLE COS (CosNo LONG PRIMARY KEY, Name TEXT(20))"));
        db->exec(QStringLiteral("INSERT INTO COS VALUES (1, 'Again')"));
        QCOMPARE(db->query(all).columns.size(), 2);
        QCOMPARE(db->scalar(name, {1}).toString(), QStringLiteral("Again"));
    }

    // The name mixes double quotes, backquotes, brackets and single quotes. The quoted form must
    // round-trip through create, insert, hasTable, columns and select.
    void quotedNamesMayHoldAnyCharacter() {
        auto db = sample();
        const QString odd = QStringLiteral("Odd \"Name\" `x` [y] 'z'");
        const QString q = Database::quoted(odd);
        // The same quoted name serves as both the table and its only column.
        db->exec(QStringLiteral("CREATE TABLE %1 (%1 TEXT)").arg(q));
        db->exec(QStringLiteral("INSERT INTO %1 (%1) VALUES (?)").arg(q), {QStringLiteral("v")});
        QVERIFY(db->hasTable(odd));
        QCOMPARE(db->columns(odd).front().name, odd);
        QCOMPARE(db->scalar(QStringLiteral("SELECT %1 FROM %1").arg(q)).toString(), QStringLiteral("v"));
    }
};

// The Database tests build no widgets, so a test main with no GUI is enough.
QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
