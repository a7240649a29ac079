// Every programming item of the menus opens its form, for every model,
// country and version a site can have, in Batch mode on a new site
// converted to the identity, at the program's own size: an item that logs
// an error, shows a message, leaves no form (or an empty one) behind, or
// opens a form that is not whole inside the main window fails, as does one
// whose texts are cut while the user moves through its columns (its fields
// in a one-record form). In Interactive mode the forms open as well on line
// with a simulated PBX of the identity whose memory is drawn from a seed,
// every form reading its blocks from it as it opens.
#include "LinkRig.h"
#include "WindowShot.h"
#include "ShellFixtures.h"
#include "SiteFixture.h"
#include "blocks/RomVersions.h"
#include "forms/TemplateBForm.h"
#include "online/ConnectionPanel.h"
#include "shell/MenuTree.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>

using namespace wxa;
using core::Identity;
using shell::App;
using shell::MainWindow;

Q_DECLARE_METATYPE(Identity)

namespace {

// The versions a site of a country can have (those its PBXs report).
QList<int> versionsOf(int country) { return country == 0 ? QList<int>{0, 3, 4} : QList<int>{1, 2, 3}; }

pbxsim::Model modelOf(int system) {
    switch (system) {
    case 1: return pbxsim::Model::Small593;
    case 3: return pbxsim::Model::SlaveAlone;
    case 4: return pbxsim::Model::MasterSlave;
    default: return pbxsim::Model::Master;
    }
}

// A PBX that reports the identity: a ROM code of its line, version and
// country, with the country selector that chooses the country.
pbxsim::PbxConfig pbxOf(const Identity& id) {
    const bool small = id.system == 1;
    for (const blocks::RomRelease& r : blocks::romReleases()) {
        if (r.smallLine != small || r.version != id.version) continue;
        for (int selector = 0; selector < 4; ++selector) {
            const int country = r.country >= 0 ? r.country : r.countryBySelector.at(size_t(selector));
            if (country == id.country)
                return test::pbxConfig(modelOf(id.system), true, r.code, r.country >= 0 ? 0 : selector);
        }
    }
    qFatal("no ROM code for %d/%d/%d", id.country, id.system, id.version);
}

QString nameOf(const Identity& id) { return QStringLiteral("%1-%2-%3").arg(id.country).arg(id.system).arg(id.version); }

// Whether the user can reach a menu control: it and every menu above it
// shown and enabled.
bool reachable(const MainWindow& w, const shell::MenuDef& d) {
    for (const shell::MenuDef* m = &d; m; m = m->menu ? shell::findMenuDef(QLatin1String(m->menu)) : nullptr) {
        const QAction* a = w.menuItem(QLatin1String(m->name));
        if (!a || !a->isVisible() || !a->isEnabled()) return false;
    }
    return true;
}

bool overviewOpen(const MainWindow& w) {
    for (const QMdiSubWindow* sub : w.mdiArea()->subWindowList())
        if (sub->widget() && sub->widget()->objectName() == QLatin1String("frmOverview") && sub->isVisible()) return true;
    return false;
}

// What of a form is out of sight at the size it opens: its frame outside
// the client area, a command button hidden, cut by what holds it or too
// narrow for its caption, a label too narrow for its text.
QStringList cutOff(const QMdiArea& area, const QMdiSubWindow& sub) {
    QStringList cut;
    if (!area.viewport()->rect().contains(sub.geometry()))
        cut << QStringLiteral("the frame %1,%2 %3x%4 lies outside the client area %5x%6")
                   .arg(sub.x()).arg(sub.y()).arg(sub.width()).arg(sub.height())
                   .arg(area.viewport()->width()).arg(area.viewport()->height());
    // A control lies whole inside each widget that holds it, up to the frame.
    auto whole = [&sub](const QWidget* w) {
        for (const QWidget* p = w; p && p != &sub; p = p->parentWidget()) {
            const QWidget* holder = p->parentWidget();
            if (!holder) return false;
            QRect inHolder = QRect(w->mapTo(holder, QPoint(0, 0)), w->size());
            // A control inside a scroll area may be scrolled to.
            if (qobject_cast<const QAbstractScrollArea*>(holder->parentWidget())) return true;
            if (!holder->rect().contains(inHolder)) return false;
        }
        return true;
    };
    for (const QPushButton* b : sub.findChildren<QPushButton*>()) {
        // Buttons on a panel that is not shown yet are not looked at.
        if (!b->isVisibleTo(&sub) || b->text().isEmpty()) continue;
        const QString name = b->objectName() + QLatin1Char(' ') + b->text();
        const int textWidth = b->fontMetrics().horizontalAdvance(QString(b->text()).remove(QLatin1Char('&')));
        if (!whole(b)) cut << QStringLiteral("button %1 is cut off").arg(name);
        else if (b->width() < textWidth + 6)
            cut << QStringLiteral("button %1 is too narrow (%2 < %3)").arg(name).arg(b->width()).arg(textWidth + 6);
    }
    // A grid is whole where it is, or scrolls inside a scroll area.
    for (const QAbstractItemView* v : sub.findChildren<QAbstractItemView*>())
        if (v->isVisibleTo(&sub) && !qobject_cast<const QHeaderView*>(v) && !qobject_cast<const QComboBox*>(v->parentWidget()) &&
            !whole(v))
            cut << QStringLiteral("the grid %1 is cut off").arg(v->objectName());
    for (const QTabBar* t : sub.findChildren<QTabBar*>())
        if (t->isVisibleTo(&sub) && !t->usesScrollButtons() && t->width() < t->sizeHint().width())
            cut << QStringLiteral("the tabs of %1 are cut off").arg(t->objectName());
    for (const QLabel* l : sub.findChildren<QLabel*>()) {
        if (!l->isVisibleTo(&sub) || l->wordWrap() || l->text().isEmpty() || !l->pixmap().isNull()) continue;
        if (l->width() < l->fontMetrics().horizontalAdvance(l->text()) + 2 * l->margin())
            cut << QStringLiteral("label %1 \"%2\" is too narrow").arg(l->objectName(), l->text());
    }
    return cut;
}

// The user moves the current cell through every column of each grid of the
// form (through every field of a one-record form) by the arrow keys: after
// each move what the form shows stays whole (the line that names the
// current field above all). What went wrong, each once.
QStringList cutWhileMoving(const QMdiArea& area, QMdiSubWindow& sub) {
    QStringList cut;
    const bool oneRecord = qobject_cast<const forms::TemplateBWindow*>(sub.widget());
    for (QTableView* v : sub.findChildren<QTableView*>()) {
        if (!v->isVisibleTo(&sub) || !v->model() || v->model()->rowCount() == 0) continue;
        QTest::keyClick(v, Qt::Key_Home, Qt::ControlModifier);
        const Qt::Key next = oneRecord ? Qt::Key_Down : Qt::Key_Right;
        for (QModelIndex at = v->currentIndex(), was; at.isValid() && at != was; was = at, at = v->currentIndex()) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            for (const QString& c : cutOff(area, sub))
                if (!cut.contains(c)) cut << c;
            QTest::keyClick(v, next);
        }
    }
    // The form's other fields, each taking the focus as the Tab key gives it.
    for (QWidget* f : sub.widget()->findChildren<QWidget*>()) {
        if (!f->isVisibleTo(&sub) || !(f->focusPolicy() & Qt::TabFocus) || qobject_cast<QAbstractItemView*>(f) ||
            qobject_cast<QPushButton*>(f))
            continue;
        f->setFocus(Qt::TabFocusReason);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        for (const QString& c : cutOff(area, sub))
            if (!cut.contains(c)) cut << c;
    }
    return cut;
}

}  // namespace

