// Printing and exporting a grid through the print dialog, and the speed-dial
// list's file import and export.
#include "FileFaults.h"
#include "FormFixtures.h"
#include "RecordingRunner.h"
#include "Generate.h"
#include "forms/GridPrint.h"
#include "forms/PrintSetup.h"
#include "forms/SpeedDials.h"
#include "forms/TemplateAForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPaintEngine>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <optional>

using namespace wxa;
using core::Identity;
using forms::PrintSetupDialog;
using forms::TemplateAWindow;

namespace {

// A page that keeps the texts painted on it.
class TextRecorder final : public QPaintEngine {
public:
    // Claiming every feature keeps QPainter from emulating anything, so text reaches drawTextItem
    // as text and not as outline paths, which is what lets the recorder collect the painted
    // strings.
    TextRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
    // One entry per painted text item, in paint order; a text painted on three pages appears three
    // times, which the printout test counts.
    QStringList texts;
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    // Only text is kept; every other drawing call below does nothing and still reports success.
    void drawTextItem(const QPointF&, const QTextItem& t) override { texts << t.text(); }
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawLines(const QLineF*, int) override {}
    void drawRects(const QRectF*, int) override {}
    // User marks the engine as not one of Qt's own kinds.
    Type type() const override { return QPaintEngine::User; }
};

// A paint device with no pixels whose engine records text, so a painted page can be checked string
// by string.
class RecordingPage final : public QPaintDevice {
public:
    // Mutable because paintEngine() is const yet must hand out a non-const engine pointer.
    mutable TextRecorder engine;
    QPaintEngine* paintEngine() const override { return &engine; }

protected:
    // The sizes describe an A4 page at 96 dpi: 210 mm / 25.4 × 96 ≈ 793.7, rounded to 794 pixels
    // wide, and 297 mm gives 1122.5, rounded to 1123 tall, the same rectangle the printout test
    // paints into.
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth: return 794;
        case PdmHeight: return 1123;
        case PdmWidthMM: return 210;
        case PdmHeightMM: return 297;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmNumColors: return INT_MAX;
        case PdmDevicePixelRatio: return 1;
        // The scaled ratio is the ratio times devicePixelRatioFScale(); with a ratio of 1 it is
        // the scale itself.
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }
};

// A file that cannot be opened reads as an empty string, so checks on it fail by comparison and
// not by a thrown error.
QString readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A failed open records a test failure and returns from this helper only; the calling test goes
// on, and its later checks on the file content fail.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

// Every test works on a fresh site opened in init() from one template file built once in
// initTestCase(), so no test sees another's stored edits.
class TestGridPrint : public QObject {
    Q_OBJECT

    QTemporaryDir templates;
    // Holds the files the tests export or write; it is removed with the test object.
    QTemporaryDir out;
    // Made anew in init() and dropped in cleanup(), the session first because it is opened on this
    // environment.
    std::unique_ptr<test::TestEnv> env;
    std::unique_ptr<core::Session> s;

    static inline const Identity Large{0, 2, 4};

    // Each call builds a new window on the current session; windows from earlier calls stay open
    // until their owner drops them.
    std::unique_ptr<TemplateAWindow> open(const QString& form) {
        return std::make_unique<TemplateAWindow>(*s, test::formContext(*s, form));
    }
    QString file(const QString& name) const { return QDir(out.path()).filePath(name); }

    // The names and numbers of the speed-dial grid.
    static QList<QStringList> speedDials(TemplateAWindow& w) {
        QList<QStringList> list;
        // Column 0 is left out, so two lists compare equal when every row's columns 1 and 2 match
        // in row order.
        for (int r = 0; r < w.grid().rowCount(); ++r) list << QStringList{w.grid().text(r, 1), w.grid().text(r, 2)};
        return list;
    }

private slots:
    // Building the template once here saves each test the cost; init() only opens a site on the
    // finished file.
    void initTestCase() {
        const QString meta = test::TestEnv::builtProgramDir() + "/" + files::Metadata;
        wxagen::buildTemplate(meta, WXA_DATA_SOURCE_DIR, Large,
                              QDir(templates.path()).filePath(test::identityName(Large) + ".Dat"));
    }
    void init() {
        env = std::make_unique<test::TestEnv>();
        s = test::siteOnTemplate(*env, Large, QDir(templates.path()).filePath(test::identityName(Large) + ".Dat"));
    }
    void cleanup() {
        s.reset();
        env.reset();
    }

