// The one-record programming form: the record shown transposed, edits with
// their interlocks, the save with its effects on the line tables and on the
// charges other open forms show, and the day/night mode.
#include "FlexFixtures.h"
#include "RecordingRunner.h"
#include "Generate.h"
#include "forms/TemplateAForm.h"
#include "forms/TemplateBForm.h"
#include "forms/TemplateGrid.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace wxa;
using core::Identity;
using forms::TemplateAWindow;
using forms::TemplateBWindow;

class TestTemplateB : public QObject {
    Q_OBJECT

    QTemporaryDir templates;
    std::unique_ptr<test::TestEnv> env;
    std::unique_ptr<core::Session> s;

    static inline const Identity Large{0, 2, 4};
    static inline const Identity T1Country{2, 2, 3};  // a country with T1 lines

    void openSite(const Identity& id = Large) {
        env = std::make_unique<test::TestEnv>();
        s = test::siteOnTemplate(*env, id, QDir(templates.path()).filePath(test::identityName(id) + ".Dat"));
    }
    template <typename W>
    std::unique_ptr<W> open(const QString& form) {
        return std::make_unique<W>(*s, test::formContext(*s, form));
    }
    QVariant stored(const QString& sql) { return s->siteDB->scalar(sql); }
    // The list text of a stored value of a row's list.
    QString listText(TemplateBWindow& w, const QString& field, qint64 value) {
        const int r = w.grid().rowOf(field);
        return *s->valueLists.list(w.grid().looks.at(r).listItem).textOfValue(value);
    }

private slots:
    void initTestCase() {
        const QString meta = test::TestEnv::builtProgramDir() + "/" + files::Metadata;
        for (const Identity& id : {Large, T1Country})
            wxagen::buildTemplate(meta, WXA_DATA_SOURCE_DIR, id, QDir(templates.path()).filePath(test::identityName(id) + ".Dat"));
    }
    void cleanup() {
        s.reset();
        env.reset();
    }

