// The field-help window: the notes on the fields of the form that became
// active last, and the command that shows them (F2).
#include "WindowShot.h"
#include "ShellFixtures.h"
#include "TestEnv.h"
#include "i18n/HelpCaptions.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

using namespace wxa;
using shell::App;
using shell::MainWindow;

class TestFieldHelp : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnv> env;
    std::unique_ptr<App> app;
    std::unique_ptr<MainWindow> w;

    // The notes of a form's record source, as the window should show them.
    QString notesOf(const QString& tag) {
        core::Session& s = app->session;
        const QString sql = s.formDefs.at(s.lookups.formIdCol.item(tag)).formSql;
        return s.fieldHelp.notesOf(s, s.siteDB->query("SELECT * FROM (" + sql + ") LIMIT 0").columns);
    }
    bool helpShown() const { return w->helpWindow() && w->helpWindow()->isVisible(); }

private slots:
    void init() {
        env = std::make_unique<test::TestEnv>();
        app = std::make_unique<App>(env->paths(), env->prompts, env->clock);
        w = test::startedMainWindow(*app);
        QVERIFY(w);
        core::Session& s = app->session;
        const core::Identity site{0, 2, 4};
        test::loadSiteForms(*app, site);
        s.lookups.loadParLayFormTag(*s.metaDB);
        s.fieldDefs.initialise(*s.metaDB, site, s.valueLists, s.lang, s.log, s.clock);
        s.siteDB = Database::open(QDir(test::TestEnv::builtProgramDir()).filePath(files::Template),
                                  Database::Mode::ReadOnly);
        qDeleteAll(w->mdiArea()->subWindowList());  // the overview
        w->show();
    }
    void cleanup() {
        w.reset();
        app.reset();
        env.reset();
    }

    // Each note is headed by a title that says which field it is about, not
    // by a bare column heading such as "No.".
    void notesNameTheirFields() {
        core::Session& s = app->session;
        for (int p = 0; p < core::FieldDefCount; ++p) {
            const core::FieldDefEntry& def = s.fieldDefs.at(p);
            if (def.fieldTips > 0) QVERIFY2(s.lang.text(def.name) != QLatin1String("No."), qPrintable(QString::number(p)));
        }
        const QString deny = notesOf("TRSDeny");
        QVERIFY2(deny.contains(QLatin1String("\r\nDeny Table Entry;\r\n")), qPrintable(deny));
        QVERIFY(!deny.contains(QLatin1String("No.;")));
    }

    // The window holds the notes of the form activated last, loaded hidden
    // until F2 shows it.
    void notesOfTheActiveForm() {
        w->showFieldHelp();
        QVERIFY(!w->helpWindow());

        w->loadForms("Extn8CallFwd");
        const QString forwarding = notesOf("Extn8CallFwd");
        QVERIFY(!forwarding.isEmpty());
        QVERIFY(w->helpWindow());
        QCOMPARE(w->helpWindow()->notes(), forwarding);
        QVERIFY(!helpShown());

        w->loadForms("VMPorts");
        QCOMPARE(w->helpWindow()->notes(), notesOf("VMPorts"));
        QVERIFY(notesOf("VMPorts") != forwarding);

        w->loadForms("Extn8CallFwd");  // brought forward: active again
        QCOMPARE(w->helpWindow()->notes(), forwarding);

        w->showFieldHelp();
        QVERIFY(helpShown());
        QCOMPARE(w->mdiArea()->currentSubWindow()->widget(), w->helpWindow());
        QCOMPARE(w->helpWindow()->notes(), forwarding);  // the help window's own activation changes nothing

        w->helpWindow()->findChild<QPushButton*>("cmdHide")->click();
        QVERIFY(!helpShown());
        QVERIFY(w->helpWindow());
        QCOMPARE(w->helpWindow()->notes(), forwarding);  // hidden, not unloaded
        QVERIFY(env->prompts.shown.isEmpty());
    }

    // The option-bit editors show the help files of their bits.
    void optionBitEditorsShowTheirHelpFiles() {
        const core::Session& s = app->session;
        w->loadForms("COSAddBit");
        const QString classBits = core::readTextFile(s.paths.program("WXAAuxC.Lib"), env->prompts, s.lang);
        QVERIFY(!classBits.isEmpty());
        QCOMPARE(w->helpWindow()->notes(), classBits);
        w->mdiArea()->closeAllSubWindows();
        w->loadForms("SYSAddBit");
        QCOMPARE(w->helpWindow()->notes(), core::readTextFile(s.paths.program("WXAAux.Lib"), env->prompts, s.lang));
    }

    // F2 shows nothing without an active child window or without notes.
    void showsOnlyWithAnActiveChildAndNotes() {
        w->loadForms("VMPorts");
        w->setNotes("");
        w->showFieldHelp();
        QVERIFY(!helpShown());

        w->setNotes("\r\nTitle;\r\nHelp\r\n");
        const QPointer<QWidget> form = w->mdiArea()->currentSubWindow()->widget();
        w->mdiArea()->closeAllSubWindows();
        QTRY_VERIFY(form.isNull());
        QVERIFY(!w->mdiArea()->currentSubWindow());
        w->showFieldHelp();
        QVERIFY(!helpShown());

        w->loadForms("VMPorts");
        w->setNotes("\r\nTitle;\r\nHelp\r\n");
        w->showFieldHelp();
        QVERIFY(helpShown());
    }

    // Closing the window unloads it with its frame; the form that becomes
    // active fills a new one, hidden.
    void closingUnloadsIt() {
        w->loadForms("VMPorts");
        w->loadForms("Extn8CallFwd");
        w->showFieldHelp();
        const QPointer<i18n::HelpCaptionsWindow> first = w->helpWindow();
        QVERIFY(helpShown());
        first->close();
        QTRY_VERIFY(first.isNull());
        QCOMPARE(w->mdiArea()->subWindowList().size(), 2);
        w->loadForms("VMPorts");
        QVERIFY(!helpShown());
        QCOMPARE(w->helpWindow()->notes(), notesOf("VMPorts"));
    }

    // The text box fills the window above the Hide button, which keeps to
    // the lower right corner of the window's frame: 135 twips (9 pixels) of
    // the width and 945 (63) of the height stay free, the button sits 1215
    // (81) from the right and 840 (56) from the bottom. Smaller than that,
    // or minimised, the controls stay where they were.
    void layoutFollowsTheFrame_data() {
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<bool>("laidOut");
        QTest::newRow("first size") << QSize(363, 351) << true;
        QTest::newRow("larger") << QSize(600, 480) << true;
        QTest::newRow("smallest") << QSize(120, 63) << true;
        QTest::newRow("too low") << QSize(400, 62) << false;
        QTest::newRow("minimised") << QSize() << false;
    }
    void layoutFollowsTheFrame() {
        QFETCH(QSize, frame);
        QFETCH(bool, laidOut);
        w->loadForms("VMPorts");
        w->showFieldHelp();
        i18n::HelpCaptionsWindow* help = w->helpWindow();
        auto* sub = qobject_cast<QMdiSubWindow*>(help->parentWidget());
        QVERIFY(sub);
        QCOMPARE(sub->size(), QSize(363, 351));  // the design size with its frame
        QCOMPARE(help->windowTitle(), app->session.lang.text(2445));
        QWidget* text = help->findChild<QWidget*>("txtToolTips");
        QWidget* hide = help->findChild<QWidget*>("cmdHide");
        QCOMPARE(hide->size(), QSize(72, 24));  // 1092 x 372 twips
        const QRect textBefore = text->geometry(), hideBefore = hide->geometry();
        if (frame.isValid()) {
            sub->setMinimumSize(0, 0);
            help->setMinimumSize(0, 0);
            sub->resize(frame);
        } else {
            sub->showMinimized();
        }
        QApplication::processEvents();
        if (laidOut) {
            QCOMPARE(text->geometry(), QRect(0, 0, frame.width() - 9, frame.height() - 63));
            QCOMPARE(hide->pos(), QPoint(frame.width() - 81, frame.height() - 56));
        } else {
            QCOMPARE(text->geometry(), textBefore);
            QCOMPARE(hide->geometry(), hideBefore);
        }
        QVERIFY(env->prompts.shown.isEmpty());
        if (laidOut) test::windowShot(*sub, QStringLiteral("fieldhelp-%1x%2").arg(frame.width()).arg(frame.height()));
    }

    // Closing all forms and the open-forms check of the site commands unload
    // the window with its text; printing while it is active prints nothing
    // and says nothing.
    void unloadedByCloseAllAndTheOpenFormsCheck() {
        w->loadForms("VMPorts");
        w->showFieldHelp();
        QVERIFY(helpShown());
        env->prompts.shown.clear();
        w->menuItem("mnuPrintForm")->trigger();
        QCOMPARE(env->prompts.shownIds(), QList<QList<int>>{});
        QVERIFY(env->prompts.fileDialogs.isEmpty());

        QPointer<i18n::HelpCaptionsWindow> help = w->helpWindow();
        w->closeAllForms();
        QTRY_VERIFY(help.isNull());

        w->loadForms("VMPorts");
        help = w->helpWindow();
        QVERIFY(help && !helpShown());
        env->prompts.shown.clear();
        w->fileNew();  // refused: a form is open
        QCOMPARE(env->prompts.shownIds(), (QList<QList<int>>{{2631, 2614}}));
        QTRY_VERIFY(help.isNull());
        w->loadForms("Extn8CallFwd");
        QCOMPARE(w->helpWindow()->notes(), notesOf("Extn8CallFwd"));
    }
};

QTEST_MAIN(TestFieldHelp)
#include "tst_fieldhelp.moc"
