#include "ConnectionPanel.h"

#include "core/LangTable.h"
#include "link/ModemInterfaces.h"
#include "link/SerialTransport.h"
#include "platform/Settings.h"
#include "platform/Text.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSerialPortInfo>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

namespace wxa::online {

namespace {

const QString Communication = QStringLiteral("Communication");
constexpr int LongestText = 30;  // the number to dial and the modem's own string
constexpr int LongestWait = 30;  // seconds of pause the dial number may ask for
constexpr int DefaultParity = 4;  // "None"
const QString ParityLetters = QStringLiteral("MSEO");  // by list index; any other index is "N"
const QString RS232CommSettings = QStringLiteral("RS232CommSettings");
const QString DefaultPortSettings = QStringLiteral("9600,N,8,1");

QLabel* label(const QString& name, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    return l;
}

QLabel* label1(int index, QWidget* parent) { return label(QStringLiteral("Label1(%1)").arg(index), parent); }

QGroupBox* frame(const char* name, QWidget* parent) {
    auto* box = new QGroupBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QPushButton* button(const char* name, const char* caption, QWidget* parent) {
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QComboBox* list(const QString& name, const QStringList& items, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItems(items);
    return box;
}

QLineEdit* box(const char* name, int maxLength, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0) edit->setMaxLength(maxLength);
    return edit;
}

// The item showing text, or none.
void select(QComboBox* box, const QString& text) { box->setCurrentIndex(box->findText(text, Qt::MatchExactly)); }

}  // namespace

const QStringList& modemInterfaceLabels() {
    static const QStringList labels = [] {
        QStringList l;
        for (const link::ModemInterface& m : link::modemInterfaces()) l.append(QString::fromLatin1(m.label));
        return l;
    }();
    return labels;
}

QString withPortSettingsPart(const QString& text, int part, const QString& value) {
    if (text.isEmpty()) return withPortSettingsPart(DefaultPortSettings, part, value);
    QString whole = text;
    qsizetype comma = whole.indexOf(QLatin1Char(','));
    if (comma < 0) {
        comma = whole.size();
        whole += QLatin1Char(',');
    }
    // The parts after the speed stand one, three and five places after its comma.
    const QString defaultTail = DefaultPortSettings.mid(DefaultPortSettings.indexOf(QLatin1Char(',')));
    const qsizetype tail = whole.size() - comma;
    if (tail < defaultTail.size()) whole += defaultTail.mid(tail);
    if (part == 0) return value + whole.mid(comma);
    if (part >= 1 && part <= 3 && !value.isEmpty()) whole[comma + 2 * part - 1] = value.front();
    return whole;
}

PortSettingsText splitPortSettings(const QString& text) {
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma < 0) return {text, {}, {}, {}};
    auto at = [&text](qsizetype i) { return i < text.size() ? text.mid(i, 1) : QString(); };
    const QString parity = at(comma + 1);
    return {text.left(comma), parity.isEmpty() ? QChar() : parity.front(), at(comma + 3), at(comma + 5)};
}

// The controls carry the names the captions table gives their texts by.
ConnectionPanel::ConnectionPanel(Settings& settings, QWidget* parent)
    : QWidget(parent),
      settings_(settings),
      password_(box("txtMorvPassword", 0, this)),
      comPort_(list(QStringLiteral("ComboComPort"), {"1", "2", "3", "4", "5", "6", "7", "8"}, this)),
      lineEnd_(list(QStringLiteral("ComboNLcode"), {"CR", "CR + LF"}, this)),
      modemMode_(nullptr),
      dialMode_(nullptr),
      interface_(nullptr),
      initialise_(nullptr),
      waitTime_(nullptr),
      dial_(nullptr),
      rs232Frame_(frame("FrameRS232", this)),
      modemFrame_(frame("FrameModem", this)),
      connect_(button("cmdConnect", "Co&nnect", this)),
      disconnect_(button("cmdDisconnect", "&Disconnect", this)),
      close_(button("cmdclose", "Close", this)),
      stop_(button("cmdStopConnect", "&Stop", this)),
      status_(label(QStringLiteral("lblConnectStatus"), this)) {
    setObjectName(QStringLiteral("PicConnect"));
    password_->setEchoMode(QLineEdit::Password);
    password_->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));  // "*"

    auto* linkLayout = new QFormLayout;
    linkLayout->addRow(label1(0, this), password_);
    linkLayout->addRow(label1(1, this), comPort_);
    // The device behind the port number: one of the machine's serial ports,
    // or any path typed in (a USB adapter, a pseudo-terminal).
    portDevice_ = list(QStringLiteral("ComboPortDevice"), {}, this);
    portDevice_->setEditable(true);
    portDevice_->setInsertPolicy(QComboBox::NoInsert);
    portDevice_->setMinimumContentsLength(14);
    portDevice_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    linkLayout->addRow(label1(12, this), portDevice_);
    linkLayout->addRow(label1(9, this), lineEnd_);

    QGroupBox* connection = frame("Frameconnection", this);
    auto* connectionLayout = new QVBoxLayout(connection);
    connectionLayout->addWidget(label1(2, connection));
    const char* optionCaptions[] = {"Direct (RS232)", "Modem"};
    for (int i : {0, 1}) {
        auto* o = new QRadioButton(QString::fromLatin1(optionCaptions[i]), connection);
        o->setObjectName(QStringLiteral("OptionConnect(%1)").arg(i));
        connectionLayout->addWidget(o);
        options_[static_cast<size_t>(i)] = o;
        connect(o, &QRadioButton::clicked, this, [this, i] {
            chooseLink(i);
            emit modemLinkChosen(i == 1);
        });
    }

    const QStringList rs232Items[] = {{"9600", "4800", "2400", "1200", "600", "300", "150"}, {}, {"8", "7"}, {"1", "2"}};
    auto* rs232Layout = new QFormLayout(rs232Frame_);
    for (int i = 0; i < 4; ++i) {
        QComboBox* c = list(QStringLiteral("ComboRs232(%1)").arg(i), rs232Items[i], rs232Frame_);
        rs232_[static_cast<size_t>(i)] = c;
        rs232Layout->addRow(label1(3 + i, rs232Frame_), c);
        connect(c, &QComboBox::activated, this, [this, i] { savePortSettingsPart(i); });
    }

    modemMode_ = list(QStringLiteral("comboModemMode"), {}, modemFrame_);
    dialMode_ = list(QStringLiteral("comboDialMode"), {}, modemFrame_);
    interface_ = list(QStringLiteral("ComboInterface"), modemInterfaceLabels(), modemFrame_);
    initialise_ = box("txtModemInitialise", LongestText, modemFrame_);
    waitTime_ = box("txtModemWaitTime", 0, modemFrame_);
    waitTime_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), waitTime_));
    dial_ = box("txtDial", LongestText, modemFrame_);
    // What goes to the modem is data: a line break typed or pasted into it
    // would end the modem's command early.
    for (QLineEdit* toModem : {initialise_, dial_})
        toModem->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^\\x00-\\x1f\\x7f]*")), toModem));
    auto* modemLayout = new QFormLayout(modemFrame_);
    modemLayout->addRow(label(QStringLiteral("Label4"), modemFrame_), modemMode_);
    modemLayout->addRow(label(QStringLiteral("Label5"), modemFrame_), dialMode_);
    modemLayout->addRow(label1(11, modemFrame_), interface_);
    modemLayout->addRow(label1(10, modemFrame_), initialise_);
    modemLayout->addRow(label1(7, modemFrame_), waitTime_);
    modemLayout->addRow(label1(8, modemFrame_), dial_);

    connect(comPort_, &QComboBox::activated, this, [this](int index) {
        settings_.save(Communication, QStringLiteral("ComPort"), QString::number(index + 1));
        showPortDevice();
    });
    connect(portDevice_, &QComboBox::activated, this, &ConnectionPanel::savePortDevice);
    connect(lineEnd_, &QComboBox::activated, this, [this] { saveIndex("CRAndLF", lineEnd_); });
    connect(modemMode_, &QComboBox::activated, this, [this] { saveIndex("ModemManualConnect", modemMode_); });
    connect(dialMode_, &QComboBox::activated, this, [this] { saveIndex("ModemDialMode", dialMode_); });
    connect(interface_, &QComboBox::activated, this, [this] { saveIndex("ModemInterface", interface_); });
    // A box is stored as the user leaves it, unless for Connect, which
    // stores it itself: a message the store shows (a hand edit it cannot
    // read) must not come while Connect is being pressed, or the click
    // would be lost under the message box.
    auto storedOnLeaving = [this](QLineEdit* edit, void (ConnectionPanel::*store)()) {
        connect(edit, &QLineEdit::editingFinished, this, [this, store] {
            if (!leavingForConnect()) (this->*store)();
        });
    };
    storedOnLeaving(portDevice_->lineEdit(), &ConnectionPanel::savePortDevice);
    storedOnLeaving(initialise_, &ConnectionPanel::saveModemInitialise);
    storedOnLeaving(waitTime_, &ConnectionPanel::saveWaitTime);
    // The number is kept as it is typed, and again as Connect takes it.
    storedOnLeaving(dial_, &ConnectionPanel::saveDialNumber);
    connect_->installEventFilter(this);
    connect(password_, &QLineEdit::returnPressed, this, [this] {
        if (connect_->isEnabled()) connect_->click();
    });
    connect(connect_, &QPushButton::clicked, this, &ConnectionPanel::connectChosen);
    connect(disconnect_, &QPushButton::clicked, this, &ConnectionPanel::disconnectClicked);
    connect(close_, &QPushButton::clicked, this, &ConnectionPanel::closeClicked);
    connect(stop_, &QPushButton::clicked, this, &ConnectionPanel::stopClicked);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {connect_, stop_, disconnect_, close_}) buttons->addWidget(b);
    stop_->hide();
    status_->setWordWrap(true);
    status_->setMinimumWidth(status_->fontMetrics().averageCharWidth() * 24);
    status_->hide();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(linkLayout);
    layout->addWidget(connection);
    layout->addWidget(rs232Frame_);
    layout->addWidget(modemFrame_);
    layout->addLayout(buttons);
    layout->addWidget(status_);
    layout->addStretch();
    chooseLink(0);
}

