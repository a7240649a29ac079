// Block transfer, commands and link errors against the simulated PBX on the
// in-process line; time limits run on the test clock.
#include "LinkRig.h"

#include <QRegularExpression>
#include <QTest>

using namespace wxa;
using link::LoginResult;
using pbxsim::Fault;
using pbxsim::Model;

// Registers the simulator's model and fault types and Answer with Qt's meta-type system, which
// QTest::addColumn and QFETCH need to carry them as data-row values.
Q_DECLARE_METATYPE(pbxsim::Model)
Q_DECLARE_METATYPE(pbxsim::Fault)
Q_DECLARE_METATYPE(wxa::Answer)

namespace {

// Builds a rig on a simulated PBX of the given model and framing and logs it in. A refused log-in
// calls qFatal, which ends the whole test run and not just the current test, since no later step
// could mean anything without a session.
std::unique_ptr<test::LinkRig> loggedIn(bool extended = true, Model model = Model::Master) {
    auto rig = std::make_unique<test::LinkRig>(test::pbxConfig(model, extended));
    if (rig->logIn() != LoginResult::LoginOK) qFatal("the simulated PBX refused the log-in");
    return rig;
}

// The bytes of a block entry as the PBX holds them, from its first item.
QByteArray pbxBytes(test::LinkRig& rig, int blockArrayId, int firstItem = -1) {
    // at() assumes the entry exists. The length is totalItems times itemDataSize, counted in the
    // units the image works in. firstItem lets a caller read from a row other than the entry's
    // dataItemNo, as cabinetHalves does for a slave's own items.
    const core::BlockDefEntry& e = rig.session->blockDefs.at(blockArrayId);
    return rig.pbx.image().bytes(e.blockNo, firstItem < 0 ? e.dataItemNo : firstItem, 0, e.totalItems * e.itemDataSize);
}

// A block of the test's own at an entry the PBX's plan leaves free.
constexpr int TestEntry = 230;
// Fills entry TestEntry in the session's table and defines a block of pbxRows rows of itemUnits
// units each in the PBX image. pbxRows must reach firstItem + totalItems, e.g. 10 + 100 = 110 in
// hundredItemsOfFourBothWays. The returned reference points into the session's table.
core::BlockDefEntry& defineTestBlock(test::LinkRig& rig, int totalItems, int itemUnits, int firstItem, bool eachCabinet,
                                     int pbxRows) {
    core::BlockDefEntry& e = rig.session->blockDefs.at(TestEntry);
    e.blockNo = TestEntry;
    e.totalItems = totalItems;
    e.itemDataSize = itemUnits;
    // dataSize equals itemDataSize, so each item holds one field that fills it.
    e.dataSize = itemUnits;
    e.dataItemNo = firstItem;
    // Setting storedLocal makes the link split the entry by cabinet, which cabinetHalves checks.
    e.storedLocal = eachCabinet;
    rig.pbx.image().define(TestEntry, pbxRows, itemUnits);
    return e;
}

// Makes n bytes stepping by 5 from seed and wrapping through char, so neighbouring bytes differ
// and a frame written at the wrong row or offset shows up in a comparison. For example, seed 'a'
// gives 'a', 'f', 'k' and so on.
QByteArray newBytes(qsizetype n, char seed) {
    QByteArray b(n, '\0');
    for (qsizetype i = 0; i < n; ++i) b[i] = static_cast<char>(seed + i * 5);
    return b;
}

// The rows of the frames the PBX took since the given one.
QList<int> rowsSince(const test::LinkRig& rig, qsizetype first) {
    QList<int> rows;
    for (qsizetype i = first; i < rig.pbx.requests().size(); ++i) {
        const QByteArray& b = rig.pbx.requests().at(i).body;
        // The row sits big-endian in body bytes 1 and 2 of each request, so bytes 0x00 0x28 give
        // row 40.
        rows << static_cast<quint8>(b.at(1)) * 256 + static_cast<quint8>(b.at(2));
    }
    return rows;
}

// Needs at least one shown message; where a case may show none, callers check emptiness first.
const Message& lastShown(const test::LinkRig& rig) { return rig.env.prompts.shown.last().message; }

// Each enum picks which link call a row of a data-driven test makes, and the slot's switch maps
// each value to one call.
enum class Action { Read120, Write10, Register1, ClearStations, Command10, MasterId };
enum class Command { Register, Terminate, ForceTerminate, Clear, After21, After259, After34, Identification };
enum class Limited { Read, Register, Terminate, Identification };
enum class Misuse { BlockNumber, Row, Offset, Count, OddData, NoEntry, NoBlockNumber, ImageSize, StationZero, Station257 };

}  // namespace

