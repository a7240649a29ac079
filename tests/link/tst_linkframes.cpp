// The link's rules that need no line: reply checks, the banner, the port
// settings text and the chunks of a block transfer.
#include "TestEnv.h"
#include "core/BlockDefs.h"
#include "link/BlockTransfer.h"
#include "link/Frames.h"
#include "link/Login.h"
#include "link/ReplyReader.h"
#include "link/Transport.h"

#include <QTest>

using namespace wxa;
using namespace wxa::link;

namespace {

// Builds a QByteArray from ints, one byte per value, so rows can write bytes such as 0xA1 as plain
// numbers; each value is cast to char, so only its low eight bits are kept.
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray b;
    for (int v : values) b.append(static_cast<char>(v));
    return b;
}

// Appends checksum() of every byte so far as the last byte and returns the result; the argument is
// taken by value, so the caller's array is not changed.
QByteArray withSum(QByteArray b) { return b.append(static_cast<char>(checksum(b))); }

// Turns a CheckedReply into a comparable string: "ok " plus the lowercase hex payload when there
// is no error, so payload A1 B2 11 13 gives "ok a1b21113" and an empty payload gives "ok ".
// Otherwise the fault name is looked up by int(fault), so the array's order must follow
// CommFault's values. Only Refused adds the code byte.
QString outcomeOf(const CheckedReply& r) {
    if (!r.error) return QStringLiteral("ok ") + QString::fromLatin1(r.payload.toHex());
    static const char* const faults[] = {"refused", "NoReply", "ShortReply", "BadReply"};
    const QString fault = QString::fromLatin1(faults[int(r.error->fault)]);
    return r.error->fault == CommFault::Refused ? fault + QStringLiteral(" %1").arg(r.error->code) : fault;
}

// One "row/offset/units@imageUnit" entry per chunk, joined by spaces, so a whole transfer plan
// compares as one string, for example "10/0/120@0 40/0/120@120".
QString describe(const std::vector<Chunk>& chunks) {
    QStringList parts;
    for (const Chunk& c : chunks) parts << QStringLiteral("%1/%2/%3@%4").arg(c.row).arg(c.offset).arg(c.units).arg(c.imageUnit);
    return parts.join(QLatin1Char(' '));
}

}  // namespace

