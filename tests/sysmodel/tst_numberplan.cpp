// Conversions between dialled and stored numbers, the lookups, the entry
// rules of numbers, jacks and leading digits, and the destination checks.
#include "PlanFixture.h"

#include <QDir>
#include <QTest>

using namespace wxa;
using sysmodel::NumberPlan;
using core::NoRawNumber;

using IdList = QList<int>;

class TestNumberPlan : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnv> env;
    std::unique_ptr<core::Session> session;

    core::NumberMaps& maps() { return session->sysModel.maps; }
    // A new NumberPlan over the session per call; results are read back through the session's maps
    // and the environment's prompts.
    NumberPlan plan() { return NumberPlan(*session); }
    ScriptedPrompts& prompts() { return env->prompts; }

    // The number tables the pointer-use search reads, one number column each.
    void openNumberTables(const QMap<QString, QStringList>& numbers = {}) {
        // Each table gets a key column and one number column, the given numbers are inserted with
        // keys 1, 2 and so on, and the result becomes the session's site database.
        const QList<std::pair<QString, QString>> tables = {
            {"Extensions", "EXTNUM"},  {"ISDN_RZ462", "ISDNUM"},     {"ISDN_RZ468", "IS2NUM"},
            {"PortableStation", "PSTNUM"}, {"FloatingNum", "FLTNUM"}, {"StationHunting", "HNTFLT"},
            {"PhantomExtns", "PEXNUM"}, {"VOICEMAILPORT", "VMPEXT"}};
        QStringList sql;
        for (const auto& [table, column] : tables) {
            sql << QString("CREATE TABLE %1 (KEY_PKF LONG, %2 TEXT(4))").arg(table, column);
            int key = 1;
            for (const QString& n : numbers.value(table)) sql << QString("INSERT INTO %1 VALUES (%2, '%3')").arg(table).arg(key++).arg(n);
        }
        session->siteDB = test::scratchDatabase(QDir(env->dataDir.path()).filePath("site.dat"), sql);
    }

    // The plan of the examples: leading digits 2 (pointer 00), 3 (01), 6 (03),
    // 40 (05) and 8 (pointer 20, beyond the sixteen that numbers may use),
    // quick-dial row 4 dialled as 9.
    void examplePlan() {
        for (const auto& [pointer, digits] :
             {std::pair{"F00", "2"}, {"F01", "3"}, {"F03", "6"}, {"F05", "40"}, {"F20", "8"}, {"Q03", "9"}})
            test::setDigits(maps(), pointer, digits);
        // The flexible row count of the large 0/2/4 template.
        session->flexNumSets.flexNumCount = 78;
    }

