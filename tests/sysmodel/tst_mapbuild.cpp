// The numbering and jack maps built from the templates of the small and the
// large model, one-column rebuilds, failures, and the number plan read from
// the PBX into the number tables.
#include "Generate.h"
#include "PlanFixture.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace wxa;
using sysmodel::NumberPlan;

using Identity = core::Identity;
// Registers Identity as a metatype so QTest can hold it in a data column and QFETCH can read it
// back.
Q_DECLARE_METATYPE(Identity)

namespace {

// "E0-63,E96,F8-39" -> the keys E0 ... E63, E96, F8 ... F39; "E80-90/2" steps by two.
QStringList keys(const QString& spec) {
    QStringList out;
    // Each part is a letter, a first number, an optional last number after '-' and an optional
    // step after '/': "E80-90/2" gives E80, E82, E84, E86, E88 and E90, and "E96" has no '-', so
    // from and to are both 96. SkipEmptyParts keeps part[0] from reading an empty part.
    for (const QString& part : spec.split(',', Qt::SkipEmptyParts)) {
        const QChar letter = part[0];
        const QString range = part.mid(1).section('/', 0, 0);
        const int step = part.contains('/') ? part.section('/', 1).toInt() : 1;
        const int from = range.section('-', 0, 0).toInt();
        const int to = range.contains('-') ? range.section('-', 1).toInt() : from;
        for (int i = from; i <= to; i += step) out << letter + QString::number(i);
    }
    return out;
}

// Sorted, so a map's keys compare with sorted(keys(...)) whatever order the collection iterates
// in.
QStringList keysOf(const KeyedCollection<QString>& map) {
    QStringList out;
    for (const auto& [key, item] : map) out << key;
    out.sort();
    return out;
}

QStringList sorted(QStringList l) {
    l.sort();
    return l;
}

// Identity{0, 2, 4} becomes "0-2-4", the stem of the template file "0-2-4.Dat".
QString ids(const Identity& id) { return QString("%1-%2-%3").arg(id.country).arg(id.system).arg(id.version); }

}  // namespace

class TestMapBuild : public QObject {
    Q_OBJECT

    QTemporaryDir templates;
    std::unique_ptr<test::TestEnv> env;
    std::unique_ptr<core::Session> session;

    core::NumberMaps& maps() { return session->sysModel.maps; }
    // A new NumberPlan over the session on each call; what it builds lands in the session, so work
    // done through one plan() result is seen through the next.
    NumberPlan plan() { return NumberPlan(*session); }
    Database& db() { return *session->siteDB; }

    // A fresh working copy of the template of an identity.
    void openSite(const Identity& id) {
        const QString copy = QDir(env->dataDir.path()).filePath("site.dat");
        // QFile::copy does not overwrite an existing file, so the copy of an earlier openSite is
        // removed first.
        QFile::remove(copy);
        QVERIFY(QFile::copy(QDir(templates.path()).filePath(ids(id) + ".Dat"), copy));
        // The copy is made readable and writable by the owner before the database opens it
        // read-write.
        QFile(copy).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        session->siteDB = Database::open(copy, Database::Mode::ReadWrite);
        // The plan code takes the model and country from session->site, so it is set to the
        // template's identity.
        session->site = id;
    }

    // A slot with no display entry reads as an empty string, which is what rows with an empty
    // expected display compare against.
    QString display(const QString& pn) { return maps().pnToExtnCol.find(pn) ? maps().pnToExtnCol.item(pn) : QString(); }


    // Block values as the codec decodes them: count texts made by make(k).
    void setBlock(int block, int count, const std::function<QString(int)>& make) {
        // Replaces the values of one block with count generated texts; updateAllExtnNum and
        // updateAllJack read the blocks from here.
        QVector<QString>& values = session->blockDefs.at(block).values;
        values.clear();
        for (int k = 0; k < count; ++k) values << make(k);
    }

private slots:
    // Runs once before all slots: builds the templates of one small and two large identities from
    // the metadata next to the built program, each named by ids().
    void initTestCase() {
        const QString meta = test::TestEnv::builtProgramDir() + "/" + files::Metadata;
        for (const Identity& id : {Identity{0, 1, 3}, Identity{0, 2, 4}, Identity{1, 4, 2}})
            wxagen::buildTemplate(meta, WXA_DATA_SOURCE_DIR, id, QDir(templates.path()).filePath(ids(id) + ".Dat"));
    }

