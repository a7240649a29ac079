// The windows a user opens from the main window, at the size they open: each
// shows something, and no caption of a label or a button is cut off. With
// WXA_SHOTS naming a folder, a picture of each is left there.
#include "WindowShot.h"
#include "ShellFixtures.h"
#include "TestEnv.h"
#include "online/ConnectionPanel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QTableView>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

using namespace wxa;
using shell::App;
using shell::MainWindow;

namespace {

// The texts of the visible labels and buttons of a window that do not fit
// the room they have.
QStringList cutTexts(QWidget* window) {
    QStringList cut;
    for (QLabel* l : window->findChildren<QLabel*>()) {
        if (!l->isVisibleTo(window) || l->wordWrap() || l->text().isEmpty() || l->textFormat() == Qt::RichText) continue;
        if (Qt::mightBeRichText(l->text())) continue;
        const QRect room = l->contentsRect();
        for (const QString& line : l->text().split('\n'))
            if (l->fontMetrics().horizontalAdvance(line) > room.width()) cut << l->text();
    }
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(window) || b->text().isEmpty()) continue;
        QString text = b->text();
        text.remove('&');
        if (b->sizeHint().width() > b->width() + 2 && b->fontMetrics().horizontalAdvance(text) > b->width() - 2)
            cut << text;
    }
    for (QGroupBox* g : window->findChildren<QGroupBox*>())
        if (g->isVisibleTo(window) && g->fontMetrics().horizontalAdvance(g->title()) > g->width() - 8) cut << g->title();
    return cut;
}

}  // namespace

class TestWindowLooks : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnv> env;
    std::unique_ptr<App> app;
    std::unique_ptr<MainWindow> win;

    QWidget* active() {
        QMdiSubWindow* sub = win->mdiArea()->currentSubWindow();
        return sub ? sub->widget() : nullptr;
    }
    void look(QWidget* w, const QString& name) {
        QVERIFY2(w && w->isVisible(), qPrintable(name));
        QVERIFY2(w->width() > 100 && w->height() > 60, qPrintable(name));
        QVERIFY2(!w->findChildren<QWidget*>().isEmpty(), qPrintable(name));
        test::windowShot(w->parentWidget() ? *w->parentWidget() : *w, name);
        const QStringList cut = cutTexts(w);
        QVERIFY2(cut.isEmpty(), qPrintable(name + ": " + cut.join(" | ")));
    }

private slots:
    void init() {
        env = std::make_unique<test::TestEnv>();
        app = std::make_unique<App>(env->paths(), env->prompts, env->clock);
        win = test::startedMainWindow(*app);
        QVERIFY(win);
        win->resize(1024, 768);
        win->show();
        win->fileNew();
    }
    void cleanup() {
        win.reset();
        app.reset();
        env.reset();
    }

    void formsShowTheirTexts_data() {
        QTest::addColumn<QString>("tag");
        for (const char* tag : {"Extn1Primary", "COLines", "FlexNum", "SystemMisc", "ARSRoutePlan", "LCRTimeCarrierV4",
                                "DNSettings", "Extn4COButton", "Extn6DIL1N", "SYSAddBit"})
            QTest::newRow(tag) << QString(tag);
    }
    void formsShowTheirTexts() {
        QFETCH(QString, tag);
        qDeleteAll(win->mdiArea()->subWindowList());
        win->loadForms(tag);
        if (!test::openTags(*win).contains(tag)) QSKIP("the form is not one of this site's");
        look(active(), tag);
        // The day/night form opens with its whole week in view.
        if (tag == "DNSettings") {
            QApplication::processEvents();  // the frame's size reaches the layouts
            auto* view = active()->findChild<QTableView*>();
            QVERIFY(view && !view->horizontalScrollBar()->isVisible() && !view->verticalScrollBar()->isVisible());
        }
    }

    void otherWindowsShowTheirTexts() {
        qDeleteAll(win->mdiArea()->subWindowList());
        win->menuItem("mnuOverview")->trigger();
        look(active(), "overview");
        win->showProgramList();
        look(active(), "programlist");
        win->showCustomFormEditor();
        look(active(), "customeditor");
    }

    // The connection panel with either link: every caption whole, and the
    // interface names whole in their list.
    void connectionPanelShowsItsTexts() {
        win->openConnectionPanel();
        online::ConnectionPanel* panel = win->connectionPanel();
        look(panel, "connection-direct");
        panel->option(1)->click();
        QApplication::processEvents();
        look(panel, "connection-modem");
        QComboBox* interfaces = panel->modemInterface();
        for (int i = 0; i < interfaces->count(); ++i)
            QVERIFY2(interfaces->fontMetrics().horizontalAdvance(interfaces->itemText(i)) < interfaces->width() - 20,
                     qPrintable(interfaces->itemText(i)));
    }
};

QTEST_MAIN(TestWindowLooks)
#include "tst_windowlooks.moc"
