// Every window class with a captions list, opened for real on a language
// whose text n reads "T<n>": each entry of its list shows in the control,
// property and grid column it names. The texts a window sets itself after
// its captions (state, mode, the record shown) are the exceptions below.
#include "WindowShot.h"
#include "../shell/ShellFixtures.h"
#include "TestEnv.h"
#include "core/FormDispatch.h"
#include "features/ArsForm.h"
#include "forms/PrintSetup.h"
#include "i18n/Captions.h"
#include "i18n/HelpCaptions.h"
#include "online/PSDataClearDialog.h"
#include "online/PSRegWindow.h"
#include "online/ProgressWindow.h"
#include "online/SmdrTerminal.h"
#include "online/TimeDateWindow.h"
#include "shell/Banner.h"
#include "shell/LangUpdateDialog.h"
#include "shell/SystemVersionDialog.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTest>

using namespace wxa;
using i18n::CaptionEntry;
using shell::App;
using shell::MainWindow;

namespace {

QString t(int resid) { return QStringLiteral("T%1").arg(resid); }

// The built texts with every caption text (from 156 on) replaced by "T<n>";
// the value-list texts stay, so that the site's lists still read.
QVector<QString> markedTexts(const core::LangTable& lang) {
    QVector<QString> texts(lang.size());
    for (int n = 0; n < lang.size(); ++n) texts[n] = n <= 155 ? lang.text(n) : t(n);
    return texts;
}

QObject* control(QObject* form, const QString& name) {
    if (form->objectName().compare(name, Qt::CaseInsensitive) == 0) return form;
    for (QObject* o : form->findChildren<QObject*>())
        if (o->objectName().compare(name, Qt::CaseInsensitive) == 0) return o;
    return nullptr;
}

// What the control shows for the entry's property; "<separator>" for a
// menu separator, which keeps its line whatever its text.
QString shown(QObject* o, const CaptionEntry& e) {
    using P = CaptionEntry::Property;
    switch (e.property) {
    case P::Caption:
        if (auto* m = qobject_cast<QMenu*>(o)) return m->title();
        if (auto* a = qobject_cast<QAction*>(o)) return a->isSeparator() ? QStringLiteral("<separator>") : a->text();
        if (auto* b = qobject_cast<QAbstractButton*>(o)) return b->text();
        if (auto* l = qobject_cast<QLabel*>(o)) return l->text();
        if (auto* g = qobject_cast<QGroupBox*>(o)) return g->title();
        if (auto* w = qobject_cast<QWidget*>(o)) return w->windowTitle();
        return QStringLiteral("<no caption>");
    case P::ToolTipText:
        if (auto* m = qobject_cast<QMenu*>(o)) return m->menuAction()->toolTip();
        if (auto* a = qobject_cast<QAction*>(o)) return a->toolTip();
        if (auto* w = qobject_cast<QWidget*>(o)) return w->toolTip();
        return QStringLiteral("<no tool tip>");
    case P::Heading:
    case P::Group:
        if (auto* v = qobject_cast<QAbstractItemView*>(o))
            return v->model()->headerData(e.column, Qt::Horizontal,
                                          e.property == P::Heading ? Qt::DisplayRole : Qt::ToolTipRole).toString();
        return QStringLiteral("<no grid>");
    }
    return {};
}

// The entries a window captions anew by itself once its list has run.
bool setByTheWindow(const QString& formClass, const CaptionEntry& e) {
    static const QSet<QString> own{
        "frmMain/mnuDECT",                 // its general or country caption
        "frmProgramList/LabelInstruction",  // the instruction of the list shown
        "frmButtons/FrameItemsList",         // the name of the function chosen first
        "frmDSSConsButtons/LabelHelp",       // the help of the function chosen first
        "frmPFButtons/Frame1",               // the station shown
        "frmPFButtons/DTPFVal#0",            // the kind of row shown (PF/SS or SS)
    };
    const QString key = formClass + QLatin1Char('/') + e.objectName();
    if (e.property == CaptionEntry::Property::Heading) return own.contains(key + QLatin1Char('#') + QString::number(e.column));
    return own.contains(key) && e.property == CaptionEntry::Property::Caption;
}

}  // namespace

