// The feature editors in Interactive mode against the simulated PBX: the
// form reads its blocks when it opens and OK or Apply writes them back, so
// that a form opened afresh reads what the first one wrote.
#include "FeaturePbx.h"
#include "blocks/BlockImages.h"
#include "blocks/BlockRows.h"
#include "blocks/FormTransfer.h"
#include "features/ArsForm.h"
#include "features/DayNightForm.h"
#include "features/DdiForm.h"
#include "features/LcrForm.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace wxa;
using core::Identity;
using features::FeatureWindow;

namespace {
// Ids into the session's blockDefs. programPbx uses each entry's block number, data item and
// offset to place the encoded block in the simulator's image.
constexpr int DayNightBlock = 9;
constexpr int ModeBlock = 21;
constexpr int RoutePlanBlock = 17;
constexpr int CarrierTimesBlock = 222;
constexpr int ExtensionNumberBlock = 3;
constexpr int ClipBlock = 126;
constexpr int FlexibleNumberBlock = 8;
}  // namespace

class TestFeatureOnline : public QObject {
    Q_OBJECT

    test::FeatureTemplates templates;
    // Replaced by connect() in each test and closed through sitePbx in cleanup.
    std::unique_ptr<test::FeatureSite> site;
    test::SitePbx sitePbx;
    // pbx and jobs are references into sitePbx, so they refer to whatever sitePbx.connect sets up.
    std::unique_ptr<pbxsim::Simulator>& pbx = sitePbx.pbx;
    std::unique_ptr<online::TransferJobs>& jobs = sitePbx.jobs;

    // A site of the identity and a PBX of the same identity (the ROM code
    // tells the PBX's country and version), logged in, in Interactive mode.
    void connect(const Identity& id, const QString& rom) {
        site = std::make_unique<test::FeatureSite>(templates, id);
        sitePbx.connect(*site, id, rom);
        // After connect the session's PBX identity matches the site's.
        QCOMPARE(site->s->pbx, id);
        site->s->buttonBackColor = "-2147483633";
    }

    // The PBX holds a table as the working copy would after the update: the
    // rows go into the table's blocks, which are written into the PBX's
    // memory; the working copy is then put back as it was.
    void programPbx(const QString& table, const QString& update, const QString& undo, const QList<int>& blocks) {
        // The order matters: the update first, then the rows are turned into blocks and written
        // into the image. The undo runs only after that, so the image keeps the updated rows while
        // the working copy goes back to how it was.
        core::Session& s = *site->s;
        s.siteDB->exec(update);
        QStringList columns;
        // The block conversion is given every column of the table, in the order columns() lists
        // them.
        for (const ColumnInfo& c : s.siteDB->columns(table)) columns << c.name;
        blocks::readWriteBlock(s, blocks::RowMode::RowsToBlocks, table, columns);
        blocks::BlockImages images(s);
        for (int id : blocks) {
            const core::BlockDefEntry& e = s.blockDefs.at(id);
            // Each block is encoded for the whole site and written at its entry's address in the
            // PBX image.
            pbx->image().write(e.blockNo, e.dataItemNo, e.dataOffset, images.encode(id, blocks::WriteJob::WholeSite));
        }
        // Once the undo has run, a form that shows the programmed values must have read them from
        // the PBX.
        s.siteDB->exec(undo);
        blocks::resetBlockFlags(s.blockDefs);
    }
    QString cell(const QString& sql) { return site->s->siteDB->scalar(sql).toString(); }

private slots:
    // Closes the session and the simulator that connect set up.
    void cleanup() { sitePbx.close(site); }