class TestMenuWalk : public QObject {
    Q_OBJECT

    test::Templates templates;  // the template of each country, generated once

    // The program as shipped for one country (its template in the program
    // folder).
    struct World {
        test::TestEnv env;
        std::unique_ptr<pbxsim::Simulator> pbx;
        std::unique_ptr<pbxsim::SimTransport> line;
        std::unique_ptr<App> app;
        std::unique_ptr<MainWindow> win;
        core::Session& s() { return app->session; }
        qint64 logged() const { return QFileInfo(QDir(env.dataDir.path()).filePath(files::ErrorLog)).size(); }
    };
    std::unique_ptr<World> world;
    int worldCountry = -1;

    World& worldOf(int country) {
        if (world && worldCountry == country) return *world;
        world.reset();
        auto w = std::make_unique<World>();
        w->env.copyProgramFiles();
        const QString shipped = QDir(w->env.programDir.path()).filePath(files::Template);
        QFile::remove(shipped);
        QFile::copy(templates.path({country, 2, versionsOf(country).last()}), shipped);
        // A PBX on the line; Interactive mode makes it one of each identity.
        const Identity shippedId{country, 2, versionsOf(country).last()};
        w->pbx = std::make_unique<pbxsim::Simulator>(pbxOf(shippedId), test::LinkRig::imageOf(shippedId, pbxsim::Model::Master),
                                                     w->env.clock);
        w->line = std::make_unique<pbxsim::SimTransport>(*w->pbx, w->env.clock);
        w->app = std::make_unique<App>(w->env.paths(), w->env.prompts, w->env.clock, w->line.get());
        w->win = test::startedMainWindow(*w->app);
        if (!w->win) qFatal("the program did not start for country %d", country);
        // The program's own size: as large as the screen (the overview opens with it).
        w->win->showMaximized();
        QApplication::setActiveWindow(w->win.get());  // the fields take the focus the walk gives them
        world = std::move(w);
        worldCountry = country;
        return *world;
    }

