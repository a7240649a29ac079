// Portable stations against the simulated PBX: the registration window
// registering and terminating stations (handsets that take their time,
// refuse, or will not let go), the registration state read back and stored
// with the numbering maps rebuilt; and the data-clear dialog.
#include "SiteFixture.h"
#include "blocks/BlockReadWrite.h"
#include "link/Connection.h"
#include "link/LinkRig.h"
#include "online/PSDataClearDialog.h"
#include "online/PSRegWindow.h"
#include "online/ProgressWindow.h"
#include "sysmodel/NumberPlan.h"

#include <QLabel>
#include <QTableWidget>
#include <QTest>

using namespace wxa;
using online::PSRegWindow;
using pbxsim::Fault;

namespace {

constexpr int Registration = 104;
const int NumberPlanEntries[] = {3, 4, 52, 90};

// A large-model site whose first three portable stations have the numbers
// 750 to 752, station 2 registered; the simulated PBX holds the same, and
// the link is logged in.
struct Stations {
    const core::Identity id{0, 2, 4};
    test::Site site;
    core::Session& s;
    pbxsim::Simulator pbx;
    pbxsim::SimTransport line;
    link::Link link;
    blocks::BlockReadWrite io;
    online::TransferJobs jobs;

    explicit Stations(test::Templates& templates, QList<int> registered = {2})
        : site(templates, id),
          s(*site.s),
          pbx(test::pbxConfig(pbxsim::Model::Master, true), test::LinkRig::imageOf(id, pbxsim::Model::Master), site.env.clock),
          line(pbx, site.env.clock, 0),
          link(s, line),
          io(s, link),
          jobs(s, link) {
        s.onLetter = s.text(2045).front();
        s.offLetter = s.text(2940).front();
        sysmodel::NumberPlan plan(s);
        plan.initialisePhysical();
        for (int n = 1; n <= 3; ++n) {
            const QString raw = plan.extnToFlexRaw(QString::number(749 + n), false, true, {});
            if (raw == core::NoRawNumber) qFatal("750 is no number of the template's plan");
            s.siteDB->exec(QStringLiteral("UPDATE PortableStation SET PSTNUM = ?, PSTINFO = ? WHERE PSTREG_PKF = ?"),
                           {raw, registered.contains(n) ? 1 : 0, n});
        }
        plan.initialisePhysical();
        // The PBX holds what the site holds.
        site.pass(blocks::RowMode::RowsToBlocks);
        for (int entry = 1; entry < core::BlockDefCount; ++entry) {
            const core::BlockDefEntry& e = s.blockDefs.at(entry);
            if (e.blockNo <= 0 || entry == 254 || entry == 255) continue;
            pbx.image().write(e.blockNo, e.dataItemNo, e.dataOffset, io.images().encode(entry, blocks::WriteJob::WholeSite));
        }
        for (int n : registered) pbx.registeredStations.insert(n);
        if (link.loginMorvalex(QString::fromLatin1(test::Password), {}) != link::LoginResult::LoginOK) qFatal("no log-in");
        s.blockDefs.loadBlockDef(*s.metaDB, s.pbx);
        s.onLine = true;
        s.transferRunner = &jobs;
    }

    test::TestEnv& env() { return site.env; }
    QVariant stored(const char* field, int station) const {
        return s.siteDB->scalar(QStringLiteral("SELECT %1 FROM PortableStation WHERE PSTREG_PKF = ?").arg(QLatin1String(field)), {station});
    }
    QList<pbxsim::Request> stationRequests(qsizetype from) const {
        QList<pbxsim::Request> r;
        for (qsizetype i = from; i < pbx.requests().size(); ++i)
            if (pbx.requests().at(i).command >= 16 && pbx.requests().at(i).command <= 21) r << pbx.requests().at(i);
        return r;
    }
};

pbxsim::Request station(int command, int number) { return {command, QByteArray(1, char(number - 1))}; }

QString on(const Stations& st) { return QString(st.s.onLetter); }
QString off(const Stations& st) { return QString(st.s.offLetter); }

}  // namespace

