// The rules of the edited field's name: times in order, combinations with
// other fields of the record, forwarding and TEI fields that fill or clear
// their neighbours. Partner fields are found by name, so the grids here put
// them in other places than the shipped forms do.
#include "CellFixtures.h"
#include "cells/CharClasses.h"
#include "core/FieldWords.h"

#include <QTest>

using namespace wxa;
using cells::RecordGrid;
using cells::TableGrid;
using test::IdList;
using test::IdLists;

namespace {

// The 66 columns of a least-cost-routing time grid: key, day, then eight
// plans of four bands, each band a time and a fee.
QStringList lcrColumns() {
    // After the key and the day come 8 plans times 4 bands times 2 = 64 names, giving 66 in all.
    // Plan 2, band 3, for example, gives LCTC2T03_ for the time and LCTC2F03_ for the fee.
    QStringList columns{"LCTDN_PKF", "LCTDAY"};
    for (int plan = 1; plan <= 8; ++plan)
        for (int band = 1; band <= 4; ++band)
            columns << QString("LCTC%1T0%2_").arg(plan).arg(band) << QString("LCTC%1F0%2_").arg(plan).arg(band);
    return columns;
}

// These are the key and the number, then the eight forwarding fields in the order of the before
// and after lists. Names with ":131" carry that type code, and the others get the default 135.
const QStringList ForwardingColumns{"EXTJCK_PKF", "EXTNUM",      "EXTFWDS:131", "EXTFWDT:131", "EXTFWDB:131",
                                    "EXTFWDC:131", "EXTFWDF:131", "EXTFWDE",     "EXTFWDN",     "EXTFWDD:131"};

}  // namespace

// Each row starts on a session of site {0, 2, 4} built from the shipped metadata, and some slots
// switch site. typeInRow and typeInRecord write the text into the grid and then run validCellData
// for that field, returning acceptance, the final text and the message ids shown.
class TestCellRules : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnv> env;
    std::unique_ptr<core::Session> session;

    // Replacing the session drops fields that defineField added earlier. Fixing timeFormat at 1
    // makes the expected texts 24-hour whatever the site's country.
    void useSite(const core::Identity& site) {
        session = test::siteSession(*env, site);
        session->sysModel.country.timeFormat = 1;
    }
    // Always goes through validCellData, so these tests reach each rule the way a real edit does:
    // by the field's name and not by a direct call.
    test::Edit edit(cells::CellGrid& grid, const QString& field, bool oneRecord = false) {
        return test::typeInto(*session, env->prompts, grid, field, oneRecord);
    }
    // Always types into row 0, because every table grid in these tests has a single row.
    test::Edit typeInRow(TableGrid& grid, const QString& field, const QString& text) {
        grid.type(0, field, text);
        return edit(grid, field);
    }
    // Passes oneRecord as true, the one-record form that some rules and messages treat apart from
    // tables.
    test::Edit typeInRecord(RecordGrid& grid, const QString& field, const QString& text) {
        grid.type(field, text);
        return edit(grid, field, true);
    }

