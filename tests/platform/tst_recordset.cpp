/*
 * Tests Recordset against a scratch database. The database has an Ext table of three rows, where
 * keys 201 and 202 hold names that differ only in case, and an empty table. A recordset opens
 * either a table name or a SELECT with parameters, takes its base table from tableOfSource, holds
 * its rows, and moves a current position between bof and eof. Changes made with setValue wait for
 * update(), which writes them to the row found by the key that row had when it was loaded or last
 * written; addNew and deleteCurrent write to the table at once. Reading at bof or eof raises
 * NoCurrentRecord, and an unknown field raises ItemNotFound.
 */
#include "platform/Error.h"
#include "platform/Recordset.h"
#include "support/TestEnv.h"

#include <QTest>

using namespace wxa;
using test::errorNumberOf;

class TestRecordset : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnv> env_;
    // init rebuilds db_ for every test, and cleanup resets it before env_, because the database
    // file lies in env_'s data folder.
    std::unique_ptr<Database> db_;

    // The Name of the table row with this key, read past the recordset.
    QVariant nameInTable(const QVariant& key) {
        // Reads the table directly rather than through the recordset; the tests take an invalid
        // result to mean that no row has this key.
        return db_->scalar(QStringLiteral("SELECT Name FROM Ext WHERE ExtNo = ?"), {key});
    }
    // Counts the table's rows directly, so that it can be compared with the recordset's own
    // recordCount.
    int rowsInTable() { return db_->scalar(QStringLiteral("SELECT count(*) FROM Ext")).toInt(); }

