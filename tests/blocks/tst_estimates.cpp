// Transfer-time estimates: the time of a block by its words, frames and
// values, which blocks a form's estimate counts, the table pass, the whole
// site, and the link speed measured at the connection.
#include "BlockFixtures.h"
#include "TestEnv.h"
#include "blocks/BlockTransport.h"
#include "blocks/TransferEstimates.h"

#include <QTest>
#include <functional>

using namespace wxa;
using core::TransferOpCode;

namespace {

// A link with a frame size, a line kind and a block 7 whose read takes time
// on the test clock.
class Line : public blocks::BlockTransport {
public:
    int frameSize = 256;
    bool modem = false;
    bool answers = true;
    double lineByteTime = 0;
    QByteArray probe = test::hex("12 34");
    std::function<void()> duringRead;

    bool getBlockDATA(int, QByteArray& image) override {
        if (duringRead) duringRead();
        if (!answers) return false;
        image = probe;
        return true;
    }
    bool setBlockDATA(int, const QByteArray&) override { return false; }
    bool readSystemIDBlock(int, int) override { return false; }
    bool sendCommand10() override { return false; }
    bool sendCommand18() override { return false; }
    bool sendCommand19() override { return false; }
    int maxFrameSize() const override { return frameSize; }
    bool isModemLink() const override { return modem; }
    double byteTime() const override { return lineByteTime; }
};

struct Shape {
    int items = 100;
    int words = 4;
    int dataSize = 4;
    int values = 3;
    bool storedLocal = false;
};

bool near(float got, double expected) { return qAbs(got - expected) < 1e-4; }

// A session whose block table and field definitions the test fills by hand.
struct Estimates {
    test::TestEnv env;
    std::unique_ptr<core::Session> s = env.session();
    Line line;

    core::BlockDefEntry& block(int id, const Shape& shape, qint32 blockNo = 0) {
        core::BlockDefEntry& b = s->blockDefs.at(id);
        b.blockNo = blockNo ? blockNo : id;
        b.totalItems = shape.items;
        b.itemDataSize = shape.words;
        b.dataSize = shape.dataSize;
        b.subItemNo = shape.values;
        b.storedLocal = shape.storedLocal;
        return b;
    }
    // A column of the site tables on a block (0 for none).
    void field(const QString& column, int blockArrayId, int keyType = 0) {
        const int par = int(s->lookups.parIdCol.count()) + 1;
        s->lookups.parIdCol.add(column, par);
        s->fieldDefs.at(par).blockArrayId = qint16(blockArrayId);
        s->fieldDefs.at(par).keyType = quint8(keyType);
    }
    float read(const std::vector<int>& list) { return blocks::estimateReadTime(*s, line, list); }
    float write(const std::vector<int>& list) { return blocks::estimateWriteTime(*s, line, list); }
};

// Every block a form may touch, each with a time of its own: entry i holds
// i words in one frame.
void fillBlockTable(Estimates& e) {
    for (int id = 1; id < core::BlockDefCount; ++id) e.block(id, {id, 1, 1, 0});
    e.line.timing.byteTime = 0.0013;
    e.line.timing.frameTime = 0.002;
}

}  // namespace

Q_DECLARE_METATYPE(Shape)

class TestEstimates : public QObject {
    Q_OBJECT

private slots:
    // A block's time: its words and the bytes of each frame at the time of
    // a byte, each frame's own time, and its decoding by its values (those
    // of the probe block took 10 ms for 100 values).
    void blockTimes_data() {
        QTest::addColumn<int>("frameSize");
        QTest::addColumn<Shape>("shape");
        QTest::addColumn<int>("system");
        QTest::addColumn<double>("frameTime");
        QTest::addColumn<double>("read");
        QTest::addColumn<double>("write");
        // 400 words: 800 bytes; 12 (read) or 11 (write) bytes more a frame,
        // 17 or 15 in the extended frames of 1024 bytes; 300 values 30 ms.
        QTest::newRow("400 words in 4 frames") << 256 << Shape{} << 2 << 0.01 << 0.918 << 0.914;
        QTest::newRow("400 words in one long frame") << 1024 << Shape{} << 2 << 0.01 << 0.857 << 0.855;
        QTest::newRow("120 words, one frame") << 256 << Shape{120, 1, 1, 0} << 2 << 0.0 << 0.252 << 0.251;
        QTest::newRow("121 words, two frames") << 256 << Shape{121, 1, 1, 0} << 2 << 0.0 << 0.266 << 0.264;
        QTest::newRow("both cabinets, each half apart") << 256 << Shape{260, 1, 1, 0, true} << 4 << 0.0 << 0.568 << 0.564;
        QTest::newRow("a master alone holds one copy") << 256 << Shape{260, 1, 1, 0, true} << 2 << 0.0 << 0.556 << 0.553;
    }
    void blockTimes() {
        QFETCH(int, frameSize);
        QFETCH(Shape, shape);
        Estimates e;
        e.line.frameSize = frameSize;
        QFETCH(int, system);
        e.s->pbx.system = system;
        QFETCH(double, frameTime);
        e.line.timing = {0.001, frameTime, 100};
        e.s->linkFigures.decodeTime = 0.01f;
        e.block(20, shape);
        QFETCH(double, read);
        QFETCH(double, write);
        QVERIFY2(near(e.read({20}), read), qPrintable(QString::number(e.read({20}))));
        QVERIFY2(near(e.write({20}), write), qPrintable(QString::number(e.write({20}))));
    }

