#include "Link.h"

#include "core/Messages.h"
#include "core/Session.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace wxa::link {

namespace {

constexpr int DirectLimitMs = 10000;
constexpr int ModemLimitMs = 20000;
constexpr int PSCommandLimitMs = 300000;
constexpr int SystemIdLimitMs = 10000;
// The line counts as quiet when no byte came for this long (the reply wait's
// own polling interval); settling gives up after the longer limit.
constexpr int QuietMs = 200;
constexpr int SettleLimitMs = 3000;

// A value that does not fit its frame field.
void checkField(qint64 value, qint64 largest, const char* field) {
    if (value < 0 || value > largest)
        throw Error(err::Overflow, QStringLiteral("Overflow (%1 %2)").arg(QLatin1String(field)).arg(value));
}

QByteArray word(int value) { return QByteArray(1, static_cast<char>(value >> 8)).append(static_cast<char>(value & 0xFF)); }

// Marks a portable-station command as running for as long as it lives.
class PSCommand {
public:
    explicit PSCommand(bool& active) : active_(active) { active_ = true; }
    ~PSCommand() { active_ = false; }
    PSCommand(const PSCommand&) = delete;
    PSCommand& operator=(const PSCommand&) = delete;

private:
    bool& active_;
};

}  // namespace

Link::Link(core::Session& session, Transport& transport) : session_(session), transport_(transport) {}

int Link::replyLimitMs() const {
    if (psCommandActive) return PSCommandLimitMs;
    return modemLink ? ModemLimitMs : DirectLimitMs;
}

int Link::lineAllowanceMs(qint64 bytes) const {
    if (portSettings_.speed >= FullLimitSpeed || bytes <= 0) return 0;
    return static_cast<int>(std::ceil(double(bytes) * byteTime() * 1000));
}

double Link::byteTime() const {
    const PortSettings& p = portSettings_;
    if (p.speed <= 0) return 0;
    return double(1 + p.dataBits + (p.parity == 'N' ? 0 : 1) + p.stopBits) / p.speed;
}

qint64 Link::deadlineAfter(int ms) const { return session_.clock.monotonicUs() + qint64(ms) * 1000; }

bool Link::send(const QByteArray& bytes) {
    if (std::exchange(lineUnsettled_, false)) settleLine();
    transport_.discardInput();
    return transport_.write(bytes);
}

void Link::settleLine() {
    // A slow line needs the time of the reply's rest to fall quiet.
    const qint64 limit = deadlineAfter(SettleLimitMs + lineAllowanceMs(unsettledBytes_));
    qint64 quiet = deadlineAfter(QuietMs);
    for (;;) {
        if (!transport_.readAll().isEmpty()) quiet = deadlineAfter(QuietMs);
        const qint64 now = session_.clock.monotonicUs();
        if (now >= quiet || now >= limit) return;
        transport_.waitForInput(std::min(quiet, limit));
    }
}

void Link::finishLearning() {
    const QStringList off = replyHabits.finishLearning(framing.extFraming);
    if (off.isEmpty()) return;
    try {
        core::appendLineToFile(session_.paths.data(CommErrFile),
                               QStringLiteral("%1 - Block# 0 -- The PBX's replies do not carry our %2; not checked on this connection")
                                   .arg(core::generalDate(session_.clock.now()), off.join(QStringLiteral(", "))));
    } catch (const Error& e) {
        session_.log.logError(e, QStringLiteral("ReportCommError"), false);
    }
}

QString oneLine(const QString& text) { return QString(text).replace(QLatin1Char('\r'), QLatin1Char(' ')).simplified(); }

void Link::sendText(const QString& line) { transport_.write(line.toLatin1()); }

bool Link::collectUntil(QByteArray& buffer, qint64 deadlineUs, const std::function<bool(const QByteArray&)>& done) {
    // A wait begun on line ends as soon as the link is dropped under it.
    const bool watched = session_.onLine;
    for (;;) {
        buffer += transport_.readAll();
        if (done(buffer)) return true;
        if (watched && !session_.onLine) return false;
        if (stopRequested_) return false;
        if (session_.clock.monotonicUs() >= deadlineUs) return false;
        transport_.waitForInput(deadlineUs);
    }
}

void Link::pause(int ms) {
    const qint64 deadline = deadlineAfter(ms);
    while (!stopRequested_ && session_.clock.monotonicUs() < deadline) transport_.waitForInput(deadline);
}

void Link::setConnectStatus(const QString& status) {
    connectStatus = status;
    if (onConnectStatus) onConnectStatus(status);
}

void Link::stopLogIn() {
    if (!loggingIn_) return;
    stopRequested_ = true;
    transport_.interruptWait();
}