    // The dialog offers the columns the form shows, ticked; the export holds
    // the ticked ones only, and the form's grid keeps all of them.
    void exportWritesTheTickedColumns_data() {
        // The mixed-case ending shows that the CSV form is chosen whatever the letter case of
        // ".csv"; a name with another ending or none gets the text form.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("csv");
        QTest::newRow("csv") << "lines.CsV" << true;
        QTest::newRow("text") << "lines.txt" << false;
        QTest::newRow("no ending") << "lines" << false;
    }
    void exportWritesTheTickedColumns() {
        QFETCH(QString, name);
        QFETCH(bool, csv);
        auto w = open("COLines");
        // The caption decides both the dialog title and the proposed file name: " ; 24 records" is
        // cut off, leaving "CO Lines".
        w->setWindowTitle("CO Lines ; 24 records");
        PrintSetupDialog d(*s, w.get());
        test::windowShot(d, "printsetup");
        QCOMPARE(d.windowTitle(), s->text(2510) + "CO Lines");
        QVERIFY(d.path()->text().endsWith("/CO Lines.txt"));
        const int offered = d.fields()->count();
        int shown = 0;
        // Counts the columns the view shows, which must equal the fields the dialog offers.
        for (int c = 0; c < w->grid().columnCount(); ++c) shown += w->view()->isColumnHidden(c) ? 0 : 1;
        QCOMPARE(offered, shown);
        QVERIFY(offered > 3);
        // Unticking two fields leaves offered − 2 columns in the export.
        d.fields()->item(1)->setCheckState(Qt::Unchecked);
        d.fields()->item(2)->setCheckState(Qt::Unchecked);
        d.printToFile()->setChecked(true);
        // Printing to a file turns off the fit-on-one-page choice and turns on the path field.
        QVERIFY(!d.fitOnePage()->isEnabled() && d.path()->isEnabled());
        d.path()->setText(file(name));
        QVERIFY(d.run());
        // Lines end in CR LF; empty parts are skipped so the final line end adds no empty line.
        const QStringList lines = readAll(file(name)).split("\r\n", Qt::SkipEmptyParts);
        // One heading line, then one line for every grid row.
        QCOMPARE(lines.size(), 1 + w->grid().rowCount());
        // Each field item carries its grid column in UserRole, so the first exported cell can be
        // compared with the grid's own text.
        const int c0 = d.fields()->item(0)->data(Qt::UserRole).toInt();
        QCOMPARE(lines.at(1).section(',', 0, 0), w->grid().text(0, c0));  // a line number is never quoted
        QCOMPARE(lines.at(0).startsWith('"'), !csv);  // text quotes every heading, CSV only where needed
        // With offered − 2 columns the heading has offered − 3 commas: for 6 offered fields, 4
        // columns and 3 commas. This holds only while no heading holds a comma of its own.
        QCOMPARE(lines.at(0).count(','), offered - 3);
        QVERIFY(!lines.at(0).contains(d.fields()->item(1)->text()));
        // The export does not touch the form: each column's hidden state still matches its look.
        for (int c = 0; c < w->grid().columnCount(); ++c) QCOMPARE(w->view()->isColumnHidden(c), w->grid().looks.at(c).hidden);
    }

    // An existing file is replaced only after the user agreed, and then whole.
    void existingFileReplacedOnlyWhenAgreed() {
        auto w = open("COLines");
        const QString path = file("kept.csv");
        writeFile(path, "old");
        PrintSetupDialog d(*s, w.get());
        d.printToFile()->setChecked(true);
        d.path()->setText(path);
        // The answer is queued for the replace question; No makes run() fail and leaves the old
        // bytes.
        env->prompts.answer(Answer::No);
        QVERIFY(!d.run());
        QCOMPARE(readAll(path), QString("old"));
        env->prompts.answer(Answer::Yes);
        QVERIFY(d.run());
        // More than 100 bytes shows the export replaced the three-byte file completely.
        QVERIFY(readAll(path).size() > 100);
        // Choosing the file with "..." only takes its path.
        writeFile(path, "old");
        // The queued path answers the file chooser, so choosePath() only copies it into the path
        // field.
        env->prompts.choose(path);
        d.choosePath();
        QCOMPARE(d.path()->text(), path);
        QCOMPARE(readAll(path), QString("old"));
    }

