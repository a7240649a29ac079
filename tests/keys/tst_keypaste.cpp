// The question of Paste and Paste All on every key editor, asked through
// the user's own clicks: a row of the list, Copy, another row, Paste. Each
// editor names its rows by what they are, consoles as consoles, stations
// as extensions and portable stations as portable stations, by their
// extension number, or by their port where they have none.
// The extension forms ask the same question.
#include "KeyFixtures.h"
#include "keys/ButtonsForm.h"
#include "keys/DSSConsButtonsForm.h"
#include "keys/PFButtonsForm.h"
#include "forms/TemplateAForm.h"

#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace wxa;
using namespace wxa::keys;

class TestKeyPaste : public QObject {
    Q_OBJECT

    test::KeyTemplates templates;
    std::unique_ptr<test::KeySite> site;

    core::Session& s() { return *site->s; }

    std::unique_ptr<KeyEditorWindow> open(const QString& tag) {
        const core::FormLoadContext context = test::formContext(s(), tag);
        std::unique_ptr<KeyEditorWindow> w;
        if (tag == QLatin1String("DSS2Buttons"))
            w = std::make_unique<DSSConsButtonsWindow>(s(), site->catalogue, context);
        else if (tag.endsWith(QLatin1String("PF")))
            w = std::make_unique<PFButtonsWindow>(s(), site->catalogue, context);
        else
            w = std::make_unique<ButtonsWindow>(s(), site->catalogue, context);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        return w;
    }
    static void clickRow(QTableWidget* list, int row) {
        list->scrollToItem(list->item(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row, 0)).center());
    }

