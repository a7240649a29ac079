// Switching the interface language from the File menu: the refusal while
// other windows are open, the question, the fall-back to the base language,
// and everything the main window and the tables take from the new texts.
#include "ShellFixtures.h"
#include "TestEnv.h"
#include "WindowShot.h"
#include "shell/Banner.h"
#include "shell/GuideWindow.h"
#include "i18n/HelpCaptions.h"
#include "keys/FlexButtons.h"
#include "online/ConnectionPanel.h"
#include "shell/SiteFiles.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

using namespace wxa;
using shell::App;
using shell::MainWindow;

namespace {
// Language 1 is complete: every text with "D'" before it, the value lists in
// capitals (their stored values unchanged). Language 2 is offered but its
// column is missing; language 3 has its column but is not offered.
const QStringList SecondLanguage{
    "ALTER TABLE Resource ADD COLUMN Language1 TEXT",
    "ALTER TABLE Resource ADD COLUMN Language3 TEXT",
    "UPDATE Resource SET Language1 = CASE WHEN RESID BETWEEN 1 AND 155 THEN upper(Language0) "
    "ELSE 'D''' || Language0 END, Language3 = Language0",
    "UPDATE LanguageName SET LangName = 'De&utsch', LangValid = 1 WHERE LangID = 1",
    "UPDATE LanguageName SET LangName = 'Fran''çais', LangValid = 1 WHERE LangID = 2",
    "UPDATE LanguageName SET LangName = 'Three', LangValid = 0 WHERE LangID = 3",
};
}  // namespace

class TestLanguage : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnv> env;
    std::unique_ptr<App> app;
    std::unique_ptr<MainWindow> win;

    core::Session& s() { return app->session; }
    Settings settings() const { return Settings(QDir(env->dataDir.path()).filePath(files::Settings)); }
    QString metaPath() const { return QDir(env->programDir.path()).filePath(files::Metadata); }

    // A started main window on the metadata with the test languages; the
    // overview closed unless kept.
    void start(const QString& language = "0", bool keepOverview = false) {
        env->copyProgramFiles();
        {
            auto db = Database::open(metaPath(), Database::Mode::ReadWrite);
            for (const QString& sql : SecondLanguage) db->exec(sql);
        }
        settings().save("Registration", "Language", language);
        app = std::make_unique<App>(env->paths(), env->prompts, env->clock);
        win = test::startedMainWindow(*app);
        QVERIFY(win);
        win->resize(900, 700);
        win->show();
        if (!keepOverview)
            for (QMdiSubWindow* sub : win->mdiArea()->subWindowList()) sub->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        env->prompts.shown.clear();
    }
    QString baseText(int resid) {
        auto db = Database::open(metaPath(), Database::Mode::ReadOnly);
        return db->scalar("SELECT Language0 FROM Resource WHERE RESID = ?", {resid}).toString();
    }
    QStringList checkedItems() {
        QStringList checked;
        for (int i = 0; i <= 9; ++i)
            if (win->menuItem(QString("mnuLangName(%1)").arg(i))->isChecked()) checked << QString::number(i);
        return checked;
    }
    void choose(int index) { win->menuItem(QString("mnuLangName(%1)").arg(index))->trigger(); }

