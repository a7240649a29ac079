// The whole-site items of the main window ("System Data Save" and "System
// Data Load") against the pbxsim program on a pseudo-terminal: the program
// on its serial port, real bytes through the terminal. The PBX's memory is
// read back over the link; the order of the blocks is what pbxsim prints
// of every frame it takes.
#include "LinkRig.h"
#include "PbxSite.h"
#include "ShellFixtures.h"
#include "shell/WholeSiteRule.h"
#include "blocks/BlockImages.h"
#include "blocks/BlockReadWrite.h"
#include "blocks/BlockRows.h"
#include "blocks/RomVersions.h"
#include "online/ConnectionPanel.h"
#include "online/ProgressWindow.h"
#include "WindowShot.h"
#include "shell/OverviewWindow.h"
#include "shell/StatusText.h"

#include <QAction>
#include <QEventLoop>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <iterator>
#include <map>
#include <set>

using namespace wxa;
using shell::App;
using shell::MainWindow;

Q_DECLARE_METATYPE(core::Identity)

namespace {

const QString Pbxsim = QStringLiteral(PBXSIM_PATH);

void spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// One frame the PBX took: command 0 writes, 1 reads; the block is the
// first byte of its body.
struct Frame {
    int command = 0;
    int block = 0;
};

}  // namespace

