// The function tabs of every key editor taken by real mouse clicks, on
// every toolbar page: each click chooses its function, and clear all (which
// rebuilds the toolbar of the PF key editor under the click) leaves the
// first tab chosen and every tab in place.
#include "KeyFixtures.h"
#include "keys/ButtonsForm.h"
#include "keys/DSSConsButtonsForm.h"
#include "keys/PFButtonsForm.h"

#include <QTabBar>
#include <QTest>

using namespace wxa;
using namespace wxa::keys;

class TestKeyTabs : public QObject {
    Q_OBJECT

    test::KeyTemplates templates;
    std::unique_ptr<test::KeySite> site;

    std::unique_ptr<KeyEditorWindow> open(const QString& tag) {
        core::Session& s = *site->s;
        const core::FormLoadContext context = test::formContext(s, tag);
        std::unique_ptr<KeyEditorWindow> w;
        if (tag.endsWith(QLatin1String("PF")))
            w = std::make_unique<PFButtonsWindow>(s, site->catalogue, context);
        else if (tag.startsWith(QLatin1String("DSS")))
            w = std::make_unique<DSSConsButtonsWindow>(s, site->catalogue, context);
        else
            w = std::make_unique<ButtonsWindow>(s, site->catalogue, context);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        return w;
    }

private slots:
    void init() { site = std::make_unique<test::KeySite>(templates, core::Identity{0, 2, 4}); }
    void cleanup() { site.reset(); }

    void everyTabTakesAClick_data() {
        QTest::addColumn<QString>("tag");
        for (const char* tag : {"Extn4COButton", "PS4COButtons", "DSS2Buttons", "EXTN5PF", "DSS3PF", "PS5TPF"})
            QTest::newRow(tag) << tag;
    }
    void everyTabTakesAClick() {
        QFETCH(QString, tag);
        auto w = open(tag);
        QTabBar* pages = w->findChild<QTabBar*>(QStringLiteral("TabStripMenu"));
        const int pageCount = pages ? pages->count() : 1;
        int clicked = 0;
        for (int page = 0; page < pageCount; ++page) {
            if (pages) {
                QTest::mouseClick(pages, Qt::LeftButton, {}, pages->tabRect(page).center());
                QCOMPARE(pages->currentIndex(), page);
            }
            const QStringList codes = test::tabCodes(*w);
            for (int i = 0; i < codes.size(); ++i) {
                QAbstractButton* tab = w->functionTabs().at(i);
                if (codes[i] == QLatin1String("98")) site->prompts().answer(Answer::Yes);
                QTest::mouseClick(tab, Qt::LeftButton);
                QCoreApplication::processEvents();  // what the click left to be done later
                ++clicked;
                QCOMPARE(test::tabCodes(*w), codes);
                const QString chosen = codes[i] == QLatin1String("98") ? codes.front() : codes[i];
                QVERIFY2(w->functionTab(chosen)->isChecked(), qPrintable(codes[i]));
                for (QAbstractButton* b : w->functionTabs()) QVERIFY(b->isVisible());
            }
        }
        QVERIFY(clicked > 2);
    }
};

QTEST_MAIN(TestKeyTabs)
#include "tst_keytabs.moc"