QString ConnectionPanel::password() const { return password_->text(); }
QString ConnectionPanel::dialNumber() const { return dial_->text(); }
bool ConnectionPanel::modemLink() const { return options_[1]->isChecked(); }

int ConnectionPanel::storedIndex(const char* key, const char* defaultValue, const QComboBox* box) const {
    const qint64 index = text::wholeVal(settings_.get(Communication, QLatin1String(key), QLatin1String(defaultValue)));
    return index >= 0 && index < box->count() ? static_cast<int>(index) : -1;
}

void ConnectionPanel::restoreTranslatedLists() {
    const PortSettingsText port232 = splitPortSettings(settings_.get(Communication, RS232CommSettings, DefaultPortSettings));
    const qsizetype parity = port232.parity.isNull() ? -1 : ParityLetters.indexOf(port232.parity.toUpper());
    rs232_[1]->setCurrentIndex(parity >= 0 ? static_cast<int>(parity) : DefaultParity);
    modemMode_->setCurrentIndex(storedIndex("ModemManualConnect", "0", modemMode_));
    dialMode_->setCurrentIndex(storedIndex("ModemDialMode", "0", dialMode_));
}

void ConnectionPanel::open(bool onLine, bool modemLink) {
    // Opened again while it shows (its shortcut pressed while typing in a
    // box): what was typed is kept before the panel is filled anew.
    if (isVisible()) storeEdits();
    show();
    // The file as it is now: an edit made by hand while the program runs
    // shows in the panel.
    settings_.reload();
    showSettings();
    setOnLine(onLine);
    password_->clear();
    showStatus({});
    options_[modemLink ? 1 : 0]->setChecked(true);
    chooseLink(modemLink ? 1 : 0);
    password_->setFocus();
}

