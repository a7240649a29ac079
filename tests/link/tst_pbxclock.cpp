// The PBX clock: the clock record in 12- and 24-hour markets, read from and
// set on the simulated PBX.
#include "ClockRig.h"
#include "link/PbxClock.h"

#include <QTest>

using namespace wxa;
using test::market;
using test::TwelveHour;
using test::TwentyFourHour;
namespace record = link::clockrecord;

namespace {

// Each int is truncated to one char, so values above 127 are stored as their low byte and the test
// rows can be written as plain numbers.
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray b;
    for (int v : values) b.append(char(v));
    return b;
}

}  // namespace

class TestPbxClock : public QObject {
    Q_OBJECT

private slots:
    // Both markets share the same rows. The hour byte sits at offset 4 and the PM flag at offset
    // 7. Midnight to 00:59 codes as hour 12 without PM in both markets, and 12:30 codes as 12 with
    // PM. From 13:00 on, the 12-hour market subtracts 12 (13:30 gives 1) while the 24-hour market
    // keeps 13, yet both still set the flag.
    void hourCoding_data() {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<bool>("twelveHour");
        QTest::addColumn<int>("hourByte");
        QTest::addColumn<int>("pmFlag");
        for (bool twelve : {true, false}) {
            const char* m = twelve ? "12-hour" : "24-hour";
            QTest::addRow("%s, 00:30", m) << QTime(0, 30) << twelve << 12 << 0;
            QTest::addRow("%s, 11:59", m) << QTime(11, 59, 59) << twelve << 11 << 0;
            QTest::addRow("%s, 12:30", m) << QTime(12, 30) << twelve << 12 << 1;
            QTest::addRow("%s, 13:30", m) << QTime(13, 30) << twelve << (twelve ? 1 : 13) << 1;
            QTest::addRow("%s, 23:59", m) << QTime(23, 59) << twelve << (twelve ? 11 : 23) << 1;
        }
    }
    // Each time is coded as its market codes it, and the record reads back
    // as the same time.
    void hourCoding() {
        QFETCH(QTime, time);
        QFETCH(bool, twelveHour);
        QFETCH(int, hourByte);
        QFETCH(int, pmFlag);
        const QDateTime when(QDate(2026, 12, 13), time);
        const QByteArray r = record::encode(when, twelveHour);
        // The byte is read through quint8 so that it compares unsigned.
        QCOMPARE(int(quint8(r.at(4))), hourByte);
        QCOMPARE(int(r.at(7)), pmFlag);
        // Decoding must give back exactly the encoded time, so the round trip checks the hour and
        // PM coding together.
        QCOMPARE(record::decode(r, twelveHour), std::optional<QDateTime>(when));
    }

