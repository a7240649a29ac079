// Portable stations against the simulated PBX: the registration window
// registering and terminating stations (handsets that take their time,
// refuse, or will not let go), the registration state read back and stored
// with the numbering maps rebuilt; and the data-clear dialog.
#include "WindowShot.h"
#include "SiteFixture.h"
#include "blocks/BlockReadWrite.h"
#include "core/FieldWords.h"
#include "forms/PrintSetup.h"
#include "link/Connection.h"
#include "link/LinkRig.h"
#include "online/PSDataClearDialog.h"
#include "online/PSRegWindow.h"
#include "online/ProgressWindow.h"
#include "forms/TemplateAForm.h"
#include "sysmodel/NumberPlan.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace wxa;
using online::PSRegWindow;
using pbxsim::Fault;

namespace {

constexpr int Registration = 104;
const int NumberPlanEntries[] = {3, 4, 52, 90};

// A large-model site and a simulated PBX of its identity whose memory is the
// template's, or drawn from a seed; logIn() connects them.
struct PbxSite {
    const core::Identity id{0, 2, 4};
    test::Site site;
    core::Session& s;
    pbxsim::Simulator pbx;
    pbxsim::SimTransport line;
    link::Link link;
    online::TransferJobs jobs;

    PbxSite(test::Templates& templates, std::optional<quint32> seed)
        : site(templates, id),
          s(*site.s),
          pbx(test::pbxConfig(pbxsim::Model::Master, true), test::LinkRig::imageOf(id, pbxsim::Model::Master, seed), site.env.clock),
          line(pbx, site.env.clock, 0),
          link(s, line),
          jobs(s, link) {
        s.onLetter = s.text(2045).front();
        s.offLetter = s.text(2940).front();
    }
    void logIn() {
        if (link.loginMorvalex(QString::fromLatin1(test::Password), {}) != link::LoginResult::LoginOK) qFatal("no log-in");
        s.blockDefs.loadBlockDef(*s.metaDB, s.pbx);
        s.onLine = true;
        s.transferRunner = &jobs;
    }
};

// The site's first three portable stations have the numbers 750 to 752,
// station 2 registered; the simulated PBX holds the same, and the link is
// logged in.
struct Stations : PbxSite {
    blocks::BlockReadWrite io;

