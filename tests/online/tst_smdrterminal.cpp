// The SMDR terminal: the call records of the simulated PBX shown as they
// come and logged byte for byte, in groups of 82 characters after "*** ";
// its log file, its text limit and its port settings; and the records of
// the pbxsim program on a pseudo-terminal of their own.
#include "FileFaults.h"
#include "SmdrEmitter.h"
#include "TestEnv.h"
#include "link/SerialTransport.h"
#include "online/SmdrTerminal.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

using namespace wxa;
using online::SmdrTerminal;
using pbxsim::SmdrRecords;

Q_DECLARE_METATYPE(wxa::Answer)

namespace {

// A port whose bytes the test puts on the line; its pauses move the test
// clock on.
class TestPort final : public online::SmdrPort {
public:
    explicit TestPort(TestClock& clock) : clock_(clock) {}
    bool open(int portNumber, const link::PortSettings& settings, QString& error) override {
        steps << QStringLiteral("open %1 at %2").arg(portNumber).arg(clock_.monotonicMs());
        if (refuse) {
            error = QStringLiteral("no such port");
            return false;
        }
        openedAs = {portNumber, settings};
        open_ = true;
        return true;
    }
    void close() override {
        if (open_) steps << QStringLiteral("close at %1").arg(clock_.monotonicMs());
        open_ = false;
    }
    void pause(int ms) override { clock_.advanceMs(ms); }
    bool isOpen() const override { return open_; }
    qint64 bytesAvailable() const override { return buffer_.size(); }
    QByteArray readAll() override { return std::exchange(buffer_, {}); }

    // Bytes arrive, in one burst or byte by byte.
    void arrive(const QByteArray& bytes, bool byteByByte = false) {
        if (!byteByByte) {
            buffer_ += bytes;
            emit readyRead();
            return;
        }
        for (char c : bytes) {
            buffer_ += c;
            emit readyRead();
        }
    }

    bool refuse = false;
    std::pair<int, link::PortSettings> openedAs;
    QStringList steps;

private:
    TestClock& clock_;
    bool open_ = false;
    QByteArray buffer_;
};

// The machine's serial port, whose line reset waits on the test clock.
class SerialPortOnTestClock final : public online::SerialSmdrPort {
public:
    SerialPortOnTestClock(const Settings& settings, TestClock& clock) : SerialSmdrPort(settings), clock_(clock) {}
    void pause(int ms) override { clock_.advanceMs(ms); }

private:
    TestClock& clock_;
};

struct Terminal {
    test::TestEnv env;
    std::unique_ptr<core::Session> s = env.session();
    TestPort* port = new TestPort(env.clock);
    std::unique_ptr<SmdrTerminal> w;

