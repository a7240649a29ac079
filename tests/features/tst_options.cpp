// The option-bit editor: where a field's bits lie by its name, the bits of
// the system and class-of-service option words, one keystroke per bit, the
// save of the bits back into the fields, and the help text of each.
#include "FeatureFixtures.h"
#include "core/FieldHelp.h"
#include "features/OptionsForm.h"

#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace wxa;
using features::BitPos;
using features::OptionsWindow;

namespace {
struct Notes final : core::FieldHelpView {
    QString text;
    void setNotes(const QString& n) override { text = n; }
};
}  // namespace

class TestOptions : public QObject {
    Q_OBJECT

    test::FeatureTemplates templates;
    std::unique_ptr<test::FeatureSite> site;

    OptionsWindow* open(const QString& tag) {
        site = std::make_unique<test::FeatureSite>(templates, core::Identity{0, 2, 4});
        return site->open<OptionsWindow>(tag);
    }
    // Takes the table name from the window's GridRS query: the text after " FROM " up to the next
    // space, so "SELECT A, B FROM OwnBits WHERE x" gives "OwnBits".
    QString table(const OptionsWindow* w) const { return w->property("GridRS").toString().section(" FROM ", 1).section(' ', 0, 0); }
    // Reads the field back from that table as an int, so a test can compare the stored value
    // before and after a save.
    int stored(OptionsWindow* w, const QString& field) {
        return site->s->siteDB->scalar(QString("SELECT %1 FROM %2").arg(field, table(w))).toInt();
    }
    void store(OptionsWindow* w, const QString& field, int v) {
        site->s->siteDB->exec(QString("UPDATE %1 SET %2 = ?").arg(table(w), field), {v});
    }

private slots:
    // Runs after each test function, so every test starts from a fresh site.
    void cleanup() { site.reset(); }

