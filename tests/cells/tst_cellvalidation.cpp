// The validation of an edited cell: range and length by the column's type
// code, the conversions by KeyType, the numbering and jack fields, and the
// numbering maps, which change only with an accepted edit.
#include "CellFixtures.h"

#include <QTest>

using namespace wxa;
using cells::TableGrid;
using test::IdList;
using test::IdLists;

namespace {

// A grid that cannot take the final text: the failure of a grid control.
class FailingGrid final : public cells::CellGrid {
public:
    // Every call passes through to the wrapped grid except setEditText. The wrapped grid is held
    // by reference, so it must outlive this wrapper; the tests declare it first.
    explicit FailingGrid(cells::CellGrid& inner) : inner_(inner) {}
    QString editText() const override { return inner_.editText(); }
    // Always throws instead of writing, so validation gets as far as storing the final text and
    // fails there. The wrapped grid keeps the typed text, and the maps test can check what was
    // taken back.
    void setEditText(const QString&) override {
        throw Error(err::InvalidArgument, QStringLiteral("Invalid property value"));
    }
    QString rowKey() const override { return inner_.rowKey(); }
    bool hasField(const QString& f) const override { return inner_.hasField(f); }
    QString value(const QString& f) const override { return inner_.value(f); }
    void setValue(const QString& f, const QString& v) override { inner_.setValue(f, v); }
    QStringList valuesInOtherRecords(const QString& f) const override { return inner_.valuesInOtherRecords(f); }
    QString typeCode(const QString& f) const override { return inner_.typeCode(f); }
    void setChangeMark(const QString& f, int mark) override { inner_.setChangeMark(f, mark); }

private:
    // Not owned: the wrapper never copies or deletes the grid it forwards to.
    cells::CellGrid& inner_;
};

}  // namespace

class TestCellValidation : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnv> env;
    std::unique_ptr<core::Session> session;
    // Index of the edited field's definition in session->fieldDefs. It starts as TSTFLD and is
    // repointed when conversionsByKeyType defines another field.
    int testField = 0;

    core::NumberMaps& maps() { return session->sysModel.maps; }
    // at() throws on a bad index instead of reading past the end, so a missing definition fails
    // the test loudly.
    core::FieldDefEntry& testDef() { return session->fieldDefs.at(testField); }

    test::Edit edit(cells::CellGrid& grid, const QString& field) {
        // Typing goes through the env's prompts, so every beep and shown message of the edit
        // collects in env->prompts for the checks.
        return test::typeInto(*session, env->prompts, grid, field);
    }
    // One cell of a one-row grid: the row key in column 0, the field in column 1.
    test::Edit editCell(const QString& field, const QString& code, const QString& rowKey, const QString& text) {
        // The header "field:code" gives the edited column its type code, and "old" is the cell's
        // value before the edit; editCell("TSTFLD", "135", "1", "64") builds the columns KEY and
        // TSTFLD:135 and types "64" into row 0.
        TableGrid g = test::tableGrid({"KEY", field + ":" + code}, {{rowKey, "old"}});
        g.type(0, field, text);
        return edit(g, field);
    }