private slots:
    // A fresh environment and database for each test keeps the edits of one test from reaching
    // another.
    void init() {
        env_ = std::make_unique<test::TestEnv>();
        db_ = test::scratchDatabase(env_->dataDir.filePath(QStringLiteral("site.dat")), {
            QStringLiteral("CREATE TABLE Ext (ExtNo TEXT(8) PRIMARY KEY, Name TEXT(20), Cos LONG)"),
            QStringLiteral("INSERT INTO Ext VALUES ('200', 'Reception', 1), ('201', 'Sales', 2), ('202', 'sales', 3)"),
            QStringLiteral("CREATE TABLE Empty (Id LONG PRIMARY KEY, Name TEXT)"),
        });
    }
    void cleanup() {
        db_.reset();
        env_.reset();
    }

    // These rows show the rule. A bare name, bracketed, quoted or padded with blanks, gives the
    // name itself. A query gives the word after FROM, in either letter case and across line
    // breaks, and never a column that merely begins with "From". A source with no FROM, or an
    // empty one, gives an empty string.
    void tableOfSource_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("table");
        QTest::newRow("table name") << "COS" << "COS";
        QTest::newRow("bracketed name") << "[COS]" << "COS";
        QTest::newRow("query") << "SELECT a FROM COS WHERE x" << "COS";
        QTest::newRow("lower case, brackets") << "select * from [Ext]" << "Ext";
        QTest::newRow("double quotes") << "SELECT * FROM \"Ext\" ORDER BY 1" << "Ext";
        QTest::newRow("line breaks") << "SELECT ExtNo,\n Name\nFROM\n  Ext_2" << "Ext_2";
        QTest::newRow("blanks around a name") << "  Ext  " << "Ext";
        QTest::newRow("column named like FROM") << "SELECT FromNo FROM Calls" << "Calls";
        QTest::newRow("no table") << "SELECT 1" << "";
        QTest::newRow("empty") << "" << "";
    }
    void tableOfSource() {
        QFETCH(QString, source);
        QFETCH(QString, table);
        QCOMPARE(wxa::tableOfSource(source), table);
    }

    void opensATableOrAQuery_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QVariantList>("params");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("firstKey");
        QTest::addColumn<int>("count");
        // Opening "Ext" loads every column in table order, with 200 first. The DESC query keeps
        // only Cos above 1, so 202 and 201 remain, with 202 first. The parameter is bound to "?"
        // and leaves only Reception.
        QTest::newRow("table name") << "Ext" << QVariantList() << QStringList({"ExtNo", "Name", "Cos"}) << "200" << 3;
        QTest::newRow("query") << "SELECT ExtNo, Cos FROM Ext WHERE Cos > 1 ORDER BY ExtNo DESC" << QVariantList()
                               << QStringList({"ExtNo", "Cos"}) << "202" << 2;
        QTest::newRow("query with parameter") << "  select * from [Ext] where Name = ?" << QVariantList({"Reception"})
                                              << QStringList({"ExtNo", "Name", "Cos"}) << "200" << 1;
    }
    void opensATableOrAQuery() {
        QFETCH(QString, source);
        QFETCH(QVariantList, params);
        QFETCH(QStringList, fields);
        QFETCH(QString, firstKey);
        QFETCH(int, count);
        Recordset rs(*db_, source, params);
        // table() is Ext in every row because each source reads that table, while name() returns
        // the source text unchanged, leading blanks included.
        QCOMPARE(rs.table(), QStringLiteral("Ext"));
        QCOMPARE(rs.name(), source);
        QCOMPARE(rs.recordCount(), count);
        QCOMPARE(rs.fieldCount(), fields.size());
        for (int i = 0; i < fields.size(); ++i) QCOMPARE(rs.fieldName(i), fields[i]);
        // A recordset with rows opens on its first row, so it is at neither bof nor eof.
        QVERIFY(!rs.bof() && !rs.eof());
        QCOMPARE(rs.value(0).toString(), firstKey);
    }

    void navigationEndsInBofAndEof() {
        Recordset rs(*db_, QStringLiteral("Ext"));
        // moveLast lands on 202, the last of the three rows; one more move passes the end and sets
        // eof.
        rs.moveLast();
        QCOMPARE(rs.value(QStringLiteral("ExtNo")).toString(), QStringLiteral("202"));
        rs.moveNext();
        QVERIFY(rs.eof());
        QCOMPARE(errorNumberOf([&] { rs.value(0); }), err::NoCurrentRecord);
        rs.moveFirst();
        // moveFirst followed by movePrevious steps before the first row, into bof, where value()
        // raises just as it does at eof.
        rs.movePrevious();
        QVERIFY(rs.bof());
        QCOMPARE(errorNumberOf([&] { rs.value(0); }), err::NoCurrentRecord);
    }

    void emptyTableIsAtBofAndEof() {
        // An empty table is at both bof and eof from the start, yet it still reports its two
        // columns.
        Recordset rs(*db_, QStringLiteral("Empty"));
        QCOMPARE(rs.recordCount(), 0);
        QVERIFY(rs.bof());
        QVERIFY(rs.eof());
        QCOMPARE(rs.fieldCount(), 2);
        QCOMPARE(errorNumberOf([&] { rs.value(QStringLiteral("Name")); }), err::NoCurrentRecord);
        // deleteCurrent needs a current row as well, so on an empty recordset it raises instead of
        // doing nothing.
        QCOMPARE(errorNumberOf([&] { rs.deleteCurrent(); }), err::NoCurrentRecord);
    }

    void missingFieldRaises() {
        Recordset rs(*db_, QStringLiteral("Ext"));
        // Field names match in any case: "NAME" gives index 1, the column after ExtNo.
        QCOMPARE(rs.fieldIndex(QStringLiteral("NAME")), 1);
        QCOMPARE(rs.value(QStringLiteral("name")).toString(), QStringLiteral("Reception"));
        QCOMPARE(errorNumberOf([&] { rs.value(QStringLiteral("Nope")); }), err::ItemNotFound);
        QCOMPARE(errorNumberOf([&] { rs.setValue(QStringLiteral("Nope"), 1); }), err::ItemNotFound);
        QCOMPARE(errorNumberOf([&] { rs.findFirst(QStringLiteral("Nope"), 1); }), err::ItemNotFound);
    }

    // A hit moves to the first match counted from the top, and the comparison ignores case and
    // converts types. "SALES" stops at Sales (position 1) before sales (position 2), and the text
    // "2" matches Cos 2 at position 1. A miss returns false and leaves the position at 2, where
    // moveLast put it.
    void findFirst_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("found");
        QTest::addColumn<qsizetype>("position");
        QTest::newRow("text, other case") << "Name" << QVariant("SALES") << true << qsizetype(1);
        QTest::newRow("first of equal texts") << "Name" << QVariant("sales") << true << qsizetype(1);
        QTest::newRow("number") << "Cos" << QVariant(3) << true << qsizetype(2);
        QTest::newRow("number as text") << "Cos" << QVariant("2") << true << qsizetype(1);
        QTest::newRow("key") << "ExtNo" << QVariant("202") << true << qsizetype(2);
        QTest::newRow("no match") << "Name" << QVariant("Sale") << false << qsizetype(2);
        QTest::newRow("no number") << "Cos" << QVariant(9) << false << qsizetype(2);
    }
    void findFirst() {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(bool, found);
        QFETCH(qsizetype, position);
        Recordset rs(*db_, QStringLiteral("Ext"));
        rs.moveLast();  // findFirst searches from the top, and a miss stays here
        QCOMPARE(rs.findFirst(field, value), found);
        QCOMPARE(rs.position(), position);
    }

    void updateWritesTheChangedValuesByKey() {
        Recordset rs(*db_, QStringLiteral("Ext"));
        // seekKey moves to the row whose primary key is 201 and reports whether such a row exists.
        QVERIFY(rs.seekKey(QStringLiteral("201")));
        rs.setValue(QStringLiteral("Name"), QStringLiteral("Sales & Co"));
        QCOMPARE(nameInTable(QStringLiteral("201")).toString(), QStringLiteral("Sales"));  // not before update()
        // Only now are the pending changes written, to the row whose key is 201.
        rs.update();

        QCOMPARE(nameInTable(QStringLiteral("201")).toString(), QStringLiteral("Sales & Co"));
        // Row 202, named "sales", is untouched, which shows that the write picked its row by key
        // and not by the old name.
        QCOMPARE(nameInTable(QStringLiteral("202")).toString(), QStringLiteral("sales"));
        QCOMPARE(rs.value(QStringLiteral("Name")).toString(), QStringLiteral("Sales & Co"));
    }

    void updateFindsTheRowWhenTheKeyItselfChanged() {
        Recordset rs(*db_, QStringLiteral("Ext"));
        QVERIFY(rs.seekKey(QStringLiteral("201")));
        // Column 0 is the key ExtNo. The key is changed twice before update, and update still
        // writes to the row loaded as 201, because it finds the row by the key that row had, not
        // by 301 or 401.
        rs.setValue(0, QStringLiteral("301"));
        rs.setValue(QStringLiteral("Cos"), 7);
        rs.setValue(0, QStringLiteral("401"));  // a second change of the key still updates the original row
        rs.update();

        QVERIFY(!nameInTable(QStringLiteral("201")).isValid());
        QVERIFY(!nameInTable(QStringLiteral("301")).isValid());
        QCOMPARE(nameInTable(QStringLiteral("401")).toString(), QStringLiteral("Sales"));
        QCOMPARE(db_->scalar(QStringLiteral("SELECT Cos FROM Ext WHERE ExtNo = '401'")).toInt(), 7);
        // There are still three rows: changing the key moved the row and did not insert a new one.
        QCOMPARE(rowsInTable(), 3);

        // The next edit of the same row goes to its new key.
        rs.setValue(QStringLiteral("Name"), QStringLiteral("Moved"));
        // After the last update the remembered key is 401, so this edit finds the same row under
        // its new key.
        rs.update();
        QCOMPARE(nameInTable(QStringLiteral("401")).toString(), QStringLiteral("Moved"));
    }

    // Changes belong to the row they were made on: moving away and updating
    // another row must never write them, nor that row's values, under the
    // first row's key.
    void changesStayWithTheirRow() {
        Recordset rs(*db_, QStringLiteral("Ext"));
        // On opening, the first row (200) is current, so this edit belongs to that row.
        rs.setValue(QStringLiteral("Name"), QStringLiteral("Not saved"));
        rs.moveNext();
        rs.update();  // this row has no changes
        // Updating 201 did not write the Name edit made on 200, under either key.
        QCOMPARE(nameInTable(QStringLiteral("200")).toString(), QStringLiteral("Reception"));
        QCOMPARE(nameInTable(QStringLiteral("201")).toString(), QStringLiteral("Sales"));

        rs.setValue(0, QStringLiteral("301"));
        // Only the key of the current row changes: 200 keeps its values, and the row formerly 201
        // keeps "Sales" under 301.
        rs.update();
        QCOMPARE(nameInTable(QStringLiteral("200")).toString(), QStringLiteral("Reception"));
        QCOMPARE(nameInTable(QStringLiteral("301")).toString(), QStringLiteral("Sales"));

        rs.moveFirst();
        rs.setValue(QStringLiteral("Name"), QStringLiteral("Not saved either"));
        rs.deleteCurrent();  // row "301" moves up into this position
        // After the delete, 301 is the current row, so this edit and the update below go to that
        // row.
        rs.setValue(QStringLiteral("Cos"), 9);
        rs.update();
        QCOMPARE(db_->scalar(QStringLiteral("SELECT Cos FROM Ext WHERE ExtNo = '301'")).toInt(), 9);
        // Row 200 is gone from the table, leaving 301 and 202.
        QCOMPARE(rowsInTable(), 2);
    }

    void addNewAppendsAndBecomesCurrent() {
        Recordset rs(*db_, QStringLiteral("SELECT * FROM Ext ORDER BY ExtNo"));
        // addNew takes field/value pairs whose names may be in any case, such as "name". A field
        // that is not given, like Cos, reads as null. The row is inserted into the table at once
        // and is appended at position 3, whatever the ORDER BY says.
        rs.addNew({{QStringLiteral("ExtNo"), QStringLiteral("210")}, {QStringLiteral("name"), QStringLiteral("It's new")}});

        QCOMPARE(rs.recordCount(), 4);
        QCOMPARE(rs.position(), 3);
        QCOMPARE(rs.value(QStringLiteral("Name")).toString(), QStringLiteral("It's new"));
        QVERIFY(rs.value(QStringLiteral("Cos")).isNull());
        QCOMPARE(nameInTable(QStringLiteral("210")).toString(), QStringLiteral("It's new"));

        rs.setValue(QStringLiteral("Cos"), 5);
        // Once added, the row can be edited and updated by its key like any row that was loaded.
        rs.update();
        QCOMPARE(db_->scalar(QStringLiteral("SELECT Cos FROM Ext WHERE ExtNo = '210'")).toInt(), 5);

        // Key 200 already exists, so the insert fails and addNew raises; the test only requires
        // the error number to be nonzero.
        QVERIFY(errorNumberOf([&] { rs.addNew({{QStringLiteral("ExtNo"), QStringLiteral("200")}}); }) != 0);
        QCOMPARE(rs.recordCount(), 4);  // a refused row is not added in memory either
        QCOMPARE(rowsInTable(), 4);
    }

    void deleteCurrentRemovesOnlyThatRow() {
        Recordset rs(*db_, QStringLiteral("Ext"));
        QVERIFY(rs.seekKey(QStringLiteral("201")));
        // The delete takes the row out of the table at once as well as out of the recordset, so
        // both counts drop to 2.
        rs.deleteCurrent();

        QCOMPARE(rs.recordCount(), 2);
        QCOMPARE(rowsInTable(), 2);
        QVERIFY(!nameInTable(QStringLiteral("201")).isValid());
        QVERIFY(!rs.seekKey(QStringLiteral("201")));

        // requery reloads from the source, so the count stays at 2 and the position returns to the
        // first row.
        rs.requery();
        QCOMPARE(rs.recordCount(), 2);
        QCOMPARE(rs.position(), 0);
    }
};

QTEST_GUILESS_MAIN(TestRecordset)
#include "tst_recordset.moc"