    // Which blocks a form's read counts: what its fields need first, then
    // their blocks with their companions, each once, none already done.
    void formReadCounts_data() {
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QList<int>>("blocks");
        QTest::addColumn<double>("more");
        QTest::newRow("own number") << QStringList{"NUM"} << QList<int>{8, 94, 3, 4, 52, 90, 5, 49, 20} << 0.0;
        QTest::newRow("key block") << QStringList{"KEY"} << QList<int>{8, 94, 3, 4, 52, 90, 5, 49, 77, 195} << 0.0;
        QTest::newRow("portable station keys") << QStringList{"PSKEY"} << QList<int>{81, 207} << 0.0;
        QTest::newRow("jacks of entry 74") << QStringList{"JCK"} << QList<int>{52, 6, 73, 74} << 0.0;
        QTest::newRow("status") << QStringList{"STA"} << QList<int>{163, 170, 11} << 0.0;
        QTest::newRow("ISDN status") << QStringList{"ISD"} << QList<int>{83, 193} << 0.0;
        QTest::newRow("one block, two fields; a done one") << QStringList{"A", "B", "DONE", "NONE"} << QList<int>{20} << 0.0;
        QTest::newRow("identification") << QStringList{"ID", "ID2"} << QList<int>{} << 0.04;
    }
    void formReadCounts() {
        QFETCH(QStringList, columns);
        QFETCH(QList<int>, blocks);
        QFETCH(double, more);
        Estimates e;
        fillBlockTable(e);
        e.field("NUM", 20, 11);
        e.field("KEY", 77);
        e.field("PSKEY", 81);
        e.s->blockDefs.at(81).blockNo = 76;  // the portable stations' key block
        e.field("JCK", 74);
        e.field("STA", 11);
        e.field("ISD", 83);
        e.field("A", 20);
        e.field("B", 20);
        e.field("DONE", 21);
        e.s->blockDefs.at(21).transferred = true;
        e.field("NONE", 0);
        e.field("ID", 255);
        e.field("ID2", 255);
        const float t = blocks::getRSBlockTime(*e.s, e.line, columns, 5, TransferOpCode::OpWriteForm);
        QVERIFY2(near(t, e.read({blocks.begin(), blocks.end()}) + more), qPrintable(QString::number(t)));
    }

    void quickDialDigitsOnlyWhereThePbxHasThem() {
        Estimates e;
        fillBlockTable(e);
        e.s->blockDefs.at(94).blockNo = 0;
        e.field("NUM", 20, 12);
        QVERIFY(near(blocks::getRSBlockTime(*e.s, e.line, {"NUM"}, 1, TransferOpCode::OpWriteForm),
                     e.read({8, 3, 4, 52, 90, 5, 49, 20})));
    }

    // A form write counts its read, then every block it writes with the
    // companion first, done or not; never the status blocks.
    void formWriteCounts_data() {
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QList<int>>("written");
        QTest::newRow("voice-mail ports") << QStringList{"VMP", "VMP"} << QList<int>{22, 52};
        QTest::newRow("jack use") << QStringList{"XDP"} << QList<int>{53, 22};
        QTest::newRow("status") << QStringList{"STA"} << QList<int>{163, 11};
        QTest::newRow("keys") << QStringList{"KEY"} << QList<int>{195, 77};
        QTest::newRow("done, and never written") << QStringList{"DONE", "ISD"} << QList<int>{21};
    }
    void formWriteCounts() {
        QFETCH(QStringList, columns);
        QFETCH(QList<int>, written);
        Estimates e;
        fillBlockTable(e);
        e.field("VMP", 52);
        e.field("XDP", 22);
        e.field("STA", 11);
        e.field("KEY", 77);
        e.field("DONE", 21);
        e.s->blockDefs.at(21).transferred = true;
        e.field("ISD", 83);
        const float readPart = blocks::getRSBlockTime(*e.s, e.line, columns, 1, TransferOpCode::OpWriteForm);
        const float t = blocks::estimateFormWriteTime(*e.s, e.line, columns, 1);
        const double tablePass = 12.0 * columns.size() / 10000;
        QVERIFY2(near(t, readPart + e.write({written.begin(), written.end()}) + tablePass), qPrintable(QString::number(t)));
    }