// These enums are declared in the anonymous namespace above and registered here at global scope so
// QFETCH can read them.
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(Command)
Q_DECLARE_METATYPE(Limited)
Q_DECLARE_METATYPE(Misuse)

class TestLinkBlocks : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the exact leading bytes the program must put on the line for one call, in
    // normal or extended framing.
    void frameBytes_data() {
        QTest::addColumn<bool>("extended");
        QTest::addColumn<Action>("action");
        QTest::addColumn<QByteArray>("frame");  // what the program wrote, from its first byte
        QTest::newRow("read of 120 units, normal") << false << Action::Read120 << QByteArray::fromHex("0701030001007884");
        QTest::newRow("read of 120 units, extended") << true << Action::Read120 << QByteArray::fromHex("0009000103000100007886");
        QTest::newRow("write of 10 bytes, normal") << false << Action::Write10 << QByteArray::fromHex("100003000000");
        QTest::newRow("write of 10 bytes, extended") << true << Action::Write10 << QByteArray::fromHex("0011000003000000");
        QTest::newRow("register station 1, normal") << false << Action::Register1 << QByteArray::fromHex("03100013");
        QTest::newRow("clear stations, extended") << true << Action::ClearStations << QByteArray::fromHex("0003001518");
        QTest::newRow("command 10, extended") << true << Action::Command10 << QByteArray::fromHex("0003000a0d");
        QTest::newRow("master identification, normal") << false << Action::MasterId << QByteArray::fromHex("0308000b");
    }
    void frameBytes() {
        QFETCH(bool, extended);
        QFETCH(Action, action);
        QFETCH(QByteArray, frame);
        auto rig = loggedIn(extended);
        link::Link& l = rig->link;
        // Taken after log-in, so the later difference counts only the bytes of this call's reply.
        const qint64 received = rig->line.bytesFromPbx();
        QByteArray payload;
        QString identification;

        bool done = false;
        switch (action) {
        case Action::Read120: done = l.dbRead(3, 1, 0, 120, payload); break;
        case Action::Write10: done = l.dbWrite(3, 0, 0, newBytes(10, 'a')); break;
        case Action::Register1: done = l.registerPS(1); break;
        case Action::ClearStations: done = l.clearPSData(); break;
        case Action::Command10: done = l.sendCommand10(); break;
        case Action::MasterId: done = l.getSystemID(0, identification); break;
        }

        QVERIFY(done);
        // Only the last write is checked, and only up to the expected frame's length, so any bytes
        // after it in the same write are not compared.
        QCOMPARE(rig->line.writes().last().left(frame.size()), frame);
        QCOMPARE(rig->pbx.badRequests(), 0);
        if (action == Action::Read120) {
            QCOMPARE(payload, rig->pbx.image().bytes(3, 1, 0, 120));
            // 120 units arrive as 240 payload bytes, so the reply adds 4 bytes in normal framing
            // and 6 in extended framing.
            QCOMPARE(rig->line.bytesFromPbx() - received, extended ? 246 : 244);
        }
        if (action == Action::MasterId) QCOMPARE(identification, QStringLiteral("KELB 741AD V1.00"));
    }

    // frames is how many read requests the entry's image takes. Entry 5 needs 11 in normal framing
    // but 3 in extended framing, so extended frames carry more units each.
    void readBlocks_data() {
        QTest::addColumn<bool>("extended");
        QTest::addColumn<int>("blockArrayId");
        QTest::addColumn<int>("frames");
        QTest::newRow("one frame") << false << 13 << 1;
        QTest::newRow("many frames, normal") << false << 5 << 11;
        QTest::newRow("many frames, extended") << true << 5 << 3;
        QTest::newRow("an entry from item 96 of its block") << false << 81 << 13;
    }
    void readBlocks() {
        QFETCH(bool, extended);
        QFETCH(int, blockArrayId);
        QFETCH(int, frames);
        auto rig = loggedIn(extended);
        const core::BlockDefEntry& e = rig->session->blockDefs.at(blockArrayId);
        const qsizetype before = rig->pbx.requests().size();

        QByteArray image;
        QVERIFY(rig->link.getBlockDATA(blockArrayId, image));

        QCOMPARE(image, pbxBytes(*rig, blockArrayId));
        QCOMPARE(rig->pbx.requests().size() - before, frames);
        // The first frame must start at the entry's dataItemNo, not at row 0; for entry 81 that
        // row lies inside its block.
        QCOMPARE(rowsSince(*rig, before).first(), e.dataItemNo);
        for (qsizetype i = before; i < rig->pbx.requests().size(); ++i) {
            QCOMPARE(rig->pbx.requests().at(i).command, 1);
            // Every read frame is command 1 and names the entry's block number in body byte 0.
            QCOMPARE(static_cast<quint8>(rig->pbx.requests().at(i).body.at(0)), e.blockNo);
        }
        // A clean read shows no message.
        QVERIFY(rig->env.prompts.shown.isEmpty());
    }

    // The waits end as the last byte of each reply comes in: a read at 9600
    // baud takes the line time of its bytes and nothing more.
    void readTakesItsLineTime_data() {
        QTest::addColumn<bool>("extended");
        QTest::newRow("normal framing") << false;
        QTest::newRow("extended framing") << true;
    }
    void readTakesItsLineTime() {
        QFETCH(bool, extended);
        // Built directly rather than with loggedIn so it can pass the identity and a 9600 baud
        // line, which makes the test clock advance by each byte's line time.
        test::LinkRig rig(test::pbxConfig(Model::Master, extended), {0, 2, 4}, 9600);
        QCOMPARE(rig.logIn(), LoginResult::LoginOK);
        // Counts bytes in both directions after log-in, since the clock advances for requests as
        // well as replies.
        const qint64 bytesBefore = rig.line.bytesToPbx() + rig.line.bytesFromPbx();
        const qint64 start = rig.env.clock.monotonicUs();

        QByteArray image;
        QVERIFY(rig.link.getBlockDATA(5, image));

        // Extended framing gives 3 * 17 + 2560 = 2611 bytes. At ten bits a byte these take 2611 *
        // 10 * 1e6 / 9600, about 2719792 µs, and the check allows 11 µs of slack either way.
        const qint64 bytes = rig.line.bytesToPbx() + rig.line.bytesFromPbx() - bytesBefore;
        // Normal framing gives 11 * 12 + 2560 = 2692 bytes; both frame counts match what
        // readBlocks checks for entry 5.
        QCOMPARE(bytes, extended ? 3 * (11 + 6) + 2560 : 11 * (8 + 4) + 2560);  // requests and g + 4 + 2n replies
        // A start bit, eight data bits and a stop bit at 9600 baud.
        QVERIFY(qAbs(rig.env.clock.monotonicUs() - start - qint64(bytes * 10 * 1e6 / 9600)) <= 11);
    }

    // A block of 100 items of 4 units, granule 4, from item 10: frames of 120,
    // 120, 120 and 40 units at items 10, 40, 70 and 100, both ways.
    void hundredItemsOfFourBothWays() {
        // Normal framing, in which this block's read frames hold 120 units each, except the last.
        auto rig = loggedIn(false);
        defineTestBlock(*rig, 100, 4, 10, false, 110);
        const qsizetype before = rig->pbx.requests().size();
        // 100 items of 4 units make 400 units, and the image is 800 bytes, two bytes to a unit.
        const QByteArray written = newBytes(800, 'w');

        QByteArray image;
        QVERIFY(rig->link.getBlockDATA(TestEntry, image));
        QVERIFY(rig->link.setBlockDATA(TestEntry, written));

        QCOMPARE(image.size(), 800);
        // The read's four rows come first, then the write's same four rows. 30 items of 4 units
        // fill each 120-unit frame, so the rows step by 30 from 10.
        QCOMPARE(rowsSince(*rig, before), (QList<int>{10, 40, 70, 100, 10, 40, 70, 100}));
        QList<int> counts;
        // Body byte 4 carries each read frame's unit count.
        for (qsizetype i = before; i < before + 4; ++i) counts << static_cast<quint8>(rig->pbx.requests().at(i).body.at(4));
        QCOMPARE(counts, (QList<int>{120, 120, 120, 40}));
        QCOMPARE(pbxBytes(*rig, TestEntry), written);
    }

    // loadedItems is how many items the session's table holds for the cabinet-split entry; rows
    // are the frame starts expected for the read, and again for the write.
    void cabinetHalves_data() {
        QTest::addColumn<Model>("model");
        QTest::addColumn<int>("loadedItems");  // as the block table holds them
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<int>("firstItem");    // of the image in the PBX
        // With both cabinets, 20 items go in two frames of 10: the master's at row 5 and the
        // slave's at row 15. A slave alone uses only its own 10 items, from row 15.
        QTest::newRow("master plus slave: two halves, master first") << Model::MasterSlave << 20 << QList<int>{5, 15} << 5;
        QTest::newRow("slave alone: its own items") << Model::SlaveAlone << 10 << QList<int>{15} << 15;
        QTest::newRow("master alone") << Model::Master << 10 << QList<int>{5} << 5;
    }
    void cabinetHalves() {
        QFETCH(Model, model);
        QFETCH(int, loadedItems);
        QFETCH(QList<int>, rows);
        QFETCH(int, firstItem);
        auto rig = loggedIn(true, model);
        // Items of 6 units are 12 bytes, hence loadedItems * 12 written bytes; 25 PBX rows cover
        // rows 5 to 24.
        defineTestBlock(*rig, loadedItems, 6, 5, true, 25);
        const qsizetype before = rig->pbx.requests().size();
        const QByteArray written = newBytes(loadedItems * 12, 'h');

        QByteArray image;
        QVERIFY(rig->link.getBlockDATA(TestEntry, image));
        QCOMPARE(image, pbxBytes(*rig, TestEntry, firstItem));
        QVERIFY(rig->link.setBlockDATA(TestEntry, written));

        // Reads and writes use the same rows, so the expected list is rows twice over.
        QCOMPARE(rowsSince(*rig, before), rows + rows);
        QCOMPARE(pbxBytes(*rig, TestEntry, firstItem), written);
    }

    // The frames before a refused one stay written.
    void writeStopsAtTheRefusedFrame() {
        // In normal framing entry 5 takes 11 frames (see readBlocks), each of 120 units, or 240
        // bytes.
        auto rig = loggedIn(false);
        const QByteArray old = pbxBytes(*rig, 5);
        const QByteArray written = newBytes(old.size(), 'n');
        // Frame index 2, counting from 0 like the other failFrame calls, is refused with status 2,
        // so frames 0 and 1 (480 bytes) have already reached the PBX.
        rig->pbx.failFrame(2, {Fault::ErrorStatus, 2});

        QVERIFY(!rig->link.setBlockDATA(5, written));

        const QByteArray now = pbxBytes(*rig, 5);
        QCOMPARE(now.left(480), written.left(480));
        QCOMPARE(now.mid(480), old.mid(480));
        // Status 2 maps to text 2680 by the 2678 + code rule that errorCodes checks, and the comm
        // log line names block 5.
        QCOMPARE(lastShown(*rig).textIds, QList<int>{2680});
        QVERIFY(rig->commLog().endsWith(" - Block# 5 -- " + rig->session->text(2680) + "\r\n"));
    }

    void errorCodes_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("textId");
        QTest::addColumn<QString>("after");  // what follows the text
        // Codes 0 to 5 each have their own text, 2678 + code, with nothing appended; e.g. code 3
        // gives 2681.
        for (int code = 0; code <= 5; ++code) QTest::addRow("code %d", code) << code << 2678 + code << "";
        // Any other code falls back to text 3980 followed by the code's decimal digits, so code
        // 200 gives text 3980 then "200".
        for (int code : {6, 7, 200}) QTest::addRow("code %d", code) << code << 3980 << QString::number(code);
    }
    void errorCodes() {
        QFETCH(int, code);
        QFETCH(int, textId);
        QFETCH(QString, after);
        auto rig = loggedIn();
        // The read of entry 13, which readBlocks shows takes a single frame, gets the error status
        // on that first frame.
        rig->pbx.failFrame(0, {Fault::ErrorStatus, code});
        const qint64 start = rig->elapsedMs();

        QByteArray image("untouched");
        QVERIFY(!rig->link.getBlockDATA(13, image));

        // A failed read leaves the caller's buffer as it was.
        QCOMPARE(image, QByteArray("untouched"));
        QCOMPARE(rig->elapsedMs() - start, 0);  // an error reply ends the wait
        // An error status is still an answer from the PBX, so the session stays on line.
        QVERIFY(rig->session->onLine);
        const Message& m = lastShown(*rig);
        QCOMPARE(m.icon, Icon::Critical);
        QCOMPARE(m.textIds, QList<int>{textId});
        QCOMPARE(m.titleId, 2633);
        QCOMPARE(m.text, rig->session->text(textId) + after);
        // The comm log must hold exactly one line: any prefix, an hh:mm:ss time, the block number
        // and the shown text. The text is escaped because it may hold regex characters.
        const QRegularExpression line(QStringLiteral("^.+ \\d\\d:\\d\\d:\\d\\d - Block# 13 -- %1\r\n$")
                                          .arg(QRegularExpression::escape(m.text)));
        QVERIFY2(line.match(rig->commLog()).hasMatch(), qPrintable(rig->commLog()));
    }

    void faults_data() {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<bool>("onLine");
        QTest::addColumn<bool>("accepted");
        // elapsedMs is the test-clock time the read takes: 10000 where the link waits out its
        // limit, 0 where a bad reply ends the wait at once.
        QTest::addColumn<int>("textId");  // 0: nothing shown
        QTest::addColumn<int>("elapsedMs");
        // With the session on line, silence forces the link off line and shows 2633; off line, the
        // same silence shows nothing and logs nothing.
        QTest::newRow("no reply while on line") << Fault::NoReply << 0 << true << false << 2633 << 10000;
        QTest::newRow("no reply while off line") << Fault::NoReply << 0 << false << false << 0 << 10000;
        QTest::newRow("wrong checksum") << Fault::BadChecksum << 0 << true << false << 3981 << 0;
        QTest::newRow("another command echoed") << Fault::BadEcho << 0 << true << false << 3981 << 0;
        QTest::newRow("length of no such reply") << Fault::BadLength << 0 << true << false << 3981 << 0;
        // A payload a word short arrives whole and is rejected at once. A reply missing its last
        // byte is only given up after the full 10000 ms wait.
        QTest::newRow("payload a word short") << Fault::ShortPayload << 0 << true << false << 2684 << 0;
        QTest::newRow("last byte missing") << Fault::Truncated << 0 << true << false << 2684 << 10000;
        // A reply at 9 s falls inside the 10 s limit and is accepted; at 11 s the wait ends at 10
        // s and counts as no reply.
        QTest::newRow("reply after 9 s") << Fault::Delayed << 9000 << true << true << 0 << 9000;
        QTest::newRow("reply after 11 s") << Fault::Delayed << 11000 << true << false << 2633 << 10000;
        // A reply split in two parts is put back together, and the wait ends with its second part
        // at 5000 ms.
        QTest::newRow("reply in two parts") << Fault::Split << 5000 << true << true << 0 << 5000;
    }
    void faults() {
        QFETCH(Fault, fault);
        QFETCH(int, delayMs);
        QFETCH(bool, onLine);
        QFETCH(bool, accepted);
        QFETCH(int, textId);
        QFETCH(int, elapsedMs);
        auto rig = loggedIn();
        rig->session->onLine = onLine;
        int forced = 0;
        // Counts forced drops and passes any message that comes with one to the session's prompts,
        // so the shown-message check below can see text 2633.
        rig->link.onForcedOffLine = [&](const std::optional<Message>& told) {
            ++forced;
            if (told) rig->session->prompts.message(*told);
        };
        // Each fault carries a code of 0 and delayMs; only the Delayed and Split rows set a delay.
        rig->pbx.failFrame(0, {fault, 0, delayMs});
        const qint64 start = rig->elapsedMs();

        QByteArray image("untouched");
        QCOMPARE(rig->link.getBlockDATA(13, image), accepted);

        QCOMPARE(image, accepted ? pbxBytes(*rig, 13) : QByteArray("untouched"));
        QCOMPARE(rig->elapsedMs() - start, elapsedMs);
        QCOMPARE(rig->env.prompts.shown.isEmpty() ? 0 : lastShown(*rig).textIds.first(), textId);
        // Whenever a message is shown the comm log gets exactly one "Block# 13" line; otherwise it
        // gets none.
        QCOMPARE(rig->commLog().count(QLatin1String("Block# 13")), textId ? 1 : 0);
        QCOMPARE(forced, textId == 2633 ? 1 : 0);
        // Only a forced drop (the 2633 cases) takes the session off line, and a session already
        // off line stays off.
        QCOMPARE(rig->session->onLine, onLine && textId != 2633);
    }

    // limitMs is how long each call waits for a missing reply on the test clock: a block read 10 s
    // direct and 20 s by modem, station commands 300 s, and identification 10 s even by modem.
    void timeLimits_data() {
        QTest::addColumn<Limited>("call");
        QTest::addColumn<bool>("modem");
        QTest::addColumn<int>("limitMs");
        QTest::newRow("block read, direct") << Limited::Read << false << 10000;
        QTest::newRow("block read, modem") << Limited::Read << true << 20000;
        QTest::newRow("register a station") << Limited::Register << false << 300000;
        QTest::newRow("terminate a station by modem") << Limited::Terminate << true << 300000;
        QTest::newRow("identification, modem") << Limited::Identification << true << 10000;
    }
    void timeLimits() {
        QFETCH(Limited, call);
        QFETCH(bool, modem);
        QFETCH(int, limitMs);
        auto rig = loggedIn();
        // Off line, a missing reply shows nothing, so only the waited time is checked.
        rig->session->onLine = false;
        rig->link.modemLink = modem;
        rig->pbx.failFrame(0, {Fault::NoReply});
        const qint64 start = rig->elapsedMs();

        QByteArray image;
        QString identification;
        switch (call) {
        case Limited::Read: QVERIFY(!rig->link.getBlockDATA(13, image)); break;
        case Limited::Register: QVERIFY(!rig->link.registerPS(2)); break;
        case Limited::Terminate: QVERIFY(!rig->link.terminatePS(2)); break;
        case Limited::Identification: QVERIFY(!rig->link.getSystemID(0, identification)); break;
        }

        QCOMPARE(rig->elapsedMs() - start, limitMs);
        // The station-command flag must be cleared whichever call timed out.
        QVERIFY(!rig->link.psCommandActive);
    }

    void registrationAnsweredAfter250s() {
        auto rig = loggedIn();
        // The delay of 250000 ms falls inside the 300 s limit that station registration gets, so
        // the reply is taken.
        rig->pbx.failFrame(0, {Fault::Delayed, 0, 250000});
        QVERIFY(rig->link.registerPS(2));
        // The wait ran past the reply's delay, so the call did not give up early.
        QCOMPARE(rig->elapsedMs() > 250000, true);
        QVERIFY(rig->pbx.registeredStations.contains(2));
        QVERIFY(!rig->link.psCommandActive);
    }

    void commands_data() {
        QTest::addColumn<Command>("call");
        QTest::addColumn<int>("command");
        QTest::addColumn<QByteArray>("body");
        // A station goes in the body as its number less one: station 3 as 0x02, station 5 as 0x04.
        QTest::newRow("register station 3") << Command::Register << 16 << QByteArray("\x02", 1);
        QTest::newRow("terminate station 3") << Command::Terminate << 17 << QByteArray("\x02", 1);
        QTest::newRow("force station 5 off") << Command::ForceTerminate << 20 << QByteArray("\x04", 1);
        QTest::newRow("clear the stations") << Command::Clear << 21 << QByteArray();
        QTest::newRow("after the day/night write") << Command::After21 << 10 << QByteArray();
        QTest::newRow("after the options write") << Command::After259 << 18 << QByteArray();
        QTest::newRow("after the write of block 34") << Command::After34 << 19 << QByteArray();
        // Block 255 is read by command 8, with unit 0 in its one body byte.
        QTest::newRow("identification into block 255") << Command::Identification << 8 << QByteArray(1, '\0');
    }
    void commands() {
        QFETCH(Command, call);
        QFETCH(int, command);
        QFETCH(QByteArray, body);
        auto rig = loggedIn();
        link::Link& l = rig->link;
        // Both stations start registered, so terminating 3 and forcing 5 off each have a station
        // to act on.
        rig->pbx.registeredStations = {3, 5};

        bool done = false;
        switch (call) {
        case Command::Register: done = l.registerPS(3); break;
        case Command::Terminate: done = l.terminatePS(3); break;
        case Command::ForceTerminate: done = l.forceTerminatePS(5); break;
        case Command::Clear: done = l.clearPSData(); break;
        case Command::After21: done = l.sendCommand10(); break;
        case Command::After259: done = l.sendCommand18(); break;
        case Command::After34: done = l.sendCommand19(); break;
        case Command::Identification: done = l.readSystemIDBlock(255, 0); break;
        }

        QVERIFY(done);
        // The last request must match both the command number and the body exactly.
        QCOMPARE(rig->pbx.requests().last(), (pbxsim::Request{command, body}));
        QVERIFY(rig->env.prompts.shown.isEmpty());
        if (call == Command::Terminate) QVERIFY(!rig->pbx.registeredStations.contains(3));
        // The identification read stores its string in the first value of entry 255.
        if (call == Command::Identification)
            QCOMPARE(rig->session->blockDefs.at(255).values.first(), QStringLiteral("KELB 741AD V1.00"));
    }

    // A station the PBX will not let go may be forced off when the user says
    // so.
    void terminationRefused_data() {
        QTest::addColumn<Answer>("answer");
        QTest::newRow("forced") << Answer::Yes;
        QTest::newRow("left") << Answer::No;
    }
    void terminationRefused() {
        QFETCH(Answer, answer);
        auto rig = loggedIn();
        // Queues the answer to the question that follows the refusal.
        rig->env.prompts.answer(answer);

        // The simulated PBX refuses to let station 4 go, so only a Yes answer, which forces it
        // off, makes the call succeed.
        QCOMPARE(rig->link.terminatePS(4), answer == Answer::Yes);

        QCOMPARE(lastShown(*rig).textIds, QList<int>{2685});
        QCOMPARE(lastShown(*rig).titleId, 1844);
        // Yes ends with command 20, the forced termination; with No, the refused command 17 stays
        // the last request.
        QCOMPARE(rig->pbx.requests().last().command, answer == Answer::Yes ? 20 : 17);
        QVERIFY(!rig->link.psCommandActive);
    }

    // A command after a block write that the PBX refuses, or leaves
    // unanswered, fails the write and is reported once; the link stays up,
    // unless the request before got no reply either (the line is gone).
    void commandFailuresAreReported_data() {
        QTest::addColumn<Command>("call");
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<bool>("silenceBefore");
        QTest::addColumn<int>("textId");
        // An unanswered command after a block write shows 3985 and keeps the link. A refused one
        // shows its error-status text, here 2682 for code 4.
        QTest::newRow("18 unanswered keeps the link") << Command::After259 << Fault::NoReply << false << 3985;
        QTest::newRow("19 unanswered keeps the link") << Command::After34 << Fault::NoReply << false << 3985;
        QTest::newRow("10 unanswered keeps the link") << Command::After21 << Fault::NoReply << false << 3985;
        QTest::newRow("18 refused") << Command::After259 << Fault::ErrorStatus << false << 2682;
        // When the station command before also got no reply, a second silence shows 2633 and drops
        // the link.
        QTest::newRow("19 unanswered after silence drops the link") << Command::After34 << Fault::NoReply << true << 2633;
    }
    void commandFailuresAreReported() {
        QFETCH(Command, call);
        QFETCH(Fault, fault);
        QFETCH(bool, silenceBefore);
        QFETCH(int, textId);
        auto rig = loggedIn();
        if (silenceBefore) {
            rig->pbx.failFrame(0, {Fault::NoReply});
            // This first silence makes clearPSData fail while the session stays on line; it is the
            // earlier silence that the next missing reply counts against.
            QVERIFY(!rig->link.clearPSData());  // a station command: told by its window, the link kept
            QVERIFY(rig->session->onLine);
        }
        // Code 4 matters only to the ErrorStatus row, whose text 2682 is 2678 + 4.
        rig->pbx.failFrame(0, {fault, 4});
        const qint64 start = rig->elapsedMs();

        bool done = true;
        switch (call) {
        case Command::After21: done = rig->link.sendCommand10(); break;
        case Command::After259: done = rig->link.sendCommand18(); break;
        // default covers After34; this test's rows use only the three follow-up commands.
        default: done = rig->link.sendCommand19(); break;
        }

        QVERIFY(!done);
        // Exactly one message is shown, the follow-up command's.
        QCOMPARE(rig->env.prompts.shown.size(), 1);
        QCOMPARE(lastShown(*rig).textIds, QList<int>{textId});
        QCOMPARE(lastShown(*rig).titleId, 2633);
        QCOMPARE(rig->session->onLine, textId != 2633);
        // Only a missing reply costs the wait of 10000 ms or more; a refusal returns at once.
        QCOMPARE(rig->elapsedMs() - start >= 10000, fault == Fault::NoReply);  // the reply's wait, on the test clock
        // Each failure logs one "Block# 0" line, so with the silence before there are two.
        QCOMPARE(rig->commLog().count(QLatin1String(" - Block# 0 -- ")), silenceBefore ? 2 : 1);
    }

    // Reading a unit's identification into its block fails whenever the
    // unit does not answer, on every system.
    void identificationBlock_data() {
        // blockArrayId 254 is read from unit 1 and 255 from unit 0; the read succeeds only where
        // that unit exists in the model.
        QTest::addColumn<Model>("model");
        QTest::addColumn<int>("blockArrayId");
        QTest::addColumn<int>("unit");
        QTest::addColumn<bool>("read");
        QTest::newRow("slave of master plus slave") << Model::MasterSlave << 254 << 1 << true;
        QTest::newRow("no slave beside the master") << Model::Master << 254 << 1 << false;
        QTest::newRow("no master beside the slave") << Model::SlaveAlone << 255 << 0 << false;
    }
    void identificationBlock() {
        QFETCH(Model, model);
        QFETCH(int, blockArrayId);
        QFETCH(int, unit);
        QFETCH(bool, read);
        auto rig = loggedIn(true, model);
        // Seeds a marker value so a failed read can be seen to leave the entry untouched.
        rig->session->blockDefs.at(blockArrayId).values = {QStringLiteral("before")};

        QCOMPARE(rig->link.readSystemIDBlock(blockArrayId, unit), read);

        QCOMPARE(rig->session->blockDefs.at(blockArrayId).values.first(),
                 read ? QStringLiteral("KELB 741AD V1.00") : QStringLiteral("before"));
    }

    // Each row passes one argument outside what its field holds, and expects the error number
    // raised and the routine's name in the error log.
    void valuesBeyondTheirFields_data() {
        QTest::addColumn<Misuse>("misuse");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("loggedAs");
        // Block number and offset fit one byte, so 256 overflows; row and count fit 16 bits, so
        // 65536 overflows.
        QTest::newRow("block 256") << Misuse::BlockNumber << int(err::Overflow) << "DBRead";
        QTest::newRow("row 65536") << Misuse::Row << int(err::Overflow) << "DBRead";
        QTest::newRow("offset 256") << Misuse::Offset << int(err::Overflow) << "DBRead";
        QTest::newRow("count 65536") << Misuse::Count << int(err::Overflow) << "DBRead";
        // Three bytes cannot be split into two-byte units, which raises InvalidArgument rather
        // than Overflow.
        QTest::newRow("odd data") << Misuse::OddData << int(err::InvalidArgument) << "DBWrite";
        // 276 is past the end of the block table; entry 11 is in the table but has no block
        // number; 15 bytes is not the size of entry 13's image.
        QTest::newRow("entry 276") << Misuse::NoEntry << int(err::SubscriptOutOfRange) << "GETBlockDATA";
        QTest::newRow("entry without a block") << Misuse::NoBlockNumber << int(err::SubscriptOutOfRange) << "GETBlockDATA";
        QTest::newRow("image of the wrong size") << Misuse::ImageSize << int(err::SubscriptOutOfRange) << "SETBlockDATA";
        // Stations go out as their number less one in a byte, so only 1 to 256 fit and 0 and 257
        // overflow.
        QTest::newRow("station 0") << Misuse::StationZero << int(err::Overflow) << "SendParamCommand";
        QTest::newRow("station 257") << Misuse::Station257 << int(err::Overflow) << "SendParamCommand";
    }
    void valuesBeyondTheirFields() {
        QFETCH(Misuse, misuse);
        QFETCH(int, error);
        QFETCH(QString, loggedAs);
        auto rig = loggedIn();
        link::Link& l = rig->link;
        const qsizetype frames = rig->pbx.requests().size();
        QByteArray out;

        // errorNumberOf runs the call and returns the error number it raised.
        const int raised = test::errorNumberOf([&] {
            switch (misuse) {
            case Misuse::BlockNumber: l.dbRead(256, 0, 0, 1, out); break;
            case Misuse::Row: l.dbRead(3, 65536, 0, 1, out); break;
            case Misuse::Offset: l.dbRead(3, 0, 256, 1, out); break;
            case Misuse::Count: l.dbRead(3, 0, 0, 65536, out); break;
            case Misuse::OddData: l.dbWrite(3, 0, 0, "abc"); break;
            case Misuse::NoEntry: l.getBlockDATA(276, out); break;
            case Misuse::NoBlockNumber: l.getBlockDATA(11, out); break;
            case Misuse::ImageSize: l.setBlockDATA(13, QByteArray(15, '\0')); break;
            case Misuse::StationZero: l.registerPS(0); break;
            case Misuse::Station257: l.sendParamCommand(16, 257); break;
            }
        });

        QCOMPARE(raised, error);
        QVERIFY(rig->errorLog().contains(QStringLiteral("Form/Module: ") + loggedAs));
        // No frame reaches the PBX for a bad argument, so the check happens before anything is
        // sent.
        QCOMPARE(rig->pbx.requests().size(), frames);
        // A station command that fails on its argument must not leave the station-command flag
        // set.
        QVERIFY(!rig->link.psCommandActive);
    }
};

// Runs the test class without a GUI application.
QTEST_GUILESS_MAIN(TestLinkBlocks)
#include "tst_linkblocks.moc"