    void dayNightTimesAndModeGoBothWays() {
        connect({0, 2, 4}, "741AD");
        // The row with DNTNUM_PKF 3 is grid row 2 below.
        const QString row3 = "SELECT DNTTIMD FROM DayNight WHERE DNTNUM_PKF = 3";
        const QString before = cell(row3);
        programPbx("DayNight", "UPDATE DayNight SET DNTTIMD = '06:45 AM' WHERE DNTNUM_PKF = 3",
                   QString("UPDATE DayNight SET DNTTIMD = '%1' WHERE DNTNUM_PKF = 3").arg(before), {DayNightBlock});
        // The PBX holds mode 0 while the working copy goes back to 1, so the checked first button
        // comes from the read.
        programPbx("DNMODE", "UPDATE DNMODE SET DNMDNM = 0", "UPDATE DNMODE SET DNMDNM = 1", {ModeBlock});

        auto* w = site->open<features::DayNightWindow>("DNSettings");
        const int time = w->grid().columnOf("DNTTIMD");
        QCOMPARE(w->grid().text(2, time), QString("06:45 AM"));
        QVERIFY(w->modeButton(0)->isChecked());  // Manual, as the PBX holds it
        QVERIFY(w->edit(2, time, "07:15 AM"));
        // The second mode is chosen so that the reopened form can show that the mode was written.
        w->modeButton(1)->click();
        QPointer<FeatureWindow> first = w;
        w->click(FeatureWindow::OK);
        QVERIFY(test::closed(first));
        QVERIFY(site->told().isEmpty());
        // No request the form sent was refused by the simulator.
        QCOMPARE(pbx->badRequests(), 0);
        QCOMPARE(cell(row3), QString("07:15 AM"));

        // The working copy forgets; a form opened afresh reads what the PBX now holds.
        site->s->siteDB->exec("UPDATE DayNight SET DNTTIMD = '11:11 AM' WHERE DNTNUM_PKF = 3");
        site->s->siteDB->exec("UPDATE DNMODE SET DNMDNM = 0");
        blocks::resetBlockFlags(site->s->blockDefs);
        auto* again = site->open<features::DayNightWindow>("DNSettings");
        QCOMPARE(again->grid().text(2, time), QString("07:15 AM"));
        QVERIFY(again->modeButton(1)->isChecked());
    }

    void routePlansGoBothWays() {
        connect({1, 2, 3}, "741BD");
        // Joins plan 2's two columns, so that one comparison checks both.
        const QString plan2 = "SELECT ARRP2C || '/' || ARRP2M FROM ARSRoutPlan WHERE ARRIND = 2 AND ARRZON = 'A'";
        // Plan 1 is set on the zone A row with ARRIND 2. The undo clears plan 1 in every row.
        programPbx("ARSRoutPlan", "UPDATE ARSRoutPlan SET ARRP1C = '4', ARRP1M = '5' WHERE ARRIND = 2 AND ARRZON = 'A'",
                   "UPDATE ARSRoutPlan SET ARRP1C = NULL, ARRP1M = NULL", {RoutePlanBlock});

        auto* w = site->open<features::ArsWindow>("ARSRoutePlan");
        // That row is grid row 4. Columns 2 and 3 hold plan 1 and columns 4 and 5 hold plan 2, as
        // the query on plan2 confirms after Apply.
        QCOMPARE(w->grid().text(4, 2), QString("4"));
        QCOMPARE(w->grid().text(4, 3), QString("5"));
        QVERIFY(w->edit(4, 4, "6"));
        QVERIFY(w->edit(4, 5, "7"));
        w->click(FeatureWindow::Apply);
        QCOMPARE(site->told(), (QList<QList<int>>{{2599, 2629}}));
        QVERIFY(!w->userChangeMade());
        QCOMPARE(pbx->badRequests(), 0);
        QCOMPARE(cell(plan2), QString("6/7"));
        // After a committed Apply nothing is changed, so Cancel closes without asking.
        w->click(FeatureWindow::Cancel);

        // Both plans are cleared in the working copy, so the four digits can come only from the
        // PBX.
        site->s->siteDB->exec("UPDATE ARSRoutPlan SET ARRP1C = NULL, ARRP1M = NULL, ARRP2C = NULL, ARRP2M = NULL");
        blocks::resetBlockFlags(site->s->blockDefs);
        auto* again = site->open<features::ArsWindow>("ARSRoutePlan");
        // "45" comes from the programmed plan 1 and "67" from the plan 2 that Apply wrote.
        QCOMPARE(again->grid().text(4, 2) + again->grid().text(4, 3) + again->grid().text(4, 4) + again->grid().text(4, 5),
                 QString("4567"));
    }

