// The route-plan editor: four rows per plan, the priority rules when a row
// is left and when the plans are saved, and a save that stores all rows or
// none.
#include "FeatureFixtures.h"
#include "features/ArsForm.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace wxa;
using features::ArsWindow;
using features::FeatureWindow;

namespace {
const core::Identity Site{1, 2, 3};  // route plans exist outside country 0
const QString Form = QStringLiteral("ARSRoutePlan");
}  // namespace

class TestArs : public QObject {
    Q_OBJECT

    test::FeatureTemplates templates;
    std::unique_ptr<test::FeatureSite> site;

    ArsWindow* open() {
        site = std::make_unique<test::FeatureSite>(templates, Site);
        return site->open<ArsWindow>(Form);
    }
    QByteArray stored() { return test::tableDigest(*site->s->siteDB, "ARSRoutPlan"); }
    // Types the six priority cells of a row.
    static void typeRow(ArsWindow& w, int row, const QStringList& cells) {
        for (int c = 0; c < cells.size(); ++c) QVERIFY2(w.edit(row, 2 + c, cells.at(c)), qPrintable(cells.at(c)));
    }
    // Puts the six priority cells of plan 2, zone B (grid row 5) into the
    // working copy, as a read from the PBX or an older site may leave them:
    // typed in, the cell rules would refuse a priority after an empty one.
    ArsWindow* openWithRow5(const QStringList& cells) {
        site = std::make_unique<test::FeatureSite>(templates, Site);
        QVariantList values;
        for (const QString& c : cells) values << (c.isEmpty() ? QVariant() : QVariant(c));
        values << 2 << "B";
        site->s->siteDB->exec("UPDATE ARSRoutPlan SET ARRP1C = ?, ARRP1M = ?, ARRP2C = ?, ARRP2M = ?, ARRP3C = ?, "
                              "ARRP3M = ? WHERE ARRIND = ? AND ARRZON = ?",
                              values);
        return site->open<ArsWindow>(Form);
    }
    QString shownText(int i) const { return site->env.prompts.shown.at(i).message.text; }

private slots:
    void cleanup() { site.reset(); }

    void everyPlanTakesFourRows() {
        ArsWindow* w = open();
        forms::TemplateGrid& g = w->grid();
        QCOMPARE(g.rowCount(), 32);
        QCOMPARE(g.columnCount(), 8);
        for (int r = 0; r < 12; ++r) QCOMPARE(g.text(r, 0), r % 4 == 0 ? QString::number(r / 4 + 1) : QString());
        QCOMPARE(g.text(1, 1), QString("B"));
        // The plan and the zone are shown, not edited; the priorities are edited.
        QVERIFY(!g.isEditable(0, 0) && !g.isEditable(0, 1));
        for (int c = 2; c < 8; ++c) QVERIFY(g.isEditable(5, c));
        QCOMPARE(g.looks.at(4).group, s().text(2348) + " 2");
        QCOMPARE(g.looks.at(5).heading, s().text(2874) + "\n" + s().text(2875));
        QCOMPARE(w->view()->currentIndex().column(), 2);
        QVERIFY(!w->userChangeMade() && !w->button(FeatureWindow::Apply)->isEnabled());
        QCOMPARE(w->button(FeatureWindow::OK)->text(), s().text(2962));
        QCOMPARE(w->button(FeatureWindow::Cancel)->toolTip(), s().text(2596));
        QVERIFY(site->told().isEmpty());
    }