private slots:
    void init() { site = std::make_unique<test::KeySite>(templates, core::Identity{0, 2, 4}); }
    void cleanup() { site.reset(); }

    // The question names the copied row with the row word of the editor's
    // rows and the label the list shows for it.
    void pasteQuestionNamesTheCopiedRow_data() {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<bool>("everyRow");
        QTest::addColumn<int>("rowWord");      // 2036 "Extension", 2263 "Console", 2531 "Portable Station"
        QTest::addColumn<int>("labelColumn");  // the list column that names the row
        QTest::newRow("station keys") << "Extn4COButton" << false << 2036 << 1;
        QTest::newRow("station keys, every row") << "Extn4COButton" << true << 2036 << 1;
        QTest::newRow("portable-station keys") << "PS4COButtons" << false << 2531 << 1;
        QTest::newRow("portable-station keys, every row") << "PS4COButtons" << true << 2531 << 1;
        QTest::newRow("station PF keys") << "EXTN5PF" << false << 2036 << 1;
        QTest::newRow("portable-station PF keys") << "PS5TPF" << false << 2531 << 1;
        QTest::newRow("console PF keys") << "DSS3PF" << false << 2263 << 0;
        QTest::newRow("DSS console keys") << "DSS2Buttons" << false << 2263 << 0;
        QTest::newRow("DSS console keys, every row") << "DSS2Buttons" << true << 2263 << 0;
    }
    void pasteQuestionNamesTheCopiedRow() {
        QFETCH(QString, tag);
        QFETCH(bool, everyRow);
        QFETCH(int, rowWord);
        QFETCH(int, labelColumn);
        if (tag.startsWith(QLatin1String("PS"))) {  // the first portable station gets a number
            core::NumberMaps& maps = s().sysModel.maps;
            maps.updateExtnPortNumber(maps.extnNumByPort[0].left(2) + "77", 192);
        }
        auto w = open(tag);
        auto* list = w->findChild<QTableWidget*>(QStringLiteral("DataTable1"));
        QVERIFY(list && list->rowCount() >= 3);
        // Row 2 is of the same kind as row 0 on every list (both first ports of a jack).
        clickRow(list, 0);
        QTest::mouseClick(w->button(KeyEditorWindow::Copy), Qt::LeftButton);
        clickRow(list, 2);
        QCOMPARE(list->currentRow(), 2);
        const QString label = list->item(0, labelColumn)->text();
        QVERIFY(!label.isEmpty());
        site->prompts().answer(Answer::No);
        QTest::mouseClick(w->button(everyRow ? KeyEditorWindow::PasteAll : KeyEditorWindow::Paste), Qt::LeftButton);
        QVERIFY(!site->prompts().shown.isEmpty());
        const Message& asked = site->prompts().shown.last().message;
        QCOMPARE(asked.text, s().text(everyRow ? 2654 : 2656) + s().text(rowWord) + s().text(everyRow ? 2655 : 2657) +
                                 s().text(rowWord) + label + QLatin1Char('?'));
        QCOMPARE(asked.title, s().text(2658));
        QCOMPARE(asked.buttons, Buttons::YesNo);
        // A portable station is never called an extension.
        if (rowWord != 2036) QVERIFY2(!asked.text.contains(s().text(2036).trimmed()), qPrintable(asked.text));
    }

    // A row whose port has no extension number is named by its port as the
    // list shows it ("01-2", a portable station's "01"), a numbered one by its
    // number; Yes pastes the copied keys, which Apply stores.
    void pasteNamesARowWithoutNumberByItsPort_data() {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("port");  // the extension port of the copied row
        QTest::addColumn<bool>("numbered");
        QTest::addColumn<bool>("everyRow");
        QTest::addColumn<QString>("table");  // where the first key of each row is stored
        QTest::addColumn<QString>("keyColumn");
        QTest::addColumn<QString>("firstKey");
        const QString st = "Extn4COButton", ps = "PS4COButtons", pf = "EXTN5PF", pspf = "PS5TPF";
        const QString extns = "Extensions", digital = "ExtnsDigital", portables = "PortableStation";
        QTest::newRow("station keys, numbered") << st << 0 << 2 << 0 << true << false << digital << "EXDJCK" << "EXDBUTC01_";
        QTest::newRow("station keys, no number") << st << 0 << 2 << 0 << false << false << digital << "EXDJCK" << "EXDBUTC01_";
        QTest::newRow("station keys, no number, every row")
            << st << 0 << 2 << 0 << false << true << digital << "EXDJCK" << "EXDBUTC01_";
        QTest::newRow("portable-station keys, numbered")
            << ps << 0 << 2 << 192 << true << false << portables << "PSTREG_PKF" << "PSTKEY01_";
        QTest::newRow("portable-station keys, no number")
            << ps << 0 << 2 << 192 << false << false << portables << "PSTREG_PKF" << "PSTKEY01_";
        QTest::newRow("portable-station keys, no number, every row")
            << ps << 0 << 2 << 192 << false << true << portables << "PSTREG_PKF" << "PSTKEY01_";
        QTest::newRow("station PF keys, numbered") << pf << 0 << 2 << 0 << true << false << extns << "EXTJCK_PKF" << "EXTPFK01_";
        // 01-2 onto 02-2: second ports, speed dial only.
        QTest::newRow("station PF keys, no number") << pf << 1 << 3 << 1 << false << false << extns << "EXTJCK_PKF" << "EXTPFK01_";
        QTest::newRow("portable-station PF keys, numbered")
            << pspf << 0 << 2 << 192 << true << false << portables << "PSTREG_PKF" << "PSTPFK01_";
        QTest::newRow("portable-station PF keys, no number")
            << pspf << 0 << 2 << 192 << false << false << portables << "PSTREG_PKF" << "PSTPFK01_";
    }
    void pasteNamesARowWithoutNumberByItsPort() {
        QFETCH(QString, tag);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, port);
        QFETCH(bool, numbered);
        QFETCH(bool, everyRow);
        QFETCH(QString, table);
        QFETCH(QString, keyColumn);
        QFETCH(QString, firstKey);
        core::NumberMaps& maps = s().sysModel.maps;
        if (!numbered) maps.updateExtnPortNumber(QString(), port);
        else if (maps.extnNumByPort[size_t(port)].isEmpty()) maps.updateExtnPortNumber(maps.extnNumByPort[0].left(2) + "77", port);
        // The copied row's first key holds a function the others do not.
        const QString rowAt = QString("SELECT %1 FROM %2 ORDER BY %3 LIMIT 1 OFFSET ?").arg("%1", table, keyColumn);
        auto keyOf = [&](int row) { return s().siteDB->scalar(rowAt.arg(firstKey), {row}).toString(); };
        const QVariant fromKey = s().siteDB->scalar(rowAt.arg(keyColumn), {from});
        s().siteDB->exec(QString("UPDATE %1 SET %2 = '11' WHERE %3 = ?").arg(table, firstKey, keyColumn), {fromKey});
        QVERIFY(keyOf(to) != "11");

        auto w = open(tag);
        auto* list = w->findChild<QTableWidget*>(QStringLiteral("DataTable1"));
        QVERIFY(list && list->rowCount() > to);
        QCOMPARE(list->item(from, 0)->text().isEmpty(), false);
        QCOMPARE(list->item(from, 1)->text().isEmpty(), !numbered);
        const QString label = list->item(from, numbered ? 1 : 0)->text();
        clickRow(list, from);
        QTest::mouseClick(w->button(KeyEditorWindow::Copy), Qt::LeftButton);
        clickRow(list, to);
        site->prompts().answer(Answer::Yes);
        QTest::mouseClick(w->button(everyRow ? KeyEditorWindow::PasteAll : KeyEditorWindow::Paste), Qt::LeftButton);
        const Message& asked = site->prompts().shown.last().message;
        const int word = tag.startsWith(QLatin1String("PS")) ? 2531 : 2036;  // "Portable Station", "Extension"
        QCOMPARE(asked.text, s().text(everyRow ? 2654 : 2656) + s().text(word) + s().text(everyRow ? 2655 : 2657) +
                                 s().text(word) + label + QLatin1Char('?'));
        QVERIFY(w->button(KeyEditorWindow::Apply)->isEnabled());
        QTest::mouseClick(w->button(KeyEditorWindow::Apply), Qt::LeftButton);
        QCOMPARE(keyOf(to), QString("11"));
        if (everyRow) QCOMPARE(keyOf(list->rowCount() - 1), QString("11"));
    }

    // An extension form names a port without a number by the port too.
    void extensionFormNamesARowWithoutNumberByItsPort() {
        s().siteDB->exec("UPDATE Extensions SET EXTNUM = '' WHERE EXTJCK_PKF = '01-2'");
        s().sysModel.maps.updateExtnPortNumber(QString(), 1);
        forms::TemplateAWindow w(s(), test::formContext(s(), "Extn1Primary"));
        forms::TemplateGrid& g = w.grid();
        QCOMPARE(g.text(1, 0), QString("01-2"));
        QCOMPARE(g.text(1, 1), QString());
        w.view()->setCurrentIndex(w.view()->model()->index(1, 1));
        w.click(forms::TemplateAWindow::Copy);
        w.view()->setCurrentIndex(w.view()->model()->index(3, 1));
        site->prompts().answer(Answer::No);
        w.click(forms::TemplateAWindow::Paste);
        QCOMPARE(site->prompts().shown.last().message.text,
                 s().text(2656) + s().text(2036) + s().text(2657) + s().text(2036) + "01-2?");
    }
};

QTEST_MAIN(TestKeyPaste)
#include "tst_keypaste.moc"
