/*
 * Tests core::ErrorLog and the helpers built on it, using a scratch data folder, a settable clock
 * and recorded prompts. logError appends one stamped line per error and, when asked, shows a
 * message from language texts or built-in ones. It then sets the pointer back to default. Before
 * writing, a log of 25000 bytes or more is renamed with the day's digits and, within one day, a
 * counter. logged rethrows after logging, and handled shows the error and returns false.
 * readTextFile returns a file's lines with uniform line endings, or shows a message when the file
 * is too large.
 */
#include "CoreFixtures.h"
#include "core/ErrorLog.h"
#include "core/LangTable.h"

#include <QFileInfo>
#include <QLocale>
#include <QTest>
#include <stdexcept>

using namespace wxa;
using core::ErrorLog;

namespace {

// Gives an empty array for a missing file, so the checks treat a missing file and an empty one
// alike.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    // Creates the parent folders first, which the rotation row under logs.d needs.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A language table that holds the texts of the error box and of the
// too-large text file.
core::LangTable errorTexts() {
    // 2874 slots make 2873 the last valid index, which holds the too-large text.
    QVector<QString> texts(2874);
    texts[2860] = QStringLiteral("Intro:\r");
    texts[2861] = QStringLiteral("\rLogged.");
    texts[2862] = QStringLiteral("Advice.");
    texts[2863] = QStringLiteral("Title");
    texts[2873] = QStringLiteral("Too large.");
    core::LangTable lang;
    lang.setTexts(texts);
    return lang;
}

}  // namespace

class TestErrorLog : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnv> env;

    QString dataFile(const QString& name) const { return QDir(env->dataDir.path()).filePath(name); }
    QString logPath() const { return dataFile(files::ErrorLog); }
    // An empty path selects the default error log, and a null table makes the log use its built-in
    // texts.
    ErrorLog makeLog(const core::LangTable* lang = nullptr, const QString& path = {}) {
        return ErrorLog(path.isEmpty() ? logPath() : path, env->clock, env->prompts, lang);
    }
    // The stamped line the log holds for an error logged at the test clock's time.
    QString stampedLine(const QString& text) const {
        // Built from the system locale's short date, so the expected line matches whatever date
        // format the machine uses.
        const QDateTime now = env->clock.now();
        return QLatin1Char('<') + QLocale::system().toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
               now.time().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("> ") + text + QStringLiteral("\r\n");
    }

