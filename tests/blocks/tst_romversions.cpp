/*
 * Checks the ROM-version helpers: how a release token picks a PBX system, the table of 24 ROM
 * codes, the text getROMNumber gives for a country, version and system, and how pbxReleaseOf maps
 * a code and a country selector back to a version and country. When pbxReleaseOf cannot place a
 * code it returns the release it is given. everyShownCodeMapsBack ties the two lookups together by
 * sending every shown code back through pbxReleaseOf. displayedCode uses a session to show when
 * the stored ROM version replaces the table text. The last slot decodes pseudo block 192 to read a
 * country selector.
 */
#include "BlockFixtures.h"
#include "TestEnv.h"
#include "blocks/BlockCodec.h"
#include "blocks/PortCodes.h"
#include "blocks/RomVersions.h"

#include <QTest>

using namespace wxa;
using namespace wxa::blocks;

// Needed so releases_data can declare a PbxRelease column and releases can compare against it with
// QTEST.
Q_DECLARE_METATYPE(wxa::blocks::PbxRelease)

class TestRomVersions : public QObject {
    Q_OBJECT

private slots:
    // Only the exact upper-case tokens "593", "7741S" and "7741MS" give systems other than 2.
    // "7741M", an older token, an empty token and a lower-case "7741s" all fall to 2, so matching
    // is case-sensitive and 2 is the fallback.
    void tokens_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<int>("system");
        QTest::newRow("small") << "593" << 1;
        QTest::newRow("slave alone") << "7741S" << 3;
        QTest::newRow("master plus slave") << "7741MS" << 4;
        QTest::newRow("master") << "7741M" << 2;
        QTest::newRow("older token") << "417" << 2;
        QTest::newRow("no token") << "" << 2;
        QTest::newRow("lower case is another token") << "7741s" << 2;
    }
    void tokens() {
        QFETCH(QString, token);
        QTEST(pbxSystemOfToken(token), "system");
    }

    void twentyFourCodes() {
        // A set of the codes that is as large as the table shows that no code repeats. romCodeOf
        // picks "741DC" out of the full ROM string "KELB 741DC  1.00".
        QCOMPARE(int(romReleases().size()), 24);
        QSet<QString> codes;
        for (const RomRelease& r : romReleases()) codes.insert(r.code);
        QCOMPARE(codes.size(), 24);
        QCOMPARE(romCodeOf(QStringLiteral("KELB 741DC  1.00")), QString("741DC"));
    }

    // Every code the table shows maps back to its version and, with the
    // country selector that country's PBX reports, to its country.
    void everyShownCodeMapsBack() {
        // Countries 0, 1 and 2 all report selector 0, so for them pbxReleaseOf must tell the
        // country from the code alone.
        const QMap<int, int> selectorOf{{0, 0}, {1, 0}, {2, 0}, {3, 3}, {4, 1}, {5, 2}};
        int shown = 0;
        for (int country = 0; country <= 5; ++country)
            for (int version = 0; version <= 4; ++version)
                for (int system : {1, 2, 4}) {
                    // An empty result means the country has no such version for that system; such
                    // combinations are skipped and not counted.
                    QString code = getROMNumber(country, version, system);
                    if (code.isEmpty()) continue;
                    ++shown;
                    // Dropping the suffix turns a text like "593DC and above" into a code that
                    // pbxReleaseOf can look up.
                    code.remove(QStringLiteral(" and above"));
                    // System 1 codes start with 593, while systems 2 and 4 share the 741 prefix.
                    QCOMPARE(code.left(3), QString(system == 1 ? "593" : "741"));
                    // The fallback {9, 9} matches no expected pair, so a failed lookup cannot pass
                    // the next comparison by accident.
                    const PbxRelease r = pbxReleaseOf(code, selectorOf[country], PbxRelease{9, 9});
                    QCOMPARE(r, (PbxRelease{version, country}));
                }
        QCOMPARE(shown, 3 * 6 * 3);  // three versions a country, three systems
    }

    void romNumbers_data() {
        QTest::addColumn<int>("country");
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("system");
        QTest::addColumn<QString>("text");
        // Version 1 of country 0 and any version of country 6 give an empty text. A later version
        // can show as "and above", and the first release has different codes on the two lines
        // (593AA and 741AB).
        QTest::newRow("no such version") << 0 << 1 << 2 << "";
        QTest::newRow("and above, small") << 2 << 3 << 1 << "593DC and above";
        QTest::newRow("large master plus slave") << 3 << 1 << 4 << "741CC";
        QTest::newRow("first release differs by line") << 0 << 0 << 1 << "593AA";
        QTest::newRow("first release, large") << 0 << 0 << 2 << "741AB";
        QTest::newRow("no such country") << 6 << 1 << 2 << "";
    }
    void romNumbers() {
        QFETCH(int, country);
        QFETCH(int, version);
        QFETCH(int, system);
        QTEST(getROMNumber(country, version, system), "text");
    }

    void releases_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("selector");
        QTest::addColumn<PbxRelease>("release");
        // This value equals the fallback that releases() passes, so a row expecting it is a code
        // that pbxReleaseOf could not place.
        const PbxRelease previous{2, 3};
        QTest::newRow("table, fixed country") << "593BC" << 0 << PbxRelease{2, 1};
        // The same code "741CA" gives country 5 under selector 2 but keeps country 3 under
        // selector 1, so only some selector values move the country.
        QTest::newRow("c1 selector 2") << "741CA" << 2 << PbxRelease{1, 5};
        QTest::newRow("c1 selector 1 keeps the country") << "741CA" << 1 << PbxRelease{1, 3};
        // Codes after the table's last release of a pair still resolve. "741AZ" gives {4, 0}.
        // "741DD" gives country 4 under selector 1 and falls back to country 3 under an unknown
        // selector 7.
        QTest::newRow("later release of pair A") << "741AZ" << 0 << PbxRelease{4, 0};
        QTest::newRow("later release of pair B") << "593BE" << 0 << PbxRelease{3, 1};
        QTest::newRow("later release of pair D") << "741DD" << 1 << PbxRelease{3, 4};
        QTest::newRow("later release of pair D, unknown selector") << "741DD" << 7 << PbxRelease{3, 3};
        // Pair C has no later releases, an unknown code is not placed, and a lower-case code is
        // not placed either; each of these returns the fallback.
        QTest::newRow("pair C has no later releases") << "741CD" << 0 << previous;
        QTest::newRow("unknown code") << "XYZ12" << 0 << previous;
        QTest::newRow("lower case") << "741dc" << 0 << previous;
    }
    void releases() {
        QFETCH(QString, code);
        QFETCH(int, selector);
        QTEST(pbxReleaseOf(code, selector, PbxRelease{2, 3}), "release");
    }

    // The session holds "741DZ", yet while interactiveMode is false the table text is shown. Once
    // interactiveMode is true, passing true gives the stored version and passing false still gives
    // the table text.
    void displayedCode() {
        test::TestEnv env;
        auto s = env.session();
        s->romVersion = QStringLiteral("741DZ");
        const core::Identity site{2, 4, 3};
        QCOMPARE(getROMNumber(*s, site, true), QString("741DC and above"));  // Batch mode: the table
        s->interactiveMode = true;
        QCOMPARE(getROMNumber(*s, site, true), QString("741DZ"));
        QCOMPARE(getROMNumber(*s, site, false), QString("741DC and above"));
    }

    // definePseudoBlock192 leaves the entry's dataItemNo as it was. Decoding the four bytes
    // through block 192 must then yield a country selector of 32.
    void pseudoBlockGivesTheCountrySelector() {
        core::BlockDefEntry e;
        e.dataItemNo = 7;
        definePseudoBlock192(e);
        QCOMPARE(e.dataItemNo, 7);
        PortLayouts ports(2);
        BlockCodec(ports).decode(192, e, test::hex("05 20 FF 5A"));
        QCOMPARE(countrySelectorOf(e), 32);
    }
};

// Runs the tests without a GUI application, as these slots need no widgets.
QTEST_GUILESS_MAIN(TestRomVersions)
#include "tst_romversions.moc"