    // A value outside its field's list, as a PBX or an older site may hold
    // it: shown as it is, the form unchanged; its list opens on it and
    // closes without a change; Apply writes the record and keeps it.
    void aValueOutsideItsListIsShownAndKept() {
        openSite();
        s->siteDB->exec("UPDATE SystemMiscellaneous SET SYSPRMCS = 99");
        auto w = open<TemplateBWindow>("SystemMisc");
        w->resize(700, 500);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        const int r = w->grid().rowOf("SYSPRMCS");
        QCOMPARE(w->grid().text(r), QString("99"));
        QVERIFY(!w->userChangeMade() && !w->button(TemplateBWindow::Apply)->isEnabled());
        QTableView* view = w->view();
        const QModelIndex at = view->model()->index(r, 1);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(at).center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(at).center());
        auto* list = view->findChild<QComboBox*>();
        QVERIFY(list);
        QCOMPARE(list->currentText(), QString("99"));
        const QModelIndex other = view->model()->index(r == 0 ? 1 : 0, 1);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(other).center());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(w->grid().text(r), QString("99"));
        QVERIFY(!w->userChangeMade());
        w->click(TemplateBWindow::Apply);
        QVERIFY(!env->prompts.wasShown(2598));
        QCOMPARE(stored("SELECT SYSPRMCS FROM SystemMiscellaneous").toInt(), 99);
    }

    // One row per visible field, in record order, the ordinal in column 2:
    // the PRI configuration's hidden key gets no row, so its rows start at
    // ordinal 1; lists show their texts; the fixed TEI is blank while the
    // TEI mode is automatic.
    void recordOpensTransposed_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QList<int>>("ordinals");
        QTest::newRow("SystemMisc") << "SystemMisc" << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
        QTest::newRow("PRIConfig") << "PRIConfig" << QList<int>{1, 2, 3, 4};
    }
    void recordOpensTransposed() {
        QFETCH(QString, form);
        QFETCH(QList<int>, ordinals);
        openSite();
        auto w = open<TemplateBWindow>(form);
        QCOMPARE(w->grid().ordinals, ordinals);
        QCOMPARE(w->view()->model()->headerData(0, Qt::Horizontal).toString(), s->text(365));
        QCOMPARE(w->view()->model()->headerData(1, Qt::Horizontal).toString(), s->text(2597));
        QVERIFY(w->view()->isColumnHidden(2));
        for (int r = 0; r < w->grid().rowCount(); ++r)
            QCOMPARE(w->view()->model()->index(r, 2).data().toInt(), ordinals.at(r));
        QVERIFY(!w->userChangeMade() && !w->button(TemplateBWindow::Apply)->isEnabled());
        if (form == "PRIConfig") {
            QCOMPARE(w->grid().field(0), QString("PRCCON"));
            QCOMPARE(w->grid().text(0), listText(*w, "PRCCON", 15));
            QCOMPARE(w->grid().text(w->grid().rowOf("PRCTEIFIX")), QString());
            // A fixed TEI cannot be typed while the mode is automatic.
            QVERIFY(!w->edit(w->grid().rowOf("PRCTEIFIX"), "12"));
        } else {
            QCOMPARE(w->grid().text(0), stored("SELECT SYSMNGR FROM SystemMiscellaneous").toString());
            // A 12-hour country shows the stored time as it is.
            QCOMPARE(s->sysModel.country.timeFormat, 2);
            QCOMPARE(w->grid().text(w->grid().rowOf("SYSAT")), stored("SELECT SYSAT FROM SystemMiscellaneous").toString());
            // The cell-station list offers no "no cell station".
            const QStringList list = w->grid().looks.at(w->grid().rowOf("SYSPRMCS")).listTexts;
            QVERIFY(!list.isEmpty() && !list.contains(listText(*w, "SYSPRMCS", 255)));
        }
        w->resize(w->size());
        test::windowShot(*w, "templateb-" + form);
    }

    // Every one-record form of the site opens without a message, and a save
    // without edits stores the record exactly as it was.
    void everyFormStoresWhatItShows() {
        openSite();
        const Rows forms = s->metaDB->query(
            QString("SELECT FormName, FormSQL FROM FormDef WHERE FormType = 'TemplateB' AND %1").arg(core::identityFilter(s->site)));
        QVERIFY(forms.size() > 10);
        for (const QVariantList& f : forms.rows) {
            const QString name = f.at(0).toString();
            const QString table = tableOfSource(f.at(1).toString());
            const QByteArray before = test::tableDigest(*s->siteDB, table);
            auto w = open<TemplateBWindow>(name);
            QVERIFY2(w->grid().rowCount() > 0, qPrintable(name));
            QVERIFY2(env->prompts.shown.isEmpty(), qPrintable(name));
            w->click(TemplateBWindow::Apply);
            QVERIFY2(test::tableDigest(*s->siteDB, table) == before, qPrintable(name));
            env->prompts.shown.clear();
        }
        QVERIFY(!QFile::exists(s->log.logPath()));
    }

    // The fixed TEI is stored only with the TEI mode fixed (0); otherwise
    // 255, whatever its row shows. Apply in Batch mode stores the record,
    // marks the site edited and clears the change.
    void fixedTeiStoresPlaceholderUnlessFixed() {
        openSite();
        auto w = open<TemplateBWindow>("PRIConfig");
        const int mode = w->grid().rowOf("PRCTEIMOD"), fix = w->grid().rowOf("PRCTEIFIX");
        QVERIFY(w->edit(mode, listText(*w, "PRCTEIMOD", 0)));
        QVERIFY(w->edit(fix, "12"));
        QVERIFY(w->userChangeMade() && w->button(TemplateBWindow::Apply)->isEnabled());
        w->click(TemplateBWindow::Apply);
        QCOMPARE(stored("SELECT PRCTEIFIX FROM PRIConfig").toInt(), 12);
        QCOMPARE(stored("SELECT PRCTEIMOD FROM PRIConfig").toInt(), 0);
        QVERIFY(s->siteDBEdited);
        QVERIFY(!w->userChangeMade() && !w->button(TemplateBWindow::Apply)->isEnabled());
        QVERIFY(env->prompts.wasShown(2630));

        QVERIFY(w->edit(mode, listText(*w, "PRCTEIMOD", 1)));
        w->click(TemplateBWindow::Apply);
        QCOMPARE(stored("SELECT PRCTEIFIX FROM PRIConfig").toInt(), 255);
    }

    // On line in Interactive mode the record is read from the PBX as the form
    // opens (a read that fails leaves nothing to save) and written by a save;
    // a write that does not complete keeps the change pending.
    void interactiveReadsAndWrites() {
        openSite();
        test::RecordingRunner runner(*s);
        s->transferRunner = &runner;
        s->onLine = s->interactiveMode = true;
        runner.answer = false;
        auto failed = open<TemplateBWindow>("PRIConfig");
        QCOMPARE(failed->grid().rowCount(), 0);
        QVERIFY(forms::loadFailed(*failed));  // its form class does not show it
        QVERIFY(env->prompts.wasShown(3988));
        runner.answer = true;
        auto w = open<TemplateBWindow>("PRIConfig");
        QCOMPARE(w->grid().rowCount(), 4);
        QVERIFY(w->edit(0, listText(*w, "PRCCON", 1)));
        runner.answer = false;
        w->click(TemplateBWindow::Apply);
        QCOMPARE(runner.jobs.back(), (test::RecordingRunner::Job{core::TransferOpCode::OpWriteForm, "PRIConfig"}));
        QCOMPARE(stored("SELECT PRCCON FROM PRIConfig").toInt(), 1);
        QVERIFY(w->userChangeMade() && w->button(TemplateBWindow::Apply)->isEnabled());
        QVERIFY(env->prompts.wasShown(3987));
        runner.answer = true;
        w->click(TemplateBWindow::Apply);
        QVERIFY(!w->userChangeMade());
        s->transferRunner = nullptr;
    }

    // A one-record view that shows station numbers (a custom view of the
    // extensions) shows them under new leading digits saved in the flexible
    // numbering, a destination typed and not yet saved too; its OK then
    // stores what it shows, and the view opened again shows the same.
    void newLeadingDigitsShowInAnOpenRecord() {
        openSite();
        const core::FormLoadContext view{"C-Extn2Secondary", "Numbers", "select EXTJCK_PKF, EXTNUM, EXTIRD, EXTHTD from Extensions"};
        auto w = std::make_unique<TemplateBWindow>(*s, view);
        forms::RecordFormGrid& g = w->grid();
        const int number = g.rowOf("EXTNUM"), day = g.rowOf("EXTIRD"), hot = g.rowOf("EXTHTD");
        QVERIFY(number >= 0 && day >= 0 && hot >= 0);
        const QString own = g.text(number);
        QCOMPARE(own, s->sysModel.maps.pnToExtnCol.item("E0"));
        const QString other = s->sysModel.maps.pnToExtnCol.item("E2");
        QVERIFY(w->edit(day, other));  // typed, not yet saved
        QVERIFY(w->userChangeMade());
        const test::LeadingDigits d = test::saveNewLeadingDigits(*s, own);
        QVERIFY2(!d.now.isEmpty(), qPrintable(own));
        QVERIFY(other.startsWith(d.old));  // both numbers of the same group
        QCOMPARE(g.text(number), d.now + own.mid(d.old.size()));
        QCOMPARE(w->view()->model()->index(number, 1).data().toString(), g.text(number));
        QCOMPARE(g.text(day), d.now + other.mid(d.old.size()));
        QCOMPARE(g.text(day), s->sysModel.maps.pnToExtnCol.item("E2"));
        QVERIFY(w->userChangeMade());
        w->show();
        test::windowShot(*w, "record-new-leading-digits");
        const QString hotShown = g.text(hot);
        env->prompts.shown.clear();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->click(TemplateBWindow::OK);
        QVERIFY2(env->prompts.shown.isEmpty(), qPrintable(env->prompts.shown.value(0).message.text));
        QVERIFY(!w->userChangeMade());
        auto again = std::make_unique<TemplateBWindow>(*s, view);
        QCOMPARE(again->grid().text(number), d.now + own.mid(d.old.size()));
        QCOMPARE(again->grid().text(day), d.now + other.mid(d.old.size()));
        QCOMPARE(again->grid().text(hot), hotShown);
    }

    // The system manager's jack entry follows every save, and the stored
    // record again when a changed jack is discarded.
    void managerJackFollowsTheRecord() {
        openSite();
        auto w = open<TemplateBWindow>("SystemMisc");
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        const int row = w->grid().rowOf("SYSMNGR");
        QVERIFY(w->edit(row, "05"));
        w->click(TemplateBWindow::Apply);
        QCOMPARE(stored("SELECT SYSMNGR FROM SystemMiscellaneous").toString(), QString("05"));
        const QString saved = s->sysModel.maps.jackToNumCol.item("M0");
        QVERIFY(saved.startsWith("05"));
        QVERIFY(w->edit(row, "07"));
        env->prompts.answer(Answer::No);
        QVERIFY(!w->close());
        env->prompts.answer(Answer::Yes);
        QVERIFY(w->close());
        QCOMPARE(s->sysModel.maps.jackToNumCol.item("M0"), saved);
        QCOMPARE(stored("SELECT SYSMNGR FROM SystemMiscellaneous").toString(), QString("05"));
    }

    // The expansion-card form refuses two option cards of group A on the
    // master and stores nothing.
    void refusedCardsStoreNothing() {
        openSite();
        auto w = open<TemplateBWindow>("ExpCardP1");
        const int cards = w->grid().rowOf("EXCM1");
        QVERIFY(w->edit(cards, listText(*w, "EXCM1", 3)));
        QVERIFY(w->edit(cards + 1, listText(*w, "EXCM2", 8)));
        const QByteArray before = test::tableDigest(*s->siteDB, "ExpansionCard");
        w->click(TemplateBWindow::Apply);
        QVERIFY(env->prompts.wasShown(2852));
        QCOMPARE(test::tableDigest(*s->siteDB, "ExpansionCard"), before);
        QVERIFY(w->userChangeMade() && !s->siteDBEdited);
    }

    // A new PRI configuration marks, in an open CO line form and in both line
    // tables, exactly the lines its list holds; the open form counts it as
    // no edit of the user's.
    void priConfigurationMarksLines() {
        openSite();
        auto lines = open<TemplateAWindow>("COLines");
        auto w = open<TemplateBWindow>("PRIConfig");
        QVERIFY(w->edit(0, listText(*w, "PRCCON", 8)));
        w->click(TemplateBWindow::Apply);
        QCOMPARE(s->sysModel.priConfigNo, 8);
        const QStringList list = s->sysModel.country.priLineLists.at(8).split(',');
        QVERIFY(list.contains("21") && !list.contains("01"));
        const forms::TemplateGrid& g = lines->grid();
        const int con = g.columnOf("COLCON");
        QVERIFY(g.rowCount() == 24 && con > 0);
        for (int r = 0; r < g.rowCount(); ++r) {
            const bool present = list.contains(QString("%1").arg(g.text(r, 0).toInt(), 2, 10, QChar('0')));
            QCOMPARE(g.text(r, con), present ? QString("1") : QString("0"));
            QCOMPARE(s->siteDB->scalar("SELECT COLCON FROM COLines WHERE COLNUM_PKF = ?", {g.text(r, 0).toInt()}).toInt(),
                     int(present));
        }
        QVERIFY(!lines->userChangeMade());
        QCOMPARE(stored("SELECT COUNT(*) FROM PRILines WHERE PRLCON = 1").toInt(),
                 int(std::count_if(list.begin(), list.end(), [](const QString& l) { return l.toInt() >= 25; })));
    }

    // Every open form that shows the line-present flags of a line table, the
    // T1 lines and the custom views included, shows them as the new PRI
    // configuration stores them, with no edit of the user's; a form opened
    // afterwards shows the same.
    void priConfigurationMarksLinesWhereverShown_data() {
        QTest::addColumn<Identity>("site");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("sql");  // empty: the form's own
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("keyToLine");  // what the shown key adds up to the line number
        QTest::newRow("custom view of the CO lines")
            << Large << "C-COLines" << "select COLNUM_PKF, COLNAM, COLCON from COLines" << "COLines" << 0;
        QTest::newRow("T1 lines") << T1Country << "T11Lines" << "" << "T1Lines" << 0;
        QTest::newRow("custom view of the T1 lines")
            << T1Country << "C-T11Lines" << "select TLNLOC_PKF, TLNCON from T1Lines" << "T1Lines" << 24;
    }
    void priConfigurationMarksLinesWhereverShown() {
        QFETCH(Identity, site);
        QFETCH(QString, tag);
        QFETCH(QString, sql);
        QFETCH(QString, table);
        QFETCH(int, keyToLine);
        openSite(site);
        const core::FormLoadContext context = sql.isEmpty() ? test::formContext(*s, tag) : core::FormLoadContext{tag, "Lines", sql};
        auto lines = std::make_unique<TemplateAWindow>(*s, context);
        const forms::TemplateGrid& g = lines->grid();
        const QString key = g.cells.columns.at(0).name, flag = table == "T1Lines" ? "TLNCON" : "COLCON";
        const int con = g.columnOf(flag);
        QVERIFY(g.rowCount() > 0 && con > 0);
        // A configuration other than the one in force whose list holds some of the lines and not all.
        auto w = open<TemplateBWindow>("PRIConfig");
        int config = -1;
        for (int c = 0; c < 16 && config < 0; ++c) {
            if (c == s->sysModel.priConfigNo) continue;
            int in = 0;
            for (int r = 0; r < g.rowCount(); ++r) in += forms::lineInPriConfig(*s, c, g.text(r, 0).toInt() + keyToLine);
            if (in > 0 && in < g.rowCount() && s->valueLists.list(w->grid().looks.at(0).listItem).textOfValue(c)) config = c;
        }
        QVERIFY(config >= 0);
        QVERIFY(w->edit(0, listText(*w, "PRCCON", config)));
        w->click(TemplateBWindow::Apply);
        QCOMPARE(s->sysModel.priConfigNo, config);
        const int toKey = table == "T1Lines" && keyToLine == 0 ? -24 : 0;  // the T1 line form shows its keys from 25
        for (int r = 0; r < g.rowCount(); ++r) {
            const bool present = forms::lineInPriConfig(*s, config, g.text(r, 0).toInt() + keyToLine);
            QCOMPARE(g.text(r, con), present ? QString("1") : QString("0"));
            QCOMPARE(s->siteDB->scalar(QString("SELECT %1 FROM %2 WHERE %3 = ?").arg(flag, table, key),
                                       {g.text(r, 0).toInt() + toKey}).toInt(),
                     int(present));
        }
        QVERIFY(!lines->userChangeMade());
        lines->show();
        test::windowShot(*lines, "pri-lines-" + tag);
        TemplateAWindow again(*s, context);
        QCOMPARE(again.grid().cells.rows, g.cells.rows);
    }

    // Custom views that show the charges of the CO lines, as a grid or as
    // one record, show them anew under new charge decimals too.
    void chargeDecimalsShowAnewInCustomViews() {
        openSite();
        s->siteDB->exec("UPDATE ChargeSettings SET CHGFRP = 2");
        s->siteDB->exec("UPDATE COLines SET COLCRA = 150 WHERE COLNUM_PKF = 1");
        s->sysModel.chargeDecimals = 2;
        const core::FormLoadContext view{"C-COLines", "Charges", "select COLNUM_PKF, COLCRA from COLines"};
        auto grid = open<TemplateAWindow>("COLines");
        TemplateAWindow custom(*s, view);
        TemplateBWindow record(*s, view);
        const int cra = custom.grid().columnOf("COLCRA");
        const int row = record.grid().rowOf("COLCRA");
        QCOMPARE(custom.grid().text(0, cra), QString("1.50"));
        QCOMPARE(record.grid().text(row), QString("1.50"));
        auto w = open<TemplateBWindow>("ChargeSettings");
        QVERIFY(w->edit(w->grid().rowOf("CHGFRP"), "3"));
        w->click(TemplateBWindow::Apply);
        QCOMPARE(custom.grid().text(0, cra), QString("0.150"));
        QCOMPARE(record.grid().text(row), QString("0.150"));
        QVERIFY(!custom.userChangeMade() && !record.userChangeMade());
        QCOMPARE(TemplateBWindow(*s, view).grid().text(row), QString("0.150"));
    }

    // New charge decimals show the stored charges of the open CO line form
    // with the new decimal position; the stored numbers stay. A charge field
    // after CHGFRP in the record is stored with the new decimals.
    void chargeDecimalsShowAnew() {
        openSite();
        s->siteDB->exec("UPDATE ChargeSettings SET CHGFRP = 2");
        s->siteDB->exec("UPDATE COLines SET COLCRA = 150 WHERE COLNUM_PKF = 1");
        s->siteDB->exec("UPDATE COLines SET COLCRA = 7 WHERE COLNUM_PKF = 2");
        s->sysModel.chargeDecimals = 2;
        auto lines = open<TemplateAWindow>("COLines");
        const int cra = lines->grid().columnOf("COLCRA");
        QCOMPARE(lines->grid().text(0, cra), QString("1.50"));
        auto w = open<TemplateBWindow>("ChargeSettings");
        QVERIFY(w->edit(w->grid().rowOf("CHGFRP"), "3"));
        QVERIFY(w->edit(w->grid().rowOf("CHGRAT"), "27.5"));
        w->click(TemplateBWindow::Apply);
        QCOMPARE(s->sysModel.chargeDecimals, 3);
        QCOMPARE(lines->grid().text(0, cra), QString("0.150"));
        QCOMPARE(lines->grid().text(1, cra), QString("0.007"));
        QCOMPARE(stored("SELECT COLCRA FROM COLines WHERE COLNUM_PKF = 1").toInt(), 150);
        QCOMPARE(stored("SELECT CHGRAT FROM ChargeSettings").toInt(), 27500);
        QVERIFY(!lines->userChangeMade());
    }

    void chargeShownAgain_data() {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("again");
        QTest::newRow("2 to 3") << "1.50" << 3 << "0.150";
        QTest::newRow("no separator") << "7" << 3 << "0.007";
        QTest::newRow("as many digits") << "0.15" << 3 << "0.015";
        QTest::newRow("2 to 0") << "1.50" << 0 << "150.";
        QTest::newRow("2 to 1") << "12.50" << 1 << "125.0";
    }
    void chargeShownAgain() {
        QFETCH(QString, shown);
        QFETCH(int, decimals);
        QFETCH(QString, again);
        QCOMPARE(forms::reshowCharge(shown, decimals), again);
    }

    // A list text that is not in its list refuses the save before anything
    // is stored: neither the record nor the PRI configuration in force
    // changes, and OK leaves the form open.
    void refusedSaveChangesNothing() {
        openSite();
        auto w = open<TemplateBWindow>("PRIConfig");
        const int inForce = s->sysModel.priConfigNo;
        QVERIFY(w->edit(0, listText(*w, "PRCCON", 8)));
        w->grid().cells.rows[w->grid().rowOf("PRCTEIMOD")].value = "no such mode";
        const QByteArray before = test::tableDigest(*s->siteDB, "PRIConfig");
        const QByteArray lines = test::tableDigest(*s->siteDB, "COLines");
        w->click(TemplateBWindow::OK);
        QVERIFY(env->prompts.wasShown(2598));
        QCOMPARE(test::tableDigest(*s->siteDB, "PRIConfig"), before);
        QCOMPARE(test::tableDigest(*s->siteDB, "COLines"), lines);
        QCOMPARE(s->sysModel.priConfigNo, inForce);
        QVERIFY(!s->siteDBEdited && w->userChangeMade());
    }

    // The line marks follow the configuration in force: "07" in a list marks
    // line 7; an empty table is left alone; a configuration outside 0 to 15
    // changes nothing and fails.
    void coConnectFollowsConfiguration() {
        openSite();
        s->sysModel.country.priLineLists[3] = "07,08";
        s->sysModel.priConfigNo = 3;
        forms::updateCOConnect(*s, "COLines", "COLNUM_PKF", "COLCON");
        QCOMPARE(stored("SELECT GROUP_CONCAT(COLNUM_PKF) FROM COLines WHERE COLCON = 1").toString(), QString("7,8"));
        s->sysModel.priConfigNo = 16;
        QVERIFY_THROWS_EXCEPTION(Error, forms::updateCOConnect(*s, "COLines", "COLNUM_PKF", "COLCON"));
        QCOMPARE(stored("SELECT COUNT(*) FROM COLines WHERE COLCON = 1").toInt(), 2);
        s->sysModel.priConfigNo = 0;
        s->siteDB->exec("DELETE FROM PRILines");
        forms::updateCOConnect(*s, "PRILines", "PRLNUM_PKF", "PRLCON");
    }

    // The day/night mode is stored (1 automatic, 0 manual) only in a country
    // that has it, and only after the day/night times were saved.
    // Keys are judged as they are typed into a value: a character the field
    // does not take beeps and is dropped, no more than the field holds is
    // taken unless a selection is typed over, a longer text is refused with
    // a message (never cut), and Enter moves to the next row. Only a
    // changed value makes the form changed.
    void valuesAreTypedAsTheFieldAllows() {
        openSite();
        auto w = open<TemplateBWindow>("SystemMisc");
        w->resize(700, 500);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        forms::RecordFormGrid& g = w->grid();
        int row = -1;
        for (int r = 0; r < g.rowCount() && row < 0; ++r)
            if (g.looks.at(r).style == 0 && g.looks.at(r).keyType == 1 && g.looks.at(r).fieldLen > 1 && g.isEditable(r))
                row = r;
        QVERIFY(row >= 0 && row + 1 < g.rowCount());
        const int len = g.looks.at(row).fieldLen;
        const QString odd = QString("~").repeated(len);  // as a PBX may hold it: refused throughout
        g.cells.rows[row].value = g.loaded[row] = odd;
        QTableView* view = w->view();
        const QModelIndex at = view->model()->index(row, 1);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(at).center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(at).center());
        auto* editor = view->findChild<QLineEdit*>();
        QVERIFY(editor && editor->selectedText() == odd);
        QTest::keyClicks(editor, "x");
        QCOMPARE(env->prompts.beeps, 1);
        QCOMPARE(editor->text(), odd);
        test::windowShot(*w, "templateb-editing");
        QTest::keyClicks(editor, "1");  // typed over the selection
        QCOMPARE(editor->text(), QString("1"));
        QVERIFY(!w->userChangeMade() && w->button(TemplateBWindow::Apply)->isEnabled());
        QTest::keyClicks(editor, QString("2").repeated(len));
        QCOMPARE(editor->text().size(), len);
        QCOMPARE(env->prompts.beeps, 2);
        editor->setText(QString("3").repeated(len + 1));  // pasted
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(env->prompts.wasShown(3970));
        QCOMPARE(g.text(row), odd);
        // The refused text stays in the editor on its row, to be corrected or given up.
        QCOMPARE(view->currentIndex().row(), row);
        QCOMPARE(view->indexWidget(view->currentIndex()), editor);
        QCOMPARE(editor->text(), QString("3").repeated(len + 1));
        QTest::keyClick(editor, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w->userChangeMade() && !w->button(TemplateBWindow::Apply)->isEnabled());
    }

    void dayNightModeAfterAGoodSave() {
        openSite();
        Recordset mode(*s->siteDB, "SELECT DNMDNM FROM DNMODE");
        s->sysModel.country.dnModeOption = false;
        QVERIFY(forms::saveDNMode(*s, mode, false, true, true, "DNSettings"));
        QCOMPARE(stored("SELECT DNMDNM FROM DNMODE").toInt(), 1);
        s->sysModel.country.dnModeOption = true;
        QVERIFY(!forms::saveDNMode(*s, mode, false, false, true, "DNSettings"));
        QCOMPARE(stored("SELECT DNMDNM FROM DNMODE").toInt(), 1);
        QVERIFY(!s->siteDBEdited);
        QVERIFY(forms::saveDNMode(*s, mode, false, true, true, "DNSettings"));
        QCOMPARE(stored("SELECT DNMDNM FROM DNMODE").toInt(), 0);
        QVERIFY(s->siteDBEdited);
        QVERIFY(forms::saveDNMode(*s, mode, true, true, true, "DNSettings"));
        QCOMPARE(stored("SELECT DNMDNM FROM DNMODE").toInt(), 1);
    }
};

QTEST_MAIN(TestTemplateB)
#include "tst_templateb.moc"