private slots:
    void init() { env = std::make_unique<test::TestEnv>(); }

    void logLine_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("module procedure") << 9 << "Subscript out of range" << "LoadResources"
                                          << "Error Code: 9 Error Description: Subscript out of range "
                                             "Form/Module: LoadResources";
        QTest::newRow("negative number keeps its minus")
            << -2147467259 << "Unspecified error" << "frmMain - MDIForm_Load"
            << "Error Code: -2147467259 Error Description: Unspecified error Form/Module: frmMain - MDIForm_Load";
    }
    void logLine() {
        QFETCH(int, number);
        QFETCH(QString, description);
        QFETCH(QString, name);
        QFETCH(QString, text);
        env->clock.setNow(QDateTime(QDate(2026, 12, 13), QTime(9, 5, 7)));
        auto log = makeLog();

        // Logged twice to show that the second line is appended after the first rather than
        // replacing it.
        log.logError(Error(number, description), name, false);
        log.logError(Error(number, description), name, false);

        const QString line = stampedLine(text);
        QCOMPARE(QString::fromUtf8(readAll(logPath())), line + line);
        // The time is written with two digits per field, so 9:05:07 appears as 09:05:07.
        QVERIFY(line.contains(QLatin1String(" 09:05:07> ")));
    }

    void hiddenErrorIsOnlyLogged() {
        auto log = makeLog();
        // Set to busy before the call, so the check below shows that logError sets it back even
        // when no message is shown.
        env->prompts.pointer = Pointer::Busy;

        log.logError(Error(5, QStringLiteral("Bad call")), QStringLiteral("ReadThing"), false);

        QVERIFY(env->prompts.shown.isEmpty());
        QVERIFY(readAll(logPath()).contains("Error Code: 5 Error Description: Bad call Form/Module: ReadThing\r\n"));
        QCOMPARE(env->prompts.pointer, Pointer::Default);
    }

    void shownErrorUsesLanguageTexts() {
        const core::LangTable lang = errorTexts();
        auto log = makeLog(&lang);
        env->prompts.pointer = Pointer::Busy;

        log.logError(Error(-3, QStringLiteral("Odd")), QStringLiteral("frmMain - Form_Load"), true);

        QCOMPARE(env->prompts.shown.size(), 1);
        const Message& m = env->prompts.shown.front().message;
        QCOMPARE(m.icon, Icon::Exclamation);
        QCOMPARE(m.buttons, Buttons::Ok);
        QCOMPARE(m.textIds, QList<int>({2860, 2861, 2862}));
        QCOMPARE(m.titleId, 2863);
        QCOMPARE(m.title, QString("Title"));
        // Text 2860, the log line and text 2861 come first, then three carriage returns and text
        // 2862.
        QCOMPARE(m.text, QString("Intro:\rError Code: -3 Error Description: Odd Form/Module: frmMain - Form_Load"
                                 "\rLogged.\r\r\rAdvice."));
        QVERIFY(readAll(logPath()).contains("Form/Module: frmMain - Form_Load"));
        QCOMPARE(env->prompts.pointer, Pointer::Default);
    }

    void shownErrorFallsBackToBuiltInTexts() {
        // Before the language table is loaded, and with a table that lacks the error texts.
        core::LangTable small;
        // Ten texts leave index 2860 out of range, so this table lacks the error texts just as a
        // missing table does.
        small.setTexts(QVector<QString>(10, QStringLiteral("x")));
        auto early = makeLog(nullptr);
        auto lacking = makeLog(&small);

        early.logError(Error(7, QStringLiteral("Out of memory")), QStringLiteral("Main"), true);
        lacking.logError(Error(7, QStringLiteral("Out of memory")), QStringLiteral("Main"), true);

        QCOMPARE(env->prompts.shown.size(), 2);
        const Message& m = env->prompts.shown[0].message;
        QVERIFY(!m.title.isEmpty());
        QVERIFY(m.text.contains(QLatin1String("Error Code: 7 Error Description: Out of memory Form/Module: Main")));
        QVERIFY(m.text.contains(QLatin1String("\r\r\r")));
        QCOMPARE(m.textIds, QList<int>({2860, 2861, 2862}));
        // Both logs fall back to the same built-in text and title.
        QCOMPARE(env->prompts.shown[1].message.text, m.text);
        QCOMPARE(env->prompts.shown[1].message.title, m.title);
    }

    void noErrorWritesNothing() {
        auto log = makeLog();
        env->prompts.pointer = Pointer::Busy;

        // logNoError creates no file and shows nothing, but it still resets the pointer.
        log.logNoError();

        QVERIFY(!QFile::exists(logPath()));
        QVERIFY(env->prompts.shown.isEmpty());
        QCOMPARE(env->prompts.pointer, Pointer::Default);
    }

    void rotation_data() {
        QTest::addColumn<QString>("logName");
        QTest::addColumn<int>("existingBytes");
        QTest::addColumn<QString>("rotatedName");  // empty: not rotated
        QTest::newRow("24 999 bytes stay") << "Error.txt" << 24999 << "";
        // 25000 bytes is the first size that triggers rotation. The old content moves to a name
        // carrying the test clock's day, and the new line starts a fresh log.
        QTest::newRow("25 000 bytes rotate") << "Error.txt" << 25000 << "Error13122026.txt";
        // The day's digits go before the first dot of the file name, so .old.txt stays after them
        // and the folder part is kept.
        QTest::newRow("date before the file name's first dot")
            << "logs.d/Error.old.txt" << 25000 << "logs.d/Error13122026.old.txt";
    }
    void rotation() {
        QFETCH(QString, logName);
        QFETCH(int, existingBytes);
        QFETCH(QString, rotatedName);
        const QByteArray existing(existingBytes, 'a');
        writeAll(dataFile(logName), existing);
        auto log = makeLog(nullptr, dataFile(logName));

        log.logError(Error(1, QStringLiteral("d")), QStringLiteral("n"), false);

        const QByteArray line = stampedLine(QStringLiteral("Error Code: 1 Error Description: d Form/Module: n")).toUtf8();
        if (rotatedName.isEmpty()) {
            QCOMPARE(readAll(dataFile(logName)), existing + line);
            // A single file in the folder shows that no rotated copy was made below the threshold.
            QCOMPARE(QDir(QFileInfo(dataFile(logName)).absolutePath()).entryList(QDir::Files).size(), 1);
        } else {
            QCOMPARE(readAll(dataFile(rotatedName)), existing);
            QCOMPARE(readAll(dataFile(logName)), line);
        }
    }

    void rotationCountsUpWithinOneDay() {
        auto log = makeLog();
        const auto fillAndLog = [&](char filler) {
            // Each call refills the log to the threshold, which forces a rotation on every
            // logError.
            writeAll(logPath(), QByteArray(25000, filler));
            log.logError(Error(1, QStringLiteral("d")), QStringLiteral("n"), false);
        };

        fillAndLog('a');
        fillAndLog('b');
        fillAndLog('c');
        env->clock.setNow(QDateTime(QDate(2026, 12, 14), QTime(8, 0)));
        fillAndLog('d');

        QCOMPARE(readAll(dataFile("Error13122026.txt")), QByteArray(25000, 'a'));
        // Later rotations on the same day add _1 and then _2 to the dated name, and the next day
        // starts again without a counter.
        QCOMPARE(readAll(dataFile("Error13122026_1.txt")), QByteArray(25000, 'b'));
        QCOMPARE(readAll(dataFile("Error13122026_2.txt")), QByteArray(25000, 'c'));
        QCOMPARE(readAll(dataFile("Error14122026.txt")), QByteArray(25000, 'd'));
        // Four rotated files plus the fresh log that holds the last line.
        QCOMPARE(QDir(env->dataDir.path()).entryList({"Error*"}, QDir::Files).size(), 5);
    }

    void writeLogFileWithoutStampAddsTxt() {
        // The blanks around the path are trimmed and .txt is added. With the stamp turned off, the
        // line is written bare and ends with CR LF.
        ErrorLog::writeLogFile(QStringLiteral("plain line"), QStringLiteral("  %1  ").arg(dataFile("Comm")), false,
                               env->clock);
        QCOMPARE(readAll(dataFile("Comm.txt")), QByteArray("plain line\r\n"));
    }

    void unwritablePathLosesTheLine_data() {
        QTest::addColumn<QString>("logName");
        QTest::addColumn<bool>("folderInPlace");
        QTest::newRow("missing folder") << "missing/Error.txt" << false;
        QTest::newRow("folder in place of the file") << "Error.txt" << true;
    }
    void unwritablePathLosesTheLine() {
        QFETCH(QString, logName);
        QFETCH(bool, folderInPlace);
        // A folder named Error.txt takes the file's place, so opening it for writing fails.
        if (folderInPlace) QVERIFY(QDir(env->dataDir.path()).mkdir(logName));
        auto log = makeLog(nullptr, dataFile(logName));

        // The write failure is swallowed: no file appears and no prompt is shown.
        log.logError(Error(75, QStringLiteral("Path/File access error")), QStringLiteral("n"), false);

        QCOMPARE(QFileInfo(dataFile(logName)).isFile(), false);
        QVERIFY(env->prompts.shown.isEmpty());
    }

    void loggedRaisesTheSameErrorAgain() {
        auto log = makeLog();

        // On success, logged returns the function's value and writes nothing.
        QCOMPARE(core::logged(log, QStringLiteral("Quiet"), [] { return 42; }), 42);
        QVERIFY(!QFile::exists(logPath()));

        int number = 0;
        try {
            core::logged(log, QStringLiteral("LoadThing"), [] { throw Error(-7, QStringLiteral("Custom")); });
        } catch (const Error& e) {
            number = e.number();
        }
        // The caught error keeps the number thrown inside, and the line was logged before the
        // rethrow.
        QCOMPARE(number, -7);
        QVERIFY(readAll(logPath()).contains("Error Code: -7 Error Description: Custom Form/Module: LoadThing\r\n"));
        QVERIFY(env->prompts.shown.isEmpty());

        // A failure of the run-time reaches the caller as the program's error type.
        const int internal = test::errorNumberOf(
            [&] { core::logged(log, QStringLiteral("Parse"), [] { throw std::runtime_error("boom"); }); });
        // A std::runtime_error comes out as Error with InternalErrorNumber, and its what() text
        // becomes the logged description.
        QCOMPARE(internal, core::InternalErrorNumber);
        QVERIFY(readAll(logPath()).contains("boom Form/Module: Parse\r\n"));
    }

    void handledLogsShowsAndReturnsFalse() {
        auto log = makeLog();

        QVERIFY(core::handled(log, QStringLiteral("frmMain - Quiet"), [] {}));
        QVERIFY(env->prompts.shown.isEmpty());

        // When an Error is thrown, handled logs it, shows it as a message and returns false
        // instead of rethrowing.
        QVERIFY(!core::handled(log, QStringLiteral("frmMain - mnuOpen_Click"),
                               [] { throw Error(3024, QStringLiteral("Could not find file")); }));
        QCOMPARE(env->prompts.shown.size(), 1);
        QVERIFY(env->prompts.shown.front().message.text.contains(QLatin1String("Error Code: 3024")));
        QVERIFY(readAll(logPath()).contains("Form/Module: frmMain - mnuOpen_Click\r\n"));
    }

    void readTextFile_data() {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("tooLarge");
        QTest::newRow("missing file") << false << QByteArray() << "" << false;
        QTest::newRow("empty file") << true << QByteArray() << "" << false;
        // The result starts with CR LF and joins lines with CR LF. A lone CR becomes CR LF, a
        // final line ending is dropped and blank lines are kept.
        QTest::newRow("lines A and B") << true << QByteArray("A\r\nB") << "\r\nA\r\nB" << false;
        QTest::newRow("last line ended") << true << QByteArray("A\r\nB\r\n") << "\r\nA\r\nB" << false;
        QTest::newRow("lines ended by CR") << true << QByteArray("A\rB") << "\r\nA\r\nB" << false;
        QTest::newRow("blank line kept") << true << QByteArray("A\r\n\r\nB") << "\r\nA\r\n\r\nB" << false;
        // 31999 bytes are returned whole; at 32000 the result is empty and a message is shown
        // instead.
        QTest::newRow("31 999 bytes") << true << QByteArray(31999, 'x') << "\r\n" + QString(31999, 'x') << false;
        QTest::newRow("32 000 bytes") << true << QByteArray(32000, 'x') << "" << true;
    }
    void readTextFile() {
        QFETCH(bool, exists);
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        QFETCH(bool, tooLarge);
        const QString path = dataFile("Options.txt");
        if (exists) writeAll(path, content);
        // The table supplies text 2873 for the too-large message.
        const core::LangTable lang = errorTexts();

        QCOMPARE(core::readTextFile(path, env->prompts, lang), expected);

        QCOMPARE(env->prompts.shown.size(), tooLarge ? 1 : 0);
        if (tooLarge) {
            QCOMPARE(env->prompts.shown.front().message.icon, Icon::Information);
            QCOMPARE(env->prompts.shown.front().message.textIds, QList<int>({2873}));
            QCOMPARE(env->prompts.shown.front().message.text, QString("Too large."));
        }
    }
};

QTEST_MAIN(TestErrorLog)
#include "tst_errorlog.moc"
