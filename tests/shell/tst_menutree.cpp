// The menu states that follow the site, without a window.
#include "TestEnv.h"
#include "core/LangTable.h"
#include "shell/MenuTree.h"
#include "shell/StatusText.h"
#include "shell/WholeSiteRule.h"

#include <QAction>
#include <QTest>

using namespace wxa;
using shell::MenuTree;

namespace {

// Identities by country, system and version; an empty list is all of them.
struct Region {
    QList<int> countries, systems, versions;
    // Each list is one condition and all three must hold; an empty list lets any value through.
    // For example, {{0}, {}, {1, 2, 3, 4}} holds for country 0, system 2, version 3, but not for
    // country 0, system 2, version 0.
    bool holds(const core::Identity& id) const {
        return (countries.isEmpty() || countries.contains(id.country)) &&
               (systems.isEmpty() || systems.contains(id.system)) && (versions.isEmpty() || versions.contains(id.version));
    }
};

// Wherever its region holds, every name in shown must be visible and every name in hidden must not
// be.
struct VisibilityCase {
    Region region;
    QStringList shown;
    QStringList hidden;
};

// These are groups of item names that the cases below show or hide together. With mnuLCR and
// mnuDIDFormat they name 25 items, the count that the walk checks.
const QStringList Ars = {"mnuARSLeadingDigit", "mnuARSModifyDigits", "mnuARSRoutePlan", "mnuARSTimeZones",
                         "mnuTRSARSOptions"};
const QStringList LcrPerCarrier = {"mnuLCRLead", "mnuLCRTimeZones"};
const QStringList LcrSingle = {"mnuLCRLeadDigit", "mnuLCRTimeCarrierV4"};
const QStringList LaterVersions = {"mnuMSN1DDI", "mnuUCDTable", "mnuRZ4681Primary", "mnuRZ4682OGP",
                                   "mnuRZ4683Line"};
const QStringList Tie = {"mnuTIERoute", "mnuTIEControl", "mnuTIEDISAUserCode"};
const QStringList Pri = {"mnuPRISettings", "mnuPRIConfig"};
const QStringList PsKeys = {"mnuPS4COButtons", "mnuPS5TPF"};
const QStringList Slave = {"mnuExpCardP2", "mnuRS232P2"};

// Each site's items, case by case: together the cases settle every one of
// the 25 items for every identity.
const QList<VisibilityCase> VisibilityCases = {
    {{{0}, {}, {0}}, QStringList{"mnuLCR"} + LcrPerCarrier, LcrSingle},
    {{{0}, {}, {1, 2, 3, 4}}, QStringList{"mnuLCR"} + LcrSingle, LcrPerCarrier},
    {{{1, 2, 3, 4, 5}, {}, {}}, Ars, QStringList{"mnuLCR"} + LcrPerCarrier + LcrSingle},
    {{{0}, {}, {}}, Pri, Ars},
    {{{}, {}, {0}}, {}, LaterVersions},
    {{{}, {}, {1, 2, 3, 4}}, LaterVersions, {}},
    {{{1}, {}, {}}, {}, PsKeys},
    {{{0, 2, 3, 4, 5}, {}, {}}, PsKeys, {}},
    {{{1}, {}, {1, 2}}, {"mnuDIDFormat"}, Tie},
    {{{0, 1}, {}, {3, 4}}, QStringList{"mnuDIDFormat"} + Tie, {}},
    {{{0}, {}, {0, 1, 2}}, {}, QStringList{"mnuDIDFormat"} + Tie},
    {{{1}, {}, {0}}, {}, QStringList{"mnuDIDFormat"} + Tie},
    {{{2, 3, 4, 5}, {}, {}}, {}, QStringList{"mnuDIDFormat"} + Tie},
    {{{1, 2, 3, 4, 5}, {1}, {}}, {}, Pri},
    {{{}, {2, 3, 4}, {}}, Pri, {}},
    {{{}, {1, 2}, {}}, {}, Slave},
    {{{}, {3, 4}, {}}, Slave, {}},
};

// Text i reads "<i>" for i from 0 to 3999, so a built string shows which text numbers it used. For
// example, text 2669 comes out as "<2669>".
core::LangTable numberedTexts() {
    QVector<QString> texts(4000);
    for (int i = 0; i < texts.size(); ++i) texts[i] = QStringLiteral("<%1>").arg(i);
    core::LangTable t;
    t.setTexts(texts);
    return t;
}

}  // namespace

