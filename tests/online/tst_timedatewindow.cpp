// The clock window reading and setting the simulated PBX's running clock.
#include "link/ClockRig.h"
#include "online/TimeDateWindow.h"

#include <QDateEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

using namespace wxa;
using test::market;
using test::TwelveHour;
using test::TwentyFourHour;
using online::TimeDateWindow;

class TestTimeDateWindow : public QObject {
    Q_OBJECT

private slots:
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

QTEST_MAIN(TestTimeDateWindow)
#include "tst_timedatewindow.moc"
