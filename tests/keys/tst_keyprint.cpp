// The key printouts: the labels of one station or of every station, eight
// stations a page with their footers (the portable stations with their
// three keys), a DSS console with and without its ruled frame, to a PDF
// file on a system without a printer; a failing printout restores the form.
#include "KeyFixtures.h"
#include "keys/ButtonsForm.h"
#include "keys/DSSConsButtonsForm.h"
#include "keys/KeyLabels.h"
#include "keys/KeyPrint.h"
#include "keys/PFButtonsForm.h"

#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <cmath>

using namespace wxa;
using namespace wxa::keys;

namespace {

// The pages of a PDF file; -1 when it is none.
int pdfPages(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray bytes = f.readAll();
    if (!bytes.startsWith("%PDF")) return -1;
    return int(QString::fromLatin1(bytes).count(QRegularExpression("/Type\\s*/Page[^s]")));
}

// The texts of a page at a position (twips), to the tenth of a twip.
QStringList textsAt(const KeyPrintout& p, int page, double x, double y) {
    QStringList out;
    for (const PrintedText& t : p.texts)
        if (t.page == page && qAbs(t.at.x() - x) < 0.1 && qAbs(t.at.y() - y) < 0.1) out << t.text;
    return out;
}

QStringList footers(const KeyPrintout& p, int page) { return textsAt(p, page, 4675, 15765); }

}  // namespace

class TestKeyPrint : public QObject {
    Q_OBJECT

    test::KeyTemplates templates;
    std::unique_ptr<test::KeySite> site;
    QTemporaryDir out;

    core::Session& s() { return *site->s; }
    ScriptedPrompts& prompts() { return site->prompts(); }

    template <typename W>
    std::unique_ptr<W> open(const QString& form) {
        auto w = std::make_unique<W>(s(), site->catalogue, test::formContext(s(), form));
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        return w;
    }
    QString file(const QString& name) { return out.filePath(name); }

    // One page of a printout as a picture, an A4 page at 150 dpi, among
    // the window pictures when they are wanted.
    static void shot(const KeyPrintout& p, int page, const QString& name) {
        if (test::shotsFolder().isEmpty()) return;
        QImage image(1240, 1754, QImage::Format_RGB32);
        image.setDotsPerMeterX(5906);
        image.setDotsPerMeterY(5906);
        image.fill(Qt::white);
        QPainter painter(&image);
        KeyPrintout one = p;
        one.texts.clear();
        one.lines.clear();
        one.pages = 1;
        for (PrintedText t : p.texts)
            if (t.page == page) {
                t.page = 0;
                one.texts << t;
            }
        for (PrintedLine l : p.lines)
            if (l.page == page) {
                l.page = 0;
                one.lines << l;
            }
        paintKeyPrintout(painter, QRectF(60, 60, 1120, 1634), [] {}, one);
        painter.end();
        test::imageShot(image, name);
    }

private slots:
    void init() { site = std::make_unique<test::KeySite>(templates, core::Identity{0, 2, 4}); }
    void cleanup() { site.reset(); }

