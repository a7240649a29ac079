// The question of Paste and Paste All on every key editor, asked through
// the user's own clicks: a row of the list, Copy, another row, Paste. Each
// editor names its rows by what they are, consoles as consoles and
// stations by their extension number.
#include "KeyFixtures.h"
#include "keys/ButtonsForm.h"
#include "keys/DSSConsButtonsForm.h"
#include "keys/PFButtonsForm.h"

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
        QTest::addColumn<int>("rowWord");      // 2036 "Extension", 2263 "Console"
        QTest::addColumn<int>("labelColumn");  // the list column that names the row
        QTest::newRow("station keys") << "Extn4COButton" << false << 2036 << 1;
        QTest::newRow("station keys, every row") << "Extn4COButton" << true << 2036 << 1;
        QTest::newRow("portable-station keys") << "PS4COButtons" << false << 2036 << 1;
        QTest::newRow("station PF keys") << "EXTN5PF" << false << 2036 << 1;
        QTest::newRow("portable-station PF keys") << "PS5TPF" << false << 2036 << 1;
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
    }
};

QTEST_MAIN(TestKeyPaste)
#include "tst_keypaste.moc"