// Each slot runs once per row of its _data table. All of them call the link's pure functions
// directly, with no line or simulated PBX.
class TestLinkFrames : public QObject {
    Q_OBJECT

private slots:
    void replyChecks_data() {
        QTest::addColumn<bool>("extended");
        QTest::addColumn<int>("payloadBytes");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("length");  // from the length bytes; -1 impossible
        QTest::addColumn<QString>("outcome");  // "ok <hex payload>", "refused <code>", or the fault

        // A read of two units, command 1.
        QTest::newRow("normal read") << false << 4 << withSum(bytes({7, 1, 0, 0xA1, 0xB2, 0x11, 0x13})) << 8 << "ok a1b21113";
        // Extended layout: a two-byte length, then a zero byte before the command. Length 8 covers
        // zero byte, command, status, four payload bytes and checksum, so the reply is 2 + 8 = 10
        // bytes.
        QTest::newRow("extended read")
            << true << 4 << withSum(bytes({0, 8, 0, 1, 0, 0xA1, 0xB2, 0x11, 0x13})) << 10 << "ok a1b21113";
        // Status 1 is followed by one code byte. The length byte 4 makes the reply 5 bytes, not
        // the read's 8, so replyLength follows the reply's own length byte for an error reply.
        QTest::newRow("error reply, its own length") << false << 4 << withSum(bytes({4, 1, 1, 3})) << 5 << "refused 3";
        QTest::newRow("extended error reply") << true << 4 << withSum(bytes({0, 5, 0, 1, 1, 9})) << 7 << "refused 9";
        QTest::newRow("checksum wrong") << false << 4 << bytes({7, 1, 0, 0xA1, 0xB2, 0x11, 0x13, 0}) << 8 << "BadReply";
        QTest::newRow("another command echoed") << false << 4 << withSum(bytes({7, 0, 0, 0xA1, 0xB2, 0x11, 0x13})) << 8 << "BadReply";
        QTest::newRow("extended zero byte set") << true << 4 << withSum(bytes({0, 8, 5, 1, 0, 0xA1, 0xB2, 0x11, 0x13})) << 10 << "BadReply";
        // The length byte agrees with the bytes sent, but only two of the four payload bytes are
        // there. This is ShortReply, not BadReply.
        QTest::newRow("payload one word short") << false << 4 << withSum(bytes({5, 1, 0, 0xA1, 0xB2})) << 6 << "ShortReply";
        // Status 1 with length 3 leaves no room for the code byte, so the reply cannot be read as
        // a refusal.
        QTest::newRow("error reply without its code") << false << 4 << withSum(bytes({3, 1, 1})) << 4 << "BadReply";
        // replyLength answers -1, not nullopt, for a length byte that no reply to this request can
        // carry: 8 is above the read's 7, and 1 is below the 3 of the smallest reply.
        QTest::newRow("longer than any reply") << false << 4 << withSum(bytes({8, 1, 0, 1, 2, 3, 4, 5, 6})) << -1 << "BadReply";
        QTest::newRow("shorter than any reply") << false << 4 << withSum(bytes({1, 1})) << -1 << "BadReply";
        // A write expects no payload: command, status and checksum make length 3 and a 4-byte
        // reply, and success prints as "ok " with nothing after it.
        QTest::newRow("write acknowledged") << false << 0 << withSum(bytes({3, 1, 0})) << 4 << "ok ";
        QTest::newRow("write refused") << false << 0 << withSum(bytes({4, 1, 1, 5})) << 5 << "refused 5";
        // Status 0 in a reply as long as an error reply, its checksum right
        // for a success: neither is what we sent for.
        QTest::newRow("success at an error reply's length")
            << false << 0 << withSum(bytes({4, 1, 0})).append('\x01') << 5 << "BadReply";
        QTest::newRow("extended success at an error reply's length")
            << true << 0 << withSum(bytes({0, 5, 0, 1, 0})).append('\x01') << 7 << "BadReply";
    }
    void replyChecks() {
        QFETCH(bool, extended);
        QFETCH(int, payloadBytes);
        QFETCH(QByteArray, reply);
        QFETCH(int, length);
        QFETCH(QString, outcome);
        // The shape is built from the row's framing, command 1 (the echo every row expects) and
        // the payload size, in that order.
        const ReplyShape shape{extended, 1, payloadBytes};

        // The bytes before the length field is complete (none for normal framing, one for
        // extended) must give nullopt, "not known yet", which is kept apart from -1, "impossible".
        QCOMPARE(replyLength(reply.left(extended ? 1 : 0), shape), std::nullopt);
        QCOMPARE(replyLength(reply, shape), std::optional<int>(length));
        QCOMPARE(outcomeOf(checkReply(reply, shape)), outcome);
    }

