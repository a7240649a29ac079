// The day/night editor: the inverted flags that lock their times, and the
// Automatic/Manual mode in the countries that have it, saved after the grid.
#include "FeatureFixtures.h"
#include "features/DayNightForm.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QLineEdit>
#include <QTest>

using namespace wxa;
using core::Identity;
using features::DayNightWindow;
using features::FeatureWindow;

Q_DECLARE_METATYPE(Identity)

namespace {
const Identity WithMode{0, 2, 4};
const Identity WithoutMode{2, 2, 1};
const QString Form = QStringLiteral("DNSettings");
}  // namespace

class TestDayNight : public QObject {
    Q_OBJECT

    test::FeatureTemplates templates;
    std::unique_ptr<test::FeatureSite> site;

    void openSite(const Identity& id) { site = std::make_unique<test::FeatureSite>(templates, id); }
    DayNightWindow* open() { return site->open<DayNightWindow>(Form); }
    int storedMode() { return site->s->siteDB->scalar("SELECT DNMDNM FROM DNMODE").toInt(); }

private slots:
    void cleanup() { site.reset(); }

    void theModeIsShownWhereTheCountryHasIt_data() {
        QTest::addColumn<Identity>("id");
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("shown");
        QTest::newRow("Automatic") << WithMode << 1 << true;
        QTest::newRow("Manual") << WithMode << 0 << true;
        QTest::newRow("no mode") << WithoutMode << 1 << false;
    }
    void theModeIsShownWhereTheCountryHasIt() {
        QFETCH(Identity, id);
        QFETCH(int, stored);
        QFETCH(bool, shown);
        openSite(id);
        site->s->siteDB->exec("UPDATE DNMODE SET DNMDNM = ?", {stored});
        DayNightWindow* w = open();
        QCOMPARE(w->modeFrame()->isVisible(), shown);
        QCOMPARE(w->grid().rowCount(), 7);
        QCOMPARE(w->view()->currentIndex().column(), 2);
        if (shown) {
            QCOMPARE(w->modeFrame()->title(), site->s->text(2987));
            QCOMPARE(w->modeButton(1)->text(), site->s->text(2038));
            QVERIFY(w->modeButton(stored)->isChecked() && !w->modeButton(1 - stored)->isChecked());
            QVERIFY(!w->userChangeMade());  // selecting the stored mode is no change
        } else {
            // The grid takes the frame's place.
            QVERIFY(w->view()->geometry().top() < w->modeFrame()->sizeHint().height());
            QVERIFY(!w->dataRS());
        }
        // Apply: only the mode's save tells its result.
        site->env.prompts.shown.clear();
        w->click(FeatureWindow::Apply);
        QCOMPARE(site->told(), (shown ? QList<QList<int>>{{2599, 2630}} : QList<QList<int>>{}));
        QCOMPARE(storedMode(), stored);
    }

    // A stored mode that has no button opens the form with neither ticked
    // and is kept until the user picks one.
    void aModeWithoutAButtonIsKept() {
        openSite(WithMode);
        site->s->siteDB->exec("UPDATE DNMODE SET DNMDNM = 7");
        DayNightWindow* w = open();
        QCOMPARE(w->grid().rowCount(), 7);
        QVERIFY(!w->modeButton(0)->isChecked() && !w->modeButton(1)->isChecked());
        w->click(FeatureWindow::Apply);
        QCOMPARE(storedMode(), 7);
        w->modeButton(0)->click();
        w->click(FeatureWindow::Apply);
        QCOMPARE(storedMode(), 0);
        QVERIFY(!QFile::exists(QDir(site->env.dataDir.path()).filePath(files::ErrorLog)));
    }

    // The mode is stored only with its times: a grid save that stops keeps
    // the stored mode, on Apply as on OK.
    void aStoppedGridSaveKeepsTheMode() {
        openSite(WithMode);
        site->s->siteDB->exec("UPDATE DNMODE SET DNMDNM = 1");
        DayNightWindow* w = open();
        w->modeButton(0)->click();
        site->s->siteDB->exec("DELETE FROM DayNight WHERE DNTNUM_PKF = 3");  // the grid's records changed under it
        w->click(FeatureWindow::Apply);
        QCOMPARE(storedMode(), 1);
        QVERIFY(w->userChangeMade());
    }