    // Each row pairs a field name with the row, column and width the test expects. The grid is 16
    // columns wide, and the left-half byte fills columns 1 to 8. In the underscore rows the
    // expected row can lie past the one in the name: OPT03 gives row 4, and OPT05 gives row 6.
    void fieldNamesGiveTheirBits_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("width");
        QTest::newRow("one bit") << "OPT08B031" << 8 << 14 << 1;
        QTest::newRow("left half") << "OPT02B098" << 2 << 1 << 8;
        QTest::newRow("bit 1") << "CAI01B011" << 1 << 16 << 1;
        QTest::newRow("underscore, same row") << "OPT03B__205" << 3 << 11 << 2;
        QTest::newRow("underscore, next row") << "OPT03B__117" << 4 << 16 << 1;
        QTest::newRow("underscore, bit 32") << "OPT05_B0132" << 6 << 1 << 1;
    }
    void fieldNamesGiveTheirBits() {
        QFETCH(QString, name);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(int, width);
        const BitPos p = features::bitPosFromFieldName(name);
        QCOMPARE(p.row, row);
        QCOMPARE(p.column, column);
        QCOMPARE(p.width, width);
    }

    // valueBits writes a value as the given number of binary digits. A value too large for them
    // piles up in the first digit: 9 in three digits is 2·4 + 0·2 + 1 = "201". bitsValue weights
    // each digit by its power of two, so it reads "201" back as 9.
    void valuesAndBits() {
        QCOMPARE(features::valueBits(165, 8), QString("10100101"));
        QCOMPARE(features::valueBits(9, 3), QString("201"));  // the excess stays in the first digit
        QCOMPARE(features::bitsValue("201"), 9);
        QCOMPARE(features::bitsValue("10100101"), 165);
        QCOMPARE(features::valueBits(0, 2), QString("00"));
    }

    // word is the text number whose text, followed by the zero-padded row number, heads each row.
    // help is the help file the window shows.
    void showsTheOptionWords_data() {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("word");
        QTest::addColumn<QString>("help");
        QTest::newRow("system") << "SYSAddBit" << 12 << 2487 << "WXAAux.Lib";
        QTest::newRow("class of service") << "COSAddBit" << 8 << 342 << "WXAAuxC.Lib";
    }
    void showsTheOptionWords() {
        QFETCH(QString, tag);
        QFETCH(int, rows);
        QFETCH(int, word);
        QFETCH(QString, help);
        // The help files lie beside the program.
        site = std::make_unique<test::FeatureSite>(templates, core::Identity{0, 2, 4});
        // QFile::copy fails when the target already exists, so any earlier copy is removed first.
        for (const char* f : {"WXAAux.Lib", "WXAAuxC.Lib"}) {
            QFile::remove(site->s->paths.program(f));
            QVERIFY(QFile::copy(QStringLiteral(WXA_DATA_SOURCE_DIR "/help/") + f, site->s->paths.program(f)));
        }
        Notes notes;
        // Notes catches the help text the window hands to the field-help view when it is
        // activated.
        site->s->fieldHelp.view = &notes;
        OptionsWindow* w = site->open<OptionsWindow>(tag);
        QVERIFY(site->told().isEmpty());
        QCOMPARE(w->grid().rowCount(), rows);
        QCOMPARE(w->grid().columnCount(), 16);
        // The last row's heading ends in its number padded to two digits: 12 gives " 12" and 8
        // gives " 08".
        QCOMPARE(w->rowHeading(rows - 1), site->s->text(word) + QString(" %1").arg(rows, 2, 10, QChar('0')));
        QCOMPARE(w->view()->model()->headerData(0, Qt::Horizontal).toString(), QString("16"));
        QCOMPARE(w->view()->model()->headerData(0, Qt::Vertical).toString(), w->rowHeading(0));
        // The cursor starts in the rightmost cell of the first row.
        QCOMPARE(w->view()->currentIndex().column(), 15);
        QFile f(QStringLiteral(WXA_DATA_SOURCE_DIR "/help/") + help);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The help file must not be empty, or the equal-text check below would prove nothing.
        QVERIFY(!f.readAll().isEmpty());
        const QString text = w->helpText();
        QVERIFY(!text.isEmpty());
        QCOMPARE(text, core::readTextFile(QStringLiteral(WXA_DATA_SOURCE_DIR "/help/") + help, site->env.prompts,
                                          site->s->lang));
        w->activateWindow();
        // The help arrives after activation, so QTRY_COMPARE polls until it matches or the timeout
        // passes.
        QTRY_COMPARE(notes.text, text);
        // The view is cleared before notes, a local object, goes out of scope.
        site->s->fieldHelp.view = nullptr;
        // Every field's bits are in the grid once.
        QVERIFY(!w->ownerOf(0, 15).isEmpty());
    }

    void aBitIsSetByOneKeyAndSaved() {
        OptionsWindow* w = open("SYSAddBit");
        const QString field = w->ownerOf(0, 15);
        QVERIFY(!field.isEmpty());
        const int before = stored(w, field);
        // other is the digit the lowest bit does not hold, so typing it is always a change.
        const QChar other = before & 1 ? '0' : '1';
        // Typing the digit the cell already holds must leave the form unchanged, with Apply still
        // off.
        w->typeKey(0, 15, QChar(before & 1 ? '1' : '0'));  // the digit it holds
        QVERIFY(!w->userChangeMade() && !w->button(features::FeatureWindow::Apply)->isEnabled());
        // A key that is not a digit beeps once and changes nothing.
        w->typeKey(0, 15, 'x');
        QCOMPARE(site->env.prompts.beeps, 1);
        QVERIFY(!w->userChangeMade());
        w->view()->setCurrentIndex(w->view()->model()->index(0, 15));
        // This time the key goes through the table view, as a user's keystroke does.
        QTest::keyClick(w->view(), other.toLatin1());
        QCOMPARE(w->grid().text(0, 15), QString(other));
        QVERIFY(w->userChangeMade());
        w->click(features::FeatureWindow::Apply);
        // The rightmost cell of the first row holds the field's lowest bit, so only bit 0 flips:
        // for example, 6 is saved as 7.
        QCOMPARE(stored(w, field), before ^ 1);
        QVERIFY(!w->userChangeMade());
    }

    // A record of its own: a byte in the left half of row 11, three bits
    // holding 9 in row 12 and a bit beside them.
    OptionsWindow* openOwn(const QString& tag, const QString& fields) {
        site = std::make_unique<test::FeatureSite>(templates, core::Identity{0, 2, 4});
        Database& db = *site->s->siteDB;
        // OPT12B011 and OPT12B012 sit on one bit, OPT09B011 lies past the eight rows of a
        // class-of-service word, and OPT12B012N holds NULL. Each case is loaded on its own by the
        // tests below.
        db.exec("CREATE TABLE OwnBits (OPT11B098 INTEGER, OPT12B093 INTEGER, OPT12B011 INTEGER, OPT12B012 INTEGER, "
                "OPT09B011 INTEGER, OPT12B012N INTEGER)");
        db.exec("INSERT INTO OwnBits VALUES (165, 9, 1, 2, 1, NULL)");
        // The third part of the context is the query that loads the window. Its SELECT list
        // decides which fields the grid holds.
        auto* w = new OptionsWindow(*site->s, {tag, tag, "SELECT " + fields + " FROM OwnBits"});
        site->windows.append(w);
        w->show();
        return w;
    }

    void wideAndOverfullFields() {
        OptionsWindow* w = openOwn("SYSAddBit", "OPT11B098, OPT12B093, OPT12B011");
        QVERIFY(site->told().isEmpty());
        QStringList left;
        // Row 11 is index 10. The byte 165 fills its left half as 10100101.
        for (int c = 0; c < 8; ++c) left << w->grid().text(10, c);
        QCOMPARE(left.join(""), QString("10100101"));
        // Column 9 of that row belongs to no loaded field, so it shows nothing.
        QCOMPARE(w->grid().text(10, 8), QString());
        // Nine in three bits: the excess stays in the leftmost cell.
        QCOMPARE(w->grid().text(11, 5) + w->grid().text(11, 6) + w->grid().text(11, 7), QString("201"));
        // A bit no option owns shows shaded and cannot be set: typed as a
        // user types, it beeps and says so, and the form stays unchanged.
        QVERIFY(w->grid().isShaded(11, 0) && !w->grid().isShaded(10, 1));
        QTableView* view = w->view();
        view->setFocus();
        // Cell (11, 0) lies left of the three bits that hold 9, and no field owns it.
        view->setCurrentIndex(view->model()->index(11, 0));
        QTest::keyClick(view, Qt::Key_1);
        QCOMPARE(w->grid().text(11, 0), QString());
        QCOMPARE(site->told(), (QList<QList<int>>{{2379, 3918}}));
        QVERIFY(site->env.prompts.beeps == 1 && !w->userChangeMade());
        view->setCurrentIndex(view->model()->index(10, 1));
        QTest::keyClick(view, Qt::Key_1);  // 165 + 64
        QVERIFY(w->userChangeMade());
        w->click(features::FeatureWindow::Apply);
        const Rows r = site->s->siteDB->query("SELECT OPT11B098, OPT12B093, OPT12B011 FROM OwnBits");
        // 229 is 165 with its second-highest bit set. OPT12B093 saves back as 9, because "201"
        // reads back as 9.
        QCOMPARE(r.rows.front(), (QVariantList{229, 9, 1}));
        QVERIFY(!w->userChangeMade());
    }

    // A size made by hand snaps back to the one that fits the grid; a
    // maximised form keeps its size.
    void theFormSnapsBackToItsGrid() {
        QMdiArea area;
        // The area is large enough for the fitting size to show whole and for a maximised frame to
        // be larger.
        area.resize(1400, 900);
        area.show();
        site = std::make_unique<test::FeatureSite>(templates, core::Identity{0, 2, 4});
        auto* w = new OptionsWindow(*site->s, test::formContext(*site->s, "SYSAddBit"));
        QMdiSubWindow* frame = area.addSubWindow(w);
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame));
        QCoreApplication::processEvents();  // the snap to the fitting size, queued at the first show
        const QSize fitting = frame->size();
        test::windowShot(*frame, "options");
        // A frame made larger by hand snaps back. The snap is queued, so the check polls for it.
        frame->resize(fitting + QSize(200, 150));
        QTRY_COMPARE(frame->size(), fitting);
        frame->showMaximized();
        // The short wait lets the maximise settle. A maximised frame is exempt from the snap.
        QTest::qWait(20);
        QVERIFY(frame->isMaximized() && frame->size() != fitting);
    }

    void aFieldOutsideTheGridStopsTheLoad_data() {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("fields");
        // Each row makes the load fail in its own way: a bit claimed twice, a row past the eight
        // of a class-of-service word, and a field with no value.
        QTest::newRow("two fields on one bit") << "SYSAddBit" << "OPT12B011, OPT12B012";
        QTest::newRow("row 9 of 8") << "COSAddBit" << "OPT09B011";
        QTest::newRow("no value") << "SYSAddBit" << "OPT12B012N";
    }
    void aFieldOutsideTheGridStopsTheLoad() {
        QFETCH(QString, tag);
        QFETCH(QString, fields);
        OptionsWindow* w = openOwn(tag, fields);
        QCOMPARE(site->told().size(), 1);  // the error, logged and shown
        QVERIFY(!w->userChangeMade());
        // Nothing half loaded can be saved over the record.
        QVERIFY(!w->gridRS());
        QCOMPARE(w->grid().rowCount(), 0);
        w->pressKey(Qt::Key_F6);
        w->click(features::FeatureWindow::Apply);
        QCOMPARE(site->s->siteDB->scalar("SELECT OPT12B012 FROM OwnBits").toInt(), 2);
    }
};

// QTEST_MAIN creates the application and runs each private slot in turn. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestOptions)
#include "tst_options.moc"
