// The program on line from end to end: the connection panel with the stored
// port settings, Interactive mode, programming forms that read their blocks
// from the PBX when they open and write them back at OK, over a real
// pseudo-terminal; and what becomes of the user's edits when the PBX stops
// answering or the line goes in the middle of a transfer.
#include "LinkRig.h"
#include "PtyServer.h"
#include "ShellFixtures.h"
#include "blocks/BlockImages.h"
#include "blocks/BlockRows.h"
#include "forms/TemplateAForm.h"
#include "online/ConnectionPanel.h"
#include "platform/Clock.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace wxa;
using forms::TemplateAWindow;
using shell::App;
using shell::MainWindow;

namespace {

const core::Identity Shipped{0, 2, 4};  // the template's country, system and version
const QString OnLineCaption = QStringLiteral("     [ ON LINE  ]");

// The PBX's memory as a PBX programmed with the shipped template holds it:
// the template's rows put into their blocks and encoded, on a site of its
// own (a world apart from the program's), which also decodes what the PBX
// holds later.
struct ProgrammedPbx {
    test::TestEnv env;
    std::unique_ptr<core::Session> s = env.session();
    std::unique_ptr<blocks::BlockImages> images;

    ProgrammedPbx() {
        const QString copy = QDir(env.dataDir.path()).filePath(QStringLiteral("programmed.dat"));
        QFile::copy(s->paths.program(files::Template), copy);
        QFile(copy).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        s->metaDB = Database::open(s->paths.metadataPath(), Database::Mode::ReadOnly);
        s->lang.loadResources(*s->metaDB, s->log);
        s->site = s->pbx = Shipped;
        s->fieldDefs.initialise(*s->metaDB, Shipped, s->valueLists, s->lang, s->log, s->clock);
        s->lookups.loadParLayFormTag(*s->metaDB);
        s->blockDefs.loadBlockDef(*s->metaDB, Shipped);
        s->sysModel.country.initialiseForCountry(*s);
        s->siteDB = Database::open(copy, Database::Mode::ReadWrite);
        images = std::make_unique<blocks::BlockImages>(*s);
        for (const QString& t : blocks::blockTables(*s->siteDB)) {
            QStringList columns;
            for (const ColumnInfo& c : s->siteDB->columns(t)) columns << c.name;
            blocks::readWriteBlock(*s, blocks::RowMode::RowsToBlocks, t, columns);
        }
    }

    // Every block of the PBX (the identification has no bytes).
    pbxsim::PbxImage programmed() {
        pbxsim::PbxImage image = test::LinkRig::imageOf(Shipped, pbxsim::Model::Master);
        for (int id = 1; id < core::BlockDefCount; ++id) {
            const core::BlockDefEntry& e = s->blockDefs.at(id);
            if (e.blockNo <= 0 || id == 254 || id == 255) continue;
            const QByteArray bytes = images->encode(id, blocks::WriteJob::WholeSite);
            if (image.write(e.blockNo, e.dataItemNo, e.dataOffset, bytes) != pbxsim::PbxImage::Access::Done)
                qFatal("block %d does not fit the PBX's memory", e.blockNo);
        }
        return image;
    }

