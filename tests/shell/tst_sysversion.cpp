// The System Version dialog and the conversion of the open site: what the
// dialog shows for a site, when OK converts and what it says, the access
// code of the maintenance menu, and the working copy, the site file and the
// session after a conversion that succeeded, was declined or failed.
#include "WindowShot.h"
#include "ShellFixtures.h"
#include "TestEnv.h"
#include "blocks/RomVersions.h"
#include "shell/MenuTree.h"
#include "shell/SiteFiles.h"
#include "shell/SystemVersionDialog.h"

#include <QAction>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using namespace wxa;
using core::Identity;
using shell::App;
using shell::MainWindow;
using shell::SystemVersionDialog;

Q_DECLARE_METATYPE(Identity)
using Calls = QList<QPair<int, int>>;

namespace {

QByteArray hashOf(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
}

}  // namespace

class TestSystemVersion : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnv> env;
    std::unique_ptr<App> app;
    std::unique_ptr<MainWindow> win;

    core::Session& s() { return app->session; }
    QString workingCopy() const { return QDir(env->dataDir.path()).filePath(files::WorkingCopy); }
    QString siteFile() const { return QDir(env->dataDir.path()).filePath("shop.Vdb"); }

    void start() {
        app = std::make_unique<App>(env->paths(), env->prompts, env->clock);
        win = test::startedMainWindow(*app);
        QVERIFY(win);
        env->prompts.shown.clear();
    }
    // A new site from the template (0/2/4), saved as a site file when named.
    void newSite(bool named) {
        win->fileNew();
        if (named) {
            env->prompts.choose(siteFile());
            win->fileSaveAs();
            QVERIFY(s().saveSucceeded);
        }
        env->prompts.shown.clear();
    }
    Identity stored() {
        const Rows r = s().siteDB->query("SELECT RZICON, RZISYS, RZIVER FROM RZInfo");
        return {r.rows[0][0].toInt(), r.rows[0][1].toInt(), r.rows[0][2].toInt()};
    }
    int extensions() { return s().siteDB->scalar("SELECT count(*) FROM Extensions").toInt(); }
    // The largest running index of the extensions, as the loaded field definitions give it.
    double extensionIndexMax() {
        const int par = s().metaDB->scalar("SELECT ParID FROM ParLayCol WHERE FieldName = 'EXTIND'").toInt();
        return s().fieldDefs.at(par).maxValue;
    }

    // The dialog of the session's site with a host that records its calls.
    struct Recorded {
        QList<QPair<int, int>> converted;
        bool maintenance = false;
    };
    std::unique_ptr<SystemVersionDialog> dialog(Recorded& rec, std::function<bool()> result = [] { return true; },
                                                bool childOpen = false) {
        SystemVersionDialog::Host host;
        host.hasActiveChild = [childOpen] { return childOpen; };
        host.convert = [&rec, result](int system, int version) {
            rec.converted.append({system, version});
            return result();
        };
        host.showMaintenanceMenu = [&rec] { rec.maintenance = true; };
        auto d = std::make_unique<SystemVersionDialog>(s(), host);
        d->load();
        d->show();
        return d;
    }
    static void choose(SystemVersionDialog& d, int model, int entry) {
        d.modelButton(model)->click();
        d.versionList()->setCurrentIndex(entry);
        emit d.versionList()->activated(entry);
    }