    // The rows lay the record out as day, month, year byte, an unchecked byte, hour, minute,
    // second and PM flag. Year bytes 0 to 93 fall in 2000–2093, 94 to 99 in 1994–1999, and 100 is
    // rejected. In the 12-hour market a PM flag other than 1 counts as AM.
    void readRecords_data() {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<bool>("twelveHour");
        QTest::addColumn<QDateTime>("expected");  // invalid: out of range
        // Day 2, month 1 and year byte 0 give this date, shared by the rows that vary only the
        // time.
        const QDate d(2000, 1, 2);
        QTest::newRow("year byte 93") << bytes({2, 1, 93, 0, 9, 5, 0, 0}) << true << QDateTime(QDate(2093, 1, 2), QTime(9, 5));
        QTest::newRow("year byte 94") << bytes({2, 1, 94, 0, 9, 5, 0, 0}) << true << QDateTime(QDate(1994, 1, 2), QTime(9, 5));
        QTest::newRow("12 without PM is midnight") << bytes({2, 1, 0, 0, 12, 0, 0, 0}) << true << QDateTime(d, QTime(0, 0));
        QTest::newRow("1 PM, 12-hour market") << bytes({2, 1, 0, 0, 1, 0, 0, 1}) << true << QDateTime(d, QTime(13, 0));
        QTest::newRow("1 PM, 24-hour market") << bytes({2, 1, 0, 0, 1, 0, 0, 1}) << false << QDateTime(d, QTime(1, 0));
        QTest::newRow("PM flag 2 counts as AM") << bytes({2, 1, 0, 0, 3, 0, 0, 2}) << true << QDateTime(d, QTime(3, 0));
        QTest::newRow("month 13") << bytes({2, 13, 0, 0, 1, 0, 0, 0}) << true << QDateTime();
        QTest::newRow("31 February") << bytes({31, 2, 0, 0, 1, 0, 0, 0}) << true << QDateTime();
        QTest::newRow("day 0") << bytes({0, 2, 0, 0, 1, 0, 0, 0}) << true << QDateTime();
        QTest::newRow("year byte 100") << bytes({2, 1, 100, 0, 1, 0, 0, 0}) << true << QDateTime();
        QTest::newRow("hour 13 PM, 12-hour market") << bytes({2, 1, 0, 0, 13, 0, 0, 1}) << true << QDateTime();
        QTest::newRow("hour 24") << bytes({2, 1, 0, 0, 24, 0, 0, 0}) << false << QDateTime();
        QTest::newRow("minute 60") << bytes({2, 1, 0, 0, 1, 60, 0, 0}) << true << QDateTime();
        QTest::newRow("second 60") << bytes({2, 1, 0, 0, 1, 0, 60, 0}) << true << QDateTime();
        QTest::newRow("seven bytes") << bytes({2, 1, 0, 0, 1, 0, 0}) << true << QDateTime();
    }
    void readRecords() {
        QFETCH(QByteArray, record);
        QFETCH(bool, twelveHour);
        QFETCH(QDateTime, expected);
        // Any out-of-range field or short record yields no value. An invalid expected QDateTime
        // marks those rows.
        const std::optional<QDateTime> t = record::decode(record, twelveHour);
        QCOMPARE(t.has_value(), expected.isValid());
        if (t) QCOMPARE(*t, expected);
    }

    // Fields are printed without zero padding, so 09:05:00 becomes "9:5:0".
    void timeText() { QCOMPARE(record::timeText(QTime(9, 5, 0)), QString("9:5:0")); }

    // Sunday 2 January 2000 at midnight, 12-hour market, normal framing.
    void setFrameOfSunday2000() {
        auto rig = market(TwelveHour, false);
        QVERIFY(link::PbxClock(rig->link, true).setSystemTime(QDateTime(QDate(2000, 1, 2), QTime(0, 0))));
        // Bytes 2 to 9 are the clock record: day 2, month 1, year byte 0, and midnight coded as
        // hour 12 with PM flag 0, as hourCoding shows.
        QCOMPARE(rig->line.writes().last(), bytes({0x0A, 0x02, 0x02, 0x01, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x1B}));
        // The simulated PBX must hold the time that was set.
        QCOMPARE(rig->pbx.pbxTime(), QDateTime(QDate(2000, 1, 2), QTime(0, 0)));
    }

    void getRequestFrames_data() {
        QTest::addColumn<bool>("extended");
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("normal") << false << bytes({0x02, 0x03, 0x05});
        QTest::newRow("extended") << true << bytes({0x00, 0x03, 0x00, 0x03, 0x06});
    }
    void getRequestFrames() {
        QFETCH(bool, extended);
        QFETCH(QByteArray, request);
        auto rig = market(TwentyFourHour, extended);
        // A distinct test-clock time lets the read value be checked against the simulator's own
        // clock.
        rig->env.clock.setNow(QDateTime(QDate(2031, 7, 4), QTime(17, 45, 30)));
        QCOMPARE(link::PbxClock(rig->link, false).getSystemTime(), std::optional(rig->pbx.pbxTime()));
        // The request frame differs only by framing; the read reply itself is checked above.
        QCOMPARE(rig->line.writes().last(), request);
    }
};

QTEST_MAIN(TestPbxClock)
#include "tst_pbxclock.moc"