    explicit Stations(test::Templates& templates, QList<int> registered = {2}) : PbxSite(templates, std::nullopt), io(s, link) {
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
        logIn();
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

// Memory drawn from a seed, in Interactive mode: every form reads what it
// shows from the PBX.
struct SeededPbx : PbxSite {
    SeededPbx(test::Templates& templates, quint32 seed) : PbxSite(templates, seed) {
        logIn();
        s.interactiveMode = true;
    }
    // The registration block as the PBX holds it.
    QByteArray registrationBytes() { return pbx.image().bytes(pbxsim::RegistrationBlockNo, 0, 0, 64 * 37); }
    // Portable Stations Data 1 as the menu opens it.
    std::unique_ptr<forms::TemplateAWindow> stationsData1() {
        const Rows r = s.metaDB->query(QStringLiteral("SELECT FormCaption, FormSQL FROM FormDef WHERE FormName = 'PS1Primary'"));
        return std::make_unique<forms::TemplateAWindow>(
            s, core::FormLoadContext{QStringLiteral("PS1Primary"), s.text(r.rows.front().at(0).toInt()), r.rows.front().at(1).toString()});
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

    // Against one PBX whose memory is drawn from a seed (one station
    // registered by the PBX itself, a few flags of other values) the
    // registration window and Portable Stations Data 1 show the same state:
    // registered where the flag is 1, which the site stores as 1, else 0.
    // A write of the form leaves the PBX's own flags as they were.
    void bothWindowsShowTheRegistrationThePbxHolds_data() {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed : {1u, 2u, 3u}) QTest::addRow("seed %u", seed) << seed;
    }
    void bothWindowsShowTheRegistrationThePbxHolds() {
        QFETCH(quint32, seed);
        SeededPbx pbx(templates, seed);
        pbxsim::setRegistered(pbx.pbx.image(), 2, true);
        // Flags of other values than 0 and 1 in a few stations.
        for (const auto& [station, value] : {std::pair{3, 2}, std::pair{5, 0x80}, std::pair{7, 0xFF}}) {
            QByteArray word;
            QVERIFY(pbx.pbx.image().read(pbxsim::RegistrationBlockNo, station - 1, 0, 1, word) == pbxsim::PbxImage::Access::Done);
            word[0] = char(value);
            pbx.pbx.image().write(pbxsim::RegistrationBlockNo, station - 1, 0, word);
        }
        const QByteArray flags = pbx.registrationBytes();

        PSRegWindow reg(pbx.s, pbx.link);
        auto data1 = pbx.stationsData1();
        const int info = data1->grid().columnOf("PSTINFO");
        QCOMPARE(reg.grid()->rowCount(), 64);
        QCOMPARE(data1->grid().rowCount(), 64);
        for (int r = 0; r < 64; ++r) {
            const int n = data1->grid().rowKeys.at(r).toInt();
            const bool registered = pbxsim::isRegistered(pbx.pbx.image(), n);
            const QString letter(registered ? pbx.s.onLetter : pbx.s.offLetter);
            QCOMPARE(reg.cell(n - 1, PSRegWindow::ColRegistered), letter);
            QCOMPARE(data1->view()->model()->index(r, info).data().toString(), letter);
            QCOMPARE(pbx.s.siteDB->scalar("SELECT PSTINFO FROM PortableStation WHERE PSTREG_PKF = ?", {n}).toInt(), registered ? 1 : 0);
        }
        QCOMPARE(reg.cell(1, PSRegWindow::ColRegistered), QString(pbx.s.onLetter));

        data1->markGridChanged();
        QTest::mouseClick(data1->button(forms::TemplateAWindow::Apply), Qt::LeftButton);
        QVERIFY(!data1->userChangeMade());
        QCOMPARE(pbx.registrationBytes(), flags);
    }

    // A station terminated in the registration window gives up its number at
    // the PBX: read from the PBX again, neither window shows it any more.
    void aTerminatedStationShowsNoNumberInEitherWindow() {
        SeededPbx pbx(templates, 1);
        int n = 1;
        while (n <= 64 && pbx.pbx.image().bytes(3, 191 + n, 0, 1) == QByteArray(2, char(0xFF))) ++n;
        QVERIFY(n <= 64);
        pbxsim::setRegistered(pbx.pbx.image(), n, true);
        const int row = n - 1;
        QString number;
        {
            auto data1 = pbx.stationsData1();
            number = data1->grid().text(row, data1->grid().columnOf("PSTNUM"));
            QVERIFY(!number.isEmpty());
        }
        PSRegWindow reg(pbx.s, pbx.link);
        QCOMPARE(reg.cell(row, PSRegWindow::ColNumber), number);
        QCOMPARE(reg.cell(row, PSRegWindow::ColRegistered), QString(pbx.s.onLetter));
        reg.grid()->item(row, PSRegWindow::ColTerminate)->setCheckState(Qt::Checked);
        QVERIFY(reg.ticked(row, PSRegWindow::ColTerminate));
        QTest::mouseClick(reg.findChild<QPushButton*>("cmdButtons(1)"), Qt::LeftButton);
        QCOMPARE(reg.cell(row, PSRegWindow::ColResult), pbx.s.text(2530));
        QCOMPARE(reg.cell(row, PSRegWindow::ColNumber), QString());
        QCOMPARE(reg.cell(row, PSRegWindow::ColRegistered), QString(pbx.s.offLetter));

        PSRegWindow again(pbx.s, pbx.link);
        QCOMPARE(again.cell(row, PSRegWindow::ColNumber), QString());
        QCOMPARE(again.cell(row, PSRegWindow::ColRegistered), QString(pbx.s.offLetter));
        auto data1 = pbx.stationsData1();
        const int num = data1->grid().columnOf("PSTNUM"), info = data1->grid().columnOf("PSTINFO");
        QCOMPARE(data1->view()->model()->index(row, num).data().toString(), QString());
        QCOMPARE(data1->view()->model()->index(row, info).data().toString(), QString(pbx.s.offLetter));
        for (int r = 0; r < 64; ++r) QVERIFY(data1->grid().text(r, num) != number);
        QVERIFY(pbx.site.env.prompts.shown.isEmpty());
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

    // A registration refused or not answered is told once, by the window's
    // retry question, and the link stays up: Yes sends the command again for
    // the same station; No leaves the station ticked and the pass failed.
    void registrationRetry_data() {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<Answer>("retry");
        QTest::newRow("refused, tried again") << Fault::ErrorStatus << Answer::Yes;
        QTest::newRow("refused, left") << Fault::ErrorStatus << Answer::No;
        QTest::newRow("no answer, tried again") << Fault::NoReply << Answer::Yes;
        QTest::newRow("no answer, left") << Fault::NoReply << Answer::No;
    }
    void registrationRetry() {
        QFETCH(Fault, fault);
        QFETCH(Answer, retry);
        Stations st(templates);
        PSRegWindow w(st.s, st.link);
        w.setTick(0, PSRegWindow::ColRegister, true);
        st.pbx.failFrame(0, {fault, 5});
        st.env().prompts.answer(retry);

        QCOMPARE(w.saveData(true), retry == Answer::Yes);

        const bool again = retry == Answer::Yes;
        QList<QList<int>> shown{{1843, 2534, 2535, 2536}};
        if (again) shown << QList<int>{1843};  // registered
        QCOMPARE(st.env().prompts.shownIds(), shown);
        QVERIFY(st.s.onLine);
        QCOMPARE(st.stationRequests(0), QList<pbxsim::Request>(again ? 2 : 1, station(16, 1)));
        QCOMPARE(w.ticked(0, PSRegWindow::ColRegister), !again);
        QCOMPARE(w.cell(0, PSRegWindow::ColResult), st.s.text(again ? 2530 : 2533));
        QCOMPARE(st.stored("PSTINFO", 1).toInt(), again ? 1 : 0);
        QCOMPARE(st.s.transfer.ok, again);
        QCOMPARE(w.userChangeMade(), !again);
        QCOMPARE(test::commLogOf(st.env()).count("Block# 0 -- "), 1);
    }

    // The retry gets no answer either: the line is gone, the link drops and
    // the window closes.
    void secondSilenceDropsTheLink() {
        Stations st(templates);
        PSRegWindow w(st.s, st.link);
        w.show();
        w.setTick(0, PSRegWindow::ColRegister, true);
        st.pbx.failFrame(0, {Fault::NoReply});
        st.pbx.failFrame(1, {Fault::NoReply});
        st.env().prompts.answer(Answer::Yes);

        QVERIFY(!w.saveData(true));

        QVERIFY(!st.s.onLine);
        QVERIFY(w.isHidden());
        QCOMPARE(st.env().prompts.shownIds(), (QList<QList<int>>{{1843, 2534, 2535, 2536}, {2633, 2633}}));
        QCOMPARE(st.stationRequests(0), QList<pbxsim::Request>(2, station(16, 1)));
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

    // Three stations to terminate, the second refused or not answered and
    // not forced: the first is terminated, the second failed, the third not
    // attempted; the link stays up.
    void terminationStopsAtAFailure_data() {
        QTest::addColumn<bool>("silent");
        QTest::newRow("refused") << false;
        QTest::newRow("not answered") << true;
    }
    void terminationStopsAtAFailure() {
        QFETCH(bool, silent);
        Stations st(templates, {1, 2, 3});
        if (silent)
            st.pbx.failFrame(1, {Fault::NoReply});
        else
            st.pbx.handsets.stuck = {2};
        PSRegWindow w(st.s, st.link);
        for (int row : {0, 1, 2}) QVERIFY(w.setTick(row, PSRegWindow::ColTerminate, true));
        st.env().prompts.answer(Answer::No);  // not forced

        QVERIFY(!w.saveData(true));

        QVERIFY(st.s.onLine);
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

    // F5, F6 and F7 typed in the grid run OK, Apply and Cancel; F6 runs
    // Apply while its button is disabled.
    void functionKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("commands");
        QTest::addColumn<QList<int>>("asked");
        QTest::newRow("F5, nothing ticked: closes") << int(Qt::Key_F5) << false << true << 0 << QList<int>{};
        QTest::newRow("F5, a station ticked: registers, closes") << int(Qt::Key_F5) << true << true << 1 << QList<int>{1843};
        QTest::newRow("F6, nothing ticked: stores, stays") << int(Qt::Key_F6) << false << false << 0 << QList<int>{};
        QTest::newRow("F6, a station ticked: registers, stays") << int(Qt::Key_F6) << true << false << 1 << QList<int>{1843};
        QTest::newRow("F7, a station ticked: asks, stays") << int(Qt::Key_F7) << true << false << 0 << QList<int>{2859};
    }
    void functionKeys() {
        QFETCH(int, key);
        QFETCH(bool, tick);
        QFETCH(bool, closed);
        QFETCH(int, commands);
        QFETCH(QList<int>, asked);
        Stations st(templates, {});
        PSRegWindow w(st.s, st.link);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        if (tick) QVERIFY(w.setTick(0, PSRegWindow::ColRegister, true));
        st.env().prompts.answer(Answer::No);  // keep the ticks

        w.grid()->setFocus();
        QTest::keyClick(w.grid(), Qt::Key(key));

        QCOMPARE(w.isHidden(), closed);
        QCOMPARE(st.stationRequests(0).size(), commands);
        QList<int> titles;
        for (const auto& m : st.env().prompts.shown) titles << m.message.titleId;
        QCOMPARE(titles, asked);
    }

    // Print (its button, or Ctrl+P: the window is modal, so the main
    // window's Print Form cannot reach it) offers the grid to the print
    // dialog, which writes what the grid shows.
    void printTheGrid() {
        Stations st(templates);
        PSRegWindow w(st.s, st.link);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QString path = QDir(st.env().dataDir.path()).filePath("stations.txt");
        QStringList offered;
        auto exportGrid = [&] {
            auto* d = qobject_cast<forms::PrintSetupDialog*>(QApplication::activeModalWidget());
            if (!d) return;
            for (int i = 0; i < d->fields()->count(); ++i) offered << d->fields()->item(i)->text();
            d->printToFile()->setChecked(true);
            d->path()->setText(path);
            if (d->run()) d->accept();
            else d->reject();
        };
        QTimer::singleShot(0, exportGrid);
        QTest::mouseClick(w.findChild<QPushButton*>("cmdPrint"), Qt::LeftButton);
        QCOMPARE(offered.size(), int(PSRegWindow::ColumnCount));
        QCOMPARE(offered.at(PSRegWindow::ColNumber), st.s.text(3042));
        QFile exported(path);
        QVERIFY(exported.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(exported.readAll());
        QVERIFY(text.contains("751"));
        QVERIFY(text.contains(st.s.text(3042)));
        exported.close();
        QFile::remove(path);

        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTimer::singleShot(0, exportGrid);
        QTest::keyClick(w.grid(), Qt::Key_P, Qt::ControlModifier);
        QVERIFY(QFile::exists(path));
    }

    // The field-help window gets the notes of the window's fields, and the
    // line under the grid names the current column.
    void fieldHelpAndColumnName() {
        struct Notes final : core::FieldHelpView {
            QString text;
            void setNotes(const QString& n) override { text = n; }
        } notes;
        Stations st(templates);
        st.s.fieldHelp.view = &notes;
        PSRegWindow w(st.s, st.link);
        st.s.fieldHelp.view = nullptr;
        const QStringList fields{"PSTREG_PKF", "PSTNUM", "PSTINFO"};
        QCOMPARE(notes.text, st.s.fieldHelp.notesOf(st.s, fields));
        QVERIFY(!notes.text.isEmpty());
        QCOMPARE(w.fieldDesc()->text(), core::getColName(st.s, "PSTNUM"));  // the current cell starts in column 1
        w.grid()->setCurrentCell(2, PSRegWindow::ColRegistered);
        QCOMPARE(w.fieldDesc()->text(), core::getColName(st.s, "PSTINFO"));
        w.grid()->setCurrentCell(2, PSRegWindow::ColTerminate);
        QCOMPARE(w.fieldDesc()->text(), QString());
        // Moved through the columns by the arrow keys in the shown window, the line holds each name whole.
        w.show();
        QTest::keyClick(w.grid(), Qt::Key_Home, Qt::ControlModifier);
        for (int c = 0; c < w.grid()->columnCount(); ++c, QTest::keyClick(w.grid(), Qt::Key_Right)) {
            QCOMPARE(w.grid()->currentColumn(), c);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QVERIFY2(w.fieldDesc()->width() >= w.fieldDesc()->fontMetrics().horizontalAdvance(w.fieldDesc()->text()),
                     qPrintable(w.fieldDesc()->text()));
            if (c == PSRegWindow::ColNumber) test::windowShot(w, "psreg-number");
        }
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
        test::windowShot(d, "ps-data-clear");
        // The dialog says what Clear does, whole, above its two buttons.
        const auto* about = d.findChild<QLabel*>("lblClear");
        QVERIFY(about && about->isVisible());
        QCOMPARE(about->text(), st.s.text(online::text::ClearExplained));
        QVERIFY(about->height() >= about->heightForWidth(about->width()));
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

    // A clear the PBX refuses or does not answer is told once, by the
    // dialog, and the link stays up.
    void dataClearFailed_data() {
        QTest::addColumn<Fault>("fault");
        QTest::newRow("refused") << Fault::ErrorStatus;
        QTest::newRow("not answered") << Fault::NoReply;
    }
    void dataClearFailed() {
        QFETCH(Fault, fault);
        Stations st(templates);
        st.s.interactiveMode = true;
        online::PSDataClearDialog d(st.s, st.link);
        d.show();
        st.pbx.failFrame(0, {fault, 0});
        st.env().prompts.answer(Answer::Yes);
        d.clearClicked();
        QCOMPARE(st.env().prompts.shownIds(), (QList<QList<int>>{{2524, 2523}, {2524, 2525}}));
        QVERIFY(d.isVisible());
        QVERIFY(st.s.onLine);
    }
};

QTEST_MAIN(TestPSRegistration)
#include "tst_psregistration.moc"