    void init() {
        env = std::make_unique<test::TestEnv>();
        session = env->session();
        test::numberedTexts(*session);
    }
    // The session is released before the environment it came from, the reverse of init.
    void cleanup() {
        session.reset();
        env.reset();
    }

    // The slots of each model as the template lays them out: the names say
    // which ports a table's rows stand for, the numbers which slots have one.
    void fullBuildOfTheTemplates_data() {
        QTest::addColumn<Identity>("id");
        QTest::addColumn<QString>("named");
        QTest::addColumn<QString>("numbered");
        QTest::addColumn<QStringList>("displays");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("flexRows");
        // The two large identities share slot layout and displays; they differ only in the
        // flexible-numbering row count, 78 against 85.
        const QString large = "E0-63,E96-159,E68,E70,E164,E166,E80-90/2,E176-186/2,E192-255";
        const QString largeNumbers = "E0-63,E96-159,F0-3,F6-7,F8-39,V0-23";
        // Each entry is slot=display: "E0=201" means E0's raw 0001 shows as the digits 2 of
        // pointer F00 followed by 01.
        const QStringList largeDisplays{"E0=201", "E1=301", "E63=332", "E96=233", "E159=364", "F2=396", "V23=288"};
        QTest::newRow("small 0/1/3") << Identity{0, 1, 3} << "E0-31,E64,E66,E80-90/2,E96-111"
                                     << "E0-31,F0-1,F6-7,F8-39,V0-11"
                                     << QStringList{"E0=201", "E31=316", "F0=390", "F8=601", "F39=632", "V11=284"} << 16 << 102;
        QTest::newRow("large 0/2/4") << Identity{0, 2, 4} << large << largeNumbers << largeDisplays << 54 << 78;
        QTest::newRow("large 1/4/2") << Identity{1, 4, 2} << large << largeNumbers << largeDisplays << 54 << 85;
    }
    void fullBuildOfTheTemplates() {
        QFETCH(Identity, id);
        QFETCH(QString, named);
        QFETCH(QString, numbered);
        QFETCH(QStringList, displays);
        openSite(id);
        // initialisePhysical builds the number, name, line and pointer maps and returns true when
        // no step failed; initialiseJacks then fills the jack maps.
        QVERIFY(plan().initialisePhysical());
        plan().initialiseJacks();
        QCOMPARE(keysOf(maps().pnToNameCol), sorted(keys(named)));
        QCOMPARE(keysOf(maps().pnToNumCol), sorted(keys(numbered)));
        for (const QString& d : displays) QCOMPARE(display(d.section('=', 0, 0)), d.section('=', 1));
        // Every numbered slot is checked in all its mirrors: the reverse number map, the key kept
        // at the slot's pnIndex, and for E slots the raw number kept by port.
        for (const QString& pn : keys(numbered)) {
            const QString raw = maps().pnToNumCol.item(pn);
            QCOMPARE(maps().numToPNCol.item(raw), pn);
            QCOMPARE(maps().pnKeyByIndex[size_t(core::pnIndex(pn))], pn);
            if (pn.startsWith('E')) QCOMPARE(maps().extnNumByPort[size_t(pn.mid(1).toInt())], raw);
        }
        QTEST(int(maps().lineNameCol.count()), "lines");
        QTEST(int(session->flexNumSets.flexNumCount), "flexRows");
        // Values every template shows: pointer F00 has digits 2, value 81 belongs to F18, the
        // system manager is on jack 01-1, and no voice-mail port has a jack, so there are no pairs
        // and no prompt.
        QCOMPARE(maps().pointerToValueCol.item("F00"), QString("2"));
        QCOMPARE(maps().valueToPointerCol.item("81"), QString("F18"));
        QCOMPARE(session->sysModel.chargeDecimals, 2);
        QCOMPARE(session->sysModel.priConfigNo, 15);
        QCOMPARE(maps().jackToNumCol.item("M0"), QString("01-1"));
        QCOMPARE(session->sysModel.operatorJacks, (std::array<QString, 4>{"01", "01", "", ""}));
        QVERIFY(maps().vmNumToPNCol.isEmpty());
        QVERIFY(env->prompts.shown.isEmpty());
    }