class TestMenuTree : public QObject {
    Q_OBJECT
private slots:
    // This walks 6 countries × 4 systems × 5 versions, 120 identities in all. For each one it
    // applies every case whose region holds.
    void countryMenusForEveryIdentity() {
        MenuTree tree;
        // Disabling the item first lets the last check show that setCountryMenus leaves enabled
        // state alone.
        tree.item("mnuUCDTable")->setEnabled(false);  // only visibility changes
        for (int c = 0; c <= 5; ++c) {
            for (int s = 1; s <= 4; ++s) {
                for (int v = 0; v <= 4; ++v) {
                    const core::Identity id{c, s, v};
                    tree.setCountryMenus(id);
                    QSet<QString> settled;
                    for (const VisibilityCase& k : VisibilityCases) {
                        if (!k.region.holds(id)) continue;
                        const QString where = QStringLiteral(" (C%1 S%2 V%3)").arg(c).arg(s).arg(v);
                        for (const QString& n : k.shown) QVERIFY2(tree.item(n)->isVisible(), qPrintable(n + where));
                        for (const QString& n : k.hidden) QVERIFY2(!tree.item(n)->isVisible(), qPrintable(n + where));
                        for (const QStringList& names : {k.shown, k.hidden})
                            settled += QSet<QString>(names.begin(), names.end());
                    }
                    // The holding cases must name all 25 items between them. For country 0, system
                    // 2, version 0 these are: cases one (5 items), four (7), five (5), eight (2),
                    // eleven (4) and the Slave-hiding case (2), which makes 25.
                    QCOMPARE(settled.size(), 25);
                }
            }
        }
        QVERIFY(!tree.item("mnuUCDTable")->isEnabled());
    }

    // Each row gives the enable flag and site state passed to enableMenus, the items expected
    // enabled and disabled, and whether mnuLCR is visible.
    void enableMenus_data() {
        QTest::addColumn<bool>("enable");
        QTest::addColumn<int>("country");
        QTest::addColumn<bool>("onLine");
        QTest::addColumn<bool>("hasFile");
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<QStringList>("disabled");
        QTest::addColumn<bool>("lcrVisible");
        const QStringList site = {"mnuExtns", "mnuDECT", "mnuISDN", "mnuLines", "mnuARS", "mnuSysMenu", "mnuSave",
                                  "mnusaveas", "mnuSysMap", "mnuProList", "mnuUniversalForm", "mnuFormHelpTips",
                                  "mnuSystemVersion"};
        const QStringList always = {"mnuNew", "mnuOpen", "mnuFile", "mnuView", "mnuHelp", "mnuOverview"};
        const QStringList transfers = {"mnuLoadAllForms", "mnuLoadAllMorvalex"};
        // With country 0, mnuLCR is shown. In the other-country row (country 3) it is hidden,
        // though the site items are still enabled.
        QTest::newRow("site opened") << true << 0 << false << false << (site + always + QStringList{"mnuLCR"})
                                     << transfers << true;
        QTest::newRow("no site") << false << 0 << false << false << always << (site + transfers + QStringList{"mnuLCR"})
                                 << true;
        QTest::newRow("other country") << true << 3 << false << false << site << QStringList{} << false;
        // On line with enable false, only mnuLoadAllMorvalex is expected enabled, and only when
        // the site has a file. The unnamed-site row disables both transfers.
        QTest::newRow("on line, named site") << false << 0 << true << true << QStringList{"mnuLoadAllMorvalex"}
                                             << QStringList{"mnuLoadAllForms"} << true;
        QTest::newRow("on line, unnamed site") << true << 0 << true << false << QStringList{} << transfers << true;
    }
    void enableMenus() {
        QFETCH(bool, enable);
        QFETCH(int, country);
        QFETCH(bool, onLine);
        QFETCH(bool, hasFile);
        QFETCH(QStringList, enabled);
        QFETCH(QStringList, disabled);
        MenuTree tree;
        // Calling with every flag inverted first means each expected state must come from the
        // second call, not from how the tree was built. Both calls use system 2, version 4.
        tree.enableMenus(!enable, {{country, 2, 4}, !onLine, !hasFile});  // the opposite first
        tree.enableMenus(enable, {{country, 2, 4}, onLine, hasFile});
        for (const QString& n : enabled) QVERIFY2(tree.item(n)->isEnabled(), qPrintable(n));
        for (const QString& n : disabled) QVERIFY2(!tree.item(n)->isEnabled(), qPrintable(n));
        // QTEST compares the visibility with the row's lcrVisible column.
        QTEST(tree.item("mnuLCR")->isVisible(), "lcrVisible");
    }