    void savingChecksThePriorities_data() {
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QList<int>>("message");  // title and texts; none when the row is saved
        QTest::addColumn<QString>("priority");
        QTest::newRow("all empty") << QStringList{"", "", "", "", "", ""} << QList<int>{} << "";
        QTest::newRow("all filled") << QStringList{"1", "2", "3", "4", "5", "6"} << QList<int>{} << "";
        QTest::newRow("first two") << QStringList{"1", "2", "3", "4", "", ""} << QList<int>{} << "";
        QTest::newRow("after a gap") << QStringList{"1", "2", "", "", "3", "4"} << QList<int>{2844, 2843} << "3";
        QTest::newRow("first empty") << QStringList{"", "", "3", "4", "", ""} << QList<int>{2844, 2843} << "2";
        QTest::newRow("half of 2") << QStringList{"1", "2", "", "4", "", ""} << QList<int>{2811, 2348, 2349} << "2";
        QTest::newRow("half of 1") << QStringList{"1", "", "", "", "", ""} << QList<int>{2811, 2348, 2349} << "1";
    }
    void savingChecksThePriorities() {
        QFETCH(QStringList, cells);
        QFETCH(QList<int>, message);
        QFETCH(QString, priority);
        ArsWindow* w = openWithRow5(cells);
        QCOMPARE(w->grid().cells.rows.at(5).mid(2), cells);
        typeRow(*w, 9, {"8", "8", "", "", "", ""});  // a change elsewhere
        const QByteArray before = stored();
        site->env.prompts.shown.clear();
        w->click(FeatureWindow::Apply);
        if (message.isEmpty()) {
            QCOMPARE(site->told(), (QList<QList<int>>{{2599, 2630}}));
            QVERIFY(!w->userChangeMade());
            QCOMPARE(site->s->siteDB->scalar("SELECT ARRP1C FROM ARSRoutPlan WHERE ARRIND = 3 AND ARRZON = 'B'").toString(),
                     QString("8"));
            return;
        }
        QCOMPARE(site->told(), QList<QList<int>>{message});
        QVERIFY(shownText(0).contains(site->s->text(message.at(1)) + priority));
        QCOMPARE(stored(), before);  // nothing is written
        QVERIFY(w->userChangeMade());
        // OK leaves the form open too.
        QPointer<FeatureWindow> open = w;
        w->click(FeatureWindow::OK);
        QVERIFY(!test::closed(open));
    }

    void leavingARowWarnsOfHalfFilledPriorities() {
        ArsWindow* w = openWithRow5({"1", "", "", "2", "3", ""});
        w->setCurrentCell(5, 2);
        site->env.prompts.shown.clear();
        w->setCurrentCell(6, 2);
        // One warning per half-filled priority; the row change goes ahead.
        QCOMPARE(site->told(), (QList<QList<int>>{{2811, 2348, 2349}, {2811, 2348, 2349}, {2811, 2348, 2349}}));
        for (int k = 1; k <= 3; ++k) QVERIFY(shownText(k - 1).contains(s().text(2348) + QString::number(k)));
        QCOMPARE(w->view()->currentIndex().row(), 6);
        // Typed in, a half-filled priority warns when the row is left.
        site->env.prompts.shown.clear();
        typeRow(*w, 6, {"1", "", "", "", "", ""});
        w->setCurrentCell(7, 2);
        QCOMPARE(site->told(), (QList<QList<int>>{{2811, 2348, 2349}}));
        // A row whose priorities are complete leaves without a word.
        site->env.prompts.shown.clear();
        typeRow(*w, 7, {"1", "1", "2", "2", "", ""});
        w->setCurrentCell(8, 2);
        QVERIFY(site->told().isEmpty());
    }

    // All rows are stored in one transaction: a record that cannot be
    // written leaves every other record as it was.
    void aSaveThatBreaksOffStoresNothing() {
        ArsWindow* w = open();
        typeRow(*w, 0, {"1", "1", "", "", "", ""});
        typeRow(*w, 4, {"2", "2", "", "", "", ""});
        const QByteArray before = stored();
        site->s->siteDB->exec("CREATE TRIGGER refuse BEFORE UPDATE ON ARSRoutPlan WHEN OLD.ARRIND = 2 "
                              "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        site->env.prompts.shown.clear();
        QPointer<FeatureWindow> open = w;
        w->click(FeatureWindow::OK);
        QCOMPARE(stored(), before);
        QVERIFY(!site->s->siteDB->inTransaction());
        QCOMPARE(site->told().size(), 1);  // the error, shown
        QVERIFY(!test::closed(open) && w->userChangeMade());
        // Once the record can be written, the next save stores both plans.
        site->s->siteDB->exec("DROP TRIGGER refuse");
        w->click(FeatureWindow::OK);
        QVERIFY(test::closed(open));
        QCOMPARE(site->s->siteDB->scalar("SELECT COUNT(*) FROM ARSRoutPlan WHERE ARRP1C IS NOT NULL AND ARRP1C <> ''").toInt(), 2);
    }

    void functionKeysDoNothingHere() {
        ArsWindow* w = open();
        typeRow(*w, 0, {"1", "1", "", "", "", ""});
        const QByteArray before = stored();
        for (Qt::Key k : {Qt::Key_F5, Qt::Key_F6, Qt::Key_F7}) QTest::keyClick(w, k);
        QVERIFY(w->isVisible() && w->userChangeMade());
        QCOMPARE(stored(), before);
        QVERIFY(site->told().isEmpty());
    }

private:
    core::Session& s() { return *site->s; }
};

QTEST_MAIN(TestArs)
#include "tst_ars.moc"