    // The values of a block as the PBX's memory holds them.
    QVector<QString> values(int id, const pbxsim::PbxImage& image) {
        const core::BlockDefEntry& e = s->blockDefs.at(id);
        images->decode(id, image.bytes(e.blockNo, e.dataItemNo, e.dataOffset, e.totalItems * e.itemDataSize));
        return e.values;
    }
    // A value changed in the PBX's memory, as at the PBX itself.
    void change(pbxsim::PbxImage& image, int id, int index, const QString& value) {
        values(id, image);
        core::BlockDefEntry& e = s->blockDefs.at(id);
        e.values[index] = value;
        image.write(e.blockNo, e.dataItemNo, e.dataOffset, images->encode(id, blocks::WriteJob::WholeSite));
    }
};

// The commands of the block frames.
constexpr int WriteFrame = 0;
constexpr int ReadFrame = 1;

// Where a block read starts: the frames of one read run on from there.
struct BlockRead {
    int blockNo = 0;
    int row = 0;
    int offset = 0;
    bool operator==(const BlockRead&) const = default;
};

char* toString(const BlockRead& r) { return QTest::toString(QStringLiteral("block %1 row %2 +%3").arg(r.blockNo).arg(r.row).arg(r.offset)); }

int byteAt(const QByteArray& b, int i) { return static_cast<quint8>(b.at(i)); }
int wordAt(const QByteArray& b, int i) { return byteAt(b, i) * 256 + byteAt(b, i + 1); }

// The block reads the PBX served since request `from` (extended framing):
// consecutive read frames that go on where the last one stopped are one read.
QList<BlockRead> blockReadsSince(pbxsim::Simulator& pbx, qsizetype from) {
    QList<BlockRead> reads;
    int lastBlock = -1;
    qint64 next = -1;
    for (qsizetype i = from; i < pbx.requests().size(); ++i) {
        const pbxsim::Request& r = pbx.requests().at(i);
        if (r.command != ReadFrame) {
            lastBlock = -1;
            continue;
        }
        const BlockRead read{byteAt(r.body, 0), wordAt(r.body, 1), byteAt(r.body, 3)};
        const qint64 at = qint64(read.row) * pbx.image().block(read.blockNo)->rowWords + read.offset;
        if (read.blockNo != lastBlock || at != next) reads << read;
        lastBlock = read.blockNo;
        next = at + wordAt(r.body, 4);
    }
    return reads;
}

// Where the reads of these block table entries start, in order.
QList<BlockRead> readsOf(const core::Session& s, const QList<int>& ids) {
    QList<BlockRead> reads;
    for (int id : ids) {
        const core::BlockDefEntry& e = s.blockDefs.at(id);
        reads << BlockRead{e.blockNo, e.dataItemNo, e.dataOffset};
    }
    return reads;
}

// Every byte of the PBX's memory that differs between two images, as
// (block number, byte index).
QList<QPair<int, qsizetype>> changedBytes(const pbxsim::PbxImage& before, const pbxsim::PbxImage& after) {
    QList<QPair<int, qsizetype>> changed;
    for (const auto& [blockNo, block] : after.blocks()) {
        const pbxsim::PbxImage::Block* old = before.block(blockNo);
        for (qsizetype k = 0; k < block.bytes.size(); ++k)
            if (!old || k >= old->bytes.size() || old->bytes.at(k) != block.bytes.at(k)) changed << qMakePair(blockNo, k);
    }
    return changed;
}

// The E index of an extension's jack port ("02-2": jack 2, port 2) on the
// master's jacks: two ports a jack.
int portIndexOf(const QString& jack) { return 2 * (jack.left(2).toInt() - 1) + jack.mid(3).toInt() - 1; }

}  // namespace

class TestOnLine : public QObject {
    Q_OBJECT

    SystemClock systemClock;
    std::unique_ptr<test::TestEnv> env;
    std::unique_ptr<pbxsim::Simulator> pbx;
    std::unique_ptr<pbxsim::SimTransport> line;
    std::unique_ptr<pbxsim::PtyServer> terminal;
    std::unique_ptr<App> app;
    std::unique_ptr<MainWindow> win;

    core::Session& s() { return app->session; }
    QString statusMenu() { return win->menuItem(QStringLiteral("mnuOn_Offline"))->text(); }

