#include "Login.h"

#include "Link.h"
#include "core/Session.h"
#include "platform/Clock.h"

#include <algorithm>
#include <utility>

namespace wxa::link {

namespace {
const QString Communication = QStringLiteral("Communication");
constexpr int RetriesAfterNoReply = 1;
constexpr int HighestPortNumber = 8;

bool holds(const QByteArray& bytes, const char* word) { return bytes.contains(word); }
}  // namespace

LoginResult Link::loginMorvalex(const QString& password, const QString& dialNumber) {
    stopRequested_ = false;
    modemCallUp = false;
    loggingIn_ = true;
    LoginResult result = openAndLogIn(password, dialNumber);
    for (int retry = 0; retry < RetriesAfterNoReply && result == LoginResult::LoginNoReply && !stopRequested_; ++retry)
        result = openAndLogIn(password, dialNumber);
    loggingIn_ = false;
    if (std::exchange(stopRequested_, false)) return LoginResult::LoginStopped;
    return result;
}

PortStatus Link::reopen() {
    const PortStatus status = transport_.open(portNumber_, portSettings_);
    if (status == PortStatus::Opened) transport_.setModemLines(true, true);
    return status;
}

void Link::resetLine() {
    // Drops DTR and RTS for a while so that the PBX's port starts afresh. A
    // step that fails is of no consequence.
    if (transport_.isOpen()) {
        transport_.setModemLines(false, false);
        transport_.close();
        pause(pauses.portReset);
    }
    if (portNumber_ > 0 && reopen() == PortStatus::Opened) {
        transport_.setModemLines(false, false);
        transport_.close();
    }
}

LoginResult Link::openAndLogIn(const QString& password, const QString& dialNumber) {
    core::Session& s = session_;
    // The port and its device as the settings file has them now.
    s.settings.reload();
    portFailure.clear();
    pastPassword_ = false;
    pastGreeting_ = false;
    portRefusal = Transport::DeviceRefusal::None;
    setConnectStatus(s.text(text::PleaseWait) + QStringLiteral("...."));
    lineEnd = s.settings.get(Communication, QStringLiteral("CRAndLF"), QStringLiteral("1")) == QLatin1String("0")
                  ? QStringLiteral("\r")
                  : QStringLiteral("\r\n");
    resetLine();
    try {
        bool numeric = false;
        const int port = s.settings.get(Communication, QStringLiteral("ComPort"), QStringLiteral("1")).toInt(&numeric);
        if (!numeric || port < 1 || port > HighestPortNumber) return LoginResult::LoginBadPort;
        std::optional<PortSettings> settings;
        if (modemLink) {
            if (!modem.portSettings || !modem.dial) return LoginResult::LoginModemFailed;
            settings = modem.portSettings();
        } else {
            settings = parsePortSettings(s.settings.get(Communication, QStringLiteral("RS232CommSettings"), QStringLiteral("9600,N,8,1")));
        }
        if (!settings) return LoginResult::LoginBadSettings;
        if (transport_.isOpen()) return LoginResult::LoginPortInUse;
        portNumber_ = port;
        portSettings_ = *settings;
        const PortStatus opened = reopen();
        if (opened != PortStatus::Opened && opened != PortStatus::BadSettings) {
            portFailure = transport_.openFailure();
            portRefusal = transport_.openRefusal();
        }
        switch (opened) {
        case PortStatus::Opened:
            break;
        case PortStatus::InUse:
            return LoginResult::LoginPortInUse;
        case PortStatus::BadSettings:
            return LoginResult::LoginBadSettings;
        case PortStatus::BadPort:
        case PortStatus::Failed:
            // The device and why it cannot serve, as far as the port tells.
            return LoginResult::LoginBadPort;
        }
        transport_.setSoftwareFlowControl(true);
        transport_.discardInput();
        pause(pauses.afterOpen);
        const LoginResult line = modemLink ? modem.dial(dialNumber) : LoginResult::LoginModemConnected;
        modemCallUp = modemLink && line == LoginResult::LoginModemConnected;
        return line == LoginResult::LoginModemConnected ? loginDialogue(lineEnd, password) : line;
    } catch (...) {
        s.log.logError(core::currentError(std::current_exception()), QStringLiteral("LoginMorvalex"), true);
        return LoginResult::LoginError;
    }
}

qint64 Link::textDeadline(const QString& sent, qint64 answerBytes) const {
    return deadlineAfter(TextLimitMs + lineAllowanceMs(sent.size() + std::max<qint64>(answerBytes, 0)));
}

LoginResult Link::loginDialogue(const QString& end, const QString& password) {
    QByteArray banner;
    transport_.discardInput();
    sendText(end);
    if (!collectUntil(banner, textDeadline(end, GreetingBytes), [](const QByteArray& b) { return b.size() >= GreetingBytes; }))
        return LoginResult::LoginNoReply;
    sendText(password + end);
    pastGreeting_ = true;
    if (!collectUntil(banner, textDeadline(password + end, BannerBytes - banner.size()),
                      [](const QByteArray& b) { return b.size() >= BannerBytes; }))
        return LoginResult::LoginNoReply;
    banner += transport_.readAll();

    const BannerReading reading = readBanner(QString::fromLatin1(banner), modemLink);
    if (reading.result == LoginResult::LoginNoReply) return reading.result;
    framing = reading.framing;
    if (reading.result != LoginResult::LoginOK) return reading.result;
    pastPassword_ = true;

    pause(pauses.afterBanner);
    systemToken = reading.systemToken;
    QByteArray answer;
    const QString prg = QStringLiteral("PRG") + end;
    sendText(prg);
    if (!collectUntil(answer, textDeadline(prg, OkAnswerBytes), [](const QByteArray& b) { return holds(b, "OK"); }))
        return LoginResult::LoginNoProgramMode;
    transport_.setSoftwareFlowControl(false);
    pause(pauses.beforeBinary);
    // The identification replies show how this PBX makes its replies.
    replyHabits = ReplyHabits::unlearnt();
    const bool answered = identifyMasterSlave();
    if (answered) getDBType();
    finishLearning();
    return answered ? LoginResult::LoginOK : LoginResult::LoginNoReply;
}

bool Link::identifyMasterSlave() {
    if (!systemToken.isEmpty()) return true;
    // A unit that does not answer its probe is not there, whether it
    // refuses or keeps silent; only a PBX that answers neither probe in any
    // way has not been heard.
    QString identification;
    const UnitAnswer master = systemId(0, identification);
    if (master == UnitAnswer::Answered) systemToken = QStringLiteral("7741M");
    const UnitAnswer slave = systemId(1, identification);
    if (slave == UnitAnswer::Answered) systemToken = systemToken.isEmpty() ? QStringLiteral("7741S") : QStringLiteral("7741MS");
    return master != UnitAnswer::Failed || slave != UnitAnswer::Failed;
}

bool Link::logOff() {
    // The PBX hears the goodbye only after a log-in that answered its
    // greeting: before that it may be about to greet, and would take "BYE"
    // for an access code. The modem is hung up all the same: it hears the
    // escape and "ATH0" in its command state, and the PBX no line in them.
    const bool farewell = pastGreeting_;
    if (!transport_.isOpen() && (farewell || modemLink) && (portNumber_ == 0 || reopen() != PortStatus::Opened))
        throw Error(err::PathAccess, QStringLiteral("The port %1 could not be opened").arg(portNumber_));
    connectStatus = session_.text(text::LoggingOff);
    if (farewell) endSession();
    if (modemLink) {
        pause(pauses.modemHangUp);
        transport_.discardInput();
        transport_.write("+++");
        pause(pauses.modemHangUp);
        transport_.write("ATH0\r");
        pause(pauses.modemHangUp);
    } else {
        pause(pauses.beforeClose);
    }
    connectStatus = session_.text(text::Disconnected);
    transport_.setModemLines(false, false);
    transport_.close();
    return true;
}

bool Link::endSession() {
    // Only a programming session has an end to send: a PBX still waiting
    // for its access code would take the frame for a wrong one.
    qint64 sent = 0;
    if (std::exchange(pastPassword_, false)) {
        const QByteArray frame = buildFrame(framing, cmd::EndSession, {});
        send(frame);
        sent = frame.size();
        pause(pauses.afterEndSession);
    }
    QByteArray answer;
    transport_.discardInput();
    const QString bye = QStringLiteral("BYE") + lineEnd;
    sendText(bye);
    // The frame may still be on its way ahead of "BYE".
    const qint64 deadline = deadlineAfter(ByeLimitMs + lineAllowanceMs(sent + bye.size() + OkAnswerBytes));
    collectUntil(answer, deadline, [](const QByteArray& b) { return holds(b, "OK"); });
    return true;
}

bool initiateLogOff(core::Session& session, Link& link) {
    const BusyPointer busy(session.prompts);
    return core::handled(session.log, QStringLiteral("InitiateLogOff"), [&] {
        session.onLine = false;
        link.logOff();
    });
}

}  // namespace wxa::link