    // One shortening at most, and always at the front of the label.
    void shortenKeyLabel_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("printed");
        QTest::newRow("none") << "Extn 201" << "Extn 201";
        QTest::newRow("first pair") << "One-Touch 0123" << "1T 0123";
        QTest::newRow("second pair") << "CO Line 3" << "CO 3";
        QTest::newRow("both: the first pair only") << "One-Touch CO Line" << "1T CO Line";
        QTest::newRow("inside: cut from the front") << "ab One-Touch" << "1Tuch";
        QTest::newRow("letter case counts") << "one-touch 1" << "one-touch 1";
    }
    void shortenKeyLabel() {
        QFETCH(QString, label);
        QFETCH(QString, printed);
        QCOMPARE(keys::shortenKeyLabel(s().lang, label), printed);
    }

    // ALL in any letter case prints every station; anything else given the
    // station alone; an empty answer or a cancel nothing.
    void printScope_data() {
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<int>("scope");
        QTest::newRow("ALL") << std::optional<QString>("ALL") << 0;
        QTest::newRow("mixed case") << std::optional<QString>("aLl") << 0;
        QTest::newRow("leading blank") << std::optional<QString>(" ALL") << 1;
        QTest::newRow("proposal") << std::optional<QString>("Single Extension Printout") << 1;
        QTest::newRow("empty") << std::optional<QString>("") << -1;
        QTest::newRow("cancel") << std::optional<QString>() << -1;
    }
    void printScope() {
        QFETCH(std::optional<QString>, answer);
        QFETCH(int, scope);
        prompts().enter(answer);
        QCOMPARE(askPrintScope(s(), "201"), scope);
        QCOMPARE(prompts().inputPrompts.last(), s().text(2372) + "201\n\n" + s().text(2373));
    }

    // A station is named by its extension number, without one by its place.
    void stationName_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("station");
        QTest::addColumn<bool>("portable");
        QTest::addColumn<QString>("name");
        QTest::newRow("numbered") << "201" << "01-1" << false << "201";
        QTest::newRow("no number") << "" << "07-1" << false << "- Jack 07-1";
        QTest::newRow("portable, no number") << "" << "1" << true << "- Port 1";
    }
    void stationName() {
        QFETCH(QString, number);
        QFETCH(QString, station);
        QFETCH(bool, portable);
        QFETCH(QString, name);
        QCOMPARE(keys::stationName(s(), StationRow{station, number, {}, {}}, portable), name);
    }

    // Eight stations a page; from eight stations on every page carries its
    // number at the foot, once; each following page repeats the heading
    // with its own customer text.
    void stationPages_data() {
        QTest::addColumn<int>("stations");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<int>("pages");
        QTest::newRow("one, no customer") << 1 << "" << 1;
        QTest::newRow("seven") << 7 << "ACME" << 1;
        QTest::newRow("eight") << 8 << "ACME" << 1;
        QTest::newRow("nine") << 9 << "ACME" << 2;
        QTest::newRow("nine, no customer") << 9 << "" << 2;
        QTest::newRow("sixteen") << 16 << "ACME" << 2;
    }
    void stationPages() {
        QFETCH(int, stations);
        QFETCH(QString, customer);
        QFETCH(int, pages);
        auto w = open<ButtonsWindow>("Extn4COButton");
        QVERIFY(w->editor().rows.size() >= 16);
        const QList<StationRow> rows = w->editor().rows.first(stations);
        const KeyPrintout p = layoutStationKeys(s(), site->catalogue, "Keys", customer, rows, 24, false);
        QCOMPARE(p.pages, pages);
        for (int page = 0; page < pages; ++page) {
            QCOMPARE(textsAt(p, page, 0, 0), QStringList{"Keys"});
            const int id = page == 0 ? 2358 : 2364;
            QCOMPARE(textsAt(p, page, 0, 384), customer.isEmpty() ? QStringList{} : QStringList{s().text(id) + customer});
            QCOMPARE(footers(p, page),
                     stations >= 8 ? QStringList{s().text(2365) + QString(" - %1 - ").arg(page + 1)} : QStringList{});
        }
        // The last station: its title in its slot, its 24 keys in four lines, key 1 at the bottom left.
        const int last = stations - 1;
        const double top = 1500.0 * (last % 8 + 1);
        QCOMPARE(textsAt(p, last / 8, 0, top + 300), QStringList{s().text(2359) + rows.at(last).number});
        const auto label = [&](int n) { return getLabelText(s(), site->catalogue, rows.at(last).keys.at(n - 1), false).text; };
        QCOMPARE(textsAt(p, last / 8, 0, top + 1273), QStringList{"01 - " + keys::shortenKeyLabel(s().lang, label(1))});
        QCOMPARE(textsAt(p, last / 8, 9350, top + 1273).value(0).left(5), QString("06 - "));
        QCOMPARE(textsAt(p, last / 8, 0, top + 589).value(0).left(5), QString("19 - "));
        QCOMPARE(textsAt(p, last / 8, 9350, top + 589).value(0).left(5), QString("24 - "));
        QCOMPARE(p.texts.size(), stations * 25 + pages * (1 + !customer.isEmpty() + (stations >= 8)));
        if (stations == 9) shot(p, 0, "keyprint-stations");
    }

    // Long labels are narrowed (and at last cut short) to their column: the
    // strip before the next column stays white, on stations and consoles.
    void longLabelsStayInTheirColumn_data() {
        QTest::addColumn<bool>("console");
        QTest::newRow("stations") << false;
        QTest::newRow("console") << true;
    }
    void longLabelsStayInTheirColumn() {
        QFETCH(bool, console);
        QStringList values;
        for (int n = 1; n <= 66; ++n)
            values << (n % 2 ? "02" + QString("0123456789").repeated(n % 5 + 1) : "00" + QString::number(n) + "9");
        KeyPrintout p;
        double pitch = 1870;
        if (console) {
            std::array<QString, 66> keys;
            std::copy(values.begin(), values.end(), keys.begin());
            p = layoutConsoleKeys(s(), site->catalogue, "Console", keys, KeyLayout{11, 6, KeyLayout::Order::ColumnsFromBottom}, false);
            pitch = 1276;
        } else {
            p = layoutStationKeys(s(), site->catalogue, "Keys", "", {StationRow{"01-1", "201", {}, values.first(24)}}, 24, false);
        }
        // 144 dpi: ten twips a pixel.
        QImage image(1200, 1700, QImage::Format_RGB32);
        image.setDotsPerMeterX(5669);
        image.setDotsPerMeterY(5669);
        image.fill(Qt::white);
        QPainter painter(&image);
        paintKeyPrintout(painter, image.rect(), [] {}, p);
        painter.end();
        shot(p, 0, console ? "keyprint-console-long" : "keyprint-stations-long");
        const int bottom = console ? 765 : 300;
        int inked = 0;
        for (int c = 1; c < 6; ++c)
            for (int y = 0; y < bottom; ++y) {
                for (int x = int(pitch * c / 10) - 4; x < int(pitch * c / 10); ++x)
                    QVERIFY2(image.pixel(x, y) == qRgb(255, 255, 255), qPrintable(QString("column %1 at %2,%3").arg(c).arg(x).arg(y)));
                for (int x = int(pitch * c / 10); x < int(pitch * c / 10) + 40; ++x) inked += image.pixel(x, y) != qRgb(255, 255, 255);
            }
        QVERIFY(inked > 500);  // the labels are there
    }

    // From the form's print command: ALL prints every station into a PDF
    // file, eight a page, under the customer name given, which is kept;
    // the proposal prints the station shown; an empty answer asks no more.
    void stationPrintoutToPdf() {
        auto w = open<ButtonsWindow>("Extn4COButton");
        const int rows = w->stationList()->rowCount();
        w->selectStation(2);
        prompts().enter("all");
        prompts().enter("ACME Ltd");
        prompts().choose(file("all.pdf"));
        QVERIFY(activeKeyFormPrint(w.get()));
        QCOMPARE(prompts().inputPrompts.first(), s().text(2372) + w->stationList()->item(2, 1)->text() + "\n\n" + s().text(2373));
        QCOMPARE(pdfPages(file("all.pdf")), (rows + 7) / 8);
        QCOMPARE(s().settings.get("General", "Current Customer"), QString("ACME Ltd"));
        QVERIFY(w->isEnabled() && w->stationList()->updatesEnabled());
        QCOMPARE(prompts().pointer, Pointer::Default);

        prompts().enter("Single Extension Printout");
        prompts().enter(std::nullopt);  // no customer name this time: the kept one stays
        prompts().choose(file("one.pdf"));
        w->activeFormPrint();
        QCOMPARE(pdfPages(file("one.pdf")), 1);
        QCOMPARE(s().settings.get("General", "Current Customer"), QString("ACME Ltd"));

        const qsizetype asked = prompts().inputPrompts.size();
        prompts().enter("");
        w->activeFormPrint();
        QCOMPARE(prompts().inputPrompts.size(), asked + 1);
        QCOMPARE(prompts().fileDialogs.size(), 2);
        QVERIFY(prompts().shown.isEmpty());
        QVERIFY(!activeKeyFormPrint(nullptr));
    }

    // Nine stations are two pages of a PDF file, footers on both.
    void nineStationsOnTwoPages() {
        auto w = open<ButtonsWindow>("Extn4COButton");
        const KeyPrintout p = layoutStationKeys(s(), site->catalogue, w->windowTitle(), "ACME", w->editor().rows.first(9), 24, false);
        QCOMPARE(textsAt(p, 1, 0, 1800), QStringList{s().text(2359) + w->editor().rows.at(8).number});
        QCOMPARE(footers(p, 1), QStringList{s().text(2365) + " - 2 - "});
        prompts().choose(file("nine.pdf"));
        QVERIFY(printKeyPrintout(s(), p));
        QCOMPARE(pdfPages(file("nine.pdf")), 2);
        QVERIFY(!QFile::exists(file("nine.pdf.part")));
        shot(p, 1, "keyprint-stations-page2");
    }

    // A portable station has three keys: three are printed, on one line,
    // and the printout of every portable station goes through.
    void portableStationsPrintTheirThreeKeys() {
        auto w = open<ButtonsWindow>("PS4COButtons");
        QVERIFY(w->psButton());
        QVERIFY(w->editor().rows.size() > 1);
        // The station shown prints the keys it shows, before they reach its row.
        w->selectStation(1);
        w->editor().changeButtonData(2, "04");
        QVERIFY(w->editor().rows.at(1).keys.at(1) != "04");
        const QList<StationRow> rows = stationsToPrint(w->editor(), 1, false);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().keys, (QStringList{w->editor().key(1), "04", w->editor().key(3)}));
        QCOMPARE(stationsToPrint(w->editor(), 0, true).size(), w->editor().rows.size());
        QCOMPARE(stationsToPrint(w->editor(), 0, true).at(1).keys.at(1), QString("04"));
        const KeyPrintout p =
            layoutStationKeys(s(), site->catalogue, w->windowTitle(), "", rows, w->editor().keyCount(), true);
        QStringList numbers;
        for (const PrintedText& t : p.texts)
            if (t.at.y() > 1800) numbers << t.text.left(2) + " " + QString::number(t.at.x()) + "/" + QString::number(t.at.y());
        QCOMPARE(numbers, (QStringList{"01 0/2773", "02 1870/2773", "03 3740/2773"}));
        shot(p, 0, "keyprint-portable");
        prompts().enter("ALL");
        prompts().enter("");
        prompts().choose(file("ps.pdf"));
        w->activeFormPrint();
        QVERIFY(prompts().shown.isEmpty());
        QCOMPARE(pdfPages(file("ps.pdf")), int(w->editor().rows.size() + 7) / 8);
    }

    // The console as it stands: key 1 at the bottom of the first column,
    // key 66 at the top of the sixth, the function's name and its
    // parameter each in a band of the key's row, an empty key its number
    // alone; the frame on request rules the key rows, never between a key's
    // two lines; the console's name under it.
    void consolePrintout_data() {
        QTest::addColumn<bool>("frame");
        QTest::newRow("with frame") << true;
        QTest::newRow("without frame") << false;
    }
    void consolePrintout() {
        QFETCH(bool, frame);
        auto w = open<DSSConsButtonsWindow>("DSS2Buttons");
        const QString one = w->editor().key(1);
        QVERIFY(!getLabelText(s(), site->catalogue, one, true).text.section('\r', 1).isEmpty());
        QVERIFY(w->editor().key(12) != one);
        w->editor().changeButtonData(12, one);  // a pending change is printed
        w->editor().changeButtonData(44, QString());
        QCOMPARE(consoleCaption(s(), w->windowTitle(), w->editor()), w->windowTitle() + " - " + s().text(2440) + "01");
        w->editor().rows.first().jack = "05-1";
        const QString caption = consoleCaption(s(), w->windowTitle(), w->editor());
        QCOMPARE(caption, w->windowTitle() + " - " + s().text(2440) + "01, " + s().text(408) + "05-1");
        const KeyPrintout p = layoutConsoleKeys(s(), site->catalogue, caption, w->editor().keyValues,
                                                w->editor().layout, frame);
        QCOMPARE(p.pages, 1);
        // The texts of the upper (name) and lower (parameter) band of a key.
        const auto at = [&](int column, int row, int band = 0) {
            return textsAt(p, 0, 1276 * column + 56.7, 170 + 680 * row + 113.4 + 340 * band);
        };
        const QString label = getLabelText(s(), site->catalogue, one, true).text;
        QCOMPARE(at(0, 10), QStringList{" 1-" + label.section('\r', 0, 0)});
        QCOMPARE(at(0, 10, 1), QStringList{label.section('\r', 1)});
        QVERIFY(at(0, 0).value(0).startsWith(" 11"));
        QCOMPARE(at(1, 10), QStringList{" 12-" + label.section('\r', 0, 0)});
        QCOMPARE(at(1, 10, 1), QStringList{label.section('\r', 1)});
        QVERIFY(at(5, 0).value(0).startsWith(" 66"));
        QCOMPARE(at(3, 0), QStringList{" 44"});
        QCOMPARE(at(3, 0, 1), QStringList{});
        QCOMPARE(textsAt(p, 0, 0, 7820), QStringList{caption});
        QCOMPARE(p.lines.size(), frame ? 14 : 0);
        if (frame) {
            QCOMPARE(p.lines.first().line, QLineF(0, 170, 0, 7650));
            QCOMPARE(p.lines.last().line, QLineF(0, 7650, 7656, 7650));
            for (const PrintedLine& l : p.lines)
                if (l.line.dy() == 0) QCOMPARE(std::fmod(l.line.y1() - 170, 680.0), 0.0);
        }
        shot(p, 0, frame ? "keyprint-console-frame" : "keyprint-console");
        // From the form's print command, after the frame question.
        prompts().answer(frame ? Answer::Yes : Answer::No);
        prompts().choose(file(QTest::currentDataTag() + QString(".pdf")));
        QVERIFY(activeKeyFormPrint(w.get()));
        QCOMPARE(prompts().shownIds(), (QList<QList<int>>{{2444, 2443}}));
        QCOMPARE(pdfPages(file(QTest::currentDataTag() + QString(".pdf"))), 1);
        QVERIFY(w->isEnabled());
    }

    // The PF key form prints the keys of the row shown as a grid under the
    // row's own caption, with the speed-dial names beside the keys where
    // the row has them, after its question; No prints nothing and asks for
    // no file.
    void pfKeysPrintTheRowShown() {
        auto w = open<PFButtonsWindow>("EXTN5PF");
        QVERIFY(!w->nameGrid()->isHidden());
        w->nameGrid()->item(1, 0)->setText("Garage");
        const forms::GridSnapshot keys = pfKeysToPrint(*w->keyTable(), w->nameGrid());
        QCOMPARE(keys.headings.size(), 3);
        QCOMPARE(keys.rows.size(), w->keyTable()->rowCount());
        QCOMPARE(keys.rows.at(1), (QStringList{w->keyTable()->item(1, 0)->text(), w->keyTable()->item(1, 1)->text(), "Garage"}));
        QCOMPARE(keys.rows.last().last(), QString());  // the keys past the names
        const QString station = w->stationList()->item(0, 1)->text();
        QVERIFY(!station.isEmpty());
        QCOMPARE(pfCaption(w->windowTitle(), w->keyFrame()->title()), w->windowTitle() + " - " + w->keyFrame()->title());
        QVERIFY(w->keyFrame()->title().contains(station));
        if (!test::shotsFolder().isEmpty()) {
            QImage image(1240, 1754, QImage::Format_RGB32);
            image.setDotsPerMeterX(5906);
            image.setDotsPerMeterY(5906);
            image.fill(Qt::white);
            QPainter painter(&image);
            forms::paintGrid(painter, QRectF(60, 60, 1120, 1634), [] {}, keys,
                             pfCaption(w->windowTitle(), w->keyFrame()->title()), PFPrintPointSize, false);
            painter.end();
            test::imageShot(image, "keyprint-pf");
        }
        w->nameGrid()->hide();  // a row without names
        QCOMPARE(pfKeysToPrint(*w->keyTable(), w->nameGrid()).headings.size(), 2);
        w->nameGrid()->show();

        prompts().answer(Answer::No);
        QVERIFY(activeKeyFormPrint(w.get()));
        QCOMPARE(prompts().shownIds(), (QList<QList<int>>{{2490, 2489}}));
        QVERIFY(!QFile::exists(file("pf.pdf")));

        prompts().answer(Answer::Yes);
        prompts().choose(file("pf.pdf"));
        QVERIFY(activeKeyFormPrint(w.get()));
        QCOMPARE(pdfPages(file("pf.pdf")), 1);
        QVERIFY(w->isEnabled());
        QCOMPARE(prompts().pointer, Pointer::Default);
    }

    // A printout that fails (the PDF file cannot be written) says so, and why, and
    // leaves the form as it was: enabled, its list painted, the normal
    // pointer, no file behind.
    void failingPrintRestoresTheForm_data() {
        QTest::addColumn<bool>("console");
        QTest::newRow("stations") << false;
        QTest::newRow("console") << true;
    }
    void failingPrintRestoresTheForm() {
        QFETCH(bool, console);
        std::unique_ptr<QWidget> w;
        if (console) {
            w = open<DSSConsButtonsWindow>("DSS2Buttons");
            prompts().answer(Answer::Yes);
        } else {
            w = open<ButtonsWindow>("Extn4COButton");
            prompts().enter("ALL");
            prompts().enter("");
        }
        const QString pdf = file("missing/folder/keys.pdf");
        prompts().choose(pdf);
        QVERIFY(activeKeyFormPrint(w.get()));
        QCOMPARE(prompts().shownIds().last(), (QList<int>{3703, 3704}));  // not written: no such folder
        QVERIFY(prompts().shown.last().message.text.contains(pdf));
        QVERIFY(w->isEnabled());
        if (!console) QVERIFY(w->findChild<QTableWidget*>("DataTable1")->updatesEnabled());
        QCOMPARE(prompts().pointer, Pointer::Default);
        QVERIFY(!QFile::exists(pdf) && !QFile::exists(pdf + ".part"));
    }
};

QTEST_MAIN(TestKeyPrint)
#include "tst_keyprint.moc"
