/*
 * Tests the key-word converters. rawDataToButton decodes each two-byte key word of a key block
 * into text, and buttonToRawData encodes text back. Both directions read or write one-touch
 * numbers in a shared store, the values of block 195 in a fresh BlockDefs built before each test.
 * Decode rows cover each key kind, block 78 against block 80 and the pre-read mode, and encode
 * rows round-trip through the decoder. Further cases check refused texts and their error
 * description, the reuse of one-touch locations against a pre-read copy, a full store half and a
 * location beyond the store.
 */
#include "BlockFixtures.h"
#include "TestEnv.h"
#include "blocks/KeyWords.h"

#include <QTest>

using namespace wxa;
using namespace wxa::blocks;
using test::hex;
using test::hexOf;

class TestKeyWords : public QObject {
    Q_OBJECT

    std::unique_ptr<core::BlockDefs> blocks;

    // The one-touch number store shared by every key block; init sizes it to 1600 entries, two
    // halves of 800.
    QVector<QString>& store() { return blocks->at(195).values; }

    // A key block of BlockNo 78 with one key per item; its items from
    // DataItemNo 8 on file their numbers from store entry 800.
    core::BlockDefEntry keyBlock(int items, int dataItemNo = 0, int blockNo = 78) {
        // One word and one value per item, so item i is key i and uses bytes 2i and 2i+1 of the
        // image.
        core::BlockDefEntry b = test::blockOf(QString(), test::BlockShape{items, 1, 1, false, blockNo});
        // The one-touch rows with DataItemNo 0 and 8 decode the same word yet read entries 261 and
        // 1061, one in each store half.
        b.dataItemNo = dataItemNo;
        return b;
    }

    QString decoded(const core::BlockDefEntry& b, const QByteArray& words, bool preRead = false) {
        // Always passes block array ID 78 whatever the entry's BlockNo, so the block 80 rows
        // differ from the others only in the entry's blockNo.
        return test::joined(rawDataToButton(78, b, words, *blocks, 2, preRead));
    }

private slots:
    // QTest calls init before every test function, so a store edit made by one test never reaches
    // another.
    void init() {
        blocks = std::make_unique<core::BlockDefs>();
        blocks->at(195).values = QVector<QString>(1600);
        blocks->at(207).values = QVector<QString>(800);
        // Entries 261 and 261+800 hold different numbers so that the decode rows show which half a
        // one-touch key read from.
        store()[261] = QStringLiteral("555");
        store()[1061] = QStringLiteral("777");
    }

    void decode_data() {
        QTest::addColumn<QByteArray>("word");
        QTest::addColumn<int>("blockNo");
        QTest::addColumn<int>("dataItemNo");
        QTest::addColumn<bool>("preRead");
        QTest::addColumn<QString>("text");
        QTest::newRow("no function") << hex("0B FF") << 78 << 0 << false << "99";
        // Block 80 decodes without the two-digit kind prefix, and a key with no function decodes
        // there to empty text rather than 99.
        QTest::newRow("no function in block 80") << hex("0B FF") << 80 << 0 << false << "";
        QTest::newRow("one-touch, first half") << hex("09 05") << 78 << 0 << false << "02555";
        QTest::newRow("one-touch, second half") << hex("09 05") << 78 << 8 << false << "02777";
        // In pre-read mode the one-touch key shows its store location 261 in place of the number
        // stored there.
        QTest::newRow("one-touch pre-read gives the location") << hex("09 05") << 78 << 0 << true << "02261";
        QTest::newRow("one-touch in block 80") << hex("09 05") << 80 << 0 << false << "555";
        QTest::newRow("block 80 pre-read keeps the kind") << hex("09 05") << 80 << 0 << true << "02261";
        QTest::newRow("line and ring") << hex("03 04") << 78 << 0 << false << "00055";
        QTest::newRow("position") << hex("07 0C") << 78 << 0 << false << "01E12";
        QTest::newRow("digit and ring") << hex("1E 7A") << 78 << 0 << false << "0732";
        QTest::newRow("ring digit") << hex("22 BF") << 78 << 0 << false << "083";
        QTest::newRow("hunting group") << hex("33 E4") << 78 << 0 << false << "125";
        QTest::newRow("phantom and ring flag") << hex("51 07") << 78 << 0 << false << "200071";
        QTest::newRow("kind 23 function") << hex("5F E5") << 78 << 0 << false << "2305";
        QTest::newRow("kind 23 with group") << hex("5D 6A") << 78 << 0 << false << "231012";
        QTest::newRow("kind 23 with number") << hex("5F EB") << 78 << 0 << false << "231132";
        QTest::newRow("kind without parameter") << hex("0F FF") << 78 << 0 << false << "03";
        // A word of an unknown kind is kept as 99, a tilde and the hex word, and the encode rows
        // show it is written back unchanged.
        QTest::newRow("unknown kind kept") << hex("A0 00") << 78 << 0 << false << "99~A000";
        QTest::newRow("unknown kind-23 function kept") << hex("5F EC") << 78 << 0 << false << "99~5FEC";
        QTest::newRow("unknown kind in block 80") << hex("A0 00") << 80 << 0 << false << "~A000";
    }
    void decode() {
        QFETCH(QByteArray, word);
        QFETCH(int, blockNo);
        QFETCH(int, dataItemNo);
        QFETCH(bool, preRead);
        QTEST(decoded(keyBlock(1, dataItemNo, blockNo), word, preRead), "text");
    }