    // Opens every programming item the menus offer, with moving through
    // each form's fields where asked; what went wrong, one line an item.
    QStringList walk(World& w, bool moving) {
        QStringList failures;
        for (const shell::MenuDef& d : shell::menuTable()) {
            if (d.kind != shell::MenuKind::Form || !reachable(*w.win, d)) continue;
            if (!overviewOpen(*w.win)) w.win->menuItem(QStringLiteral("mnuOverview"))->trigger();
            const qint64 logged = w.logged();
            const qsizetype shown = w.env.prompts.shown.size();
            w.win->menuItem(QLatin1String(d.name))->trigger();
            QStringList wrong;
            if (w.logged() != logged) wrong << QStringLiteral("an error was logged");
            for (qsizetype i = shown; i < w.env.prompts.shown.size(); ++i)
                wrong << QStringLiteral("message \"%1\"").arg(w.env.prompts.shown.at(i).message.text.left(160));
            QMdiSubWindow* sub = w.win->mdiArea()->currentSubWindow();
            if (!sub || !sub->widget() || sub->widget()->isHidden()) {
                wrong << QStringLiteral("no form opened");
            } else {
                wrong << cutOff(*w.win->mdiArea(), *sub);
                if (const auto* grid = sub->widget()->findChild<QAbstractItemView*>(QStringLiteral("DataTable1"));
                    grid && grid->model() && grid->model()->rowCount() == 0)
                    wrong << QStringLiteral("its grid is empty");
                if (moving) {
                    const qsizetype moved = w.env.prompts.shown.size();
                    const qint64 before = w.logged();
                    wrong << cutWhileMoving(*w.win->mdiArea(), *sub);
                    if (w.logged() != before) wrong << QStringLiteral("moving: an error was logged");
                    for (qsizetype i = moved; i < w.env.prompts.shown.size(); ++i)
                        wrong << QStringLiteral("moving: message \"%1\"").arg(w.env.prompts.shown.at(i).message.text.left(160));
                }
            }
            // A picture of the main window with each form.
            if (sub) test::windowShot(*w.win, nameOf(w.s().site) + QLatin1Char('-') + QLatin1String(d.name));
            // The user closes it: it goes without a word.
            if (sub && sub->widget() && !sub->widget()->isHidden()) {
                const QString tag = test::tagOf(sub);
                const qsizetype before = w.env.prompts.shown.size();
                sub->close();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                for (qsizetype i = before; i < w.env.prompts.shown.size(); ++i)
                    wrong << QStringLiteral("closing: message \"%1\"").arg(w.env.prompts.shown.at(i).message.text.left(160));
                if (!tag.isEmpty() && test::openTags(*w.win).contains(tag)) wrong << QStringLiteral("it did not close");
            }
            if (!wrong.isEmpty()) failures << QStringLiteral("%1: %2").arg(QLatin1String(d.name), wrong.join(QStringLiteral("; ")));
            w.win->closeAllForms();
        }
        return failures;
    }

