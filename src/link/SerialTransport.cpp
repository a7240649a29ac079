#include "SerialTransport.h"

#include "platform/Clock.h"
#include "platform/Settings.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <utility>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace wxa::link {

QSerialPort::Parity parityOf(char letter) {
    switch (letter) {
    case 'E': return QSerialPort::EvenParity;
    case 'O': return QSerialPort::OddParity;
    case 'M': return QSerialPort::MarkParity;
    case 'S': return QSerialPort::SpaceParity;
    default: return QSerialPort::NoParity;
    }
}

namespace {

// The program's side of a pseudo-terminal (its devices have the majors
// 136 to 143).
// Whether the device at path, which the port did not open, is no terminal
// at all (a device such as /dev/null opens as a file does and then refuses
// every line setting). Asked only after the port's own open failed, so
// that a terminal is never opened twice.
bool isNoTerminal(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;  // the port's own words tell why
    const bool terminal = ::isatty(fd) == 1;
    ::close(fd);
    return !terminal;
}

// A folder or any file that is not a device.
Transport::DeviceRefusal fileRefusal(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || S_ISCHR(st.st_mode)) return Transport::DeviceRefusal::None;
    return S_ISDIR(st.st_mode) ? Transport::DeviceRefusal::Folder : Transport::DeviceRefusal::NotSerial;
}

bool isPseudoTerminal(int handle) {
    struct stat st {};
    if (handle < 0 || ::fstat(handle, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    const unsigned m = major(st.st_rdev);
    return m >= 136 && m <= 143;
}
}  // namespace

SerialTransport::SerialTransport(const Settings& settings, const Clock& clock) : settings_(settings), clock_(clock) {}

QString SerialTransport::devicePath(const Settings& settings, int portNumber) {
    return settings.get(QStringLiteral("Communication"), QStringLiteral("PortDevice%1").arg(portNumber),
                        QStringLiteral("/dev/ttyS%1").arg(portNumber - 1));
}

PortStatus SerialTransport::open(int portNumber, const PortSettings& s) {
    const QString path = devicePath(settings_, portNumber);
    openFailure_.clear();
    refusal_ = DeviceRefusal::None;
    const QFileInfo device(path);
    if (!device.exists()) {
        openFailure_ = path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(ENOENT));
        return PortStatus::BadPort;
    }
    if (port_->isOpen()) return PortStatus::InUse;
    // A folder or an ordinary file can never be a port: the program names
    // it and says why.
    if (const DeviceRefusal why = fileRefusal(path); why != DeviceRefusal::None) return refuseDevice(path, why);
    port_ = std::make_unique<QSerialPort>();
    port_->setPortName(path);
    if (!port_->open(QIODevice::ReadWrite)) {
        const QSerialPort::SerialPortError e = port_->error();
        openFailure_ = path + QStringLiteral(": ") + port_->errorString();
        port_->clearError();
        if (isNoTerminal(path)) return refuseDevice(path, DeviceRefusal::NotSerial);
        if (e == QSerialPort::DeviceNotFoundError) return PortStatus::BadPort;
        if (e == QSerialPort::PermissionError || e == QSerialPort::OpenError) return PortStatus::InUse;
        return PortStatus::Failed;  // the device and the system's words tell why
    }
    if (::isatty(static_cast<int>(port_->handle())) != 1) {
        port_->close();
        port_->clearError();
        return refuseDevice(path, DeviceRefusal::NotSerial);
    }
    // Every setting after the open, each on its own: a pseudo-terminal may
    // turn one down that it has no use for.
    const bool pseudo = isPseudoTerminal(port_->handle());
    bool accepted = true;
    auto apply = [&](bool set) {
        if (!set && !pseudo) accepted = false;
        port_->clearError();
    };
    apply(port_->setBaudRate(s.speed));
    apply(port_->setDataBits(s.dataBits == 7 ? QSerialPort::Data7 : QSerialPort::Data8));
    apply(port_->setParity(parityOf(s.parity)));
    apply(port_->setStopBits(s.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop));
    if (!accepted) {
        port_->close();
        port_->clearError();
        return PortStatus::BadSettings;
    }
    return PortStatus::Opened;
}

PortStatus SerialTransport::refuseDevice(const QString& path, DeviceRefusal why) {
    openFailure_ = path;
    refusal_ = why;
    return PortStatus::BadPort;
}

Transport::DeviceRefusal SerialTransport::refusalOf(const QString& path) {
    const DeviceRefusal why = fileRefusal(path);
    return why != DeviceRefusal::None || !isNoTerminal(path) ? why : DeviceRefusal::NotSerial;
}

void SerialTransport::close() {
    if (port_->isOpen()) port_->close();
    port_->clearError();
}

bool SerialTransport::isOpen() const { return port_->isOpen(); }

void SerialTransport::setSoftwareFlowControl(bool on) {
    port_->setFlowControl(on ? QSerialPort::SoftwareControl : QSerialPort::NoFlowControl);
    port_->clearError();
}

bool SerialTransport::setModemLines(bool rts, bool dtr) {
    if (!port_->isOpen()) return false;
    const bool set = port_->setRequestToSend(rts) && port_->setDataTerminalReady(dtr);
    port_->clearError();
    return set;
}

std::optional<bool> SerialTransport::dsr() const {
    if (!port_->isOpen()) return std::nullopt;
    const QSerialPort::PinoutSignals lines = port_->pinoutSignals();
    if (port_->error() != QSerialPort::NoError) {
        port_->clearError();
        return std::nullopt;
    }
    return lines.testFlag(QSerialPort::DataSetReadySignal);
}

void SerialTransport::discardInput() {
    if (!port_->isOpen()) return;
    port_->clear(QSerialPort::Input);
    port_->readAll();
}

QByteArray SerialTransport::readAll() { return port_->isOpen() ? port_->readAll() : QByteArray(); }

bool SerialTransport::write(const QByteArray& bytes) {
    if (!port_->isOpen() || port_->write(bytes) != bytes.size()) return false;
    port_->flush();
    return true;
}

void SerialTransport::waitForInput(qint64 deadlineUs) {
    const qint64 remainingUs = deadlineUs - clock_.monotonicUs();
    if (remainingUs <= 0) {
        QEventLoop().processEvents();
        return;
    }
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(port_.get(), &QSerialPort::readyRead, &loop, &QEventLoop::quit);
    timer.start(static_cast<int>((remainingUs + 999) / 1000));
    QEventLoop* outer = std::exchange(waiting_, &loop);
    loop.exec();
    waiting_ = outer;
}

void SerialTransport::interruptWait() {
    if (waiting_) waiting_->quit();
}

}  // namespace wxa::link