private slots:
    void init() { env = std::make_unique<test::TestEnv>(); }
    void cleanup() {
        win.reset();
        app.reset();
    }

    // The menu offers the valid languages by name; a yes switches, stores
    // the choice and translates the main window, the value lists, the key
    // names and the DIL texts.
    void switchTranslatesTheMainWindowAndTables() {
        start();
        QVERIFY(win->menuItem("mnuLangName(1)")->isVisible());
        QVERIFY(!win->menuItem("mnuLangName(3)")->isVisible());
        const QStringList firstEntry = baseText(1).section(',', 0, 0).split('=');  // "value=text"
        const qint64 listValue = firstEntry.at(0).toLongLong();
        const QString listText = firstEntry.at(1);
        const int rebuilds = app->flexButtons.rebuilds;

        choose(1);
        QCOMPARE(env->prompts.shownIds(), (QList<QList<int>>{{2938, 2939}}));
        const Message& question = env->prompts.shown.front().message;
        QCOMPARE(question.text, baseText(2939) + "Deutsch?");  // as the menu shows it
        QCOMPARE(question.title, baseText(2938));
        QCOMPARE(question.icon, Icon::Question);

        QCOMPARE(s().lang.currentLangId(), 1);
        QCOMPARE(settings().get("Registration", "Language"), QString("1"));
        QCOMPARE(checkedItems(), QStringList{"1"});
        QCOMPARE(s().buttonWidth, 1100);
        QCOMPARE(win->menuItem("mnuImportLang")->text(), "D'" + baseText(3110));
        QCOMPARE(win->menuItem("mnuDECT")->text(), "D'" + baseText(2941));
        QCOMPARE(win->windowTitle(), shell::getMainCaption(s()));
        QVERIFY(win->windowTitle().startsWith("D'"));
        QCOMPARE(win->statusPanelText(2), ("D'" + baseText(2943)).toUpper());
        QCOMPARE(s().valueLists.list(1).valueByPos.item("1"), listValue);
        QCOMPARE(s().valueLists.list(1).textByPos.item("1"), listText.toUpper());
        QCOMPARE(app->flexButtons.rebuilds, rebuilds + 1);
        const QString keyName = app->flexButtons.keyNameCol.item("06");
        QVERIFY(keyName.startsWith("D'") && keyName.size() > 2);
        QCOMPARE(s().onLetter, QChar('D'));

        // back to the base language
        env->prompts.shown.clear();
        QVERIFY(win->menuItem("mnuLangName(0)")->text().contains('&'));
        choose(0);
        QCOMPARE(env->prompts.shown.front().message.text,
                 "D'" + baseText(2939) + "D'" + baseText(3112).remove('&') + "?");
        QCOMPARE(s().lang.currentLangId(), 0);
        QCOMPARE(settings().get("Registration", "Language"), QString("0"));
        QCOMPARE(s().buttonWidth, 750);
        QCOMPARE(win->menuItem("mnuImportLang")->text(), baseText(3110));
        QCOMPARE(s().valueLists.list(1).textByPos.item("1"), listText);
        QCOMPARE(app->flexButtons.keyNameCol.item("06"), keyName.mid(2));
    }

    // The language in use asks nothing; a no changes nothing.
    void sameLanguageOrNoLeavesEverything() {
        start("1");
        QCOMPARE(s().lang.currentLangId(), 1);
        choose(1);
        QVERIFY(env->prompts.shown.isEmpty());
        env->prompts.answer(Answer::No);
        choose(0);
        QCOMPARE(env->prompts.shownIds(), (QList<QList<int>>{{2938, 2939}}));
        QCOMPARE(s().lang.currentLangId(), 1);
        QCOMPARE(settings().get("Registration", "Language"), QString("1"));
        QCOMPARE(checkedItems(), QStringList{"1"});
        QCOMPARE(win->menuItem("mnuImportLang")->text(), "D'" + baseText(3110));
    }

    // Any window beside the main window, the overview included, refuses the
    // switch; the field-help window is unloaded all the same.
    void refusedWhileAnotherWindowIsOpen() {
        start("0", true);
        QVERIFY(win->overview() && win->overview()->isVisible());
        win->setNotes("notes of a form");
        QVERIFY(win->helpWindow());
        choose(1);
        QCOMPARE(env->prompts.shownIds(), (QList<QList<int>>{{2938, 2931}}));
        QCOMPARE(env->prompts.shown.front().message.title, baseText(2938));
        QCOMPARE(s().lang.currentLangId(), 0);
        QCOMPARE(checkedItems(), QStringList{"0"});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!win->helpWindow());
    }

    // A window of its own beside the main window (About, the guide in the
    // program's own window) refuses the switch too and keeps its texts; once
    // it is closed the switch goes through, and opened again it speaks the
    // new language.
    void refusedWhileAWindowOfItsOwnIsOpen_data() {
        QTest::addColumn<QString>("item");
        QTest::newRow("About") << "mnuAbout";
        QTest::newRow("guide") << "mnuHelpContents";
    }
    void refusedWhileAWindowOfItsOwnIsOpen() {
        QFETCH(QString, item);
        start();
        const QString guide = "WXAUserGuide0.html";
        QVERIFY(QFile::copy(QDir(test::TestEnv::builtProgramDir()).filePath(guide),
                            QDir(env->programDir.path()).filePath(guide)));
        win->openDocument = [](const QString&) { return false; };  // no viewer: the program's own window
        const auto open = [&]() -> QWidget* {
            win->menuItem(item)->trigger();
            if (item == "mnuAbout") return win->banner();
            return win->guideWindow();
        };
        // What the window shows in the language in use.
        const auto shows = [&](QWidget* w) {
            if (item == "mnuAbout") return w->findChild<QLabel*>("Label4")->text();
            return w->windowTitle();
        };
        QPointer<QWidget> window = open();
        QVERIFY(window && window->isVisible());
        const QString before = shows(window);
        env->prompts.shown.clear();

        choose(1);
        QCOMPARE(env->prompts.shownIds(), (QList<QList<int>>{{2938, 2931}}));
        QCOMPARE(env->prompts.shown.front().message.icon, Icon::Information);
        QCOMPARE(s().lang.currentLangId(), 0);
        QCOMPARE(checkedItems(), QStringList{"0"});
        QCOMPARE(settings().get("Registration", "Language"), QString("0"));
        QVERIFY(window->isVisible());
        QCOMPARE(shows(window), before);

        if (item == "mnuAbout") QTest::mouseClick(win->banner()->closeButton(), Qt::LeftButton);
        else window->close();
        QVERIFY(!window->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // closed windows are gone
        QVERIFY(window.isNull());
        env->prompts.shown.clear();
        choose(1);
        QCOMPARE(env->prompts.shownIds(), (QList<QList<int>>{{2938, 2939}}));
        QCOMPARE(s().lang.currentLangId(), 1);
        window = open();
        QVERIFY(window && window->isVisible());
        if (item == "mnuAbout") QCOMPARE(shows(window), "D'" + before);
        test::windowShot(*window, QStringLiteral("language-%1").arg(item));
    }

    // The switch unloads the field-help window; the next form that becomes
    // active fills a new one in the new language.
    void fieldHelpComesBackInTheNewLanguage() {
        start();
        win->fileNew();
        win->loadForms("Extn8CallFwd");
        const QString baseNotes = win->helpWindow()->notes();
        QVERIFY(!baseNotes.isEmpty());
        QVERIFY(win->closeAllForms());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        win->setNotes(baseNotes);  // loaded, hidden, as a form's load leaves it
        QPointer<i18n::HelpCaptionsWindow> help = win->helpWindow();
        env->prompts.shown.clear();
        choose(1);
        QCOMPARE(s().lang.currentLangId(), 1);
        QTRY_VERIFY(help.isNull());

        win->loadForms("Extn8CallFwd");
        help = win->helpWindow();
        QVERIFY(help);
        QVERIFY(help->notes() != baseNotes);
        QVERIFY(help->notes().startsWith("\r\nD'"));
        QCOMPARE(help->windowTitle(), "D'" + baseText(2445));
        QCOMPARE(help->findChild<QPushButton*>("cmdHide")->text(), "D'" + baseText(2998));
    }

    // A language that can no longer be loaded falls back to the base
    // language, and the next start is told so.
    void missingLanguageFallsBackToBase() {
        start("1");
        choose(2);
        QCOMPARE(env->prompts.shownIds(), (QList<QList<int>>{{2938, 2939}}));
        QCOMPARE(s().lang.currentLangId(), 0);
        QCOMPARE(settings().get("Registration", "Language"), QString("0"));
        QCOMPARE(checkedItems(), QStringList{"0"});
        QCOMPARE(win->menuItem("mnuImportLang")->text(), baseText(3110));
        QCOMPARE(s().buttonWidth, 750);
    }

    // Texts that cannot be loaded leave the language in use as it was:
    // texts, tables, menu and the stored choice.
    void failedLoadKeepsTheLanguageInUse() {
        start();
        Database::open(metaPath(), Database::Mode::ReadWrite)
            ->exec("INSERT INTO Resource (RESID, Language0, Language1) VALUES (2000000, 'x', 'y')");
        const int rebuilds = app->flexButtons.rebuilds;
        choose(1);
        QCOMPARE(env->prompts.shownIds().size(), 2);  // the question, then the failure
        QCOMPARE(s().lang.currentLangId(), 0);
        QCOMPARE(s().text(3110), baseText(3110));
        QCOMPARE(settings().get("Registration", "Language"), QString("0"));
        QCOMPARE(checkedItems(), QStringList{"0"});
        QCOMPARE(app->flexButtons.rebuilds, rebuilds);
        QCOMPARE(win->menuItem("mnuImportLang")->text(), baseText(3110));
    }

    // On line the status item keeps saying so; the connection panel's
    // translated lists come back with the stored choices.
    void onLineItemAndConnectionListsAfterSwitch() {
        start();
        settings().save("Communication", "RS232CommSettings", "9600,E,8,1");
        settings().save("Communication", "ModemDialMode", "1");
        win->menuItem("mnuLogin")->trigger();
        online::ConnectionPanel* panel = win->findChild<online::ConnectionPanel*>();
        QVERIFY(panel && panel->isVisible());
        s().onLine = true;
        choose(1);
        QCOMPARE(s().lang.currentLangId(), 1);
        QCOMPARE(win->menuItem("mnuOn_Offline")->text(), QString("     [ ON LINE  ]"));
        QCOMPARE(panel->parity()->currentIndex(), 2);
        QCOMPARE(panel->parity()->currentText(), "D'" + baseText(2560));
        QCOMPARE(panel->dialMode()->currentIndex(), 1);
        s().onLine = false;
    }
};

QTEST_MAIN(TestLanguage)
#include "tst_language.moc"