    // A file that cannot be written is said to be so, with the reason, not
    // as a program error; the window stays open for another path, and
    // nothing is left behind.
    void aFileThatCannotBeWrittenIsSaidSo_data() {
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QList<int>>("shown");
        // Each row gives the message ids expected in the first shown message; 3703 is common to
        // all rows and the second id tells the faults apart.
        QTest::newRow("export, folder takes no files") << false << "folder" << QList<int>{3703, 3701};
        QTest::newRow("export, disk full") << false << "full" << QList<int>{3703, 3700};
        QTest::newRow("PDF, folder takes no files") << true << "folder" << QList<int>{3703, 3701};
        QTest::newRow("PDF, disk full") << true << "full" << QList<int>{3703, 3700};
        QTest::newRow("export, no such folder") << false << "gone" << QList<int>{3703, 3704};
    }
    void aFileThatCannotBeWrittenIsSaidSo() {
        QFETCH(bool, pdf);
        QFETCH(QString, fault);
        QString folder = out.path();
        // unwritableFolder() returns an empty string where the system offers no such folder, which
        // leads to the skip below.
        if (fault == "folder") folder = test::unwritableFolder(out.path());
        // A folder under the output directory that is never created.
        if (fault == "gone") folder = file("gone");
        if (folder.isEmpty()) QSKIP("this system has no folder that the administrator cannot write");
        const QString path = QDir(folder).filePath(pdf ? "speed.pdf" : "speed.txt");
        auto w = open("SpeedDials");
        PrintSetupDialog d(*s, w.get());
        // The PDF path comes from the file chooser, the export path from the typed path field.
        if (pdf) {
            env->prompts.choose(path);
        } else {
            d.printToFile()->setChecked(true);
            d.path()->setText(path);
        }
        bool done = true;
        {
            // The disk limit lasts only while run() is inside this scope, so the file checks below
            // run with the disk as it was.
            std::optional<test::DiskRoom> room;
            if (fault == "full") room.emplace(500 + 7);
            done = d.run();
        }
        QVERIFY(!done);
        // QTEST compares the first message's ids with the row's "shown" column.
        QTEST(env->prompts.shownIds().value(0), "shown");
        QCOMPARE(env->prompts.shown.size(), 1);
        QCOMPARE(env->prompts.shown.front().message.title, d.windowTitle());
        QVERIFY(env->prompts.shown.front().message.text.contains(path));
        // Neither the target nor a file named with ".part" added may be left after the failure.
        QVERIFY(!QFile::exists(path) && !QFile::exists(path + ".part"));
    }

