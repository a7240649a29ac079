// The PBX clock: the clock record in 12- and 24-hour markets, and the clock
// window reading and setting the simulated PBX's running clock.
#include "LinkRig.h"
#include "link/PbxClock.h"
#include "link/TimeDateWindow.h"

#include <QDateEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

using namespace wxa;
using link::TimeDateWindow;
namespace record = link::clockrecord;

namespace {

constexpr int TwelveHour = 2;
constexpr int TwentyFourHour = 1;

QByteArray bytes(std::initializer_list<int> values) {
    QByteArray b;
    for (int v : values) b.append(char(v));
    return b;
}

// Logged in to a PBX whose clock codes its hours as the market does.
std::unique_ptr<test::LinkRig> market(int timeFormat, bool extended = true) {
    auto rig = std::make_unique<test::LinkRig>(test::pbxConfig(pbxsim::Model::Master, extended));
    rig->pbx.config().twelveHourClock = timeFormat == TwelveHour;
    rig->session->sysModel.country.timeFormat = timeFormat;
    if (rig->logIn() != link::LoginResult::LoginOK) qFatal("the simulated PBX refused the log-in");
    return rig;
}

}  // namespace

class TestPbxClock : public QObject {
    Q_OBJECT

private slots:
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
        QCOMPARE(int(quint8(r.at(4))), hourByte);
        QCOMPARE(int(r.at(7)), pmFlag);
        QCOMPARE(record::decode(r, twelveHour), std::optional<QDateTime>(when));
    }

    void readRecords_data() {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<bool>("twelveHour");
        QTest::addColumn<QDateTime>("expected");  // invalid: out of range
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
        const std::optional<QDateTime> t = record::decode(record, twelveHour);
        QCOMPARE(t.has_value(), expected.isValid());
        if (t) QCOMPARE(*t, expected);
    }

    void timeText() { QCOMPARE(record::timeText(QTime(9, 5, 0)), QString("9:5:0")); }

    // Sunday 2 January 2000 at midnight, 12-hour market, normal framing.
    void setFrameOfSunday2000() {
        auto rig = market(TwelveHour, false);
        QVERIFY(link::PbxClock(rig->link, true).setSystemTime(QDateTime(QDate(2000, 1, 2), QTime(0, 0))));
        QCOMPARE(rig->line.writes().last(), bytes({0x0A, 0x02, 0x02, 0x01, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x1B}));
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
        rig->env.clock.setNow(QDateTime(QDate(2031, 7, 4), QTime(17, 45, 30)));
        QCOMPARE(link::PbxClock(rig->link, false).getSystemTime(), std::optional(rig->pbx.pbxTime()));
        QCOMPARE(rig->line.writes().last(), request);
    }

    // The window reads the PBX's running clock when it is activated, in
    // either market, and runs it on between reads.
    void windowShowsThePbxClock_data() {
        QTest::addColumn<int>("timeFormat");
        QTest::newRow("12-hour market") << TwelveHour;
        QTest::newRow("24-hour market") << TwentyFourHour;
    }
    void windowShowsThePbxClock() {
        QFETCH(int, timeFormat);
        auto rig = market(timeFormat);
        rig->env.clock.setNow(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58)));
        TimeDateWindow w(*rig->session, rig->link);
        w.activate();
        QCOMPARE(w.pbxTime(), QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58)));
        QVERIFY(w.timer()->isActive());
        QCOMPARE(w.findChild<QTimeEdit*>("MorTime")->displayFormat().contains("AP"), timeFormat == TwelveHour);
        w.tick();
        w.tick();
        QCOMPARE(w.pbxTime(), QDateTime(QDate(2027, 1, 1), QTime(0, 0, 0)));
        QCOMPARE(w.findChild<QDateEdit*>("MorDate")->date(), QDate(2027, 1, 1));
        QVERIFY(rig->env.prompts.shown.isEmpty());
    }

    // Set with a manual entry: the years 1994 to 2093 are sent, the others
    // refused with the year message and nothing sent.
    void manualSet_data() {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<bool>("sent");
        QTest::newRow("31 December 1993") << QDateTime(QDate(1993, 12, 31), QTime(23, 0)) << false;
        QTest::newRow("1 January 1994") << QDateTime(QDate(1994, 1, 1), QTime(0, 30)) << true;
        QTest::newRow("31 December 2093") << QDateTime(QDate(2093, 12, 31), QTime(13, 30)) << true;
        QTest::newRow("1 January 2094") << QDateTime(QDate(2094, 1, 1), QTime(12, 30)) << false;
    }
    void manualSet() {
        QFETCH(QDateTime, when);
        QFETCH(bool, sent);
        for (int timeFormat : {TwelveHour, TwentyFourHour}) {
            auto rig = market(timeFormat);
            TimeDateWindow w(*rig->session, rig->link);
            w.findChild<QRadioButton*>("OptionDateTime(1)")->setChecked(true);
            w.findChild<QDateEdit*>("UserDate")->setDate(when.date());
            w.findChild<QTimeEdit*>("UserTime")->setTime(when.time());
            const qsizetype before = rig->pbx.requests().size();

            w.setClicked();

            const QList<QList<int>> shown = rig->env.prompts.shownIds();
            QCOMPARE(shown.size(), 1);
            if (sent) {
                QCOMPARE(shown.first(), (QList<int>{2566, 2567}));
                QCOMPARE(rig->pbx.pbxTime(), when);
                QCOMPARE(w.pbxTime(), when);  // read again after the set
                QCOMPARE(rig->pbx.requests().size(), before + 2);
            } else {
                QCOMPARE(shown.first(), (QList<int>{2563, 2564, 2565}));
                QCOMPARE(rig->env.prompts.shown.first().message.text, rig->session->text(2564) + " 1994 " + rig->session->text(2565) + " 2093");
                QCOMPARE(rig->pbx.requests().size(), before);
            }
            QVERIFY(w.isEnabled());
        }
    }

    // The PC's clock is the default source.
    void setToPcClock() {
        auto rig = market(TwelveHour);
        rig->env.clock.setNow(QDateTime(QDate(2026, 3, 1), QTime(8, 15, 42)));
        TimeDateWindow w(*rig->session, rig->link);
        w.setClicked();
        QCOMPARE(rig->pbx.pbxTime(), QDateTime(QDate(2026, 3, 1), QTime(8, 15, 42)));
        QCOMPARE(rig->env.prompts.shownIds(), (QList<QList<int>>{{2566, 2567}}));
    }

    // Without the link nothing is sent, and the user is told so rather
    // than that the clock was set.
    void setOffLineSaysNothingWasSent() {
        auto rig = market(TwelveHour);
        rig->session->onLine = false;
        TimeDateWindow w(*rig->session, rig->link);
        const qsizetype before = rig->pbx.requests().size();
        w.setClicked();
        QCOMPARE(rig->pbx.requests().size(), before);
        QCOMPARE(rig->env.prompts.shownIds(), (QList<QList<int>>{{2566, 2958}}));
        QVERIFY(!rig->env.prompts.wasShown(2567));
    }

    // A PBX that refuses the set: its error is shown and no confirmation;
    // a PBX that does not answer the read keeps the display as it was.
    void failures() {
        auto rig = market(TwentyFourHour);
        TimeDateWindow w(*rig->session, rig->link);
        w.activate();
        const QDateTime shown = w.pbxTime();
        rig->pbx.failFrame(0, {pbxsim::Fault::ErrorStatus, 4});
        w.setClicked();
        QCOMPARE(rig->env.prompts.shownIds(), (QList<QList<int>>{{2633, 2682}}));
        QCOMPARE(w.pbxTime(), shown);

        rig->pbx.failFrame(0, {pbxsim::Fault::BadChecksum});
        w.activate();
        QCOMPARE(rig->env.prompts.shownIds().last(), (QList<int>{2633, 3981}));
        QCOMPARE(w.pbxTime(), shown);
        QVERIFY(w.isEnabled());
    }
};

QTEST_MAIN(TestPbxClock)
#include "tst_pbxclock.moc"