void ConnectionPanel::showSettings() {
    const qint64 port = text::wholeVal(settings_.get(Communication, QStringLiteral("ComPort"), QStringLiteral("1")));
    comPort_->setCurrentIndex(port >= 1 && port <= comPort_->count() ? static_cast<int>(port - 1) : -1);
    showPortDevice();
    lineEnd_->setCurrentIndex(storedIndex("CRAndLF", "1", lineEnd_));
    showPortSettings();
    interface_->setCurrentIndex(storedIndex("ModemInterface", "0", interface_));
    fill(initialise_, settings_.get(Communication, QStringLiteral("ModemInitialise")));
    const qint64 wait = text::wholeVal(settings_.get(Communication, QStringLiteral("ModemWaitTime"), QString::number(link::DefaultModemWaitTime)));
    fill(waitTime_, QString::number(std::clamp<qint64>(wait, 0, LongestWait)));
    fill(dial_, settings_.get(Communication, QStringLiteral("ModemDialNumber")));
}

void ConnectionPanel::fill(QLineEdit* box, const QString& text) {
    box->setText(text);
    filled_[box] = text;
}

bool ConnectionPanel::changed(const QLineEdit* box) const { return box->text() != filled_.value(box); }

void ConnectionPanel::showPortSettings() {
    const PortSettingsText port232 = splitPortSettings(settings_.get(Communication, RS232CommSettings, DefaultPortSettings));
    select(rs232_[0], port232.speed);
    select(rs232_[2], port232.dataBits);
    select(rs232_[3], port232.stopBits);
    restoreTranslatedLists();
}