    // The reply to a read of two units by the layout alone and by the habits
    // a PBX keeps: "all" kept, "none" (header bytes and check byte of its
    // own), "learning" (nothing known yet). Whether the wait ends with the
    // bytes, and what is made of them.
    void replyReader_data() {
        QTest::addColumn<QString>("habits");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<QString>("outcome");
        // Our read reply: length byte, echo of command 1, status 0, four payload bytes, sum.
        const QByteArray ours = withSum(bytes({7, 1, 0, 0xA1, 0xB2, 0x11, 0x13}));
        // The same status and payload, with other bytes in the two header places and a check byte
        // that is not our sum. It is eight bytes long, like ours.
        const QByteArray foreign = bytes({0xFE, 0x7F, 0, 0xA1, 0xB2, 0x11, 0x13, 0x99});
        QTest::newRow("ours, all kept") << "all" << ours << true << "ok a1b21113";
        // With every habit off, only the layout is used: status at the third byte, four payload
        // bytes, one check byte. Eight bytes end the wait, and the header and check byte are not
        // judged.
        QTest::newRow("foreign, nothing asked") << "none" << foreign << true << "ok a1b21113";
        // With every habit kept, the foreign header bytes and check byte are held against it.
        QTest::newRow("foreign, judged as ours") << "all" << foreign << true << "BadReply";
        // A ninth byte still counts as complete, and judge takes the payload from the bytes right
        // after the status.
        QTest::newRow("a byte more: the first payload bytes") << "none" << foreign + '\x55' << true << "ok a1b21113";
        // Seven bytes do not end the wait, but judging them at the end of the wait still gives the
        // payload, because no check byte is asked for.
        QTest::newRow("only the check byte missing") << "none" << foreign.left(7) << false << "ok a1b21113";
        QTest::newRow("checksum kept and missing") << "all" << ours.left(7) << false << "ShortReply";
        QTest::newRow("a payload byte missing") << "none" << foreign.left(6) << false << "ShortReply";
        QTest::newRow("status only") << "none" << foreign.left(3) << false << "ShortReply";
        // With the length field off, the reader does not end the wait on an error reply. When the
        // wait is over, judge still reads status 1 and code 3 as a refusal.
        QTest::newRow("error reply by the layout, at the end of the wait")
            << "none" << bytes({0xFE, 0x7F, 1, 3, 0x42}) << false << "refused 3";
        // While learning, an error reply whose length byte and sum fit our layout is taken at
        // once.
        QTest::newRow("error reply of our kind while learning ends the wait")
            << "learning" << withSum(bytes({4, 1, 1, 3})) << true << "refused 3";
        // The same refusal with a wrong last byte does not end the wait while learning, yet it is
        // still judged as refused 3.
        QTest::newRow("error reply with a wrong checksum while learning waits")
            << "learning" << bytes({4, 1, 1, 3, 0}) << false << "refused 3";
        QTest::newRow("foreign success reply while learning") << "learning" << foreign << true << "ok a1b21113";
    }
    void replyReader() {
        QFETCH(QString, habits);
        QFETCH(QByteArray, reply);
        QFETCH(bool, complete);
        QFETCH(QString, outcome);
        // A default ReplyHabits has every habit kept; the rows below replace it for "none" and
        // "learning".
        ReplyHabits h;  // all kept
        // The four habits are set Off and the last flag false.
        if (habits == QLatin1String("none")) h = {Habit::Off, Habit::Off, Habit::Off, Habit::Off, false};
        if (habits == QLatin1String("learning")) h = ReplyHabits::unlearnt();
        const ReplyReader reader(ReplyShape{false, 1, 4}, h);

        // The expected length is 8 in every row, whatever the habits: it comes from the shape
        // alone.
        QCOMPARE(reader.expectedLength(), 8);
        QCOMPARE(reader.complete(reply), complete);
        QCOMPARE(outcomeOf(reader.judge(reply)), outcome);
    }

    // The log-in learns a habit only when every identification reply keeps
    // it; what was never seen, and a habit broken once, are off.
    void learningHabits() {
        // Extended framing, command 8, 16 payload bytes: the length of the identification text.
        const ReplyShape identification{true, 8, 16};
        ReplyHabits h = ReplyHabits::unlearnt();
        const ReplyReader reader(identification, h);
        const QByteArray text("KELB 741AD V1.00");
        // The length field 20 covers zero byte, command, status, 16 text bytes and checksum: 1 + 1
        // + 1 + 16 + 1.
        const QByteArray ours = withSum(bytes({0, 20, 0, 8, 0}) + text);
        QByteArray otherSum = ours;
        // Only the last byte is raised by one, so only the checksum habit can be broken by this
        // reply.
        otherSum[otherSum.size() - 1] = char(otherSum.at(otherSum.size() - 1) + 1);
        // learn is called on a const reader and records into h what this reply keeps.
        reader.learn(ours, h);
        QCOMPARE(h.checksum, Habit::Kept);
        reader.learn(otherSum, h);
        reader.learn(ours, h);
        // One reply with a wrong sum turns the checksum habit Off, and the good reply after it
        // does not turn it back.
        QCOMPARE(h.checksum, Habit::Off);
        // finishLearning answers the names of the habits that end Off; here only the checksum is
        // Off, and the other three stay Kept.
        QCOMPARE(h.finishLearning(true), QStringList{"checksum"});
        QCOMPARE(h, (ReplyHabits{Habit::Kept, Habit::Kept, Habit::Kept, Habit::Off, false}));

        ReplyHabits unseen = ReplyHabits::unlearnt();
        // When nothing was seen and the argument is false, three names come back and the zero byte
        // is not among them.
        QCOMPARE(unseen.finishLearning(false), (QStringList{"length field", "command echo", "checksum"}));
    }

