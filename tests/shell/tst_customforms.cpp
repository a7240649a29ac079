// Custom forms: defined in the editor, kept in the settings, offered in the
// View menu and opened from it, and the print command of the File menu.
#include "WindowShot.h"
#include "ShellFixtures.h"
#include "TestEnv.h"
#include "forms/CustomForms.h"
#include "forms/TemplateBForm.h"

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QTest>

using namespace wxa;
using forms::UniversalEditor;
using shell::App;
using shell::MainWindow;

class TestCustomForms : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnv> env;
    std::unique_ptr<App> app;
    std::unique_ptr<MainWindow> win;

    core::Session& s() { return app->session; }
    QString setting(const QString& key) { return s().settings.get("CustomForms", key); }

    UniversalEditor* editor() {
        for (QMdiSubWindow* sub : win->mdiArea()->subWindowList())
            if (auto* e = qobject_cast<UniversalEditor*>(sub->widget())) return e;
        return nullptr;
    }
    QWidget* window(const QString& tag) {
        for (QMdiSubWindow* sub : win->mdiArea()->subWindowList())
            if (test::tagOf(sub) == tag) return sub->widget();
        return nullptr;
    }
    // The View menu's custom items, in order.
    QStringList customItems() {
        QStringList names;
        for (QAction* a : win->menuItem("mnuView")->menu()->actions())
            if (a->objectName().startsWith("mnuCustForm(") && a->objectName() != "mnuCustForm(0)" && a->isVisible())
                names << a->text();
        return names;
    }
    QAction* customItem(int slot) {
        for (QAction* a : win->menuItem("mnuView")->menu()->actions())
            if (a->objectName() == QString("mnuCustForm(%1)").arg(slot)) return a;
        return nullptr;
    }
    // Chooses a base form by its form name and ticks the fields given besides its keys.
    void choose(const QString& formName, const QStringList& fields) {
        UniversalEditor* e = editor();
        int id = -1;
        for (int i = 0; i < core::FormDefCount; ++i)
            if (s().formDefs.at(i).hasRow && s().formDefs.at(i).formName == formName) id = i;
        QVERIFY(id >= 0);
        e->chooseBase(e->baseForms()->findData(id));
        for (int r = 0; r < e->fieldList()->count(); ++r)
            if (fields.contains(e->fieldList()->item(r)->data(Qt::UserRole).toString())) e->tickField(r, true);
    }
    void saveAs(const QString& name) {
        env->prompts.enter(name);
        editor()->saveForm();
    }