CheckedReply Link::exchange(quint8 command, const QByteArray& body, int payloadBytes, int limitMs) {
    const ReplyShape shape{framing.extFraming, command, payloadBytes};
    const ReplyReader reader(shape, replyHabits);
    unanswered_ = true;
    const QByteArray frame = buildFrame(framing, command, body);
    if (!send(frame)) return {CommError{CommFault::NoReply}, {}};
    const bool watched = session_.onLine;
    QByteArray reply;
    // The frame goes out and its reply comes back within the wait.
    const int limit = limitMs + lineAllowanceMs(frame.size() + reader.expectedLength());
    const bool whole = collectUntil(reply, deadlineAfter(limit), [&](const QByteArray& bytes) { return reader.complete(bytes); });
    unsettledBytes_ = reader.expectedLength();
    // Dropped while the reply was awaited (the line is gone): whatever came
    // is not used, and the missing reply is not reported again off line.
    if (watched && !session_.onLine) {
        lineUnsettled_ = true;
        return {CommError{CommFault::NoReply}, {}};
    }
    unanswered_ = reply.isEmpty();
    const CheckedReply checked = reader.judge(reply);
    // A refusal ends where its length field says, or where the common
    // layout ends it (status, code, check byte) when that is all that came.
    const bool knownEnd = replyHabits.lengthField == Habit::Kept || reply.size() == shape.statusAt() + 3;
    if (!whole || (checked.error && (checked.error->fault != CommFault::Refused || !knownEnd))) lineUnsettled_ = true;
    if (replyHabits.learning && !checked.error) reader.learn(reply, replyHabits);
    return checked;
}

bool Link::reported(const CheckedReply& reply, int block) {
    if (reply.error) reportCommError(*reply.error, block);
    return !reply.error;
}

bool Link::dbRead(int block, int row, int offset, int count, QByteArray& payload) {
    return core::logged(session_.log, QStringLiteral("DBRead"), [&] {
        checkField(block, 0xFF, "block");
        checkField(row, 0xFFFF, "row");
        checkField(offset, 0xFF, "offset");
        checkField(count, framing.extFraming ? 0xFFFF : 0xFF, "count");
        QByteArray body;
        body.append(static_cast<char>(block)).append(word(row)).append(static_cast<char>(offset));
        body.append(framing.extFraming ? word(count) : QByteArray(1, static_cast<char>(count)));
        const CheckedReply reply = exchange(cmd::BlockRead, body, 2 * count, replyLimitMs());
        if (!reported(reply, block)) return false;
        payload = reply.payload;
        return true;
    });
}

bool Link::dbWrite(int block, int row, int offset, const QByteArray& data) {
    return core::logged(session_.log, QStringLiteral("DBWrite"), [&] {
        checkField(block, 0xFF, "block");
        checkField(row, 0xFFFF, "row");
        checkField(offset, 0xFF, "offset");
        if (data.size() % 2 != 0) throw Error(err::InvalidArgument, QStringLiteral("Invalid argument (%1 data bytes)").arg(data.size()));
        QByteArray body;
        body.append(static_cast<char>(block)).append(word(row)).append(static_cast<char>(offset)).append(data);
        return reported(exchange(cmd::BlockWrite, body, 0, replyLimitMs()), block);
    });
}

Message Link::commMessage(const CommError& error) const {
    core::Msg message(session_.lang);
    switch (error.fault) {
    case CommFault::NoReply:
        message.text(text::NotResponding);
        break;
    case CommFault::ShortReply:
        message.text(text::ReplyIncomplete);
        break;
    case CommFault::BadReply:
        message.text(text::ReplyDamaged);
        break;
    case CommFault::Refused:
        if (error.code <= 5)
            message.text(text::RefusedCode0 + error.code);
        else
            message.text(text::RefusedOtherCode).plain(QString::number(error.code));
        break;
    }
    return message.stop().title(text::NotResponding).build();
}

void Link::logCommError(const QString& text, int block) {
    try {
        core::appendLineToFile(session_.paths.data(CommErrFile),
                               QStringLiteral("%1 - Block# %2 -- %3")
                                   .arg(core::generalDate(session_.clock.now()))
                                   .arg(block)
                                   .arg(oneLine(text)));
    } catch (const Error& e) {
        session_.log.logError(e, QStringLiteral("ReportCommError"), false);
    }
}

void Link::reportCommError(const CommError& error, int block) {
    const bool lost = error.fault == CommFault::NoReply;
    if (lost && !session_.onLine) return;
    const Message shown = commMessage(error);
    // A job's progress display stands still behind the failure.
    if (session_.transfer.display) session_.transfer.display->halt();
    if (lost)
        forceOffLine(shown);
    else
        session_.prompts.message(shown);
    logCommError(shown.text, block);
}