void ConnectionPanel::connectChosen() {
    // What the user typed is stored, then the file is read as it is now:
    // the panel shows what the connection will use, a hand edit included.
    storeEdits();
    settings_.reload();
    showSettings();
    emit connectClicked();
}

void ConnectionPanel::storeEdits() {
    savePortDevice();
    saveModemInitialise();
    saveWaitTime();
    saveDialNumber();
}

bool ConnectionPanel::leavingForConnect() const { return QApplication::focusWidget() == connect_; }

bool ConnectionPanel::eventFilter(QObject* watched, QEvent* event) {
    // The focus left Connect without a click (a Tab, a click elsewhere):
    // what the box before it held is stored now.
    if (watched == connect_ && event->type() == QEvent::FocusOut && !connecting_) storeEdits();
    return QWidget::eventFilter(watched, event);
}

QStringList machineSerialPorts() {
    QStringList paths;
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts()) paths << port.systemLocation();
    paths.sort();
    return paths;
}

void ConnectionPanel::showPortDevice() {
    // Each port number tells its device.
    for (int i = 0; i < comPort_->count(); ++i)
        comPort_->setItemData(i, link::SerialTransport::devicePath(settings_, i + 1), Qt::ToolTipRole);
    const int port = comPort_->currentIndex() + 1;
    const QString device = port > 0 ? link::SerialTransport::devicePath(settings_, port) : QString();
    QStringList offered = machinePorts ? machinePorts() : QStringList();
    if (!device.isEmpty() && !offered.contains(device)) offered.prepend(device);
    const QSignalBlocker quiet(portDevice_);
    portDevice_->clear();
    portDevice_->addItems(offered);
    portDevice_->setCurrentIndex(static_cast<int>(offered.indexOf(device)));
    portDevice_->setEditText(device);
    portDevice_->setToolTip(device);
    shownDevice_ = device;
}

