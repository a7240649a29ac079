// The program stopped between any two steps of a file job: every point at
// which a job has written, renamed or removed a file or stored a setting is
// caught, and the files on disk at that instant (what a process killed there
// leaves) are copied aside, and so are those the job leaves when it is done.
// Each copy is then started again as the next run would find it, and its
// site saved.
#include "CellTyping.h"
#include "MainRig.h"
#include "features/DayNightForm.h"
#include "platform/FaultPoint.h"
#include "shell/SiteFiles.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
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

// What a site database holds: its mark, its model and version (a converted
// site differs from its file), and a digest of every row of every table (an
// edit made in a form changes no mark).
QString contentOf(const QString& path) {
    try {
        auto db = Database::open(path, Database::Mode::ReadOnly);
        QCryptographicHash digest(QCryptographicHash::Sha1);
        for (const QString& table : db->tables()) {
            QStringList rows;
            for (const QVariantList& row : db->query(QStringLiteral("SELECT * FROM %1").arg(Database::quoted(table))).rows) {
                QStringList values;
                for (const QVariant& v : row) values << (v.isNull() ? QStringLiteral("\\N") : v.toString());
                rows << values.join(QChar(0x1f));
            }
            rows.sort();  // a compacted copy may number its rows anew
            digest.addData((table + QChar(0x1e) + rows.join(QChar(0x1e))).toUtf8());
        }
        return markOf(path) + QLatin1Char(' ') +
               db->scalar(QStringLiteral("SELECT RZISYS || '.' || RZIVER FROM RZInfo")).toString() + QLatin1Char(' ') +
               QString::fromLatin1(digest.result().toHex().left(12));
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

// The content of a database of the data folder as a stop left it, read
// from a copy of the file and its log; null when it is not there.
QString contentIn(const Files& data, const QString& name) {
    if (!data.count(name)) return {};
    QTemporaryDir scratch;
    Files copy;
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        if (data.count(name + suffix)) copy[name + suffix] = data.at(name + suffix);
    putFiles(scratch.path(), copy);
    return contentOf(QDir(scratch.path()).filePath(name));
}

// The working copy's own mark of unsaved edits as a stop left it; false
// when there is no working copy.
bool markedIn(const Files& data) {
    if (!data.count(files::WorkingCopy)) return false;
    QTemporaryDir scratch;
    Files copy;
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        if (data.count(files::WorkingCopy + suffix)) copy[files::WorkingCopy + suffix] = data.at(files::WorkingCopy + suffix);
    putFiles(scratch.path(), copy);
    return Database::editMarkOf(QDir(scratch.path()).filePath(files::WorkingCopy)).value_or(false);
}

// The settings of a stop as an older file, or one that could not be
// written, would say them: nothing unsaved, and no save in progress.
Files withSettingsSayingSaved(Files data) {
    if (!data.count(files::Settings)) return data;
    QTemporaryDir scratch;
    putFiles(scratch.path(), {{files::Settings, data.at(files::Settings)}});
    {
        Settings older(QDir(scratch.path()).filePath(files::Settings));
        older.saveAll(QStringLiteral("General"), {{QStringLiteral("DBDataEdited"), QStringLiteral("False")},
                                                  {QStringLiteral("ReplacedFile"), QString()},
                                                  {QStringLiteral("ReplacementDigest"), QString()},
                                                  {QStringLiteral("EditedOnceReplaced"), QString()}});
    }
    data[files::Settings] = filesIn(scratch.path()).at(files::Settings);
    return data;
}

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

    // The job runs on site A, saved with mark "A" and edited to "A*" since
    // (but for the jobs on a saved site); site B is another file, marked
    // "B". Whatever the point, the next start
    // - reopens the working copy, saying it holds unsaved changes, whenever
    //   it holds edits no site file has (and the user did not give up), and
    //   its settings then say so, and otherwise none; a copy holding what a
    //   site file holds comes back only from a stop after the flag was set
    //   and before the change it announced was stored, or while the copy
    //   still carried its own mark of edits a save had just put in the
    //   file, and a new site that nobody changed never;
    // - finds that mark on every copy that holds edits no site file has, so
    //   that settings saying "False" (an older file, or one that could not
    //   be written) bring such a copy back all the same;
    // - names the file that holds the edits once a save has put them there;
    // - leaves nothing of the program's beside the user's files;
    // and its Save writes what came back, and no site file with another
    // site's content, or the edits into a file the user did not ask to hold
    // them: every site file keeps what was saved in it.
    void stopAtEveryStep_data() {
        QTest::addColumn<QString>("job");
        QTest::addColumn<QStringList>("allowedInA");  // marks A and B may hold after the job
        QTest::addColumn<QStringList>("allowedInB");
        QTest::addColumn<QString>("target");  // the file a save is to put the edits in
        QTest::addColumn<bool>("givesUp");    // the user gives up A's edits at the job's question
        const QStringList a{"A", "A*"}, onlyA{"A"}, onlyB{"B"};
        QTest::newRow("Open, A's edits not saved") << "open" << a << onlyB << "" << true;
        QTest::newRow("Open, A saved first") << "open saving" << a << onlyB << "" << false;
        QTest::newRow("New") << "new" << a << onlyB << "" << true;
        QTest::newRow("Save") << "save" << a << onlyB << "A.Vdb" << false;
        QTest::newRow("Save As another name") << "save as" << onlyA << onlyB << "C.Vdb" << false;
        QTest::newRow("Save As over B") << "save as B" << onlyA << QStringList{"B", "A*"} << "B.Vdb" << false;
        QTest::newRow("conversion") << "convert" << a << onlyB << "" << false;
        QTest::newRow("conversion of a saved site") << "convert saved" << a << onlyB << "" << false;
        QTest::newRow("whole-site read") << "read" << a << onlyB << "" << true;
        QTest::newRow("Exit, A's edits not saved") << "exit" << a << onlyB << "" << true;
        QTest::newRow("form OK on a saved site") << "form OK" << onlyA << onlyB << "" << false;
        QTest::newRow("feature form OK on a saved site") << "feature form OK" << onlyA << onlyB << "" << false;
    }
    void stopAtEveryStep() {
        QFETCH(QString, job);
        QFETCH(QStringList, allowedInA);
        QFETCH(QStringList, allowedInB);
        QFETCH(QString, target);
        QFETCH(bool, givesUp);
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
        const bool onSaved = job == "convert saved" || job.endsWith("form OK");
        if (!onSaved) mark(rig->s(), "A*");
        QCOMPARE(rig->s().siteDBEdited, !onSaved);
        QCOMPARE(rig->s().settings.get("General", "DBDataEdited"), QString(onSaved ? "False" : "True"));
        if (job == "read") QVERIFY(rig->connect());
        prompts.shown.clear();

        std::vector<Snapshot> snapshots;
        const auto snap = [&](const QString& where) {
            Snapshot now{where, filesIn(data), filesIn(sites->path())};
            // A step that changed nothing on disk (a file already gone) is the step before it.
            if (snapshots.empty() || snapshots.back().data != now.data || snapshots.back().sites != now.sites)
                snapshots.push_back(std::move(now));
        };
        fault::setHook(snap);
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
        } else if (job == "convert" || job == "convert saved") {
            prompts.answer(Answer::Yes);  // convert the site that has a file
            QVERIFY(w.dbVerUpdateForBatch(2, 3, true));
            QVERIFY(rig->s().siteDBEdited);
        } else if (job == "read") {
            prompts.answers = {Answer::Yes, Answer::No};  // read, and do not save A's edits
            w.loadAllFormsKELBtoPC();
            QVERIFY2(rig->s().transfer.ok, qPrintable(prompts.shown.value(prompts.shown.size() - 1).message.text));
        } else if (job == "exit") {
            prompts.answer(Answer::No);
            w.show();
            w.menuItem("mnuExit")->trigger();
            QVERIFY(w.exitAccepted());
        } else if (job == "form OK") {
            // Extension Data 1: a name typed, Enter, OK.
            w.show();
            forms::TemplateAWindow* form = test::loadTemplateA(w, "Extn1Primary");
            QVERIFY(form);
            const QModelIndex name = form->view()->model()->index(0, form->grid().columnOf("EXTNAM"));
            QLineEdit* editor = test::typeLeavingEditorOpen(form->view(), name, "ZQX");
            QVERIFY(editor);
            QTest::keyClick(editor, Qt::Key_Return);
            QTest::mouseClick(form->button(forms::TemplateAWindow::OK), Qt::LeftButton);
            QCOMPARE(rig->s().siteDB->scalar("SELECT EXTNAM FROM Extensions ORDER BY EXTJCK_PKF LIMIT 1").toString(),
                     QString("ZQX"));
        } else if (job == "feature form OK") {
            // Day/Night: the other mode clicked, OK.
            w.show();
            w.loadForms("DNSettings");
            auto* form = qobject_cast<features::DayNightWindow*>(w.mdiArea()->currentSubWindow()->widget());
            QVERIFY(form);
            const int mode = rig->s().siteDB->scalar("SELECT DNMDNM FROM DNMODE").toInt();
            QTest::mouseClick(form->modeButton(1 - mode), Qt::LeftButton);
            QTest::mouseClick(form->button(features::FeatureWindow::OK), Qt::LeftButton);
            QCOMPARE(rig->s().siteDB->scalar("SELECT DNMDNM FROM DNMODE").toInt(), 1 - mode);
        }
        fault::setHook({});
        if (job.startsWith("open") || job.startsWith("save")) QVERIFY(rig->s().saveSucceeded);
        snap(QStringLiteral("after the job"));  // a stop at any later moment
        rig->win.reset();
        rig->s().siteDB.reset();

        if (job.endsWith("form OK")) {
            // The flag is set before the edit reaches the working copy.
            const auto at = [&](const QString& where) {
                return std::find_if(snapshots.begin(), snapshots.end(), [&](const Snapshot& s) { return s.where == where; });
            };
            QVERIFY(at("setting DBDataEdited") < at("committed WXA_Temp.dat"));
            QVERIFY(at("committed WXA_Temp.dat") != snapshots.end());
        }
        // A new site as the template makes it, which no start brings back.
        const QString blank = contentOf(test::TestEnv::builtProgramDir() + "/" + files::Template);

        // What each site file may hold: what was saved in it, or the edits
        // of the site that came from it.
        const std::map<QString, QStringList> allowed{
            {"A.Vdb", allowedInA}, {"B.Vdb", allowedInB}, {"C.Vdb", {"A*"}}, {"Rescue.Vdb", {}}};
        for (const Snapshot& snap : snapshots) {
            const QByteArray where = snap.where.toUtf8();
            // The next run, in a data folder of its own (this one's is locked).
            test::TestEnv env;
            putFiles(env.dataDir.path(), snap.data);
            putFiles(sites->path(), snap.sites);
            // What the site files and the working copy held at the stop.
            std::map<QString, QString> saved;
            for (const auto& [file, bytes] : snap.sites)
                if (file.endsWith(".Vdb")) saved[file] = contentOf(site(file));
            const QString work = contentIn(snap.data, files::WorkingCopy);
            const auto inAFile = [&](const QString& content) {
                return std::any_of(saved.begin(), saved.end(), [&](const auto& f) { return f.second == content; });
            };
            // Edits no file has: not a new site or one read from the PBX,
            // and not what the user gave up.
            const bool unsaved = !work.isNull() && !work.startsWith(' ') && !inAFile(work) &&
                                 !(givesUp && work.startsWith("A* "));
            // The copy's own mark says what the settings may fail to say.
            const bool marked = markedIn(snap.data);
            QVERIFY2(!unsaved || marked, qPrintable(snap.where + ": " + work + " unmarked"));

            auto& prompts = env.prompts;
            shell::App app(env.paths(), prompts, env.clock);
            auto next = test::startedMainWindow(app);
            QVERIFY2(next, where.constData());
            core::Session& s = app.session;
            const QString name = s.settings.get("General", "CurrentSiteName");
            // The flag says what the start found, and the story told is true.
            QCOMPARE(s.siteDBEdited, s.siteDBOpen);
            QVERIFY2(s.settings.get("General", "DBDataEdited") == (s.siteDBOpen ? "True" : "False"), where.constData());
            QCOMPARE(prompts.wasShown(2611), s.siteDBOpen);
            if (s.siteDBOpen) {
                // What a site file holds comes back only from a stop between
                // the flag and the change it announced: harmless.
                const bool flagAhead = snap.where == "setting DBDataEdited";
                const QString reopened = contentOf(s.siteDB->path());
                QVERIFY2(reopened != blank && (flagAhead || marked || !inAFile(reopened)),
                         qPrintable(snap.where + ": " + reopened));
                QVERIFY2(prompts.wasShown(2612) || prompts.wasShown(3954), where.constData());
            } else {
                QVERIFY2(!unsaved, qPrintable(snap.where + ": " + work + " lost"));
            }
            // Once the edits are in the file a save was writing, that file is the site's.
            if (!target.isEmpty() && saved.count(target) && saved.at(target) == work) {
                QCOMPARE(name, target);
                QCOMPARE(QDir(s.settings.get("General", "CurrentSitePath")), QDir(sites->path()));
            }
            if (s.siteDBOpen && s.siteState == 4) {
                // A copy under a file's name came from that file, or is to go to it.
                QVERIFY2(allowed.count(name) && allowed.at(name).contains(markOf(s.siteDB->path())), where.constData());
                QCOMPARE(QDir(s.sitePath), QDir(sites->path()));
            }
            // A site set aside by the read comes back, edits and all; the
            // settings that named its file go with it.
            if (snap.data.count("WXA_Kept.dat")) {
                QVERIFY2(s.siteDBOpen && markOf(s.siteDB->path()) == "A*", where.constData());
                QCOMPARE(name, QString("A.Vdb"));
                QVERIFY(prompts.wasShown(3954));
            }
            for (const char* key : {"KeptSiteName", "KeptSitePath"})
                QVERIFY2(!s.settings.contains("General", key), qPrintable(snap.where + ": " + key));
            // Nothing but the user's site files beside them.
            for (const auto& [file, bytes] : filesIn(sites->path()))
                QVERIFY2(file.endsWith(".Vdb"), qPrintable(snap.where + ": " + file));
            if (s.siteDBOpen) {
                prompts.choose(site("Rescue.Vdb"));  // a site without a file asks for one
                next->fileSave();
                QVERIFY2(s.saveSucceeded, where.constData());
                // The copy that came back is what the save wrote (a site set
                // aside by a read comes back in its place).
                const QString file = QDir(s.settings.get("General", "CurrentSitePath"))
                                         .filePath(s.settings.get("General", "CurrentSiteName"));
                if (!snap.data.count("WXA_Kept.dat"))
                    QVERIFY2(contentOf(file) == work, qPrintable(snap.where + ": " + file + " holds " + contentOf(file)));
            }
            for (const auto& [file, bytes] : filesIn(sites->path())) {
                // Nothing of an interrupted save is left beside the file just saved.
                QVERIFY2(file.endsWith(".Vdb"), qPrintable(snap.where + ": " + file));
                QVERIFY2(allowed.count(file), qPrintable(file));
                if (file != "Rescue.Vdb")
                    QVERIFY2(allowed.at(file).contains(markOf(site(file))), qPrintable(snap.where + ": " + file + " holds " + markOf(site(file))));
            }
            // Nothing saved is lost.
            QVERIFY2(QFile::exists(site("A.Vdb")) && QFile::exists(site("B.Vdb")), where.constData());
            next.reset();
            if (unsaved) {
                // Started with settings that say nothing is unsaved, the
                // copy with edits comes back all the same.
                test::TestEnv older;
                putFiles(older.dataDir.path(), withSettingsSayingSaved(snap.data));
                putFiles(sites->path(), snap.sites);
                shell::App olderApp(older.paths(), older.prompts, older.clock);
                auto again = test::startedMainWindow(olderApp);
                QVERIFY2(again && olderApp.session.siteDBOpen, where.constData());
                QVERIFY2(contentOf(olderApp.session.siteDB->path()) == work, where.constData());
                QVERIFY2(older.prompts.wasShown(2612), where.constData());
                QCOMPARE(olderApp.session.settings.get("General", "DBDataEdited"), QString("True"));
            }
        }
        QVERIFY2(snapshots.size() >= 2, qPrintable(QString::number(snapshots.size())));
    }

    // The site set aside while a whole-site read replaces it goes once the
    // read is over, whether it completed or the site came back, and so do
    // the settings that name its file: none is left for Exit to leave.
    void theKeptSiteGoesWithItsSettings_data() {
        QTest::addColumn<bool>("completes");
        QTest::newRow("the read completes") << true;
        QTest::newRow("a table fails, the site comes back") << false;
    }
    void theKeptSiteGoesWithItsSettings() {
        QFETCH(bool, completes);
        QTemporaryDir shipped;
        QString templ;
        if (!completes) {
            // A column no field stands for: the table pass fails once the fresh copy is in.
            templ = QDir(shipped.path()).filePath(files::Template);
            QVERIFY(QFile::copy(test::TestEnv::builtProgramDir() + "/" + files::Template, templ));
            QFile::setPermissions(templ, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            Database::open(templ, Database::Mode::ReadWrite)->exec("ALTER TABLE COLines ADD COLUMN Unknown TEXT");
        }
        rig = std::make_unique<test::MainRig>(test::pbxConfig(pbxsim::Model::Master, false),
                                              test::LinkRig::imageOf({0, 2, 4}, pbxsim::Model::Master, 1), templ);
        QVERIFY(rig->win);
        shell::MainWindow& w = *rig->win;
        auto& prompts = rig->env.prompts;
        const QString data = rig->env.dataDir.path();
        const auto keptNamed = [&] {
            Settings onDisk(QDir(data).filePath(files::Settings));
            return onDisk.contains("General", "KeptSiteName") || onDisk.contains("General", "KeptSitePath");
        };
        w.fileNew();
        mark(rig->s(), "A");
        prompts.choose(site("A.Vdb"));
        w.fileSaveAs();
        mark(rig->s(), "A*");
        QVERIFY(rig->connect());
        bool setAside = false;
        fault::setHook([&](const QString& where) {
            if (where == "renamed to WXA_Kept.dat") setAside = keptNamed();
        });
        prompts.answers = {Answer::Yes, Answer::No};  // read, and do not save A's edits
        w.loadAllFormsKELBtoPC();
        fault::setHook({});
        QVERIFY(setAside);  // named while it was there
        QCOMPARE(rig->s().transfer.ok, completes);
        QCOMPARE(markOf(rig->s().siteDB->path()), completes ? QString() : QString("A*"));
        QVERIFY(!QFile::exists(QDir(data).filePath("WXA_Kept.dat")));
        QVERIFY(!keptNamed());

        prompts.answer(Answer::No);  // Exit: do not save
        w.show();
        w.menuItem("mnuExit")->trigger();
        QVERIFY(w.exitAccepted());
        QVERIFY(!keptNamed());
    }
};

QTEST_MAIN(TestCrashPoints)
#include "tst_crashpoints.moc"
