// The progress window's display: the bar and the remaining seconds follow
// the clock and the job's estimate, not the data moved.
#include "TestEnv.h"
#include "online/ProgressWindow.h"

#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

using namespace wxa;
using online::ProgressClock;

namespace {

// Runs a script on a display: "s100" the estimate of 100 s is in place,
// "t30" a tick 30 s after the start, "t1-25" a tick at every second from 1
// to 25, "f" the job finished.
void play(ProgressClock& clock, const QString& script) {
    for (const QString& step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString arg = step.mid(1);
        switch (step.front().toLatin1()) {
        case 's': clock.start(arg.toDouble()); break;
        case 'f': clock.finish(); break;
        case 't': {
            const QStringList range = arg.split(QLatin1Char('-'));
            for (int second = range.front().toInt(); second <= range.back().toInt(); ++second) clock.tick(second);
            break;
        }
        default: qFatal("bad step %s", qPrintable(step));
        }
    }
}

}  // namespace

class TestProgressWindow : public QObject {
    Q_OBJECT

private slots:
    void display_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("barMaximum");
        QTest::addColumn<int>("bar");
        QTest::addColumn<QString>("limit");  // lblMaximum
        QTest::addColumn<QString>("time");   // lbltime
        QTest::newRow("below a second, first tick") << "s0.6 t0" << 1 << 0 << "1" << "1";
        QTest::newRow("100 s") << "s100" << 106 << 0 << "101" << "106";
        QTest::newRow("100 s, after 30 s") << "s100 t1-30" << 106 << 30 << "101" << "76";
        QTest::newRow("overrun stops at the limit and the last positive time") << "s20 t1-25" << 22 << 21 << "21" << "2";
        QTest::newRow("overrun, then the job ends") << "s20 t1-25 f" << 22 << 22 << "21" << "0";
        QTest::newRow("ended early, a later tick keeps it full") << "s20 t1-5 f t6" << 22 << 22 << "21" << "0";
        // The job done of a run stays done for the window's later jobs.
        QTest::newRow("second job of a run overruns") << "s5 t1-9 f s20 t1-30" << 22 << 21 << "21" << "0";
        QTest::newRow("second job of a run ends") << "s5 t1-9 f s20 t1-30 f" << 22 << 22 << "21" << "0";
        QTest::newRow("a negative estimate counts as 0") << "s-3" << 1 << 0 << "1" << "1";
        QTest::newRow("before the estimate only the bar moves") << "t1-3" << 100 << 0 << "" << "";
    }
    void display() {
        QFETCH(QString, script);
        ProgressClock clock;
        play(clock, script);
        QTEST(clock.barMaximum(), "barMaximum");
        QTEST(clock.barValue(), "bar");
        QTEST(clock.maximumText(), "limit");
        QTEST(clock.timeText(), "time");
    }

    // The window shows its clock; its ticks read the session's clock from the
    // job's start, and each restarts the timer.
    void windowTicksOnTheSessionClock() {
        test::TestEnv env;
        auto s = env.session();
        s->metaDB = Database::open(s->paths.metadataPath(), Database::Mode::ReadOnly);
        s->lang.loadResources(*s->metaDB, s->log);
        online::ProgressWindow w(*s, nullptr);
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("Label1"))->text(), s->text(3040));
        QVERIFY(w.maximumLabel()->isHidden());
        QCOMPARE(w.windowModality(), Qt::ApplicationModal);
        QCOMPARE(w.timer()->interval(), 1000);

        env.clock.advanceMs(5000);
        w.begin();
        w.start(100);
        QCOMPARE(s->transfer.startMs, 5000);
        env.clock.advanceMs(30400);
        w.tick();
        QCOMPARE(w.timeLabel()->text(), QString("76"));
        QCOMPARE(w.bar()->value(), 30);
        QCOMPARE(w.bar()->maximum(), 106);
        QVERIFY(w.timer()->isActive());
        w.step(QStringLiteral("Line names"));
        QCOMPARE(w.info()->text(), QString("Line names"));

        w.finish();
        QVERIFY(s->transfer.done);
        QCOMPARE(w.bar()->value(), 106);
        QCOMPARE(w.timeLabel()->text(), QString("0"));
        w.end();
        QVERIFY(!w.timer()->isActive());
        QVERIFY(w.info()->text().isEmpty());
    }
};

QTEST_MAIN(TestProgressWindow)
#include "tst_progresswindow.moc"