private slots:
    // A new TestEnv for each row means new prompts, so beep counts and shown ids start at zero.
    void init() {
        env = std::make_unique<test::TestEnv>();
        useSite({0, 2, 4});
    }

    void requiredTimes() {
        // DNTTIMD is a required time: an empty entry is refused with one beep, and "7:30" is
        // accepted as "07:30".
        RecordGrid dayNight = test::recordGrid({{"DNTTIMN", "18:00"}, {"DNTTIMD", "08:00"}});
        const test::Edit empty = typeInRecord(dayNight, "DNTTIMD", "");
        QCOMPARE(empty.shown, (IdLists{{2820, 2821}}));
        QCOMPARE(env->prompts.beeps, 1);
        QCOMPARE(typeInRecord(dayNight, "DNTTIMD", "7:30").text, QString("07:30"));
    }

    void startBeforeFinish_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("partner");
        QTest::addColumn<bool>("accepted");
        // Equal times pass, and a start later than its finish is refused from either side,
        // including the second pair LBTB. An empty partner or one that is not a time does not
        // block the edit.
        QTest::newRow("equal times") << "LBTLST" << "08:00" << "08:00" << true;
        QTest::newRow("start after finish") << "LBTLST" << "09:00" << "08:30" << false;
        QTest::newRow("finish before start") << "LBTLFT" << "08:30" << "09:00" << false;
        QTest::newRow("second pair") << "LBTBFT" << "08:30" << "09:00" << false;
        QTest::newRow("empty partner") << "LBTLST" << "09:00" << "" << true;
        QTest::newRow("partner without a time") << "LBTLFT" << "08:30" << "later" << true;
    }
    void startBeforeFinish() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, partner);
        QFETCH(bool, accepted);
        // The shipped data lacks these four names, so they are defined as KeyTime fields.
        core::FieldDefEntry time;
        time.keyType = cells::KeyTime;
        for (const char* f : {"LBTLST", "LBTLFT", "LBTBST", "LBTBFT"}) test::defineField(*session, f, time);
        // The partner swaps the ST and FT endings: "LBTBFT" keeps "LBTB" and becomes "LBTBST".
        const QString partnerField = field.left(4) + (field.endsWith("ST") ? "FT" : "ST");
        // The finish before its start, and other columns between.
        TableGrid g = test::tableGrid({"KEY", partnerField, "LBTXXX", field}, {{"1", partner, "", ""}});
        const test::Edit e = typeInRow(g, field, text);
        QCOMPARE(e.accepted, accepted);
        QCOMPARE(e.shown, (accepted ? IdLists() : IdLists{{2820, 2830}}));
    }

    void zoneTimesAscend_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("refusal");
        // Zone A is 06:00, C is 12:00, D is 18:00 and B is empty, and B is the zone being edited.
        // 13:00 is not before C and is refused with 2841; 06:00 equals A and is refused with 2842,
        // so the order is strict. 07:45 is accepted but cut to 07:00.
        QTest::newRow("not before the next zone") << "13:00" << "" << 2841;
        QTest::newRow("between") << "07:00" << "07:00" << 0;
        QTest::newRow("not after the zone before") << "06:00" << "" << 2842;
        QTest::newRow("whole hours") << "07:45" << "07:00" << 0;
        QTest::newRow("empty") << "" << "" << 0;
    }
    void zoneTimesAscend() {
        QFETCH(QString, text);
        QFETCH(QString, result);
        QFETCH(int, refusal);
        // Switches to site {2, 2, 3}, which these zone rows use; arsPrioritiesInOrder uses it too.
        useSite({2, 2, 3});
        // Zones in another order than the form's: found by name.
        TableGrid g = test::tableGrid({"ARTDN_PKF", "ARTZND", "ARTZNC", "ARTZNA", "ARTZNB", "ARTDAY"},
                                      {{"1", "18:00", "12:00", "06:00", "", "Monday"}});
        const test::Edit e = typeInRow(g, "ARTZNB", text);
        QCOMPARE(e.accepted, refusal == 0);
        if (refusal) QCOMPARE(e.shown, (IdLists{{2820, refusal}}));
        else QCOMPARE(e.text, result);
    }

    // The 66 columns of a plan grid: the times of one plan ascend, and only
    // the plan of the edited column counts.
    void lcrTimesAscendWithinAPlan_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("refusal");
        // Plan 1 holds 09:00, an empty band, 11:00 and 12:00. Band 2 accepts 10:00, refuses 11:00
        // because it equals band 3 (2850), and refuses 08:00 because it precedes band 1 (2851).
        // Band 4 refuses 10:30, which is below band 3.
        QTest::newRow("between its neighbours") << "LCTC1T02_" << "10:00" << 0;
        QTest::newRow("not before a later band") << "LCTC1T02_" << "11:00" << 2850;
        QTest::newRow("not after an earlier band") << "LCTC1T02_" << "08:00" << 2851;
        QTest::newRow("last band") << "LCTC1T04_" << "10:30" << 2851;
        // Plan 2 holds only 10:00 in band 3, so 08:00 in band 1 passes although plan 1 starts at
        // 09:00. Band 4 at 09:30 is refused. In plan 3 the non-time "none" in band 2 is skipped,
        // and 05:00 in band 1 is checked against 06:00 alone.
        QTest::newRow("first band of plan 2") << "LCTC2T01_" << "08:00" << 0;
        QTest::newRow("plan 2 in order") << "LCTC2T04_" << "09:30" << 2851;
        QTest::newRow("empty") << "LCTC1T02_" << "" << 0;
        QTest::newRow("a band without a time is skipped") << "LCTC3T01_" << "05:00" << 0;
    }
    void lcrTimesAscendWithinAPlan() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(int, refusal);
        const QStringList columns = lcrColumns();
        QCOMPARE(columns.size(), 66);
        // Sixty-six empty cells; the lambda places each value by column name, so the sequence of
        // columns never has to be counted by hand.
        QStringList row(66);
        row[0] = "1";
        auto set = [&](const char* column, const char* value) { row[columns.indexOf(column)] = value; };
        set("LCTC1T01_", "09:00");
        set("LCTC1T03_", "11:00");
        set("LCTC1T04_", "12:00");
        set("LCTC2T03_", "10:00");
        set("LCTC3T02_", "none");
        set("LCTC3T03_", "06:00");
        TableGrid g = test::tableGrid(columns, {row});
        const test::Edit e = typeInRow(g, field, text);
        QCOMPARE(e.accepted, refusal == 0);
        QCOMPARE(e.shown, (refusal ? IdLists{{2820, refusal}} : IdLists()));
    }

    void feeColumnsAreNoTimes() {
        TableGrid g = test::tableGrid(lcrColumns(), {QStringList(66)});
        // A fee column is not treated as a time: "5" comes back as "05.00".
        QCOMPARE(typeInRow(g, "LCTC1F01_", "5").text, QString("05.00"));
    }

    void trunkGroupDigits_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        // Each digit must name a group from 1 to 8, so a 9 or a 0 anywhere refuses the text and
        // the message ends with "8". Empty text passes, and the three names share the rule.
        QTest::newRow("groups 1 to 8") << "SYSALA" << "1357" << true;
        QTest::newRow("9 is no group") << "SYSALA" << "1290" << false;
        QTest::newRow("0 is no group") << "LCCCGRP" << "10" << false;
        QTest::newRow("empty") << "TIERTE" << "" << true;
    }
    void trunkGroupDigits() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        TableGrid g = test::tableGrid({"KEY", field}, {{"1", ""}});
        const test::Edit e = typeInRow(g, field, text);
        QCOMPARE(e.accepted, accepted);
        if (accepted) return;
        QCOMPARE(e.shown, (IdLists{{2379, 2831}}));
        QVERIFY(test::lastMessage(env->prompts).endsWith("8"));
    }

    void ucdStepSequence_data() {
        QTest::addColumn<QStringList>("steps");  // UTTS01_ to UTTS05_
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<IdList>("refusal");
        const QStringList ends{"End", "End", "End", "End", "End"};
        // Steps are read in UTTS01_ to UTTS05_ order even though the grid lists UTTS05_ first. A
        // message after a disconnection is refused, and so is a non-End step after an overflow,
        // while an End after an overflow passes.
        QTest::newRow("a first message") << ends << "UTTS01_" << "Message 2" << IdList{};
        QTest::newRow("a message after a disconnection")
            << QStringList{"Disconnect", "End", "End", "End", "End"} << "UTTS02_" << "Message 3" << IdList{2832, 2833};
        QTest::newRow("a step after an overflow")
            << QStringList{"Message 1", "Overflow", "End", "End", "End"} << "UTTS03_" << "Message 1"
            << IdList{2832, 2834, 2835};
        QTest::newRow("an end after an overflow")
            << QStringList{"Message 1", "Overflow", "Message 2", "End", "End"} << "UTTS03_" << "End" << IdList{};
    }
    void ucdStepSequence() {
        QFETCH(QStringList, steps);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(IdList, refusal);
        // The last step first: found by name.
        TableGrid g = test::tableGrid({"UTTNUM_PKF", "UTTS05_:131", "UTTS01_:131", "UTTS02_:131", "UTTS03_:131",
                                       "UTTS04_:131"},
                                      {{"1", steps[4], steps[0], steps[1], steps[2], steps[3]}});
        const test::Edit e = typeInRow(g, field, text);
        QCOMPARE(e.accepted, refusal.isEmpty());
        QCOMPARE(e.shown, (refusal.isEmpty() ? IdLists() : IdLists{refusal}));
    }

    void messageLengths_data() {
        QTest::addColumn<QStringList>("others");  // TIMOGM1, TIMOGM3, TIMOGM4
        QTest::addColumn<QString>("typed");        // into TIMOGM2
        QTest::addColumn<bool>("accepted");
        // The four messages share a total of four 16 s units: 16 s counts one, 32 s two and 64 s
        // four. "32 s" plus "32 s" comes to four and passes, "64 s" plus "16 s" comes to five and
        // is refused, and empty or Not Used counts nothing.
        QTest::newRow("four of 16 s") << QStringList{"16 s", "16 s", "16 s"} << "16 s" << true;
        QTest::newRow("64 s counts four") << QStringList{"64 s", "Not Used", "Not Used"} << "16 s" << false;
        QTest::newRow("64 s alone") << QStringList{"64 s", "Not Used", "Not Used"} << "Not Used" << true;
        QTest::newRow("an empty partner counts nothing") << QStringList{"32 s", "", "Not Used"} << "32 s" << true;
    }
    void messageLengths() {
        QFETCH(QStringList, others);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        // TIMHRC sits between the message fields with another type code, so the partners must be
        // found by name and not by position.
        RecordGrid timers = test::recordGrid({{"TIMOGM4", others[2]}, {"TIMHRC:130", "5"}, {"TIMOGM1", others[0]},
                                              {"TIMOGM3", others[1]}, {"TIMOGM2", ""}});
        const test::Edit e = typeInRecord(timers, "TIMOGM2", typed);
        QCOMPARE(e.accepted, accepted);
        QCOMPARE(e.shown, (accepted ? IdLists() : IdLists{{2379, 2839, 2840}}));
    }

    void arsPrioritiesInOrder_data() {
        QTest::addColumn<QStringList>("priorities");  // ARRP1C, 1M, 2C, 2M, 3C, 3M
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("missing");  // the priority the refusal names
        // Priority n may be typed only when both the C and the M field of priority n-1 are filled.
        // Otherwise the refusal ends with the missing priority, such as "1" when only ARRP1C is
        // set. Emptying a field and entering the first priority always pass.
        QTest::newRow("second before the first mode")
            << QStringList{"1", "", "", "", "", ""} << "ARRP2C" << "2" << "1";
        QTest::newRow("emptying") << QStringList{"1", "", "2", "", "", ""} << "ARRP2C" << "" << "";
        QTest::newRow("after a full first") << QStringList{"1", "1", "", "", "", ""} << "ARRP2C" << "2" << "";
        QTest::newRow("third before the second") << QStringList{"1", "1", "", "2", "", ""} << "ARRP3M" << "3" << "2";
        QTest::newRow("first") << QStringList{"", "", "", "", "", ""} << "ARRP1M" << "1" << "";
    }
    void arsPrioritiesInOrder() {
        QFETCH(QStringList, priorities);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, missing);
        useSite({2, 2, 3});
        // The columns run from priority 3 down to 1, the reverse of the data list, so the rule
        // must find its fields by name.
        TableGrid g = test::tableGrid({"ARRIND", "ARRZON", "ARRP3M", "ARRP3C", "ARRP2M", "ARRP2C", "ARRP1M", "ARRP1C"},
                                      {{"1", "1", priorities[5], priorities[4], priorities[3], priorities[2],
                                        priorities[1], priorities[0]}});
        const test::Edit e = typeInRow(g, field, text);
        QCOMPARE(e.accepted, missing.isEmpty());
        if (missing.isEmpty()) return;
        QCOMPARE(e.shown, (IdLists{{2844, 2843}}));
        QVERIFY(test::lastMessage(env->prompts).endsWith(missing));
    }

    void pairsOfLimits_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("partner");
        QTest::addColumn<IdList>("refusal");
        // RESFPL must lie at least 4 above RESFSL: 10 against 6 passes, while 9 against 6 and 7
        // against 10 are refused. SYSOPHU may not exceed SYSOPQ, whichever of the two is typed. A
        // missing or non-numeric partner skips the check.
        const IdList distance{2379, 2845}, above{2379, 2846, 2847};
        QTest::newRow("4 apart") << "RESFPL" << "10" << "6" << IdList{};
        QTest::newRow("3 apart") << "RESFPL" << "9" << "6" << distance;
        QTest::newRow("second limit too high") << "RESFSL" << "7" << "10" << distance;
        QTest::newRow("no second limit") << "RESFPL" << "5" << "" << IdList{};
        QTest::newRow("second limit not a number") << "RESFPL" << "5" << "x" << IdList{};
        QTest::newRow("equal values") << "SYSOPHU" << "8" << "8" << IdList{};
        QTest::newRow("above the queue") << "SYSOPHU" << "9" << "8" << above;
        QTest::newRow("queue below") << "SYSOPQ" << "3" << "4" << above;
        QTest::newRow("no queue") << "SYSOPHU" << "5" << "" << IdList{};
    }
    void pairsOfLimits() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, partner);
        QFETCH(IdList, refusal);
        // Maps each field to its partner, so one table of rows can exercise both sides of each
        // pair.
        static const QMap<QString, QString> partners{
            {"RESFPL", "RESFSL"}, {"RESFSL", "RESFPL"}, {"SYSOPQ", "SYSOPHU"}, {"SYSOPHU", "SYSOPQ"}};
        // The partner first, with another row between.
        RecordGrid g =
            test::recordGrid({{partners[field] + ":130", partner}, {"RESMOD:135", "1"}, {field + ":130", ""}});
        const test::Edit e = typeInRecord(g, field, text);
        QCOMPARE(e.accepted, refusal.isEmpty());
        QCOMPARE(e.shown, (refusal.isEmpty() ? IdLists() : IdLists{refusal}));
    }

    void voiceMailSignals_data() {
        QTest::addColumn<QString>("wl");
        QTest::addColumn<QString>("pa");
        QTest::addColumn<QString>("sb");
        QTest::addColumn<bool>("accepted");
        // With WL Yes, PA No and SB Yes the entry passes. SB No with WL Yes is refused whether PA
        // is Yes or No, but passes when PA is empty; WL No passes.
        QTest::newRow("WL, SB") << "Yes" << "No" << "Yes" << true;
        QTest::newRow("WL alone") << "Yes" << "No" << "No" << false;
        QTest::newRow("WL and PA") << "Yes" << "Yes" << "No" << false;
        QTest::newRow("no WL") << "No" << "Yes" << "No" << true;
        QTest::newRow("PA not given") << "Yes" << "" << "No" << true;
    }
    void voiceMailSignals() {
        QFETCH(QString, wl);
        QFETCH(QString, pa);
        QFETCH(QString, sb);
        QFETCH(bool, accepted);
        // The second set, which takes the lists of the first; typed into each of its fields.
        for (const QString field : {"RESRSWL02", "RESRSPA02", "RESRSSB02"}) {
            // A new grid for each field, since a refused edit may leave changes; the loop types
            // each field's own value back into it and skips empty ones.
            RecordGrid g = test::recordGrid({{"RESRSSB02", sb}, {"RESRSWL01", "Yes"}, {"RESRSPA02", pa},
                                             {"RESRSPA01", "Yes"}, {"RESRSWL02", wl}});
            const QString typed = g.value(field);
            if (typed.isEmpty()) continue;
            const test::Edit e = typeInRecord(g, field, typed);
            QCOMPARE(e.accepted, accepted);
            QCOMPARE(e.shown, (accepted ? IdLists() : IdLists{{2379, 2849}}));
        }
    }

    // A 10-column forwarding row: status, type, all-calls target, line-call
    // type, follow-me, destination, outside number and do-not-disturb.
    void forwarding_data() {
        QTest::addColumn<QString>("rowKey");
        QTest::addColumn<int>("country");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("before");  // EXTFWDS to EXTFWDD
        QTest::addColumn<QStringList>("after");   // empty when refused
        const QStringList row{"By Type", "Busy", "Voice Mail", "Busy", "On", "220", "0123", "Off"};
        // Status Off clears the type, the all-calls target, the line-call type, the destination
        // and the outside number, keeping follow-me On and do-not-disturb Off. All Calls also sets
        // the target to "Extension".
        QTest::newRow("status off")
            << "03-1" << 0 << "EXTFWDS" << "Off" << row << QStringList{"Off", "", "", "", "On", "", "", "Off"};
        QTest::newRow("all calls")
            << "03-1" << 0 << "EXTFWDS" << "All Calls" << row
            << QStringList{"All Calls", "", "Extension", "", "On", "", "", "Off"};
        // On jack 05-1, which the operator jacks name, All Calls is refused in country 0 and
        // accepted in country 1.
        QTest::newRow("all calls on an operator's jack")
            << "05-1" << 0 << "EXTFWDS" << "All Calls" << row << QStringList{};
        QTest::newRow("all calls on an operator's jack, country 1")
            << "05-1" << 1 << "EXTFWDS" << "All Calls" << row
            << QStringList{"All Calls", "", "Extension", "", "On", "", "", "Off"};
        // By Type keeps the type and clears the target, and fills an empty type with "Busy/No
        // Answer". Outside Number clears the destination, and No Answer clears the outside number.
        QTest::newRow("by type keeps the type")
            << "03-1" << 0 << "EXTFWDS" << "By Type" << row
            << QStringList{"By Type", "Busy", "", "Busy", "On", "220", "0123", "Off"};
        QStringList noType = row;
        noType[1] = "";
        QTest::newRow("by type gives a type")
            << "03-1" << 0 << "EXTFWDS" << "By Type" << noType
            << QStringList{"By Type", "Busy/No Answer", "", "Busy", "On", "220", "0123", "Off"};
        QTest::newRow("outside number type")
            << "03-1" << 0 << "EXTFWDT" << "Outside Number" << row
            << QStringList{"By Type", "Outside Number", "Voice Mail", "Busy", "On", "", "0123", "Off"};
        QTest::newRow("busy type")
            << "03-1" << 0 << "EXTFWDT" << "No Answer" << row
            << QStringList{"By Type", "No Answer", "Voice Mail", "Busy", "On", "220", "", "Off"};
        // Follow-me Off clears the line-call type, the destination and the outside number.
        // Follow-me On changes nothing unless the line-call type is empty, which it fills with
        // "Busy/No Answer".
        QTest::newRow("follow-me off")
            << "03-1" << 0 << "EXTFWDF" << "Off" << row
            << QStringList{"By Type", "Busy", "Voice Mail", "", "Off", "", "", "Off"};
        QTest::newRow("follow-me on") << "03-1" << 0 << "EXTFWDF" << "On" << row << row;
        QStringList noLineType = row;
        noLineType[3] = "";
        QTest::newRow("follow-me on gives a line-call type")
            << "03-1" << 0 << "EXTFWDF" << "On" << noLineType
            << QStringList{"By Type", "Busy", "Voice Mail", "Busy/No Answer", "On", "220", "0123", "Off"};
    }
    void forwarding() {
        QFETCH(QString, rowKey);
        QFETCH(int, country);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        session->site.country = country;
        // A first operator jack of "5" makes the row key "05-1" an operator's jack.
        session->sysModel.operatorJacks = {"5", "", "", ""};
        TableGrid g = test::tableGrid(ForwardingColumns, {QStringList{rowKey, "213"} + before});
        const test::Edit e = typeInRow(g, field, text);
        QCOMPARE(e.accepted, !after.isEmpty());
        if (after.isEmpty()) {
            // A refusal names the jack and leaves every forwarding cell as it was.
            QCOMPARE(e.shown, (IdLists{{2379, 408, 2660, 2661}}));
            QVERIFY(test::lastMessage(env->prompts).contains("05-1"));
            QCOMPARE(g.rows[0].mid(2), before);
            return;
        }
        QVERIFY(e.shown.isEmpty());
        QStringList shown = g.rows[0].mid(2);
        // The edited cell is compared by the Edit's final text and the other cells by what the
        // rule wrote into the row.
        shown[g.columnOf(field) - 2] = e.text;
        QCOMPARE(shown, after);
    }

    void noForwardingToTheOwnNumber() {
        // With these maps, jack 03-1 owns number 213, so forwarding that row to 213 is refused
        // with 2848.
        test::setDigits(session->sysModel.maps, "F00", "2");
        test::own(session->sysModel.maps, "E4=0013");  // jack 03-1
        TableGrid g = test::tableGrid(ForwardingColumns,
                                      {{"03-1", "213", "By Type", "Busy", "", "", "", "", "", ""}});
        QCOMPARE(typeInRow(g, "EXTFWDE", "213").shown, (IdLists{{2379, 2848}}));
        // After the number column is cleared, an empty destination is accepted.
        g.rows[0][1] = "";
        QVERIFY(typeInRow(g, "EXTFWDE", "").accepted);
    }

    void teiModes_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("result");
        // Automatic clears the fixed value, and Fixed puts 0 into an empty value but keeps one
        // already given. The same holds on the port table and on the one-record PRI form.
        QTest::newRow("automatic clears the value") << "Automatic" << "5" << "";
        QTest::newRow("fixed starts at 0") << "Fixed" << "" << "0";
        QTest::newRow("fixed keeps a value") << "Fixed" << "5" << "5";
    }
    void teiModes() {
        QFETCH(QString, mode);
        QFETCH(QString, value);
        QFETCH(QString, result);
        TableGrid ports = test::tableGrid({"ISDPORT_PKF", "ISDTEIFIX:131", "ISDNAM", "ISDTEIMOD:131"},
                                          {{"1", value, "", ""}});
        QVERIFY(typeInRow(ports, "ISDTEIMOD", mode).accepted);
        QCOMPARE(ports.cell(0, "ISDTEIFIX"), result);

        RecordGrid pri = test::recordGrid({{"PRCTEIFIX:130", value}, {"PRCCON:135", ""}, {"PRCTEIMOD:135", ""}});
        QVERIFY(typeInRecord(pri, "PRCTEIMOD", mode).accepted);
        QCOMPARE(pri.value("PRCTEIFIX"), result);
    }

    // Names and absent messages; names outside the rules' families get no rule.
    void contentRules() {
        // Name edits are accepted and set the column's changeMark to 1.
        TableGrid names = test::tableGrid({"EXTJCK_PKF", "EXTNAM"}, {{"01-1", ""}});
        QVERIFY(typeInRow(names, "EXTNAM", "Reception").accepted);
        QCOMPARE(names.columns[1].changeMark, 1);
        TableGrid lines = test::tableGrid({"COLNUM_PKF", "COLNAM"}, {{"1", ""}});
        QVERIFY(typeInRow(lines, "COLNAM", "Main line").accepted);
        QCOMPARE(lines.columns[1].changeMark, 1);

        TableGrid absent = test::tableGrid({"ABSNUM_PKF", "ABSMSG"}, {{"1", ""}});
        // Eight percent signs in an absent message get the same refusal that checkAbsMsgPercent
        // gives.
        QCOMPARE(typeInRow(absent, "ABSMSG", "%%%%%%%%").shown, (IdLists{{2811, 422, 2810}}));

        // These names only resemble the rules' families, such as a sixth step, a fifth message or
        // a fifth zone. Each is defined if missing and must accept "x y" unchanged with no
        // message.
        for (const char* name : {"UTTS06_", "UTTS0", "LC2DAY", "MWLPN17_", "TIMOGM5", "ARTZNE"}) {
            if (!session->lookups.parIdCol.contains(name)) test::defineField(*session, name, {});
            TableGrid g = test::tableGrid({"KEY", name}, {{"1", ""}});
            const test::Edit e = typeInRow(g, name, "x y");
            QVERIFY2(e.accepted && e.text == "x y" && e.shown.isEmpty(), name);
        }
    }

    // The one-record form names a field by its title in messages.
    void chargeLimitNamesTheTitle() {
        // With no charge decimals the upper limit is 999999999, so 1000000000 is refused.
        session->sysModel.chargeDecimals = 0;
        RecordGrid charges = test::recordGrid({{"CHGFRP:130", "0"}, {"CHGRAT:133", ""}});
        QCOMPARE(typeInRecord(charges, "CHGRAT", "1000000000").shown, (IdLists{{2379, 2816, 2829}}));
        // On the one-record form the message joins the column's name to text 2829 and ends with
        // the range.
        QVERIFY(test::lastMessage(env->prompts).contains(core::getColName(*session, "CHGRAT") + session->text(2829)));
        QVERIFY(test::lastMessage(env->prompts).endsWith("0 - 999999999]."));
    }
};

// QTEST_MAIN creates a full application around these rule tests.
QTEST_MAIN(TestCellRules)
#include "tst_cellrules.moc"
