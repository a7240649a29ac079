// The DDI/MSN editor and its utility panel: numbers generated from a base
// and a range or from the destinations, the table filled with every
// extension number, the CLIP numbers of the extensions, and the text file
// written by the export and read back by the import.
#include "FeatureFixtures.h"
#include "features/DdiForm.h"
#include "forms/TemplateAForm.h"
#include "forms/TemplateBForm.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace wxa;
using core::Identity;
using features::DdiWindow;

namespace {
const Identity Site{1, 2, 1};
const QString Form = QStringLiteral("DIDFormat");
// The three column indices come from DdiWindow itself, so the tests follow its layout;
// opensOnTheTable pins the grid at four columns.
constexpr int Ddi = DdiWindow::DdiCol, Day = DdiWindow::DayCol, Night = DdiWindow::NightCol;
}  // namespace

// Each test calls open() for a fresh site on a working copy of the template, and cleanup() drops
// it, so every window of a test is deleted before the next test opens its own.
class TestDdi : public QObject {
    Q_OBJECT

    test::FeatureTemplates templates;
    std::unique_ptr<test::FeatureSite> site;
    // Lives as long as the test object, not the site: it serves as the program folder of every
    // site and holds the files the import and export tests write, so a file name reused by two
    // tests is overwritten, never merged.
    QTemporaryDir dir;

    DdiWindow* open() {
        site = std::make_unique<test::FeatureSite>(templates, Site);
        // Set before the window is built, so the window sees this folder from its first moment.
        site->s->paths.programDir = dir.path();
        return site->open<DdiWindow>(Form);
    }
    static QString cell(DdiWindow* w, int r, int c) { return w->grid().text(r, c); }
    // Writes the working cells directly, past the cell rules and the change tracking:
    // clearAsksFirst relies on a set() leaving userChangeMade() false.
    static void set(DdiWindow* w, int r, int c, const QString& t) { w->grid().cells.rows[r][c] = t; }
    // Opens the utility panel and fills its four boxes in the order base, range start, range end,
    // operator digits; an omitted argument clears its box.
    static void type(DdiWindow* w, const QString& base, const QString& start = {}, const QString& end = {},
                     const QString& op = {}) {
        w->openPanel();
        const QStringList texts{base, start, end, op};
        for (int i = 0; i < 4; ++i) w->box(i)->setText(texts[i]);
    }
    // The display numbers of the extensions that have one, in slot order.
    QStringList extensionNumbers() const {
        // Slots whose key does not start with 'E', and 'E' keys with no display number, are
        // skipped, so the list can be shorter than pnKeyByIndex.
        QStringList numbers;
        for (const QString& pn : site->s->sysModel.maps.pnKeyByIndex)
            if (pn.startsWith('E'))
                if (const QString* n = site->s->sysModel.maps.pnToExtnCol.find(pn)) numbers << *n;
        return numbers;
    }
    QString writeFile(const QByteArray& bytes) {
        // Always the same name, truncated on open, so each call replaces the file; the bytes go
        // out raw, which is why callers spell out CR LF themselves.
        const QString path = dir.filePath("in.txt");
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        return path;
    }

private slots:
    void cleanup() { site.reset(); }

    void opensOnTheTable() {
        DdiWindow* w = open();
        QCOMPARE(w->grid().rowCount(), 400);
        QCOMPARE(w->grid().columnCount(), 4);
        // The title carries the row count, here 400, followed by text 2404.
        QVERIFY(w->windowTitle().endsWith(" ; 400" + site->s->text(2404)));
        QVERIFY(w->panel()->isHidden());
        QCOMPARE(w->button(DdiWindow::Utility)->text(), site->s->text(2415));
        QVERIFY(!w->userChangeMade());
        // Closing with the panel open only closes the panel.
        w->click(DdiWindow::Utility);
        // With the panel shown, the table view is hidden; close() below only swaps them back and
        // the window stays open.
        QVERIFY(w->panel()->isVisible() && w->view()->isHidden());
        QVERIFY(w->panelButton("cmdExtnCLIP")->isVisible());
        w->close();
        QVERIFY(w->isVisible() && w->panel()->isHidden() && w->view()->isVisible());
    }

