// The least-cost-routing editor: the carrier boxes that show and hide each
// carrier's columns, and the check of the time and fee pairs when a row is
// left (skipped once right after a refusal) and when the form is saved.
#include "FeatureFixtures.h"
#include "features/LcrForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

using namespace wxa;
using core::Identity;
using features::FeatureWindow;
using features::LcrWindow;

Q_DECLARE_METATYPE(Identity)

namespace {
const Identity Site{0, 2, 4};
const QString Form = QStringLiteral("LCRTimeCarrierV4");
const QString Time = QStringLiteral("08:00 AM");
const QString Fee = QStringLiteral("12.50");
}  // namespace

class TestLcr : public QObject {
    Q_OBJECT

    test::FeatureTemplates templates;
    std::unique_ptr<test::FeatureSite> site;

    LcrWindow* open(const Identity& id = Site, const QString& form = Form) {
        site = std::make_unique<test::FeatureSite>(templates, id);
        return site->open<LcrWindow>(form);
    }
    QByteArray stored() { return test::tableDigest(*site->s->siteDB, "LCRTimeCarrierV4"); }
    static QList<int> hiddenColumns(const LcrWindow& w) {
        QList<int> hidden;
        for (int c = 0; c < w.view()->model()->columnCount(); ++c)
            if (w.view()->isColumnHidden(c)) hidden << c;
        return hidden;
    }

private slots:
    void cleanup() { site.reset(); }

    void opensWithEveryCarrierShown_data() {
        QTest::addColumn<Identity>("id");
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("per");  // the text after 2453 in the label
        QTest::newRow("time bands") << Site << Form << 300;
        QTest::newRow("one carrier's plan") << Identity{0, 2, 0} << "LCRTimeCarrier1" << 444;
    }
    void opensWithEveryCarrierShown() {
        QFETCH(Identity, id);
        QFETCH(QString, form);
        QFETCH(int, per);
        LcrWindow* w = open(id, form);
        QCOMPARE(w->grid().columnCount(), 66);
        QCOMPARE(w->grid().rowCount(), 7);
        QCOMPARE(w->carrierLabel()->text(), site->s->text(2453) + " " + site->s->text(per));
        for (int i = 0; i < 8; ++i) QVERIFY(w->carrierBox(i)->isChecked());
        QCOMPARE(w->carrierBox(0)->text(), site->s->text(2046));
        QCOMPARE(w->carrierBox(7)->text(), site->s->text(3000));
        QVERIFY(hiddenColumns(*w).isEmpty());
        QCOMPARE(w->view()->currentIndex().column(), 2);
        QCOMPARE(w->windowTitle(), test::formContext(*site->s, form).caption + " ; 7" + site->s->text(2404));
        QCOMPARE(w->msgCounter(), 0);
    }

    void aCarrierBoxHidesAndShowsItsColumns() {
        LcrWindow* w = open();
        w->carrierBox(2)->setChecked(false);
        QList<int> third;
        for (int c = 18; c <= 25; ++c) third << c;
        QCOMPARE(hiddenColumns(*w), third);
        w->carrierBox(7)->setChecked(false);
        QCOMPARE(hiddenColumns(*w).size(), 16);
        QVERIFY(hiddenColumns(*w).contains(65) && !hiddenColumns(*w).contains(57));
        w->carrierBox(2)->setChecked(true);
        w->carrierBox(7)->setChecked(true);
        QVERIFY(hiddenColumns(*w).isEmpty());
        // A view state only.
        QVERIFY(!w->userChangeMade());
    }

    void aHalfFilledPairKeepsTheRowOnce() {
        LcrWindow* w = open();
        w->setCurrentCell(0, 2);
        QVERIFY(w->edit(0, 2, Time));  // a time without its fee
        w->setCurrentCell(1, 2);
        QCOMPARE(site->told(), (QList<QList<int>>{{2379, 2882}}));
        QCOMPARE(w->view()->currentIndex().row(), 0);
        QCOMPARE(w->msgCounter(), 1);
        // The next check is skipped: a second attempt leaves the row without a warning.
        site->env.prompts.shown.clear();
        w->setCurrentCell(1, 2);
        QVERIFY(site->told().isEmpty());
        QCOMPARE(w->view()->currentIndex().row(), 1);
        QCOMPARE(w->msgCounter(), 0);
        // Back on the row, the check holds again.
        w->setCurrentCell(0, 3);
        w->setCurrentCell(2, 3);
        QCOMPARE(site->told(), (QList<QList<int>>{{2379, 2882}}));
        // Opening a cell editor arms a skipped check again.
        QCOMPARE(w->msgCounter(), 1);
        w->view()->edit(w->view()->currentIndex());
        QCOMPARE(w->msgCounter(), 0);
        QLineEdit* editor = w->view()->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_Escape);  // closed without a change
        // Filling the fee lets the row go.
        site->env.prompts.shown.clear();
        QVERIFY(w->edit(0, 3, Fee));
        w->setCurrentCell(2, 3);
        QVERIFY(site->told().isEmpty());
        QCOMPARE(w->view()->currentIndex().row(), 2);
    }

    void aSaveWithAHalfFilledPairStoresNothing() {
        LcrWindow* w = open();
        QVERIFY(w->edit(1, 4, Time));
        QVERIFY(w->edit(1, 5, Fee));
        QVERIFY(w->edit(5, 61, Fee));  // a fee without its time, in the last carrier
        w->carrierBox(7)->setChecked(false);  // hidden columns are checked all the same
        const QByteArray before = stored();
        site->env.prompts.shown.clear();
        QPointer<FeatureWindow> open = w;
        w->click(FeatureWindow::OK);
        QCOMPARE(site->told(), (QList<QList<int>>{{2379, 2882}}));
        QCOMPARE(stored(), before);
        QVERIFY(!test::closed(open) && w->userChangeMade());
        // Emptying the fee lets the save through.
        QVERIFY(w->edit(5, 61, ""));
        site->env.prompts.shown.clear();
        w->click(FeatureWindow::Apply);
        QCOMPARE(site->told(), (QList<QList<int>>{{2599, 2630}}));
        QCOMPARE(site->s->siteDB->scalar("SELECT LCTC1F02_ FROM LCRTimeCarrierV4 WHERE LCTDN_PKF = 2").toString(),
                 QString("1250"));
    }

    void keysOfNoButtonChangeNothing() {
        LcrWindow* w = open();
        QVERIFY(w->edit(0, 2, Time));
        const QByteArray before = stored();
        site->env.prompts.shown.clear();
        for (Qt::Key k : {Qt::Key_F9, Qt::Key_F11, Qt::Key_F12}) QTest::keyClick(w, k);
        QVERIFY(w->isVisible() && w->userChangeMade());
        QCOMPARE(stored(), before);
        QVERIFY(site->told().isEmpty());
    }
};

QTEST_MAIN(TestLcr)
#include "tst_lcr.moc"
