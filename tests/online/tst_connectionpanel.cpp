// The connection panel: its controls filled from the "Communication"
// settings, and what it stores as the user leaves a control.
#include "HandEdit.h"
#include "TestEnv.h"
#include "WindowShot.h"
#include "online/ConnectionPanel.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

using namespace wxa;
using online::ConnectionPanel;
using online::PortSettingsText;

namespace {
const QString Communication = QStringLiteral("Communication");
}

class TestConnectionPanel : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnv> env;
    std::unique_ptr<core::Session> s;
    std::unique_ptr<QWidget> window;
    ConnectionPanel* panel = nullptr;

    QString stored(const char* key) { return s->settings.get(Communication, QLatin1String(key)); }
    void store(const char* key, const QString& value) { s->settings.save(Communication, QLatin1String(key), value); }
    // What the settings file itself holds, read afresh.
    QString inFile(const char* key) { return Settings(s->settings.fileName()).get(Communication, QLatin1String(key)); }
    void editByHand(const QList<std::pair<QString, QString>>& values) {
        QVERIFY(test::editByHand(s->settings.fileName(), Communication, values));
    }
    void storeAll(const QList<std::pair<QString, QString>>& values) { s->settings.saveAll(Communication, values); }

private slots:
    void init() {
        env = std::make_unique<test::TestEnv>();
        s = env->session();
        s->metaDB = Database::open(s->paths.metadataPath(), Database::Mode::ReadOnly);
        s->lang.loadResources(*s->metaDB, s->log);
        window = std::make_unique<QWidget>();
        panel = new ConnectionPanel(s->settings, window.get());
        online::loadConnectionCombos(*panel, s->lang);
        window->show();
    }
    void cleanup() {
        window.reset();
        s.reset();
        env.reset();
    }

    void portSettingsShown_data() {
        QTest::addColumn<QString>("setting");  // empty: none stored
        QTest::addColumn<QString>("speed");
        QTest::addColumn<int>("parity");
        QTest::addColumn<QString>("dataBits");
        QTest::addColumn<QString>("stopBits");
        QTest::newRow("none stored") << "" << "9600" << 4 << "8" << "1";
        QTest::newRow("even, 7 data bits, 2 stop bits") << "9600,E,7,2" << "9600" << 2 << "7" << "2";
        QTest::newRow("mark") << "4800,M,8,1" << "4800" << 0 << "8" << "1";
        QTest::newRow("space") << "300,S,8,1" << "300" << 1 << "8" << "1";
        QTest::newRow("odd") << "150,O,8,2" << "150" << 3 << "8" << "2";
        QTest::newRow("another letter is none") << "2400,X,8,1" << "2400" << 4 << "8" << "1";
    }
    void portSettingsShown() {
        QFETCH(QString, setting);
        if (!setting.isEmpty()) store("RS232CommSettings", setting);
        panel->open(false, false);
        QTEST(panel->rs232(0)->currentText(), "speed");
        QTEST(panel->parity()->currentIndex(), "parity");
        QTEST(panel->rs232(2)->currentText(), "dataBits");
        QTEST(panel->rs232(3)->currentText(), "stopBits");
    }

    // Opening the panel: the other defaults, the password and the number
    // emptied, the buttons by the on-line state, the frame of the link.
    void opening_data() {
        QTest::addColumn<bool>("onLine");
        QTest::addColumn<bool>("modem");
        QTest::newRow("off line, direct") << false << false;
        QTest::newRow("on line, modem") << true << true;
    }
    void opening() {
        QFETCH(bool, onLine);
        QFETCH(bool, modem);
        panel->open(false, false);
        panel->passwordBox()->setText(QStringLiteral("secret"));
        panel->dialBox()->setText(QStringLiteral("0123"));
        store("ModemWaitTime", QStringLiteral("99"));
        panel->hide();

        panel->open(onLine, modem);

        QVERIFY(panel->isVisible());
        QVERIFY(panel->password().isEmpty());
        QVERIFY(panel->dialNumber().isEmpty());
        QCOMPARE(panel->passwordBox()->echoMode(), QLineEdit::Password);
        QCOMPARE(panel->comPort()->currentText(), QString("1"));
        QCOMPARE(panel->lineEnd()->currentIndex(), 1);
        QCOMPARE(panel->modemMode()->currentIndex(), 0);
        QCOMPARE(panel->dialMode()->currentIndex(), 0);
        QCOMPARE(panel->modemInterface()->currentText(), QString("BELL 103 (300BPS)"));
        QCOMPARE(panel->modemInterface()->count(), 10);
        QCOMPARE(panel->modemWaitTime()->text(), QString("30"));
        QCOMPARE(panel->connectButton()->isEnabled(), !onLine);
        QCOMPARE(panel->disconnectButton()->isEnabled(), onLine);
        QCOMPARE(panel->modemLink(), modem);
        QCOMPARE(panel->modemFrame()->isVisible(), modem);
        QCOMPARE(panel->rs232Frame()->isVisible(), !modem);
        QCOMPARE(panel->parity()->itemText(2), s->text(2560));
    }

    // The wait time takes digits only, and is stored within 0 to 30.
    void waitTime_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("above 30") << "45" << "30";
        QTest::newRow("in range") << "7" << "7";
        QTest::newRow("letters refused") << "a1b2" << "12";
        QTest::newRow("nothing") << "x" << "0";
    }
    void waitTime() {
        QFETCH(QString, typed);
        panel->open(false, true);
        QLineEdit* box = panel->modemWaitTime();
        // Nothing stored yet: the pauses the dial will make.
        QCOMPARE(box->text(), QString("5"));
        box->clear();
        QTest::keyClicks(box, typed);
        QTest::keyClick(box, Qt::Key_Return);
        QTEST(stored("ModemWaitTime"), "stored");
        QTEST(box->text(), "stored");
    }

    // Line breaks and other control characters do not get into the texts
    // that go to the modem.
    void modemTextsWithoutControlCharacters() {
        panel->open(false, true);
        for (QLineEdit* box : {panel->modemInitialise(), panel->dialBox()}) {
            box->insert(QStringLiteral("AT&K3"));
            box->insert(QStringLiteral("\rATDT999"));
            box->insert(QStringLiteral("\n"));
            QCOMPARE(box->text(), QString("AT&K3"));
        }
    }

    // Leaving a list stores it; the four port lists store one settings text.
    void listsStoredAsChosen() {
        panel->open(false, false);
        auto choose = [](QComboBox* box, int index) {
            box->setCurrentIndex(index);
            emit box->activated(index);
        };
        choose(panel->parity(), 2);
        QCOMPARE(stored("RS232CommSettings"), QString("9600,E,8,1"));
        choose(panel->rs232(2), 1);
        choose(panel->rs232(0), 6);
        QCOMPARE(stored("RS232CommSettings"), QString("150,E,7,1"));
        choose(panel->comPort(), 2);
        QCOMPARE(stored("ComPort"), QString("3"));
        choose(panel->lineEnd(), 0);
        QCOMPARE(stored("CRAndLF"), QString("0"));
        choose(panel->modemInterface(), 7);
        QCOMPARE(stored("ModemInterface"), QString("7"));
        choose(panel->dialMode(), 1);
        QCOMPARE(stored("ModemDialMode"), QString("1"));
        choose(panel->modemMode(), 1);
        QCOMPARE(stored("ModemManualConnect"), QString("1"));

        panel->open(false, false);
        QCOMPARE(panel->rs232(0)->currentText(), QString("150"));
        QCOMPARE(panel->parity()->currentIndex(), 2);
        QCOMPARE(panel->comPort()->currentText(), QString("3"));
        QCOMPARE(panel->lineEnd()->currentIndex(), 0);
        QCOMPARE(panel->modemInterface()->currentIndex(), 7);
    }

    // The device behind each port number: shown for the chosen number,
    // picked among the machine's serial ports or typed in, stored for that
    // number only; an emptied device is the port's own again.
    void portDevices() {
        store("PortDevice2", "/dev/pts/7");
        panel->machinePorts = [] { return QStringList{"/dev/ttyS0", "/dev/ttyUSB0"}; };
        panel->open(false, false);
        QComboBox* device = panel->portDevice();
        QCOMPARE(device->currentText(), QString("/dev/ttyS0"));
        QCOMPARE(panel->comPort()->itemData(1, Qt::ToolTipRole).toString(), QString("/dev/pts/7"));
        QCOMPARE(panel->comPort()->itemData(3, Qt::ToolTipRole).toString(), QString("/dev/ttyS3"));

        // The USB adapter, picked from the list for port 1.
        device->setCurrentIndex(1);
        emit device->activated(1);
        QCOMPARE(stored("PortDevice1"), QString("/dev/ttyUSB0"));

        // Port 2 shows its own device, which the machine's list lacks.
        panel->comPort()->setCurrentIndex(1);
        emit panel->comPort()->activated(1);
        QCOMPARE(device->currentText(), QString("/dev/pts/7"));
        QCOMPARE(device->count(), 3);

        // A path typed in, then emptied.
        device->lineEdit()->clear();
        QTest::keyClicks(device->lineEdit(), "/dev/pts/9");
        QTest::keyClick(device->lineEdit(), Qt::Key_Return);
        QCOMPARE(stored("PortDevice2"), QString("/dev/pts/9"));
        QCOMPARE(stored("PortDevice1"), QString("/dev/ttyUSB0"));
        device->lineEdit()->clear();
        QTest::keyClick(device->lineEdit(), Qt::Key_Return);
        QVERIFY(!s->settings.contains(Communication, "PortDevice2"));
        QCOMPARE(device->currentText(), QString("/dev/ttyS1"));

        panel->open(false, false);
        QCOMPARE(panel->comPort()->currentText(), QString("2"));
        QCOMPARE(device->currentText(), QString("/dev/ttyS1"));
    }

    void modemTexts() {
        panel->open(false, true);
        QTest::keyClicks(panel->modemInitialise(), QStringLiteral("ATX4"));
        QTest::keyClick(panel->modemInitialise(), Qt::Key_Return);
        QCOMPARE(stored("ModemInitialise"), QString("ATX4"));
        QTest::keyClicks(panel->dialBox(), QString(40, QLatin1Char('1')));
        QCOMPARE(panel->dialNumber().size(), 30);
        panel->open(false, true);
        QCOMPARE(panel->modemInitialise()->text(), QString("ATX4"));
    }

    // Enter in the password is Connect while Connect can be pressed.
    void enterInThePassword() {
        QSignalSpy connects(panel, &ConnectionPanel::connectClicked);
        panel->open(false, false);
        QTest::keyClicks(panel->passwordBox(), QStringLiteral("kelb"));
        QTest::keyClick(panel->passwordBox(), Qt::Key_Return);
        QCOMPARE(connects.size(), 1);
        panel->setOnLine(true);
        QTest::keyClick(panel->passwordBox(), Qt::Key_Return);
        QCOMPARE(connects.size(), 1);
    }

    // While a connection is made only Stop takes a click, whatever the
    // on-line state does meanwhile (a link dropped under the connect);
    // after it Connect or Disconnect, by the state it left.
    void buttonsAfterConnecting_data() {
        QTest::addColumn<bool>("onLine");
        QTest::newRow("failed") << false;
        QTest::newRow("connected") << true;
    }
    void buttonsAfterConnecting() {
        QFETCH(bool, onLine);
        panel->open(false, false);
        panel->setConnecting(true);
        panel->setOnLine(false);
        QVERIFY(!panel->connectButton()->isEnabled());
        QVERIFY(!panel->disconnectButton()->isEnabled());
        QVERIFY(panel->stopButton()->isEnabled());
        panel->setOnLine(onLine);
        panel->setConnecting(false);
        QCOMPARE(panel->connectButton()->isEnabled(), !onLine);
        QCOMPARE(panel->disconnectButton()->isEnabled(), onLine);
        QVERIFY(!panel->stopButton()->isVisible());
    }

    // Settings changed by hand in the file while the program runs show when
    // the panel opens, whether or not it has been open before.
    void handEditShownWhenOpened_data() {
        QTest::addColumn<bool>("openedBefore");
        QTest::newRow("first opening") << false;
        QTest::newRow("opened again") << true;
    }
    void handEditShownWhenOpened() {
        QFETCH(bool, openedBefore);
        storeAll({{"ComPort", "1"}, {"PortDevice1", "/dev/pts/7"}, {"RS232CommSettings", "9600,N,8,1"},
                  {"ModemInitialise", "ATZ"}, {"ModemDialNumber", "111"}});
        panel->machinePorts = [] { return QStringList{"/dev/ttyS0"}; };
        if (openedBefore) {
            panel->open(false, true);
            QCOMPARE(panel->portDevice()->currentText(), QString("/dev/pts/7"));
            panel->closeButton()->click();
        }
        editByHand({{"PortDevice1", "/dev/ttyUSB0"}, {"RS232CommSettings", "4800,E,7,2"}, {"ModemInitialise", "ATX4"},
                    {"ModemDialNumber", "222"}});

        panel->open(false, true);

        QCOMPARE(panel->portDevice()->currentText(), QString("/dev/ttyUSB0"));
        QCOMPARE(panel->portDevice()->toolTip(), QString("/dev/ttyUSB0"));
        QCOMPARE(panel->comPort()->itemData(0, Qt::ToolTipRole).toString(), QString("/dev/ttyUSB0"));
        QCOMPARE(panel->rs232(0)->currentText(), QString("4800"));
        QCOMPARE(panel->parity()->currentIndex(), 2);
        QCOMPARE(panel->rs232(2)->currentText(), QString("7"));
        QCOMPARE(panel->modemInitialise()->text(), QString("ATX4"));
        QCOMPARE(panel->dialNumber(), QString("222"));
        QCOMPARE(inFile("PortDevice1"), QString("/dev/ttyUSB0"));
    }

    // The panel open, the file edited by hand, then Connect, as a user who
    // looked through the panel's boxes first: nothing the panel merely
    // showed is written over the edit, and at Connect the panel shows and
    // gives what the file holds.
    void handEditKeptAtConnect_data() {
        QTest::addColumn<bool>("byMouse");  // else Enter in the password
        QTest::newRow("Connect clicked") << true;
        QTest::newRow("Enter in the password") << false;
    }
    void handEditKeptAtConnect() {
        QFETCH(bool, byMouse);
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        storeAll({{"ComPort", "1"}, {"PortDevice1", "/dev/pts/7"}, {"ModemInitialise", "ATZ"}, {"ModemWaitTime", "5"},
                  {"ModemDialNumber", "111"}});
        panel->machinePorts = [] { return QStringList{"/dev/ttyS0"}; };
        panel->open(false, true);
        editByHand({{"PortDevice1", "/dev/ttyUSB0"}, {"ModemInitialise", "ATX4"}, {"ModemWaitTime", "9"}, {"ModemDialNumber", "222"}});
        // What the connection is given, as the main window takes it: the
        // panel greyed while it connects.
        QString deviceAtConnect, dialAtConnect;
        connect(panel, &ConnectionPanel::connectClicked, this, [&] {
            deviceAtConnect = panel->portDevice()->currentText();
            dialAtConnect = panel->dialNumber();
            panel->setConnecting(true);
        });
        QSignalSpy connects(panel, &ConnectionPanel::connectClicked);

        for (QWidget* box : std::initializer_list<QWidget*>{panel->portDevice()->lineEdit(), panel->modemInitialise(),
                                                            panel->modemWaitTime(), panel->dialBox(), panel->passwordBox()})
            QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClicks(panel->passwordBox(), QStringLiteral("kelb"));
        if (byMouse)
            QTest::mouseClick(panel->connectButton(), Qt::LeftButton);
        else
            QTest::keyClick(panel->passwordBox(), Qt::Key_Return);
        panel->setConnecting(false);

        QCOMPARE(connects.size(), 1);
        QCOMPARE(deviceAtConnect, QString("/dev/ttyUSB0"));
        QCOMPARE(dialAtConnect, QString("222"));
        QCOMPARE(inFile("PortDevice1"), QString("/dev/ttyUSB0"));
        QCOMPARE(inFile("ModemInitialise"), QString("ATX4"));
        QCOMPARE(inFile("ModemWaitTime"), QString("9"));
        QCOMPARE(inFile("ModemDialNumber"), QString("222"));
        QCOMPARE(stored("PortDevice1"), QString("/dev/ttyUSB0"));
        QCOMPARE(panel->modemInitialise()->text(), QString("ATX4"));
        QCOMPARE(panel->modemWaitTime()->text(), QString("9"));
        panel->adjustSize();
        test::windowShot(*panel, QStringLiteral("connection-panel-after-hand-edit"));

        // What the user types still goes to the file, the device and the
        // number included, as Connect takes them.
        editByHand({{"PortDevice1", "/dev/pts/3"}});
        panel->portDevice()->lineEdit()->selectAll();
        QTest::keyClicks(panel->portDevice()->lineEdit(), QStringLiteral("/dev/ttyACM0"));
        QTest::mouseClick(panel->dialBox(), Qt::LeftButton);
        QTest::keyClicks(panel->dialBox(), QStringLiteral("9"));
        QTest::mouseClick(panel->connectButton(), Qt::LeftButton);
        panel->setConnecting(false);
        QCOMPARE(connects.size(), 2);
        QCOMPARE(deviceAtConnect, QString("/dev/ttyACM0"));
        QCOMPARE(dialAtConnect, QString("2229"));
        QCOMPARE(inFile("PortDevice1"), QString("/dev/ttyACM0"));
        QCOMPARE(inFile("ModemDialNumber"), QString("2229"));
    }

    // A box the user typed into, then Connect pressed but let go of away
    // from it (no click): the text is stored as the focus leaves Connect.
    void editStoredWithoutAClickOnConnect() {
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        panel->open(false, true);
        QSignalSpy connects(panel, &ConnectionPanel::connectClicked);
        QTest::mouseClick(panel->modemInitialise(), Qt::LeftButton);
        QTest::keyClicks(panel->modemInitialise(), QStringLiteral("ATL0"));
        QTest::mousePress(panel->connectButton(), Qt::LeftButton);
        QVERIFY(panel->connectButton()->hasFocus());
        QTest::mouseRelease(panel->connectButton(), Qt::LeftButton, {}, QPoint(-20, -20));
        QTest::mouseClick(panel->passwordBox(), Qt::LeftButton);
        QCOMPARE(connects.size(), 0);
        QCOMPARE(inFile("ModemInitialise"), QString("ATL0"));
    }

    // One of the four port lists chosen after the file was edited by hand:
    // the other three parts keep what the file holds, not what the lists
    // showed.
    void portListKeepsTheFilesOtherParts_data() {
        QTest::addColumn<int>("list");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("stored");
        QTest::newRow("speed") << 0 << 5 << "300,O,7,2";
        QTest::newRow("parity") << 1 << 2 << "19200,E,7,2";
        QTest::newRow("data bits") << 2 << 0 << "19200,O,8,2";
        QTest::newRow("stop bits") << 3 << 0 << "19200,O,7,1";
    }
    void portListKeepsTheFilesOtherParts() {
        QFETCH(int, list);
        QFETCH(int, index);
        store("RS232CommSettings", "9600,N,8,1");
        panel->open(false, false);
        editByHand({{"RS232CommSettings", "19200,O,7,2"}});
        QComboBox* box = panel->rs232(list);
        box->setCurrentIndex(index);
        emit box->activated(index);
        QTEST(inFile("RS232CommSettings"), "stored");
        // The lists show what is stored.
        const PortSettingsText parts = online::splitPortSettings(inFile("RS232CommSettings"));
        QCOMPARE(panel->rs232(0)->currentIndex(), panel->rs232(0)->findText(parts.speed));
        QCOMPARE(panel->rs232(2)->currentText(), parts.dataBits);
        QCOMPARE(panel->rs232(3)->currentText(), parts.stopBits);
    }

    // One part of the port settings text replaced, every other character
    // kept; a text that stops short completed from the defaults.
    void portSettingsPart_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("part");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("result");
        QTest::newRow("speed") << "9600,E,7,2" << 0 << "1200" << "1200,E,7,2";
        QTest::newRow("stop bits") << "9600,E,7,2" << 3 << "1" << "9600,E,7,1";
        QTest::newRow("more than the panel reads") << "9600,N,8,1.5" << 2 << "7" << "9600,N,7,1.5";
        QTest::newRow("speed alone") << "4800" << 1 << "M" << "4800,M,8,1";
        QTest::newRow("stops after the parity") << "4800,E" << 3 << "2" << "4800,E,8,2";
        QTest::newRow("empty") << "" << 0 << "300" << "300,N,8,1";
    }
    void portSettingsPart() {
        QFETCH(QString, text);
        QFETCH(int, part);
        QFETCH(QString, value);
        QTEST(online::withPortSettingsPart(text, part, value), "result");
    }

    void linkOptions() {
        QSignalSpy chosen(panel, &ConnectionPanel::modemLinkChosen);
        panel->open(false, false);
        panel->option(1)->click();
        QVERIFY(panel->modemFrame()->isVisible());
        QVERIFY(!panel->rs232Frame()->isVisible());
        panel->option(0)->click();
        QVERIFY(!panel->modemFrame()->isVisible());
        QVERIFY(panel->rs232Frame()->isVisible());
        QCOMPARE(chosen.size(), 2);
        QCOMPARE(chosen.at(0).at(0).toBool(), true);
        QCOMPARE(chosen.at(1).at(0).toBool(), false);
    }
};

QTEST_MAIN(TestConnectionPanel)
#include "tst_connectionpanel.moc"
