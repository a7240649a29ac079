/*
 * Checks the contract that KeyedCollection keeps, as these tests rely on it. Keys match whatever
 * their letter case, non-ASCII letters included, yet keep the spelling they were added with.
 * Iteration and at() follow insertion order, and a removal does not disturb that order. A
 * duplicate key is refused without any change: tryAdd returns false and add raises DuplicateKey. A
 * missing key makes item() raise InvalidArgument, while find() returns null. Each slot builds its
 * own collection, so no state passes from one slot to the next.
 */
#include "platform/Error.h"
#include "platform/KeyedCollection.h"
#include "support/TestEnv.h"

#include <QTest>

using wxa::KeyedCollection;
using wxa::test::errorNumberOf;

namespace {

// Iteration yields key/value pairs in insertion order, so this list is how the tests observe that
// order.
QStringList keysOf(const KeyedCollection<int>& c) {
    QStringList keys;
    for (const auto& [key, value] : c) keys.append(key);
    return keys;
}

}  // namespace

class TestKeyedCollection : public QObject {
    Q_OBJECT

private slots:
    void keysIgnoreLetterCase_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("asked");
        QTest::newRow("upper for lower") << "cos" << "COS";
        QTest::newRow("mixed") << "ExtNo" << "eXTnO";
        QTest::newRow("non-ASCII") << QStringLiteral("Ärger") << QStringLiteral("äRGER");
    }
    void keysIgnoreLetterCase() {
        QFETCH(QString, stored);
        QFETCH(QString, asked);
        KeyedCollection<int> c;
        c.add(stored, 7);

        QVERIFY(c.contains(asked));
        QVERIFY(c.find(asked));
        QCOMPARE(*c.find(asked), 7);
        QCOMPARE(c.item(asked), 7);
        // A different spelling of a stored key counts as a duplicate, so tryAdd refuses it and
        // returns false.
        QVERIFY(!c.tryAdd(asked, 8));
        QCOMPARE(c.at(0).first, stored);  // the key keeps the spelling it was added with
        QVERIFY(c.remove(asked));
        QVERIFY(c.isEmpty());
    }

    void insertionOrderIsKeptAcrossRemove() {
        KeyedCollection<int> c;
        // Each value is the character code of its key's letter (for example, "d" gets 100), so the
        // later item() checks prove that every key still reaches its own value after a removal
        // shifts the positions.
        for (const char* k : {"d", "b", "e", "a", "c"}) c.add(QLatin1String(k), k[0]);
        QCOMPARE(keysOf(c), QStringList({"d", "b", "e", "a", "c"}));

        QVERIFY(c.remove(QStringLiteral("B")));
        // The lower-case remove finds nothing, because "B" already removed that key; remove
        // reports whether it took anything out.
        QVERIFY(!c.remove(QStringLiteral("b")));
        QCOMPARE(keysOf(c), QStringList({"d", "e", "a", "c"}));

        // Every key still finds its own item after the positions shifted.
        for (const char* k : {"d", "e", "a", "c"}) QCOMPARE(c.item(QLatin1String(k)), int(k[0]));

        // A key that is removed and then added again goes to the end, not back to its old
        // position.
        c.add(QStringLiteral("b"), 'b');
        QCOMPARE(keysOf(c), QStringList({"d", "e", "a", "c", "b"}));
        QCOMPARE(c.at(4).second, int('b'));
        QCOMPARE(c.count(), 5);
    }

    void duplicateKeyChangesNothing() {
        KeyedCollection<int> c;
        c.add(QStringLiteral("One"), 1);
        c.add(QStringLiteral("Two"), 2);

        QVERIFY(!c.tryAdd(QStringLiteral("ONE"), 100));
        // Unlike tryAdd, add raises on a duplicate. errorNumberOf runs the lambda and gives the
        // number of the error it raised.
        QCOMPARE(errorNumberOf([&] { c.add(QStringLiteral("two"), 200); }), wxa::err::DuplicateKey);

        QCOMPARE(keysOf(c), QStringList({"One", "Two"}));
        QCOMPARE(c.item(QStringLiteral("one")), 1);
        QCOMPARE(c.item(QStringLiteral("two")), 2);
    }

    void missingKey() {
        KeyedCollection<int> c;
        c.add(QStringLiteral("Present"), 1);
        const KeyedCollection<int>& constC = c;

        // On a missing key, item() raises, while both the non-const and the const overload of
        // find() return null.
        QCOMPARE(errorNumberOf([&] { c.item(QStringLiteral("Absent")); }), wxa::err::InvalidArgument);
        QCOMPARE(c.find(QStringLiteral("Absent")), nullptr);
        QCOMPARE(constC.find(QStringLiteral("Absent")), nullptr);
        QVERIFY(!c.contains(QStringLiteral("Absent")));
    }

    void findGivesAWritableItem() {
        KeyedCollection<QString> c;
        // find() returns a pointer into the stored item, so a write through it changes the
        // collection; the lookup with "K" shows that find ignores case here too.
        c.add(QStringLiteral("k"), QStringLiteral("before"));
        *c.find(QStringLiteral("K")) = QStringLiteral("after");
        QCOMPARE(c.item(QStringLiteral("k")), QStringLiteral("after"));
    }
};

QTEST_GUILESS_MAIN(TestKeyedCollection)
#include "tst_keyedcollection.moc"
