#pragma once

#include "Frames.h"

#include <QByteArray>
#include <QStringList>

namespace wxa::link {

// Every KELB keeps one reply layout: the status g + 2 bytes in (g = 2 with
// the extended framing), then the error code or the payload, and the whole
// reply is g + 4 + payload bytes long. What the header bytes before the
// status hold and how the last byte is made is the PBX's own affair. Ours
// send a length field, the command echoed, a zero byte (extended) and the
// sum of the bytes as the last byte; a PBX that keeps such a habit in every
// identification reply of the log-in is held to it for the rest of the
// connection, one that does not is not judged by it.
enum class Habit : quint8 {
    Unknown,  // not yet seen
    Kept,     // every reply so far kept it: a reply that breaks it is damaged
    Off,      // not this PBX's way: not checked on this connection
};

struct ReplyHabits {
    Habit lengthField = Habit::Kept;
    Habit echo = Habit::Kept;
    Habit zeroByte = Habit::Kept;  // extended framing only
    Habit checksum = Habit::Kept;
    bool learning = false;  // the log-in's identification replies are being read

    // Before the first reply of a log-in: nothing known, everything learnt.
    static ReplyHabits unlearnt() { return {Habit::Unknown, Habit::Unknown, Habit::Unknown, Habit::Unknown, true}; }
    // The end of the learning: what was never seen is not checked. The
    // habits that are off, by name, for the log.
    QStringList finishLearning(bool extended);

    friend bool operator==(const ReplyHabits&, const ReplyHabits&) = default;
};

// Reads the reply to one request by the layout and the habits of the PBX.
class ReplyReader {
public:
    ReplyReader(const ReplyShape& shape, const ReplyHabits& habits) : shape_(shape), habits_(habits) {}

    // The length every reply to the request has: g + 4 + payload bytes.
    int expectedLength() const { return shape_.statusAt() + 2 + shape_.payloadBytes; }

    // Whether the wait may end with what has arrived: at the expected
    // length, or by the reply's own length field where the PBX keeps one
    // (an impossible length ends it at once). While the habits are being
    // learnt an error reply complete by its length field ends it too: its
    // code is there either way. An identification probe refused with status
    // 1 ends it by the layout alone, at the byte after the code.
    bool complete(const QByteArray& bytes) const;

    // The outcome of whatever arrived by the end of the wait: the first
    // payload bytes of a reply that carries more; code 7 for a payload that
    // is short; damaged when it breaks a habit the PBX keeps.
    CheckedReply judge(const QByteArray& bytes) const;

    // What a successful reply at its full length shows of the PBX's habits.
    void learn(const QByteArray& bytes, ReplyHabits& habits) const;

private:
    bool checksumHolds(const QByteArray& reply, int at) const;

    ReplyShape shape_;
    ReplyHabits habits_;
};

}  // namespace wxa::link