private slots:
    // QTest calls init before each test function and each data row, so every case starts with
    // fresh maps, zero beeps, no shown messages and testField back on TSTFLD.
    void init() {
        env = std::make_unique<test::TestEnv>();
        session = test::siteSession(*env, {0, 2, 4});
        // TSTFLD is defined with no options; its keyType, style, limits and length are set per
        // case before the edit.
        testField = test::defineField(*session, "TSTFLD", {});
        // The plan of the number examples: leading digits 2 (pointer 00) and 3 (01).
        test::setDigits(maps(), "F00", "2");
        test::setDigits(maps(), "F01", "3");
        // Sets the session's count of flexible numbers to 16 before any number edit.
        session->flexNumSets.flexNumCount = 16;
    }

    void rangeAndLength_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("keyType");
        QTest::addColumn<int>("style");
        QTest::addColumn<double>("minValue");
        QTest::addColumn<double>("maxValue");
        QTest::addColumn<QString>("text");
        QTest::addColumn<IdList>("refusal");  // title first; none when accepted
        QTest::addColumn<int>("beeps");
        // Each list is the exact sequence of ids one refusal shows; cases share them so a refusal
        // of the same kind must show the same ids.
        const IdList none, length{2379, 2823}, range{2379, 2816, 2817}, empty{2379, 2821};
        // With minValue and maxValue both 0 no check applies, so even empty text is accepted.
        QTest::newRow("no range, any code") << "131" << 1 << 0 << 0.0 << 0.0 << "" << none << 0;
        // For keyType 2 with maxValue 0, minValue acts as a minimum length of 4: "123" and "" are
        // refused, "1234" passes.
        QTest::newRow("minimum length, short") << "135" << 2 << 0 << 4.0 << 0.0 << "123" << length << 0;
        QTest::newRow("minimum length, empty") << "135" << 2 << 0 << 4.0 << 0.0 << "" << length << 0;
        QTest::newRow("minimum length, met") << "135" << 2 << 0 << 4.0 << 0.0 << "1234" << none << 0;
        QTest::newRow("text in range") << "135" << 1 << 0 << 1.0 << 64.0 << "64" << none << 0;
        QTest::newRow("text out of range") << "135" << 1 << 0 << 1.0 << 64.0 << "65" << range << 0;
        // Under code 135 with keyType 1, empty text escapes the range check. The numeric codes in
        // the loop below refuse it with one beep instead.
        QTest::newRow("text empty") << "135" << 1 << 0 << 1.0 << 64.0 << "" << none << 0;
        // keyType 18 refuses empty text with a beep even under code 135.
        QTest::newRow("plain digits empty") << "135" << 18 << 0 << 1.0 << 2.0 << "" << empty << 1;
        for (const char* code : {"131", "130", "132", "133", "60"}) {
            QTest::addRow("numeric %s empty", code) << code << 1 << 0 << 1.0 << 8.0 << "" << empty << 1;
            QTest::addRow("numeric %s out of range", code) << code << 1 << 0 << 1.0 << 8.0 << "9" << range << 0;
        }
        // Style 2 lets empty text through although code 131 would otherwise refuse it.
        QTest::newRow("numeric list") << "131" << 1 << 2 << 1.0 << 8.0 << "" << none << 0;
        // An empty type code gets none of the numeric checks.
        QTest::newRow("unknown code") << "" << 1 << 0 << 1.0 << 8.0 << "" << none << 0;
    }
    void rangeAndLength() {
        QFETCH(QString, code);
        QFETCH(IdList, refusal);
        QFETCH(int, beeps);
        QFETCH(int, keyType);
        QFETCH(int, style);
        QFETCH(double, minValue);
        QFETCH(double, maxValue);
        QFETCH(QString, text);
        // Validation reads the definition at edit time, so the case's limits must be set before
        // editCell; the casts narrow to the quint8 fields.
        testDef().keyType = static_cast<quint8>(keyType);
        testDef().style = static_cast<quint8>(style);
        testDef().minValue = minValue;
        testDef().maxValue = maxValue;
        const test::Edit e = editCell("TSTFLD", code, "1", text);
        // Accepted exactly when no refusal is expected, and then nothing is shown; a refusal shows
        // one list.
        QCOMPARE(e.accepted, refusal.isEmpty());
        QCOMPARE(e.shown, (refusal.isEmpty() ? IdLists() : IdLists{refusal}));
        QCOMPARE(env->prompts.beeps, beeps);
        // The length refusal's message must end with the minimum length, 4 here.
        if (refusal == IdList{2379, 2823}) QVERIFY(test::lastMessage(env->prompts).endsWith("4"));
    }

    // Rows 1, 2, 7 and 8 of the large model's ISDN table may go without a
    // class of service and bus mode.
    void isdnPortsThatMayStayEmpty_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("rowKey");
        QTest::addColumn<int>("system");
        QTest::addColumn<bool>("accepted");
        // Each of the two fields gets the same three cases: only row 7 on system 2 may stay empty.
        for (const auto& [field, code] : {std::pair{"ISDCOS", "131"}, {"ISDBM", "135"}}) {
            QTest::addRow("%s row 7, large", field) << field << code << "7" << 2 << true;
            QTest::addRow("%s row 3, large", field) << field << code << "3" << 2 << false;
            QTest::addRow("%s row 7, small", field) << field << code << "7" << 1 << false;
        }
    }
    void isdnPortsThatMayStayEmpty() {
        QFETCH(QString, field);
        QFETCH(QString, code);
        QFETCH(QString, rowKey);
        QFETCH(int, system);
        // The system is set before the edit because the empty-row rule depends on it.
        session->site.system = system;
        const test::Edit e = editCell(field, code, rowKey, "");
        QTEST(e.accepted, "accepted");
        // A refused empty cell beeps once; an accepted one does not.
        QCOMPARE(env->prompts.beeps, e.accepted ? 0 : 1);
    }

    void conversionsByKeyType_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("keyType");
        QTest::addColumn<int>("decimals");  // of charge values
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");  // "-" refused
        QTest::addColumn<IdList>("refusal");
        const IdList none;
        // keyType 5 pads with stars to fieldLen, which is 4 here: "1" becomes "1***", and full or
        // empty text is kept.
        QTest::newRow("stars: one digit") << "TSTFLD" << 5 << 0 << "1" << "1***" << none;
        QTest::newRow("stars: full length") << "TSTFLD" << 5 << 0 << "1234" << "1234" << none;
        QTest::newRow("stars: empty") << "TSTFLD" << 5 << 0 << "" << "" << none;
        QTest::newRow("brackets") << "TSTFLD" << 3 << 0 << "1[23]4" << "1[23]4" << none;
        // Brackets may enclose digits, but nesting them is refused.
        QTest::newRow("nested brackets") << "TSTFLD" << 3 << 0 << "[1[2]]" << "-" << IdList{2819, 2818};
        // LCXFEE under keyType 14 gets at least two whole digits and exactly two decimals: "5"
        // gives "05.00", ".5" gives "00.50", and "123.4" keeps three whole digits as "123.40".
        QTest::newRow("fee: whole") << "LCXFEE" << 14 << 0 << "5" << "05.00" << none;
        QTest::newRow("fee: one decimal") << "LCXFEE" << 14 << 0 << "5.5" << "05.50" << none;
        QTest::newRow("fee: separator last") << "LCXFEE" << 14 << 0 << "5." << "05.00" << none;
        QTest::newRow("fee: three digits") << "LCXFEE" << 14 << 0 << "123.4" << "123.40" << none;
        QTest::newRow("fee: no whole part") << "LCXFEE" << 14 << 0 << ".5" << "00.50" << none;
        QTest::newRow("fee: three decimals") << "LCXFEE" << 14 << 0 << "5.555" << "-" << IdList{2379, 2824};
        QTest::newRow("fee: two separators") << "LCXFEE" << 14 << 0 << "1.2." << "-" << IdList{2379, 2825};
        // For LCXFEE empty text is accepted unchanged, while the same keyType on TSTFLD refuses
        // it.
        QTest::newRow("fee: empty stays empty") << "LCXFEE" << 14 << 0 << "" << "" << none;
        // Other fields under keyType 14 keep one decimal: "5" gives "5.0", "5.55" is refused, and
        // a trailing separator as in "12." is left as typed.
        QTest::newRow("tenths: whole") << "TSTFLD" << 14 << 0 << "5" << "5.0" << none;
        QTest::newRow("tenths: no whole part") << "TSTFLD" << 14 << 0 << ".5" << "0.5" << none;
        QTest::newRow("tenths: separator last") << "TSTFLD" << 14 << 0 << "12." << "12." << none;
        QTest::newRow("tenths: two decimals") << "TSTFLD" << 14 << 0 << "5.55" << "-" << IdList{2379, 2826};
        QTest::newRow("tenths: empty") << "TSTFLD" << 14 << 0 << "" << "-" << IdList{2379, 2825};
        // keyType 15 pads the decimals to chargeDecimals: 3 turns "1.5" into "1.500"; 0 leaves "5"
        // as "5".
        QTest::newRow("charge: filled to 3") << "TSTFLD" << 15 << 3 << "1.5" << "1.500" << none;
        QTest::newRow("charge: no whole part") << "TSTFLD" << 15 << 2 << ".5" << "0.50" << none;
        QTest::newRow("charge: no decimals") << "TSTFLD" << 15 << 0 << "5" << "5" << none;
        QTest::newRow("charge: too many decimals")
            << "TSTFLD" << 15 << 3 << "1.2345" << "-" << IdList{2379, 2827, 2828};
        QTest::newRow("charge: too large") << "TSTFLD" << 15 << 3 << "1000000" << "-" << IdList{2379, 2816, 2829};
        // The largest charge with 3 decimals is 999999.999; one more whole digit, as in "1000000",
        // is refused.
        QTest::newRow("charge: largest") << "TSTFLD" << 15 << 3 << "999999.999" << "999999.999" << none;
        QTest::newRow("charge: two separators") << "TSTFLD" << 15 << 2 << "1.2.3" << "-" << IdList{2379, 2825};
        QTest::newRow("charge: empty") << "TSTFLD" << 15 << 2 << "" << "-" << IdList{2379, 2821};
        QTest::newRow("number reference: 0") << "TSTFLD" << 20 << 0 << "0" << "0" << none;
        QTest::newRow("number reference: empty") << "TSTFLD" << 20 << 0 << "" << "" << none;
        // keyType 20 accepts "0" and empty text; "899" is refused.
        QTest::newRow("number reference: no digits") << "TSTFLD" << 20 << 0 << "899" << "-" << IdList{2379, 2899};
    }
    void conversionsByKeyType() {
        QFETCH(QString, field);
        QFETCH(int, keyType);
        QFETCH(int, decimals);
        QFETCH(QString, result);
        QFETCH(IdList, refusal);
        QFETCH(QString, text);
        // Init has reset testField to TSTFLD, so another field is defined here and testDef below
        // refers to it.
        if (field != "TSTFLD") testField = test::defineField(*session, field, {});
        testDef().keyType = static_cast<quint8>(keyType);
        // fieldLen sets the star padding of keyType 5.
        testDef().fieldLen = 4;
        session->sysModel.chargeDecimals = decimals;
        const test::Edit e = editCell(field, "135", "1", text);
        QCOMPARE(e.accepted, result != "-");
        // A refused edit leaves the typed text; an accepted one leaves the converted text.
        QCOMPARE(e.text, result == "-" ? text : result);
        QCOMPARE(e.shown, (refusal.isEmpty() ? IdLists() : IdLists{refusal}));
        if (refusal.contains(2829))  // the range of the stored whole number, in the field's decimals
            QVERIFY(test::lastMessage(env->prompts).endsWith("0 - 999999.999]."));
    }

    // Own numbers and destinations go through the number plan; an accepted
    // own number marks its column and stands in the maps.
    void numbersOfThePlan() {
        // Two numbers are owned beforehand. Row 0 types "213", which is recorded for E0 as "0013"
        // under the plan set in init.
        test::own(maps(), {"E64=0012", "E1=0015"});
        TableGrid ext = test::tableGrid({"EXTJCK_PKF", "EXTNUM"}, {{"01-1", "212"}, {"01-2", "215"}});
        ext.type(0, "EXTNUM", "213");
        QVERIFY(edit(ext, "EXTNUM").accepted);
        QCOMPARE(maps().pnToNumCol.item("E0"), QString("0013"));
        // An accepted own number sets the column's change mark to 1.
        QCOMPARE(ext.columns[1].changeMark, 1);

        // The mark is cleared so it can be checked that the refused edit below does not set it.
        ext.columns[1].changeMark = 0;
        ext.type(1, "EXTNUM", "213");  // E0's number now
        const test::Edit clash = edit(ext, "EXTNUM");
        QVERIFY(!clash.accepted);
        // The first id of the first shown list identifies the clash.
        QCOMPARE(clash.shown.value(0).value(0), 2889);
        // After the refusal, E1 keeps its old number, so a refused edit leaves the maps as they
        // were.
        QCOMPARE(maps().pnToNumCol.item("E1"), QString("0015"));
        QCOMPARE(ext.columns[1].changeMark, 0);

        // "0" is a destination only in the DDI table.
        QVERIFY(editCell("IDDRID", "135", "1", "0").accepted);
        // The accepted "0" shows no message at all.
        QVERIFY(env->prompts.shown.isEmpty());
        // The same "0" is refused in the forwarding column of the extension table.
        QVERIFY(!editCell("EXTFWDE", "135", "01-1", "0").accepted);

        // Hunting-group members with MSN digits of an ISDN port: the mark
        // counts the digits.
        TableGrid hunting = test::tableGrid({"HNTGRP_PKF", "HNTGA01_"}, {{"1", ""}});
        hunting.type(0, "HNTGA01_", "2125");
        QVERIFY(edit(hunting, "HNTGA01_").accepted);
        // The mark here is 21, not 1, for the four MSN digits typed.
        QCOMPARE(hunting.columns[1].changeMark, 21);
    }

    // A forwarding destination of a row that forwards all calls to an
    // extension may not be a hunting group.
    void destinationOfAllCallsForwarding() {
        // F9 owns "0020"; typing "220" below reaches that hunting group through the plan.
        test::own(maps(), "F9=0020");  // a station hunting group
        TableGrid fwd = test::tableGrid({"EXTJCK_PKF", "EXTNUM", "EXTFWDS:131", "EXTFWDB:131", "EXTFWDE"},
                                        {{"02-1", "", "All Calls", "Extension", ""}});
        fwd.type(0, "EXTFWDE", "220");
        // Refused while the row forwards all calls to an extension.
        QVERIFY(!edit(fwd, "EXTFWDE").accepted);
        // Column 3 is EXTFWDB. Once it says "Voice Mail", the same typed text in EXTFWDE is
        // accepted on the second edit.
        fwd.rows[0][3] = "Voice Mail";
        QVERIFY(edit(fwd, "EXTFWDE").accepted);
    }

    void jacksOfDevices_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("rowKey");
        QTest::addColumn<int>("system");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");  // "-" refused
        QTest::addColumn<QString>("user");    // the jack user that holds it
        QTest::addColumn<int>("message");
        // A one-digit jack is padded to two digits, "7" to "07", and recorded for the user named
        // in the row.
        QTest::newRow("voice mail row 3") << "VMPJCK" << "3" << 2 << "7" << "07" << "V1" << 0;
        QTest::newRow("voice mail row 5") << "VMPJCK" << "5" << 2 << "9" << "09" << "V2" << 0;
        // Rows 5 and 6 both record their jack under V2.
        QTest::newRow("voice mail row 6 shares V2") << "VMPJCK" << "6" << 2 << "9" << "09" << "V2" << 0;
        // On system 2, row 13 refuses jack 20 but accepts 40, recorded for V6.
        QTest::newRow("voice mail row 13, main cabinet") << "VMPJCK" << "13" << 2 << "20" << "-" << "" << 2815;
        QTest::newRow("voice mail row 13, slave") << "VMPJCK" << "13" << 2 << "40" << "40" << "V6" << 0;
        QTest::newRow("DSS console") << "DSSJCK" << "1" << 2 << "3" << "03" << "D0" << 0;
        QTest::newRow("DSS paired jack") << "DSSPJK" << "1" << 2 << "4" << "04" << "P0" << 0;
        // On system 1, row 9 of the DSS table refuses jack 16.
        QTest::newRow("DSS row 9 of 16") << "DSSJCK" << "9" << 1 << "16" << "-" << "" << 2815;
        QTest::newRow("message-waiting unit") << "MWLDP" << "4" << 2 << "40" << "40" << "T3" << 0;
        QTest::newRow("system manager") << "SYSMNGR" << "" << 2 << "3" << "03" << "M0" << 0;
        // A port is jack-hyphen-port; unit 2's port 16 records "05-1" under S31, and "7-2" is
        // padded to "07-2".
        QTest::newRow("port 16 of unit 2") << "MWLPN16_" << "2" << 2 << "05-1" << "05-1" << "S31" << 0;
        QTest::newRow("port 1 of unit 1") << "MWLPN01_" << "1" << 2 << "7-2" << "07-2" << "S0" << 0;
        // A port needs a hyphen and a single digit after it; other shapes get 2836, while values
        // out of range get 2837 or 2815.
        QTest::newRow("port: two digits after") << "MWLPN01_" << "1" << 2 << "7-12" << "-" << "" << 2836;
        QTest::newRow("port: no hyphen") << "MWLPN01_" << "1" << 2 << "0712" << "-" << "" << 2836;
        QTest::newRow("port: jack 17, small") << "MWLPN01_" << "1" << 1 << "17-1" << "-" << "" << 2837;
        QTest::newRow("port: port 3") << "MWLPN01_" << "1" << 2 << "05-3" << "-" << "" << 2837;
        QTest::newRow("port: 01-1") << "MWLPN01_" << "1" << 2 << "01-1" << "-" << "" << 2837;
        QTest::newRow("port: unit 4, main cabinet") << "MWLPN01_" << "4" << 2 << "05-1" << "-" << "" << 2815;
        // The operator's jack is padded but not checked in the maps, since no user is given.
        QTest::newRow("operator") << "SYSOPER1" << "" << 2 << "7" << "07" << "" << 0;
    }
    void jacksOfDevices() {
        QFETCH(QString, field);
        QFETCH(QString, rowKey);
        QFETCH(int, system);
        QFETCH(QString, text);
        QFETCH(QString, result);
        QFETCH(QString, user);
        QFETCH(int, message);
        session->site.system = system;
        const test::Edit e = editCell(field, "135", rowKey, text);
        QCOMPARE(e.accepted, result != "-");
        // A refusal shows one list with its message id; an acceptance shows nothing.
        QCOMPARE(e.shown, (message ? IdLists{{2379, message}} : IdLists()));
        if (result == "-") {
            // A refused jack must leave no entry in the jack map.
            QVERIFY(maps().jackToNumCol.isEmpty());
            return;
        }
        QCOMPARE(e.text, result);
        // The stored key comes from jackTextFor on the converted text and the user, and it maps
        // back to that user.
        if (!user.isEmpty()) QCOMPARE(maps().numToJackCol.item(core::jackTextFor(result, user)), user);
    }

    void emptyJackFreesIt() {
        // Row 3 first takes jack 7, so V1 holds an entry in the jack map.
        QVERIFY(editCell("VMPJCK", "135", "3", "7").accepted);
        QVERIFY(editCell("VMPJCK", "135", "3", "").accepted);
        // Emptying the cell removes V1 from the jack map.
        QVERIFY(!maps().jackToNumCol.contains("V1"));
        // An empty port cell is accepted too.
        QVERIFY(editCell("MWLPN01_", "135", "1", "").accepted);
    }

    // The ports of the message-waiting units are unique across the grid; a
    // cell keeps its own jack.
    void portJacksOnce() {
        // Row 0 already holds "05-1" in its second port column.
        TableGrid mw = test::tableGrid({"MWLNUM_PKF", "MWLDP", "MWLPN01_", "MWLPN02_"},
                                       {{"1", "", "", "05-1"}, {"2", "", "", ""}});
        mw.type(1, "MWLPN01_", "05-1");
        // Row 1 is refused because row 0 holds the port.
        QCOMPARE(edit(mw, "MWLPN01_").shown, (IdLists{{2379, 2838}}));
        mw.type(0, "MWLPN01_", "05-1");
        // Row 0 itself is refused too: the same port in another column of the same row counts as
        // taken.
        QCOMPARE(edit(mw, "MWLPN01_").shown, (IdLists{{2379, 2838}}));
        mw.type(0, "MWLPN02_", "05-1");
        // Retyping a cell's own port is accepted.
        QVERIFY(edit(mw, "MWLPN02_").accepted);
    }

    void featureNumbers() {
        // Row 6's feature number "5" is stored under pointer F05.
        QVERIFY(editCell("FLXFEAT", "135", "6", "5").accepted);
        QCOMPARE(maps().pointerToValueCol.item("F05"), QString("5"));
        // "59" starts with the "5" just stored, so the QDNFEA edit is refused.
        QVERIFY(editCell("QDNFEA", "135", "1", "59").accepted == false);  // begun by row 6's digits
        // The id is read from the env's prompts rather than from the returned edit.
        QCOMPARE(env->prompts.shownIds().value(0).value(0), 2864);
    }

    // The numbering maps change with an accepted edit only: a failure after
    // the number was recorded takes it back, is logged under ValidCellData
    // and reaches the grid's handler.
    void mapsChangeOnlyWithAnAcceptedEdit() {
        TableGrid ext = test::tableGrid({"EXTJCK_PKF", "EXTNUM"}, {{"01-1", ""}});
        ext.type(0, "EXTNUM", "213");
        // The wrapper makes validation fail only when it writes the final text, after "213" has
        // passed every check.
        FailingGrid failing(ext);
        // The InvalidArgument thrown by setEditText reaches the caller unchanged.
        QCOMPARE(test::errorNumberOf([&] { cells::validCellData(*session, failing, "EXTNUM"); }), err::InvalidArgument);
        // Both directions of the number are checked, so a rollback must clear E0 and "0013" alike.
        QVERIFY(!maps().pnToNumCol.contains("E0"));
        QVERIFY(!maps().numToPNCol.contains("0013"));
        // The change mark is set only after a successful write, so it stays 0.
        QCOMPARE(ext.columns[1].changeMark, 0);
        QVERIFY(test::logText(*session).contains("ValidCellData"));

        TableGrid vm = test::tableGrid({"VMPNUM_PKF", "VMPJCK"}, {{"1", ""}});
        vm.type(0, "VMPJCK", "7");
        FailingGrid failingVm(vm);
        // For the jack case only a nonzero error number is required.
        QVERIFY(test::errorNumberOf([&] { cells::validCellData(*session, failingVm, "VMPJCK"); }) != 0);
        // Jack 7 for the voice-mail row was taken back, so the jack map is empty again.
        QVERIFY(maps().jackToNumCol.isEmpty());
    }

    // A field without a definition is a failure of the grid's metadata.
    void fieldWithoutDefinition() {
        // NOSUCH is never defined in the session, so validation finds no definition for the
        // column.
        TableGrid g = test::tableGrid({"KEY", "NOSUCH"}, {{"1", ""}});
        g.type(0, "NOSUCH", "1");
        // The missing definition raises InvalidArgument rather than a refusal shown to the user.
        QCOMPARE(test::errorNumberOf([&] { cells::validCellData(*session, g, "NOSUCH"); }), err::InvalidArgument);
        QVERIFY(test::logText(*session).contains("ValidCellData"));
        // The typed text stays in the cell; the failure does not overwrite it.
        QCOMPARE(g.editText(), QString("1"));
    }
};

// QTEST_MAIN supplies main(); the moc include below is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(TestCellValidation)
#include "tst_cellvalidation.moc"
