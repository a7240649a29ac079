// The key function catalogue and which editor offers which function, the
// labels and colours of key values, the key layout of the station and
// portable-station editors, the number prompt and the telephone-type lookups.
#include "KeyFixtures.h"
#include "keys/KeyLabels.h"
#include "keys/StationKeys.h"

#include <QTest>

using namespace wxa;
using namespace wxa::keys;

// Each slot gets a fresh KeySite, built from the shared templates in init and dropped in cleanup,
// so texts, site version and number maps changed by one test never reach the next.
class TestKeyCatalogue : public QObject {
    Q_OBJECT

    test::KeyTemplates templates;
    std::unique_ptr<test::KeySite> site;

    // Valid only between init and cleanup, while site is set.
    core::Session& s() { return *site->s; }
    FlexButtons& catalogue() { return site->catalogue; }

private slots:
    void init() { site = std::make_unique<test::KeySite>(templates, core::Identity{0, 2, 4}); }
    void cleanup() { site.reset(); }

    // The catalogue is read by position from 1 to KeyCodeCount, not from 0, and "2306" is no entry
    // of it.
    void catalogueHoldsEveryCodeInDisplayOrder() {
        // The comparison holds only when KeyCodeCount is 38, the length of this list.
        const QStringList order{"00", "07", "08", "01", "10", "13", "14", "15", "20", "02", "22", "19", "12",
                                "18", "25", "99", "98", "03", "24", "04", "05", "06", "09", "11", "21", "16",
                                "17", "2300", "2301", "2308", "2309", "2307", "2302", "2304", "2303", "2305", "2310", "2311"};
        QStringList shown;
        for (int i = 1; i <= KeyCodeCount; ++i) shown << catalogue().codeAt(i);
        QCOMPARE(shown, order);
        QCOMPARE(catalogue().keyNameCol.count(), KeyCodeCount);
        QCOMPARE(catalogue().keyDescCol.count(), KeyCodeCount);
        QVERIFY(!catalogue().keyNameCol.contains("2306"));
        // Texts by number; three functions are described by their names; "99" has no name.
        QCOMPARE(catalogue().keyNameCol.item("00"), s().text(2707));
        QCOMPARE(catalogue().keyDescCol.item("2311"), s().text(2760));
        for (const char* c : {"05", "13", "25"}) QCOMPARE(catalogue().keyDescCol.item(c), catalogue().keyNameCol.item(c));
        QCOMPARE(catalogue().keyNameCol.item("99"), QString());
        QCOMPARE(catalogue().keyDescCol.item("99"), s().text(2764));
        // "24" and "25" have names, though the offer table below offers them on no editor.
        QVERIFY(!catalogue().keyNameCol.item("24").isEmpty() && !catalogue().keyNameCol.item("25").isEmpty());
    }

    // init has already built the catalogue once, so this call makes rebuilds 2; texts are re-read
    // from the language at each build, so the change at setTexts shows only after the next call.
    void rebuildFollowsTheLanguage() {
        catalogue().initialiseFlexButtons(s().lang, s().log);  // a second build meets no duplicate
        QCOMPARE(catalogue().rebuilds, 2);
        test::setTexts(s(), {{2707, "Amtsleitung"}, {2708, "Belegt eine Leitung"}});
        catalogue().initialiseFlexButtons(s().lang, s().log);
        QCOMPARE(catalogue().keyNameCol.item("00"), QString("Amtsleitung"));
        QCOMPARE(catalogue().keyDescCol.item("00"), QString("Belegt eine Leitung"));
        // A rebuild changes texts only, never the order: position 1 is still "00".
        QCOMPARE(catalogue().codeAt(1), QString("00"));
    }

