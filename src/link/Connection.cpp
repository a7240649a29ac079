#include "Connection.h"

#include "Link.h"
#include "core/Messages.h"
#include "core/Session.h"

#include <QTimer>

namespace wxa::link {

Connection::Connection(core::Session& session, Link& link) : s_(session), link_(link) {}

bool Connection::connectToKELB(const QString& password, const QString& dialNumber) {
    const BusyPointer busy(s_.prompts);
    link_.connectStatus.clear();
    refusal_.clear();
    const LoginResult result = link_.loginMorvalex(password, dialNumber);
    s_.onLine = false;
    if (result != LoginResult::LoginOK) {
        // A modem call that never came up: the modem is hung up at once,
        // before any message; the PBX was not reached and hears no goodbye.
        const bool noCall = link_.modemLink && !link_.modemCallUp;
        const QString reason = link_.connectStatus;  // the modem's, before the hang-up
        if (noCall) link_.hangUpModem();
        // The user's Stop is no failure: only the panel says that it stopped.
        refusal_ = result == LoginResult::LoginStopped ? s_.text(text::LogInStopped)
                                                       : oneLine(showFailure(static_cast<int>(result), reason).text);
        // The PBX is left and the port closed, unless the port itself could
        // not be used. Without a port that opens there is nothing to leave.
        if (!noCall && result != LoginResult::LoginPortInUse && result != LoginResult::LoginBadPort) {
            try {
                link_.logOff();
            } catch (const Error& e) {
                s_.log.logError(e, QStringLiteral("ConnectToKELB"), false);
            }
        }
        return false;
    }

    s_.onLine = true;
    link_.connectStatus = QStringLiteral("Connected");
    // The blocks of the last connection are forgotten; a block the PBX just
    // detected has no definition for keeps block number 0: it has no such block.
    for (int id = 0; id < core::BlockDefCount; ++id) {
        core::BlockDefEntry& e = s_.blockDefs.at(id);
        e.blockNo = 0;
        e.transferred = false;
    }
    s_.blockDefs.loadBlockDef(*s_.metaDB, s_.pbx);
    if (measureLinkSpeed) measureLinkSpeed();
    // A PBX that stopped answering while the link was timed has been
    // reported and the link dropped: no success to tell.
    if (!s_.onLine) {
        refusal_ = s_.text(text::NotResponding);
        return false;
    }
    s_.prompts.message(core::Msg(s_.lang).information().text(text::Connected).title(text::ConnectionTitle).build());
    return true;
}

Message Connection::showFailure(int result, const QString& reason) {
    const auto r = static_cast<LoginResult>(result);
    core::Msg m(s_.lang);
    m.warning().title(text::ConnectionTitle);
    // A port whose device is gone or refused: the device and why, in the
    // program's words where it knows them, else in the system's.
    if (!link_.portFailure.isEmpty() && (r == LoginResult::LoginPortInUse || r == LoginResult::LoginBadPort)) {
        m.text(text::PortDeviceFailed).cr().cr().plain(link_.portFailure);
        if (link_.portRefusal == Transport::DeviceRefusal::Folder)
            m.plain(QStringLiteral(": ")).text(text::DeviceIsFolder);
        else if (link_.portRefusal == Transport::DeviceRefusal::NotSerial)
            m.plain(QStringLiteral(": ")).text(text::DeviceNotSerial);
        return tell(m.build());
    }
    switch (r) {
    case LoginResult::LoginPortInUse: m.text(text::PortInUse); break;
    case LoginResult::LoginBadSettings: m.text(text::BadSettings); break;
    case LoginResult::LoginAnotherSession: m.text(text::AnotherSession); break;
    case LoginResult::LoginBadPassword: m.text(text::BadPassword); break;
    case LoginResult::LoginBadPort: m.text(text::BadPort); break;
    case LoginResult::LoginNoReply:
        m.text(text::NoAnswer).cr().text(text::NoAnswer + 1).cr().cr().text(text::NoAnswer + 2).cr().text(text::NoAnswer + 3);
        break;
    case LoginResult::LoginModemFailed:
        m.text(text::ModemFailed).cr().cr().plain(reason).cr().cr().text(text::ModemFailedHint);
        break;
    case LoginResult::LoginNoProgramMode: m.text(text::NoProgramMode); break;
    case LoginResult::LoginModemResetFailed:
    case LoginResult::LoginModemDialModeFailed:
    case LoginResult::LoginModemInitFailed:
        // The modem's reason, which the general failure alone would not tell.
        m.text(text::LogInFailed).cr().cr().plain(reason);
        break;
    default: m.text(text::LogInFailed); break;
    }
    return tell(m.build());
}

Message Connection::tell(const Message& failure) {
    link_.logCommError(failure.text, 0);
    s_.prompts.message(failure);
    return failure;
}

bool Connection::disconnect() { return initiateLogOff(s_, link_); }

DsrWatchdog::DsrWatchdog(core::Session& session, Transport& transport, QObject* parent)
    : QObject(parent), s_(session), transport_(transport), looks_(new QTimer(this)), monitor_(new QTimer(this)) {
    looks_->setInterval(TickMs);
    monitor_->setInterval(TickMs);
    connect(looks_, &QTimer::timeout, this, &DsrWatchdog::look);
    connect(monitor_, &QTimer::timeout, this, &DsrWatchdog::tick);
}

bool DsrWatchdog::watching() const { return looks_->isActive(); }
bool DsrWatchdog::monitoring() const { return monitor_->isActive(); }

void DsrWatchdog::watch() { looks_->start(); }

// A port that cannot tell counts as DSR present.
bool DsrWatchdog::dsrAbsent() const {
    const std::optional<bool> dsr = transport_.dsr();
    return dsr.has_value() && !*dsr;
}

void DsrWatchdog::stopMonitor() {
    monitor_->stop();
    counter_ = 0;
}

void DsrWatchdog::look() {
    if (!s_.onLine || !transport_.isOpen()) {
        looks_->stop();
        return;
    }
    if (dsrAbsent() && !monitor_->isActive()) monitor_->start();
}

void DsrWatchdog::tick() {
    ++counter_;
    if (!dsrAbsent()) {
        stopMonitor();
        return;
    }
    if (counter_ < TicksToLose) {
        monitor_->start();  // the next tick a full interval from now
        return;
    }
    const bool wasOnLine = s_.onLine;
    s_.onLine = false;
    stopMonitor();
    looks_->stop();
    // A reply awaited now will not come over a line that is gone.
    transport_.interruptWait();
    if (onLinkLost) onLinkLost(wasOnLine);
}

}  // namespace wxa::link