    void aTickedFlagLocksItsTime() {
        openSite(WithMode);
        site->s->siteDB->exec("UPDATE DayNight SET DNTDAYD = 1, DNTNIGD = 0 WHERE DNTNUM_PKF = 2");
        DayNightWindow* w = open();
        forms::TemplateGrid& g = w->grid();
        const int time = g.columnOf("DNTTIMD"), flag = g.columnOf("DNTDAYD");
        const int night = g.columnOf("DNTTIMN"), nightFlag = g.columnOf("DNTNIGD");
        const auto editable = [&](int r, int c) { return w->view()->model()->flags(w->view()->model()->index(r, c)) & Qt::ItemIsEditable; };
        // Stored 1 shows unticked with its time editable; stored 0 shows ticked with its time locked and grey.
        QCOMPARE(g.text(1, flag), QString("0"));
        QCOMPARE(g.text(1, nightFlag), QString("1"));
        QVERIFY(editable(1, time));
        QVERIFY(!editable(1, night) && g.dimmedText.contains(g.cellKey(1, night)));
        QVERIFY(!w->edit(1, night, "09:00 PM"));
        // Ticking the day flag locks the day time; unticking the night flag frees the night time.
        QVERIFY(w->edit(1, flag, "1"));
        QVERIFY(w->edit(1, nightFlag, "0"));
        QVERIFY(!editable(1, time) && g.dimmedText.contains(g.cellKey(1, time)));
        QVERIFY(editable(1, night) && !g.dimmedText.contains(g.cellKey(1, night)));
        QVERIFY(!w->edit(1, time, "07:00 AM"));
        QVERIFY(w->edit(1, night, "09:00 PM"));
        QVERIFY(w->userChangeMade());
        // Saved inverted.
        w->click(FeatureWindow::OK);
        const Rows r = site->s->siteDB->query("SELECT DNTDAYD, DNTNIGD, DNTTIMN FROM DayNight WHERE DNTNUM_PKF = 2");
        QCOMPARE(r.rows.front(), (QVariantList{0, 1, "09:00 PM"}));
    }

    void aModeClickIsAChangeAndOkSavesGridAndMode() {
        openSite(WithMode);
        site->s->siteDB->exec("UPDATE DNMODE SET DNMDNM = 0");
        DayNightWindow* w = open();
        QPointer<FeatureWindow> open = w;
        QVERIFY(!w->button(FeatureWindow::Apply)->isEnabled());
        QTest::mouseClick(w->modeButton(1), Qt::LeftButton);
        QVERIFY(w->userChangeMade() && w->button(FeatureWindow::Apply)->isEnabled());
        site->env.prompts.shown.clear();
        w->click(FeatureWindow::OK);
        QVERIFY(site->told().isEmpty());
        QVERIFY(test::closed(open));
        QCOMPARE(storedMode(), 1);
    }

    // Opening a cell editor and leaving it is no change: Apply stays off and
    // Cancel closes without a question.
    void openingACellEditorIsNoChange() {
        openSite(WithMode);
        DayNightWindow* w = open();
        QPointer<FeatureWindow> open = w;
        const forms::TemplateGrid& g = w->grid();
        const QModelIndex at = w->view()->model()->index(0, g.columnOf("DNTTIMD"));
        QTest::mouseClick(w->view()->viewport(), Qt::LeftButton, {}, w->view()->visualRect(at).center());
        QTest::mouseDClick(w->view()->viewport(), Qt::LeftButton, {}, w->view()->visualRect(at).center());
        auto* editor = w->view()->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        QVERIFY(!w->userChangeMade() && !w->button(FeatureWindow::Apply)->isEnabled());
        QTest::keyClick(editor, Qt::Key_Escape);
        QVERIFY(!w->userChangeMade() && !w->button(FeatureWindow::Apply)->isEnabled());
        site->env.prompts.shown.clear();
        w->click(FeatureWindow::Cancel);
        QVERIFY(test::closed(open));
        QVERIFY(site->told().isEmpty());
    }
};

QTEST_MAIN(TestDayNight)
#include "tst_daynight.moc"