void Link::forceOffLine(const std::optional<Message>& message) {
    session_.onLine = false;
    if (onForcedOffLine)
        onForcedOffLine(message);
    else if (message)
        session_.prompts.message(*message);
}

CheckedReply Link::exchangeParam(quint8 command, int parameter) {
    // The PBX counts stations from 0.
    checkField(parameter - 1, 0xFF, "parameter");
    return exchange(command, QByteArray(1, static_cast<char>(parameter - 1)), 0, replyLimitMs());
}

bool Link::sendCommand(int code) {
    return core::logged(session_.log, QStringLiteral("SendCommand"), [&] {
        checkField(code, 0xFF, "command");
        return reported(exchange(static_cast<quint8>(code), {}, 0, replyLimitMs()), 0);
    });
}

bool Link::sendParamCommand(int code, int parameter) {
    return core::logged(session_.log, QStringLiteral("SendParamCommand"), [&] {
        checkField(code, 0xFF, "command");
        return reported(exchangeParam(static_cast<quint8>(code), parameter), 0);
    });
}

bool Link::stationCommand(quint8 code, std::optional<int> station) {
    const bool lastUnanswered = unanswered_;
    const CheckedReply reply = core::logged(session_.log, station ? QStringLiteral("SendParamCommand") : QStringLiteral("SendCommand"), [&] {
        return station ? exchangeParam(code, *station) : exchange(code, {}, 0, replyLimitMs());
    });
    if (!reply.error) return true;
    // The line went while the command waited: the link is down already.
    if (!session_.onLine) return false;
    // A second request in a row without a word from the PBX: the line is gone.
    if (reply.error->fault == CommFault::NoReply && lastUnanswered) {
        reportCommError(*reply.error, 0);
        return false;
    }
    logCommError(commMessage(*reply.error).text, 0);
    return false;
}

bool Link::registerPS(int station) {
    const PSCommand running(psCommandActive);
    return stationCommand(cmd::RegisterPS, station);
}

bool Link::terminatePS(int station) {
    const PSCommand running(psCommandActive);
    if (stationCommand(cmd::TerminatePS, station)) return true;
    if (!session_.onLine) return false;
    // The PBX did not let the station go: the user may force it.
    const Answer answer = session_.prompts.message(
        core::Msg(session_.lang).question(Buttons::YesNo).text(text::ForceTermination).title(text::PortableStations).build());
    return answer == Answer::Yes && forceTerminatePS(station);
}

bool Link::forceTerminatePS(int station) { return stationCommand(cmd::ForceTerminatePS, station); }
// The block before the command was answered, so one command without a reply
// does not mean that the line is gone: the write has failed, which the user
// is told, and the link stays up, unless the request before got no reply
// either. A refusal is reported as any other.
bool Link::commandAfterWrite(quint8 code) {
    const bool lastUnanswered = unanswered_;
    const CheckedReply reply = core::logged(session_.log, QStringLiteral("SendCommand"), [&] { return exchange(code, {}, 0, replyLimitMs()); });
    if (!reply.error) return true;
    // The line went while the command waited: the link is down already.
    if (!session_.onLine) return false;
    if (reply.error->fault != CommFault::NoReply || lastUnanswered) {
        reportCommError(*reply.error, 0);
        return false;
    }
    if (session_.transfer.display) session_.transfer.display->halt();
    const Message shown = core::Msg(session_.lang).stop().text(text::CommandUnanswered).title(text::NotResponding).build();
    session_.prompts.message(shown);
    logCommError(shown.text, 0);
    return false;
}

bool Link::sendCommand10() { return commandAfterWrite(cmd::AfterDayNightWrite); }
bool Link::sendCommand18() { return commandAfterWrite(cmd::AfterOptionsWrite); }
bool Link::sendCommand19() { return commandAfterWrite(cmd::AfterBlock34Write); }
bool Link::clearPSData() { return stationCommand(cmd::ClearPSData, std::nullopt); }

Link::UnitAnswer Link::systemId(int unit, QString& identification) {
    identification.clear();
    const CheckedReply reply = core::logged(session_.log, QStringLiteral("GetSystemID"), [&] {
        checkField(unit, 1, "unit");
        return exchange(cmd::SystemId, QByteArray(1, static_cast<char>(unit)), 16, SystemIdLimitMs);
    });
    if (!reply.error) {
        identification = QString::fromLatin1(reply.payload);
        return UnitAnswer::Answered;
    }
    if (reply.error->fault == CommFault::Refused) return UnitAnswer::Absent;
    reportCommError(*reply.error, 0);
    return UnitAnswer::Failed;
}

}  // namespace wxa::link