    void connectFromThePanel() {
        win->menuItem(QStringLiteral("mnuLogin"))->trigger();
        QVERIFY(win->connectionPanel()->isVisibleTo(win.get()));
        win->connectionPanel()->passwordBox()->setText(QString::fromLatin1(test::Password));
        win->connectionPanel()->connectButton()->click();
        QVERIFY(s().onLine);
        QCOMPARE(statusMenu(), OnLineCaption);
    }
    void interactive() {
        win->menuItem(QStringLiteral("mnuInteractive"))->trigger();
        QVERIFY(s().interactiveMode);
        QVERIFY(s().siteDB);
    }
    TemplateAWindow* form(const QString& tag) { return test::openTemplateA(*win, tag); }
    TemplateAWindow* open(const QString& tag) { return test::loadTemplateA(*win, tag); }
    // The grid row of an extension's jack.
    static int rowOf(TemplateAWindow& f, const QString& jack) {
        return static_cast<int>(f.grid().rowKeys.indexOf(QVariant(jack)));
    }
    QString storedNumber(const QString& jack) {
        return s().siteDB->scalar(QStringLiteral("SELECT EXTNUM FROM Extensions WHERE EXTJCK_PKF = ?"), {jack}).toString();
    }
    QString storedForwarding(const QString& jack) {
        return s().siteDB->scalar(QStringLiteral("SELECT EXTFWDS FROM Extensions WHERE EXTJCK_PKF = ?"), {jack}).toString();
    }

    // The program started on the simulated PBX over the in-process line and
    // the test clock, connected from the panel, in Interactive mode.
    void startOnTheSimulatedLine() {
        env = std::make_unique<test::TestEnv>();
        ProgrammedPbx programmed;
        pbx = std::make_unique<pbxsim::Simulator>(test::pbxConfig(pbxsim::Model::Master, true), programmed.programmed(), env->clock);
        line = std::make_unique<pbxsim::SimTransport>(*pbx, env->clock);
        app = std::make_unique<App>(env->paths(), env->prompts, env->clock, line.get());
        win = test::startedMainWindow(*app);
        QVERIFY(win);
        connectFromThePanel();
        interactive();
        env->prompts.shown.clear();
    }

private slots:
    void cleanup() {
        win.reset();
        app.reset();
        terminal.reset();
        line.reset();
        pbx.reset();
        env.reset();
    }