    // Without a printer the printout is a PDF file the user names: its title
    // is the form's caption and the customer reference, which is proposed
    // again next time; the chosen font size is the printout's only.
    void printoutGoesToAPdfFile() {
        auto w = open("SpeedDials");
        w->setWindowTitle("Speed Dials ; 500 records");
        PrintSetupDialog d(*s, w.get());
        d.fields()->item(2)->setCheckState(Qt::Unchecked);
        d.customerReference()->setText("ACME 42");
        // The size is the printout's alone; the check on the view's font below proves the form
        // keeps its own.
        d.fontSize()->setCurrentText("9");
        const QFont before = w->view()->font();
        const QString pdf = file("speed.pdf");
        env->prompts.choose(pdf);
        QVERIFY(d.run());
        // A file that fails to open gives empty bytes, so the "%PDF" check then fails.
        const QByteArray bytes = [&] { QFile f(pdf); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        QVERIFY(bytes.startsWith("%PDF"));
        // Counts page objects: the character after "Page" must not be "s", so the "/Pages" tree
        // node is not counted.
        const qsizetype pages = QString::fromLatin1(bytes).count(QRegularExpression("/Type\\s*/Page[^s]"));
        QVERIFY2(pages > 5, qPrintable(QString::number(pages)));  // 500 entries run over many pages
        QCOMPARE(w->view()->font(), before);
        // The printed title keeps the row count that the file name drops, then two blanks, "Site
        // ref: " and the reference.
        QCOMPARE(d.printedTitle(), QString("Speed Dials ; 500 records  Site ref: ACME 42"));
        const auto heading = [&](int c) { return w->view()->model()->headerData(c, Qt::Horizontal).toString(); };
        // Only two headings are printed, so the dialog offered three fields here.
        QCOMPARE(d.printedHeadings(), (QStringList{heading(0), heading(1)}));  // the third column was unticked
        QVERIFY(!QFile::exists(pdf + ".part"));
        // A second dialog proposes the reference again, so it is kept beyond the first dialog.
        PrintSetupDialog again(*s, w.get());
        QCOMPARE(again.customerReference()->text(), QString("ACME 42"));
    }

    // The painted printout: the title on every page, the chosen columns'
    // headings and cells; fitted onto one page on request.
    void printoutShowsTitleAndChosenColumns() {
        forms::GridSnapshot g{{"Entry", "Name"}, {}};
        for (int i = 0; i < 120; ++i) g.rows << QStringList{QString::number(i), QString("N%1").arg(i)};
        // Paints the same 120 rows twice, first over as many pages as needed, then fitted to one.
        for (bool fit : {false, true}) {
            RecordingPage page;
            QPainter p(&page);
            int newPages = 0;
            // The callback runs each time a further page starts; the return value is the page
            // count.
            const int pages = forms::paintGrid(p, QRectF(0, 0, 794, 1123), [&] { ++newPages; }, g,
                                               "Speed Dials  Site ref: ACME", 8, fit);
            p.end();
            // No callback for the first page, hence one fewer than the pages.
            QCOMPARE(newPages, pages - 1);
            // Unfitted, 120 rows at size 8 run past one page; fitted, exactly one page.
            QCOMPARE(pages > 1, !fit);
            const QStringList& t = page.engine.texts;
            // Title and column heading are repeated on each page.
            QCOMPARE(t.count("Speed Dials  Site ref: ACME"), pages);
            QCOMPARE(t.count("Name"), pages);
            // The first and last rows are both painted, so fitting drops no row.
            QVERIFY(t.contains("N119") && t.contains("0"));
        }
    }

    void reportName_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("name");
        // Only a trailing " ; N records" is cut; a caption without one comes back unchanged.
        QTest::newRow("row count") << "Extension Data 1 ; 64 records" << "Extension Data 1";
        QTest::newRow("none") << "System Miscellaneous" << "System Miscellaneous";
    }
    void reportName() {
        QFETCH(QString, caption);
        QFETCH(QString, name);
        QCOMPARE(PrintSetupDialog::reportName(caption), name);
    }