    void carrierTimesGoBothWays() {
        connect({0, 2, 4}, "741AD");
        // The fee is stored as "0340" and shown in the grid as "03.40". Likewise the "1.05"
        // entered below reads back as "01.05".
        programPbx("LCRTimeCarrierV4", "UPDATE LCRTimeCarrierV4 SET LCTC2T01_ = '09:30 AM', LCTC2F01_ = '0340' WHERE LCTDN_PKF = 4",
                   "UPDATE LCRTimeCarrierV4 SET LCTC2T01_ = NULL, LCTC2F01_ = NULL", {CarrierTimesBlock});

        auto* w = site->open<features::LcrWindow>("LCRTimeCarrierV4");
        const int time = w->grid().columnOf("LCTC2T01_"), fee = w->grid().columnOf("LCTC2F01_");
        // The row with LCTDN_PKF 4 is grid row 3.
        QCOMPARE(w->grid().text(3, time) + " " + w->grid().text(3, fee), QString("09:30 AM 03.40"));
        QVERIFY(w->edit(5, time, "10:15 PM"));
        QVERIFY(w->edit(5, fee, "1.05"));
        QPointer<FeatureWindow> first = w;
        w->click(FeatureWindow::OK);
        QVERIFY(test::closed(first));
        QVERIFY(site->told().isEmpty());
        QCOMPARE(pbx->badRequests(), 0);

        site->s->siteDB->exec("UPDATE LCRTimeCarrierV4 SET LCTC2T01_ = NULL, LCTC2F01_ = NULL");
        blocks::resetBlockFlags(site->s->blockDefs);
        auto* again = site->open<features::LcrWindow>("LCRTimeCarrierV4");
        QCOMPARE(again->grid().text(3, time) + " " + again->grid().text(3, fee), QString("09:30 AM 03.40"));
        // Both the programmed row and the row written by OK come back from the PBX.
        QCOMPARE(again->grid().text(5, time) + " " + again->grid().text(5, fee), QString("10:15 PM 01.05"));
    }

    void clipNumbersAreWrittenToTheKelb() {
        connect({0, 2, 4}, "741AD");
        core::Session& s = *site->s;
        // The KELB numbers its extensions as the working copy does.
        programPbx("Extensions", "UPDATE Extensions SET EXTCLIP = ''", "UPDATE Extensions SET EXTCLIP = ''",
                   {ExtensionNumberBlock});
        programPbx("FlexibleNum", "UPDATE FlexibleNum SET FLXFEAT = FLXFEAT", "UPDATE FlexibleNum SET FLXFEAT = FLXFEAT",
                   {FlexibleNumberBlock});
        auto* w = site->open<features::DdiWindow>("DIDFormat");
        QString number;
        // The first PN key starting with 'E' that has an extension column gives the number. The
        // loop keeps the first hit and ignores later ones.
        for (const QString& pn : s.sysModel.maps.pnKeyByIndex)
            if (pn.startsWith('E') && number.isEmpty())
                if (const QString* n = s.sysModel.maps.pnToExtnCol.find(pn)) number = *n;
        QVERIFY(!number.isEmpty());
        // The cells are set directly in the grid data, not through edit(), before the panel is
        // opened.
        w->grid().cells.rows[0][features::DdiWindow::DdiCol] = "4711";
        w->grid().cells.rows[0][features::DdiWindow::DayCol] = number;
        // A copy of the CLIP block's bytes, kept to show that the panel's write reached the PBX
        // image.
        const QByteArray clipBefore = pbx->image().block(ClipBlock)->bytes;
        w->openPanel();
        w->panelButton("cmdExtnCLIP")->click();
        QCOMPARE(site->told(), (QList<QList<int>>{{2396, 2395}}));
        QCOMPARE(pbx->badRequests(), 0);
        // The raw form of the number, as it is stored in EXTNUM, is used to find the extension's
        // row.
        const QString raw = sysmodel::NumberPlan(s).extnToFlexRaw(number, true, true, {});
        const QString clip = "SELECT EXTCLIP FROM Extensions WHERE EXTNUM = '" + raw + "'";
        QCOMPARE(cell(clip), QString("4711"));

        // The CLIP block of the KELB was written.
        QVERIFY(pbx->image().block(ClipBlock)->bytes != clipBefore);
        // The working copy forgets; a read of the extensions brings it back from the KELB.
        s.siteDB->exec("UPDATE Extensions SET EXTCLIP = ''");
        blocks::resetBlockFlags(s.blockDefs);
        Recordset rs(*s.siteDB, "SELECT EXTJCK_PKF, EXTNUM, EXTCLIP FROM Extensions");
        // A read of the Extensions recordset from the PBX brings EXTCLIP back into the working
        // copy.
        QVERIFY(jobs->run(core::TransferOpCode::OpReadForm, &rs));
        QCOMPARE(cell(clip), QString("4711"));
    }
};

QTEST_MAIN(TestFeatureOnline)
#include "tst_featureonline.moc"