class TestSiteTransferMenu : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnv> env;
    SystemClock clock;
    std::unique_ptr<QProcess> pbxsim;
    std::unique_ptr<App> app;
    std::unique_ptr<MainWindow> w;
    QByteArray frameLog;
    QList<QList<int>> loginShown;  // the boxes of the log-in
    std::unique_ptr<QTemporaryDir> sites;

    core::Session& s() { return app->session; }
    bool enabled(const char* item) { return w->menuItem(QLatin1String(item))->isEnabled(); }
    // A menu item chosen as the user chooses it: only when it is enabled.
    void trigger(const char* item) {
        QVERIFY2(enabled(item), item);
        w->menuItem(QLatin1String(item))->trigger();
    }
    QList<QList<int>> shown() { return env->prompts.shownIds(); }
    bool wasShown(int id) { return env->prompts.wasShown(id); }

    // pbxsim with the options, the program's port on its terminal, the main
    // window started and connected.
    void start(const QStringList& options, bool alteredTemplate = false) {
        env = std::make_unique<test::TestEnv>();
        if (alteredTemplate) {
            // A column no field stands for: the table pass over COLines
            // fails after the tables before it are filled.
            env->copyProgramFiles();
            Database::open(env->paths().program(files::Template), Database::Mode::ReadWrite)
                ->exec(QStringLiteral("ALTER TABLE COLines ADD COLUMN Unknown TEXT"));
        }
        pbxsim = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PBXSIM_PASSWORD"), QString::fromLatin1(test::Password));
        pbxsim->setProcessEnvironment(environment);
        pbxsim->start(Pbxsim, QStringList{QStringLiteral("--verbose")} + options);
        if (!pbxsim->waitForStarted() || !pbxsim->waitForReadyRead(10000)) qFatal("pbxsim did not start");
        const QString path = QString::fromLocal8Bit(pbxsim->readLine()).trimmed();

        app = std::make_unique<App>(env->paths(), env->prompts, clock);
        app->link.pauses = {0, 0, 0, 0, 0, 0, 0};
        s().settings.save(QStringLiteral("Communication"), QStringLiteral("PortDevice1"), path);
        s().settings.save(QStringLiteral("Communication"), QStringLiteral("ComPort"), QStringLiteral("1"));
        w = test::startedMainWindow(*app);
        QVERIFY(w);
        w->openConnectionPanel();
        w->connectionPanel()->passwordBox()->setText(QString::fromLatin1(test::Password));
        w->connectionPanel()->connectButton()->click();
        QVERIFY(s().onLine);
        frames();  // those of the log-in
        loginShown = shown();
        env->prompts.shown.clear();
    }

    // The open site saved to a site file of its own, as the dealer keeps it.
    void saveAs(const QString& name = QStringLiteral("shop.Vdb")) {
        if (!sites) sites = std::make_unique<QTemporaryDir>();
        env->prompts.choose(sites->filePath(name));
        w->fileSaveAs();
        QVERIFY(s().saveSucceeded);
    }

    // The frames pbxsim took since the last call.
    QList<Frame> frames() {
        // It prints them every 100 ms: read until it has been quiet a while.
        for (int quiet = 0, rounds = 0; quiet < 3 && rounds < 40; ++rounds) {
            spin(150);
            const QByteArray more = pbxsim->readAllStandardError();
            quiet = more.isEmpty() ? quiet + 1 : 0;
            frameLog += more;
        }
        QList<Frame> taken;
        qsizetype end = frameLog.lastIndexOf('\n');
        for (const QByteArray& line : frameLog.left(end + 1).split('\n')) {
            const QList<QByteArray> words = line.split(' ');
            if (words.size() < 3 || words[0] != "frame") continue;
            taken.append({words[1].toInt(), words[2].toInt(nullptr, 16)});
        }
        frameLog = frameLog.mid(end + 1);
        return taken;
    }

    // The PBX's memory as the block table addresses it, read over the link.
    std::map<int, QByteArray> memory() {
        std::map<int, QByteArray> m;
        for (int id = 1; id < core::BlockDefCount; ++id) {
            const int no = s().blockDefs.at(id).blockNo;
            if (no <= 0 || no >= 254) continue;
            QByteArray bytes;
            if (!app->link.getBlockDATA(id, bytes)) qFatal("block %d not read", no);
            m[id] = bytes;
        }
        frames();
        return m;
    }

    QString lineName(int line) {
        return s().siteDB->scalar(QStringLiteral("SELECT COLNAM FROM COLines WHERE COLNUM_PKF = ?"), {line}).toString();
    }
    // Every row of every table of the working copy.
    QString dump() {
        QString all;
        for (const QString& table : s().siteDB->tables())
            for (const QVariantList& row : s().siteDB->query(QStringLiteral("SELECT * FROM %1 ORDER BY _rowid_").arg(Database::quoted(table))).rows)
                for (const QVariant& v : row) all += v.toString() + QLatin1Char('|');
        return all;
    }
    // A new site, which the PBX then holds too, block by block as it
    // stands, the blocks stored whole with their defaults.
    void siteInPbx() {
        w->fileNew();
        QVERIFY(s().siteDBOpen);
        QVERIFY(test::programPbxWithSite(*app));
        frames();
        saveAs();
    }
    // That site with an edit of its own.
    void editedSite() {
        siteInPbx();
        s().siteDB->exec(QStringLiteral("UPDATE COLines SET COLNAM = 'Old' WHERE COLNUM_PKF = 1"));
        s().siteDBEdited = true;
        w->batchMode();  // the Batch states again: both whole-site items on
        QVERIFY(enabled("mnuLoadAllForms") && enabled("mnuLoadAllMorvalex"));
    }
    int blockOf(int entry) { return s().blockDefs.at(entry).blockNo; }
    // The block number of an entry of the PBX's block table, before connecting.
    static int blockNumberOf(int entry) {
        test::TestEnv e;
        auto session = e.session();
        auto meta = Database::open(session->paths.metadataPath(), Database::Mode::ReadOnly);
        session->blockDefs.loadBlockDef(*meta, {0, 2, 4});
        return session->blockDefs.at(entry).blockNo;
    }

    // The blocks whose memory differs, for a failure's message.
    static QString differing(const std::map<int, QByteArray>& before, const std::map<int, QByteArray>& after) {
        QStringList ids;
        for (const auto& [id, bytes] : before)
            if (!after.count(id) || after.at(id) != bytes) ids << QString::number(id);
        return QStringLiteral("entries ") + ids.join(QLatin1Char(' '));
    }
    QString lastText() { return env->prompts.shown.isEmpty() ? QString() : env->prompts.shown.last().message.text; }

