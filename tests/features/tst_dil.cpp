// The DIL 1:N ringing editor: cells painted with the ring mode chosen on the
// palette, the all-lines actions and the line copy, the row copy, and the
// save, which keeps a stored value the editor has no ring mode for.
#include "FeatureFixtures.h"
#include "features/DilForm.h"
#include "forms/TemplateAForm.h"
#include "sysmodel/NumberPlan.h"

#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QBrush>
#include <QProgressBar>
#include <QHeaderView>
#include <QTest>

using namespace wxa;
using core::Identity;
using features::DilWindow;

// Registers Identity with the meta-type system, so QTest::addColumn and QFETCH can carry it in the
// data-driven tests below.
Q_DECLARE_METATYPE(Identity)

namespace {
// The data rows below expect this identity to give an 8-line system.
const Identity Small{0, 1, 3};
// The data rows below expect this identity to give a 24-line system; its extension rows are
// limited to the master's jacks 01-32.
const Identity Large{0, 2, 4};
const QString Form = QStringLiteral("Extn6DIL1N");
// Day line n sits at column First + n - 1 and night line n at First + lines + n - 1. The
// line-entry rows rely on this: night 3 of 8 is First + 10, which is expected as column 13.
constexpr int First = DilWindow::FirstLine;
}  // namespace

class TestDil : public QObject {
    Q_OBJECT

    test::FeatureTemplates templates;
    // Each test builds a fresh site through open() or directly, and cleanup() drops it, so no
    // database or window state carries from one test to the next.
    std::unique_ptr<test::FeatureSite> site;

    // Replaces any current site before opening, so a second call in one test starts from a new
    // site built from the same templates.
    DilWindow* open(const Identity& id = Small, const QString& form = Form) {
        site = std::make_unique<test::FeatureSite>(templates, id);
        return openForm(form);
    }
    // The form of the site's system, as the form dispatch finds it.
    DilWindow* openForm(const QString& form = Form) {
        // The caption and SQL come from the FormDef row that matches the form name and the site's
        // identity. front() needs that row to exist, so the form must be defined for the site's
        // system.
        core::Session& s = *site->s;
        const Rows r = s.metaDB->query(QString("SELECT FormCaption, FormSQL FROM FormDef WHERE FormName = ? AND %1")
                                           .arg(core::identityFilter(s.site)),
                                       {form});
        // The caption column holds a text number, which the session turns into the window's
        // caption text.
        auto* w = new DilWindow(s, {form, s.text(r.rows.front().at(0).toInt()), r.rows.front().at(1).toString()});
        // Registers the window with the site, so it belongs to that site's life rather than to the
        // test.
        site->windows.append(w);
        w->show();
        return w;
    }
    // Returns -1 when the key is not among the mode keys, and chooseTab receives that as it is.
    static int tab(DilWindow* w, const QString& key) { return int(w->modeKeys().indexOf(key)); }
    static QString cell(DilWindow* w, int r, int c) { return w->grid().text(r, c); }
    // A failing QCOMPARE inside this helper returns only from the helper. QTest has already
    // recorded the failure, and the calling test goes on.
    static void requireAll(DilWindow* w, const QList<int>& columns, const QString& label) {
        for (int r = 0; r < w->grid().rowCount(); ++r)
            for (int c : columns) QCOMPARE(cell(w, r, c), label);
    }

private slots:
    // Runs after every test function and every data row, dropping the site with its session and
    // windows.
    void cleanup() { site.reset(); }