    // Written in a whole-site write (no pre-read copy), then read back.
    void encode_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("readBack");
        QTest::newRow("no function") << "99" << 1 << "0B FF" << "99";
        // Empty text and a one-touch kind without digits both write the no-function word 0B FF and
        // read back as 99.
        QTest::newRow("empty") << "" << 1 << "0B FF" << "99";
        QTest::newRow("one-touch without digits") << "02" << 1 << "0B FF" << "99";
        QTest::newRow("first one-touch takes location 0") << "0216" << 1 << "08 00" << "0216";
        QTest::newRow("line and ring") << "00055" << 1 << "03 04" << "00055";
        QTest::newRow("position") << "01E12" << 1 << "07 0C" << "01E12";
        QTest::newRow("digit and ring") << "0732" << 1 << "1E 7A" << "0732";
        QTest::newRow("ring digit") << "083" << 1 << "22 BF" << "083";
        QTest::newRow("hunting group") << "125" << 1 << "33 E4" << "125";
        QTest::newRow("phantom and ring flag") << "200071" << 1 << "51 07" << "200071";
        QTest::newRow("kind 23 function") << "2305" << 1 << "5F E5" << "2305";
        QTest::newRow("kind 23 with group") << "231012" << 1 << "5D 6A" << "231012";
        // With version 0 a kind-23 text is written as no function, so it reads back as 99.
        QTest::newRow("kind 23 on version 0") << "2305" << 0 << "0B FF" << "99";
        QTest::newRow("kind without parameter") << "03" << 1 << "0F FF" << "03";
        QTest::newRow("unknown word unchanged") << "99~A000" << 1 << "A0 00" << "99~A000";
    }
    void encode() {
        QFETCH(QString, text);
        QFETCH(int, version);
        core::BlockDefEntry b = keyBlock(1);
        b.values = {text};
        const QByteArray word = buttonToRawData(78, b, *blocks, KeyWriteContext{2, version, nullptr});
        QTEST(hexOf(word), "word");
        // Decoding the written word must give readBack, which differs from text only in the rows
        // where text writes the no-function word.
        QTEST(decoded(b, word), "readBack");
    }

    void refusedKeys_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("kind 24") << "24007";
        QTest::newRow("kind 23 function 12") << "2312";
        QTest::newRow("line 0") << "00005";
        QTest::newRow("hunting group 0") << "120";
        QTest::newRow("hunting group 33") << "1233";
        QTest::newRow("ring digit 9") << "0739";
        QTest::newRow("no kind digits") << "A1";
        QTest::newRow("no function with a parameter") << "99x";
        QTest::newRow("kept word not hexadecimal") << "99~ZZZZ";
    }
    void refusedKeys() {
        QFETCH(QString, text);
        core::BlockDefEntry b = keyBlock(1);
        b.values = {text};
        const Error e = test::errorOf([&] { buttonToRawData(78, b, *blocks, KeyWriteContext{2, 1, nullptr}); });
        // Only the description is checked: each refusal must name the block array ID, the BlockNo,
        // the item and the key, whatever its error number.
        QVERIFY2(e.description().startsWith(QStringLiteral("BlockArrayID 78 (BlockNo 78), item 0, key 0: ")), qPrintable(e.description()));
    }

    // Against the pre-read copy: a key that stays a one-touch key keeps its
    // location, one that stops being one frees it for a later key; kinds 19
    // and 22 free and pass on their locations as kind 2 does.
    void oneTouchLocations_data() {
        QTest::addColumn<QString>("before");  // pre-read texts of keys 0 and 1
        QTest::addColumn<QString>("after");   // new texts of keys 0 and 1
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("entry5");
        QTest::newRow("kept location, new number") << "02005|99" << "0216|99" << "08 05 0B FF" << "16";
        QTest::newRow("freed location taken by a later key") << "02005|99" << "03|0277" << "0F FF 08 05" << "77";
        QTest::newRow("kind 19 frees its location") << "19005|99" << "03|99" << "0F FF 0B FF" << "";
        QTest::newRow("kind 22 keeps its location") << "22005|99" << "2288|99" << "58 05 0B FF" << "88";
    }
    void oneTouchLocations() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        // Store entries 0 to 5 get known texts so that the test can see entry 5 change while entry
        // 4 stays.
        for (int e = 0; e <= 5; ++e) store()[e] = QStringLiteral("old%1").arg(e);
        core::BlockDefEntry b = keyBlock(2);
        b.values = test::valuesOf(after);
        // The pre-read text 02005 carries location 5, the location every row either keeps, frees
        // or passes on.
        const QVector<QString> preRead = test::valuesOf(before);
        QTEST(hexOf(buttonToRawData(78, b, *blocks, KeyWriteContext{2, 1, &preRead})), "words");
        // entry5 is the number written at location 5, or empty when the key freed it and no later
        // key took it.
        QTEST(store()[5], "entry5");
        QCOMPARE(store()[4], QString("old4"));
    }

    // A new one-touch number for a full store half is refused, and no store
    // entry changes, not even the one an earlier key freed.
    void fullStoreIsRefusedBeforeWriting() {
        // Fills every entry of the upper half, 800 to 1599, so item 8 finds no free location
        // there.
        for (int e = 800; e < 1600; ++e) store()[e] = QStringLiteral("n%1").arg(e);
        store()[5] = QStringLiteral("five");
        core::BlockDefEntry b = keyBlock(9);
        b.values = QVector<QString>(9, QStringLiteral("99"));
        b.values[0] = QStringLiteral("03");
        // Key 0 of item 0 stops being a one-touch key and frees location 5 in the lower half,
        // while item 8 asks for a new number in the full upper half.
        b.values[8] = QStringLiteral("0212");
        QVector<QString> preRead(9, QStringLiteral("99"));
        preRead[0] = QStringLiteral("02005");
        // Copy of the store taken before the write, used to show that the refusal leaves every
        // entry as it was.
        const QVector<QString> stores = store();
        const Error e = test::errorOf([&] { buttonToRawData(78, b, *blocks, KeyWriteContext{2, 1, &preRead}); });
        QCOMPARE(e.number(), err::Overflow);
        QVERIFY2(e.description().startsWith(QStringLiteral("BlockArrayID 78 (BlockNo 78), item 8, key 0: ")), qPrintable(e.description()));
        QCOMPARE(store(), stores);
    }

    // A location the PBX sent beyond its store half is an error naming the
    // key, not a read outside the store.
    void locationOutsideTheStore() {
        // The error must name location 800, one past the last entry of an 800-entry half, and the
        // key that held it.
        const Error e = test::errorOf([&] { decoded(keyBlock(1), hex("0B 20")); });
        QCOMPARE(e.number(), err::SubscriptOutOfRange);
        QVERIFY2(e.description().startsWith(QStringLiteral("BlockArrayID 78 (BlockNo 78), item 0, key 0: ")) &&
                     e.description().contains(QStringLiteral("location 800 outside")),
                 qPrintable(e.description()));
        // A two-item block given the bytes of a single word also reports err::SubscriptOutOfRange.
        QCOMPARE(test::errorNumberOf([&] { decoded(keyBlock(2), hex("0B FF")); }), err::SubscriptOutOfRange);
    }
};

QTEST_GUILESS_MAIN(TestKeyWords)
#include "tst_keywords.moc"