private slots:
    void init() {
        env = std::make_unique<test::TestEnv>();
        session = env->session();
        test::numberedTexts(*session);
        // A large site by default; slots that depend on the model or version set them themselves.
        session->site = {0, 2, 4};
        examplePlan();
    }

    void storedForms_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("digitsRequired");
        QTest::addColumn<QString>("pn");
        QTest::addColumn<int>("system");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<IdList>("message");
        const IdList none, noPointer{2895, 2893, 2894}, notHere{2889, 2848, 2898};  // title first
        // A leading-digit group becomes its pointer and the rest is kept: 212 splits into 2
        // (pointer 00) and 12, giving 0012, and 4012 into 40 (pointer 05) and 12, giving 0512.
        // Three digits after a group are refused (2123, 40123). 812 finds pointer 20, 512 no group
        // and 912 only a quick-dial value, so none of them gets a pointer.
        QTest::newRow("one-digit group") << "212" << true << "E5" << 2 << "0012" << none;
        QTest::newRow("one digit after it") << "21" << true << "E5" << 2 << "001" << none;
        QTest::newRow("three digits after one") << "2123" << true << "E5" << 2 << NoRawNumber << notHere;
        QTest::newRow("two-digit group") << "4012" << true << "E5" << 2 << "0512" << none;
        QTest::newRow("three digits after two") << "40123" << true << "E5" << 2 << NoRawNumber << notHere;
        QTest::newRow("pointer 20") << "812" << true << "E5" << 2 << NoRawNumber << noPointer;
        QTest::newRow("no group") << "512" << true << "E5" << 2 << NoRawNumber << noPointer;
        QTest::newRow("quick-dial value") << "912" << true << "E5" << 2 << NoRawNumber << noPointer;
        // A bare group is stored as its pointer alone, 05, only on ISDN slots (E64, E160), on the
        // small model's E100, or when digits are not required; jack ports, floating numbers and
        // the large model's E100 refuse it.
        QTest::newRow("bare group, ISDN port") << "40" << true << "E64" << 2 << "05" << none;
        QTest::newRow("bare group, jack port") << "40" << true << "E5" << 2 << NoRawNumber << notHere;
        QTest::newRow("bare group, floating number") << "40" << true << "F2" << 2 << NoRawNumber << notHere;
        QTest::newRow("bare group, slave jack port") << "40" << true << "E100" << 2 << NoRawNumber << notHere;
        QTest::newRow("bare group, small E100") << "40" << true << "E100" << 1 << "05" << none;
        QTest::newRow("bare group, second ISDN card") << "40" << true << "E160" << 2 << "05" << none;
        QTest::newRow("bare group as destination") << "40" << false << "" << 2 << "05" << none;
        QTest::newRow("bare group, digits required") << "40" << true << "" << 2 << NoRawNumber << notHere;
    }
    void storedForms() {
        QFETCH(QString, number);
        QFETCH(bool, digitsRequired);
        QFETCH(QString, pn);
        QFETCH(int, system);
        QFETCH(IdList, message);
        session->site.system = system;
        QTEST(plan().extnToFlexRaw(number, digitsRequired, false, pn), "raw");
        QCOMPARE(prompts().shownIds(), message.isEmpty() ? QList<IdList>{} : QList<IdList>{message});
        prompts().shown.clear();
        // With the third argument true the same call shows no prompt, whatever the outcome.
        plan().extnToFlexRaw(number, digitsRequired, true, pn);
        QVERIFY(prompts().shown.isEmpty());
    }

    void displayForms_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("display");
        // A display is the pointer's digits followed by the rest: 0512 under pointer 05 (digits
        // 40) shows 4012. A single character and a pointer without digits (17) show nothing.
        QTest::newRow("two-digit group") << "0512" << "4012";
        QTest::newRow("bare group") << "05" << "40";
        QTest::newRow("one character") << "3" << "";
        QTest::newRow("pointer without digits") << "1712" << "";
    }
    void displayForms() {
        QFETCH(QString, raw);
        QTEST(maps().flexRawToExtn(raw), "display");
    }

    // A destination of direct dialling in: the number of a slot, maybe
    // followed by MSN digits of an ISDN port.
    void ddiDestinations_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QStringList>("owners");
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("msn");  // "-" refused
        QTest::addColumn<int>("message");
        const QString refused = "-";
        // MSN digits may follow a slot's number only on an ISDN port such as E64: two of them pass
        // on version 2 but not on version 1, and five characters are too many. Jack ports,
        // phantoms and floating number F7 are refused.
        QTest::newRow("own number") << "212" << QStringList{"E7=0012"} << 2 << "IDDRID" << "" << 0;
        QTest::newRow("one MSN digit") << "2125" << QStringList{"E64=0012"} << 0 << "IDDRID" << "1" << 0;
        QTest::newRow("two MSN digits, version 2") << "2156" << QStringList{"E64=001"} << 2 << "IDDRID" << "2" << 0;
        QTest::newRow("two MSN digits, version 1") << "2156" << QStringList{"E64=001"} << 1 << "IDDRID" << refused << 2380;
        QTest::newRow("five characters") << "21256" << QStringList{"E64=0012"} << 2 << "IDDRID" << refused << 2380;
        QTest::newRow("MSN of a jack port") << "2125" << QStringList{"E7=0012"} << 2 << "IDDRID" << refused << 2380;
        QTest::newRow("MSN of a phantom in the ISDN range")
            << "2125" << QStringList{"P70=0012"} << 2 << "IDDRID" << refused << 2380;
        QTest::newRow("floating number F7") << "212" << QStringList{"F7=0012"} << 2 << "IDDRID" << refused << 2380;
        // A phantom is refused in a hunting-group field but taken in IDDRID; a voice-mail slot
        // without a pair on a jack is refused.
        QTest::newRow("phantom in a hunting group") << "212" << QStringList{"P3=0012"} << 2 << "HNTGA01_" << refused << 2380;
        QTest::newRow("phantom elsewhere") << "212" << QStringList{"P3=0012"} << 2 << "IDDRID" << "" << 0;
        QTest::newRow("voice mail without jack") << "212" << QStringList{"V0=0012"} << 2 << "IDDRID" << refused << 2380;
        QTest::newRow("no leading digits") << "812" << QStringList{} << 2 << "IDDRID" << refused << 2899;
    }
    void ddiDestinations() {
        QFETCH(QString, number);
        QFETCH(QStringList, owners);
        QFETCH(int, version);
        QFETCH(QString, field);
        QFETCH(QString, msn);
        QFETCH(int, message);
        test::own(maps(), owners);
        session->site.version = version;
        const auto result = plan().extnToRawForDDI(number, field, 2999);
        // An accepted number returns the msn column's text; "-" is what an empty optional turns
        // into.
        QCOMPARE(result.value_or("-"), msn);
        if (message == 0) {
            QVERIFY(prompts().shown.isEmpty());
        } else {
            QCOMPARE(prompts().shownIds(), (QList<IdList>{{2999, message}}));
        }
    }

    void numberLookups() {
        test::own(maps(), {"E64=0012", "F2=003", "E8=0008", "V0=0050"});
        maps().vmNumToPNCol.add("0050", "E8");  // the port pair of jack 5
        maps().pnToVMNumCol.add("E8", "0050");
        // The voice-mail number 250 resolves to E8, the port of its pair, not to V0; an unknown
        // number raises InvalidArgument.
        QCOMPARE(plan().getExistingPhysicalValue("250"), QString("E8"));
        QCOMPARE(plan().getExistingPhysicalValue("212"), QString("E64"));
        QCOMPARE(plan().getExistingPhysicalValue("23"), QString("F2"));
        QCOMPARE(test::errorNumberOf([&] { plan().getExistingPhysicalValue("299"); }), err::InvalidArgument);

        // Digits after an owner's number come back after M; an unknown number gives an empty
        // result and no prompt.
        QCOMPARE(plan().getExistingPhyValueAndMSN("2125"), QString("E64M5"));
        QCOMPARE(plan().getExistingPhyValueAndMSN("21256"), QString("E64M56"));
        QCOMPARE(plan().getExistingPhyValueAndMSN("212"), QString("E64"));
        QCOMPARE(plan().getExistingPhyValueAndMSN("299"), QString());
        QVERIFY(prompts().shown.isEmpty());

        // E8 reports 250, the voice-mail number paired with it, and nothing once port 8's own
        // number is cleared.
        QCOMPARE(plan().getExistingExtnNum("E8"), QString("250"));
        maps().updateExtnPortNumber("", 8);
        QCOMPARE(plan().getExistingExtnNum("E8"), QString());
        QCOMPARE(plan().getExtnFromPhynum("F2").value_or("-"), QString("23"));
        QVERIFY(!plan().getExtnFromPhynum("F3"));
    }

    // An ISDN port may own a bare leading-digit group; MSN digits may follow it.
    void bareGroupWithMsnDigits() {
        test::own(maps(), "E70=05");
        // The bare group 40 is E70's raw 05, and digits after it come back as MSN.
        QCOMPARE(plan().getExistingPhyValueAndMSN("40"), QString("E70"));
        QCOMPARE(plan().getExistingPhyValueAndMSN("4012"), QString("E70M12"));
    }

    void quickDialValueIsNoPointer() {
        test::own(maps(), "E5=0312");  // 612: pointer 03 would be the quick-dial row's position
        // Q03's digits 9 name no flexible pointer, so 912 finds no owner and shows the same prompt
        // as an unknown group.
        QCOMPARE(plan().getExistingPhyValueAndMSN("912"), QString());
        QCOMPARE(prompts().shownIds(), (QList<IdList>{{2895, 2893, 2894}}));
    }

    void jackPortIndexes_data() {
        QTest::addColumn<QString>("jack");
        QTest::addColumn<int>("index");
        // A jack's ports take two indexes each from zero; the rows fit (j - 1) * 2 + p - 1 for
        // jack j and port p, so 07-1 is 12, 07-2 is 13 and 33-1 is 64.
        QTest::newRow("07-1") << "07-1" << 12;
        QTest::newRow("07-2") << "07-2" << 13;
        QTest::newRow("33-1") << "33-1" << 64;
    }
    void jackPortIndexes() {
        QFETCH(QString, jack);
        QTEST(sysmodel::jackToPNIndex(jack), "index");
        // A jack that is not a number raises TypeMismatch.
        QCOMPARE(test::errorNumberOf([] { sysmodel::jackToPNIndex("ab-1"); }), err::TypeMismatch);
    }

    // A large site where E6 owns 212, F2 401 and the hunting group F9 403.
    void ownNumbers_data() {
        QTest::addColumn<QString>("pn");
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("system");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("message");
        // Clearing a number is refused on jack ports, the large model's E100, floating numbers and
        // voice-mail ports, and allowed on ISDN ports, E200, the small model's E100, hunting
        // groups and phantoms.
        QTest::newRow("clear jack port E10") << "E10" << "" << 2 << false << "[2890]";
        QTest::newRow("clear slave jack port") << "E100" << "" << 2 << false << "[2890]";
        QTest::newRow("clear small E100") << "E100" << "" << 1 << true << "";
        QTest::newRow("clear ISDN port") << "E70" << "" << 2 << true << "";
        QTest::newRow("clear E200") << "E200" << "" << 2 << true << "";
        QTest::newRow("clear floating number") << "F5" << "" << 2 << false << "[2890]";
        QTest::newRow("clear voice-mail port") << "V2" << "" << 2 << false << "[2890]";
        QTest::newRow("clear hunting group") << "F12" << "" << 2 << true << "";
        QTest::newRow("clear phantom") << "P3" << "" << 2 << true << "";
        QTest::newRow("own number again") << "E6" << "212" << 2 << true << "";
        // Messages compare as bracketed text ids around the values; a clash with a slot of another
        // kind names that kind, e.g. hunting group F9's 403 against E192.
        QTest::newRow("number of another port") << "E5" << "212" << 2 << false << "[2206]212[2892][2206]";
        QTest::newRow("number of a port, other kind") << "F3" << "212" << 2 << false << "[2917]212[2891][2206]";
        QTest::newRow("hunting group's number") << "E192" << "403" << 2 << false << "[2915]403[2891][2918]";
        // A number may neither begin another (21 begins 212) nor begin with one (4012 begins with
        // F2's 401); 4023 is four characters under group 40 and free.
        QTest::newRow("begins another") << "E5" << "21" << 2 << false << "[2206]21[2896]212";
        QTest::newRow("begun by another") << "E5" << "4012" << 2 << false << "[2206]4012[2896]401";
        QTest::newRow("four characters") << "E5" << "4023" << 2 << true << "";
        // 2123 has three digits after the one-digit group 2, one too many.
        QTest::newRow("too long for its group") << "E5" << "2123" << 2 << false << "[2848]2123\r[2898]";
        QTest::newRow("free") << "E5" << "25" << 2 << true << "";
    }
    void ownNumbers() {
        QFETCH(QString, pn);
        QFETCH(QString, number);
        QFETCH(int, system);
        QFETCH(bool, accepted);
        session->site.system = system;
        // The slot under test first owns 0099, so a refusal can be seen to leave it untouched.
        test::own(maps(), {"E6=0012", "F2=051", "F9=053", pn + "=0099"});
        QTEST(plan().checkExtnDisplayVal(pn, number), "accepted");
        QTEST(test::lastMessage(prompts()), "message");
        // Refused clearings carry title 2889.
        if (!prompts().shown.isEmpty() && number.isEmpty()) QCOMPARE(prompts().shown.last().message.titleId, 2889);
        const QString now = maps().pnToNumCol.find(pn) ? *maps().pnToNumCol.find(pn) : QString();
        if (!accepted) QCOMPARE(now, QString("0099"));
        else if (number.isEmpty()) QVERIFY(now.isEmpty() && !maps().numToPNCol.contains("0099"));
        else QCOMPARE(maps().numToPNCol.item(now), pn);
    }

    // Checks of the jack fields: the system manager, voice-mail pairs (V),
    // DSS consoles (D) and their paired jacks (P), message-waiting ports (T).
    // A user that shares a jack is not recorded on it and gives up its own.
    void jacks_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("jack");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("holder");  // of the jack afterwards
        QTest::addColumn<bool>("keepsOwnJack");
        // A DSS console and a paired jack may share a jack, and a paired jack may share jack 01
        // with the system manager; the sharer is not recorded on the shared jack and gives up its
        // own. Any other clash is refused and both jacks stay as they were.
        QTest::newRow("free jack") << "M0" << "05" << true << "" << "M0" << false;
        QTest::newRow("own jack") << "D0" << "07" << true << "" << "D0" << true;
        QTest::newRow("same kind") << "D1" << "07" << false << "[2903] {07}[2901][2903]" << "D0" << true;
        QTest::newRow("other kind") << "D1" << "01" << false << "[2903] {01}[2891][2904]" << "M0" << true;
        QTest::newRow("paired jack shares with a console") << "P2" << "07" << true << "" << "D0" << false;
        QTest::newRow("console shares with a paired jack") << "D1" << "09" << true << "" << "P0" << false;
        QTest::newRow("paired jack and voice mail") << "P2" << "03" << false << "[2907] {03}[2891][2902]" << "V0" << true;
        QTest::newRow("paired jack and message waiting") << "P2" << "04" << false << "[2907] {04}[2891][2905]" << "T0" << true;
        QTest::newRow("paired jack on jack 01") << "P2" << "01" << true << "" << "M0" << false;
    }
    void jacks() {
        QFETCH(QString, user);
        QFETCH(QString, jack);
        QFETCH(bool, keepsOwnJack);
        // Holders before each row: M0 on 01, V0 on 03, T0 on 04, D0 on 07, P0 on 09, P2 on 12 and
        // D1 on 13.
        for (const auto& [u, j] :
             {std::pair{"M0", "01"}, {"V0", "03"}, {"T0", "04"}, {"D0", "07"}, {"P0", "09"}, {"P2", "12"}, {"D1", "13"}}) {
            maps().updateNumToJack(j, u);
            maps().updateJackToNum(j, u);
        }
        // The jack each tested user held before the check.
        const QString ownJack = user == "M0" ? "01-1" : user == "D0" ? "07-1" : user == "P2" ? "12-1" : "13-1";
        QTEST(plan().checkJackEntry(user, jack), "accepted");
        QTEST(test::lastMessage(prompts()), "message");
        QTEST(maps().numToJackCol.item(jack + "-1"), "holder");
        QCOMPARE(maps().numToJackCol.contains(ownJack), keepsOwnJack);
        // The user keeps a jackToNum entry only if it now holds the new jack or kept its old one.
        QCOMPARE(maps().jackToNumCol.contains(user), maps().numToJackCol.item(jack + "-1") == user || keepsOwnJack);
    }

    void jackUserTexts_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("text");
        QTest::newRow("voice mail") << "V3" << "[2902]";
        QTest::newRow("DSS console") << "D0" << "[2903]";
        QTest::newRow("system manager") << "M0" << "[2904]";
        QTest::newRow("message waiting") << "T2" << "[2905]";
        QTest::newRow("unit jack") << "S12" << "[2906]";
        QTest::newRow("paired jack") << "P1" << "[2907]";
    }
    void jackUserTexts() {
        QFETCH(QString, user);
        QTEST(plan().getJackUserText(user), "text");
    }

    void jackFreedAndUnitJacks() {
        // A unit jack is stored as typed, 7, and an empty entry frees it from both maps.
        QVERIFY(plan().checkJackEntry("S5", "7"));
        QCOMPARE(maps().numToJackCol.item("7"), QString("S5"));
        QVERIFY(plan().checkJackEntry("S5", ""));
        QVERIFY(maps().numToJackCol.isEmpty() && maps().jackToNumCol.isEmpty());
    }

    // Leading digits of flexible-numbering and quick-dial rows; E6 owns 212.
    void leadingDigits_data() {
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("message");
        // E6's 212 is raw 0012 under F00, so F00 cannot lose its digits, while F03's 6 is used by
        // no number (Extensions holds 0101 and 0012). A clash names the other row one-based: F05
        // as 6, Q03 as 4, F20 as 21.
        QTest::newRow("remove digits in use") << "F00" << "" << false << "[2865][2206]212";
        QTest::newRow("remove unused digits") << "F03" << "" << true << "";
        QTest::newRow("begins a row") << "F07" << "4" << false << "[2867]6";
        QTest::newRow("equals a row") << "F07" << "40" << false << "[2866]6";
        QTest::newRow("begun by a quick-dial row") << "F07" << "95" << false << "[2872]4";
        QTest::newRow("equals a quick-dial row") << "F07" << "9" << false << "[2871]4";
        QTest::newRow("quick dial begins a row") << "Q05" << "81" << false << "[2867]21";
        QTest::newRow("own row grows") << "F00" << "21" << true << "";
        QTest::newRow("remove quick dial") << "Q03" << "" << true << "";
        QTest::newRow("free") << "F07" << "55" << true << "";
    }
    void leadingDigits() {
        QFETCH(QString, pointer);
        QFETCH(QString, value);
        QFETCH(bool, accepted);
        openNumberTables({{"Extensions", {"0101", "0012"}}});
        test::own(maps(), "E6=0012");
        auto digitsOf = [&] { return maps().pointerToValueCol.find(pointer) ? maps().pointerToValueCol.item(pointer) : QString(); };
        const QString before = digitsOf();
        QTEST(plan().isFlexValid(pointer, value), "accepted");
        QTEST(test::lastMessage(prompts()), "message");
        // A refusal leaves the old digits, a removal clears both directions, and an acceptance
        // maps the value both ways.
        const QString* held = maps().pointerToValueCol.find(pointer);
        if (!accepted) {
            QCOMPARE(digitsOf(), before);
        } else if (value.isEmpty()) {
            QVERIFY(!held && !maps().valueToPointerCol.contains(before));
        } else {
            QCOMPARE(*held, value);
            QCOMPARE(maps().valueToPointerCol.item(value), pointer);
        }
    }

    // One leading digit becoming two changes the four-digit ISDN numbers of
    // the row: the user is asked.
    void growingDigitsOfIsdnNumbers_data() {
        QTest::addColumn<Answer>("answer");
        QTest::newRow("yes") << Answer::Yes;
        QTest::newRow("no") << Answer::No;
    }
    void growingDigitsOfIsdnNumbers() {
        QFETCH(Answer, answer);
        // The ISDN numbers are three, five and four characters long; one prompt is shown, and the
        // answer decides whether 21 is accepted.
        openNumberTables({{"ISDN_RZ468", {"001", "00123", "0012"}}});
        prompts().answer(answer);
        QCOMPARE(plan().isFlexValid("F00", "21"), answer == Answer::Yes);
        QCOMPARE(prompts().shownIds(), (QList<IdList>{{2379, 2868, 2869, 2870}}));
    }

    void rowSlots_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("small");
        QTest::addColumn<QString>("large");
        // Slots of a table row on the small (system 1) and large (system 4) model: most agree, but
        // ISDN ports 3 and 4 and the portable stations move; EXTNAM is no number field and gives
        // nothing.
        QTest::newRow("EXTNUM 07-2") << "EXTNUM" << "07-2" << "E13" << "E13";
        QTest::newRow("EXTNUM 33-1") << "EXTNUM" << "33-1" << "E96" << "E96";
        QTest::newRow("EXTNUM 64-2") << "EXTNUM" << "64-2" << "E159" << "E159";
        QTest::newRow("ISDNUM 1") << "ISDNUM" << "1" << "E64" << "E64";
        QTest::newRow("ISDNUM 3") << "ISDNUM" << "3" << "E80" << "E68";
        QTest::newRow("ISDNUM 4") << "ISDNUM" << "4" << "E82" << "E70";
        QTest::newRow("ISDNUM 6") << "ISDNUM" << "6" << "E82" << "E82";
        QTest::newRow("ISDNUM 8") << "ISDNUM" << "8" << "E162" << "E162";
        QTest::newRow("ISDNUM 10") << "ISDNUM" << "10" << "E166" << "E166";
        QTest::newRow("ISDNUM 12") << "ISDNUM" << "12" << "E178" << "E178";
        QTest::newRow("ISDNUM 13") << "ISDNUM" << "13" << "E12" << "E12";
        QTest::newRow("IS2NUM 6") << "IS2NUM" << "6" << "E90" << "E90";
        QTest::newRow("IS2NUM 7") << "IS2NUM" << "7" << "E176" << "E176";
        QTest::newRow("ISNNUM 6") << "ISNNUM" << "6" << "E74" << "E74";
        QTest::newRow("ISNNUM 7") << "ISNNUM" << "7" << "E144" << "E144";
        QTest::newRow("PSTNUM 1") << "PSTNUM" << "1" << "E96" << "E192";
        QTest::newRow("PSTNUM 64") << "PSTNUM" << "64" << "E159" << "E255";
        QTest::newRow("TLNNUM 1") << "TLNNUM" << "1" << "E160" << "E160";
        QTest::newRow("VMPEXT 13") << "VMPEXT" << "13" << "V12" << "V12";
        QTest::newRow("PEXNUM 1") << "PEXNUM" << "1" << "P0" << "P0";
        QTest::newRow("FLTNUM 8") << "FLTNUM" << "8" << "F7" << "F7";
        QTest::newRow("HNTFLT 1") << "HNTFLT" << "1" << "F8" << "F8";
        QTest::newRow("EXTNAM") << "EXTNAM" << "07-1" << "" << "";
    }
    void rowSlots() {
        QFETCH(QString, field);
        QFETCH(QString, row);
        session->site.system = 1;
        QTEST(plan().getENPRowValue(field, row), "small");
        session->site.system = 4;
        QTEST(plan().getENPRowValue(field, row), "large");
    }

    void rowSlotOfABadKeyIsLoggedAndRaised() {
        // Each bad key raises TypeMismatch and logs the method once.
        QCOMPARE(test::errorNumberOf([&] { plan().getENPRowValue("ISDNUM", "x"); }), err::TypeMismatch);
        QCOMPARE(test::errorNumberOf([&] { plan().getENPRowValue("EXTNUM", "x-1"); }), err::TypeMismatch);
        QCOMPARE(test::logText(*session).count("Form/Module: GetENPRowValue"), 2);
    }

    void slotKinds_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("small");
        QTest::addColumn<QString>("large");
        // The kind text of a slot; only E100 differs between the models, and an unknown letter
        // gives none.
        QTest::newRow("E5") << "E5" << "[2206]" << "[2206]";
        QTest::newRow("E100") << "E100" << "[2915]" << "[2206]";
        QTest::newRow("E170") << "E170" << "[2916]" << "[2916]";
        QTest::newRow("E200") << "E200" << "[2915]" << "[2915]";
        QTest::newRow("F7") << "F7" << "[2917]" << "[2917]";
        QTest::newRow("F8") << "F8" << "[2918]" << "[2918]";
        QTest::newRow("V1") << "V1" << "[2919]" << "[2919]";
        QTest::newRow("P1") << "P1" << "[2920]" << "[2920]";
        QTest::newRow("other letter") << "X1" << "" << "";
    }
    void slotKinds() {
        QFETCH(QString, key);
        session->site.system = 1;
        QTEST(plan().getPNTypeText(key), "small");
        session->site.system = 2;
        QTEST(plan().getPNTypeText(key), "large");
    }

    // Which owners a destination field takes; the number is 212 unless given.
    void destinations_data() {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("system");
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("barHunting");
        QTest::addColumn<int>("refusal");  // 0 accepted, 2380 refused, 2921 not found
        // F7 is refused in every field and F6 only in intercept fields; a hunting group as forward
        // target needs version 2 and no bar. Phantoms pass EXTIRN but not forward, hunting-member
        // or PSTSXDP fields, ISDN ports are refused as PSTEIRD, and portable-station slots are
        // refused as EXTIRD.
        QTest::newRow("extension") << "E5" << "EXTIRD" << 2 << 2 << false << 0;
        QTest::newRow("F7 anywhere") << "F7" << "UCDGENT" << 2 << 2 << false << 2380;
        QTest::newRow("F6 intercept") << "F6" << "HNTIN" << 2 << 2 << false << 2380;
        QTest::newRow("F6 elsewhere") << "F6" << "UCDGENT" << 2 << 2 << false << 0;
        QTest::newRow("F5 intercept") << "F5" << "COGINTD" << 2 << 2 << false << 0;
        QTest::newRow("hunting forward, version 2") << "F8" << "EXTFWDE" << 2 << 2 << false << 0;
        QTest::newRow("hunting forward, barred") << "F8" << "EXTFWDE" << 2 << 2 << true << 2380;
        QTest::newRow("hunting forward, version 1") << "F8" << "EXTFWDE" << 2 << 1 << false << 2380;
        QTest::newRow("floating forward") << "F3" << "EXTFWDE" << 2 << 2 << false << 2380;
        QTest::newRow("phantom intercept") << "P3" << "EXTIRN" << 2 << 2 << false << 0;
        QTest::newRow("phantom forward") << "P3" << "EXTFWDE" << 2 << 2 << false << 2380;
        QTest::newRow("phantom hunting member") << "P3" << "HNTGA02_" << 2 << 2 << false << 2380;
        QTest::newRow("phantom out of range") << "P3" << "PSTSXDP" << 2 << 2 << false << 2380;
        QTest::newRow("floating out of range") << "F2" << "PSTSXDP" << 2 << 2 << false << 2380;
        QTest::newRow("ISDN port, station intercept") << "E70" << "PSTEIRD" << 2 << 2 << false << 2380;
        QTest::newRow("ISDN port, extension intercept") << "E70" << "EXTIRD" << 2 << 2 << false << 0;
        QTest::newRow("small portable station intercept") << "E100" << "EXTIRD" << 1 << 2 << false << 2380;
        QTest::newRow("large E100 intercept") << "E100" << "EXTIRD" << 2 << 2 << false << 0;
        QTest::newRow("portable station intercept") << "E200" << "EXTIRD" << 2 << 2 << false << 2380;
        QTest::newRow("voice mail on a jack") << "V0" << "EXTIRD" << 2 << 2 << false << 0;
        QTest::newRow("voice mail without jack") << "V1" << "EXTIRD" << 2 << 2 << false << 2921;
        QTest::newRow("nobody") << "" << "EXTIRD" << 2 << 2 << false << 2921;
    }
    void destinations() {
        QFETCH(QString, owner);
        QFETCH(QString, field);
        QFETCH(int, system);
        QFETCH(int, version);
        QFETCH(bool, barHunting);
        QFETCH(int, refusal);
        session->site = {0, system, version};
        if (!owner.isEmpty()) test::own(maps(), owner + "=0012");
        maps().vmNumToPNCol.add("0012", "E4");  // only V0 is wired to a jack
        if (owner == "V1") maps().vmNumToPNCol.remove("0012");
        // A refusal shows title 2999, then 2206 and the refusal's own text, with 212 between them
        // in the message.
        QCOMPARE(plan().validDestNumber("212", field, barHunting, 2999), refusal == 0);
        if (refusal == 0) {
            QVERIFY(prompts().shown.isEmpty());
        } else {
            QCOMPARE(prompts().shownIds(), (QList<IdList>{{2999, 2206, refusal}}));
            QCOMPARE(test::lastMessage(prompts()), QString("[2206]212[%1]").arg(refusal));
        }
    }

    void destinationWithoutStoredFormShowsOnlyTheConversion() {
        // 812 has no stored form, so only the conversion prompt appears, not a destination
        // refusal.
        QVERIFY(!plan().validDestNumber("812", "EXTIRD", false));
        QCOMPARE(prompts().shownIds(), (QList<IdList>{{2895, 2893, 2894}}));
    }

    void pointerUse() {
        openNumberTables({{"Extensions", {"0101", "0312"}}, {"ISDN_RZ462", {"031", "03123"}}, {"VOICEMAILPORT", {"0065"}}});
        // flexUsed returns a stored number whose first two characters are the pointer: 3 finds
        // 0312 in Extensions and 7 finds nothing.
        QCOMPARE(plan().flexUsed("0").value_or("-"), QString("0065"));  // after seven empty searches
        QCOMPARE(plan().flexUsed("3").value_or("-"), QString("0312"));
        QVERIFY(!plan().flexUsed("7"));
        QVERIFY(!plan().flexUsedInISDN("3"));  // three and five characters
        // A four-character number under pointer 03 in the second ISDN table is found.
        session->siteDB->exec("INSERT INTO ISDN_RZ468 VALUES (9, '0312')");
        QVERIFY(plan().flexUsedInISDN("3"));
        // The pointer given as a number: 1 finds 0101 and 5 finds nothing.
        QCOMPARE(plan().checkDBForFlexNum("Extensions", "EXTNUM", 1), QString("0101"));
        QCOMPARE(plan().checkDBForFlexNum("Extensions", "EXTNUM", 5), QString());
    }

    void pointerUseOfAMissingTableIsShownAndRaised() {
        openNumberTables();
        // flexUsed searches every table; the dropped one raises TableNotFound and shows prompt
        // 2860.
        session->siteDB->exec("DROP TABLE PhantomExtns");
        QCOMPARE(test::errorNumberOf([&] { plan().flexUsed("4"); }), err::TableNotFound);
        QVERIFY(prompts().wasShown(2860));
    }
};

QTEST_GUILESS_MAIN(TestNumberPlan)
#include "tst_numberplan.moc"