    // Every identity; those of one country when it is given.
    static void addIdentities(int only = -1) {
        QTest::addColumn<Identity>("id");
        for (int country = 0; country <= 5; ++country)
            for (int system : {1, 2, 3, 4})
                for (int version : versionsOf(country)) {
                    if (only >= 0 && country != only) continue;
                    const Identity id{country, system, version};
                    QTest::newRow(qPrintable(nameOf(id))) << id;
                }
    }

    // On line with a PBX of the identity, its memory drawn from a seed:
    // Interactive mode makes a new site of its model and version, and every
    // form reads from the PBX as it opens.
    void interactiveMode() {
        QFETCH(Identity, id);
        World& w = worldOf(id.country);
        if (w.s().onLine) {
            w.win->disconnectClicked();
            QVERIFY(!w.s().onLine);
        }
        w.pbx->config() = pbxOf(id);
        w.pbx->image() = test::LinkRig::imageOf(id, modelOf(id.system), quint32(100 * id.country + 10 * id.system + id.version));
        // The identification block with the country selector, as the PBX keeps it.
        pbxsim::PbxImage& image = w.pbx->image();
        if (!image.block(192)) image.define(192, 1, 2);
        image.write(192, 0, 0, QByteArray("\x00", 1) + char(w.pbx->config().countrySelector) + "\xFF\xF0");
        w.win->menuItem(QStringLiteral("mnuLogin"))->trigger();
        w.win->connectionPanel()->passwordBox()->setText(QString::fromLatin1(test::Password));
        w.win->connectionPanel()->connectButton()->click();
        QVERIFY(w.s().onLine);
        QCOMPARE(nameOf(w.s().pbx), nameOf(id));
        w.win->menuItem(QStringLiteral("mnuInteractive"))->trigger();
        QVERIFY(w.s().interactiveMode);
        QCOMPARE(nameOf(w.s().site), nameOf(id));
        const qsizetype requests = w.pbx->requests().size();
        // What the forms name does not depend on the PBX: the moves are Batch mode's.
        const QStringList failures = walk(w, false);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
        QVERIFY(w.s().onLine && w.s().interactiveMode);
        QVERIFY(w.pbx->requests().size() - requests > 100);  // the forms read their blocks
    }

private slots:
    void cleanupTestCase() { world.reset(); }

    // A new site from the country's template, converted to the identity.
    void batchMode_data() { addIdentities(); }
    void batchMode() {
        QFETCH(Identity, id);
        World& w = worldOf(id.country);
        w.win->fileNew();
        QVERIFY(w.s().siteDBOpen);
        QVERIFY(w.win->dbVerUpdateForBatch(id.system, id.version));
        w.win->enableMenus(true);
        QCOMPARE(nameOf(w.s().site), nameOf(id));
        const QStringList failures = walk(w, true);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    }

    // Each country's identities on line are a test of their own, so that they run side by side.
    void interactive0_data() { addIdentities(0); }
    void interactive0() { interactiveMode(); }
    void interactive1_data() { addIdentities(1); }
    void interactive1() { interactiveMode(); }
    void interactive2_data() { addIdentities(2); }
    void interactive2() { interactiveMode(); }
    void interactive3_data() { addIdentities(3); }
    void interactive3() { interactiveMode(); }
    void interactive4_data() { addIdentities(4); }
    void interactive4() { interactiveMode(); }
    void interactive5_data() { addIdentities(5); }
    void interactive5() { interactiveMode(); }
};

QTEST_MAIN(TestMenuWalk)
#include "tst_menuwalk.moc"