    // The whole offer table: station, portable station, DSS console before
    // and from version 2.
    void offers_data() {
        QTest::addColumn<QString>("code");
        // One letter per editor; "YNYY" means station yes, portable no, console yes at every
        // version.
        QTest::addColumn<QString>("offered");  // station, portable, console v0-1, console v2-4
        auto row = [](const char* code, const char* offered) { QTest::newRow(code) << QString(code) << QString(offered); };
        row("00", "YYNN");
        for (const char* c : {"01", "02", "03", "04", "05", "06", "09", "10", "11", "14", "15", "22", "98", "99"}) row(c, "YYYY");
        for (const char* c : {"07", "08", "12"}) row(c, "YYNN");
        for (const char* c : {"13", "18"}) row(c, "YNNN");
        for (const char* c : {"16", "17", "19", "20", "21"}) row(c, "YNYY");
        for (const char* c : {"2300", "2301", "2302", "2303", "2304", "2305", "2307", "2308", "2309", "2310", "2311"})
            row(c, "YNNY");
        // "24" and "25" are offered by no editor at any version.
        for (const char* c : {"24", "25"}) row(c, "NNNN");
    }
    // The first three letters come from version 1 alone; the fourth is checked only for versions 2
    // to 4, and the station letter at every version.
    void offers() {
        QFETCH(QString, code);
        QFETCH(QString, offered);
        QString got;
        s().site.version = 1;
        for (int kind : {StationKeys, PortableKeys, ConsoleKeys}) got += includeToTbar(s(), code, kind) ? 'Y' : 'N';
        for (int version : {2, 3, 4}) {
            s().site.version = version;
            QCOMPARE(includeToTbar(s(), code, ConsoleKeys), offered[3] == 'Y');
            QCOMPARE(includeToTbar(s(), code, StationKeys), offered[0] == 'Y');  // whatever the version
        }
        // got holds three letters, so the fourth is appended from offered itself; for "16" got is
        // "YNY", and "YNY" + 'Y' equals "YNYY".
        QCOMPARE(got + offered[3], offered);
    }

    // The first toolbar page skips "25"; the portable editor's two pages.
    void toolbarPages() {
        QStringList page1, psPage2;
        // Positions 1 to 17 hold 00, 07, 08, 01, 10, 13, 14, 15, 20, 02, 22, 19, 12, 18, 25, 99,
        // 98; without "25" that is 16 tabs.
        for (const FunctionTab& t : toolbarTabs(s(), catalogue(), 1, 17, StationKeys)) page1 << t.code;
        QCOMPARE(page1.size(), 16);
        QVERIFY(!page1.contains("25"));
        // Position 16 is "99", the no-function entry: its caption is text 2366 and its tooltip the
        // same text 2764 as its description.
        const FunctionTab none = toolbarTabs(s(), catalogue(), 16, 16, StationKeys).front();
        QCOMPARE(none.caption, s().text(2366));
        QCOMPARE(none.toolTip, s().text(2764));
        // Positions 18 to 38 begin 03, 24, 04, 05, 06, 09, 11, 21, 16, 17 and then the 23xx codes;
        // the offer table drops "24", "21", "16", "17" and every 23xx code for portable stations,
        // leaving these six.
        for (const FunctionTab& t : toolbarTabs(s(), catalogue(), 18, 38, PortableKeys)) psPage2 << t.code;
        QCOMPARE(psPage2, QStringList({"03", "04", "05", "06", "09", "11"}));
    }