    Terminal(bool refuse = false) {
        s->metaDB = Database::open(s->paths.metadataPath(), Database::Mode::ReadOnly);
        s->lang.loadResources(*s->metaDB, s->log);
        port->refuse = refuse;
        w = std::make_unique<SmdrTerminal>(*s, std::unique_ptr<online::SmdrPort>(port));
    }
    QString logPath() const { return QDir(env.dataDir.path()).filePath(QStringLiteral("calls.log")); }
    QByteArray logged() const {
        QFile f(logPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

QByteArray records(int from, int count) {
    QByteArray r;
    for (int n = from; n < from + count; ++n) r += SmdrRecords::record(n, QDateTime(QDate(2026, 12, 14), QTime(9, n % 60)));
    return r;
}

}  // namespace

class TestSmdrTerminal : public QObject {
    Q_OBJECT

private slots:
    void recordsOf82Characters() {
        QVERIFY(SmdrRecords::heading().startsWith("*** "));
        for (int n : {0, 1, 47, 1000}) QCOMPARE(SmdrRecords::record(n, QDateTime::currentDateTime()).size(), 82);
    }

    // The window opens its port with the stored settings at once, after the
    // line reset: the port opened and closed, two seconds, opened again.
    void opensWithTheStoredSettings() {
        Terminal t;
        QCOMPARE(t.port->steps, (QStringList{"open 1 at 0", "close at 0", "open 1 at 2000"}));
        QVERIFY(t.w->connected());
        QCOMPARE(t.port->openedAs.first, 1);
        QCOMPARE(t.port->openedAs.second, link::PortSettings{});
        QCOMPARE(t.w->statusText(), t.s->text(2556) + "1,    9600,N,8,1");
        QCOMPARE(t.w->windowTitle(), QString("SMDR Monitor"));
        QVERIFY(t.w->settingsPanel()->isHidden());
    }

    // A port that does not open is said so; the window is not connected.
    void portThatDoesNotOpen() {
        Terminal t(true);
        QVERIFY(!t.w->connected());
        QCOMPARE(t.w->statusText(), t.s->text(2555));
        QCOMPARE(t.env.prompts.shown.size(), 1);
        // The device and the port's words, plainly: no error of the program.
        const Message& told = t.env.prompts.shown.first().message;
        QCOMPARE(told.textIds, QList<int>{3998});
        QVERIFY(told.text.endsWith(link::SerialTransport::devicePath(t.s->settings, 1) + ": no such port"));
        QVERIFY(!QFile::exists(QDir(t.env.dataDir.path()).filePath(files::ErrorLog)));
    }

    // The PBX's stream, shown and logged exactly: byte by byte until the
    // heading's "*** ", then only complete records of 82 characters until
    // a quiet second passes.
    void streamShownAndLogged() {
        Terminal t;
        t.env.prompts.choose(t.logPath());
        t.w->openLogClicked();
        QVERIFY(t.w->logging());
        QCOMPARE(t.w->windowTitle(), QString("SMDR Terminal - calls.log"));

        t.port->arrive("\r\n", true);
        QCOMPARE(t.w->text(), QString("\n"));  // the text area shows CR LF as one line end
        QCOMPARE(t.w->receiveThreshold(), 1);
        t.port->arrive(SmdrRecords::heading());
        QCOMPARE(t.w->receiveThreshold(), SmdrTerminal::GroupSize);

        const QByteArray calls = records(0, 3);
        const qsizetype shownBefore = t.w->text().size();
        t.port->arrive(calls.left(81), true);
        QCOMPARE(t.w->text().size(), shownBefore);  // not a whole record yet
        t.port->arrive(calls.mid(81, 1), true);
        QCOMPARE(t.w->text().size(), shownBefore + 81);  // one record (CR LF one character)
        t.port->arrive(calls.mid(82), true);
        QVERIFY(t.w->text().endsWith(QString::fromLatin1(calls.right(82)).replace("\r\n", "\n")));
        QVERIFY(t.w->timer()->isActive());

        t.w->quiet();
        QCOMPARE(t.w->receiveThreshold(), 1);
        t.port->arrive("X", true);
        QVERIFY(t.w->text().endsWith("X"));

        QCOMPARE(t.logged(), "\r\n" + SmdrRecords::heading() + calls + "X");
        QVERIFY(calls.contains('\xA4'));
    }

    // A group that never completes is shown once the quiet second passes.
    void unfinishedGroupShownAfterTheQuietSecond() {
        Terminal t;
        t.port->arrive(SmdrRecords::heading());
        t.port->arrive("partial", true);
        QVERIFY(!t.w->text().endsWith("partial"));
        t.w->quiet();
        QVERIFY(t.w->text().endsWith("partial"));
    }

    void textLimit() {
        Terminal t;
        t.w->setText(QString(24001, QLatin1Char('x')) );
        t.port->arrive("AB");
        QCOMPARE(t.w->text(), QString(15807, QLatin1Char('x')) + "AB");
    }

    // An existing log file: No appends to it, Yes starts it anew, Cancel
    // offers the file dialog again.
    void existingLogFile_data() {
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<QByteArray>("logged");
        QTest::addColumn<int>("dialogs");
        QTest::newRow("No appends") << QList<Answer>{Answer::No} << QByteArray("old\r\nnew") << 1;
        QTest::newRow("Yes starts anew") << QList<Answer>{Answer::Yes} << QByteArray("new") << 1;
        QTest::newRow("Cancel asks again") << QList<Answer>{Answer::Cancel, Answer::No} << QByteArray("old\r\nnew") << 2;
    }
    void existingLogFile() {
        QFETCH(QList<Answer>, answers);
        QFETCH(QByteArray, logged);
        QFETCH(int, dialogs);
        Terminal t;
        QFile f(t.logPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old\r\n");
        f.close();
        for (Answer a : answers) t.env.prompts.answer(a);
        for (int i = 0; i < dialogs; ++i) t.env.prompts.choose(t.logPath());

        t.w->openLogClicked();
        t.port->arrive("new");
        t.w->closeLogClicked();

        QCOMPARE(t.logged(), logged);
        QCOMPARE(t.env.prompts.fileDialogs.size(), dialogs);
        QCOMPARE(t.env.prompts.shownIds().first(), (QList<int>{2554, 2557}));
        QCOMPARE(t.env.prompts.shown.first().message.text, t.s->text(2557) + t.logPath() + "?");
        QCOMPARE(t.w->windowTitle(), t.s->text(2554));
    }

    // A record that does not fit on the disk: a critical box with the
    // system's words offers Retry and Cancel. Retry, once there is room
    // again, writes the rest of the record, no part of it twice; Cancel
    // closes the log. The terminal shows the record either way.
    void logWriteFails_data() {
        QTest::addColumn<Answer>("answer");
        QTest::newRow("Retry") << Answer::Retry;
        QTest::newRow("Cancel") << Answer::Cancel;
    }
    void logWriteFails() {
        QFETCH(Answer, answer);
        Terminal t;
        t.env.prompts.choose(t.logPath());
        t.w->openLogClicked();
        t.port->arrive("\r\n");
        const QByteArray record = records(0, 1);
        {
            std::optional<test::DiskRoom> room(std::in_place, 40);
            t.env.prompts.answer(answer);
            t.env.prompts.whileShown = [&room](const Message&) { room.reset(); };
            t.port->arrive(record);
        }

        const auto& shown = t.env.prompts.shown;
        QCOMPARE(shown.size(), 1);
        const Message& box = shown.first().message;
        QCOMPARE(box.buttons, Buttons::RetryCancel);
        QCOMPARE(box.icon, Icon::Critical);
        QCOMPARE(box.text, QString::fromLocal8Bit(std::strerror(EFBIG)));
        QCOMPARE(box.titleId, 0);
        QCOMPARE(box.title, t.s->text(0));
        QVERIFY(t.w->text().endsWith(QString::fromLatin1(record).replace("\r\n", "\n")));
        if (answer == Answer::Retry) {
            QVERIFY(t.w->logging());
            QCOMPARE(t.logged(), "\r\n" + record);
        } else {
            QVERIFY(!t.w->logging());
            QCOMPARE(t.w->windowTitle(), t.s->text(2554));
            QCOMPARE(t.logged(), "\r\n" + record.left(38));
        }
    }

    // The settings stored with OK are those of the next connection, the
    // PBX link's too; Cancel stores nothing.
    void portSettings() {
        Terminal t;
        t.w->rs232Clicked();
        QVERIFY(t.w->settingsPanel()->isVisibleTo(t.w.get()));
        auto* speed = t.w->findChild<QComboBox*>("ComboRs232(0)");
        QCOMPARE(speed->itemText(0), QString("9600"));  // 19200 is not offered
        QCOMPARE(speed->currentText(), QString("9600"));
        QCOMPARE(t.w->findChild<QComboBox*>("ComboRs232(1)")->currentText(), t.s->text(2562));
        speed->setCurrentText("4800");
        t.w->findChild<QComboBox*>("ComboRs232(1)")->setCurrentIndex(2);  // Even
        t.w->findChild<QComboBox*>("ComboRs232(2)")->setCurrentText("7");
        t.w->findChild<QComboBox*>("ComboRs232(3)")->setCurrentText("2");
        t.w->findChild<QComboBox*>("ComboComPort")->setCurrentIndex(2);
        t.w->settingsClosed(true);
        QVERIFY(t.w->settingsPanel()->isHidden());
        QCOMPARE(t.s->settings.get("Communication", "RS232CommSettings"), QString("4800,E,7,2"));
        QCOMPARE(t.s->settings.get("Communication", "ComPort"), QString("3"));

        t.w->connectClicked();  // off
        QVERIFY(!t.w->connected());
        QCOMPARE(t.w->statusText(), t.s->text(2555));
        t.w->connectClicked();  // on again, with the new settings
        QCOMPARE(t.port->openedAs.first, 3);
        QCOMPARE(t.port->openedAs.second, (link::PortSettings{4800, 'E', 7, 2}));

        t.w->rs232Clicked();
        t.w->findChild<QComboBox*>("ComboRs232(0)")->setCurrentText("300");
        t.w->settingsClosed(false);
        QCOMPARE(t.s->settings.get("Communication", "RS232CommSettings"), QString("4800,E,7,2"));
    }

    // Exit closes the port and the log.
    void exitClosesPortAndLog() {
        Terminal t;
        t.env.prompts.choose(t.logPath());
        t.w->openLogClicked();
        t.w->show();
        t.w->findChild<QAction*>("mnuFileExit")->trigger();
        QVERIFY(!t.port->isOpen());
        QVERIFY(!t.w->logging());
    }

    // The stored line settings reach the machine's port, its parity too.
    // (A pseudo-terminal keeps the parity's kind and the stop bits, but
    // always carries 8 data bits without a parity bit: 7 bits with even
    // parity cannot be seen on it.)
    void settingsReachTheSerialPort_data() {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<unsigned>("flags");  // of PARODD, CSTOPB
        QTest::newRow("odd, 8 bits, 2 stop bits") << "4800,O,8,2" << unsigned(PARODD | CSTOPB);
        QTest::newRow("none") << "9600,N,8,1" << 0u;
    }
    void settingsReachTheSerialPort() {
        QFETCH(QString, settings);
        QFETCH(unsigned, flags);
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
        QVERIFY(master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0);
        test::TestEnv env;
        auto s = env.session();
        s->metaDB = Database::open(s->paths.metadataPath(), Database::Mode::ReadOnly);
        s->lang.loadResources(*s->metaDB, s->log);
        s->settings.save("Communication", "PortDevice1", QString::fromLocal8Bit(::ptsname(master)));
        s->settings.save("Communication", "RS232CommSettings", settings);
        {
            auto* port = new SerialPortOnTestClock(s->settings, env.clock);
            SmdrTerminal w(*s, std::unique_ptr<online::SmdrPort>(port));
            QVERIFY(w.connected());
            QCOMPARE(env.clock.monotonicMs(), qint64(SmdrTerminal::LineResetMs));
            QCOMPARE(port->lineSettings(), *link::parsePortSettings(settings));
            termios t{};
            QCOMPARE(::tcgetattr(master, &t), 0);
            QCOMPARE(unsigned(t.c_cflag & (PARODD | CSTOPB)), flags);
        }
        ::close(master);
    }

    // The pbxsim program prints its call records on a second terminal,
    // which the terminal's own serial port reads.
    void recordsOfThePbxsimProgram() {
        QProcess pbxsim;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PBXSIM_PASSWORD"), QStringLiteral("kelb"));
        pbxsim.setProcessEnvironment(environment);
        pbxsim.start(QStringLiteral(PBXSIM_PATH), {QStringLiteral("--smdr"), QStringLiteral("50")});
        QVERIFY(pbxsim.waitForStarted());
        QStringList paths;  // the PBX's terminal, then the call records'
        while (paths.size() < 2 && pbxsim.waitForReadyRead(10000))
            while (pbxsim.canReadLine()) paths << QString::fromLocal8Bit(pbxsim.readLine()).trimmed();
        QCOMPARE(paths.size(), 2);
        const QString smdrPath = paths.at(1);

        test::TestEnv env;
        auto s = env.session();
        s->metaDB = Database::open(s->paths.metadataPath(), Database::Mode::ReadOnly);
        s->lang.loadResources(*s->metaDB, s->log);
        s->settings.save("Communication", "PortDevice1", smdrPath);
        SmdrTerminal w(*s, std::make_unique<SerialPortOnTestClock>(s->settings, env.clock));
        QVERIFY(w.connected());
        QTRY_VERIFY_WITH_TIMEOUT(w.text().count(QLatin1Char('\n')) >= 4, 10000);
        QVERIFY(w.text().startsWith("*** "));
        QCOMPARE(w.receiveThreshold() == SmdrTerminal::GroupSize || w.receiveThreshold() == 0, true);
        pbxsim.kill();
        pbxsim.waitForFinished();
    }
};

QTEST_MAIN(TestSmdrTerminal)
#include "tst_smdrterminal.moc"