private slots:
    void init() {
        env = std::make_unique<test::TestEnv>();
        app = std::make_unique<App>(env->paths(), env->prompts, env->clock);
        win = test::startedMainWindow(*app);
        QVERIFY(win);
        win->fileNew();
        qDeleteAll(win->mdiArea()->subWindowList());
        env->prompts.shown.clear();
    }
    void cleanup() {
        win.reset();
        app.reset();
        env.reset();
    }

    // Saving needs a base form and a ticked field; the first form shows the
    // separator and its item; key fields stay ticked and make a many-row form.
    void definedFormsAreOfferedAndOpen() {
        QVERIFY(!win->menuItem("mnuV3")->isVisible() && customItems().isEmpty());
        win->menuItem("mnuUniversalForm")->trigger();
        QVERIFY(editor());
        editor()->saveForm();
        QCOMPARE(env->prompts.shownIds(), (QList<QList<int>>{{2575, 2576}}));
        choose("COLines", {});
        QListWidget* fields = editor()->fieldList();
        QCOMPARE(fields->item(0)->data(Qt::UserRole).toString(), QString("COLNUM_PKF"));
        editor()->tickField(0, false);
        QCOMPARE(fields->item(0)->checkState(), Qt::Checked);
        choose("COLines", {"COLNAM"});
        test::windowShot(*editor(), "universal");
        saveAs("Line names");
        QCOMPARE(setting("Number Of Forms Defined"), QString("1"));
        QCOMPARE(setting("Table Name 01"), QString("C-COLines"));
        QCOMPARE(setting("FormTypeB 01"), QString("False"));
        QCOMPARE(setting("SQL String 01"), QString("select COLNUM_PKF, COLNAM from COLines"));
        QVERIFY(win->menuItem("mnuV3")->isVisible());
        QCOMPARE(customItems(), QStringList{"Line names"});

        customItem(1)->trigger();
        auto* a = qobject_cast<forms::TemplateAWindow*>(window("C-COLines"));
        QVERIFY(a);
        QCOMPARE(a->windowTitle().section(" ;", 0, 0), QString("Line names"));
        QCOMPARE(a->property("GridRS").toString(), QString("select COLNUM_PKF, COLNAM from COLines"));
        QCOMPARE(a->grid().columnCount(), 2);
        // The standard form it is built on is not opened beside it.
        env->prompts.shown.clear();
        win->loadForms("COLines");
        QVERIFY(!window("COLines"));
        QVERIFY(env->prompts.wasShown(2601) || !env->prompts.shown.isEmpty());

        // A base without key fields gives a one-record form.
        choose("SystemMisc", {"SYSMNGR", "SYSOPQ"});
        saveAs("Manager");
        QCOMPARE(setting("FormTypeB 02"), QString("True"));
        customItem(2)->trigger();
        auto* b = qobject_cast<forms::TemplateBWindow*>(window("C-SystemMisc"));
        QVERIFY(b);
        QCOMPARE(b->grid().rowCount(), 2);
        win->resize(1000, 700);
        win->show();
        test::windowShot(*win, "main-custom");
        test::windowShot(*win->menuItem("mnuView")->menu(), "view-menu");
        QVERIFY(env->prompts.shown.size() <= 1);
    }

    // Names are unique (letter case counts); the selected definition is
    // overwritten under its own name; deleting slot 2 of 4 moves 3 and 4 down
    // and removes the keys of the old last slot.
    void overwriteAndDeleteShiftSlots() {
        win->menuItem("mnuUniversalForm")->trigger();
        const QStringList names{"One", "Two", "Three", "Four"};
        const QStringList fields{"COLNAM", "COLDIA", "COLCRA", "COLPN"};
        for (int i = 0; i < 4; ++i) {
            choose("COLines", {fields.at(i)});
            saveAs(names.at(i));
        }
        choose("COLines", {"COLDIA"});
        env->prompts.enter("One");
        env->prompts.enter("one");
        editor()->saveForm();
        QVERIFY(env->prompts.wasShown(2584));
        QCOMPARE(setting("Form Name 05"), QString("one"));

        // Overwrite slot 3 (not the last) with another field.
        editor()->customForms()->setCurrentRow(2);
        choose("COLines", {"COLGRP01_"});
        env->prompts.answer(Answer::Yes);
        editor()->saveForm();
        QCOMPARE(setting("Form Name 03"), QString("Three"));
        QVERIFY(setting("SQL String 03").contains("COLGRP01_"));
        QCOMPARE(setting("SQL String 04"), QString("select COLNUM_PKF, COLPN from COLines"));

        editor()->customForms()->setCurrentRow(1);
        env->prompts.answer(Answer::Yes);
        editor()->deleteForm();
        QCOMPARE(setting("Number Of Forms Defined"), QString("4"));
        QCOMPARE(customItems(), (QStringList{"One", "Three", "Four", "one"}));
        QCOMPARE(setting("Form Name 02"), QString("Three"));
        QVERIFY(setting("SQL String 02").contains("COLGRP01_"));
        QCOMPARE(setting("Form Name 04"), QString("one"));
        QVERIFY(!s().settings.contains("CustomForms", "Form Name 05"));
        QVERIFY(!s().settings.contains("CustomForms", "Fields 05"));
        customItem(2)->trigger();
        QVERIFY(window("C-COLines"));
    }

    // The sixteenth definition is refused with the limit named.
    void atMostFifteenForms() {
        for (int i = 1; i <= 15; ++i) {
            forms::CustomFormDef d{QString("F%1").arg(i), "C-COLines", {"COLNUM_PKF", "COLNAM"}, false};
            win->customForms().store(i, d);
        }
        win->menuItem("mnuUniversalForm")->trigger();
        choose("COLines", {"COLNAM"});
        editor()->saveForm();
        QVERIFY(env->prompts.wasShown(2579));
        QVERIFY(env->prompts.shown.back().message.text.contains("15"));
        QCOMPARE(setting("Number Of Forms Defined"), QString("15"));
    }

    // A form opens on a record source built from its field names: a
    // statement in the settings is never run, and names that the base form
    // does not hold are left out (none left: the user is told).
    void recordSourceIsBuiltNotTaken() {
        win->customForms().store(1, {"Mine", "C-COLines", {"COLNUM_PKF", "COLNAM"}, false});
        s().settings.save("CustomForms", "SQL String 01", "DELETE FROM COLines");
        s().settings.save("CustomForms", "Fields 01", "COLNUM_PKF,COLNAM,COLNAM FROM COLines; DROP TABLE COLines --");
        const qlonglong lines = s().siteDB->scalar("SELECT COUNT(*) FROM COLines").toLongLong();
        win->enableMenus(true);
        customItem(1)->trigger();
        QCOMPARE(window("C-COLines")->property("GridRS").toString(), QString("select COLNUM_PKF, COLNAM from COLines"));
        QCOMPARE(s().siteDB->scalar("SELECT COUNT(*) FROM COLines").toLongLong(), lines);
        qDeleteAll(win->mdiArea()->subWindowList());
        s().settings.save("CustomForms", "Fields 01", "1=1; DROP TABLE COLines");
        customItem(1)->trigger();
        QVERIFY(env->prompts.wasShown(3932));
        QVERIFY(!window("C-COLines"));
        QVERIFY(s().siteDB->hasTable("COLines"));
    }

    // Print Form on the editor, a window without a grid, says so.
    void printWithoutAGridSaysSo() {
        win->showCustomFormEditor();
        win->menuItem("mnuPrintForm")->trigger();
        QCOMPARE(env->prompts.shownIds(), (QList<QList<int>>{{2510, 3933}}));
        // The title names the window, as the print window's own title does.
        const QString caption = editor()->windowTitle();
        QVERIFY(!caption.isEmpty());
        QCOMPARE(env->prompts.shown.front().message.title, s().text(2510) + caption);
    }

    // Print Form on a key form prints its keys: the console's frame question, then the file.
    void printOnAKeyFormPrintsItsKeys() {
        win->loadForms("DSS2Buttons");
        QVERIFY(window("DSS2Buttons"));
        win->mdiArea()->setActiveSubWindow(win->mdiArea()->subWindowList().first());
        env->prompts.shown.clear();
        const QString pdf = QDir(env->dataDir.path()).filePath("console.pdf");
        env->prompts.answer(Answer::No);
        env->prompts.choose(pdf);
        win->menuItem("mnuPrintForm")->trigger();
        QCOMPARE(env->prompts.shownIds(), (QList<QList<int>>{{2444, 2443}}));
        QVERIFY(QFile::exists(pdf));
    }
};

QTEST_MAIN(TestCustomForms)
#include "tst_customforms.moc"