    // The table pass: counted in a form read only, by the database speed
    // factor.
    void tablePass_data() {
        QTest::addColumn<int>("op");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::addColumn<double>("read");
        QTest::newRow("one row, 10 columns") << 1 << 10 << 1 << 0.01 * 2;
        QTest::newRow("no rows") << 1 << 10 << 0 << 0.01 * 2;
        QTest::newRow("5 rows, 3 columns") << 1 << 3 << 5 << (10.0 - 7.0) / 1000 * 2;
        QTest::newRow("a write") << 2 << 10 << 1 << 0.0;
    }
    void tablePass() {
        QFETCH(int, op);
        QFETCH(int, columns);
        QFETCH(int, rows);
        Estimates e;
        fillBlockTable(e);
        e.s->fieldDefs.setDbSpeedFactor(2);
        QStringList names;
        for (int i = 0; i < columns; ++i) {
            names << QString("C%1").arg(i);
            e.field(names.last(), i % 2 ? 30 : 0);  // blocks done or none
        }
        e.s->blockDefs.at(30).transferred = true;
        QFETCH(double, read);
        QVERIFY(near(blocks::getRSBlockTime(*e.s, e.line, names, rows, TransferOpCode(op)), read));
    }

    // An unknown column is the caller's error; a block that cannot be cut
    // into frames, met after the first block, makes the estimate 0.
    void failures() {
        Estimates e;
        fillBlockTable(e);
        e.field("A", 20);
        e.block(21, {400, 1, 0, 0});
        e.field("UNCUT", 21);
        QCOMPARE(test::errorNumberOf([&] { blocks::getRSBlockTime(*e.s, e.line, {"NOSUCH", "A"}, 1, TransferOpCode::OpReadForm); }),
                 int(err::InvalidArgument));
        QCOMPARE(blocks::getRSBlockTime(*e.s, e.line, {"A", "UNCUT"}, 1, TransferOpCode::OpReadForm), 0.0f);
        QCOMPARE(blocks::estimateFormWriteTime(*e.s, e.line, {"A", "UNCUT"}, 1), 0.0f);
        QCOMPARE(test::errorNumberOf([&] { e.read({21}); }), 11);
    }

    // The whole site in whole seconds: the blocks not yet read, or every
    // block written with those read first, and the table pass (9 or 1 times
    // the database speed factor, 1 here).
    void wholeSite() {
        Estimates e;
        QCOMPARE(blocks::estimateLoadAllReadTime(*e.s, e.line), 10);
        QCOMPARE(blocks::estimateLoadAllWriteTime(*e.s, e.line), 2);
        e.line.timing = {0.01, 0.01, 100};
        e.s->linkFigures.decodeTime = 0.01f;
        e.block(20, {}).readBeforeWrite = true;
        e.block(21, {}, 255);
        e.block(22, {}, 83).transferred = true;
        QCOMPARE(blocks::estimateLoadAllReadTime(*e.s, e.line), 18);   // 8.55 + 0.02 + 9
        QCOMPARE(blocks::estimateLoadAllWriteTime(*e.s, e.line), 19);  // 8.55 + 1 + 8.51
    }

    // The probe block (one word, one frame: 14 bytes) is read twice and the
    // quicker read counts. What it took beyond the line time of its bytes is
    // the frame's own time; a line quicker than its speed, or one whose
    // speed is not known, sets the time of a byte.
    void linkSpeed_data() {
        QTest::addColumn<double>("lineByteTime");
        QTest::addColumn<bool>("answers");
        QTest::addColumn<double>("byteTime");
        QTest::addColumn<double>("frameTime");
        QTest::newRow("a line at its speed") << 0.01 << true << 0.01 << 0.11;
        QTest::newRow("a line quicker than its speed") << 0.1 << true << 0.25 / 14 << 0.0;
        QTest::newRow("speed not known") << 0.0 << true << 0.25 / 14 << 0.0;
        QTest::newRow("no answer") << 0.01 << false << 0.01 << 0.0;
    }
    void linkSpeed() {
        QFETCH(double, lineByteTime);
        QFETCH(bool, answers);
        Estimates e;
        e.s->blockDefs.at(7) = test::blockOf("D008D008", {1, 1, 2});
        e.line.lineByteTime = lineByteTime;
        e.line.answers = answers;
        int reads = 0;
        e.line.duringRead = [&] { e.env.clock.advanceUs(++reads == 1 ? 400'000 : 250'000); };
        blocks::measureLinkSpeed(*e.s, e.line);
        const core::LinkFigures& f = e.s->linkFigures;
        const blocks::BlockTransport::Timing& t = e.line.timing;
        QCOMPARE(reads, answers ? 2 : 1);
        QVERIFY(near(f.linkReadTime, answers ? 0.25 : 0.4));
        QFETCH(double, byteTime);
        QFETCH(double, frameTime);
        QVERIFY2(qAbs(t.byteTime - byteTime) < 1e-9, qPrintable(QString::number(t.byteTime)));
        QVERIFY2(qAbs(t.frameTime - frameTime) < 1e-9, qPrintable(QString::number(t.frameTime)));
        QCOMPARE(t.probeValues, 2);
        QCOMPARE(f.decodeTime, 1e-5f);  // the decoding took no time on the test clock
        QCOMPARE(test::joined(e.s->blockDefs.at(7).values), QString(answers ? "18|52" : "|"));
    }
};

QTEST_GUILESS_MAIN(TestEstimates)
#include "tst_estimates.moc"