    // Over a real pseudo-terminal, with the program's own serial port.
    void endToEndOverATerminal() {
        env = std::make_unique<test::TestEnv>();
        ProgrammedPbx programmed;
        const QString jack = QStringLiteral("02-2");
        const int k = portIndexOf(jack);
        pbxsim::PbxImage memory = programmed.programmed();
        programmed.change(memory, 5, k, QStringLiteral("ANNA"));  // a name the site does not have
        pbx = std::make_unique<pbxsim::Simulator>(test::pbxConfig(pbxsim::Model::Master, true), memory, systemClock);
        terminal = std::make_unique<pbxsim::PtyServer>(*pbx);
        QString error;
        const QString path = terminal->open(error);
        QVERIFY2(!path.isEmpty(), qPrintable(error));
        app = std::make_unique<App>(env->paths(), env->prompts, systemClock);
        app->link.pauses = {0, 0, 0, 0, 0, 0, 0};
        Settings& settings = app->session.settings;
        const QString communication = QStringLiteral("Communication");
        settings.save(communication, QStringLiteral("PortDevice1"), path);
        settings.save(communication, QStringLiteral("ComPort"), QStringLiteral("1"));
        settings.save(communication, QStringLiteral("RS232CommSettings"), QStringLiteral("9600,N,8,1"));
        settings.save(communication, QStringLiteral("CRAndLF"), QStringLiteral("1"));
        win = test::startedMainWindow(*app);
        QVERIFY(win);
        win->show();
        QCOMPARE(s().blockDefs.at(3).blockNo, 0);  // no PBX, no block table

        connectFromThePanel();
        QCOMPARE(env->prompts.shownIds().last(), (QList<int>{2636, 2637}));
        QCOMPARE(s().pbx, Shipped);
        QVERIFY(s().blockDefs.at(3).blockNo > 0);  // the PBX's block table
        interactive();
        env->prompts.shown.clear();

        // The form's blocks are read once each, the number plan first.
        qsizetype from = pbx->requests().size();
        TemplateAWindow* extn1 = open(QStringLiteral("Extn1Primary"));
        QVERIFY(extn1);
        QList<int> numberPlan{8};
        if (s().blockDefs.at(94).blockNo > 0) numberPlan << 94;
        numberPlan << 3 << 4 << 52 << 90 << 5 << 49;
        QCOMPARE(blockReadsSince(*pbx, from), readsOf(s(), numberPlan + QList<int>{126, 22, 2}));
        QVERIFY(env->prompts.shown.isEmpty());
        QCOMPARE(pbx->badRequests(), 0);
        const int row = rowOf(*extn1, jack);
        QVERIFY(row >= 0);
        QCOMPARE(extn1->grid().text(row, extn1->grid().columnOf(QStringLiteral("EXTNAM"))), QStringLiteral("ANNA"));

        // A free number for the jack, and OK.
        const QString oldNumber = storedNumber(jack);
        QVERIFY(extn1->edit(row, extn1->grid().columnOf(QStringLiteral("EXTNUM")), QStringLiteral("290")));
        const pbxsim::PbxImage before = pbx->image();
        extn1->click(TemplateAWindow::OK);
        QVERIFY(!form(QStringLiteral("Extn1Primary")));
        QVERIFY(s().transfer.ok);
        QVERIFY(env->prompts.shown.isEmpty());
        QCOMPARE(pbx->badRequests(), 0);

        // The PBX holds the new number in the number plan's value of the
        // jack port, and nothing else of its memory has changed.
        const QString newNumber = storedNumber(jack);
        QVERIFY(newNumber != oldNumber);
        const QVector<QString> was = programmed.values(3, before);
        const QVector<QString> is = programmed.values(3, pbx->image());
        QCOMPARE(was.at(k), oldNumber);
        QCOMPARE(is.at(k), newNumber);
        const core::BlockDefEntry& plan = s().blockDefs.at(3);
        const qsizetype item = 2 * (qsizetype(plan.dataItemNo) * pbx->image().block(plan.blockNo)->rowWords +
                                    plan.dataOffset + qsizetype(k) * plan.itemDataSize);
        const QList<QPair<int, qsizetype>> changed = changedBytes(before, pbx->image());
        QVERIFY(!changed.isEmpty());
        for (const auto& [blockNo, byte] : changed) {
            QCOMPARE(blockNo, plan.blockNo);
            QVERIFY2(byte >= item && byte < item + 2 * plan.itemDataSize, qPrintable(QString::number(byte)));
        }

        // A second form on the number plan reads only what the write made
        // stale (the names) and its own block, which the PBX's users change
        // at their sets; opened again, only that block, afresh.
        from = pbx->requests().size();
        TemplateAWindow* forwarding = open(QStringLiteral("Extn8CallFwd"));
        QVERIFY(forwarding);
        QCOMPARE(blockReadsSince(*pbx, from), readsOf(s(), {5, 160}));
        QCOMPARE(forwarding->grid().text(rowOf(*forwarding, jack), forwarding->grid().columnOf(QStringLiteral("EXTNUM"))),
                 QStringLiteral("290"));
        const QPointer<TemplateAWindow> closing(forwarding);
        forwarding->click(TemplateAWindow::Cancel);
        QTRY_VERIFY(!closing);
        QCOMPARE(storedForwarding(jack), QStringLiteral("0"));
        const int forwardStatus = k * s().blockDefs.at(160).subItemNo;  // the first value of the port's item
        programmed.change(pbx->image(), 160, forwardStatus, QStringLiteral("1"));  // all calls forwarded
        from = pbx->requests().size();
        QVERIFY(open(QStringLiteral("Extn8CallFwd")));
        QCOMPARE(blockReadsSince(*pbx, from), readsOf(s(), {160}));
        QCOMPARE(storedForwarding(jack), QStringLiteral("1"));
        QVERIFY(env->prompts.shown.isEmpty());

        // Disconnect logs off.
        win->disconnectClicked();
        QVERIFY(!s().onLine);
        QCOMPARE(pbx->requests().last().command, 11);
    }