    void banner_data() {
        QTest::addColumn<QString>("banner");
        QTest::addColumn<bool>("modemLink");
        QTest::addColumn<int>("result");
        // maxFrameSize only chooses which Framing to expect, extended or normal; its value is
        // given for the reader.
        QTest::addColumn<int>("maxFrameSize");  // 0: normal framing
        QTest::addColumn<QString>("token");
        QTest::newRow("extended on a direct link") << "Welcome 741 Ver 3.0 ... EIA mode" << false << 0 << 1024 << "";
        QTest::newRow("extended on a modem link") << "Welcome 741 Ver 3.0 ... EIA mode" << true << 0 << 256 << "";
        QTest::newRow("normal framing") << "Welcome Ver 2.1 EIA" << false << 0 << 0 << "";
        // When both system tokens appear, 593 is the one reported.
        QTest::newRow("593 wins over 417") << "Welcome 417 593 EIA" << false << 0 << 0 << "593";
        QTest::newRow("417 alone") << "Welcome 417 EIA" << false << 0 << 0 << "417";
        QTest::newRow("another session before the password") << "Welcome Another Password" << false << 3 << 0 << "";
        QTest::newRow("wrong password") << "Welcome Password" << false << 4 << 0 << "";
        // A Welcome line without EIA gives result 99, yet extended framing is still read from it.
        QTest::newRow("nothing understood") << "Welcome Ver 3.0" << false << 99 << 1024 << "";
        QTest::newRow("no welcome") << "Hello EIA" << false << 6 << 0 << "";
        // Matching is case-sensitive: "welcome" does not count, so the result is 6.
        QTest::newRow("letter case counts") << "welcome eia" << false << 6 << 0 << "";
    }
    void banner() {
        QFETCH(QString, banner);
        QFETCH(bool, modemLink);
        QFETCH(int, result);
        QFETCH(int, maxFrameSize);
        QFETCH(QString, token);
        const BannerReading r = readBanner(banner, modemLink);
        QCOMPARE(int(r.result), result);
        // For result 6 (no welcome), the framing is not compared.
        if (result != 6) QCOMPARE(r.framing, maxFrameSize ? Framing::extended(modemLink) : Framing::normal());
        QCOMPARE(r.systemToken, token);
    }

    void portSettings_data() {
        QTest::addColumn<QString>("text");
        // Format of the column: speed,parity,data,stop, or "-" when parsing fails.
        QTest::addColumn<QString>("read");  // speed,parity,data,stop or "-"
        QTest::newRow("default") << "9600,N,8,1" << "9600,N,8,1";
        // Parity is stored upper-cased: 'e' reads back as 'E'.
        QTest::newRow("lower case") << "4800,e,7,2" << "4800,E,7,2";
        QTest::newRow("mark parity") << "1200,M,8,1" << "1200,M,8,1";
        QTest::newRow("unknown parity") << "9600,Q,8,1" << "-";
        QTest::newRow("odd speed") << "9601,N,8,1" << "-";
        QTest::newRow("six data bits") << "9600,N,6,1" << "-";
        QTest::newRow("missing part") << "9600,N,8" << "-";
    }
    void portSettings() {
        QFETCH(QString, text);
        QFETCH(QString, read);
        const std::optional<PortSettings> s = parsePortSettings(text);
        // Parity is held as a character code and printed through QChar.
        QCOMPARE(s ? QStringLiteral("%1,%2,%3,%4").arg(s->speed).arg(QChar(s->parity)).arg(s->dataBits).arg(s->stopBits)
                   : QStringLiteral("-"),
                 read);
    }