    void theBoxesTakeDigitsOnly() {
        DdiWindow* w = open();
        w->openPanel();
        // The letter is refused keystroke by keystroke, so three digits remain and exactly one
        // beep is counted.
        QTest::keyClicks(w->box(1), "12a3");
        QCOMPARE(w->box(1)->text(), QString("123"));  // the letter dropped with a beep
        QCOMPARE(site->env.prompts.beeps, 1);
        w->box(2)->insert("45x6");  // pasted: cut at its first other character
        QCOMPARE(w->box(2)->text(), QString("45"));
        // Nineteen digits are typed into the base box; only the first 15 stay.
        QTest::keyClicks(w->box(0), "0123456789012345678");
        QCOMPARE(w->box(0)->text().size(), 15);
    }

    void generatesNumbersFromARange_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QStringList>("first");  // rows 0 and on
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("last");
        // The expected numbers are padded to the longer of the two typed boxes: start 7, end 12
        // gives width 2, so 555 + 07 = 55507 up to 55512, six rows.
        QTest::newRow("width of the end") << "7" << "12" << QStringList{"55507", "55508"} << 6 << "55512";
        QTest::newRow("leading zeros typed") << "007" << "9" << QStringList{"555007", "555008", "555009"} << 3
                                             << "555009";
        QTest::newRow("start 10 end 105") << "10" << "105" << QStringList{"555010", "555011"} << 96 << "555105";
        // The range 0 to 9999 holds 10000 numbers but the table has 400 rows, so generation stops
        // at 0399, giving 5550399 in row 399.
        QTest::newRow("more than the rows") << "0" << "9999" << QStringList{"5550000", "5550001"} << 400
                                            << "5550399";
    }
    void generatesNumbersFromARange() {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QStringList, first);
        QFETCH(int, rows);
        QFETCH(QString, last);
        // Marks left before generating: row 399 must keep its DDI when the range is shorter than
        // the table, and row 0 its day destination, since generation writes only the DDI column of
        // the rows it fills.
        DdiWindow* w = open();
        set(w, 399, Ddi, "1");
        set(w, 0, Day, "0");
        type(w, "555", start, end);
        w->panelButton("cmdGenDDI")->click();
        for (int r = 0; r < first.size(); ++r) QCOMPARE(cell(w, r, Ddi), first[r]);
        QCOMPARE(cell(w, rows - 1, Ddi), last);
        if (rows < 400) QCOMPARE(cell(w, rows, Ddi), QString());
        if (rows < 400) QCOMPARE(cell(w, 399, Ddi), QString("1"));
        QCOMPARE(cell(w, 0, Day), QString("0"));  // destinations kept
        QVERIFY(w->userChangeMade() && w->button(features::FeatureWindow::Apply)->isEnabled());
        QVERIFY(w->panel()->isHidden());
    }

    void aRangeNeedsItsInputs_data() {
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<int>("warning");
        // Each missing or reversed input has its own text under title 2379, and the table is left
        // untouched with the panel still open.
        QTest::newRow("no base") << QStringList{"", "1", "2"} << 2397;
        QTest::newRow("no start") << QStringList{"5", "", "2"} << 2398;
        QTest::newRow("no end") << QStringList{"5", "1", ""} << 2399;
        QTest::newRow("end before start") << QStringList{"5", "12", "7"} << 2400;
    }
    void aRangeNeedsItsInputs() {
        QFETCH(QStringList, boxes);
        QFETCH(int, warning);
        DdiWindow* w = open();
        const auto before = w->grid().cells.rows;
        type(w, boxes[0], boxes[1], boxes[2]);
        w->panelButton("cmdGenDDI")->click();
        QCOMPARE(site->told(), (QList<QList<int>>{{2379, warning}}));
        QVERIFY(w->grid().cells.rows == before);
        QVERIFY(!w->userChangeMade() && w->panel()->isVisible());
    }

    // Row 0 routes by day to 21, row 1 only by night to 22, row 2 has a DDI but no destination.
    void generatesNumbersFromTheDestinations() {
        DdiWindow* w = open();
        set(w, 0, Day, "21");
        set(w, 1, Night, "22");
        set(w, 2, Ddi, "99");  // neither destination: kept
        type(w, "0401", {}, {}, "9");
        w->panelButton("cmdGenExtn")->click();
        // No row goes to the operator: row 0 takes the operator's number, and the user is told.
        QCOMPARE(cell(w, 0, Ddi), QString("04019"));
        QCOMPARE(site->told(), (QList<QList<int>>{{2379, 3916}}));
        // With no day destination the night one is used: 0401 + 22.
        QCOMPARE(cell(w, 1, Ddi), QString("040122"));
        QCOMPARE(cell(w, 2, Ddi), QString("99"));
        // The first row routed to the operator by day takes it.
        set(w, 3, Night, "0");
        set(w, 2, Day, "0");
        // Row 2 now routes to the operator by day, ahead of row 3 by night, so row 2 takes 7 + 00
        // and row 0 falls back to 7 + 21.
        type(w, "7", {}, {}, "00");
        w->panelButton("cmdGenExtn")->click();
        QCOMPARE(cell(w, 2, Ddi), QString("700"));
        QCOMPARE(cell(w, 0, Ddi), QString("721"));
    }

    // An action that would change nothing says so and leaves the panel open:
    // Generate on a table without destinations or operator digits, the fill
    // on a site without extension numbers.
    void anActionThatChangesNothingSaysSo() {
        DdiWindow* w = open();
        type(w, "0301234", "200", "205");
        test::windowShot(*w, "ddi-panel");
        // No row has a destination and no operator digits were typed, so generation has nothing to
        // do and says 3915.
        w->panelButton("cmdGenExtn")->click();
        QCOMPARE(site->told(), (QList<QList<int>>{{2379, 3915}}));
        QVERIFY(w->panel()->isVisible() && !w->userChangeMade());
        QCOMPARE(cell(w, 0, Ddi), QString());
        site->env.prompts.shown.clear();
        auto& maps = site->s->sysModel.maps;
        // Emptying every slot key leaves the fill without a single extension number, hence 3917.
        maps.pnKeyByIndex.fill(QString());
        w->panelButton("cmdAllExtn")->click();
        QCOMPARE(site->told(), (QList<QList<int>>{{2379, 3917}}));
        QVERIFY(w->panel()->isVisible() && !w->userChangeMade());
    }

    // The file dialogs open in the data folder (the program folder is
    // read-only), then in the folder of the file chosen last.
    void theFileDialogsOpenWhereTheUserWorks() {
        DdiWindow* w = open();
        QTemporaryDir data, elsewhere;
        site->s->paths.dataDir = data.path();
        // The export's dialog returns a file in a third folder, which becomes the folder
        // remembered for the next dialog.
        site->env.prompts.choose(QDir(elsewhere.path()).filePath("ddi.txt"));
        w->openPanel();
        w->panelButton("cmdExport")->click();
        QCOMPARE(site->env.prompts.fileDialogs.last().directory, data.path());
        // No file is returned this time; only where the import's dialog starts is checked.
        site->env.prompts.choose(std::nullopt);
        w->openPanel();
        w->panelButton("cmdImport")->click();
        // Compared as an absolute path, since the remembered folder comes from the chosen file's
        // path.
        QCOMPARE(site->env.prompts.fileDialogs.last().directory, QDir(elsewhere.path()).absolutePath());
    }

    void fillsTheTableWithEveryExtension() {
        DdiWindow* w = open();
        const QStringList numbers = extensionNumbers();
        QVERIFY(!numbers.isEmpty());
        w->openPanel();
        w->panelButton("cmdAllExtn")->click();
        // Each row takes the same extension for day and night, in slot order, up to the last of
        // the 400 rows.
        for (int r = 0; r < numbers.size() && r < 400; ++r) {
            QCOMPARE(cell(w, r, Day), numbers[r]);
            QCOMPARE(cell(w, r, Night), numbers[r]);
        }
        QVERIFY(w->userChangeMade());
    }

    void theFillStopsAtTheLastRowAndSkipsF7() {
        DdiWindow* w = open();
        auto& maps = site->s->sysModel.maps;
        // Every slot with a number; F7 and a voice-mail port on no jack first.
        for (int i = 0; i < core::PNIndexCount; ++i) {
            // Slot 0 is F7 and slot 1 a voice-mail port on no jack; every other slot gets T plus
            // its index, and every slot gets the number 1000 + index.
            const QString pn = i == 0 ? "F7" : i == 1 ? "V01" : QString("T%1").arg(i);
            maps.pnKeyByIndex[i] = pn;
            // Removed before adding, so the map holds one number per key.
            maps.pnToExtnCol.remove(pn);
            maps.pnToExtnCol.add(pn, QString::number(1000 + i));
        }
        w->openPanel();
        w->panelButton("cmdAllExtn")->click();
        // Both of the first two slots are skipped, so row 0 starts at slot 2 (1002) and row 399
        // reaches slot 401 (1401).
        QCOMPARE(cell(w, 0, Day), QString("1002"));
        QCOMPARE(cell(w, 399, Night), QString("1401"));
    }

    void clearAsksFirst() {
        DdiWindow* w = open();
        set(w, 5, Ddi, "123");
        w->openPanel();
        // Only the first question is answered No; the second click below gets the prompts' default
        // answer.
        site->env.prompts.answer(Answer::No);
        w->button(DdiWindow::Clear)->click();
        QCOMPARE(cell(w, 5, Ddi), QString("123"));
        QVERIFY(!w->userChangeMade() && !w->button(features::FeatureWindow::Apply)->isEnabled());
        w->button(DdiWindow::Clear)->click();  // Yes
        QCOMPARE(cell(w, 5, Ddi), QString());
        QVERIFY(w->userChangeMade() && w->panel()->isVisible());
        // The question, title 2391 with text 2390, is asked on both clicks, whatever the answer.
        QCOMPARE(site->told(), (QList<QList<int>>{{2391, 2390}, {2391, 2390}}));
    }

    void exportThenImportGivesTheSameTable() {
        DdiWindow* w = open();
        const QStringList numbers = extensionNumbers();
        QVERIFY(numbers.size() >= 2);
        auto& maps = site->s->sysModel.maps;
        // A name with a comma, so the export has to quote it.
        const QString named = site->s->sysModel.maps.pnKeyByIndex[0];
        maps.pnToNameCol.remove(named);
        maps.pnToNameCol.add(named, QString::fromUtf8("Smith, Jo"));
        // A name with letters of the PBX's character set beyond Latin-1.
        const QString second = site->s->sysModel.maps.pnKeyByIndex[1];
        maps.pnToNameCol.remove(second);
        maps.pnToNameCol.add(second, QString::fromUtf8("\u0160ar \u20AC\u017D"));
        set(w, 0, Ddi, "0401234567890123");
        set(w, 0, Day, numbers[0]);
        set(w, 0, Night, "0");
        set(w, 1, Ddi, "77");
        set(w, 1, Night, numbers[1]);
        set(w, 2, Day, "0");
        // Snapshot of every cell, compared after the round trip.
        const auto before = w->grid().cells.rows;
        const QString path = dir.filePath("ddi.txt");
        site->env.prompts.choose(path);
        w->openPanel();
        w->panelButton("cmdExport")->click();
        QVERIFY(w->panel()->isHidden());
        QVERIFY(!w->userChangeMade());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Each of the 400 rows ends in CR LF, so splitting on LF gives 400 lines with a trailing
        // CR and one empty piece after the last.
        const QList<QByteArray> lines = f.readAll().split('\n');
        QCOMPARE(lines.size(), 401);  // CR LF after each row
        // A row reads DDI padded to 16, day destination, day name, night destination, night name;
        // the operator 0 is written as *, and a name is padded to 10 or quoted when it holds a
        // comma.
        QCOMPARE(lines[0], "0401234567890123," + numbers[0].leftJustified(4).toLatin1() +
                               ",\"Smith, Jo\",*,          \r");
        // Written in the Windows ANSI code page: Š 0x8A, € 0x80, Ž 0x8E.
        QVERIFY2(lines[1].startsWith("77              ,-,          ," + numbers[1].leftJustified(4).toLatin1() + ",\x8a" "ar \x80\x8e"),
                 lines[1].constData());
        // An empty destination is written as - with a blank name. In the check above, the literal
        // is split after \x8a because a hex escape would otherwise swallow the following letter a.
        QCOMPARE(lines[399], QByteArray("                ,-,          ,-,          \r"));

        // Every DDI is overwritten first, so only a real import can bring the snapshot back.
        for (int r = 0; r < 400; ++r) set(w, r, Ddi, "5");
        site->env.prompts.choose(path);
        w->openPanel();
        w->panelButton("cmdImport")->click();
        QVERIFY(site->told().isEmpty());
        QVERIFY(w->grid().cells.rows == before);
        QVERIFY(w->userChangeMade() && w->panel()->isHidden());
    }

    // One message: the check's refusal and the line it is in; the panel
    // stays open for another file.
    void aRefusedLineImportsNothing_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("warning");
        QTest::newRow("letter in the number") << QByteArray("11,*,,-,\r\n12a,*,,-,\r\n") << 2812;
        QTest::newRow("no such destination") << QByteArray("11,*,,-,\r\n12,*,,99999,\r\n") << 2899;
        QTest::newRow("longer than the table holds") << QByteArray("11,*,,-,\r\n12345678901234567890,*,,-,\r\n") << 3970;
    }
    void aRefusedLineImportsNothing() {
        QFETCH(QByteArray, file);
        DdiWindow* w = open();
        set(w, 7, Ddi, "4711");
        const auto before = w->grid().cells.rows;
        site->env.prompts.choose(writeFile(file));
        w->openPanel();
        w->panelButton("cmdImport")->click();
        QVERIFY(w->grid().cells.rows == before);
        QVERIFY(!w->userChangeMade());
        QFETCH(int, warning);
        QCOMPARE(site->env.prompts.shown.size(), 1);
        const Message& told = site->env.prompts.shown.last().message;
        QVERIFY2(told.textIds.contains(warning), qPrintable(told.text));
        QCOMPARE(told.textIds.last(), 3881);
        QCOMPARE(told.titleId, 2402);
        QVERIFY(told.text.endsWith(" 2."));
        QVERIFY(w->panel()->isVisible());
    }

    // A file that cannot be read or written is told plainly, naming it; the
    // panel stays open and nothing is an error of the program.
    void aFileThatCannotBeUsedIsTold_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QList<int>>("told");
        // An empty name makes the path the temporary folder itself, which cannot be read as a
        // file.
        QTest::newRow("import of a folder") << "cmdImport" << "" << QList<int>{2402, 3729};
        QTest::newRow("export into a missing folder") << "cmdExport" << "missing/ddi.txt" << QList<int>{2392, 3730};
    }
    void aFileThatCannotBeUsedIsTold() {
        QFETCH(QString, button);
        QFETCH(QString, file);
        QFETCH(QList<int>, told);
        DdiWindow* w = open();
        const QString path = dir.filePath(file);
        site->env.prompts.choose(path);
        w->openPanel();
        w->panelButton(button)->click();
        QCOMPARE(site->told(), QList<QList<int>>{told});
        // The message names the file in the platform's native separators, followed by ": ".
        QVERIFY(site->env.prompts.shown.last().message.text.contains(QDir::toNativeSeparators(path) + ": "));
        QVERIFY(w->panel()->isVisible());
        QVERIFY(!w->userChangeMade());
        QVERIFY(!QFile::exists(QDir(site->env.dataDir.path()).filePath(files::ErrorLog)));
    }

    void anImportOfMoreLinesThanRowsStopsAtTheLastRow() {
        DdiWindow* w = open();
        // The empty line and the line with no comma take no row, so the first numbered line lands
        // in row 0.
        QByteArray file("\r\nno comma here\r\n");  // skipped, no row used
        for (int i = 0; i < 450; ++i) file += QByteArray::number(1000 + i) + ",*,,-,\r\n";
        site->env.prompts.choose(writeFile(file));
        w->openPanel();
        w->panelButton("cmdImport")->click();
        QCOMPARE(cell(w, 0, Ddi), QString("1000"));
        // An imported * becomes the operator 0 and - an empty destination.
        QCOMPARE(cell(w, 0, Day), QString("0"));
        QCOMPARE(cell(w, 0, Night), QString());
        QCOMPARE(cell(w, 399, Ddi), QString("1399"));
        // Of the 450 lines, the first 400 fill rows 0 to 399 (1000 to 1399); 3880 tells that the
        // rest were dropped.
        QCOMPARE(site->told(), (QList<QList<int>>{{2402, 3880}}));
        QVERIFY(w->userChangeMade());
    }

    void clipNumbersGoToTheFirstDdiOfEachExtension() {
        DdiWindow* w = open();
        auto* extensions = site->open<forms::TemplateAWindow>("Extn1Primary");
        // A custom one-record view of the extensions: the first extension's record.
        forms::TemplateBWindow record(*site->s, {"C-Extn1Primary", "CLIP", "select EXTJCK_PKF, EXTNUM, EXTCLIP from Extensions"});
        const QStringList numbers = extensionNumbers();
        QVERIFY(numbers.size() >= 3);
        Database& db = *site->s->siteDB;
        // Every extension starts with a CLIP number, so an extension the action does not reach
        // must end up with an empty one.
        db.exec("UPDATE Extensions SET EXTCLIP = '999'");
        set(w, 0, Ddi, "100");
        set(w, 0, Night, numbers[0]);
        set(w, 1, Ddi, "101");
        set(w, 1, Day, numbers[0]);  // reaches the same extension: not taken
        set(w, 2, Ddi, "102");
        set(w, 2, Day, numbers[1]);
        set(w, 2, Night, numbers[2]);  // the day destination counts
        set(w, 3, Ddi, "103");
        set(w, 3, Day, "0");
        set(w, 4, Day, numbers[2]);  // no DDI number
        // On line in Interactive mode the action runs its read and write through the recording
        // runner, which records the jobs checked below.
        site->s->onLine = site->s->interactiveMode = true;
        w->openPanel();
        w->panelButton("cmdExtnCLIP")->click();
        QCOMPARE(site->told(), (QList<QList<int>>{{2396, 2395}}));
        const sysmodel::NumberPlan plan(*site->s);
        auto clipOf = [&](const QString& n) {
            // The display number is turned into the form stored in EXTNUM before the lookup.
            return db.scalar("SELECT EXTCLIP FROM Extensions WHERE EXTNUM = ?", {plan.extnToFlexRaw(n, true, true, {})})
                .toString();
        };
        // Row 0 reaches numbers[0] by night first, so 100 wins over row 1's 101; row 2 gives
        // numbers[1] its 102 by day; numbers[2] is reached only by row 2's night and by row 4,
        // which has no DDI, so it gets none.
        QCOMPARE(clipOf(numbers[0]), QString("100"));
        QCOMPARE(clipOf(numbers[1]), QString("102"));
        QCOMPARE(clipOf(numbers[2]), QString());
        // Only the two extensions taken keep a number; the others, 999 before, are emptied.
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM Extensions WHERE EXTCLIP <> ''").toInt(), 2);
        // The extensions are read from the KELB before they change, then written.
        QCOMPARE(site->runner->jobs, (QList<test::RecordingRunner::Job>{{core::TransferOpCode::OpReadForm, "Extensions"},
                                                                        {core::TransferOpCode::OpWriteForm, "Extensions"}}));
        QVERIFY(!w->userChangeMade() && w->panel()->isVisible());
        // The open extension form shows the CLIP numbers as they are stored now.
        const forms::TemplateGrid& g = extensions->grid();
        const int clip = g.columnOf("EXTCLIP");
        for (int r = 0; r < g.rowCount(); ++r)
            QCOMPARE(g.text(r, clip),
                     db.scalar("SELECT EXTCLIP FROM Extensions WHERE EXTJCK_PKF = ?", {g.rowKeys.at(r)}).toString());
        QVERIFY(!extensions->userChangeMade());
        QCOMPARE(record.grid().text(record.grid().rowOf("EXTCLIP")),
                 db.scalar("SELECT EXTCLIP FROM Extensions ORDER BY rowid LIMIT 1").toString());
        // The first record holds numbers[0], so the one-record view must show 100 without being
        // edited.
        QCOMPARE(record.grid().text(record.grid().rowOf("EXTCLIP")), QString("100"));  // the first extension's
        QVERIFY(!record.userChangeMade());
    }

    // A destination typed but not yet saved shows under new leading digits
    // saved in the flexible numbering, and the save then stores it.
    void aTypedDestinationFollowsNewLeadingDigits() {
        DdiWindow* w = open();
        // A real size and an exposed window make visualRect give the on-screen positions the
        // clicks below need.
        w->resize(900, 500);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const QString own = site->s->sysModel.maps.pnToExtnCol.item("E0");
        QTableView* view = w->view();
        const QModelIndex at = view->model()->index(0, Day);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(at).center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(at).center());
        auto* editor = view->findChild<QLineEdit*>();
        QVERIFY(editor);
        QTest::keyClicks(editor, own);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();  // the editor commits after the key
        QCOMPARE(cell(w, 0, Day), own);
        auto* flex = site->open<forms::TemplateAWindow>("FlexNum");
        forms::TemplateGrid& f = flex->grid();
        const int feat = f.columnOf("FLXFEAT");
        int row = -1;
        for (int r = 0; r < f.rowCount() && row < 0; ++r)
            if (!f.text(r, feat).isEmpty() && own.startsWith(f.text(r, feat))) row = r;
        QVERIFY(row >= 0);
        const QString old = f.text(row, feat);
        QString digits;
        for (int n = 1; n < 100 && digits.isEmpty(); ++n) {
            // A candidate is n padded with zeros and cut to the old width: with old digits 20, n =
            // 1 gives 01; with a single digit, n = 10 gives 0.
            const QString candidate = QString::number(n).rightJustified(old.size(), '0').right(old.size());
            if (candidate != old && flex->edit(row, feat, candidate)) digits = candidate;
        }
        QVERIFY2(!digits.isEmpty(), qPrintable(old));
        flex->click(forms::TemplateAWindow::Apply);
        // The new leading digits replace the old prefix of the extension's number.
        const QString now = digits + own.mid(old.size());
        QCOMPARE(site->s->sysModel.maps.pnToExtnCol.item("E0"), now);
        QCOMPARE(cell(w, 0, Day), now);
        QCOMPARE(view->model()->index(0, Day).data().toString(), now);
        site->env.prompts.shown.clear();
        w->click(DdiWindow::Apply);
        QVERIFY(!w->userChangeMade());
        // The save stores the destination's slot key E0, not its digits, so the new leading digits
        // need no second save.
        QCOMPARE(site->s->siteDB->scalar("SELECT IDDRID FROM DDITable ORDER BY IDDNUM_PKF").toString(), QString("E0"));
    }
};

QTEST_MAIN(TestDdi)
#include "tst_ddi.moc"