    // The shortcut of an item counts only while its menus are open to the user.
    void reachableThroughItsMenus() {
        // An item is reachable only while it and the menus above it are visible and enabled. Names
        // match regardless of case, and an unknown name is never reachable.
        MenuTree tree;
        QVERIFY(tree.reachable("mnuExtn1Primary"));
        QVERIFY(tree.reachable("MNUEXTN1PRIMARY"));
        tree.item("mnuExtns")->setEnabled(false);
        QVERIFY(!tree.reachable("mnuExtn1Primary"));
        QVERIFY(!tree.reachable("mnuGainData"));  // the maintenance menu starts hidden
        tree.item("mnuMaint")->setVisible(true);
        QVERIFY(tree.reachable("mnuGainData"));
        QVERIFY(tree.reachable("mnuLCRLeadDigit1"));
        // Hiding mnuLCRLead is enough to make mnuLCRLeadDigit1 unreachable.
        tree.item("mnuLCRLead")->setVisible(false);
        QVERIFY(!tree.reachable("mnuLCRLeadDigit1"));
        QVERIFY(!tree.reachable("mnuNoSuchItem"));
    }

    // A site name such as "Hotel.Vdb" counts as a file. An empty name and "WXA_Temp.dat" do not.
    void siteHasFile() {
        QVERIFY(shell::siteHasFile("Hotel.Vdb"));
        QVERIFY(!shell::siteHasFile(""));
        QVERIFY(!shell::siteHasFile("WXA_Temp.dat"));
    }

    // The model column is the text number expected for the model, and number is the figure printed
    // after text 2355.
    void systemStatusText_data() {
        QTest::addColumn<int>("country");
        QTest::addColumn<int>("system");
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("model");
        QTest::addColumn<QString>("number");
        QTest::newRow("large master, country 0") << 0 << 2 << 1 << 2667 << "4";
        QTest::newRow("large master, country 3") << 3 << 2 << 1 << 2667 << "3";
        QTest::newRow("small model") << 2 << 1 << 0 << 2666 << "3";
        QTest::newRow("slave only") << 5 << 3 << 3 << 2668 << "4";
        QTest::newRow("master plus slave") << 0 << 4 << 4 << 2665 << "6";
        QTest::newRow("version 2 as 3") << 1 << 4 << 2 << 2665 << "5";
    }
    void systemStatusText() {
        QFETCH(int, country);
        QFETCH(int, system);
        QFETCH(int, version);
        QFETCH(int, model);
        QFETCH(QString, number);
        // The texts are numbered, so the expected string shows the text numbers used. For example,
        // the "large master, country 0" row expects "<2669><2667> - <2355> 4 ( R1 )".
        const QString text = shell::systemStatusText(numberedTexts(), {country, system, version}, "R1");
        QCOMPARE(text, QStringLiteral("<2669><%1> - <2355> %2 ( R1 )").arg(model).arg(number));
    }
};

// Every private slot runs as a test function, and each _data slot feeds rows to the slot of the
// same name.
QTEST_MAIN(TestMenuTree)
#include "tst_menutree.moc"
