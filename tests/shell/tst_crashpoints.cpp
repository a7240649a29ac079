// The program stopped between any two steps of a file job: every point at
// which a job has written, renamed or removed a file or stored a setting is
// caught, and the files on disk at that instant (what a process killed there
// leaves) are copied aside. Each copy is then started again as the next run
// would find it, and its site saved.
#include "MainRig.h"
#include "platform/FaultPoint.h"
#include "shell/SiteFiles.h"

#include <QDirIterator>
#include <QTest>
#include <map>
#include <set>

using namespace wxa;

namespace {

const QString Marker = QStringLiteral("TstMark");

// The mark of a site database: the text in its mark table, "" for a site
// without one (the template, a site read from the PBX), "?" when unreadable.
QString markOf(const QString& path) {
    try {
        auto db = Database::open(path, Database::Mode::ReadOnly);
        if (!db->hasTable(Marker)) return QString();
        return db->scalar(QStringLiteral("SELECT v FROM %1").arg(Marker)).toString();
    } catch (const Error&) {
        return QStringLiteral("?");
    }
}

void mark(core::Session& s, const QString& value) {
    s.siteDB->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (v TEXT)").arg(Marker));
    s.siteDB->exec(QStringLiteral("DELETE FROM %1").arg(Marker));
    s.siteDB->exec(QStringLiteral("INSERT INTO %1 VALUES (?)").arg(Marker), {value});
    s.markSiteEdited();
}

using Files = std::map<QString, QByteArray>;  // relative path: content

Files filesIn(const QString& dir) {
    Files files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (QFileInfo(path).fileName() != files::InstanceLock && f.open(QIODevice::ReadOnly))
            files[QFileInfo(path).fileName()] = f.readAll();
    }
    return files;
}

void putFiles(const QString& dir, const Files& files) {
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    for (const auto& [name, bytes] : files) {
        QFile f(QDir(dir).filePath(name));
        if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    }
}

struct Snapshot {
    QString where;
    Files data, sites;
};

}  // namespace

class TestCrashPoints : public QObject {
    Q_OBJECT

    std::unique_ptr<test::MainRig> rig;
    std::unique_ptr<QTemporaryDir> sites;
    QString site(const QString& name) const { return QDir(sites->path()).filePath(name); }

private slots:
    void init() { sites = std::make_unique<QTemporaryDir>(); }
    void cleanup() {
        fault::setHook({});
        rig.reset();
    }