class TestPSRegistration : public QObject {
    Q_OBJECT

    test::Templates templates;

private slots:
    // Opened in Interactive mode the window reads the stations from the
    // PBX through the progress window and shows their numbers from the maps.
    void loadReadsThePbx() {
        Stations st(templates);
        st.s.interactiveMode = true;
        st.s.siteDB->exec(QStringLiteral("UPDATE PortableStation SET PSTINFO = 0"));
        PSRegWindow w(st.s, st.link);
        QVERIFY(w.loaded());
        QCOMPARE(w.stationCount(), 3);
        QCOMPARE(w.grid()->rowCount(), 64);
        QCOMPARE(w.cell(0, PSRegWindow::ColIndex), QString("01"));
        QCOMPARE(w.cell(1, PSRegWindow::ColNumber), QString("751"));
        QCOMPARE(w.cell(1, PSRegWindow::ColRegistered), on(st));  // as the PBX holds it
        QCOMPARE(w.cell(0, PSRegWindow::ColRegistered), off(st));
        QVERIFY(w.windowTitle().endsWith(" ; 64" + st.s.text(2404)));
        QVERIFY(st.env().prompts.shown.isEmpty());
    }

    void tickRules_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<int>("told");
        QTest::newRow("register a station without a number") << 5 << int(PSRegWindow::ColRegister) << false << 2543;
        QTest::newRow("register a registered station") << 1 << int(PSRegWindow::ColRegister) << false << 0;
        QTest::newRow("register an unregistered station") << 0 << int(PSRegWindow::ColRegister) << true << 0;
        QTest::newRow("terminate an unregistered station") << 0 << int(PSRegWindow::ColTerminate) << false << 0;
        QTest::newRow("terminate a registered station") << 1 << int(PSRegWindow::ColTerminate) << true << 0;
        QTest::newRow("the result column") << 1 << int(PSRegWindow::ColResult) << false << 0;
    }
    void tickRules() {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(bool, taken);
        QFETCH(int, told);
        Stations st(templates);
        PSRegWindow w(st.s, st.link);
        const auto c = PSRegWindow::Column(column);
        QCOMPARE(w.setTick(row, c, true), taken);
        QCOMPARE(w.ticked(row, c), taken);
        QCOMPARE(w.userChangeMade(), taken);
        QList<QList<int>> expected;
        if (told) expected << QList<int>{1843, told};
        QCOMPARE(st.env().prompts.shownIds(), expected);
        if (taken) {
            QVERIFY(w.setTick(row, c, false));  // a tick can always be taken back
            QVERIFY(!w.ticked(row, c));
        }
        // A click on the grid goes by the same rules.
        if (c == PSRegWindow::ColRegister || c == PSRegWindow::ColTerminate) {
            w.grid()->item(row, column)->setCheckState(Qt::Checked);
            QCOMPARE(w.ticked(row, c), taken);
        }
    }

    // A registration waits for the handset: the window is disabled, stays
    // drawn and counts the seconds, and takes the answer after 250 s.
    void registrationWaitsForTheHandset() {
        Stations st(templates);
        st.pbx.handsets.commandDelayMs = 250000;
        PSRegWindow w(st.s, st.link);
        QVERIFY(w.setTick(0, PSRegWindow::ColRegister, true));
        QStringList waiting;
        bool disabled = true;
        st.line.duringWait = [&] {
            if (!st.link.psCommandActive) return;
            disabled = disabled && !w.isEnabled();
            w.waitTick();
            waiting << w.statusPanel()->text();
            st.env().clock.advanceMs(100000);  // a hundred seconds later
            w.waitTick();
            waiting << w.statusPanel()->text();
        };
        const qint64 start = st.env().clock.monotonicMs();

        QVERIFY(w.saveData(true));

        QVERIFY(st.env().clock.monotonicMs() - start >= 250000);
        QVERIFY(disabled);
        QVERIFY(!waiting.isEmpty());
        QCOMPARE(waiting.first(), st.s.text(2529) + "01\n" + st.s.text(3951) + "0");
        QVERIFY(waiting.contains(st.s.text(2529) + "01\n" + st.s.text(3951) + "100"));
        QVERIFY(w.isEnabled());
        QVERIFY(w.statusPanel()->isHidden());
        QCOMPARE(st.stationRequests(0), QList<pbxsim::Request>{station(16, 1)});
        QCOMPARE(w.cell(0, PSRegWindow::ColResult), st.s.text(2530));
        QCOMPARE(w.cell(0, PSRegWindow::ColRegistered), on(st));
        QVERIFY(!w.ticked(0, PSRegWindow::ColRegister));
        QCOMPARE(st.stored("PSTINFO", 1).toInt(), 1);
        QCOMPARE(st.env().prompts.shownIds(), (QList<QList<int>>{{1843}}));  // "Portable Station 01 has been registered."
        QCOMPARE(st.env().prompts.shown.first().message.text, st.s.text(2531) + "01" + st.s.text(2532));
        QVERIFY(!w.userChangeMade());
    }

    // A failed registration offers a retry: Yes sends the command again for
    // the same station; No leaves the station ticked and the pass failed.
    void registrationRetry_data() {
        QTest::addColumn<Answer>("retry");
        QTest::newRow("tried again") << Answer::Yes;
        QTest::newRow("left") << Answer::No;
    }
    void registrationRetry() {
        QFETCH(Answer, retry);
        Stations st(templates);
        PSRegWindow w(st.s, st.link);
        w.setTick(0, PSRegWindow::ColRegister, true);
        st.pbx.failFrame(0, {Fault::ErrorStatus, 5});
        st.env().prompts.answer(Answer::Ok);  // the link's report of the refusal
        st.env().prompts.answer(retry);

        QCOMPARE(w.saveData(true), retry == Answer::Yes);

        const QList<QList<int>> shown = st.env().prompts.shownIds();
        QCOMPARE(shown.at(1), (QList<int>{1843, 2534, 2535, 2536}));
        const bool again = retry == Answer::Yes;
        const QList<pbxsim::Request> sentTwice{station(16, 1), station(16, 1)};
        QCOMPARE(st.stationRequests(0), again ? sentTwice : sentTwice.mid(1));
        QCOMPARE(w.ticked(0, PSRegWindow::ColRegister), !again);
        QCOMPARE(w.cell(0, PSRegWindow::ColResult), st.s.text(again ? 2530 : 2533));
        QCOMPARE(st.stored("PSTINFO", 1).toInt(), again ? 1 : 0);
        QCOMPARE(st.s.transfer.ok, again);
        QCOMPARE(w.userChangeMade(), !again);
    }

    // Two stations ticked: the second only after the question that shows
    // the first one's result; No leaves it ticked and unregistered.
    void secondRegistrationAsks() {
        Stations st(templates, {});
        PSRegWindow w(st.s, st.link);
        w.setTick(0, PSRegWindow::ColRegister, true);
        w.setTick(2, PSRegWindow::ColRegister, true);
        st.env().prompts.answer(Answer::No);
        w.saveData(true);
        QCOMPARE(st.env().prompts.shown.first().message.text,
                 st.s.text(2531) + "01" + st.s.text(2532) + "\r\r" + st.s.text(2528));
        QCOMPARE(st.stationRequests(0), QList<pbxsim::Request>{station(16, 1)});
        QVERIFY(w.ticked(2, PSRegWindow::ColRegister));
        QCOMPARE(w.cell(2, PSRegWindow::ColRegistered), off(st));
    }

    // A station the PBX will not let go is forced off when the user says
    // so; it gives up its number, which the maps no longer hold, and the
    // number plan is read again at the next transfer.
    void forcedTermination() {
        Stations st(templates);
        st.pbx.handsets.stuck = {2};
        for (int entry : NumberPlanEntries) st.s.blockDefs.at(entry).transferred = true;
        PSRegWindow w(st.s, st.link);
        w.setTick(1, PSRegWindow::ColTerminate, true);
        st.env().prompts.answer(Answer::Yes);  // force it

        QVERIFY(w.saveData(true));

        QCOMPARE(st.env().prompts.shownIds().first(), (QList<int>{1844, 2685}));
        QCOMPARE(st.stationRequests(0), (QList<pbxsim::Request>{station(17, 2), station(20, 2)}));
        QVERIFY(!st.pbx.registeredStations.contains(2));
        QCOMPARE(w.cell(1, PSRegWindow::ColNumber), QString());
        QCOMPARE(w.cell(1, PSRegWindow::ColRegistered), off(st));
        QCOMPARE(st.stored("PSTNUM", 2).toString(), QString());
        QCOMPARE(st.stored("PSTINFO", 2).toInt(), 0);
        QVERIFY(!st.stored("PSTNUM", 3).toString().isEmpty());  // the others keep their numbers
        const core::NumberMaps& maps = st.s.sysModel.maps;
        QStringList shown;
        for (const auto& entry : maps.pnToExtnCol) shown << entry.second;
        QVERIFY(!shown.contains("751"));
        QVERIFY(shown.contains("752"));
        for (int entry : NumberPlanEntries) QVERIFY(!st.s.blockDefs.at(entry).transferred);
    }

    // Three stations to terminate, the second refused and not forced: the
    // first is terminated, the second failed, the third not attempted.
    void terminationStopsAtARefusal() {
        Stations st(templates, {1, 2, 3});
        st.pbx.handsets.stuck = {2};
        PSRegWindow w(st.s, st.link);
        for (int row : {0, 1, 2}) QVERIFY(w.setTick(row, PSRegWindow::ColTerminate, true));
        st.env().prompts.answer(Answer::No);  // not forced

        QVERIFY(!w.saveData(true));

        QCOMPARE(st.stationRequests(0), (QList<pbxsim::Request>{station(17, 1), station(17, 2)}));
        QCOMPARE(st.env().prompts.shownIds(), (QList<QList<int>>{{1844, 2685}, {2537, 2539, 2535}}));
        QCOMPARE(w.cell(0, PSRegWindow::ColNumber), QString());
        QCOMPARE(w.cell(1, PSRegWindow::ColResult), st.s.text(2533));
        QCOMPARE(w.cell(2, PSRegWindow::ColResult), QString());
        QVERIFY(w.ticked(2, PSRegWindow::ColTerminate));
        QCOMPARE(st.stored("PSTNUM", 1).toString(), QString());
        QVERIFY(!st.stored("PSTNUM", 2).toString().isEmpty());
    }

    // The registration state that cannot be read back: the outcomes of the
    // commands are stored all the same, the block is read at the next
    // transfer, and the pass is no success.
    void stateNotReadBack() {
        Stations st(templates, {});
        PSRegWindow w(st.s, st.link);
        w.setTick(0, PSRegWindow::ColRegister, true);
        st.s.blockDefs.at(Registration).transferred = true;
        st.pbx.failFrame(1, {Fault::ErrorStatus, 1});  // the read after the command

        QVERIFY(!w.saveData(true));

        QCOMPARE(st.stored("PSTINFO", 1).toInt(), 1);
        QVERIFY(!st.s.blockDefs.at(Registration).transferred);
        QVERIFY(st.env().prompts.wasShown(3952));
        QVERIFY(!st.s.transfer.ok);
    }

    // OK before anything was ticked closes without a command.
    void okWithoutTicks() {
        Stations st(templates);
        PSRegWindow w(st.s, st.link);
        w.show();
        const qsizetype before = st.pbx.requests().size();
        w.okClicked();
        QVERIFY(w.isHidden());
        QCOMPARE(st.pbx.requests().size(), before);
    }

    // No station with a number: the window says so and closes itself.
    void noStationNumbers() {
        Stations st(templates);
        st.s.siteDB->exec(QStringLiteral("UPDATE PortableStation SET PSTNUM = ''"));
        sysmodel::NumberPlan(st.s).initialisePhysical();
        PSRegWindow w(st.s, st.link);
        QCOMPARE(w.stationCount(), 0);
        w.show();
        QTRY_VERIFY(w.isHidden());
        QCOMPARE(st.env().prompts.shownIds(), (QList<QList<int>>{{2546, 2544, 2545}}));
    }

    // The line goes (DSR lost) while a registration waits: the wait ends,
    // nothing more is sent or asked, and the window closes.
    void lostLineClosesTheWindow() {
        Stations st(templates, {});
        st.pbx.handsets.commandDelayMs = 200000;
        link::DsrWatchdog watchdog(st.s, st.line);
        PSRegWindow w(st.s, st.link);
        w.show();
        w.setTick(0, PSRegWindow::ColRegister, true);
        w.setTick(2, PSRegWindow::ColRegister, true);
        st.line.duringWait = [&] {
            if (!st.link.psCommandActive || !st.s.onLine) return;
            st.line.setDsr(false);
            for (int i = 0; i < link::DsrWatchdog::TicksToLose; ++i) watchdog.tick();
        };
        const qsizetype before = st.pbx.requests().size();

        QVERIFY(!w.saveData(true));

        QVERIFY(!st.s.onLine);
        QVERIFY(w.isHidden());
        QCOMPARE(st.pbx.requests().size(), before + 1);
        QVERIFY(st.env().prompts.shown.isEmpty());
        QVERIFY(!st.link.psCommandActive);

        // A window left open without the line sends nothing and closes.
        PSRegWindow again(st.s, st.link);
        again.show();
        again.setTick(0, PSRegWindow::ColRegister, true);
        QVERIFY(!again.saveData(true));
        QVERIFY(again.isHidden());
        QCOMPARE(st.pbx.requests().size(), before + 1);
    }

    // Clear all: only after Yes and only in Interactive mode; after it the
    // registration block is read from the PBX again.
    void dataClear_data() {
        QTest::addColumn<bool>("interactive");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QList<int>>("told");
        QTest::addColumn<bool>("sent");
        QTest::newRow("Yes") << true << Answer::Yes << QList<int>{2526} << true;
        QTest::newRow("No") << true << Answer::No << QList<int>{} << false;
        QTest::newRow("Yes in Batch mode") << false << Answer::Yes << QList<int>{3950} << false;
    }
    void dataClear() {
        QFETCH(bool, interactive);
        QFETCH(Answer, answer);
        QFETCH(QList<int>, told);
        QFETCH(bool, sent);
        Stations st(templates, {1, 2});
        st.s.interactiveMode = interactive;
        QVERIFY(st.io.rawDataToDB(Registration));
        st.s.blockDefs.at(Registration).transferred = true;
        online::PSDataClearDialog d(st.s, st.link);
        d.show();
        st.env().prompts.answer(answer);
        const qsizetype before = st.pbx.requests().size();

        d.clearClicked();

        QList<QList<int>> shown{{2524, 2523}};
        if (!told.isEmpty()) shown << (QList<int>{2524} + told);
        QCOMPARE(st.env().prompts.shownIds(), shown);
        const QList<pbxsim::Request> clear{{21, {}}};
        QCOMPARE(st.stationRequests(before), sent ? clear : QList<pbxsim::Request>());
        QCOMPARE(d.isHidden(), sent);
        QCOMPARE(st.s.blockDefs.at(Registration).transferred, !sent);
        if (sent) {
            QVERIFY(st.pbx.registeredStations.isEmpty());
            QVERIFY(st.io.rawDataToDB(Registration));
            const core::BlockDefEntry& e = st.s.blockDefs.at(Registration);
            QCOMPARE(e.values.at(e.subItemNo), QString("0"));  // station 2
        }
    }

    void dataClearRefused() {
        Stations st(templates);
        st.s.interactiveMode = true;
        online::PSDataClearDialog d(st.s, st.link);
        d.show();
        st.pbx.failFrame(0, {Fault::ErrorStatus, 0});
        d.clearClicked();
        QCOMPARE(st.env().prompts.shownIds().last(), (QList<int>{2524, 2525}));
        QVERIFY(d.isVisible());
    }
};

QTEST_MAIN(TestPSRegistration)
#include "tst_psregistration.moc"