    // The PBX stops answering, or the line goes, while an edited form is
    // written: off line, Batch mode, no success, and nothing typed is lost.
    void aWriteThatBreaksOff_data() {
        QTest::addColumn<bool>("lineGoes");  // false: the PBX stops answering
        QTest::addColumn<int>("button");
        QTest::newRow("no reply, OK") << false << int(TemplateAWindow::OK);
        QTest::newRow("no reply, Apply") << false << int(TemplateAWindow::Apply);
        QTest::newRow("DSR lost in a wait, OK") << true << int(TemplateAWindow::OK);
        QTest::newRow("DSR lost in a wait, Apply") << true << int(TemplateAWindow::Apply);
    }
    void aWriteThatBreaksOff() {
        QFETCH(bool, lineGoes);
        QFETCH(int, button);
        startOnTheSimulatedLine();
        TemplateAWindow* extn1 = open(QStringLiteral("Extn1Primary"));
        QVERIFY(extn1);
        const QString jack = QStringLiteral("02-2");
        const int row = rowOf(*extn1, jack);
        const int column = extn1->grid().columnOf(QStringLiteral("EXTNUM"));
        QVERIFY(extn1->edit(row, column, QStringLiteral("290")));
        const qsizetype from = pbx->requests().size();
        // The third frame of the write: the number plan is in the PBX, the
        // names half-way.
        constexpr int Third = 2;
        constexpr qint64 LateReplyMs = 5000;
        qint64 waited = -1;
        if (lineGoes) {
            pbx->failFrame(Third, {pbxsim::Fault::Delayed, 0, LateReplyMs});
            line->duringWait = [&] {
                if (waited >= 0) return;
                waited = env->clock.monotonicMs();
                line->setDsr(false);
                app->watchdog.look();
                for (int tick = 0; tick < link::DsrWatchdog::TicksToLose; ++tick) {
                    env->clock.advanceMs(link::DsrWatchdog::TickMs);
                    app->watchdog.tick();
                }
            };
        } else {
            pbx->failFrame(Third, {pbxsim::Fault::NoReply});
        }

        extn1->click(TemplateAWindow::Button(button));

        QCOMPARE(pbx->requests().size() - from, Third + 1);
        QCOMPARE(pbx->requests().at(from).command, WriteFrame);  // the number plan went to the PBX
        QCOMPARE(byteAt(pbx->requests().at(from).body, 0), s().blockDefs.at(3).blockNo);
        if (lineGoes) QVERIFY(env->clock.monotonicMs() - waited < LateReplyMs);  // the wait ended at once
        QVERIFY(!s().onLine);
        QVERIFY(!s().transfer.ok);
        QVERIFY(!s().blockDefs.at(3).transferred);  // the PBX may not hold what the values say
        QTRY_VERIFY(!s().interactiveMode);
        QVERIFY(win->menuItem(QStringLiteral("mnuBatch"))->isChecked());
        QVERIFY(statusMenu().contains(QLatin1String("[ OFF LINE  ]")));
        QVERIFY(!env->prompts.wasShown(2629));
        // The user is told where the edits are.
        QVERIFY(env->prompts.shown.last().message.text.contains(s().text(3986)));
        // The form stays with its edits, on the working copy that holds them.
        QCOMPARE(form(QStringLiteral("Extn1Primary")), extn1);
        QVERIFY(extn1->userChangeMade());
        QCOMPARE(extn1->grid().text(row, column), QStringLiteral("290"));
        QVERIFY(s().siteDB && s().siteDBEdited);
        const QString stored = storedNumber(jack);
        QCOMPARE(stored.right(2), QStringLiteral("90"));

        // Its OK now saves to the working copy alone.
        line->duringWait = nullptr;
        const qsizetype sent = pbx->requests().size();
        extn1->click(TemplateAWindow::OK);
        QVERIFY(!form(QStringLiteral("Extn1Primary")));
        QCOMPARE(pbx->requests().size(), sent);
        QCOMPARE(storedNumber(jack), stored);
    }