class TestWindowCaptions : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnv> env;
    std::unique_ptr<App> app;
    std::unique_ptr<MainWindow> win;
    QList<QPointer<QWidget>> own;  // windows the test made itself

    core::Session& s() { return app->session; }
    template <typename W>
    W* keep(W* w) {
        own.append(w);
        w->show();
        return w;
    }
    QWidget* child(const QString& name) {
        for (QMdiSubWindow* sub : win->mdiArea()->subWindowList())
            if (sub->widget() && sub->widget()->objectName() == name && !sub->widget()->isHidden()) return sub->widget();
        return nullptr;
    }
    QWidget* form(const QString& tag, const QString& formClass) {
        win->loadForms(tag);
        QWidget* w = child(formClass);
        return w && w->property("Tag").toString() == tag ? w : nullptr;
    }

    // A real instance of the window class, loaded on the marked texts.
    QObject* open(const QString& formClass) {
        if (formClass == "frmMain") return win.get();
        if (formClass == "frmBanner") {
            win->showAbout();
            return win->banner();
        }
        if (formClass == "frmOverview") {
            win->menuItem("mnuOverview")->trigger();
            return child(formClass);
        }
        if (formClass == "frmProgramList") {
            win->showProgramList();
            return child(formClass);
        }
        if (formClass == "frmUniversal") {
            win->showCustomFormEditor();
            return child(formClass);
        }
        if (formClass == "frmHelpCaptions") {
            form("Extn8CallFwd", "frmTemplateA");
            return win->helpWindow();
        }
        static const QHash<QString, QString> programming{
            {"frmTemplateA", "Extn1Primary"}, {"frmTemplateB", "SystemMisc"},  {"frmDayNight", "DNSettings"},
            {"frmDDINumber", "DIDFormat"},    {"frmDIL1N", "Extn6DIL1N"},      {"frmLCR", "LCRTimeCarrierV4"},
            {"frmOptions", "SYSAddBit"},      {"frmButtons", "Extn4COButton"}, {"frmDSSConsButtons", "DSS2Buttons"},
            {"frmPFButtons", "EXTN5PF"},
        };
        if (programming.contains(formClass)) return form(programming.value(formClass), formClass);
        if (formClass == "frmARS") {
            // Route plans are a form of other countries than this site's:
            // the window loads its captions and stops before its rows.
            auto site = std::move(s().siteDB);
            auto* w = keep(new features::ArsWindow(s(), {"ARSRoutePlan", "Route plans", ""}));
            s().siteDB = std::move(site);
            return w;
        }
        if (formClass == "frmLangUpdate") {
            // The file choice is cancelled: the window has loaded its captions.
            auto* d = keep(new shell::LangUpdateDialog(s(), win.get()));
            d->load();
            return d;
        }
        if (formClass == "frmPrintSetup")
            return keep(new forms::PrintSetupDialog(s(), form("Extn1Primary", "frmTemplateA")));
        if (formClass == "frmProgression") return keep(new online::ProgressWindow(s(), win.get()));
        if (formClass == "frmPSDataClear") return keep(new online::PSDataClearDialog(s(), app->link));
        if (formClass == "frmPSReg") return keep(new online::PSRegWindow(s(), app->link));
        if (formClass == "frmTimeDate") return keep(new online::TimeDateWindow(s(), app->link));
        if (formClass == "frmTerminal")
            return keep(new online::SmdrTerminal(s(), std::make_unique<online::SerialSmdrPort>(s().settings)));
        if (formClass == "frmSysVersion") {
            shell::SystemVersionDialog::Host host{[] { return false; }, [](int, int) { return false; }, [] {}};
            auto* d = keep(new shell::SystemVersionDialog(s(), host));
            d->load();
            return d;
        }
        return nullptr;
    }

