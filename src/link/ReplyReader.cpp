#include "ReplyReader.h"

namespace wxa::link {

namespace {
quint8 byteAt(const QByteArray& b, qsizetype i) { return static_cast<quint8>(b.at(i)); }

CheckedReply failed(CommFault fault) { return {CommError{fault}, {}}; }

// Once seen, a habit is kept only while every reply keeps it.
void merge(Habit& habit, bool kept) {
    if (habit == Habit::Unknown)
        habit = kept ? Habit::Kept : Habit::Off;
    else if (!kept)
        habit = Habit::Off;
}
}  // namespace

QStringList ReplyHabits::finishLearning(bool extended) {
    learning = false;
    QStringList off;
    auto finish = [&off](Habit& habit, const char* name) {
        if (habit == Habit::Unknown) habit = Habit::Off;
        if (habit == Habit::Off) off << QLatin1String(name);
    };
    finish(lengthField, "length field");
    finish(echo, "command echo");
    if (extended)
        finish(zeroByte, "zero byte");
    else
        zeroByte = Habit::Off;  // normal replies have none
    finish(checksum, "checksum");
    return off;
}

bool ReplyReader::checksumHolds(const QByteArray& reply, int at) const {
    return at < reply.size() && checksum(reply.left(at)) == byteAt(reply, at);
}

bool ReplyReader::complete(const QByteArray& bytes) const {
    const int status = shape_.statusAt();
    if (habits_.lengthField == Habit::Kept) {
        const std::optional<int> length = replyLength(bytes, shape_);
        return length && (*length < 0 || bytes.size() >= *length);
    }
    if (bytes.size() >= expectedLength()) return true;
    // A unit that is not there: its probe's refusal (status 1) is whole once
    // its code and the byte after it are in, whatever the header bytes hold.
    if (shape_.command == cmd::SystemId && bytes.size() > status + 2 && byteAt(bytes, status) == 1) return true;
    if (habits_.lengthField == Habit::Off || !habits_.learning) return false;
    const std::optional<int> length = replyLength(bytes, shape_);
    return length && *length > status + 1 && bytes.size() >= *length && byteAt(bytes, status) != 0 &&
           (habits_.echo == Habit::Off || byteAt(bytes, status - 1) == shape_.command) &&
           (habits_.checksum == Habit::Off || checksumHolds(bytes, *length - 1));
}

CheckedReply ReplyReader::judge(const QByteArray& bytes) const {
    if (bytes.isEmpty()) return failed(CommFault::NoReply);
    const int status = shape_.statusAt();
    const bool byLength = habits_.lengthField == Habit::Kept;
    QByteArray reply;
    if (byLength) {
        const std::optional<int> length = replyLength(bytes, shape_);
        if (!length) return failed(CommFault::ShortReply);
        if (*length < 0) return failed(CommFault::BadReply);
        if (bytes.size() < *length) return failed(CommFault::ShortReply);
        reply = bytes.left(*length);
    } else {
        reply = bytes.left(expectedLength());
    }
    if (reply.size() <= status) return failed(CommFault::ShortReply);
    if (habits_.echo == Habit::Kept && byteAt(reply, status - 1) != shape_.command) return failed(CommFault::BadReply);
    if (shape_.extended && habits_.zeroByte == Habit::Kept && byteAt(reply, 2) != 0) return failed(CommFault::BadReply);
    if (byteAt(reply, status) != 0) {
        // An error reply: the PBX's code follows the status. Where its end
        // is known, so is its checksum.
        if (reply.size() < status + (byLength ? 3 : 2)) return failed(byLength ? CommFault::BadReply : CommFault::ShortReply);
        if (byLength && habits_.checksum == Habit::Kept && !checksumHolds(reply, int(reply.size()) - 1))
            return failed(CommFault::BadReply);
        return {CommError{CommFault::Refused, byteAt(reply, status + 1)}, {}};
    }
    // A success whose length field gives it more than a successful reply
    // has (the length of an error reply, to a request without payload) is
    // not what a PBX that sends our length field sends.
    if (byLength && reply.size() > expectedLength()) return failed(CommFault::BadReply);
    const QByteArray payload = reply.mid(status + 1, shape_.payloadBytes);
    if (payload.size() != shape_.payloadBytes) {
        // A reply of our kind whose checksum is wrong is damaged, however
        // long it is; a short payload is code 7.
        if (byLength && habits_.checksum == Habit::Kept && !checksumHolds(reply, int(reply.size()) - 1))
            return failed(CommFault::BadReply);
        return failed(CommFault::ShortReply);
    }
    if (habits_.checksum == Habit::Kept) {
        const int at = status + 1 + shape_.payloadBytes;
        if (at >= reply.size()) return failed(CommFault::ShortReply);
        if (!checksumHolds(reply, at)) return failed(CommFault::BadReply);
    }
    return {std::nullopt, payload};
}

void ReplyReader::learn(const QByteArray& bytes, ReplyHabits& habits) const {
    const int expected = expectedLength();
    if (bytes.size() < expected) return;
    const int status = shape_.statusAt();
    const QByteArray reply = bytes.left(expected);
    merge(habits.lengthField, replyLength(reply, shape_) == std::optional<int>(expected));
    merge(habits.echo, byteAt(reply, status - 1) == shape_.command);
    if (shape_.extended) merge(habits.zeroByte, byteAt(reply, 2) == 0);
    merge(habits.checksum, checksumHolds(reply, expected - 1));
}

}  // namespace wxa::link
