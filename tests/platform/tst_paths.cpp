/*
 * Tests the Paths value and the TestClock. Two environment variables choose the program folder and
 * the data folder. Without the program variable, the program folder falls back to the executable
 * folder passed in, and the data folder is created when the Paths value is built. The metadata
 * file is read from the data folder once a copy exists there, and from the program folder
 * otherwise. The test clock moves its monotonic reading and its wall-clock reading by the same
 * steps.
 */
#include "platform/Clock.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace wxa;

class TestPaths : public QObject {
    Q_OBJECT

private slots:
    void environmentChoosesTheFoldersAndCreatesTheDataFolder() {
        QTemporaryDir root;
        const QString program = root.filePath(QStringLiteral("program"));
        const QString data = root.filePath(QStringLiteral("user/data"));
        qputenv("WXA_PROGRAM_DIR", program.toLocal8Bit());
        qputenv("WXA_DATA_DIR", data.toLocal8Bit());
        const Paths p = Paths::fromEnvironment(QStringLiteral("/exe/dir"));
        // The data variable is unset at once so that no later run sees it; the program variable
        // stays set until its fallback is checked below.
        qunsetenv("WXA_DATA_DIR");

        QCOMPARE(p.programDir, program);
        QCOMPARE(p.dataDir, data);
        // fromEnvironment created the nested user/data folder, which the temporary directory did
        // not contain.
        QVERIFY(QFileInfo(data).isDir());
        QCOMPARE(p.data(files::WorkingCopy), data + QStringLiteral("/WXA_Temp.dat"));

        qunsetenv("WXA_PROGRAM_DIR");
        // With the variable unset, the program folder is the executable folder given as the
        // argument.
        QCOMPARE(Paths::fromEnvironment(QStringLiteral("/exe/dir")).programDir, QStringLiteral("/exe/dir"));
    }

    void metadataIsTheUsersCopyOnceThereIsOne() {
        QTemporaryDir program, data;
        const Paths p{program.path(), data.path()};
        QVERIFY(!p.metadataIsUserCopy());
        // With no user copy in the data folder, metadataPath points into the program folder.
        QCOMPARE(p.metadataPath(), p.program(files::Metadata));

        QFile copy(p.data(files::Metadata));
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.close();
        // An empty file is enough: only the file's existence in the data folder is checked.
        QVERIFY(p.metadataIsUserCopy());
        QCOMPARE(p.metadataPath(), p.data(files::Metadata));
    }

    // Durations are measured on the monotonic clock and stamps taken from the
    // wall clock; moving the test clock must move both by the same amount,
    // however small the steps.
    void testClockMovesBothClocksTogether() {
        const QDateTime start(QDate(2026, 1, 2), QTime(3, 4, 5));
        TestClock clock(start);
        clock.advanceMs(1500);
        QCOMPARE(clock.monotonicMs(), 1500);
        QCOMPARE(clock.now(), start.addMSecs(1500));

        for (int i = 0; i < 4; ++i) clock.advanceUs(250);
        // Four steps of 250 µs add 1000 µs to 1500 ms, which gives 1501000 µs, and the wall clock
        // moves by exactly 1 ms.
        QCOMPARE(clock.monotonicUs(), 1501000);
        QCOMPARE(clock.now(), start.addMSecs(1501));
    }
};

QTEST_GUILESS_MAIN(TestPaths)
#include "tst_paths.moc"