private slots:
    void init() {
        env = std::make_unique<test::TestEnv>();
        app = std::make_unique<App>(env->paths(), env->prompts, env->clock);
        win = std::make_unique<MainWindow>(*app);
        QVERIFY(win->initialise());
        s().lang.setTexts(markedTexts(s().lang));
        win->load();
        win->resize(1024, 768);
        win->show();
        win->fileNew();
        qDeleteAll(win->mdiArea()->subWindowList());  // the overview
    }
    void cleanup() {
        for (const QPointer<QWidget>& w : own) delete w.data();
        own.clear();
        win.reset();
        app.reset();
        env.reset();
    }

    void everyEntryLands_data() {
        QTest::addColumn<QString>("formClass");
        QStringList classes = i18n::captionedFormClasses();
        classes.sort();
        QCOMPARE(classes.size(), 25);
        for (const QString& c : classes) QTest::newRow(qPrintable(c)) << c;
    }
    void everyEntryLands() {
        QFETCH(QString, formClass);
        env->prompts.shown.clear();
        QObject* w = open(formClass);
        QVERIFY2(w, "the window did not open");
        if (auto* widget = qobject_cast<QWidget*>(w))
            test::windowShot(widget->parentWidget() && !widget->isWindow() ? *widget->parentWidget() : *widget,
                             "captions-" + formClass);
        QStringList wrong;
        for (const CaptionEntry& e : i18n::captionsOf(formClass)) {
            if (setByTheWindow(formClass, e)) continue;
            QObject* c = control(w, e.objectName());
            const QString expected = e.resid == 3061 ? QStringLiteral("<separator>") : t(e.resid);
            const QString actual = c ? shown(c, e) : QStringLiteral("<missing>");
            if (actual != expected)
                wrong << QStringLiteral("%1 %2 %3: %4").arg(e.objectName()).arg(int(e.property)).arg(e.column).arg(actual);
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("; ")));
        // No failure on the way.
        for (const auto& m : env->prompts.shown) QVERIFY2(m.message.titleId != 2863, qPrintable(m.message.text));
    }

    // What the lists leave alone stays the window's: the third button of the
    // template forms (Cancel, or Close on a status form), the caption of a
    // tool-tip-only entry and the tool tip of a caption-only one ("!": not
    // that text), and the
    // language items that the language list names.
    void textsTheListsLeaveAlone_data() {
        QTest::addColumn<QString>("formClass");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("toolTip");
        QTest::newRow("template A Cancel") << "frmTemplateA" << "Extn1Primary" << "cmdButtons(2)" << t(2595) << t(2596);
        QTest::newRow("template A Close") << "frmTemplateA" << "ISDNStatus" << "cmdButtons(2)" << t(2593) << t(2594);
        QTest::newRow("template B Cancel") << "frmTemplateB" << "SystemMisc" << "cmdButtons(2)" << t(2595) << t(2596);
        QTest::newRow("DDI caption only") << "frmDDINumber" << "DIDFormat" << "cmdButtons(3)" << t(2990) << "!" + t(2983);
        QTest::newRow("DDI utility") << "frmDDINumber" << "DIDFormat" << "cmdButtons(4)" << t(2415) << t(2416);
    }
    void textsTheListsLeaveAlone() {
        QFETCH(QString, formClass);
        QFETCH(QString, tag);
        QFETCH(QString, control);
        QFETCH(QString, caption);
        QFETCH(QString, toolTip);
        QWidget* w = form(tag, formClass);
        QVERIFY(w);
        auto* b = qobject_cast<QAbstractButton*>(::control(w, control));
        QVERIFY(b);
        QCOMPARE(b->text(), caption);
        if (toolTip.startsWith('!')) QVERIFY2(b->toolTip() != toolTip.mid(1), qPrintable(b->toolTip()));  // not the standard one
        else QCOMPARE(b->toolTip(), toolTip);
    }
    void toolTipOnlyAndLanguageItems() {
        auto* time = keep(new online::TimeDateWindow(s(), app->link));
        auto* set = qobject_cast<QAbstractButton*>(control(time, "cmdSet"));
        QCOMPARE(set->toolTip(), t(3070));
        QVERIFY(set->text() != t(3070));
        QCOMPARE(win->menuItem("mnuLangName(0)")->text(), t(3112));
        for (int i = 1; i <= 9; ++i)
            QVERIFY(!win->menuItem(QString("mnuLangName(%1)").arg(i))->text().startsWith('T'));
    }

    // A text beyond the loaded table stops the list: the load handler logs
    // and shows the failure under the window's name, the texts set before
    // stay, and the window still serves.
    void failureGoesToTheLoadHandlersLog() {
        QVector<QString> texts = markedTexts(s().lang);
        texts.resize(2998);  // the Hide button's text is missing
        s().lang.setTexts(texts);
        win->setNotes("\r\nTitle;\r\nHelp\r\n");
        i18n::HelpCaptionsWindow* help = win->helpWindow();
        QVERIFY(help);
        QCOMPARE(help->windowTitle(), t(2445));
        QCOMPARE(help->findChild<QAbstractButton*>("cmdHide")->text(), QString("Hide"));
        QCOMPARE(env->prompts.shown.size(), 1);
        QCOMPARE(env->prompts.shown.front().message.titleId, 2863);
        QVERIFY(env->prompts.shown.front().message.text.contains("frmHelpCaptions - Form_Load"));
        QCOMPARE(help->notes(), QString("\r\nTitle;\r\nHelp\r\n"));
    }
};

QTEST_MAIN(TestWindowCaptions)
#include "tst_windowcaptions.moc"