    void chunks_data() {
        QTest::addColumn<int>("totalItems");
        QTest::addColumn<int>("itemUnits");
        QTest::addColumn<int>("granule");
        QTest::addColumn<int>("firstItem");
        QTest::addColumn<int>("dataOffset");
        QTest::addColumn<bool>("eachCabinet");
        QTest::addColumn<int>("system");
        QTest::addColumn<int>("maxFrame");
        QTest::addColumn<QString>("chunks");  // row/offset/units@image unit
        // A 256-byte frame carries 120 units, which is 30 items of 4. So rows run 10, 40, 70, 100
        // from firstItem, imageUnit adds 120 each time, and the last chunk has the 400 − 360 = 40
        // units left over.
        QTest::newRow("100 items of 4 by granule 4")
            << 100 << 4 << 4 << 10 << 0 << false << 2 << 256 << "10/0/120@0 40/0/120@120 70/0/120@240 100/0/40@360";
        QTest::newRow("120 units in one frame at the data offset") << 30 << 4 << 4 << 7 << 3 << false << 2 << 256 << "7/3/120@0";
        QTest::newRow("121 units by granule 1") << 121 << 1 << 1 << 0 << 0 << false << 2 << 256 << "0/0/120@0 120/0/1@120";
        QTest::newRow("an exact multiple ends with a full chunk") << 240 << 1 << 1 << 0 << 0 << false << 2 << 256 << "0/0/120@0 120/0/120@120";
        // A chunk holds whole granules: 119 is the largest multiple of 7 not above 120, that is 17
        // items. Then 140 − 119 = 21 units remain.
        QTest::newRow("granule 7 makes 119") << 20 << 7 << 7 << 0 << 0 << false << 2 << 256 << "0/0/119@0 17/0/21@119";
        // 1024-byte frames carry 504 units, that is 252 items of 2. The remaining 600 − 504 = 96
        // units start at row 252.
        QTest::newRow("1024-byte frames carry 504") << 300 << 2 << 2 << 0 << 0 << false << 2 << 1024 << "0/0/504@0 252/0/96@504";
        // With 3 units an item and offset 1, 120 units are 40 items, so the second chunk starts at
        // row 40. The offset stays 1 in every chunk.
        QTest::newRow("offset inside the item") << 50 << 3 << 1 << 0 << 1 << false << 2 << 256 << "0/1/120@0 40/1/30@120";
        // storedLocal on system 4: the block is planned once from firstItem and once more from
        // firstItem + totalItems (row 14). System 3 gets only that second part, and without
        // storedLocal there is a single copy.
        QTest::newRow("master plus slave, master first") << 20 << 10 << 10 << 4 << 0 << true << 4 << 256 << "4/0/100@0 14/0/100@100";
        QTest::newRow("slave alone from its own items") << 10 << 10 << 10 << 4 << 0 << true << 3 << 256 << "14/0/100@0";
        QTest::newRow("a shared block on master plus slave") << 10 << 10 << 10 << 4 << 0 << false << 4 << 256 << "4/0/100@0";
    }
    void chunks() {
        QFETCH(int, totalItems);
        QFETCH(int, itemUnits);
        QFETCH(int, granule);
        QFETCH(int, firstItem);
        QFETCH(int, dataOffset);
        QFETCH(bool, eachCabinet);
        QFETCH(int, system);
        QFETCH(int, maxFrame);
        QFETCH(QString, chunks);
        core::BlockDefEntry e;
        e.blockNo = 40;
        e.totalItems = totalItems;
        e.itemDataSize = itemUnits;
        e.dataSize = granule;
        e.dataItemNo = firstItem;
        e.dataOffset = dataOffset;
        e.storedLocal = eachCabinet;
        QCOMPARE(describe(planBlockChunks(e, system, maxFrame)), chunks);
    }

    void definitionsBeyondTheFrames_data() {
        QTest::addColumn<int>("blockNo");
        QTest::addColumn<int>("firstItem");
        QTest::addColumn<int>("dataOffset");
        QTest::addColumn<int>("granule");
        QTest::addColumn<int>("totalItems");
        QTest::newRow("no block number") << 0 << 0 << 0 << 1 << 200;
        QTest::newRow("block number beyond a byte") << 256 << 0 << 0 << 1 << 200;
        // 65500 + 200 items ends past 65535, the largest row number two bytes can hold.
        QTest::newRow("row beyond two bytes") << 9 << 65500 << 0 << 1 << 200;
        QTest::newRow("offset beyond a byte") << 9 << 0 << 300 << 1 << 100;
        QTest::newRow("no granule") << 9 << 0 << 0 << 0 << 200;
        // A 256-byte frame carries 120 units, so a granule of 121 cannot fit.
        QTest::newRow("granule larger than a frame") << 9 << 0 << 0 << 121 << 200;
        QTest::newRow("no items") << 9 << 0 << 0 << 1 << 0;
    }
    void definitionsBeyondTheFrames() {
        QFETCH(int, blockNo);
        QFETCH(int, firstItem);
        QFETCH(int, dataOffset);
        QFETCH(int, granule);
        QFETCH(int, totalItems);
        core::BlockDefEntry e;
        e.blockNo = blockNo;
        e.totalItems = totalItems;
        e.itemDataSize = 1;
        e.dataSize = granule;
        e.dataItemNo = firstItem;
        e.dataOffset = dataOffset;
        // errorNumberOf runs the call and gives the error number it raised. Every row must raise
        // SubscriptOutOfRange.
        QCOMPARE(test::errorNumberOf([&] { planBlockChunks(e, 2, 256); }), err::SubscriptOutOfRange);
    }
};

QTEST_GUILESS_MAIN(TestLinkFrames)
#include "tst_linkframes.moc"
