/*
 * Tests how core::BlockDefs loads block definitions from a scratch BlockDef table. Each test
 * writes rows whose filters pick one identity and calls loadBlockDef, which returns the number of
 * rows it took. It then reads the entries back through at(), indexed by BlockArrayID. The tests
 * pin down how many value slots an entry gets, that a reload clears them, and that a load finding
 * no rows leaves the table alone. They also check that a bad row raises an error only after the
 * rows before it were stored.
 */
#include "CoreFixtures.h"
#include "core/BlockDefs.h"

#include <QTest>

using namespace wxa;
using core::Identity;
using test::BlockDefTable;
using test::errorNumberOf;

class TestBlockDefs : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnv> env;
    // Reset to an empty table in init, so no entry survives from one test to the next.
    core::BlockDefs blocks;

    std::unique_ptr<Database> meta(const QStringList& rows) {
        return test::metaDatabase(*env, QStringList{BlockDefTable.create()} + rows);
    }

private slots:
    void init() {
        env = std::make_unique<test::TestEnv>();
        blocks = {};
    }

    void storesEveryMember() {
        const Identity pbx{0, 2, 4};
        auto db = meta({BlockDefTable.row(test::filtersOf(pbx),
                                          {{"BlockArrayID", "275"}, {"BlockNo", "-2147483648"}, {"BlockName", "6001"},
                                           {"StoredLocal", "1"}, {"DataItemNo", "3"}, {"DataOffset", "40"},
                                           {"DataSize", "64"}, {"TotalItems", "8"}, {"ItemDataSize", "6"},
                                           {"SubItemNo", "2"}, {"RecordFormatDfn", "'B8,W16;B4'"},
                                           {"DBOffsetType", "5"}, {"RightToLeft", "1"}, {"ReadBeforeWrite", "1"}})});
        blocks.at(275).transferred = true;

        QCOMPARE(blocks.loadBlockDef(*db, pbx), 1);

        const core::BlockDefEntry& e = blocks.at(275);
        QCOMPARE(e.transferred, true);  // the codec's flag, not the loader's
        // The smallest qint32 value still loads. BlockName is different: there, 32768 is one past
        // the qint16 range and raises an overflow.
        QCOMPARE(e.blockNo, qint32(-2147483648LL));
        QCOMPARE(e.blockName, qint16(6001));
        QCOMPARE(e.storedLocal, true);
        QCOMPARE(e.dataItemNo, 3);
        QCOMPARE(e.dataOffset, 40);
        QCOMPARE(e.dataSize, 64);
        QCOMPARE(e.totalItems, 8);
        QCOMPARE(e.itemDataSize, 6);
        QCOMPARE(e.subItemNo, 2);
        QCOMPARE(e.recordFormatDfn, QString("B8,W16;B4"));
        QCOMPARE(e.dbOffsetType, quint8(5));
        QCOMPARE(e.rightToLeft, true);
        QCOMPARE(e.readBeforeWrite, true);
        // TotalItems 8 times SubItemNo 2 gives 16 value slots.
        QCOMPARE(e.values.size(), 16);
    }

    void itemCount_data() {
        QTest::addColumn<bool>("storedLocal");
        QTest::addColumn<int>("system");
        QTest::addColumn<int>("totalItems");
        QTest::addColumn<int>("values");
        // The values count is totalItems times SubItemNo 3. totalItems doubles from 16 to 32 only
        // for a locally stored block on system 4.
        QTest::newRow("each cabinet's copy on master plus slave") << true << 4 << 32 << 96;
        QTest::newRow("each cabinet's copy on master alone") << true << 2 << 16 << 48;
        QTest::newRow("one shared copy on master plus slave") << false << 4 << 16 << 48;
    }
    void itemCount() {
        QFETCH(bool, storedLocal);
        QFETCH(int, system);
        QFETCH(int, totalItems);
        QFETCH(int, values);
        const Identity pbx{0, system, 0};
        auto db = meta({BlockDefTable.row(test::filtersOf(pbx), {{"BlockArrayID", "12"},
                                                                 {"StoredLocal", storedLocal ? "1" : "0"},
                                                                 {"TotalItems", "16"},
                                                                 {"SubItemNo", "3"}})});

        blocks.loadBlockDef(*db, pbx);

        QCOMPARE(blocks.at(12).totalItems, totalItems);
        QCOMPARE(blocks.at(12).values.size(), values);
        // New slots start as empty strings.
        QVERIFY(blocks.at(12).values.back().isEmpty());
    }

    void reloadEmptiesTheValues() {
        const Identity pbx{0, 2, 0};
        auto db = meta({BlockDefTable.row(test::filtersOf(pbx), {{"BlockArrayID", "7"}, {"SubItemNo", "2"}})});
        blocks.loadBlockDef(*db, pbx);
        blocks.at(7).values[0] = QStringLiteral("12");
        blocks.at(7).values[31] = QStringLiteral("99");

        // Loading again resets the values to 32 empty slots, 16 items times SubItemNo 2, and drops
        // what was written.
        blocks.loadBlockDef(*db, pbx);

        QCOMPARE(blocks.at(7).values, QVector<QString>(32));
    }

    void pbxWithoutRowsKeepsTheTable() {
        const Identity known{0, 2, 0};
        auto db = meta({BlockDefTable.row(test::filtersOf(known), {{"BlockArrayID", "7"}, {"BlockNo", "31"}})});
        blocks.loadBlockDef(*db, known);
        blocks.at(7).values[0] = QStringLiteral("12");

        // No row matches this identity, so the load returns 0 and keeps both the entry and the
        // value stored earlier.
        QCOMPARE(blocks.loadBlockDef(*db, Identity{3, 1, 2}), 0);

        QCOMPARE(blocks.at(7).blockNo, 31);
        QCOMPARE(blocks.at(7).values[0], QString("12"));
    }

    void faultyRowStopsTheLoad_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("error");
        QTest::newRow("BlockArrayID 276") << "BlockArrayID" << "276" << err::SubscriptOutOfRange;
        QTest::newRow("SubItemNo 0") << "SubItemNo" << "0" << err::SubscriptOutOfRange;
        QTest::newRow("TotalItems 0") << "TotalItems" << "0" << err::SubscriptOutOfRange;
        QTest::newRow("BlockName 32768") << "BlockName" << "32768" << err::Overflow;
        QTest::newRow("DBOffsetType 256") << "DBOffsetType" << "256" << err::Overflow;
        QTest::newRow("NULL RecordFormatDfn") << "RecordFormatDfn" << "NULL" << err::InvalidUseOfNull;
    }
    void faultyRowStopsTheLoad() {
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(int, error);
        const QString all = test::allFiltersOn();
        // The faulty row defaults to entry 200, so only the named column is wrong. The
        // BlockArrayID row replaces 200 with 276, one past the last entry that at() accepts.
        QMap<QString, QString> faulty{{"BlockArrayID", "200"}};
        faulty[column] = value;
        auto db = meta({BlockDefTable.row(all, {{"BlockArrayID", "3"}, {"BlockNo", "33"}}), BlockDefTable.row(all, faulty)});

        QCOMPARE(errorNumberOf([&] { blocks.loadBlockDef(*db, Identity{0, 2, 0}); }), error);

        // The error does not undo the row loaded before it: entry 3 keeps BlockNo 33 and its 16
        // slots.
        QCOMPARE(blocks.at(3).blockNo, 33);
        QCOMPARE(blocks.at(3).values.size(), 16);
    }

    void entryOutsideTheTableRaises() {
        // An index just outside the table on either side raises; 275, used above, is the highest
        // that loads.
        QCOMPARE(errorNumberOf([&] { blocks.at(276); }), err::SubscriptOutOfRange);
        QCOMPARE(errorNumberOf([&] { blocks.at(-1); }), err::SubscriptOutOfRange);
    }
};

QTEST_MAIN(TestBlockDefs)
#include "tst_blockdefs.moc"