private slots:
    void init() {
        env = std::make_unique<test::TestEnv>();
        start();
    }
    void cleanup() {
        win.reset();
        app.reset();
        env.reset();
    }

    void dialogShowsTheSitesModelAndVersion_data() {
        QTest::addColumn<Identity>("site");
        QTest::addColumn<int>("button");  // -1: none
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<int>("selected");
        QTest::newRow("large master, country 0") << Identity{0, 2, 4} << 1 << QStringList{" 3 ", " 5 ", " 6 "} << 2;
        QTest::newRow("master + slave, country 1") << Identity{1, 4, 2} << 2 << QStringList{" 4 ", " 5 ", " 5 "} << 1;
        QTest::newRow("small, country 4") << Identity{4, 1, 1} << 0 << QStringList{" 3 ", " 4 ", " 4 "} << 0;
        QTest::newRow("version the country lacks") << Identity{0, 2, 1} << 1 << QStringList{" 3 ", " 5 ", " 6 "} << -1;
        QTest::newRow("slave alone") << Identity{0, 3, 4} << -1 << QStringList{} << -1;
    }
    void dialogShowsTheSitesModelAndVersion() {
        QFETCH(Identity, site);
        QFETCH(int, button);
        QFETCH(QStringList, labels);
        QFETCH(int, selected);
        s().site = site;
        Recorded rec;
        auto d = dialog(rec);
        QCOMPARE(d->windowTitle(), s().text(2552));
        for (int i = 0; i < 3; ++i) QCOMPARE(d->modelButton(i)->isChecked(), i == button);
        QCOMPARE(d->versionList()->count(), labels.size());
        for (int i = 0; i < labels.size(); ++i) {
            const int version = d->versionList()->itemData(i).toInt();
            QCOMPARE(d->versionList()->itemText(i),
                     s().text(2355) + labels[i] + "  ( " + blocks::getROMNumber(site.country, version, button + 1) + " ) ");
        }
        QCOMPARE(d->versionList()->currentIndex(), selected);
        QCOMPARE(d->okButton()->isEnabled(), selected >= 0);
        if (button >= 0)
            QCOMPARE(d->currentChoiceText(), d->modelButton(button)->text() + " - " + d->versionList()->currentText());
        QVERIFY(!d->passwordFrame()->isVisible());
    }

    // Each change of model brings the choice back to the site's version; the
    // large-model codes go with the large-model buttons.
    void aChangeOfModelKeepsTheSitesVersion() {
        s().site = {1, 2, 3};
        Recorded rec;
        auto d = dialog(rec);
        choose(*d, 1, 0);
        d->modelButton(2)->click();
        QCOMPARE(d->versionList()->currentIndex(), 2);
        QVERIFY(d->versionList()->currentText().contains(blocks::getROMNumber(1, 3, 3)));
        QCOMPARE(d->currentChoiceText(), d->modelButton(2)->text() + " - " + d->versionList()->currentText());
    }

    void okConvertsOnlyAChangedChoice_data() {
        QTest::addColumn<bool>("interactive");
        QTest::addColumn<bool>("childOpen");
        QTest::addColumn<int>("model");
        QTest::addColumn<QString>("outcome");  // what the conversion does: "yes", "declined", "fails"
        QTest::addColumn<Calls>("converted");
        QTest::addColumn<QList<int>>("told");
        QTest::addColumn<bool>("closed");
        QTest::newRow("unchanged") << false << false << 1 << "yes" << Calls{} << QList<int>{} << true;
        QTest::newRow("converted") << false << false << 0 << "yes" << Calls{{1, 4}} << QList<int>{2548, 2551} << true;
        QTest::newRow("declined") << false << false << 2 << "declined" << Calls{{4, 4}} << QList<int>{} << true;
        QTest::newRow("interactive") << true << false << 0 << "yes" << Calls{} << QList<int>{2548, 2549} << false;
        QTest::newRow("a window open") << false << true << 0 << "yes" << Calls{} << QList<int>{2548, 2550} << true;
    }
    void okConvertsOnlyAChangedChoice() {
        QFETCH(bool, interactive);
        QFETCH(bool, childOpen);
        QFETCH(int, model);
        QFETCH(QString, outcome);
        QFETCH(Calls, converted);
        QFETCH(QList<int>, told);
        QFETCH(bool, closed);
        s().site = {0, 2, 4};
        s().interactiveMode = interactive;
        Recorded rec;
        auto d = dialog(rec, [outcome] { return outcome == "yes"; }, childOpen);
        d->modelButton(model)->setChecked(true);  // in Interactive mode the frames are disabled
        d->okButton()->click();
        QCOMPARE(rec.converted, converted);
        QList<int> shown;
        for (const auto& m : env->prompts.shownIds()) shown += m;
        QCOMPARE(shown, told);
        QCOMPARE(!d->isVisible(), closed);
        QCOMPARE(d->modelButton(0)->parentWidget()->isEnabled(), !interactive);
    }

    // A conversion that fails is shown, and the dialog stays open.
    void aFailedConversionKeepsTheDialogOpen() {
        s().site = {0, 2, 4};
        Recorded rec;
        auto d = dialog(rec, []() -> bool { throw Error(err::TableNotFound, "no table"); });
        choose(*d, 0, 2);
        d->okButton()->click();
        QCOMPARE(rec.converted.size(), 1);
        QVERIFY(d->isVisible());
        QVERIFY(!env->prompts.wasShown(2551));
        QCOMPARE(env->prompts.shown.size(), 1);
    }

    void maintenanceAccessCode_data() {
        QTest::addColumn<bool>("interactive");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("setting");  // "" for none
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("frameOpens");
        QTest::addColumn<bool>("menu");
        const int ctrl = Qt::ControlModifier;
        QTest::newRow("Batch mode") << false << ctrl << "" << "quobelt" << false << false;
        QTest::newRow("P alone") << true << 0 << "" << "quobelt" << false << false;
        QTest::newRow("the code") << true << ctrl << "" << "quobelt" << true << true;
        QTest::newRow("Ctrl+Shift+P") << true << (ctrl | int(Qt::ShiftModifier)) << "" << "quobelt" << true << true;
        QTest::newRow("other letter case") << true << ctrl << "" << "Quobelt" << true << false;
        QTest::newRow("leading blank") << true << ctrl << "" << " quobelt" << true << false;
        QTest::newRow("empty") << true << ctrl << "" << "" << true << false;
        QTest::newRow("code from the settings") << true << ctrl << "k3y-2" << "k3y-2" << true << true;
        QTest::newRow("default no longer valid") << true << ctrl << "k3y-2" << "quobelt" << true << false;
    }
    void maintenanceAccessCode() {
        QFETCH(bool, interactive);
        QFETCH(int, modifiers);
        QFETCH(QString, setting);
        QFETCH(QString, typed);
        QFETCH(bool, frameOpens);
        QFETCH(bool, menu);
        if (!setting.isEmpty()) s().settings.save("General", SystemVersionDialog::MaintenanceCodeKey, setting);
        s().site = {0, 2, 4};
        s().interactiveMode = interactive;
        Recorded rec;
        auto d = dialog(rec);
        const int height = d->height();
        QTest::keyClick(d->cancelButton(), Qt::Key_P, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(d->passwordFrame()->isVisible(), frameOpens);
        if (!frameOpens) return;
        QVERIFY(d->height() > height);
        QVERIFY(d->passwordFrame()->geometry().bottom() <= d->height());
        test::windowShot(*d, "sysversion-code");
        d->passwordBox()->setText(typed);
        QTest::keyClick(d->passwordBox(), Qt::Key_Return);
        QCOMPARE(rec.maintenance, menu);
        QCOMPARE(d->passwordFrame()->isVisible(), !menu);
        const QList<QList<int>> refused{{439, 2553}};
        QCOMPARE(env->prompts.shownIds(), menu ? QList<QList<int>>() : refused);
        QVERIFY(d->isVisible());
        QVERIFY(rec.converted.isEmpty());
    }

    void theAccessCodeTakesTenCharactersAtMost() {
        s().interactiveMode = true;
        Recorded rec;
        auto d = dialog(rec);
        QTest::keyClick(d.get(), Qt::Key_P, Qt::ControlModifier);
        QTest::keyClicks(d->passwordBox(), "abcdefghijkl");
        QCOMPARE(d->passwordBox()->text(), QString("abcdefghij"));
        QCOMPARE(d->passwordBox()->echoMode(), QLineEdit::Password);
    }

    // From the menu: refused while the overview window is open; then the
    // open site is converted, the session and the menus follow it, and 2551
    // is shown.
    void theMenuConvertsTheOpenSite() {
        newSite(false);
        QCOMPARE(extensions(), 128);
        auto chooseSmallModel = [this] {
            QTimer::singleShot(0, this, [this] {
                auto* d = qobject_cast<SystemVersionDialog*>(win->systemVersionDialog());
                QVERIFY(d);
                choose(*d, 0, 1);
                d->okButton()->click();
            });
            win->menuItem("mnuSystemVersion")->trigger();
        };
        QVERIFY(win->overview());  // shown at start-up
        chooseSmallModel();
        QCOMPARE(env->prompts.shownIds(), (QList<QList<int>>{{2548, 2550}}));
        QCOMPARE(stored(), (Identity{0, 2, 4}));
        win->mdiArea()->closeAllSubWindows();
        env->prompts.shown.clear();
        chooseSmallModel();
        QCOMPARE(env->prompts.shownIds(), (QList<QList<int>>{{2548, 2551}}));
        QCOMPARE(stored(), (Identity{0, 1, 3}));
        QCOMPARE(s().site, (Identity{0, 1, 3}));
        QCOMPARE(extensions(), 32);
        QCOMPARE(extensionIndexMax(), 32.0);
        QVERIFY(win->statusPanelText(1).contains(s().text(2666)));
        QVERIFY(!QFile::exists(QDir(env->dataDir.path()).filePath("WXtemp.ppp")));
    }

    // In Interactive mode the dialog only shows the site; the access code
    // makes the maintenance menu visible, and its item reachable.
    void theAccessCodeShowsTheMaintenanceMenu() {
        newSite(false);
        win->mdiArea()->closeAllSubWindows();
        s().interactiveMode = true;
        QVERIFY(!win->menus().reachable("mnuGainData"));
        QTimer::singleShot(0, this, [this] {
            auto* d = qobject_cast<SystemVersionDialog*>(win->systemVersionDialog());
            QVERIFY(d);
            QTest::keyClick(d->okButton(), Qt::Key_P, Qt::ControlModifier);
            QTest::keyClicks(d->passwordBox(), "quobelt");
            QTest::keyClick(d->passwordBox(), Qt::Key_Return);
            d->okButton()->click();
        });
        win->menuItem("mnuSystemVersion")->trigger();
        QVERIFY(win->menuItem("mnuMaint")->isVisible());
        QVERIFY(win->menus().reachable("mnuGainData"));
        QCOMPARE(env->prompts.shownIds(), QList<QList<int>>{});
        QCOMPARE(stored(), (Identity{0, 2, 4}));
    }

    // A named site asks first; No changes nothing and says nothing.
    void aNamedSiteAsksFirst_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void aNamedSiteAsksFirst() {
        QFETCH(bool, yes);
        newSite(true);
        env->prompts.answer(yes ? Answer::Yes : Answer::No);
        const bool done = win->dbVerUpdateForBatch(4, 3);
        QCOMPARE(env->prompts.shownIds().value(0), (QList<int>{2886, 2887, 2888}));
        QCOMPARE(done, yes);
        QCOMPARE(stored(), (yes ? Identity{0, 4, 3} : Identity{0, 2, 4}));
        QCOMPARE(s().site, stored());
    }

    // A failure in the middle of the conversion (here a table that one of
    // the version's corrections needs is missing) leaves the site file, the
    // working copy, its RZInfo and the session as they were.
    void aFailureLeavesEverythingAsItWas() {
        newSite(true);
        s().siteDB->exec("DROP TABLE LCRCarrier");
        const QByteArray file = hashOf(siteFile()), copy = hashOf(workingCopy());
        QVERIFY(test::errorNumberOf([&] { win->dbVerUpdateForBatch(1, 3); }) != 0);
        QCOMPARE(hashOf(siteFile()), file);
        QCOMPARE(hashOf(workingCopy()), copy);
        QCOMPARE(stored(), (Identity{0, 2, 4}));
        QCOMPARE(s().site, (Identity{0, 2, 4}));
        QCOMPARE(extensionIndexMax(), 128.0);
        QCOMPARE(extensions(), 128);
        QVERIFY(!QFile::exists(QDir(env->dataDir.path()).filePath("WXtemp.ppp")));
    }

    // The converted working copy is whole and compacted: no page is left
    // free by the tables and rows the conversion removed. An edit committed
    // just before (still in the working copy's log, not yet in its file) is
    // converted with the rest.
    void aConversionLeavesTheWorkingCopyCompacted() {
        newSite(false);
        const QString firstName = "SELECT EXTNAM FROM Extensions ORDER BY EXTJCK_PKF LIMIT 1";
        s().siteDB->exec("UPDATE Extensions SET EXTNAM = 'Kept' WHERE EXTJCK_PKF = (SELECT MIN(EXTJCK_PKF) FROM Extensions)");
        QVERIFY(win->dbVerUpdateForBatch(1, 3));
        auto copy = Database::open(workingCopy(), Database::Mode::ReadOnly);
        QCOMPARE(copy->scalar("PRAGMA integrity_check").toString(), QString("ok"));
        QCOMPARE(copy->scalar("PRAGMA freelist_count").toInt(), 0);
        QCOMPARE(extensions(), 32);
        QCOMPARE(s().siteDB->scalar(firstName).toString(), QString("Kept"));
    }

    // A small site that becomes a large one: empty voice-mail ports 13 to 24
    // get their default numbers; a port with a number keeps it; a number the
    // plan refuses leaves its port empty, and the refusals are told once.
    void voiceMailPortsOfALargeModel() {
        newSite(false);
        QVERIFY(win->dbVerUpdateForBatch(1, 4));
        s().siteDB->exec("UPDATE VoiceMailPort SET VMPEXT = ''");
        s().siteDB->exec("UPDATE VoiceMailPort SET VMPEXT = '0150' WHERE VMPNUM_PKF = 15");
        s().siteDB->exec("UPDATE Extensions SET EXTNUM = '0072' WHERE EXTJCK_PKF = '03-1'");
        env->prompts.shown.clear();
        QVERIFY(win->dbVerUpdateForBatch(2, 4));
        auto port = [&](int row) { return s().siteDB->scalar("SELECT VMPEXT FROM VoiceMailPort WHERE VMPNUM_PKF = ?", {row}).toString(); };
        QCOMPARE(port(12), QString());
        QCOMPARE(port(13), QString("0071"));
        QCOMPARE(port(14), QString());  // 272 is the extension's on jack 03
        QCOMPARE(port(15), QString("0150"));
        QCOMPARE(port(24), QString("0088"));
        QCOMPARE(env->prompts.shown.size(), 1);
        QCOMPARE(env->prompts.shownIds().front(), (QList<int>{2885, 3989}));
        QVERIFY(env->prompts.shown.front().message.text.contains("14: 272"));
    }
};

QTEST_MAIN(TestSystemVersion)
#include "tst_sysversion.moc"