    // The job runs on site A, saved with mark "A" and edited to "A*" since;
    // site B is another file, marked "B". Whatever the point, the next start
    // opens no copy under the name of a file it did not come from, its Save
    // writes no site file with another site's content, and every site file
    // keeps what was saved in it.
    void stopAtEveryStep_data() {
        QTest::addColumn<QString>("job");
        QTest::addColumn<QStringList>("allowedInB");  // marks B may hold after the job
        const QStringList onlyB{"B"};
        QTest::newRow("Open, A's edits not saved") << "open" << onlyB;
        QTest::newRow("Open, A saved first") << "open saving" << onlyB;
        QTest::newRow("New") << "new" << onlyB;
        QTest::newRow("Save") << "save" << onlyB;
        QTest::newRow("Save As another name") << "save as" << onlyB;
        QTest::newRow("Save As over B") << "save as B" << QStringList{"B", "A*"};
        QTest::newRow("conversion") << "convert" << onlyB;
        QTest::newRow("whole-site read") << "read" << onlyB;
    }
    void stopAtEveryStep() {
        QFETCH(QString, job);
        QFETCH(QStringList, allowedInB);
        rig = std::make_unique<test::MainRig>(test::pbxConfig(pbxsim::Model::Master, false),
                                              test::LinkRig::imageOf({0, 2, 4}, pbxsim::Model::Master, 1));
        QVERIFY(rig->win);
        auto& prompts = rig->env.prompts;
        shell::MainWindow& w = *rig->win;
        const QString data = rig->env.dataDir.path();

        QVERIFY(QFile::copy(test::TestEnv::builtProgramDir() + "/" + files::Template, site("B.Vdb")));
        QFile::setPermissions(site("B.Vdb"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        Database::open(site("B.Vdb"), Database::Mode::ReadWrite)
            ->exec(QStringLiteral("CREATE TABLE %1 AS SELECT 'B' AS v").arg(Marker));
        w.fileNew();
        mark(rig->s(), "A");
        prompts.choose(site("A.Vdb"));
        w.fileSaveAs();
        mark(rig->s(), "A*");
        QVERIFY(rig->s().siteDBEdited);
        if (job == "read") QVERIFY(rig->connect());
        prompts.shown.clear();

        std::vector<Snapshot> snapshots;
        fault::setHook([&](const QString& where) {
            Snapshot now{where, filesIn(data), filesIn(sites->path())};
            // A step that changed nothing on disk (a file already gone) is the step before it.
            if (snapshots.empty() || snapshots.back().data != now.data || snapshots.back().sites != now.sites)
                snapshots.push_back(std::move(now));
        });
        if (job == "open" || job == "open saving") {
            prompts.answer(job == "open" ? Answer::No : Answer::Yes);
            prompts.choose(site("B.Vdb"));
            w.fileOpen();
            QCOMPARE(markOf(rig->s().siteDB->path()), QString("B"));
        } else if (job == "new") {
            prompts.answer(Answer::No);
            w.fileNew();
        } else if (job == "save") {
            w.fileSave();
        } else if (job == "save as" || job == "save as B") {
            prompts.choose(site(job == "save as" ? "C.Vdb" : "B.Vdb"));
            prompts.answer(Answer::Yes);  // replace B
            w.fileSaveAs();
        } else if (job == "convert") {
            prompts.answer(Answer::Yes);  // convert the site that has a file
            QVERIFY(w.dbVerUpdateForBatch(2, 3, true));
        } else if (job == "read") {
            prompts.answers = {Answer::Yes, Answer::No};  // read, and do not save A's edits
            w.loadAllFormsKELBtoPC();
            QVERIFY2(rig->s().transfer.ok, qPrintable(prompts.shown.value(prompts.shown.size() - 1).message.text));
        }
        fault::setHook({});
        QVERIFY(rig->s().saveSucceeded || job == "new" || job == "convert" || job == "read");
        QVERIFY2(snapshots.size() >= 2, qPrintable(QString::number(snapshots.size())));
        rig->win.reset();
        rig->s().siteDB.reset();

        // What each site file may hold: what was saved in it, or the edits
        // of the site that came from it.
        const std::map<QString, QStringList> allowed{
            {"A.Vdb", {"A", "A*"}}, {"B.Vdb", allowedInB}, {"C.Vdb", {"A*"}}, {"Rescue.Vdb", {}}};
        for (const Snapshot& snap : snapshots) {
            const QByteArray where = snap.where.toUtf8();
            // The next run, in a data folder of its own (this one's is locked).
            test::TestEnv env;
            putFiles(env.dataDir.path(), snap.data);
            putFiles(sites->path(), snap.sites);
            auto& prompts = env.prompts;
            shell::App app(env.paths(), prompts, env.clock);
            auto next = test::startedMainWindow(app);
            QVERIFY2(next, where.constData());
            core::Session& s = app.session;
            const QString name = s.settings.get("General", "CurrentSiteName");
            if (s.siteDBOpen && s.siteState == 4) {
                // A copy under a file's name came from that file.
                QVERIFY2(allowed.count(name) && allowed.at(name).contains(markOf(s.siteDB->path())), where.constData());
                QCOMPARE(QDir(s.sitePath), QDir(sites->path()));
            }
            // A site set aside by the read comes back, edits and all.
            if (snap.data.count("WXA_Kept.dat")) {
                QVERIFY2(s.siteDBOpen && markOf(s.siteDB->path()) == "A*", where.constData());
                QCOMPARE(name, QString("A.Vdb"));
                QVERIFY(prompts.wasShown(3954));
            }
            if (s.siteDBOpen) {
                prompts.choose(site("Rescue.Vdb"));  // a site without a file asks for one
                next->fileSave();
                QVERIFY2(s.saveSucceeded, where.constData());
            }
            const bool savedNamed = s.siteDBOpen && s.siteState == 4;
            for (const auto& [file, bytes] : filesIn(sites->path())) {
                // Nothing of an interrupted save is left beside the file just saved.
                if (!file.endsWith(".Vdb")) {
                    QVERIFY2(!savedNamed || !file.startsWith(name + "."), qPrintable(snap.where + ": " + file));
                    continue;
                }
                QVERIFY2(allowed.count(file), qPrintable(file));
                if (file != "Rescue.Vdb")
                    QVERIFY2(allowed.at(file).contains(markOf(site(file))), qPrintable(snap.where + ": " + file + " holds " + markOf(site(file))));
            }
            // Nothing saved is lost.
            QVERIFY2(QFile::exists(site("A.Vdb")) && QFile::exists(site("B.Vdb")), where.constData());
            next.reset();
        }
    }
};

QTEST_MAIN(TestCrashPoints)
#include "tst_crashpoints.moc"