    // Lines of a speed-dial file.
    // Digits a spreadsheet would read as another number (a leading zero or
    // plus) are texts, quoted in both file forms; plain numbers are not.
    void numbersThatAreTextsAreQuoted_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("csv");
        QTest::addColumn<QString>("text");
        // The CSV form quotes only numbers a spreadsheet would change; the text form quotes every
        // text, so "Al" is quoted there alone.
        QTest::newRow("station number with a leading zero") << "0118" << "\"0118\"" << "\"0118\"";
        QTest::newRow("international number") << "+4930" << "\"+4930\"" << "\"+4930\"";
        QTest::newRow("plain number") << "118" << "118" << "118";
        QTest::newRow("zero") << "0" << "0" << "0";
        QTest::newRow("name") << "Al" << "Al" << "\"Al\"";
    }
    void numbersThatAreTextsAreQuoted() {
        QFETCH(QString, value);
        QFETCH(QString, csv);
        QFETCH(QString, text);
        // One column "N" with a single row holding the value.
        const forms::GridSnapshot grid{{"N"}, {{value}}};
        // The CSV heading is unquoted and every line, the last included, ends in CR LF.
        QCOMPARE(forms::exportText(grid, forms::ExportKind::Csv), "N\r\n" + csv + "\r\n");
        QCOMPARE(forms::exportText(grid, forms::ExportKind::Text), "\"N\"\r\n" + text + "\r\n");
    }

    void speedDialLine_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("number");
        QTest::newRow("quoted name") << "7,\"Smith, J\",0123" << true << 7 << "Smith, J" << "0123";
        QTest::newRow("empty number") << "12,Bob," << true << 12 << "Bob" << "";
        // Blanks round the index are dropped, while the name keeps its blanks.
        QTest::newRow("blanks round index") << " 3 , Al ,12" << true << 3 << " Al " << "12";
        // The name is cut to 10 characters; the number loses its letters and keeps its first 24
        // digits.
        QTest::newRow("cut and filtered") << "1,ABCDEFGHIJKL,0123456789012345678901234567xyz" << true << 1 << "ABCDEFGHIJ"
                                          << "012345678901234567890123";
        // Brackets in the name and the letter in the number are dropped, not refused.
        QTest::newRow("refused characters") << "2,A[b]c,12a3" << true << 2 << "Abc" << "123";
        QTest::newRow("quoted number") << "4,Al,\"0123\"" << true << 4 << "Al" << "0123";
        QTest::newRow("no second comma") << "12,Bob" << false << 0 << "" << "";
        QTest::newRow("no closing quote") << "12,\"Bob,1" << false << 0 << "" << "";
        // The index 499 is used by the export test, so 500 lies past the list; -1 and "A1" are
        // refused as well.
        QTest::newRow("index 500") << "500,X,1" << false << 0 << "" << "";
        QTest::newRow("index -1") << "-1,X,1" << false << 0 << "" << "";
        QTest::newRow("index A1") << "A1,X,1" << false << 0 << "" << "";
        // A heading line is refused because its first field is not an index, which lets files with
        // headings import.
        QTest::newRow("heading") << "Entry,Name,Number" << false << 0 << "" << "";
    }
    void speedDialLine() {
        QFETCH(QString, line);
        QFETCH(bool, taken);
        const auto e = forms::parseSpeedDialLine(*s, line);
        QCOMPARE(bool(e), taken);
        // A refused line has no values to compare.
        if (!e) return;
        QTEST(e->index, "index");
        QTEST(e->name, "name");
        QTEST(e->number, "number");
    }

    // The list exported and imported again is the same list, in either file
    // form, with commas and blanks in names.
    void speedDialsExportThenImportUnchanged_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("csv") << "dials.csv";
        QTest::newRow("text") << "dials.txt";
    }
    void speedDialsExportThenImportUnchanged() {
        QFETCH(QString, name);
        auto w = open("SpeedDials");
        w->resize(700, 400);
        test::windowShot(*w, "speeddials");
        // Button 0 imports and button 1 exports, as the clicks below use them.
        QVERIFY(w->specialButton(0)->isVisibleTo(w.get()) && w->specialButton(1)->isVisibleTo(w.get()));
        // The edits put a comma, leading and trailing blanks, and "*#" into the file.
        QVERIFY(w->edit(0, 1, "Smith, J"));
        QVERIFY(w->edit(0, 2, "0123"));
        QVERIFY(w->edit(7, 1, " Al "));
        QVERIFY(w->edit(499, 1, "Last"));
        QVERIFY(w->edit(499, 2, "99*#"));
        const QList<QStringList> before = speedDials(*w);
        env->prompts.choose(file(name));
        w->specialButton(1)->click();
        QVERIFY(QFile::exists(file(name)));
        // The cells are cleared straight in the grid and stored by Apply, so only the import can
        // bring the values back.
        for (int r : {0, 7, 499}) w->grid().cells.rows[r][1] = w->grid().cells.rows[r][2] = "";
        w->click(TemplateAWindow::Apply);
        // Cleared so the check below shows the import itself said nothing.
        env->prompts.shown.clear();
        env->prompts.choose(file(name));
        w->specialButton(0)->click();
        QCOMPARE(speedDials(*w), before);
        QVERIFY(env->prompts.shown.isEmpty());
        // The import counts as a user change; the values reach the database only with the Apply
        // that follows.
        QVERIFY(w->userChangeMade() && w->button(TemplateAWindow::Apply)->isEnabled());
        w->click(TemplateAWindow::Apply);
        QCOMPARE(s->siteDB->scalar("SELECT SPDNAM || '/' || SPDDIG FROM SpeedDial WHERE SPDIDX_PKF = 0").toString(),
                 QString("Smith, J/0123"));
        QCOMPARE(s->siteDB->scalar("SELECT SPDDIG FROM SpeedDial WHERE SPDIDX_PKF = 499").toString(), QString("99*#"));
    }

    // A speed-dial file that cannot be read, or a folder the export cannot
    // write in, is said so; the list stays as it was.
    void speedDialFileThatCannotBeReadOrWritten() {
        const QString locked = test::unreadableFile(out.path());
        const QString folder = test::unwritableFolder(out.path());
        if (locked.isEmpty() || folder.isEmpty()) QSKIP("this system has no file or folder that stops the administrator");
        auto w = open("SpeedDials");
        const QList<QStringList> before = speedDials(*w);
        env->prompts.choose(locked);
        w->specialButton(0)->click();
        QCOMPARE(env->prompts.shownIds(), (QList<QList<int>>{{2635, 3729}}));
        // The message text is text 3729, the path, ": " and then the reason.
        QVERIFY(env->prompts.shown.front().message.text.startsWith(s->text(3729) + locked + ": "));
        QCOMPARE(speedDials(*w), before);
        env->prompts.shown.clear();
        const QString target = QDir(folder).filePath("dials.txt");
        env->prompts.choose(target);
        w->specialButton(1)->click();
        // The export failure uses the same ids as the print dialog's folder case, under the title
        // text 2392.
        QCOMPARE(env->prompts.shownIds(), (QList<QList<int>>{{3703, 3701}}));
        QCOMPARE(env->prompts.shown.front().message.title, s->text(2392));
        QVERIFY(!QFile::exists(target));
    }

    // A file without any entry, or one that is not there, leaves the list as
    // it was; lines that cannot be read are reported.
    void malformedFilesLeaveTheListAlone() {
        auto w = open("SpeedDials");
        // Stored first so the form starts unchanged and the import later has a filled entry to
        // empty.
        QVERIFY(w->edit(3, 1, "Keep"));
        w->click(TemplateAWindow::Apply);
        const QList<QStringList> before = speedDials(*w);
        // No line yields an entry: a heading, a line without commas and an index past the list.
        writeFile(file("heading.txt"), "Entry,Name,Number\r\nno entry here\r\n600,X,1\r\n");
        env->prompts.choose(file("heading.txt"));
        w->specialButton(0)->click();
        QVERIFY(env->prompts.wasShown(2634));
        QCOMPARE(speedDials(*w), before);
        // A refused file also leaves the form unchanged, so Apply has nothing to store.
        QVERIFY(!w->userChangeMade());

        env->prompts.shown.clear();
        env->prompts.choose(file("missing.txt"));
        env->prompts.choose(std::nullopt);
        w->specialButton(0)->click();
        QVERIFY(env->prompts.wasShown(2403));
        QCOMPARE(speedDials(*w), before);

        // The import replaces the whole list: how many entries it empties
        // is said first, and No changes nothing.
        env->prompts.shown.clear();
        // One good line and one without commas, the third line of the file when the heading counts
        // as the first.
        writeFile(file("some.txt"), "Entry,Name,Number\r\n5,Eve,55\r\n5 Eve 55\r\n");
        env->prompts.choose(file("some.txt"));
        env->prompts.answer(Answer::No);
        w->specialButton(0)->click();
        // The question comes before any change; No keeps both the list and the form's unchanged
        // state.
        QCOMPARE(env->prompts.shownIds(), (QList<QList<int>>{{2635, 3726, 3727}}));
        QVERIFY(env->prompts.shown.front().message.text.startsWith("1 "));
        QCOMPARE(env->prompts.shown.front().message.icon, Icon::Question);
        QCOMPARE(speedDials(*w), before);
        QVERIFY(!w->userChangeMade());

        env->prompts.shown.clear();
        env->prompts.choose(file("some.txt"));
        // No No is queued this time, so the import goes ahead.
        w->specialButton(0)->click();
        QCOMPARE(w->grid().text(5, 1), QString("Eve"));
        // Row 3 is emptied although the file never names it, showing the whole list is replaced.
        QCOMPARE(w->grid().text(3, 1), QString());
        QCOMPARE(env->prompts.shownIds(), (QList<QList<int>>{{2635, 3726, 3727}, {2635, 3930, 3911}}));
        QVERIFY(env->prompts.shown.last().message.text.startsWith("1 "));
        // The report ends with the file's line number of the left-out line.
        QVERIFY(env->prompts.shown.last().message.text.endsWith(": 3"));  // the line left out
    }

    // A value the list cannot take as the file holds it (too long, or with
    // characters its field does not take) is imported shortened or altered,
    // and each is reported with its line.
    void speedDialValuesChangedOnImportAreReported() {
        auto w = open("SpeedDials");
        writeFile(file("changed.txt"), "1,Import Test,12AB\r\n2,Bob,55\r\n3,Al,5x5\r\n");
        env->prompts.choose(file("changed.txt"));
        w->specialButton(0)->click();
        QCOMPARE(w->grid().text(1, 1), QString("Import Tes"));
        QCOMPARE(w->grid().text(1, 2), QString("12"));
        QCOMPARE(w->grid().text(3, 2), QString("55"));
        QCOMPARE(env->prompts.shown.size(), 1);
        const Message& m = env->prompts.shown.front().message;
        // One heading id, then a pair 3912, 3913 for each of the three changed values.
        QCOMPARE(m.textIds, (QList<int>{3910, 3912, 3913, 3912, 3913, 3912, 3913}));
        // Split at CR: the heading plus one line for each changed value.
        const QStringList lines = m.text.split('\r');
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines[1].contains("1, ") && lines[1].contains("\"Import Test\"") && lines[1].endsWith("\"Import Tes\""));
        QVERIFY(lines[2].contains("\"12AB\"") && lines[2].endsWith("\"12\""));
        QVERIFY(lines[3].contains("3, ") && lines[3].endsWith("\"55\""));
    }

    // An export over an existing file only after the user agreed.
    void speedDialExportKeepsAFileUnlessAgreed() {
        auto w = open("SpeedDials");
        writeFile(file("old.txt"), "old");
        env->prompts.choose(file("old.txt"));
        env->prompts.answer(Answer::No);
        w->specialButton(1)->click();
        QCOMPARE(readAll(file("old.txt")), QString("old"));
    }

    // A status form reads its data again only on line in Interactive mode; a
    // read that fails keeps what the grid showed and says so.
    void statusFormReadsAgainOnLineOnly() {
        auto w = open("ISDNStatus");
        // A status form shows only the read button, labelled with text 2600.
        QVERIFY(w->specialButton(0)->isVisibleTo(w.get()) && !w->specialButton(1)->isVisibleTo(w.get()));
        QCOMPARE(w->specialButton(0)->text(), s->text(2600));
        test::RecordingRunner runner(*s);
        // The runner is a local; its pointer is cleared at the end before the runner goes.
        s->transferRunner = &runner;
        const int status = w->grid().columnOf("ICSPSTA");
        // The update runs during the job, so a successful read brings "up" into the grid.
        runner.during = [&](Recordset&) { s->siteDB->exec("UPDATE ISDNCardStatus SET ICSPSTA = 'up'"); };
        // Off line, the click starts no job at all.
        w->specialButton(0)->click();
        QVERIFY(runner.jobs.isEmpty());
        s->onLine = s->interactiveMode = true;
        // A failed read shows message 3931 and keeps the status the grid showed.
        runner.answer = false;
        w->specialButton(0)->click();
        QCOMPARE(runner.jobs.size(), 1);
        QVERIFY(env->prompts.wasShown(3931));
        QVERIFY(w->grid().text(0, status) != "up");
        runner.answer = true;
        w->specialButton(0)->click();
        QCOMPARE(w->grid().text(0, status), QString("up"));
        // The read again gives the grid 8 rows.
        QCOMPARE(w->grid().rowCount(), 8);
        s->transferRunner = nullptr;
    }

    // Forms without a job for them hide the special buttons.
    void otherFormsHideTheSpecialButtons() {
        auto w = open("Extn3Groups");
        // Both special buttons are hidden on a form with no job for them.
        QVERIFY(!w->specialButton(0)->isVisibleTo(w.get()) && !w->specialButton(1)->isVisibleTo(w.get()));
    }
};

// Builds the test executable's main(), which runs every private slot in turn.
QTEST_MAIN(TestGridPrint)
#include "tst_gridprint.moc"