void ConnectionPanel::savePortDevice() {
    const int port = comPort_->currentIndex() + 1;
    if (port < 1) return;
    // Only a device the user typed or picked is stored: the one the panel
    // shows may be older than a hand edit of the file.
    const QString typed = portDevice_->currentText();
    if (typed == shownDevice_) return;
    const QString device = typed.trimmed();
    shownDevice_ = typed;
    const QString key = QStringLiteral("PortDevice%1").arg(port);
    // Nothing typed: the port's own device again.
    if (device.isEmpty())
        settings_.remove(Communication, key);
    else
        settings_.save(Communication, key, device);
    showPortDevice();
}

void ConnectionPanel::setOnLine(bool onLine) {
    onLine_ = onLine;
    // While a connection is made only Stop takes a click; the buttons
    // follow the state once it is over.
    if (connecting_) return;
    connect_->setEnabled(!onLine);
    disconnect_->setEnabled(onLine);
}

void ConnectionPanel::setConnecting(bool connecting) {
    connecting_ = connecting;
    // The focus goes straight to Stop, and back to the password after: it
    // never passes through the other controls as they are greyed.
    if (connecting) {
        showStatus({});
        stop_->setEnabled(true);
        stop_->show();
        stop_->setFocus();
    }
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child != stop_ && child != status_) child->setEnabled(!connecting);
    if (connecting) return;
    // Connect or Disconnect, by the state the connection left.
    setOnLine(onLine_);
    // Typing goes to the password again at once, without a click first.
    password_->setFocus();
    stop_->hide();
    stop_->setEnabled(false);
}

void ConnectionPanel::showStatus(const QString& status) {
    status_->setText(status);
    status_->setVisible(!status.isEmpty());
}

// A box stores its text only when it was changed since it was filled or
// stored: the text it shows may be older than a hand edit of the file.
void ConnectionPanel::saveDialNumber() {
    if (!changed(dial_)) return;
    filled_[dial_] = dial_->text();
    settings_.save(Communication, QStringLiteral("ModemDialNumber"), dial_->text());
}

void ConnectionPanel::saveModemInitialise() {
    if (!changed(initialise_)) return;
    filled_[initialise_] = initialise_->text();
    settings_.save(Communication, QStringLiteral("ModemInitialise"), initialise_->text());
}

void ConnectionPanel::chooseLink(int index) {
    modemFrame_->setVisible(index == 1);
    rs232Frame_->setVisible(index == 0);
}

void ConnectionPanel::saveIndex(const char* key, const QComboBox* box) {
    settings_.save(Communication, QLatin1String(key), QString::number(box->currentIndex()));
}

void ConnectionPanel::savePortSettingsPart(int part) {
    QString value;
    if (part == 1) {
        const int parity = rs232_[1]->currentIndex();
        value = parity >= 0 && parity < ParityLetters.size() ? ParityLetters.at(parity) : QLatin1Char('N');
    } else {
        value = rs232_[static_cast<size_t>(part)]->currentText();
    }
    // The four lists make one setting: the parts the user did not choose
    // keep what the file holds now, a hand edit included, not what the
    // lists showed.
    settings_.reload();
    const QString stored = settings_.get(Communication, RS232CommSettings, DefaultPortSettings);
    settings_.save(Communication, RS232CommSettings, withPortSettingsPart(stored, part, value));
    showPortSettings();
}

void ConnectionPanel::saveWaitTime() {
    if (!changed(waitTime_)) return;
    const qint64 wait = std::clamp<qint64>(text::wholeVal(waitTime_->text()), 0, LongestWait);
    fill(waitTime_, QString::number(wait));
    settings_.save(Communication, QStringLiteral("ModemWaitTime"), waitTime_->text());
}

void loadConnectionCombos(ConnectionPanel& panel, const core::LangTable& lang) {
    auto fill = [&lang](QComboBox* box, std::initializer_list<int> ids) {
        box->clear();
        for (int id : ids) box->addItem(lang.text(id));
    };
    fill(panel.parity(), {2558, 2559, 2560, 2561, 2562});
    fill(panel.modemMode(), {2663, 1957});
    fill(panel.dialMode(), {2664, 2018});
}

}  // namespace wxa::online