    void voiceMailPairsOnTheirJackPorts() {
        openSite({0, 2, 4});
        // Only rows 1, 3 and 4 get a jack: row 1 on jack 33 pairs 0065 and 0066 with E96 and E97,
        // row 3 on jack 32 pairs 0067 and 0068 with E62 and E63, and row 4 opens no pair.
        db().exec("UPDATE VOICEMAILPORT SET VMPJCK = CASE VMPNUM_PKF WHEN 1 THEN '33' WHEN 3 THEN '32' WHEN 4 THEN '7' ELSE '' END");
        QVERIFY(plan().initialisePhysical());
        plan().initialiseJacks();
        const QStringList pairs{"0065=E96", "0066=E97", "0067=E62", "0068=E63"};
        for (const QString& p : pairs) {
            QCOMPARE(maps().vmNumToPNCol.item(p.section('=', 0, 0)), p.section('=', 1));
            QCOMPARE(maps().pnToVMNumCol.item(p.section('=', 1)), p.section('=', 0, 0));
        }
        QCOMPARE(maps().vmNumToPNCol.count(), 4);  // the jack of an even row opens no pair
        QCOMPARE(display("V2"), QString("267"));   // the pair's own slots keep their numbers
        // In the jack maps each pair is recorded in order as V0, V1 and so on: row 1 as V0, row 3
        // as V1.
        QCOMPARE(maps().numToJackCol.item("33-1"), QString("V0"));
        QCOMPARE(maps().numToJackCol.item("32-1"), QString("V1"));
        QCOMPARE(maps().jackToNumCol.count(), 3);  // and the system manager

        // A one-column rebuild holds only the pairs found in that call.
        db().exec("UPDATE VOICEMAILPORT SET VMPJCK = '' WHERE VMPNUM_PKF = 3");
        db().exec("UPDATE VOICEMAILPORT SET VMPJCK = '20' WHERE VMPNUM_PKF = 1");
        QVERIFY(plan().initialisePhysical("VMPJCK", false));
        QCOMPARE(keysOf(maps().pnToVMNumCol), (QStringList{"E38", "E39"}));
        // The jack maps likewise give jack 20 to V0 and keep neither of the earlier jacks.
        plan().initialiseJacks("VMPJCK", false);
        QCOMPARE(maps().numToJackCol.item("20-1"), QString("V0"));
        QVERIFY(!maps().numToJackCol.contains("33-1") && !maps().numToJackCol.contains("32-1"));
    }