    // The extensions' form and the portable stations' (rows by station
    // number, each with its extension number).
    void showsADayAndANightColumnPerLine_data() {
        QTest::addColumn<Identity>("id");
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("lines");
        QTest::newRow("small") << Small << Form << 8;
        QTest::newRow("large") << Large << Form << 24;
        QTest::newRow("portable stations, small") << Small << "PS6DIL1N" << 8;
        QTest::newRow("portable stations, large") << Large << "PS6DIL1N" << 24;
    }
    void showsADayAndANightColumnPerLine() {
        QFETCH(Identity, id);
        QFETCH(QString, form);
        QFETCH(int, lines);
        DilWindow* w = open(id, form);
        QVERIFY(site->told().isEmpty());
        QCOMPARE(w->systemLines(), lines);
        // Three fixed columns, then a day block and a night block of one column per line. For
        // example, 24 lines give 3 + 48 = 51 columns.
        QCOMPARE(w->grid().columnCount(), 3 + 2 * lines);
        QCOMPARE(w->grid().looks[First].heading, QString("01"));
        QCOMPARE(w->grid().looks[First].group, site->s->text(352));
        // The first night column carries a different group text from the first day column.
        QCOMPARE(w->grid().looks[First + lines].group, site->s->text(2423));
        QCOMPARE(w->grid().looks[First + 2 * lines - 1].heading, QString::number(lines).rightJustified(2, '0'));
        QCOMPARE(w->palette()->count(), 10);
        QCOMPARE(w->modeKeys().first(), QString("I"));
        QVERIFY(w->grid().rowCount() > 0);
        if (form == "PS6DIL1N") {
            core::Session& s = *site->s;
            // On the portable stations' form there is one row per PortableStation record, and the
            // number column is PSTNUM.
            QCOMPARE(w->grid().rowCount(), s.siteDB->scalar("SELECT COUNT(*) FROM PortableStation").toInt());
            const QString number = s.siteDB->scalar("SELECT PSTNUM FROM PortableStation WHERE PSTREG_PKF = 1").toString();
            QCOMPARE(cell(w, 0, 0), QString("1"));
            // The station's number shows only when the database holds one for it.
            if (!number.isEmpty()) QVERIFY(!cell(w, 0, 1).isEmpty());
            QCOMPARE(w->grid().cells.columns.at(1).name.toUpper(), QString("PSTNUM"));
        } else {
            // Only the master's jacks 01-32 on the large system with the master only.
            for (int r = 0; r < w->grid().rowCount(); ++r) QVERIFY(cell(w, r, 0).left(2) < "33");
        }
        // Opening and filling the grid does not count as a user change.
        QVERIFY(!w->userChangeMade());
    }

    // Every palette tab has its picture; the window opens showing the rows
    // of the extensions, not a few of them.
    void theTabsHaveTheirPictures() {
        DilWindow* w = open(Large);
        for (int t = 0; t < w->palette()->count(); ++t) QVERIFY(!w->palette()->tabIcon(t).isNull());
        test::windowShot(*w, "dil");
        // The number of whole rows the viewport fits is its height divided by the default row
        // height. It must cover at least 30 rows, or all of them when there are fewer.
        const int rows = w->view()->viewport()->height() / w->view()->verticalHeader()->defaultSectionSize();
        QVERIFY2(rows >= qMin(w->grid().rowCount(), 30), qPrintable(QString::number(rows)));
    }

    void paintsTheChosenRingMode() {
        DilWindow* w = open();
        w->chooseTab(tab(w, "4R"));
        const QString label = w->labelOf("4R");
        w->paint(0, First + 1);
        QCOMPARE(cell(w, 0, First + 1), label);
        // A painted cell marks the form changed, and that is what enables Apply.
        QVERIFY(w->userChangeMade() && w->button(features::FeatureWindow::Apply)->isEnabled());
        // Fixed columns are not painted.
        const QString jack = cell(w, 1, 0);
        w->paint(1, 0);
        w->paint(1, 1);
        QCOMPARE(cell(w, 1, 0), jack);
        // Painting a fixed column is ignored without any message.
        QVERIFY(site->told().isEmpty());
    }

    void aCellWithTheLabelAlreadyLeavesTheFormAlone() {
        DilWindow* w = open();
        w->chooseTab(tab(w, "I"));
        w->paint(0, First);
        // OK saves, then closes the window.
        w->click(features::FeatureWindow::OK);  // saved and closed
        w = open();
        w->chooseTab(tab(w, "I"));
        w->paint(0, First);
        // Painting a cell that already shows the chosen label does not mark a change.
        QVERIFY(!w->userChangeMade() && !w->button(features::FeatureWindow::Apply)->isEnabled());
    }

