/*
 * Checks core::ValueLists, which turns list strings such as "0=No,1=Yes" into numbered lists of
 * entries, each entry kept in four collections keyed by position, value and text. parseListString
 * parses one string into a chosen list and consumes the string as it goes. prepareListCollection
 * builds every list from a language table and logs the lists that fail. listTextToValue and
 * listTextToValueByPar map a displayed text back to its stored value through a field's list
 * number. The last test covers the free function checkColumnTypeCount, which returns a warning
 * number for card-type mixes it rejects.
 */
#include "CoreFixtures.h"
#include "core/Session.h"
#include "core/ValueLists.h"

#include <QTest>

using namespace wxa;
using core::CardSlot;
using core::ValueList;
using test::errorNumberOf;

namespace {

// The entries of a list in position order as "value=text", after checking
// that its four collections agree with each other.
QStringList entriesOf(const ValueList& list) {
    QStringList out;
    // Any count mismatch returns a one-line marker instead of entries, so the caller's QCOMPARE
    // fails and shows the reason.
    if (list.textByPos.count() != list.entryCount || list.valueByPos.count() != list.entryCount ||
        list.posByValue.count() != list.entryCount || list.posByText.count() != list.entryCount)
        return {QStringLiteral("collections disagree on the entry count")};
    // Positions are 1-based and used as string keys "1", "2" and so on.
    for (int p = 1; p <= list.entryCount; ++p) {
        const QString pos = QString::number(p);
        const QString text = list.textByPos.item(pos);
        const qint64 value = list.valueByPos.item(pos);
        // Both reverse maps must point back to this position. For "0=No" at position 1,
        // posByValue["0"] and posByText["No"] must both be "1".
        if (list.posByValue.item(QString::number(value)) != pos || list.posByText.item(text) != pos)
            return {QStringLiteral("reverse lookups disagree at position %1").arg(p)};
        out << QString::number(value) + QLatin1Char('=') + text;
    }
    return out;
}

// A language table of the 155 list strings, all empty but the given ones.
QVector<QString> listStrings(const QMap<int, QString>& lists) {
    // Indexed directly by list number, so the key 155 used below needs ValueListCount to be above
    // 155.
    QVector<QString> texts(core::ValueListCount);
    for (auto it = lists.cbegin(); it != lists.cend(); ++it) texts[it.key()] = it.value();
    return texts;
}

}  // namespace

class TestValueLists : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnv> env;
    std::unique_ptr<core::Session> s;

    void buildLists(const QMap<int, QString>& lists) {
        s->lang.setTexts(listStrings(lists));
        // Rebuilds the lists from the language texts just set; any list that fails goes to the
        // session log.
        s->valueLists.prepareListCollection(s->lang, s->log);
    }

    // Field 7 shows list 1, field 8 has no list, field 9 names a list that
    // does not exist; the columns EXTTYP and EXTNAM are fields 7 and 8.
    void listFields() {
        s->fieldDefs.at(7).listItem = 1;
        s->fieldDefs.at(8).listItem = 0;
        s->fieldDefs.at(9).listItem = 200;
        s->lookups.parIdCol.add(QStringLiteral("EXTTYP"), 7);
        s->lookups.parIdCol.add(QStringLiteral("EXTNAM"), 8);
        buildLists({{1, QStringLiteral("0=No,1=Yes,-3=Minus")}});
    }