    // The PBX stops answering while a form reads its blocks: that form does
    // not open on a table the PBX did not fill; another form keeps its edits.
    void aReadThatBreaksOff() {
        startOnTheSimulatedLine();
        TemplateAWindow* extn1 = open(QStringLiteral("Extn1Primary"));
        QVERIFY(extn1);
        QVERIFY(extn1->edit(0, extn1->grid().columnOf(QStringLiteral("EXTNAM")), QStringLiteral("ANNA")));
        pbx->failFrame(0, {pbxsim::Fault::NoReply});

        win->loadForms(QStringLiteral("Extn8CallFwd"));

        QVERIFY(!s().onLine);
        QVERIFY(!s().transfer.ok);
        QTRY_VERIFY(!s().interactiveMode);
        QVERIFY(!form(QStringLiteral("Extn8CallFwd")));
        QTRY_COMPARE(win->mdiArea()->subWindowList().size(), 2);  // the overview and the edited form
        QCOMPARE(form(QStringLiteral("Extn1Primary")), extn1);
        QVERIFY(extn1->userChangeMade());
        QCOMPARE(env->prompts.shownIds().first(), (QList<int>{2633, 2633}));
        QVERIFY(!env->prompts.wasShown(3988));  // the lost link has been told, not a failed read
        QVERIFY(env->prompts.shown.last().message.text.contains(s().text(3986)));
    }

    // The PBX refuses a block while a form reads: the form says so and does
    // not stay open empty; the link stays, and the form opens at the next try.
    void aReadThePbxRefusesLeavesNoForm() {
        startOnTheSimulatedLine();
        pbx->failFrame(0, {pbxsim::Fault::ErrorStatus, 2});

        win->loadForms(QStringLiteral("Extn1Primary"));

        // The link's refusal, then the form's word.
        QCOMPARE(env->prompts.shownIds(), (QList<QList<int>>{{2633, 2680}, {2516, 3988}}));
        QVERIFY(!form(QStringLiteral("Extn1Primary")));
        QVERIFY(test::openTags(*win).isEmpty());
        QVERIFY(s().onLine && s().interactiveMode);
        env->prompts.shown.clear();
        QVERIFY(open(QStringLiteral("Extn1Primary")));
        QVERIFY(env->prompts.shown.isEmpty());
    }

    // DSR missing for less than three ticks of the watchdog changes nothing.
    void aDsrBlipKeepsTheLink() {
        startOnTheSimulatedLine();
        TemplateAWindow* extn1 = open(QStringLiteral("Extn1Primary"));
        QVERIFY(extn1);
        QVERIFY(extn1->edit(0, extn1->grid().columnOf(QStringLiteral("EXTNAM")), QStringLiteral("ANNA")));
        env->prompts.shown.clear();

        line->setDsr(false);
        app->watchdog.look();
        for (int tick = 1; tick < link::DsrWatchdog::TicksToLose; ++tick) app->watchdog.tick();
        line->setDsr(true);
        app->watchdog.tick();
        QTest::qWait(2 * link::DsrWatchdog::TickMs);  // the watchdog's own timers run on

        QVERIFY(s().onLine);
        QVERIFY(!app->watchdog.monitoring());
        QVERIFY(app->watchdog.watching());
        QCOMPARE(statusMenu(), OnLineCaption);
        QVERIFY(s().interactiveMode);
        QCOMPARE(form(QStringLiteral("Extn1Primary")), extn1);
        QVERIFY(extn1->userChangeMade());
        QVERIFY(env->prompts.shown.isEmpty());
    }
};

QTEST_MAIN(TestOnLine)
#include "tst_online.moc"