    void theLineEntry_data() {
        QTest::addColumn<Identity>("id");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<bool>("noAll");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("retries");
        // Each row lists the answers in the order the prompt receives them, the expected column
        // (-2 for all, -1 for none), and how many answers are rejected. For example, on 24 lines,
        // 0D, 25N and 3X are refused and 24N gives First + 24 + 23 = 50.
        QTest::newRow("day 3") << Large << QStringList{"3D"} << false << 5 << 0;
        QTest::newRow("night 3, small letter") << Large << QStringList{"3n"} << false << 29 << 0;
        QTest::newRow("night 3 of 8") << Small << QStringList{"3N"} << false << 13 << 0;
        QTest::newRow("all") << Large << QStringList{"all"} << false << -2 << 0;
        // With noAll set, ALL is refused once and 1D then gives First.
        QTest::newRow("all as a source") << Large << QStringList{"ALL", "1D"} << true << 3 << 1;
        QTest::newRow("line 0, 25, no letter") << Large << QStringList{"0D", "25N", "3X", "24N"} << false << 50 << 3;
        QTest::newRow("line 9 of 8") << Small << QStringList{"9D", ""} << false << -1 << 1;
        QTest::newRow("empty") << Large << QStringList{""} << false << -1 << 0;
    }
    void theLineEntry() {
        QFETCH(Identity, id);
        QFETCH(QStringList, answers);
        QFETCH(bool, noAll);
        QFETCH(int, column);
        QFETCH(int, retries);
        DilWindow* w = open(id);
        for (const QString& a : answers) site->env.prompts.enter(a);
        QCOMPARE(w->getLineEntry("?", noAll), column);
        QCOMPARE(site->told().size(), retries);
        // Every rejected answer shows the same pair of texts.
        for (const auto& m : site->told()) QCOMPARE(m, (QList<int>{2428, 2430}));
    }

    void allLinesAndOneLine_data() {
        QTest::addColumn<Identity>("id");
        QTest::addColumn<QString>("key");
        QTest::newRow("AI small") << Small << "AI";
        QTest::newRow("ANR large") << Large << "ANR";
    }
    void allLinesAndOneLine() {
        QFETCH(Identity, id);
        QFETCH(QString, key);
        DilWindow* w = open(id);
        const int lines = w->systemLines();
        const QString label = w->labelOf(key);
        // Choosing 2R first gives the palette a mode to return to after the all-lines tab has run.
        w->chooseTab(tab(w, "2R"));
        site->env.prompts.enter("2N");
        w->chooseTab(tab(w, key));
        requireAll(w, {First + lines + 1}, label);
        QVERIFY(w->userChangeMade());
        site->env.prompts.enter("ALL");
        w->chooseTab(tab(w, key));
        QList<int> all;
        for (int c = First; c < First + 2 * lines; ++c) all << c;
        requireAll(w, all, label);
        // The progress of the rows showed while it ran, and is gone again.
        QCOMPARE(w->progressBar()->maximum(), w->grid().rowCount());
        // The expected count is one step per row for each of the two runs.
        QCOMPARE(w->progressSteps(), 2 * w->grid().rowCount());
        QVERIFY(w->progressBar()->isHidden());
        // The palette is back on the mode chosen before.
        QCoreApplication::processEvents();
        QCOMPARE(w->palette()->currentIndex(), tab(w, "2R"));
    }

    void copiesALineColumn_data() {
        QTest::addColumn<Identity>("id");
        QTest::newRow("small") << Small;
        QTest::newRow("large") << Large;
    }
    void copiesALineColumn() {
        QFETCH(Identity, id);
        DilWindow* w = open(id);
        const int lines = w->systemLines();
        w->chooseTab(tab(w, "8R"));
        // Only row 0 is painted. The copy below must also carry the unpainted rows' values, so the
        // whole source column is captured first.
        w->paint(0, First + 1);  // day line 2 of the first extension
        QStringList source;
        for (int r = 0; r < w->grid().rowCount(); ++r) source << cell(w, r, First + 1);
        // Day line 2 onto night line 1.
        site->env.prompts.enter("2D");
        site->env.prompts.enter("1N");
        // The copy tab takes two line answers, the source and then the target; here column First +
        // 1 is copied onto First + lines.
        w->chooseTab(tab(w, "CC"));
        for (int r = 0; r < w->grid().rowCount(); ++r) QCOMPARE(cell(w, r, First + lines), source[r]);
        // Onto every line.
        site->env.prompts.enter("2D");
        // ALL as the target copies the source column onto every day and night line, checked at the
        // first and last line columns.
        site->env.prompts.enter("ALL");
        w->chooseTab(tab(w, "CC"));
        QCOMPARE(cell(w, 0, First + 2 * lines - 1), w->labelOf("8R"));
        QCOMPARE(cell(w, 0, First), w->labelOf("8R"));
    }

