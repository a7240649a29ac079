// Every programming form of both models, opened on the template and on a
// site read from the simulated PBX, closed with a click on OK without an
// edit: the working copy keeps every byte of every table, nothing is said,
// and the form opened again shows the same text in every cell.
#include "LinkRig.h"
#include "PbxSite.h"
#include "online/ConnectionPanel.h"
#include "shell/OverviewWindow.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace wxa;
using shell::App;
using shell::MainWindow;

namespace {

enum class Source { Template, ReadFromPbx };

}  // namespace

Q_DECLARE_METATYPE(Source)
Q_DECLARE_METATYPE(pbxsim::Model)

class TestFormWalk : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnv> env;
    std::unique_ptr<pbxsim::Simulator> pbx;
    std::unique_ptr<pbxsim::SimTransport> line;
    std::unique_ptr<App> app;
    std::unique_ptr<MainWindow> w;

    core::Session& s() { return app->session; }

    void start(pbxsim::Model model) {
        env = std::make_unique<test::TestEnv>();
        const bool small = model == pbxsim::Model::Small593;
        pbx = std::make_unique<pbxsim::Simulator>(
            test::pbxConfig(model, true, small ? QStringLiteral("593AD") : QStringLiteral("741AD")),
            test::LinkRig::imageOf({0, small ? 1 : 2, 4}, model), env->clock);
        line = std::make_unique<pbxsim::SimTransport>(*pbx, env->clock);
        app = std::make_unique<App>(env->paths(), env->prompts, env->clock, line.get());
        w = test::startedMainWindow(*app);
        QVERIFY(w);
        if (QWidget* overview = w->overviewWindow()) overview->parentWidget()->close();
    }

    // Every row of every table of the working copy, each value with its type.
    QByteArray dump() {
        QByteArray all;
        for (const QString& table : s().siteDB->tables()) {
            all += table.toUtf8() + '\n';
            const QString sql = QStringLiteral("SELECT * FROM %1 ORDER BY _rowid_").arg(Database::quoted(table));
            for (const QVariantList& row : s().siteDB->query(sql).rows) {
                for (const QVariant& v : row)
                    all += (v.isNull() ? QByteArray("\\N") : QByteArray(v.typeName()) + ':' + v.toString().toUtf8()) + '|';
                all += '\n';
            }
        }
        return all;
    }

    // The rows the working copy's connection has inserted, changed or deleted so far.
    qint64 writes() { return s().siteDB->scalar(QStringLiteral("SELECT total_changes()")).toLongLong(); }

    // What a window shows: the text and tick of every cell of its grids,
    // and the text of its boxes.
    static QStringList shownTexts(const QWidget* form) {
        QStringList texts;
        for (const QAbstractItemView* view : form->findChildren<QAbstractItemView*>()) {
            const QAbstractItemModel* m = view->model();
            if (!m || qobject_cast<const QComboBox*>(view->parentWidget())) continue;
            texts << view->objectName();
            for (int r = 0; r < m->rowCount(); ++r)
                for (int c = 0; c < m->columnCount(); ++c) {
                    const QModelIndex i = m->index(r, c);
                    texts << i.data(Qt::DisplayRole).toString() + QLatin1Char('|') + i.data(Qt::CheckStateRole).toString();
                }
        }
        for (const QComboBox* box : form->findChildren<QComboBox*>()) texts << box->objectName() + '=' + box->currentText();
        for (const QLineEdit* edit : form->findChildren<QLineEdit*>())
            if (!qobject_cast<const QComboBox*>(edit->parentWidget())) texts << edit->objectName() + '=' + edit->text();
        return texts;
    }

    // The window of a tag the main window shows.
    QWidget* openForm(const QString& tag) {
        w->loadForms(tag);
        for (QMdiSubWindow* sub : w->mdiArea()->subWindowList())
            if (test::tagOf(sub) == tag && !sub->widget()->isHidden()) return sub->widget();
        return nullptr;
    }

    // The programming forms of the open site.
    QStringList formTags() {
        QStringList tags;
        for (int id = 0; id < core::FormDefCount; ++id) {
            const core::FormDefEntry& e = s().formDefs.at(id);
            if (e.hasRow && e.formObject) tags << e.formName;
        }
        return tags;
    }

    static void click(QWidget* form, int button) {
        auto* b = form->findChild<QPushButton*>(QStringLiteral("cmdButtons(%1)").arg(button));
        QVERIFY2(b, qPrintable(form->property("Tag").toString()));
        QTest::mouseClick(b, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private slots:
    void cleanup() {
        w.reset();
        app.reset();
        line.reset();
        pbx.reset();
        env.reset();
    }

    void okWithoutAnEditKeepsTheSite_data() {
        QTest::addColumn<pbxsim::Model>("model");
        QTest::addColumn<Source>("source");
        QTest::newRow("large, template") << pbxsim::Model::Master << Source::Template;
        QTest::newRow("small, template") << pbxsim::Model::Small593 << Source::Template;
        QTest::newRow("large, read from the PBX") << pbxsim::Model::Master << Source::ReadFromPbx;
        QTest::newRow("small, read from the PBX") << pbxsim::Model::Small593 << Source::ReadFromPbx;
    }
    void okWithoutAnEditKeepsTheSite() {
        QFETCH(pbxsim::Model, model);
        QFETCH(Source, source);
        start(model);
        const int system = model == pbxsim::Model::Small593 ? 1 : 2;
        if (source == Source::Template) {
            w->fileNew();
            if (system != s().site.system) QVERIFY(w->dbVerUpdateForBatch(system, s().site.version));
        } else {
            w->openConnectionPanel();
            w->connectionPanel()->passwordBox()->setText(QString::fromLatin1(test::Password));
            w->connectionPanel()->connectButton()->click();
            QVERIFY(s().onLine);
            w->loadAllFormsKELBtoPC();
            if (!s().transfer.ok) {
                // A memory no PBX could hold (the simulator's own fill may be
                // one): the PBX gets the blocks of a new site first.
                w->fileNew();
                QVERIFY(w->dbVerUpdateForBatch(0, s().pbx.version));
                QVERIFY(test::programPbxWithSite(*app));
                w->loadAllFormsKELBtoPC();
            }
            QVERIFY(s().transfer.ok);
        }
        QVERIFY(s().siteDBOpen);
        QCOMPARE(s().site.system, system);
        const QStringList tags = formTags();
        QVERIFY(tags.size() > 30);
        env->prompts.shown.clear();
        const QByteArray site = dump();
        QStringList walked;
        for (const QString& tag : tags) {
            QWidget* form = openForm(tag);
            if (!form) continue;
            walked << tag;
            const QStringList shown = shownTexts(form);
            const qsizetype said = env->prompts.shown.size();
            const qint64 written = writes();
            auto* ok = form->findChild<QPushButton*>(QStringLiteral("cmdButtons(0)"));
            click(form, ok && ok->isVisible() ? 0 : 2);  // a status form has Close only
            const QString told = env->prompts.shown.size() > said ? env->prompts.shown.last().message.text : QString();
            QVERIFY2(told.isEmpty(), qPrintable(tag + ": " + told));
            // Every table is compared whenever the connection wrote anything.
            if (writes() != written) QVERIFY2(dump() == site, qPrintable(tag));
            form = openForm(tag);
            QVERIFY2(form, qPrintable(tag));
            QVERIFY2(shownTexts(form) == shown, qPrintable(tag));
            click(form, 2);
        }
        QCOMPARE(walked, tags);
        QCOMPARE(test::openTags(*w), QStringList());
        QVERIFY(dump() == site);
    }
};

QTEST_MAIN(TestFormWalk)
#include "tst_formwalk.moc"
