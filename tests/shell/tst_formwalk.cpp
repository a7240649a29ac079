// Every programming form of both models, for every country and version a
// PBX reports, opened on the country's template and on a site read from a
// simulated PBX whose memory is drawn from a seed, closed with a click on OK
// without an edit: the working copy keeps every byte of every table, nothing
// is said, and the form opened again shows the same text in every cell.
#include "MainRig.h"
#include "SiteFixture.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace wxa;
using shell::MainWindow;

namespace {

enum class Source { Template, ReadFromPbx };

}  // namespace

Q_DECLARE_METATYPE(Source)
Q_DECLARE_METATYPE(pbxsim::Model)

class TestFormWalk : public QObject {
    Q_OBJECT

    test::Templates templates;  // the template of each country, generated once
    std::unique_ptr<test::MainRig> rig;
    MainWindow* w = nullptr;

    core::Session& s() { return rig->s(); }

    // The program as shipped for the release's country, over a PBX of the
    // release and the model whose memory is drawn from the seed.
    void start(pbxsim::Model model, const test::Release& release, quint32 seed) {
        const bool small = model == pbxsim::Model::Small593;
        int shippedVersion = 0;  // the country's template is that of its latest version
        for (const test::Release& r : test::Releases)
            if (r.country == release.country) shippedVersion = std::max(shippedVersion, r.version);
        rig = std::make_unique<test::MainRig>(
            test::pbxConfig(model, seed % 2 == 1, QLatin1String(small ? release.small : release.large), release.selector),
            test::LinkRig::imageOf({release.country, 0, release.version}, model, seed),
            templates.path({release.country, 2, shippedVersion}));
        w = rig->win.get();
        QVERIFY(w);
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

    // The rows of the releases of a country: each model, from the
    // template and read from the PBX, each read from memory of its own seed
    // (more seeds with WXA_SEEDS=n).
    static void addReleases(int country) {
        QTest::addColumn<pbxsim::Model>("model");
        QTest::addColumn<int>("release");  // in test::Releases
        QTest::addColumn<Source>("source");
        QTest::addColumn<quint32>("seed");
        const int seeds = std::max(1, qEnvironmentVariableIntValue("WXA_SEEDS"));
        for (int r = 0; r < int(std::size(test::Releases)); ++r) {
            const test::Release& release = test::Releases[r];
            if (release.country != country) continue;
            for (const pbxsim::Model model : {pbxsim::Model::Master, pbxsim::Model::Small593}) {
                const char* name = model == pbxsim::Model::Small593 ? "small" : "large";
                QTest::addRow("%s, country %d version %d, template", name, release.country, release.version)
                    << model << r << Source::Template << quint32(0);
                for (int n = 0; n < seeds; ++n) {
                    const quint32 seed = quint32(r * 100 + (model == pbxsim::Model::Small593 ? 50 : 0) + n + 1);
                    QTest::addRow("%s, country %d version %d, read from the PBX, seed %u", name, release.country,
                                  release.version, seed)
                        << model << r << Source::ReadFromPbx << seed;
                }
            }
        }
    }

    // Opens every form, clicks OK, compares the site and what the form shows
    // when opened again.
    void walk() {
        QFETCH(pbxsim::Model, model);
        QFETCH(int, release);
        QFETCH(Source, source);
        QFETCH(quint32, seed);
        const test::Release& r = test::Releases[release];
        start(model, r, seed);
        if (QTest::currentTestFailed()) return;
        const int system = pbxsim::systemOf(model);
        const QString identity = test::identityName({r.country, system, r.version});
        if (source == Source::Template) {
            w->fileNew();
            QCOMPARE(s().site.country, r.country);
            if (test::identityName(s().site) != identity) QVERIFY(w->dbVerUpdateForBatch(system, r.version));
        } else {
            QVERIFY(rig->connect());
            QCOMPARE(s().pbx.country, r.country);
            QCOMPARE(s().pbx.version, r.version);
            w->loadAllFormsKELBtoPC();
            QVERIFY2(s().transfer.ok, qPrintable(rig->env.prompts.shown.value(0).message.text));
        }
        QVERIFY(s().siteDBOpen);
        QCOMPARE(test::identityName(s().site), identity);
        const QStringList tags = formTags();
        QVERIFY(tags.size() > 30);
        rig->env.prompts.shown.clear();
        const QByteArray site = dump();
        QStringList walked;
        for (const QString& tag : tags) {
            QWidget* form = openForm(tag);
            if (!form) continue;
            walked << tag;
            const QStringList shown = shownTexts(form);
            const qsizetype said = rig->env.prompts.shown.size();
            const qint64 written = writes();
            auto* ok = form->findChild<QPushButton*>(QStringLiteral("cmdButtons(0)"));
            click(form, ok && ok->isVisible() ? 0 : 2);  // a status form has Close only
            const QString told = rig->env.prompts.shown.size() > said ? rig->env.prompts.shown.last().message.text : QString();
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

private slots:
    void cleanup() {
        w = nullptr;
        rig.reset();
    }

    // The walk of each country is a test of its own, so that they run side by side.
    void country0_data() { addReleases(0); }
    void country0() { walk(); }
    void country1_data() { addReleases(1); }
    void country1() { walk(); }
    void country2_data() { addReleases(2); }
    void country2() { walk(); }
    void country3_data() { addReleases(3); }
    void country3() { walk(); }
    void country4_data() { addReleases(4); }
    void country4() { walk(); }
    void country5_data() { addReleases(5); }
    void country5() { walk(); }
};

QTEST_MAIN(TestFormWalk)
#include "tst_formwalk.moc"