    // Patterns: parts joined by "+", "N" the function's name, "|" the line
    // break of the two-line form or the blank of the one-line form, "Tn" the
    // language text n, anything else as it stands.
    void labels_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("twoLine");
        QTest::addColumn<QString>("oneLine");
        QTest::addColumn<QString>("colour");
        // The default colour "12648384" marks a value that gives no label: empty, "99", unknown or
        // too short.
        QTest::newRow("empty") << 1 << "" << "" << "" << "12648384";
        QTest::newRow("no function") << 1 << "99" << "" << "" << "12648384";
        QTest::newRow("unknown code") << 1 << "2306" << "" << "" << "12648384";
        // The same value is worded differently per form: the two-line form uses texts 2802 and
        // 2803, the one-line form "12 - (R: 3)".
        QTest::newRow("line and ring") << 1 << "00123" << "N+|+T2802+12+T2803+3" << "N+|+12 - (R: 3)" << "16776960";
        QTest::newRow("line too short") << 1 << "00" << "" << "" << "12648384";
        // "E12" is resolved through the maps that labels() fills, where E12 is extension 212.
        QTest::newRow("position with voice mail") << 1 << "01E12" << "N+|+T2498+212/250" << "N+|+212/250" << "8388352";
        QTest::newRow("position without number") << 1 << "10E40" << "" << "" << "12648384";
        QTest::newRow("one-touch digits") << 1 << "0212*3P" << "N+|+12*3P" << "N+|+12*3P" << "12648447";
        QTest::newRow("two digits") << 1 << "0735" << "N+|+T399+ 3+T2803+5" << "N+|+T399+ 3+T2803+5" << "16776960";
        QTest::newRow("ring digit") << 1 << "084" << "N+|+T2808+ +T2803+4" << "N+|+T2808+ +T2803+4" << "16776960";
        QTest::newRow("hunting group") << 1 << "1205" << "N+|+T2804+05" << "N+|+T2804+05" << "8355839";
        // At version 0 the hunting group shows its name alone and needs no group digits, while
        // version 1 reads "05" from "1205".
        QTest::newRow("hunting group, version 0") << 0 << "12" << "N" << "N" << "8355839";
        QTest::newRow("phantom ringing") << 1 << "200021" << "N+|+277+T2806" << "N+|+277+T2806" << "65280";
        QTest::newRow("phantom silent") << 1 << "200020" << "N+|+277+T2807" << "N+|+277+T2807" << "65280";
        QTest::newRow("phantom without number") << 1 << "200090" << "N+|+T2807" << "N+|+T2807" << "65280";
        QTest::newRow("phantom too short") << 1 << "20" << "" << "" << "12648384";
        // "24002" uses the default colour where the phantom rows with code "20" use "65280".
        QTest::newRow("phantom of the PBX") << 1 << "24002" << "N+|+277" << "N+|+277" << "12648384";
        QTest::newRow("group function") << 1 << "231012" << "N+|+T2804+12" << "N+|+T2804+12" << "12648384";
        QTest::newRow("numbered function") << 1 << "23112" << "N+|+T2805+2" << "N+|+T2805+2" << "12648384";
        QTest::newRow("plain function") << 1 << "03" << "N" << "N" << "12648384";
    }
    void labels() {
        QFETCH(int, version);
        QFETCH(QString, value);
        QFETCH(QString, twoLine);
        QFETCH(QString, oneLine);
        // The version is set before any label is made, because the hunting-group rows depend on
        // it.
        s().site.version = version;
        core::NumberMaps& maps = s().sysModel.maps;
        // The plan is cleared first so that only the four entries added here can resolve a port.
        maps.clearPlan();
        maps.pointerToValueCol.add("F01", "2");
        maps.pnToExtnCol.add("E12", "212");
        maps.pnToVMNumCol.add("E12", "0150");
        maps.pnToNumCol.add("P2", "0177");
        // Builds the expected text from a pattern; for "0212*3P" the two-line pattern gives the
        // name of "02", then "\r", then "12*3P".
        auto expected = [&](const QString& pattern, const QString& separator) {
            QString out;
            for (const QString& part : pattern.split('+', Qt::SkipEmptyParts)) {
                // keyCode(value) takes the function code out of the whole value, so "00123" is
                // named as "00".
                if (part == "N") out += catalogue().keyNameCol.item(keyCode(value));
                else if (part == "|") out += separator;
                else if (part.size() > 1 && part[0] == 'T' && part[1].isDigit()) out += s().text(part.mid(1).toInt());
                else out += part;
            }
            return out;
        };
        // true asks for the two-line form, whose parts are split by "\r"; false for the one-line
        // form, split by a blank.
        const KeyLabel two = getLabelText(s(), catalogue(), value, true);
        const KeyLabel one = getLabelText(s(), catalogue(), value, false);
        QCOMPARE(two.text, expected(twoLine, "\r"));
        QCOMPARE(one.text, expected(oneLine, " "));
        // Both forms must give the same colour for one value.
        QTEST(two.colour, "colour");
        QTEST(one.colour, "colour");
    }

    // A key cell: the key number, "-" and the label, or the number alone.
    void keyCells() {
        // An empty value gives the key number alone, with no "-".
        QCOMPARE(formatButton(s(), catalogue(), "", 7).text, QString("7"));
        QCOMPARE(formatButton(s(), catalogue(), "99", 7).colour, QString("12648384"));
        QCOMPARE(formatButton(s(), catalogue(), "03", 24).text, "24-" + catalogue().keyNameCol.item("03"));
        // As these two rows show, the lowest byte of the decimal is red: 16776960 has red 0, green
        // 255, blue 255.
        QCOMPARE(keyColour("16776960"), QColor(0, 255, 255));
        QCOMPARE(keyColour("8355839"), QColor(255, 127, 127));
    }

    void keyLayout() {
        // Station keys are numbered along the bottom row from the left, then row by row upward:
        // row 3 column 0 is key 1, row 0 column 5 is key 24.
        const KeyLayout station{4, 6}, portable{1, 3};
        QCOMPARE(station.buttonNumberAt(3, 0), 1);
        QCOMPARE(station.buttonNumberAt(3, 5), 6);
        QCOMPARE(station.buttonNumberAt(0, 5), 24);
        // Key 7 is the first key of the second row from the bottom, row index 2.
        QCOMPARE(station.buttonRow(7), 2);
        QCOMPARE(station.buttonCol(12), 5);
        QCOMPARE(portable.buttonNumberAt(0, 2), 3);
        // The console numbers column by column from the bottom: column 0 holds keys 1 to 11, so
        // key 12 is row 10 of column 1.
        const KeyLayout console{11, 6, KeyLayout::Order::ColumnsFromBottom};
        QCOMPARE(console.buttonNumberAt(10, 0), 1);
        QCOMPARE(console.buttonNumberAt(0, 0), 11);
        QCOMPARE(console.buttonNumberAt(0, 5), 66);
        QCOMPARE(console.buttonRow(12), 10);
        QCOMPARE(console.buttonCol(12), 1);
        // buttonRow and buttonCol must invert buttonNumberAt for every key of every layout.
        for (const KeyLayout& l : {station, portable, console})
            for (int n = 1; n <= l.count(); ++n) QCOMPARE(l.buttonNumberAt(l.buttonRow(n), l.buttonCol(n)), n);
    }

    // How many keys a telephone type labels and how many rows take drops.
    void typeLayouts_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("allButtons");
        QTest::addColumn<int>("shownKeys");
        QTest::addColumn<int>("activeRows");
        QTest::addColumn<int>("shownRows");
        QTest::newRow("12 keys") << "KT-12" << false << 12 << 2 << 2;
        QTest::newRow("8 keys") << "DT2-8" << false << 8 << 1 << 1;
        QTest::newRow("3 keys") << "KT-3" << false << 3 << 0 << 0;
        QTest::newRow("24 keys") << "DT-24" << false << 24 << 4 << 4;
        // An unknown type is laid out like a 24-key station.
        QTest::newRow("unknown type") << "[-?-]" << false << 24 << 4 << 4;
        // The all-buttons view shows 24 keys in 4 rows, but only the type's 2 rows stay active.
        QTest::newRow("12 keys, 24 buttons view") << "KT-12" << true << 24 << 2 << 4;
    }
    void typeLayouts() {
        QFETCH(QString, type);
        QFETCH(bool, allButtons);
        StationKeyEditor e(s(), catalogue(), false);
        e.typeName = type;
        e.chooseAllButtons(allButtons);
        QTEST(e.shownKeys, "shownKeys");
        QTEST(e.activeRows, "activeRows");
        QTEST(e.shownRows, "shownRows");
        QFETCH(int, shownRows);
        // Only the lowest shownRows rows accept keys; with shownRows 2 that is rows 2 and 3, since
        // 3 - row < 2 means row > 1.
        for (int row = 0; row < 4; ++row) QCOMPARE(e.acceptsKeys(row), 3 - row < shownRows);
    }

    void portKeysOfStations() {
        StationKeyEditor station(s(), catalogue(), false), portable(s(), catalogue(), true);
        QCOMPARE(station.pnKeyOf("01-1"), QString("E0"));
        QCOMPARE(station.pnKeyOf("32-1"), QString("E62"));
        // Port keys run from "01-1" at E0 to "32-1" at E62, then "33-1" starts at E96.
        QCOMPARE(station.pnKeyOf("33-1"), QString("E96"));
        QCOMPARE(portable.pnKeyOf("1"), QString("E192"));
        // Port keys of portable stations depend on the system model, so the same station "1" moves
        // from E192 to E96.
        s().site.system = 1;  // the small model keeps its portable stations from E96 on
        QCOMPARE(portable.pnKeyOf("1"), QString("E96"));
        QVERIFY(portable.acceptsKeys(0) && portable.layout.count() == 3);
    }

    void numberPrompt_data() {
        // Each entry feeds one input box; "~" becomes a nullopt answer, the cancelled box.
        QTest::addColumn<QStringList>("answers");  // input answers; "~" a cancelled box
        QTest::addColumn<QList<int>>("messageAnswers");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("asked");  // whether askNumberInRange gives a number
        QTest::newRow("in range") << QStringList{"4"} << QList<int>{} << 1 << 4 << true;
        QTest::newRow("a half goes to even") << QStringList{"2.5"} << QList<int>{} << 1 << 2 << true;
        QTest::newRow("cancelled") << QStringList{"~"} << QList<int>{} << 1 << 0 << false;
        QTest::newRow("empty") << QStringList{""} << QList<int>{} << 0 << 0 << false;
        QTest::newRow("zero from 0") << QStringList{"0"} << QList<int>{} << 0 << 0 << true;
        QTest::newRow("wrong, OK, right") << QStringList{"9", "3"} << QList<int>{int(Answer::Ok)} << 1 << 3 << true;
        // A wrong entry shows message 2801; Cancel on it ends with GaveUp from inputNumberInRange
        // and no value from askNumberInRange.
        QTest::newRow("wrong, Cancel") << QStringList{"x"} << QList<int>{int(Answer::Cancel)} << 1 << GaveUp << false;
    }
    void numberPrompt() {
        QFETCH(QStringList, answers);
        QFETCH(QList<int>, messageAnswers);
        QFETCH(int, min);
        QFETCH(int, result);
        QFETCH(bool, asked);
        // Each row runs twice on one prompts object, once for each function, so both must treat
        // the same answers alike.
        for (bool optional : {false, true}) {
            ScriptedPrompts& p = site->prompts();
            // The scripted queues and the recorded prompts are cleared so that each pass starts
            // empty.
            p.inputs.clear();
            p.answers.clear();
            p.inputPrompts.clear();
            for (const QString& a : answers) p.enter(a == "~" ? std::nullopt : std::optional<QString>(a));
            for (int a : messageAnswers) p.answer(Answer(a));
            if (optional) {
                const std::optional<int> v = askNumberInRange(p, s().lang, 2378, min, 8, 2);
                QCOMPARE(v.has_value(), asked);
                if (asked) QCOMPARE(*v, result);
            } else {
                // inputNumberInRange reports a cancelled or empty box as 0, which askNumberInRange
                // gives as no value.
                QCOMPARE(inputNumberInRange(p, s().lang, 2378, min, 8, 2), result);
            }
            // One input box per scripted answer: "wrong, OK, right" asks twice, first "9", above
            // the top of 8, then "3".
            QCOMPARE(p.inputPrompts.size(), answers.size());
        }
        // Message 2801 is shown only where an entry is refused.
        QCOMPARE(site->prompts().wasShown(2801), !messageAnswers.isEmpty());
    }

    void telephoneTypes() {
        QCOMPARE(getTelTypeName(s(), "000000"), QString("[-?-]"));
        QCOMPARE(getTelTypeName(s(), "021200"), QString("KT-12"));
        // A code must have all six characters: "02120" is unknown, though "021200" is "KT-12".
        QCOMPARE(getTelTypeName(s(), "02120"), QString("[-?-]"));
        QCOMPARE(getTelTypeName(s(), "999999"), QString("[-?-]"));
        QCOMPARE(getTelTypeCode(s(), "[-?-]"), QString("000000"));
        // The mapping is not symmetric: an unknown name gives "[-?-]", while "[-?-]" gives
        // "000000".
        QCOMPARE(getTelTypeCode(s(), "no such type"), QString("[-?-]"));
    }

};

QTEST_MAIN(TestKeyCatalogue)
#include "tst_keycatalogue.moc"