private slots:
    void cleanup() {
        w.reset();
        app.reset();
        if (pbxsim) {
            pbxsim->kill();
            pbxsim->waitForFinished();
        }
        pbxsim.reset();
        sites.reset();
        env.reset();
    }

    // The site read into a fresh working copy and written back leaves the
    // PBX's memory as it was, byte for byte; 90 goes first and 207 last.
    void readAllThenWriteAll() {
        start({});
        editedSite();
        const auto before = memory();

        env->prompts.shown.clear();
        env->prompts.answers = {Answer::Yes, Answer::No};  // read the PBX; do not save the edited site
        w->loadAllFormsKELBtoPC();
        QVERIFY(s().transfer.ok);
        QCOMPARE(shown().first(), (QList<int>{2609, 2610}));
        QVERIFY(wasShown(2615));  // the save question of the new site
        QVERIFY(wasShown(2518));
        QVERIFY(lineName(1) != QLatin1String("Old"));
        QVERIFY(!s().siteDBEdited);
        QVERIFY(!enabled("mnuLoadAllMorvalex"));  // the site read has no file yet
        QVERIFY(w->isEnabled());
        saveAs(QStringLiteral("read.Vdb"));
        QVERIFY(enabled("mnuLoadAllMorvalex"));

        env->prompts.shown.clear();
        w->loadAllPCtoKELB();
        QVERIFY(s().transfer.ok);
        QCOMPARE(shown(), (QList<QList<int>>{{2606, 2607}, {2521, 2520}}));
        QList<int> written;
        for (const Frame& f : frames())
            if (f.command == 0 && (written.isEmpty() || written.last() != f.block)) written << f.block;
        QVERIFY(written.size() > 50);
        QCOMPARE(written.first(), blockOf(90));
        QCOMPARE(written.last(), blockOf(207));
        QCOMPARE(written.count(blockOf(90)), 1);
        QCOMPARE(written.count(blockOf(207)), 1);

        const auto after = memory();
        QCOMPARE(after.size(), before.size());
        for (const auto& [id, bytes] : before) QVERIFY2(after.at(id) == bytes, qPrintable(QStringLiteral("entry %1").arg(id)));
        QVERIFY(w->isEnabled());
    }

    // pbxsim as it starts, its memory drawn from a seed (its own default
    // too): System Data Save reads it into a new site, at any hour, and
    // System Data Load gives it back unit for unit.
    void seededSaveAndLoad_data() {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("7741M, default options") << QStringList{};
        QTest::newRow("593, default options") << QStringList{"--model", "593"};
        QTest::newRow("7741MS, country 3, version 2") << QStringList{"--model", "7741MS", "--country", "3", "--version", "2", "--rom",
                                                                     "741DB", "--selector", "3", "--seed", "23"};
        QTest::newRow("593, country 1, version 3, normal framing")
            << QStringList{"--model", "593", "--country", "1", "--version", "3", "--rom", "593BD", "--framing", "normal", "--seed", "24"};
        QTest::newRow("7741S, country 5, version 1") << QStringList{"--model", "7741S", "--country", "5", "--version", "1", "--rom",
                                                                   "741CB", "--seed", "25"};
        // More seeds by hand (WXA_SEEDS=n): each model again from seeds of its own.
        for (int n = 1; n < qEnvironmentVariableIntValue("WXA_SEEDS"); ++n)
            for (const char* model : {"593", "7741M", "7741MS", "7741S"})
                QTest::addRow("%s, seed %d", model, 100 + n) << QStringList{"--model", model, "--seed", QString::number(100 + n)};
    }
    void seededSaveAndLoad() {
        QFETCH(QStringList, options);
        start(options);
        const auto before = memory();

        w->loadAllFormsKELBtoPC();
        QVERIFY2(s().transfer.ok, qPrintable(lastText()));
        QVERIFY(wasShown(2518));
        QVERIFY(!wasShown(2911));  // no number or jack twice
        QVERIFY(!wasShown(3902));  // every stored block text exact
        saveAs();
        env->prompts.shown.clear();
        env->prompts.answers = {Answer::Yes};
        w->loadAllPCtoKELB();
        QVERIFY2(s().transfer.ok, qPrintable(lastText()));
        QCOMPARE(shown(), (QList<QList<int>>{{2606, 2607}, {2521, 2520}}));

        const auto after = memory();
        QVERIFY2(after == before, qPrintable(differing(before, after)));
    }

    // A newcomer's way: a site saved for the large model, its keys and
    // one-touch numbers edited, written into a 593 after converting it by
    // the job's own question; the site read back shows the keys, and the
    // converted site counts as edited.
    void savedSiteConvertedAndWritten() {
        start({QStringLiteral("--model"), QStringLiteral("593"), QStringLiteral("--seed"), QStringLiteral("5")});
        QTemporaryDir sites;
        const QString file = sites.filePath(QStringLiteral("shop.Vdb"));
        w->fileNew();
        const QStringList keys{"025551234", "00031", "0217", "19301", "99"};
        for (int k = 0; k < keys.size(); ++k)
            s().siteDB->exec(QStringLiteral("UPDATE ExtnsDigital SET EXDBUTC%1_ = ? WHERE EXDJCK = '01-1'").arg(k + 1, 2, 10, QLatin1Char('0')),
                             {keys[k]});
        s().markSiteEdited();
        env->prompts.choose(file);
        w->fileSaveAs();
        QVERIFY(!s().siteDBEdited);
        QCOMPARE(s().site.system, 2);
        env->prompts.shown.clear();

        env->prompts.answers = {Answer::Yes, Answer::Yes};  // write it; convert it
        w->loadAllPCtoKELB();
        QVERIFY2(s().transfer.ok, qPrintable(lastText()));
        QVERIFY(wasShown(2886));
        QCOMPARE(s().site.system, 1);
        QVERIFY(s().siteDBEdited);  // Exit offers to save the converted site

        env->prompts.answers = {Answer::Yes, Answer::No};  // read the PBX; do not save the edited site
        w->loadAllFormsKELBtoPC();
        QVERIFY2(s().transfer.ok, qPrintable(lastText()));
        QStringList read;
        for (int k = 0; k < keys.size(); ++k)
            read << s().siteDB->scalar(QStringLiteral("SELECT EXDBUTC%1_ FROM ExtnsDigital WHERE EXDJCK = '01-1'").arg(k + 1, 2, 10, QLatin1Char('0')))
                        .toString();
        QCOMPARE(read, keys);
    }

    // The write reads the blocks it needs the PBX's contents of before it
    // writes any block.
    void readBeforeWriteBlocksFirst() {
        start({});
        siteInPbx();
        w->loadAllPCtoKELB();
        QVERIFY(s().transfer.ok);
        const QList<Frame> taken = frames();
        const auto firstWrite = std::find_if(taken.begin(), taken.end(), [](const Frame& f) { return f.command == 0; });
        QVERIFY(firstWrite != taken.end());
        std::set<int> readFirst, needed;
        for (auto f = taken.begin(); f != firstWrite; ++f)
            if (f->command == 1) readFirst.insert(f->block);
        for (int id = 0; id < core::BlockDefCount; ++id)
            if (blockOf(id) > 0 && s().blockDefs.at(id).readBeforeWrite) needed.insert(blockOf(id));
        QVERIFY(!needed.empty());
        // The one-touch stores come with the key blocks that need them.
        std::set<int> companions;
        std::set_difference(readFirst.begin(), readFirst.end(), needed.begin(), needed.end(), std::inserter(companions, companions.end()));
        QVERIFY(std::includes(readFirst.begin(), readFirst.end(), needed.begin(), needed.end()));
        QVERIFY(std::all_of(companions.begin(), companions.end(), [&](int no) { return no == blockOf(195) || no == blockOf(207); }));
    }

    // A block the PBX refuses or garbles ends the read with a report naming
    // it; the site found stays open as it was, edits and all, and can still
    // be written.
    void failedReadKeepsTheSite_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("refused") << "";
        QTest::newRow("garbled") << ":garble";
    }
    void failedReadKeepsTheSite() {
        QFETCH(QString, fault);
        const int failing = blockNumberOf(49);
        start({QStringLiteral("--fail-read"), QString::number(failing) + fault});
        editedSite();
        const QString site = dump();
        env->prompts.shown.clear();
        w->loadAllFormsKELBtoPC();

        QVERIFY(!s().transfer.ok);
        QVERIFY(!wasShown(2615));  // no new site was begun
        const Message& report = env->prompts.shown.last().message;
        QCOMPARE(report.textIds.first(), 3900);
        QVERIFY2(report.text.contains(QStringLiteral(" %1 (").arg(failing)), qPrintable(report.text));
        QCOMPARE(lineName(1), QString("Old"));
        QCOMPARE(dump(), site);
        QVERIFY(s().siteDBOpen && s().siteDBEdited);
        QVERIFY(enabled("mnuLoadAllMorvalex"));
        QVERIFY(enabled("mnuLoadAllForms"));
        QVERIFY(w->isEnabled());
    }

    // A table that fails once the fresh copy is in: the site found comes
    // back whole (or none is open, as before), not a copy filled up to that
    // table.
    void failedTableBringsTheSiteBack_data() {
        QTest::addColumn<bool>("siteOpen");
        QTest::newRow("edited site open") << true;
        QTest::newRow("no site open") << false;
    }
    void failedTableBringsTheSiteBack() {
        QFETCH(bool, siteOpen);
        start({}, true);
        if (siteOpen) {
            editedSite();
        } else {
            siteInPbx();
            w->interactiveMode();
            w->batchMode();  // the working copy is closed
        }
        const QString site = siteOpen ? dump() : QString();
        const QString caption = w->windowTitle();
        const QString status = w->statusPanelText(1);
        const int state = s().siteState;
        env->prompts.shown.clear();
        env->prompts.answers = {Answer::Yes, Answer::No};
        w->loadAllFormsKELBtoPC();
        QCOMPARE(w->statusPanelText(1), status);

        QVERIFY(!s().transfer.ok);
        QCOMPARE(wasShown(2615), siteOpen);  // the edited site's save question: the new site was begun
        QCOMPARE(s().siteDBOpen, siteOpen);
        QCOMPARE(s().siteDB != nullptr, siteOpen);
        if (siteOpen) {
            QCOMPARE(lineName(1), QString("Old"));
            QCOMPARE(dump(), site);
            QVERIFY(s().siteDBEdited);
        }
        QCOMPARE(s().siteState, state);
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(enabled("mnuLoadAllMorvalex"), siteOpen);
        QVERIFY(enabled("mnuLoadAllForms"));
        QVERIFY(w->isEnabled());
        // Nothing of it is left beside the working copy and, while it is
        // open, its log.
        const QString copy = files::WorkingCopy;
        const QStringList open{copy, copy + "-shm", copy + "-wal"};
        QCOMPARE(QDir(env->dataDir.path()).entryList({QStringLiteral("*.dat*")}, QDir::Files), siteOpen ? open : QStringList{});
    }

    // A site read with none open before is an unnamed working copy, written
    // back once it is saved to a file, in Batch mode again too; off line it
    // cannot be.
    void readIntoNoSite() {
        start({});
        siteInPbx();
        w->interactiveMode();
        w->batchMode();  // the working copy is closed
        QVERIFY(!s().siteDBOpen);
        QVERIFY(!enabled("mnuLoadAllMorvalex"));
        w->loadAllFormsKELBtoPC();
        QVERIFY(s().transfer.ok);
        QVERIFY(s().siteDBOpen);
        QCOMPARE(s().siteState, 3);
        QVERIFY(!enabled("mnuLoadAllMorvalex"));
        saveAs(QStringLiteral("read.Vdb"));
        QVERIFY(enabled("mnuLoadAllMorvalex"));
        w->batchMode();
        QVERIFY(enabled("mnuLoadAllMorvalex"));
        w->disconnectClicked();
        QVERIFY(!enabled("mnuLoadAllMorvalex"));
    }

    // The site read has no file yet: the caption calls it untitled, whether a
    // site was open before (the read makes a new one first) or none.
    void readSiteIsUntitled_data() {
        QTest::addColumn<bool>("siteOpen");
        QTest::newRow("a site open") << true;
        QTest::newRow("no site open") << false;
    }
    void readSiteIsUntitled() {
        QFETCH(bool, siteOpen);
        start({});
        siteInPbx();
        if (!siteOpen) w->interactiveMode();
        w->batchMode();  // the Batch states again; leaving Interactive closes the working copy
        QCOMPARE(s().siteDBOpen, siteOpen);
        const QString untitled = s().text(2675) + s().text(2672);
        QVERIFY(w->windowTitle() != untitled);
        trigger("mnuLoadAllForms");
        if (QTest::currentTestFailed()) return;
        QVERIFY(s().transfer.ok);
        QCOMPARE(w->windowTitle(), untitled);
        QCOMPARE(s().siteState, 3);
        // and so it stays until it is saved to a file of its own
        saveAs(QStringLiteral("read.Vdb"));
        QCOMPARE(w->windowTitle(), s().text(2675) + s().text(2673) + QStringLiteral("read.Vdb"));
    }

    // Open forms refuse both items; No to a question changes nothing. The
    // main window is enabled on every way out.
    void refusedAndDeclined_data() {
        QTest::addColumn<bool>("read");
        QTest::addColumn<bool>("formOpen");
        QTest::addColumn<QList<int>>("box");
        QTest::newRow("read, form open") << true << true << QList<int>{2608};
        QTest::newRow("write, form open") << false << true << QList<int>{2605};
        QTest::newRow("read declined") << true << false << QList<int>{2609, 2610};
        QTest::newRow("write declined") << false << false << QList<int>{2606, 2607};
    }
    void refusedAndDeclined() {
        QFETCH(bool, read);
        QFETCH(bool, formOpen);
        QFETCH(QList<int>, box);
        start({});
        editedSite();
        if (formOpen) QVERIFY(test::loadTemplateA(*w, QStringLiteral("Extn1Primary")));
        const QString site = dump();
        env->prompts.shown.clear();
        env->prompts.answers = {Answer::No};
        read ? w->loadAllFormsKELBtoPC() : w->loadAllPCtoKELB();

        QCOMPARE(shown().size(), 1);
        QVERIFY(shown().first().contains(box.last()));
        if (box.size() > 1) QCOMPARE(shown().first().first(), box.first());
        QVERIFY(frames().isEmpty());
        QCOMPARE(dump(), site);
        QVERIFY(s().siteDBEdited);
        QVERIFY(w->isEnabled());
    }

    // The one rule of the write item: a site open with a file of its own.
    void writeRule_data() {
        QTest::addColumn<bool>("onLine");
        QTest::addColumn<bool>("interactive");
        QTest::addColumn<bool>("siteOpen");
        QTest::addColumn<QString>("siteName");
        QTest::addColumn<bool>("allowed");
        const QString file = QStringLiteral("Shop.Vdb");
        QTest::newRow("on line, Batch, site file open") << true << false << true << file << true;
        QTest::newRow("off line") << false << false << true << file << false;
        QTest::newRow("Interactive mode") << true << true << true << file << false;
        QTest::newRow("no site open") << true << false << false << file << false;
        QTest::newRow("new site, no file") << true << false << true << files::WorkingCopy << false;
        QTest::newRow("no site name") << true << false << true << QString() << false;
    }
    void writeRule() {
        QFETCH(bool, onLine);
        QFETCH(bool, interactive);
        QFETCH(bool, siteOpen);
        QFETCH(QString, siteName);
        test::TestEnv e;
        auto session = e.session();
        session->onLine = onLine;
        session->interactiveMode = interactive;
        if (siteOpen) {
            session->siteDB = Database::open(test::TestEnv::builtProgramDir() + QLatin1Char('/') + files::Template, Database::Mode::ReadOnly);
            session->siteDBOpen = true;
        }
        // A file name in the settings does not make a site open.
        session->settings.save(QStringLiteral("General"), QStringLiteral("CurrentSiteName"), siteName);
        QTEST(shell::writeAllAllowed(*session), "allowed");
    }

    // A new site is no site for the PBX until it is saved: the write item
    // stays off, and the command itself refuses before its question.
    void newSiteSavedBeforeWritten() {
        start({});
        w->fileNew();
        QVERIFY(s().siteDBOpen);
        QVERIFY(!enabled("mnuLoadAllMorvalex"));
        w->loadAllPCtoKELB();
        QCOMPARE(shown(), (QList<QList<int>>{{2606, 3979}}));
        QVERIFY(frames().isEmpty());
        QVERIFY(w->isEnabled());
        QVERIFY(!w->overviewWindow()->button(QStringLiteral("cmdPBX(1)"))->isEnabled());
        saveAs();
        QVERIFY(enabled("mnuLoadAllMorvalex"));
        QVERIFY(w->overviewWindow()->button(QStringLiteral("cmdPBX(1)"))->isEnabled());
    }

    // File > Interactive with a PBX of another country than the
    // installation's: the site is of the PBX's country, model and version,
    // and its forms read from the PBX.
    void interactiveTakesThePbxCountry() {
        start({"--model", "7741MS", "--country", "2", "--version", "3", "--rom", "741DC"});
        w->interactiveMode();
        QVERIFY(s().interactiveMode);
        QVERIFY(s().site == (core::Identity{2, 4, 3}));
        QVERIFY(test::loadTemplateA(*w, QStringLiteral("Extn1Primary")));
        QVERIFY(s().transfer.ok);
        QVERIFY2(env->prompts.shown.isEmpty(), qPrintable(lastText()));
        test::windowShot(*w, QStringLiteral("interactive-country-2"));
    }

    // A site of another country than the PBX's is neither written to it nor
    // read form by form: a stop box names both countries, and nothing is
    // converted or sent.
    void otherCountryRefused_data() {
        QTest::addColumn<int>("op");
        QTest::newRow("whole-site write") << int(core::TransferOpCode::OpWriteAll);
        QTest::newRow("form read") << int(core::TransferOpCode::OpReadForm);
        QTest::newRow("form write") << int(core::TransferOpCode::OpWriteForm);
    }
    void otherCountryRefused() {
        QFETCH(int, op);
        start({"--model", "7741MS", "--country", "2", "--version", "3", "--rom", "741DC"});
        w->fileNew();  // the installation's country, 0
        saveAs();
        const QString site = dump();
        const core::Identity identity = s().site;
        env->prompts.shown.clear();
        env->prompts.answers = {Answer::Yes, Answer::Yes};
        if (op == int(core::TransferOpCode::OpWriteAll))
            w->loadAllPCtoKELB();
        else
            QVERIFY(!app->transferJobs.run(core::TransferOpCode(op), nullptr));

        QCOMPARE(shown(), (QList<QList<int>>{{2910, 3976, 3977, 3978}}));
        QVERIFY(lastText().contains(s().text(2924)) && lastText().contains(s().text(2922)));
        QVERIFY(frames().isEmpty());
        QCOMPARE(dump(), site);
        QVERIFY(s().site == identity);
        QVERIFY(w->isEnabled());
    }

    // A PBX the log-in could not identify is not read: its country and
    // version are unknown. The site found stays as it was.
    void unidentifiedPbxNotRead() {
        start({"--rom", "741QQ", "--unlisted-rom"});
        QVERIFY(loginShown.contains(QList<int>{3984, 3982, 3983}));
        w->fileNew();
        s().siteDB->exec(QStringLiteral("UPDATE COLines SET COLNAM = 'Old' WHERE COLNUM_PKF = 1"));
        s().markSiteEdited();
        const QString site = dump();
        env->prompts.shown.clear();
        w->loadAllFormsKELBtoPC();
        QCOMPARE(shown(), (QList<QList<int>>{{3984, 3982, 3983}}));
        QVERIFY(frames().isEmpty());
        QCOMPARE(dump(), site);
        QVERIFY(s().siteDBEdited);
        QVERIFY(w->isEnabled());
    }

    // A PBX of every country, each of a model and version: System Data Save
    // makes a site of the PBX's own country, model and version (the status
    // bar says so), whatever the installation's; an edit saved and written
    // with System Data Load comes back at the next read, and nothing else
    // changes.
    void everyCountry_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<core::Identity>("identity");
        const auto row = [](const char* name, const char* model, int country, int version, const char* rom, int selector,
                            int system) {
            QTest::newRow(name) << QStringList{"--model", model, "--country", QString::number(country), "--version", QString::number(version),
                                               "--rom", rom, "--selector", QString::number(selector), "--seed", QString::number(40 + country)}
                                << core::Identity{country, system, version};
        };
        row("country 0, 7741MS, version 3", "7741MS", 0, 3, "741AC", 0, 4);
        row("country 1, 593, version 3", "593", 1, 3, "593BD", 0, 1);
        row("country 2, 7741MS, version 3", "7741MS", 2, 3, "741DC", 0, 4);
        row("country 2, 593, version 3", "593", 2, 3, "593DC", 0, 1);
        row("country 3, 593, version 2", "593", 3, 2, "593DB", 3, 1);
        row("country 4, 7741M, version 1", "7741M", 4, 1, "741CC", 1, 2);
        row("country 5, 7741S, version 2", "7741S", 5, 2, "741DB", 2, 3);
    }
    void everyCountry() {
        QFETCH(QStringList, options);
        QFETCH(core::Identity, identity);
        start(options);
        QVERIFY(!loginShown.contains(QList<int>{2910, 2908, 2909}));  // no site is open to differ from

        trigger("mnuLoadAllForms");
        QVERIFY2(s().transfer.ok, qPrintable(lastText()));
        QCOMPARE(shown(), (QList<QList<int>>{{2519, 2518}}));
        QVERIFY(s().site == identity);
        QCOMPARE(w->statusPanelText(1), shell::systemStatusText(s().lang, identity, blocks::getROMNumber(s(), identity, true)));

        s().siteDB->exec(QStringLiteral("UPDATE COLines SET COLNAM = 'Edited' WHERE COLNUM_PKF = 1"));
        s().markSiteEdited();
        const QString edited = dump();
        saveAs();
        env->prompts.shown.clear();
        env->prompts.answers = {Answer::Yes};
        trigger("mnuLoadAllMorvalex");
        QVERIFY2(s().transfer.ok, qPrintable(lastText()));
        QCOMPARE(shown(), (QList<QList<int>>{{2606, 2607}, {2521, 2520}}));

        w->batchMode();  // the Batch states again: the read item on
        trigger("mnuLoadAllForms");
        QVERIFY2(s().transfer.ok, qPrintable(lastText()));
        QCOMPARE(lineName(1), QStringLiteral("Edited"));
        QCOMPARE(dump(), edited);
        test::windowShot(*w, QStringLiteral("read-") + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
    }
};

QTEST_MAIN(TestSiteTransferMenu)
#include "tst_sitetransfermenu.moc"
