// Opening programming forms by their tags: the form table of the site, the
// refusals and the clashes with custom forms.
#include "ShellFixtures.h"
#include "TestEnv.h"
#include "core/FieldDefs.h"
#include "core/FormDispatch.h"
#include "shell/MenuTree.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace wxa;
using shell::App;
using shell::MainWindow;
using test::currentTag;
using test::openTags;

namespace {

QSet<QString> menuTags() {
    QSet<QString> tags;
    for (const shell::MenuDef& d : shell::menuTable())
        if (d.kind == shell::MenuKind::Form) tags.insert(d.formTag());
    return tags;
}

QWidget* windowOf(const MainWindow& w, const QString& tag) {
    for (QMdiSubWindow* sub : w.mdiArea()->subWindowList())
        if (test::tagOf(sub) == tag) return sub->widget();
    return nullptr;
}

}  // namespace

class TestFormDispatch : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnv> env;
    std::unique_ptr<App> app;

    std::unique_ptr<MainWindow> started(const core::Identity& site) {
        auto w = test::startedMainWindow(*app);
        if (!w) return w;
        test::loadSiteForms(*app, site);
        qDeleteAll(w->mdiArea()->subWindowList());  // the overview
        w->show();
        return w;
    }

    QString errorLog() const {
        QFile f(app->session.log.logPath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // A form of the fixture: a row of the form table, in a slot the site
    // leaves free, under a tag of its own. Returns its form number.
    int addForm(const QString& tag, const char* cls, int caption, const QString& sql) {
        core::Session& s = app->session;
        int formId = core::FormDefCount - 1;
        while (s.formDefs.at(formId).hasRow) --formId;
        s.lookups.formIdCol.add(tag, formId);
        setForm(formId, tag, cls, caption, sql);
        return formId;
    }
    void setForm(int formId, const QString& name, const char* cls, int caption, const QString& sql) {
        app->session.formDefs.at(formId) = {true, cls ? app->formClasses.create(cls) : nullptr, caption, 0, name, sql};
    }

private slots:
    void init() {
        env = std::make_unique<test::TestEnv>();
        app = std::make_unique<App>(env->paths(), env->prompts, env->clock);
    }
    void cleanup() {
        app.reset();
        env.reset();
    }

    // Every programming item whose form the site has opens that form's class
    // with its caption and record source; every other one is refused.
    void everyFormOfTheSiteOpens_data() {
        QTest::addColumn<int>("country");
        QTest::addColumn<int>("system");
        QTest::addColumn<int>("version");
        QTest::newRow("0/2/4") << 0 << 2 << 4;
        QTest::newRow("1/1/1") << 1 << 1 << 1;
        QTest::newRow("3/4/3") << 3 << 4 << 3;
    }
    void everyFormOfTheSiteOpens() {
        QFETCH(int, country);
        QFETCH(int, system);
        QFETCH(int, version);
        const core::Identity site{country, system, version};
        auto w = started(site);
        QVERIFY(w);
        Database& meta = *app->session.metaDB;
        int opened = 0, refused = 0;
        for (const QString& tag : menuTags()) {
            const Rows known = meta.query(
                QString("SELECT FormID FROM FormTagCol WHERE FormTag = '%1' COLLATE NOCASE").arg(tag));
            QVERIFY2(known.size() == 1, qPrintable(tag));
            const Rows form = meta.query(QString("SELECT FormType, FormCaption, FormSQL FROM FormDef "
                                                 "WHERE FormID = %1 AND %2")
                                             .arg(known.rows.front().first().toInt())
                                             .arg(core::identityFilter(site)));
            env->prompts.shown.clear();
            w->loadForms(tag);
            if (form.isEmpty()) {
                QVERIFY2(openTags(*w).isEmpty(), qPrintable(tag));
                QCOMPARE(env->prompts.shownIds(), (QList<QList<int>>{{0, core::FormNotForSiteText}}));
                ++refused;
                continue;
            }
            const QVariantList& row = form.rows.front();
            QVERIFY2(env->prompts.shown.isEmpty(), qPrintable(tag));
            QCOMPARE(openTags(*w), QStringList{tag});
            const QWidget* window = windowOf(*w, tag);
            QCOMPARE(window->objectName(), "frm" + row.at(0).toString());
            QCOMPARE(window->windowTitle(), app->session.text(row.at(1).toInt()));
            QCOMPARE(window->property("GridRS").toString(), row.at(2).toString());
            qDeleteAll(w->mdiArea()->subWindowList());
            ++opened;
        }
        QVERIFY(opened > 40);
        QVERIFY(refused > 0);
        QVERIFY(errorLog().isEmpty());
    }

    // A second request brings the open window to the front; it is not loaded
    // again.
    void secondRequestBringsTheFormForward() {
        auto w = started({0, 2, 4});
        QVERIFY(w);
        w->loadForms("Extn1Primary");
        QWidget* first = windowOf(*w, "Extn1Primary");
        w->loadForms("COLines");
        QCOMPARE(currentTag(*w), QString("COLines"));
        w->loadForms("Extn1Primary");
        QCOMPARE(currentTag(*w), QString("Extn1Primary"));
        QCOMPARE(windowOf(*w, "Extn1Primary"), first);
        QCOMPARE(openTags(*w), (QStringList{"Extn1Primary", "COLines"}));
        QVERIFY(env->prompts.shown.isEmpty());
    }

    // A form the site's system lacks is refused with a message, and so is
    // one of the site before; failures are logged and shown.
    void refusalsAndFailures_data() {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QList<int>>("message");
        QTest::addColumn<bool>("logged");
        QTest::newRow("no row for the site") << "TIERoute" << QList<int>{0, core::FormNotForSiteText} << false;
        QTest::newRow("unknown tag") << "NoSuchForm" << QList<int>{2863, 2860, 2861, 2862} << true;
        QTest::newRow("no form class") << "Classless" << QList<int>{2863, 2860, 2861, 2862} << true;
    }
    void refusalsAndFailures() {
        QFETCH(QString, tag);
        QFETCH(QList<int>, message);
        QFETCH(bool, logged);
        auto w = started({0, 2, 4});
        QVERIFY(w);
        QVERIFY(app->session.formDefs.at(app->session.lookups.formIdCol.item("TIERoute")).hasRow);
        test::loadSiteForms(*app, {1, 1, 1});  // a small system without TIE lines
        addForm("Classless", nullptr, 7000, "SELECT * FROM COS");

        w->loadForms(tag);

        QCOMPARE(env->prompts.shownIds(), QList<QList<int>>{message});
        QVERIFY(openTags(*w).isEmpty());
        QCOMPARE(errorLog().contains("Form/Module: LoadForms - " + tag), logged);
    }

    // A form whose load fails does not stay open empty: the error is
    // logged and shown, and the form is gone. Here the working copy has
    // lost the table the form reads.
    void aFailedLoadLeavesNoForm_data() {
        QTest::addColumn<QString>("tag");
        for (const char* tag : {"Extn1Primary", "Timers", "DNSettings", "PS6DIL1N", "Extn4COButton", "EXTN5PF",
                                "DSS2Buttons", "Options"})
            QTest::newRow(tag) << tag;
    }
    void aFailedLoadLeavesNoForm() {
        QFETCH(QString, tag);
        auto w = test::startedMainWindow(*app);
        QVERIFY(w);
        w->fileNew();
        core::Session& s = app->session;
        QVERIFY(s.siteDB);
        const QString table = QRegularExpression(QStringLiteral("FROM\\s+(\\w+)"), QRegularExpression::CaseInsensitiveOption)
                                  .match(core::formOfTag(s, tag)->formSql)
                                  .captured(1);
        QVERIFY(!table.isEmpty());
        s.siteDB->exec(QStringLiteral("ALTER TABLE %1 RENAME TO Gone").arg(table));
        env->prompts.shown.clear();

        w->loadForms(tag);

        QCOMPARE(env->prompts.shownIds().size(), 1);
        QCOMPARE(env->prompts.shownIds().first().first(), 2863);  // the program error
        QVERIFY2(!openTags(*w).contains(tag), qPrintable(openTags(*w).join(' ')));
        QVERIFY(errorLog().contains("no such table"));
        // The form opens once the table is back.
        s.siteDB->exec(QStringLiteral("ALTER TABLE Gone RENAME TO %1").arg(table));
        env->prompts.shown.clear();
        w->loadForms(tag);
        QVERIFY(env->prompts.shown.isEmpty());
        QVERIFY(openTags(*w).contains(tag));
    }

    // A custom form and the form it is built on are never open together;
    // nor are the two option-bit pairs, in any letter case.
    void customFormClashes_data() {
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("requested");
        QTest::addColumn<int>("reason");
        QTest::addColumn<QString>("names");
        QTest::newRow("standard while its custom form is open") << "C-Extn1Primary" << "Extn1Primary" << 2603 << "Custom 1";
        QTest::newRow("custom while its standard form is open") << "Extn1Primary" << "C-Extn1Primary" << 2604 << "base";
        QTest::newRow("bit editor while the custom options are open") << "C-Options" << "SYSAddBit" << 2603 << "Custom 2";
        QTest::newRow("custom options while the bit editor is open") << "SYSAddBit" << "C-OPTIONS" << 2604 << "base";
        QTest::newRow("class bits while their custom form is open") << "C-COSADDINFO" << "COSAddBit" << 2603 << "Custom 3";
        QTest::newRow("custom form open on another record source") << "C-Extn1Primary" << "C-Extn1Primary" << 2603
                                                                   << "Custom 5  <>  Custom 1";
    }
    void customFormClashes() {
        QFETCH(QString, open);
        QFETCH(QString, requested);
        QFETCH(int, reason);
        QFETCH(QString, names);
        auto w = started({0, 2, 4});
        QVERIFY(w);
        const core::Session& s = app->session;
        const QStringList customs{"C-Extn1Primary", "C-Options", "C-COSADDINFO"};  // tags are found in any letter case
        for (int i = 0; i < customs.size(); ++i)
            addForm(customs[i], "frmTemplateA", 7000 + i, "SELECT * FROM Custom" + QString::number(i));
        w->loadForms(open);
        w->loadForms("COLines");
        if (open == requested)  // the form table was loaded anew with another record source
            setForm(s.lookups.formIdCol.item(open), open, "frmTemplateA", 7004, "SELECT * FROM Other");
        const int base = s.lookups.formIdCol.contains(open) && !core::isCustomTag(open)
                             ? s.formDefs.at(s.lookups.formIdCol.item(open)).formCaption
                             : 0;
        const QString expectedNames = names == "base" ? s.text(base) : QString(names)
            .replace("Custom 1", s.text(7000)).replace("Custom 2", s.text(7001))
            .replace("Custom 3", s.text(7002)).replace("Custom 5", s.text(7004));

        w->loadForms(requested);

        QCOMPARE(env->prompts.shownIds(), (QList<QList<int>>{{2601, 2602, reason}}));
        QCOMPARE(env->prompts.shown.first().message.text, s.text(2602) + "\r\r" + s.text(reason) + expectedNames);
        QCOMPARE(currentTag(*w), open);
        QCOMPARE(openTags(*w), (QStringList{open, "COLines"}));
    }

    // The very custom form, open on the same record source, is brought
    // forward without a message.
    void openCustomFormComesForward() {
        auto w = started({0, 2, 4});
        QVERIFY(w);
        addForm("C-Extn1Primary", "frmTemplateA", 7000, "SELECT * FROM Custom");
        w->loadForms("C-Extn1Primary");
        w->loadForms("COLines");
        w->loadForms("C-Extn1Primary");
        QVERIFY(env->prompts.shown.isEmpty());
        QCOMPARE(currentTag(*w), QString("C-Extn1Primary"));
        QCOMPARE(openTags(*w), (QStringList{"C-Extn1Primary", "COLines"}));
    }
};

QTEST_MAIN(TestFormDispatch)
#include "tst_formdispatch.moc"