    void copiesAndPastesRows() {
        DilWindow* w = open();
        w->click(DilWindow::Copy);  // no current cell
        // Copy with no current cell shows this text pair and leaves Paste disabled.
        QCOMPARE(site->told(), (QList<QList<int>>{{2376, 2375}}));
        QVERIFY(!w->button(DilWindow::Paste)->isEnabled());
        w->chooseTab(tab(w, "6R"));
        w->paint(0, First + 3);
        w->setCurrentCell(0, First);
        w->click(DilWindow::Copy);
        QVERIFY(w->button(DilWindow::Paste)->isEnabled());
        test::windowShot(*w, "dil-copied");
        // The copied row shows green.
        QCOMPARE(w->view()->model()->index(0, First).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::green));
        QVERIFY(w->view()->model()->index(1, First).data(Qt::BackgroundRole).value<QBrush>().color() != QColor(Qt::green));
        w->setCurrentCell(1, First);
        w->click(DilWindow::Paste);
        QCOMPARE(cell(w, 1, First + 3), w->labelOf("6R"));
        // PasteAll writes the copied row into every row, the last included, and then both paste
        // buttons disable.
        w->click(DilWindow::PasteAll);
        QCOMPARE(cell(w, w->grid().rowCount() - 1, First + 3), w->labelOf("6R"));
        QVERIFY(!w->button(DilWindow::Paste)->isEnabled() && !w->button(DilWindow::PasteAll)->isEnabled());
    }

    // The paste question names the copied row as what it is, an extension or
    // a portable station, by its extension number, or by its port where it
    // has none; Yes pastes the row.
    void pasteNamesTheCopiedRow_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("rowWord");  // 2036 "Extension", 2531 "Portable Station"
        QTest::addColumn<bool>("numbered");
        QTest::newRow("extensions, numbered") << Form << 2036 << true;
        QTest::newRow("extensions, no number") << Form << 2036 << false;
        QTest::newRow("portable stations, numbered") << "PS6DIL1N" << 2531 << true;
        QTest::newRow("portable stations, no number") << "PS6DIL1N" << 2531 << false;
    }
    void pasteNamesTheCopiedRow() {
        QFETCH(QString, form);
        QFETCH(int, rowWord);
        QFETCH(bool, numbered);
        DilWindow* w = open(Small, form);
        core::Session& s = *site->s;
        // The first row's extension port gets a number, or loses it.
        const QString portKey = sysmodel::NumberPlan(s).getENPRowValue(w->grid().cells.columns.at(1).name, cell(w, 0, 0));
        QVERIFY2(portKey.startsWith('E'), qPrintable(portKey));
        const int port = portKey.mid(1).toInt();
        core::NumberMaps& maps = s.sysModel.maps;
        // A number is built from the first character of the port-0 extension number followed by
        // "77", or left empty to remove the number.
        const QString number = numbered ? maps.extnNumByPort[0].left(1) + "77" : QString();
        maps.updateExtnPortNumber(number, port);
        // Both the port-to-number map and the number-to-port map are updated before the grid reads
        // them again.
        maps.updatePNtoExtn(number, portKey);
        w->showNumbersAnew();
        QCOMPARE(cell(w, 0, 1).isEmpty(), !numbered);
        // The question names the row by its number, or by its jack in column 0 when it has none.
        const QString label = cell(w, 0, numbered ? 1 : 0);
        w->chooseTab(tab(w, "6R"));
        w->paint(0, First + 3);
        QVERIFY(cell(w, 1, First + 3) != w->labelOf("6R"));
        w->setCurrentCell(0, First);
        w->click(DilWindow::Copy);
        w->setCurrentCell(1, First);
        site->env.prompts.answer(Answer::Yes);
        w->click(DilWindow::Paste);
        const QString asked = site->env.prompts.shown.last().message.text;
        // The question is built from texts 2656 and 2657, each followed by the row word, then the
        // label and a question mark.
        QCOMPARE(asked, s.text(2656) + s.text(rowWord) + s.text(2657) + s.text(rowWord) + label + QLatin1Char('?'));
        // On the portable stations' form, the extension word must not appear anywhere in the
        // question.
        if (rowWord != 2036) QVERIFY2(!asked.contains(s.text(2036).trimmed()), qPrintable(asked));
        QCOMPARE(cell(w, 1, First + 3), w->labelOf("6R"));
    }

    // A Paste answered No changes nothing and leaves the form unchanged.
    void aPasteAnsweredNoChangesNothing() {
        DilWindow* w = open();
        w->setCurrentCell(0, First);
        w->click(DilWindow::Copy);
        w->setCurrentCell(1, First);
        const QList<QStringList> before = w->grid().cells.rows;
        site->env.prompts.answer(Answer::No);
        w->click(DilWindow::Paste);
        // The question shown carries the title text 2658.
        QCOMPARE(site->lastTitle(), QList<int>{2658});
        QCOMPARE(w->grid().cells.rows, before);
        QVERIFY(!w->userChangeMade() && !w->button(DilWindow::Apply)->isEnabled());
    }

    // A station number accepted in another open form shows in the number
    // column at once, and every row keeps showing its own station's number:
    // a portable station's, not the extension's of a jack read from its index.
    void theNumbersFollowTheStationForms_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("editedForm");
        QTest::addColumn<QString>("numberColumn");
        QTest::newRow("extensions, an extension edited") << Form << "Extn1Primary" << "EXTNUM";
        QTest::newRow("portable stations, a portable station edited") << "PS6DIL1N" << "PS1Primary" << "PSTNUM";
        QTest::newRow("portable stations, an extension edited") << "PS6DIL1N" << "Extn1Primary" << "EXTNUM";
    }
    void theNumbersFollowTheStationForms() {
        QFETCH(QString, form);
        QFETCH(QString, editedForm);
        QFETCH(QString, numberColumn);
        site = std::make_unique<test::FeatureSite>(templates, Small);
        // The numbers the rows show, from a form of the same rows.
        const QString ownForm = form == Form ? "Extn1Primary" : "PS1Primary";
        // The form for the same rows opens before the DIL window, so its numbers are the reference
        // for each row key.
        auto* own = site->open<forms::TemplateAWindow>(ownForm);
        DilWindow* w = openForm(form);
        // When the edited form is the reference form, it is reused rather than opened a second
        // time.
        auto* edited = editedForm == ownForm ? own : site->open<forms::TemplateAWindow>(editedForm);
        const int num = edited->grid().columnOf(numberColumn);
        const QString before = edited->grid().text(0, num);
        QString fresh;
        // Tries 100 to 9999, skipping the current value, and keeps the first number the edited
        // form accepts.
        for (int n = 100; n < 10000 && fresh.isEmpty(); ++n) {
            const QString candidate = QString::number(n);
            if (candidate != before && edited->edit(0, num, candidate)) fresh = candidate;
        }
        QVERIFY(!fresh.isEmpty());
        QCOMPARE(edited->grid().text(0, num), fresh);
        // When an extension is edited while the portable stations' form is checked, the reference
        // column stays PSTNUM. The rows must keep their own station's numbers and not take the
        // edited extension's.
        const int ownNum = own->grid().columnOf(ownForm == editedForm ? numberColumn : QString("PSTNUM"));
        QHash<QString, QString> numbers;
        // The reference numbers are keyed by row key, so rows are matched by key rather than by
        // position.
        for (int r = 0; r < own->grid().rowCount(); ++r) numbers.insert(own->grid().rowKeys.at(r).toString(), own->grid().text(r, ownNum));
        QCOMPARE(w->grid().rowCount(), own->grid().rowCount());
        for (int r = 0; r < w->grid().rowCount(); ++r) {
            const QString key = w->grid().rowKeys.at(r).toString();
            QVERIFY2(numbers.contains(key), qPrintable(key));
            QCOMPARE(cell(w, r, 1), numbers.value(key));
            // The view's model must show the same number as the grid's text, not only after a
            // refresh.
            QCOMPARE(w->view()->model()->index(r, 1).data().toString(), numbers.value(key));
        }
        // Only when the reference form itself was edited is row 0 known to carry the new number.
        if (edited == own) QCOMPARE(cell(w, 0, 1), fresh);
        QVERIFY(!w->userChangeMade());
    }

    void savesTheLabelsAndKeepsUnknownValues() {
        site = std::make_unique<test::FeatureSite>(templates, Large);
        Database& db = *site->s->siteDB;
        const QString jack = db.scalar("SELECT EXTJCK_PKF FROM Extensions ORDER BY EXTJCK_PKF").toString();
        // Stores 7 and 200 directly in the lowest jack's row, before any window reads it.
        db.exec("UPDATE Extensions SET EXTDLD01_ = 7, EXTDLN24_ = 200 WHERE EXTJCK_PKF = ?", {jack});
        DilWindow* w = openForm();
        int row = 0;
        while (cell(w, row, 0) != jack) ++row;
        QCOMPARE(cell(w, row, First), QString("7"));  // not shown as D
        w->chooseTab(tab(w, "D"));
        w->paint(row, First + 1);
        w->click(features::FeatureWindow::Apply);
        const auto stored = [&](const char* field) {
            return db.scalar(QString("SELECT %1 FROM Extensions WHERE EXTJCK_PKF = ?").arg(field), {jack}).toInt();
        };
        QCOMPARE(stored("EXTDLD01_"), 7);
        QCOMPARE(stored("EXTDLN24_"), 200);
        // The painted cell is stored as 5, while the cells shown as raw numbers keep their stored
        // values.
        QCOMPARE(stored("EXTDLD02_"), 5);
        QVERIFY(!w->userChangeMade());
        // Pasted into another row, or copied onto another line, such a value
        // is stored as it shows there.
        w->setCurrentCell(row, First);
        w->click(DilWindow::Copy);
        // Takes any row other than the one holding the raw values.
        const int other = row == 0 ? 1 : 0;
        const QString otherJack = cell(w, other, 0);
        w->setCurrentCell(other, First);
        w->click(DilWindow::Paste);
        site->env.prompts.enter("1D");
        site->env.prompts.enter("3D");
        w->chooseTab(tab(w, "CC"));
        QCOMPARE(cell(w, row, First + 2), QString("7"));
        w->click(features::FeatureWindow::Apply);
        const auto storedAt = [&](const char* field, const QString& at) {
            return db.scalar(QString("SELECT %1 FROM Extensions WHERE EXTJCK_PKF = ?").arg(field), {at}).toInt();
        };
        QCOMPARE(storedAt("EXTDLD01_", otherJack), 7);
        QCOMPARE(storedAt("EXTDLN24_", otherJack), 200);
        QCOMPARE(storedAt("EXTDLD03_", jack), 7);
        DilWindow* again = openForm();
        // A reopened window reads the pasted and copied values back from the database.
        QCOMPARE(cell(again, other, First), QString("7"));
        QCOMPARE(cell(again, row, First + 2), QString("7"));
    }

    void aFailedSaveStoresNothing() {
        DilWindow* w = open();
        Database& db = *site->s->siteDB;
        const QByteArray before = test::tableDigest(db, "Extensions");
        w->chooseTab(tab(w, "NR"));
        // Row 0 and the last row are both changed, so the save has at least two row updates.
        w->paint(0, First);
        const int last = w->grid().rowCount() - 1;
        w->paint(last, First);
        // The last row's update fails after the first went through.
        db.exec("CREATE TRIGGER refuse BEFORE UPDATE ON Extensions WHEN NEW.EXTJCK_PKF = '" + cell(w, last, 0) +
                "' BEGIN SELECT RAISE(ABORT, 'refused'); END");
        w->click(features::FeatureWindow::OK);
        // After the failure, the window stays open and still counts its change as unsaved.
        QVERIFY(!test::closed(w));
        QVERIFY(w->userChangeMade());
        db.exec("DROP TRIGGER refuse");
        // The table is unchanged once the trigger is dropped, so row 0's earlier update was not
        // kept either.
        QCOMPARE(test::tableDigest(db, "Extensions"), before);
        // A failed save queues no runner jobs.
        QVERIFY(site->runner->jobs.isEmpty());
    }
};

// Creates the main function that runs every private slot. The moc include after it is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestDil)
#include "tst_dil.moc"
