/*
 * Shows call-record text arriving on a serial port in a terminal dialog, and can also append the
 * raw bytes to a log file. SerialSmdrPort wraps a QSerialPort behind the SmdrPort interface and
 * forwards its readyRead. SmdrTerminal reads the port number and line settings from the
 * Communication settings section, resets and opens the line, and calls receive whenever at least
 * threshold_ bytes are waiting. threshold_ is 0 while receive works, 1 for text outside groups and
 * GroupSize after a chunk holding the group mark. The single-shot quiet timer sets it back to 1
 * and reads whatever is held back. A hidden panel edits the stored settings, and done closes the
 * port and the log.
 */
#include "SmdrTerminal.h"

#include "ConnectionPanel.h"
#include "core/ErrorLog.h"
#include "core/Messages.h"
#include "core/Session.h"
#include "i18n/Captions.h"
#include "link/Connection.h"
#include "link/SerialTransport.h"
#include "platform/Settings.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace wxa::online {

namespace {

const QString Name = QStringLiteral("frmTerminal");
const QString Communication = QStringLiteral("Communication");
// Index i of this string is the parity at list index i, which selectStored fills from five
// consecutive texts. Letter N is index 4, the fallback.
const QString ParityLetters = QStringLiteral("MSEON");  // by list index
// A reception containing this mark switches the read threshold to GroupSize.
const QByteArray GroupMark = "*** ";

QAction* action(const char* name, QObject* parent) {
    auto* a = new QAction(parent);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

QLabel* label(const QString& name, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    return l;
}

QComboBox* list(const QString& name, const QStringList& items, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItems(items);
    return box;
}

}  // namespace

// The serial port's readyRead is relayed as the SmdrPort signal, and the terminal filters that
// signal by its threshold.
SerialSmdrPort::SerialSmdrPort(const Settings& settings, QObject* parent) : SmdrPort(parent), settings_(settings) {
    connect(&port_, &QSerialPort::readyRead, this, &SmdrPort::readyRead);
}

// Any open port is closed first, so open also reopens with new settings. On failure error receives
// the port's own message.
bool SerialSmdrPort::open(int portNumber, const link::PortSettings& s, QString& error) {
    port_.close();
    port_.setPortName(link::SerialTransport::devicePath(settings_, portNumber));
    if (!port_.open(QIODevice::ReadWrite)) {
        error = port_.errorString();
        return false;
    }
    // Each setting on its own: a pseudo-terminal may turn down one it has
    // no use for, and the line is then read as it comes.
    port_.setBaudRate(s.speed);
    // Only 7 selects seven data bits and only 2 selects two stop bits; every other value gives 8
    // and 1.
    port_.setDataBits(s.dataBits == 7 ? QSerialPort::Data7 : QSerialPort::Data8);
    port_.setParity(link::parityOf(s.parity));
    port_.setStopBits(s.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
    // RTS and DTR go up on open and down on close, which is what the line reset in portReady
    // relies on.
    port_.setRequestToSend(true);
    port_.setDataTerminalReady(true);
    // Discards any error left by a setting the device refused, so the open still succeeds.
    port_.clearError();
    return true;
}

link::PortSettings SerialSmdrPort::lineSettings() const {
    static const QHash<QSerialPort::Parity, char> letters{{QSerialPort::NoParity, 'N'},   {QSerialPort::EvenParity, 'E'},
                                                          {QSerialPort::OddParity, 'O'},  {QSerialPort::MarkParity, 'M'},
                                                          {QSerialPort::SpaceParity, 'S'}};
    // Reports what the port actually uses, which may differ from what open asked for, e.g. {9600,
    // 'N', 8, 1}. A parity missing from the table gives '?'.
    return {port_.baudRate(), letters.value(port_.parity(), '?'), int(port_.dataBits()), port_.stopBits() == QSerialPort::TwoStop ? 2 : 1};
}

// Waits by running a local event loop, so events go on being handled during the pause.
// PreciseTimer keeps the wait close to ms.
void SerialSmdrPort::pause(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

void SerialSmdrPort::close() {
    // A closed port is left alone, so close may be called more than once.
    if (!port_.isOpen()) return;
    port_.setRequestToSend(false);
    port_.setDataTerminalReady(false);
    port_.close();
}

SmdrTerminal::SmdrTerminal(core::Session& session, std::unique_ptr<SmdrPort> port, QWidget* parent)
    : QDialog(parent), s_(session), port_(std::move(port)), timer_(new QTimer(this)) {
    setObjectName(Name);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(QStringLiteral("SMDR Monitor"));

    menuBar_ = new QMenuBar(this);
    auto* file = menuBar_->addMenu(QString());
    file->setObjectName(QStringLiteral("mnuFile"));
    openLog_ = action("mnuOpenLog", file);
    closeLog_ = action("mnuCloseLog", file);
    // Close Log starts disabled. Opening and closing the log swap the enabled states of the two
    // items.
    closeLog_->setEnabled(false);
    QAction* m3 = action("M3", file);
    m3->setSeparator(true);
    QAction* exit = action("mnuFileExit", file);
    file->addActions({openLog_, closeLog_, m3, exit});
    auto* comm = menuBar_->addMenu(QString());
    comm->setObjectName(QStringLiteral("mnuCommPort"));
    connect_ = action("mnuConnect", comm);
    // The check mark is the connection state: connected() reads it, and only connectClicked sets
    // it, after a successful open.
    connect_->setCheckable(true);
    QAction* d1 = action("mnud1", comm);
    d1->setSeparator(true);
    QAction* rs232 = action("mnuRs232", comm);
    comm->addActions({connect_, d1, rs232});

    term_ = new QPlainTextEdit(this);
    term_->setObjectName(QStringLiteral("txtTerm"));
    term_->setReadOnly(true);
    term_->setLineWrapMode(QPlainTextEdit::NoWrap);
    term_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    term_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont mono(QStringLiteral("Monospace"), 9);
    mono.setStyleHint(QFont::TypeWriter);
    term_->setFont(mono);
    QPalette blue = term_->palette();
    blue.setColor(QPalette::Text, Qt::blue);
    term_->setPalette(blue);

    panel_ = new QGroupBox(this);
    panel_->setObjectName(QStringLiteral("Frameconnection"));
    comPort_ = list(QStringLiteral("ComboComPort"), {"1", "2", "3", "4", "5", "6", "7", "8"}, panel_);
    // 19200 stands first only until the panel first shows: selectStored then removes it, after
    // which 9600 is first and nothing more is removed.
    speed_ = list(QStringLiteral("ComboRs232(0)"), {"19200", "9600", "4800", "2400", "1200", "600", "300", "150"}, panel_);
    // The parity list is filled with language texts each time selectStored runs.
    parity_ = list(QStringLiteral("ComboRs232(1)"), {}, panel_);
    dataBits_ = list(QStringLiteral("ComboRs232(2)"), {"8", "7"}, panel_);
    stopBits_ = list(QStringLiteral("ComboRs232(3)"), {"1", "2"}, panel_);
    auto* fields = new QHBoxLayout;
    fields->addWidget(label(QStringLiteral("Label6(0)"), panel_));
    fields->addWidget(comPort_);
    fields->addWidget(label(QStringLiteral("SpeedLabel"), panel_));
    fields->addWidget(speed_);
    fields->addWidget(label(QStringLiteral("Label4"), panel_));
    fields->addWidget(parity_);
    fields->addWidget(label(QStringLiteral("Label3"), panel_));
    fields->addWidget(dataBits_);
    fields->addWidget(label(QStringLiteral("Label5"), panel_));
    fields->addWidget(stopBits_);
    auto* ok = new QPushButton(panel_);
    ok->setObjectName(QStringLiteral("cmdclose(0)"));
    auto* cancel = new QPushButton(panel_);
    cancel->setObjectName(QStringLiteral("cmdclose(1)"));
    fields->addStretch();
    fields->addWidget(ok);
    fields->addWidget(cancel);
    panel_->setLayout(fields);
    // The panel shows only after RS-232 in the menu. Its buttons and connectClicked hide it again.
    panel_->hide();

    status_ = label(QStringLiteral("StatusBar1"), this);
    status_->setFrameShape(QFrame::StyledPanel);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar_);
    layout->addWidget(panel_);
    layout->addWidget(term_, 1);
    layout->addWidget(status_);

    // Single-shot, and each reception restarts it, so it fires only after QuietMs with nothing
    // received.
    timer_->setSingleShot(true);
    timer_->setInterval(QuietMs);
    connect(timer_, &QTimer::timeout, this, &SmdrTerminal::quiet);
    connect(port_.get(), &SmdrPort::readyRead, this, [this] {
        // The port reports text once a group is complete (or at once
        // outside groups); while the handler works it reports nothing.
        if (threshold_ > 0 && port_->bytesAvailable() >= threshold_) receive();
    });
    connect(openLog_, &QAction::triggered, this, &SmdrTerminal::openLogClicked);
    connect(closeLog_, &QAction::triggered, this, &SmdrTerminal::closeLogClicked);
    connect(exit, &QAction::triggered, this, &QDialog::reject);
    connect(connect_, &QAction::triggered, this, &SmdrTerminal::connectClicked);
    connect(rs232, &QAction::triggered, this, &SmdrTerminal::rs232Clicked);
    connect(ok, &QPushButton::clicked, this, [this] { settingsClosed(true); });
    connect(cancel, &QPushButton::clicked, this, [this] { settingsClosed(false); });

    // Each step of the load on its own.
    connectClicked();
    // Captions go on after the connect attempt, under their own handler, so a failure in one step
    // does not skip the other.
    core::handled(s_.log, Name + QStringLiteral(" - Form_Load"), [&] { i18n::applyCaptions(Name, this, s_.lang); });
    resize(674, 420);  // 10100 twips wide
}

SmdrTerminal::~SmdrTerminal() {
    // The port is closed in done; the destructor only closes a log that is still open.
    if (log_.isOpen()) log_.close();
}

bool SmdrTerminal::connected() const { return connect_->isChecked(); }

QString SmdrTerminal::text() const { return term_->toPlainText(); }
void SmdrTerminal::setText(const QString& t) { term_->setPlainText(t); }
QString SmdrTerminal::statusText() const { return status_->text(); }

bool SmdrTerminal::portReady() {
    // The stored defaults are 9600,N,8,1 on port 1. Settings that do not parse throw error 380
    // before the port is touched.
    const QString settings = s_.settings.get(Communication, QStringLiteral("RS232CommSettings"), QStringLiteral("9600,N,8,1")).toUpper();
    const int number = s_.settings.get(Communication, QStringLiteral("ComPort"), QStringLiteral("1")).toInt();
    const std::optional<link::PortSettings> parsed = link::parsePortSettings(settings);
    if (!parsed) throw Error(380, QStringLiteral("Invalid property value (settings %1)").arg(settings));
    // The line reset: the port opened and closed again, so that RTS and DTR
    // drop, and a pause before it opens for good. Only the last open counts.
    QString error;
    if (!port_->isOpen()) port_->open(number, *parsed, error);
    port_->close();
    // The window is disabled while the pause runs its event loop, so the user cannot act on it
    // during the reset.
    setEnabled(false);
    port_->pause(LineResetMs);
    setEnabled(true);
    if (port_->open(number, *parsed, error)) return true;
    // The device and why it cannot serve: the user's to mend, not the program's.
    const QString device = link::SerialTransport::devicePath(s_.settings, number);
    core::Msg m(s_.lang);
    // The message names the device path, followed by either why the device cannot be a serial port
    // or the open's own error text.
    m.warning().text(link::text::PortDeviceFailed).cr().cr().plain(device + QStringLiteral(": "));
    switch (link::SerialTransport::refusalOf(device)) {
    case link::Transport::DeviceRefusal::Folder: m.text(link::text::DeviceIsFolder); break;
    case link::Transport::DeviceRefusal::NotSerial: m.text(link::text::DeviceNotSerial); break;
    case link::Transport::DeviceRefusal::None: m.plain(error); break;
    }
    s_.prompts.message(m.title(text::TerminalCaption).build());
    return false;
}

void SmdrTerminal::disconnectPort() {
    // Closing the port and clearing the check mark always go together, so the mark follows the
    // port.
    port_->close();
    connect_->setChecked(false);
    status_->setText(s_.text(text::PortClosed));
}

void SmdrTerminal::connectClicked() {
    // Connect toggles the port: an open port is closed and a closed one is opened. In both cases
    // the settings panel is hidden first.
    const BusyPointer busy(s_.prompts);
    panel_->hide();
    if (port_->isOpen()) {
        disconnectPort();
        return;
    }
    // A port that does not open is said so and stays closed: no tick for a
    // connection that is not there.
    bool ready = false;
    // opened reports whether handled got through portReady, and ready reports whether the port
    // opened. If either is false the port ends up closed.
    const bool opened = core::handled(s_.log, Name + QStringLiteral(" - setSMDRPortReady"), [&] { ready = portReady(); });
    if (!opened || !ready) {
        disconnectPort();
        return;
    }
    connect_->setChecked(true);
    term_->clear();
    // With a threshold of 1, any byte received triggers receive.
    threshold_ = 1;
    const QString settings = s_.settings.get(Communication, QStringLiteral("RS232CommSettings"), QStringLiteral("9600,N,8,1"));
    // The status shows the port number and the upper-cased settings that the open used.
    status_->setText(s_.text(text::PortOpen) + s_.settings.get(Communication, QStringLiteral("ComPort"), QStringLiteral("1")) +
                     QStringLiteral(",    ") + settings.toUpper());
}

void SmdrTerminal::receive() {
    core::handled(s_.log, Name + QStringLiteral(" - MSComm1_OnComm"), [&] {
        int restore = threshold_;
        // At 0 the readyRead handler ignores signals, including any that arrive while
        // processEvents runs below. The quiet timer is stopped here and restarted once the chunk
        // is shown.
        threshold_ = 0;
        timer_->stop();
        const QByteArray bytes = port_->readAll();
        // Lets the window repaint after the read; bytes that arrive now wait in the port's buffer.
        QApplication::processEvents();
        // Past LongestText characters the first DroppedText characters are dropped. characterCount
        // counts one more than the text holds, hence the - 1.
        if (term_->document()->characterCount() - 1 > LongestText) {
            const QString kept = text().mid(DroppedText);
            term_->setPlainText(kept);
        }
        // A chunk containing the group mark makes the next read wait for GroupSize bytes.
        // Otherwise the threshold in force before the call comes back.
        if (bytes.contains(GroupMark)) restore = GroupSize;
        // The cursor is moved to the end before and after the insert, so the text is appended even
        // after the user clicked elsewhere and the view follows the newest line.
        term_->moveCursor(QTextCursor::End);
        term_->insertPlainText(displayed(bytes));
        // The log receives the raw bytes, with their line ends unconverted.
        if (log_.isOpen()) writeLog(bytes);
        term_->moveCursor(QTextCursor::End);
        threshold_ = restore;
        timer_->start();
    });
    // If the lambda threw after setting the threshold to 0, the threshold goes back to 1 so that
    // reading resumes.
    if (threshold_ == 0) threshold_ = 1;
}

// The text as the area shows it: CR LF, and CR alone, end a line; a CR LF
// split between two receptions ends one line.
QString SmdrTerminal::displayed(const QByteArray& bytes) {
    // Bytes are read as Latin-1. Example: "A\r" followed by "\nB\r\n" shows "A\n" and then "B\n".
    // The first chunk ends in CR, so the second chunk's leading LF is dropped, and lastWasCR_
    // becomes false because that chunk ends in LF.
    QString t = QString::fromLatin1(bytes);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (std::exchange(lastWasCR_, bytes.endsWith('\r')) && t.startsWith(QLatin1Char('\n'))) t.remove(0, 1);
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

void SmdrTerminal::quiet() {
    // After QuietMs without a reception, the threshold drops back to 1 so that single bytes are
    // read again.
    threshold_ = 1;
    timer_->stop();
    // Text that came in a group never completed is shown now.
    if (port_->isOpen() && port_->bytesAvailable() > 0) receive();
}

void SmdrTerminal::writeLog(const QByteArray& bytes) {
    // The log is written unbuffered, so that a write that fails part way
    // leaves nothing behind: Retry writes the rest, never a part twice.
    qint64 done = 0;
    // A write that returns 0 or -1 shows the error with Retry and Cancel. Retry loops to write
    // again from done onward; any other answer closes the log and gives up the rest.
    while (done < bytes.size()) {
        const qint64 n = log_.write(bytes.constData() + done, bytes.size() - done);
        if (n > 0) {
            done += n;
            continue;
        }
        const QString reason = log_.errorString();
        // Clears the file's error state, so a retry starts without the old error.
        log_.unsetError();
        core::Msg m(s_.lang);
        m.icon(Icon::Critical).buttons(Buttons::RetryCancel).plain(reason).title(text::ProgramTitle);
        if (s_.prompts.message(m.build()) != Answer::Retry) {
            closeLogClicked();
            return;
        }
    }
}

void SmdrTerminal::openLogClicked() {
    core::handled(s_.log, Name + QStringLiteral(" - mnuOpenLog_Click"), [&] {
        QString path;
        for (;;) {
            FileDialog d;
            d.save = true;
            d.title = QStringLiteral("Open Communications Log File");
            // The dialog opens in the folder that s_.paths.data gives for a file named x.
            d.directory = QFileInfo(s_.paths.data(QStringLiteral("x"))).absolutePath();
            d.filter = QStringLiteral("Log Files (*.LOG);;Text Files (*.TXT)");
            const std::optional<QString> chosen = s_.prompts.file(d);
            // A cancelled or empty choice leaves the log and the menu as they were.
            if (!chosen || chosen->isEmpty()) return;
            path = *chosen;
            if (!QFileInfo::exists(path)) break;
            // For a file that already exists, Yes deletes it and starts a new log, No keeps it and
            // appends to it, and Cancel goes back to the file dialog.
            const Answer a = s_.prompts.message(core::Msg(s_.lang)
                                                    .question(Buttons::YesNoCancel)
                                                    .text(text::RestartLog)
                                                    .plain(path + QStringLiteral("?"))
                                                    .title(text::TerminalCaption)
                                                    .build());
            if (a == Answer::Cancel) continue;
            if (a == Answer::Yes && !QFile::remove(path)) {
                s_.prompts.message(core::Msg(s_.lang).warning().plain(QFile(path).errorString()).title(text::TerminalCaption).build());
                return;
            }
            break;
        }
        log_.setFileName(path);
        // Opened for appending and unbuffered, which the partial-write handling in writeLog
        // depends on.
        if (!log_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
            s_.prompts.message(core::Msg(s_.lang).warning().plain(log_.errorString()).title(text::TerminalCaption).build());
            return;
        }
        setWindowTitle(QStringLiteral("SMDR Terminal - ") + QFileInfo(path).fileName());
        // The menu items swap only after the file opened.
        openLog_->setEnabled(false);
        closeLog_->setEnabled(true);
    });
}

void SmdrTerminal::closeLogClicked() {
    // Also called when the user cancels a failed log write. The title goes back to the translated
    // terminal caption.
    log_.close();
    openLog_->setEnabled(true);
    closeLog_->setEnabled(false);
    setWindowTitle(s_.text(text::TerminalCaption));
}

void SmdrTerminal::selectStored() {
    const int number = s_.settings.get(Communication, QStringLiteral("ComPort"), QStringLiteral("1")).toInt();
    // Stored port numbers map to list indexes and are clamped, so 0 selects port 1 and 12 selects
    // port 8.
    comPort_->setCurrentIndex(qBound(0, number - 1, comPort_->count() - 1));
    parity_->clear();
    // The five parity texts are consecutive from text::ParityMark, in the same order as
    // ParityLetters.
    for (int id = text::ParityMark; id <= text::ParityMark + 4; ++id) parity_->addItem(s_.text(id));
    speed_->setCurrentIndex(0);
    if (speed_->currentText() == QLatin1String("19200")) speed_->removeItem(0);
    const PortSettingsText stored =
        splitPortSettings(s_.settings.get(Communication, QStringLiteral("RS232CommSettings"), QStringLiteral("9600,N,8,1")));
    // A stored value missing from a list makes findText return -1, which leaves that list with no
    // selection.
    auto select = [](QComboBox* box, const QString& t) { box->setCurrentIndex(box->findText(t, Qt::MatchExactly)); };
    select(speed_, stored.speed);
    // Example: 9600,E,8,1 selects Even at index 2. A missing or unknown letter selects index 4,
    // which is N.
    const qsizetype parity = stored.parity.isNull() ? -1 : ParityLetters.indexOf(stored.parity.toUpper());
    parity_->setCurrentIndex(parity >= 0 ? int(parity) : 4);
    select(dataBits_, stored.dataBits);
    select(stopBits_, stored.stopBits);
}

void SmdrTerminal::rs232Clicked() {
    core::handled(s_.log, Name + QStringLiteral(" - mnuRs232_Click"), [&] {
        panel_->show();
        selectStored();
    });
}

void SmdrTerminal::settingsClosed(bool store) {
    // OK stores speed, parity letter, data bits and stop bits as one comma-joined string, e.g.
    // 9600,E,8,1, and the port number as index + 1. An open port keeps its current settings until
    // the next connect reads these.
    if (store) {
        const int parity = parity_->currentIndex();
        // An out-of-range parity index is stored as N.
        const QChar letter = parity >= 0 && parity < ParityLetters.size() ? ParityLetters.at(parity) : QLatin1Char('N');
        s_.settings.save(Communication, QStringLiteral("RS232CommSettings"),
                         QStringList{speed_->currentText(), letter, dataBits_->currentText(), stopBits_->currentText()}.join(','));
        s_.settings.save(Communication, QStringLiteral("ComPort"), QString::number(comPort_->currentIndex() + 1));
    }
    panel_->hide();
}

void SmdrTerminal::done(int result) {
    // accept, reject and closing the window all end here, so the port and the log are always
    // closed before the dialog finishes.
    if (port_->isOpen()) disconnectPort();
    if (log_.isOpen()) closeLogClicked();
    QDialog::done(result);
}

}  // namespace wxa::online