private slots:
    void init() {
        env = std::make_unique<test::TestEnv>();
        s = env->session();
    }

    // Each row gives a string and the entries expected at positions 1, 2 and so on of list 4. "
    // 12abc=X" keeps the leading number 12, and "abc=Y" has none, so it gives 0. Halves round to
    // the even integer: 0.5 gives 0, 1.5 gives 2 and -2.5 gives -2, while 2.6 gives 3.
    void parse_data() {
        QTest::addColumn<QString>("listString");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("empty string") << "" << QStringList();
        QTest::newRow("spaces and commas only") << "  , ,,  , " << QStringList();
        QTest::newRow("positions follow the string") << "5=Five,0=Zero" << QStringList{"5=Five", "0=Zero"};
        QTest::newRow("trailing comma") << "0=No,1=Yes," << QStringList{"0=No", "1=Yes"};
        QTest::newRow("blanks: before a comma kept, after it and at the ends dropped")
            << "  0=No ,  1= Yes  " << QStringList{"0=No ", "1= Yes"};
        QTest::newRow("two equals split at the first") << "1=a=b,2=c" << QStringList{"1=a=b", "2=c"};
        QTest::newRow("leading equals stores 0") << "=None,1=One" << QStringList{"0=None", "1=One"};
        QTest::newRow("entries without equals take no position")
            << "junk,5=Five,,7=Seven" << QStringList{"5=Five", "7=Seven"};
        QTest::newRow("value read from the start of the entry")
            << " 12abc=X,abc=Y, -4=Z" << QStringList{"12=X", "0=Y", "-4=Z"};
        QTest::newRow("halves round to even")
            << "0.5=A,1.5=B,3.5=C,-2.5=D,2.6=E" << QStringList{"0=A", "2=B", "4=C", "-2=D", "3=E"};
        // In each text, the characters at 1-based positions 2 and 6, hyphens here, become equals
        // signs, so "C-A/D-B" reads "C=A/D=B". The single-entry row after it keeps the same text
        // unchanged.
        QTest::newRow("pair list rewrites characters 2 and 6 of every text")
            << "0=C-A/D-B,1=E-F/G-H,2=K-L/M-N more" << QStringList{"0=C=A/D=B", "1=E=F/G=H", "2=K=L/M=N more"};
        QTest::newRow("hyphens stay outside a pair list") << "1=C-A/D-B" << QStringList{"1=C-A/D-B"};
    }
    void parse() {
        QFETCH(QString, listString);
        QFETCH(QStringList, entries);
        QString str = listString;

        s->valueLists.parseListString(str, 4);

        QCOMPARE(entriesOf(s->valueLists.list(4)), entries);
        // A successful parse consumes the whole string it is given.
        QVERIFY(str.isEmpty());
    }

    // A repeated value or text raises DuplicateKey and keeps the entries before the repeat. The
    // string is left holding what follows the failing entry: "1=A,2=B,2=C,4=D" keeps 1=A and 2=B
    // and leaves "4=D". In the last row, 2.4 rounds to 2 and repeats "2=A", leaving nothing.
    void repeatedEntryFails_data() {
        QTest::addColumn<QString>("listString");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QString>("rest");
        QTest::newRow("repeated text, case ignored") << "1=Yes,2=yes,3=Maybe" << QStringList{"1=Yes"} << "3=Maybe";
        QTest::newRow("repeated value") << "1=A,2=B,2=C,4=D" << QStringList{"1=A", "2=B"} << "4=D";
        QTest::newRow("repeated value after rounding") << "2=A,2.4=B" << QStringList{"2=A"} << "";
    }
    void repeatedEntryFails() {
        QFETCH(QString, listString);
        QFETCH(QStringList, kept);
        QFETCH(QString, rest);
        QString str = listString;

        QCOMPARE(errorNumberOf([&] { s->valueLists.parseListString(str, 9); }), err::DuplicateKey);

        QCOMPARE(entriesOf(s->valueLists.list(9)), kept);
        QCOMPARE(str, rest);
    }

    void listNumberOutsideTheArrayRaises() {
        QString str = QStringLiteral("1=A");
        // Valid list numbers run from 0 to 155: 156 and -1 raise SubscriptOutOfRange, while list 0
        // can be read and has no entries.
        QCOMPARE(errorNumberOf([&] { s->valueLists.parseListString(str, 156); }), err::SubscriptOutOfRange);
        QCOMPARE(errorNumberOf([&] { s->valueLists.list(-1); }), err::SubscriptOutOfRange);
        QCOMPARE(errorNumberOf([&] { s->valueLists.list(156); }), err::SubscriptOutOfRange);
        QCOMPARE(s->valueLists.list(0).entryCount, 0);
    }

    // List 2 fails on a repeated value and list 4 on a text repeated in another case. Each keeps
    // the entries before the repeat, and the lists after them still build.
    void brokenListIsLoggedAndLaterListsBuilt() {
        buildLists({{1, QStringLiteral("0=No,1=Yes")},
                    {2, QStringLiteral("1=A,1=B,3=C")},
                    {3, QStringLiteral("0=X")},
                    {4, QStringLiteral("1=P,2=p")},
                    {155, QStringLiteral("9=Last")}});

        QCOMPARE(entriesOf(s->valueLists.list(1)), QStringList({"0=No", "1=Yes"}));
        QCOMPARE(entriesOf(s->valueLists.list(2)), QStringList({"1=A"}));
        QCOMPARE(entriesOf(s->valueLists.list(3)), QStringList({"0=X"}));
        QCOMPARE(entriesOf(s->valueLists.list(4)), QStringList({"1=P"}));
        QCOMPARE(entriesOf(s->valueLists.list(155)), QStringList({"9=Last"}));

        // Each failure writes one CRLF-ended log line with code 457, ending in the unparsed rest:
        // "3=C" for list 2 and nothing for list 4. Only one prompt is shown for both failures.
        const QStringList lines = test::errorLogText(*env).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].contains(QLatin1String("Error Code: 457 ")));
        QVERIFY(lines[0].endsWith(QLatin1String("Form/Module: PrepareListCollection - Wrong string: 3=C")));
        QVERIFY(lines[1].endsWith(QLatin1String("Form/Module: PrepareListCollection - Wrong string: ")));
        QCOMPARE(env->prompts.shownIds(), QList<QList<int>>({{2863, 2860, 2861, 2862}}));
    }

    void tableWithoutTheListStringsIsLoggedOnce() {
        QString earlier = QStringLiteral("7=Kept");
        // List 100 is filled first to show that a language table too short to reach it leaves the
        // list as it was.
        s->valueLists.parseListString(earlier, 100);
        // Only three texts: index 0 is empty, and lists 1 and 2 are given.
        s->lang.setTexts({QString(), QStringLiteral("0=No,1=Yes"), QStringLiteral("1=A")});

        s->valueLists.prepareListCollection(s->lang, s->log);

        QCOMPARE(entriesOf(s->valueLists.list(2)), QStringList({"1=A"}));
        QCOMPARE(entriesOf(s->valueLists.list(100)), QStringList({"7=Kept"}));
        const QStringList lines = test::errorLogText(*env).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1);
        // The short table yields one log line with code 9 and one prompt, not one for each list it
        // lacks.
        QVERIFY(lines[0].contains(QLatin1String("Error Code: 9 ")));
        QCOMPARE(env->prompts.shown.size(), 1);
    }

    void rebuildReplacesTheTexts() {
        // A change of language: the lists take the new texts, the old ones are gone.
        listFields();
        buildLists({{1, QStringLiteral("0=Nein,1=Ja")}});

        QCOMPARE(entriesOf(s->valueLists.list(1)), QStringList({"0=Nein", "1=Ja"}));
        // EXTTYP maps to field 7, whose list 1 now holds only the new texts, so "Ja" gives "1"
        // while the old "Yes" and "Minus" give an empty string.
        QCOMPARE(s->valueLists.listTextToValue(s->fieldDefs, s->lookups, "EXTTYP", "Ja"), QString("1"));
        QCOMPARE(s->valueLists.listTextToValue(s->fieldDefs, s->lookups, "EXTTYP", "Yes"), QString());
        QCOMPARE(s->valueLists.listTextToValue(s->fieldDefs, s->lookups, "EXTTYP", "Minus"), QString());
    }

    // The result is the value as a string. It is empty when the text is not in the list, when the
    // field has no list, or when the column has no parIdCol entry (EXTNUM is never added); none of
    // these raises an error.
    void listTextToValue_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("value");
        QTest::newRow("text in the list") << "EXTTYP" << "Yes" << "1";
        QTest::newRow("letter case ignored") << "exttyp" << "yES" << "1";
        QTest::newRow("negative value") << "EXTTYP" << "Minus" << "-3";
        QTest::newRow("text not in the list") << "EXTTYP" << "Maybe" << "";
        QTest::newRow("field without a list") << "EXTNAM" << "Yes" << "";
        QTest::newRow("column without a field") << "EXTNUM" << "Yes" << "";
    }
    void listTextToValue() {
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(QString, value);
        listFields();
        QCOMPARE(s->valueLists.listTextToValue(s->fieldDefs, s->lookups, column, text), value);
    }

    // On a hit, text is replaced by its value and the call returns true. On every miss it stays as
    // given, including list 200 beyond the array and field 761 beyond the field table.
    void listTextToValueByPar_data() {
        QTest::addColumn<int>("parIndex");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("after");
        QTest::newRow("text in the list") << 7 << "No" << true << "0";
        QTest::newRow("text not in the list") << 7 << "Maybe" << false << "Maybe";
        QTest::newRow("field without a list") << 8 << "Yes" << false << "Yes";
        QTest::newRow("list number outside the array") << 9 << "Yes" << false << "Yes";
        QTest::newRow("field number outside the table") << 761 << "Yes" << false << "Yes";
    }
    void listTextToValueByPar() {
        QFETCH(int, parIndex);
        QFETCH(QString, text);
        QFETCH(bool, found);
        QFETCH(QString, after);
        listFields();

        QCOMPARE(s->valueLists.listTextToValueByPar(s->fieldDefs, parIndex, text), found);
        QCOMPARE(text, after);
        // None of these cases shows a prompt.
        QVERIFY(env->prompts.shown.isEmpty());
    }

    // Each row lists one stored card type per slot, in slot order. For example, types 3 and 7
    // together warn on system 1 but not on system 2, and a 2 in the first slot stops counting the
    // same way from country 3 on.
    void checkColumnTypeCount_data() {
        QTest::addColumn<QStringList>("values");  // one stored card type per row
        QTest::addColumn<QString>("lastField");
        QTest::addColumn<int>("system");
        QTest::addColumn<int>("country");
        QTest::addColumn<int>("warning");  // 0: the cards may be saved
        QTest::newRow("system 1: group A and group B") << QStringList{"3", "7"} << "EXCT02" << 1 << 0 << 2852;
        QTest::newRow("system 2: group A and group B") << QStringList{"3", "7"} << "EXCT02" << 2 << 0 << 0;
        QTest::newRow("system 2: two of group A") << QStringList{"3", "8"} << "EXCT02" << 2 << 0 << 2852;
        QTest::newRow("system 2: two of group B") << QStringList{"7", "7", ""} << "EXCT03" << 2 << 0 << 2852;
        QTest::newRow("2 in row 0 counts in the total") << QStringList{"2", "7"} << "EXCT02" << 1 << 2 << 0;
        QTest::newRow("2 in row 0 is group B from country 3") << QStringList{"2", "7"} << "EXCT02" << 1 << 3 << 2852;
        QTest::newRow("2 in a later row is group B") << QStringList{"7", "2"} << "EXCT02" << 1 << 0 << 2852;
        QTest::newRow("two of group T") << QStringList{"13", "13", "", ""} << "EXCT04" << 2 << 0 << 2853;
        QTest::newRow("group T with a last row EXCTS") << QStringList{"13", ""} << "EXCTS01" << 2 << 0 << 2854;
        QTest::newRow("group T with another last row") << QStringList{"13", ""} << "EXCT02" << 2 << 0 << 0;
        QTest::newRow("two of group J, country 1") << QStringList{"14", "15", "", ""} << "EXCT04" << 2 << 1 << 2855;
        QTest::newRow("two of group J, country 2") << QStringList{"14", "14", "", ""} << "EXCT04" << 2 << 2 << 2856;
        QTest::newRow("system 2, 4 rows: two in the total")
            << QStringList{"1", "", "5", ""} << "EXCT04" << 2 << 0 << 0;
        QTest::newRow("system 2, 5 rows: two in the total")
            << QStringList{"1", "", "5", "", ""} << "EXCT05" << 2 << 0 << 2852;
        QTest::newRow("system 1, 3 rows: two in the total") << QStringList{"4", "6", ""} << "EXCT03" << 1 << 0 << 0;
        QTest::newRow("system 1, 2 rows: two in the total") << QStringList{"9", "11"} << "EXCT02" << 1 << 0 << 2852;
        QTest::newRow("other values count nothing") << QStringList{"16", "0", "", "99"} << "EXCT04" << 1 << 0 << 0;
    }
    void checkColumnTypeCount() {
        QFETCH(QStringList, values);
        QFETCH(QString, lastField);
        QFETCH(int, system);
        QFETCH(int, country);
        QFETCH(int, warning);
        std::vector<CardSlot> cards;
        for (int r = 0; r < values.size(); ++r)
            cards.push_back({r == values.size() - 1 ? lastField : QStringLiteral("EXCT%1").arg(r + 1, 2, 10, QChar('0')),
                             values[r]});

        // An empty optional means no warning and is mapped to 0 to match the table.
        QCOMPARE(core::checkColumnTypeCount(cards, system, country).value_or(0), warning);
    }
};

QTEST_MAIN(TestValueLists)
#include "tst_valuelists.moc"
