/*
 * Data-driven QTest cases for PortLayouts, which turns a port text such as "E63", "F5" or "P0"
 * into a two-byte PortCode and back under a Port or Jack layout and a system number. They also
 * cover SitePortCodes, which first resolves a voice-mail name like "V3" through NumberMaps to its
 * wired port, and getOTBlockAndLOC, which places one-touch items in a store and offset. Each _data
 * slot builds rows, and the slot of the same name fetches them, runs the code and compares through
 * QTEST, with codes shown as hex by hexOf.
 */
#include "BlockFixtures.h"
#include "TestEnv.h"
#include "blocks/PortCodes.h"
#include "core/Identity.h"
#include "core/NumberMaps.h"

#include <QTest>

using namespace wxa;
using namespace wxa::blocks;

// Registers PortLayout with Qt's metatype system so it can serve as a QTest column type in
// ports_data and decodeOnly_data.
Q_DECLARE_METATYPE(wxa::blocks::PortLayout)

class TestPortCodes : public QObject {
    Q_OBJECT

    static QString hexOf(PortCode c) { return test::hexOf(QByteArray().append(char(c.b0)).append(char(c.b1))); }

private slots:
    // Encoding, and decoding the code back with the same layout.
    void ports_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<PortLayout>("layout");
        QTest::addColumn<int>("system");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("decoded");
        const auto port = PortLayout::Port, jack = PortLayout::Jack;
        QTest::newRow("E0") << "E0" << port << 2 << "01 00" << "E0";
        QTest::newRow("E63") << "E63" << port << 2 << "01 F9" << "E63";
        // Under the Jack layout the same E12 gives code 01 60 and decodes back as the bare "12",
        // without its letter.
        QTest::newRow("E12 as a jack") << "E12" << jack << 2 << "01 60" << "12";
        QTest::newRow("E100 large") << "E100" << port << 4 << "09 10" << "E100";
        QTest::newRow("E100 small") << "E100" << port << 1 << "C0 04" << "E100";
        // On system 1 not every number survives the trip: E192 encodes to C0 00, which decodes as
        // E96, and E255 in the next row comes back as E159, so the decoded column is kept apart
        // from the input text.
        QTest::newRow("E192 small comes back as E96") << "E192" << port << 1 << "C0 00" << "E96";
        QTest::newRow("E255 small") << "E255" << port << 1 << "C0 3F" << "E159";
        QTest::newRow("E200 large portable") << "E200" << port << 2 << "C0 08" << "E200";
        QTest::newRow("E66 ISDN slot 16") << "E66" << port << 2 << "04 08" << "E66";
        QTest::newRow("E178 ISDN slot 17 group 1") << "E178" << port << 2 << "0C 48" << "E178";
        QTest::newRow("F3") << "F3" << port << 2 << "28 81" << "F3";
        QTest::newRow("F5") << "F5" << port << 2 << "2B 01" << "F5";
        QTest::newRow("F6") << "F6" << port << 2 << "22 40" << "F6";
        QTest::newRow("F20") << "F20" << port << 2 << "22 CC" << "F20";
        QTest::newRow("P0") << "P0" << port << 2 << "40 00" << "P0";
        QTest::newRow("P255") << "P255" << port << 2 << "40 FF" << "P255";
        // Texts that name no port, the empty text included, encode as FF FF and decode to an empty
        // string.
        QTest::newRow("E65 is no port") << "E65" << port << 2 << "FF FF" << "";
        QTest::newRow("F7 is no port") << "F7" << port << 2 << "FF FF" << "";
        QTest::newRow("F40 is no port") << "F40" << port << 2 << "FF FF" << "";
        QTest::newRow("V3 is no port") << "V3" << port << 2 << "FF FF" << "";
        QTest::newRow("empty") << "" << port << 2 << "FF FF" << "";
    }
    void ports() {
        QFETCH(QString, text);
        QFETCH(PortLayout, layout);
        QFETCH(int, system);
        // PortLayouts is built per row from the system column, so one text can give different
        // codes: E100 is 09 10 on system 4 but C0 04 on system 1.
        const PortLayouts ports(system);
        const PortCode code = ports.extNoToPhyNo(text, layout);
        QTEST(hexOf(code), "code");
        // Decodes the code just produced rather than the expected hex, so each row checks text to
        // code to text under one layout.
        QTEST(ports.phyNoToExtnNo(code, layout), "decoded");
    }

    void decodeOnly_data() {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<PortLayout>("layout");
        QTest::addColumn<QString>("text");
        // Codes fed straight to phyNoToExtnNo with no encode row behind them; 00 48 decodes to "1"
        // under both layouts.
        QTest::newRow("kind 0 slot 1, either layout") << test::hex("00 48") << PortLayout::Port << "1";
        QTest::newRow("kind 0 slot 1 as a jack") << test::hex("00 48") << PortLayout::Jack << "1";
        QTest::newRow("kind 1 slot 4 is a plain number") << test::hex("21 05") << PortLayout::Port << "5";
        QTest::newRow("kind 3 names no port") << test::hex("60 00") << PortLayout::Port << "";
    }
    void decodeOnly() {
        QFETCH(QByteArray, code);
        QFETCH(PortLayout, layout);
        // code[0] is a char and may be signed; the quint8 cast keeps a byte such as 0xC0 at 192
        // instead of a negative value.
        QTEST(PortLayouts(2).phyNoToExtnNo({quint8(code[0]), quint8(code[1])}, layout), "text");
    }

    void phantomAbove255Fails() {
        // P255 is the highest phantom number the ports rows accept; one past it must raise
        // err::Overflow rather than yield a code.
        QCOMPARE(test::errorNumberOf([] { PortLayouts(2).extNoToPhyNo(QStringLiteral("P256"), PortLayout::Port); }), err::Overflow);
    }

    void oneTouchPlaces_data() {
        QTest::addColumn<int>("blockNo");
        QTest::addColumn<int>("system");
        QTest::addColumn<int>("dataItemNo");
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("store");
        QTest::addColumn<int>("offset");
        // Columns are block number, system, data item number and item, then the store and offset
        // expected back; item 8 of block 78 lands 800 past item 7, and block 12 gets store 195 at
        // offset 0 even for data item 500.
        QTest::newRow("78 item 7") << 78 << 2 << 0 << 7 << 195 << 0;
        QTest::newRow("78 item 8") << 78 << 2 << 0 << 8 << 195 << 800;
        QTest::newRow("76 large second half") << 76 << 4 << 40 << 8 << 195 << 800;
        QTest::newRow("76 large third store") << 76 << 4 << 96 << 0 << 207 << 0;
        QTest::newRow("76 small") << 76 << 1 << 48 << 0 << 207 << 0;
        QTest::newRow("77 large") << 77 << 2 << 100 << 0 << 195 << 800;
        QTest::newRow("80 small") << 80 << 1 << 96 << 0 << 207 << 0;
        QTest::newRow("other blocks") << 12 << 2 << 500 << 0 << 195 << 0;
    }
    void oneTouchPlaces() {
        QFETCH(int, blockNo);
        QFETCH(int, system);
        QFETCH(int, dataItemNo);
        QFETCH(int, item);
        const OneTouchPlace p = getOTBlockAndLOC(blockNo, dataItemNo, item, system);
        QTEST(p.store, "store");
        QTEST(p.offset, "offset");
    }

    // The site's port codes: a voice-mail port goes as the jack port it is
    // wired to, or as no port; the layout follows the connected PBX.
    void sitePortCodes() {
        core::NumberMaps maps;
        maps.updatePNNumber("0050", "V3");
        // 0050 gets the voice-mail name V3 and, through vmNumToPNCol, the jack port E12, so V3
        // must encode exactly as E12 does.
        maps.vmNumToPNCol.add("0050", "E12");
        maps.updatePNNumber("0051", "V4");  // a port wired to no jack
        core::Identity pbx{0, 4, 4};
        const SitePortCodes site(pbx, maps);
        const PortLayouts layouts(4);
        QCOMPARE(site.extNoToPhyNo("V3", PortLayout::Port), layouts.extNoToPhyNo("E12", PortLayout::Port));
        // Lower-case v3 resolves as well, and the Jack layout is passed on to the E12 lookup.
        QCOMPARE(site.extNoToPhyNo("v3", PortLayout::Jack), layouts.extNoToPhyNo("E12", PortLayout::Jack));
        QCOMPARE(site.extNoToPhyNo("V4", PortLayout::Port), PortCode{});
        // V4 (wired to no jack) and an unknown V9 both give a default PortCode.
        QCOMPARE(site.extNoToPhyNo("V9", PortLayout::Port), PortCode{});
        QCOMPARE(hexOf(site.extNoToPhyNo("E100", PortLayout::Port)), QString("09 10"));
        // pbx is changed after site was built and the expected E100 code moves from the system 4
        // value 09 10 to the system 1 value C0 04, the pair the ports rows expect, so site must
        // follow the changed system.
        pbx.system = 1;
        QCOMPARE(hexOf(site.extNoToPhyNo("E100", PortLayout::Port)), QString("C0 04"));
        QCOMPARE(site.phyNoToExtnNo({0xC0, 0x04}, PortLayout::Port), QString("E100"));
    }
};

QTEST_GUILESS_MAIN(TestPortCodes)
#include "tst_portcodes.moc"