    // A one-column rebuild takes the column's change, and only its trigger
    // columns do.
    void oneColumnRebuilds_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("pn");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // Each row gives a column, an edit made after the full build, a slot and its display
        // before and after that column's rebuild, empty when the slot shows nothing. The EXTNUM
        // row sets 0170 on 01-1, which is E0, and under pointer 01's digits 3 the display goes
        // from 201 to 370.
        QTest::newRow("EXTNUM") << "EXTNUM" << "UPDATE Extensions SET EXTNUM = '0170' WHERE EXTJCK_PKF = '01-1'"
                                << "E0" << "201" << "370";
        QTest::newRow("EXTNAM rebuilds the numbers too")
            << "EXTNAM" << "UPDATE Extensions SET EXTNUM = '0170', EXTNAM = 'Lobby' WHERE EXTJCK_PKF = '33-1'" << "E96"
            << "233" << "370";
        QTest::newRow("ISDNUM") << "ISDNUM" << "UPDATE ISDN_RZ462 SET ISDNUM = '0301' WHERE ISDPORT_PKF = 9" << "E164"
                                << "" << "501";
        QTest::newRow("IS2NAM") << "IS2NAM" << "UPDATE ISDN_RZ468 SET IS2NUM = '03' WHERE IS2PORT_PKF = 7" << "E176"
                                << "" << "5";
        QTest::newRow("PSTNUM") << "PSTNUM" << "UPDATE PortableStation SET PSTNUM = '0201' WHERE PSTREG_PKF = 1"
                                << "E192" << "" << "401";
        QTest::newRow("FLTNUM") << "FLTNUM" << "UPDATE FloatingNum SET FLTNUM = '0192' WHERE FLTLOC_PKF = 5" << "F4"
                                << "" << "392";
        QTest::newRow("HNTFLT") << "HNTFLT" << "UPDATE StationHunting SET HNTFLT = '0440' WHERE HNTGRP_PKF = 1" << "F8"
                                << "601" << "640";
        QTest::newRow("PEXNUM") << "PEXNUM" << "UPDATE PhantomExtns SET PEXNUM = '0501' WHERE PEXLOC_PKF = 128" << "P127"
                                << "" << "701";
        QTest::newRow("VMPEXT") << "VMPEXT" << "UPDATE VOICEMAILPORT SET VMPEXT = '' WHERE VMPNUM_PKF = 24" << "V23"
                                << "288" << "";
        QTest::newRow("FLXFEAT") << "FLXFEAT" << "UPDATE FlexibleNum SET FLXFEAT = '5' WHERE FLXANUM_PKF = 1" << "E0"
                                 << "201" << "201";  // pointer maps only: the display follows at the next reload
    }
    void oneColumnRebuilds() {
        QFETCH(QString, column);
        QFETCH(QString, change);
        QFETCH(QString, pn);
        openSite({0, 2, 4});
        // A full build first, so the edit below is not yet in the maps.
        plan().initialisePhysical();
        db().exec(change);
        QVERIFY(plan().initialisePhysical("EXTCLIP", false));  // feeds no map
        // The rebuild of an unrelated column leaves the display as it was before the edit.
        QTEST(display(pn), "before");
        QVERIFY(plan().initialisePhysical(column, false));
        QTEST(display(pn), "after");
        if (column == "EXTNAM") QCOMPARE(maps().pnToNameCol.item("E96"), QString("Lobby"));
        if (column == "FLXFEAT") {
            QCOMPARE(maps().pointerToValueCol.item("F00"), QString("5"));
            // A full reload of the displays applies F00's new digits 5, so E0's raw 0001 shows
            // 501.
            maps().reloadAllPNtoExtn();
            QCOMPARE(display(pn), QString("501"));
        }
        // V23 shows 288, from raw 0088; clearing its VMPEXT removes 0088 from the reverse map too.
        if (column == "VMPEXT") QVERIFY(!maps().numToPNCol.contains("0088"));
    }

    void chargeAndPriOnEveryCall() {
        openSite({0, 2, 4});
        plan().initialisePhysical();
        // The count of numbered slots before a rebuild that feeds no number map.
        const auto numbers = maps().pnToNumCol.count();
        db().exec("UPDATE ChargeSettings SET CHGFRP = 3");
        db().exec("UPDATE PRIConfig SET PRCCON = 8");
        // Charge decimals and the PRI configuration are reread on the one-column rebuild of
        // CHGFRP, while the number map keeps its size.
        QVERIFY(plan().initialisePhysical("CHGFRP", false));
        QCOMPARE(session->sysModel.chargeDecimals, 3);
        QCOMPARE(session->sysModel.priConfigNo, 8);
        QCOMPARE(maps().pnToNumCol.count(), numbers);
    }

    // PRI lines exist on the large model and on the small one of country 0.
    void lineNamesByModelAndCountry() {
        openSite({0, 1, 3});
        db().exec("UPDATE COLines SET COLNAM = 'Main' WHERE COLNUM_PKF = 1");
        db().exec("UPDATE PRILines SET PRLNAM = 'Fibre' WHERE PRLNUM_PKF = 9");
        plan().initialisePhysical();
        QCOMPARE(maps().lineNameCol.item("01"), QString("Main"));
        QCOMPARE(maps().lineNameCol.item("09"), QString("Fibre"));
        // As country 1 the rebuild keeps only 8 lines and leaves the PRI configuration at 15,
        // although PRCCON now holds 8.
        session->site.country = 1;
        db().exec("UPDATE PRIConfig SET PRCCON = 8");
        plan().initialisePhysical("COLNAM", false);
        QCOMPARE(maps().lineNameCol.count(), 8);
        QCOMPARE(session->sysModel.priConfigNo, 15);
    }

    // The second ISDN card is not read on a site of country 0 and version 0;
    // a table shorter than the layout ends its ports quietly.
    void secondIsdnCard() {
        openSite({0, 1, 3});
        // Port k of the second card gets raw 030k, shown as 50k: port 1 on E80 as 501 and port 5
        // on E88 as 505; the deleted port 6 would be on E90.
        db().exec("UPDATE ISDN_RZ468 SET IS2NUM = '030' || IS2PORT_PKF");
        db().exec("DELETE FROM ISDN_RZ468 WHERE IS2PORT_PKF > 5");
        QVERIFY(plan().initialisePhysical());
        QCOMPARE(display("E80"), QString("501"));
        QCOMPARE(display("E88"), QString("505"));
        QVERIFY(!maps().pnToNameCol.contains("E90"));
        // With version 0 the card is skipped: E80 leaves both maps and nothing is logged.
        session->site.version = 0;
        QVERIFY(plan().initialisePhysical());
        QVERIFY(!maps().pnToNumCol.contains("E80") && !maps().pnToNameCol.contains("E80"));
        QVERIFY(test::logText(*session).isEmpty());
    }

    // A failing step is written to the log once; every other step still runs,
    // and a full build leaves nothing of the maps before it.
    void aFailingStepDoesNotStopTheBuild() {
        openSite({0, 2, 4});
        // Entries that no table supplies; a full build must drop them.
        test::setDigits(maps(), "Q79", "55");
        maps().updatePNToName("Old", "E250");
        maps().lineNameCol.add("99", "Old line");
        // Two steps fail: one table is gone and the other is empty.
        db().exec("DROP TABLE PortableStation");
        db().exec("DELETE FROM ChargeSettings");
        db().exec("UPDATE PRIConfig SET PRCCON = 8");
        // The build reports failure, yet the floating, voice-mail and line maps and the PRI
        // configuration are still filled.
        QVERIFY(!plan().initialisePhysical());
        QCOMPARE(display("F0"), QString("390"));
        QCOMPARE(display("V0"), QString("265"));
        QCOMPARE(maps().lineNameCol.count(), 54);
        QCOMPARE(session->sysModel.priConfigNo, 8);
        QVERIFY(!maps().pointerToValueCol.contains("Q79") && !maps().valueToPointerCol.contains("55"));
        QVERIFY(!maps().pnToNameCol.contains("E250"));
        const QByteArray log = test::logText(*session);
        // One log entry names both failing tables, and the user sees no prompt.
        QCOMPARE(log.count("Form/Module: InitialisePhysical"), 1);
        QVERIFY(log.contains("PortableStation") && log.contains("ChargeSettings"));
        QVERIFY(env->prompts.shown.isEmpty());
    }

    void numbersEnteredTwice() {
        openSite({0, 2, 4});
        db().exec("UPDATE VOICEMAILPORT SET VMPJCK = '5' WHERE VMPNUM_PKF IN (1, 3)");  // two pairs on one jack
        db().exec("UPDATE PRILines SET PRLNUM_PKF = 24, PRLNAM = 'Second' WHERE PRLNUM_PKF = 25");
        db().exec("UPDATE COLines SET COLNAM = 'First' WHERE COLNUM_PKF = 24");
        QVERIFY(plan().initialisePhysical());
        // Each duplicate raises one prompt with the same four text ids: the voice-mail one first,
        // the line one last.
        QCOMPARE(env->prompts.shownIds(), (QList<QList<int>>{{2914, 2911, 2912, 2913}, {2914, 2911, 2912, 2913}}));
        QVERIFY(test::lastMessage(env->prompts).endsWith("\rCO/PRI Lines"));
        QVERIFY(env->prompts.shown.first().message.text.endsWith("\rVoice Mail"));
        QCOMPARE(maps().pnToVMNumCol.item("E8"), QString("0065"));  // the first pair stays
        QCOMPARE(maps().vmNumToPNCol.item("0067"), QString("E8"));  // the second's own entries are added
        QCOMPARE(maps().lineNameCol.item("24"), QString("First"));
    }

    // The number plan of a large PBX of country 0 and version 0 read into a
    // large site.
    void pbxValuesIntoTheTables() {
        openSite({0, 2, 4});
        session->pbx = {0, 2, 0};
        // digits(w) makes a generator of k padded to w digits, e.g. digits(4) gives "0096" for k =
        // 96.
        auto digits = [](int width) { return [width](int k) { return QString::number(k).rightJustified(width, '0'); }; };
        setBlock(3, 256, digits(4));
        setBlock(5, 256, [](int k) { return QString("N%1").arg(k); });
        setBlock(4, 40, [](int k) { return QString("04%1").arg(k, 2, 10, QChar('0')); });
        // Flexible row 7 (k = 6) gets 55, the other rows up to 16 get k + 2, and the rest nothing.
        setBlock(8, 78, [](int k) { return k == 6 ? QString("55") : k < 16 ? QString::number(k + 2) : QString(); });
        setBlock(90, 128, [](int k) { return k == 0 ? QString("0501") : QString(); });
        setBlock(52, 72, [](int k) {  // number, jack, and a third value per port
            // Row 2's triple is k = 3, 4, 5: number 0066 and jack 9, which VOICEMAILPORT row 2
            // receives below.
            if (k % 3 == 0) return QString("00%1").arg(65 + k / 3);
            return k == 1 ? QString("33") : k == 4 ? QString("9") : QString();
        });
        setBlock(49, 54, [](int k) { return QString("L%1").arg(k); });
        plan().updateAllExtnNum();

        auto at = [&](const QString& sql) { return db().scalar(sql).toString(); };
        QCOMPARE(at("SELECT FLXFEAT FROM FlexibleNum WHERE FLXANUM_PKF = 7"), QString("55"));
        QCOMPARE(at("SELECT QDNFEA FROM QuickDial WHERE QDNLOC_PKF = 1"), QString());  // this PBX has no block 94
        // Jack 33-1 sits on E96 and takes the values at index 96 of blocks 3 and 5.
        QCOMPARE(at("SELECT EXTNUM || EXTNAM FROM Extensions WHERE EXTJCK_PKF = '33-1'"), QString("0096N96"));
        // Port 3 on E68 gets 0068 and port 4 on E70 gets 0070, the block-3 values of those slots.
        QCOMPARE(at("SELECT group_concat(n) FROM (SELECT coalesce(ISDNUM, '') AS n FROM ISDN_RZ462 ORDER BY ISDPORT_PKF)"),
                 QString(",,0068,0070,0080,0082,,,0164,0166,0176,0178"));
        QCOMPARE(at("SELECT count(*) FROM ISDN_RZ468 WHERE IS2NUM <> ''"), QString("0"));
        QCOMPARE(at("SELECT PSTNUM FROM PortableStation WHERE PSTREG_PKF = 1"), QString("0192"));
        QCOMPARE(at("SELECT FLTNUM FROM FloatingNum WHERE FLTLOC_PKF = 8"), QString("0439"));
        QCOMPARE(at("SELECT HNTFLT FROM StationHunting WHERE HNTGRP_PKF = 1"), QString("0407"));
        QCOMPARE(at("SELECT VMPEXT || '/' || VMPJCK FROM VOICEMAILPORT WHERE VMPNUM_PKF = 2"), QString("0066/9"));
        QCOMPARE(at("SELECT COLNAM FROM COLines WHERE COLNUM_PKF = 1"), QString("L0"));
        QCOMPARE(at("SELECT PRLNAM FROM PRILines WHERE PRLNUM_PKF = 25"), QString("L24"));

        // and the maps are built from them
        QCOMPARE(display("E96"), QString("296"));
        // E96 shows 296 because pointer 00 takes digits 2 from block 8 (k + 2 at k = 0); P0 takes
        // 0501 from block 90 and shows 701, pointer 05 having digits 7 (k + 2 at k = 5).
        QCOMPARE(display("P0"), QString("701"));
        QCOMPARE(maps().vmNumToPNCol.item("0065"), QString("E96"));
        QCOMPARE(maps().pointerToValueCol.item("F06"), QString("55"));
    }

    // A block short of values rolls every table back; the maps are built
    // again all the same, and the failure is shown once and raised.
    void pbxValuesFailAsAWhole() {
        openSite({0, 2, 4});
        session->pbx = {0, 2, 4};
        setBlock(8, 78, [](int) { return QString("77"); });
        setBlock(94, 80, [](int) { return QString(); });
        setBlock(3, 256, [](int) { return QString("0000"); });
        setBlock(5, 256, [](int) { return QString(); });
        setBlock(4, 40, [](int) { return QString(); });
        setBlock(90, 10, [](int) { return QString(); });  // 128 phantom rows
        plan().initialisePhysical();
        maps().updatePNNumber("0999", "P5");  // an unsaved edit
        // Block 90 has fewer values than phantom rows, so the copy fails with SubscriptOutOfRange
        // and no table keeps a value: no flexible row holds 77 and 01-1 still holds 0001.
        QCOMPARE(test::errorNumberOf([&] { plan().updateAllExtnNum(); }), err::SubscriptOutOfRange);
        QCOMPARE(db().scalar("SELECT count(*) FROM FlexibleNum WHERE FLXFEAT = '77'").toInt(), 0);
        QCOMPARE(db().scalar("SELECT EXTNUM FROM Extensions WHERE EXTJCK_PKF = '01-1'").toString(), QString("0001"));
        // The maps are rebuilt from the unchanged tables, so the unsaved P5 edit is gone and E0
        // shows 201 again.
        QVERIFY(!maps().pnToNumCol.contains("P5"));
        QCOMPARE(display("E0"), QString("201"));
        QCOMPARE(env->prompts.shownIds().size(), 1);
        QVERIFY(env->prompts.wasShown(2860));
        QVERIFY(test::logText(*session).contains("Form/Module: UpdateAllExtnNum"));
        // The copy's own transaction is closed after the rollback.
        QVERIFY(!db().inTransaction());

        // Inside the transaction of a form read's table pass the copy is
        // undone alone: the rows the pass wrote stay for its commit.
        db().transaction();
        db().exec("UPDATE COLines SET COLNAM = 'Read' WHERE COLNUM_PKF = 1");
        QCOMPARE(test::errorNumberOf([&] { plan().updateAllExtnNum(); }), err::SubscriptOutOfRange);
        // The failure leaves the outer transaction open at depth 1 for its caller to commit.
        QCOMPARE(db().transactionDepth(), 1);
        db().commit();
        QCOMPARE(db().scalar("SELECT COLNAM FROM COLines WHERE COLNUM_PKF = 1").toString(), QString("Read"));
        QCOMPARE(db().scalar("SELECT count(*) FROM FlexibleNum WHERE FLXFEAT = '77'").toInt(), 0);
    }

    void pbxJacksIntoTheTables() {
        openSite({0, 2, 4});
        // The second value of each block-52 triple is the jack: rows 1 to 4 get 10, 11, 12 and 13,
        // of which only the odd rows are written.
        setBlock(52, 72, [](int k) { return k % 3 == 1 ? QString::number(k / 3 + 10) : QString("x"); });
        // Five values 02 to 06: the four operator jacks and then the system manager, in the order
        // the concatenation below reads them.
        setBlock(6, 5, [](int k) { return QString("0%1").arg(k + 2); });
        // Only the first two of 32 values are set: 40 lands on D0 and 41 on P0.
        setBlock(73, 32, [](int k) { return k < 2 ? QString::number(40 + k) : QString(); });
        plan().updateAllJack();
        QCOMPARE(db().scalar("SELECT group_concat(j) FROM (SELECT coalesce(VMPJCK, '') AS j FROM VOICEMAILPORT "
                             "WHERE VMPNUM_PKF <= 4 ORDER BY VMPNUM_PKF)").toString(),
                 QString("10,,12,"));  // only the rows that open a pair
        QCOMPARE(db().scalar("SELECT SYSOPERD1 || SYSOPERN1 || SYSOPERD2 || SYSOPERN2 || SYSMNGR FROM SystemMiscellaneous")
                     .toString(),
                 QString("0203040506"));
        QCOMPARE(maps().jackToNumCol.item("M0"), QString("06-1"));
        QCOMPARE(maps().jackToNumCol.item("V1"), QString("12-1"));
        QCOMPARE(maps().jackToNumCol.item("D0"), QString("40-1"));
        QCOMPARE(maps().jackToNumCol.item("P0"), QString("41-1"));
        QCOMPARE(session->sysModel.operatorJacks, (std::array<QString, 4>{"02", "03", "04", "05"}));

        // The next form read that fetches the same jacks writes no row.
        const int changes = db().scalar("SELECT total_changes()").toInt();
        // total_changes() counts every row written on the connection, so an unchanged total shows
        // that the second pass wrote nothing.
        plan().updateAllJack();
        QCOMPARE(db().scalar("SELECT total_changes()").toInt(), changes);
    }
};

QTEST_GUILESS_MAIN(TestMapBuild)
#include "tst_mapbuild.moc"
