// Fuzz target of what a PBX sends: the reply reader (the wait's end, the
// judgement, what the log-in learns of the PBX's habits) and the log-in
// banner.
//
// Input: byte 0 chooses the framing (bit 0), whether the habits are being
// learnt (bit 1) and the banner mode (bit 7); byte 1 the four habits (two
// bits each: unknown, kept, off); byte 2 the request's command; byte 3 the
// payload's words. The rest are the bytes on the line.
//
// Besides running clean under the sanitizers: the wait ends on whatever
// reaches the expected length (where no length field is kept); an accepted reply hands back exactly the
// payload asked for, from the status byte on; and a reply accepted while
// every habit is kept keeps them all (its length field, echo, zero byte and
// checksum are right).

#include "link/Frames.h"
#include "link/Login.h"
#include "link/ReplyReader.h"

#include <cstdint>
#include <cstdlib>

using namespace wxa::link;

namespace {

quint8 at(const QByteArray& b, qsizetype i) { return static_cast<quint8>(b.at(i)); }

Habit habitOf(int bits) {
    switch (bits & 3) {
    case 0: return Habit::Unknown;
    case 1: return Habit::Kept;
    default: return Habit::Off;
    }
}

void reply(quint8 flags, quint8 habitBits, quint8 command, int words, const QByteArray& line) {
    const bool extended = flags & 1;
    ReplyHabits habits{habitOf(habitBits), habitOf(habitBits >> 2), habitOf(habitBits >> 4), habitOf(habitBits >> 6),
                       bool(flags & 2)};
    const ReplyShape shape{extended, command, 2 * words};
    const ReplyReader reader(shape, habits);

    // The wait: bytes arrive one by one until the reply is complete.
    qsizetype end = 0;
    while (end < line.size() && !reader.complete(line.left(end))) ++end;
    const QByteArray arrived = line.left(end);
    if (habits.lengthField != Habit::Kept && arrived.size() >= reader.expectedLength() && !reader.complete(arrived)) abort();

    const CheckedReply checked = reader.judge(arrived);
    if (!checked.error) {
        const int status = shape.statusAt();
        if (checked.payload.size() != shape.payloadBytes) abort();
        if (at(arrived, status) != 0 || arrived.mid(status + 1, shape.payloadBytes) != checked.payload) abort();
        const bool allKept = habits.lengthField == Habit::Kept && habits.echo == Habit::Kept && habits.zeroByte == Habit::Kept &&
                             habits.checksum == Habit::Kept;
        if (allKept) {
            const int length = reader.expectedLength();
            const QByteArray whole = arrived.left(length);
            if (replyLength(whole, shape) != std::optional<int>(length)) abort();
            if (at(whole, status - 1) != command || (extended && at(whole, 2) != 0)) abort();
            if (checksum(whole.left(length - 1)) != at(whole, length - 1)) abort();
        }
    } else if (checked.error->fault == CommFault::NoReply && !arrived.isEmpty()) {
        abort();
    }
    ReplyHabits learnt = habits;
    reader.learn(arrived, learnt);
    learnt.finishLearning(extended);
    checkReply(arrived, shape);
}

void banner(quint8 flags, const QByteArray& line) {
    const QString text = QString::fromLatin1(line);
    const BannerReading r = readBanner(text, flags & 1);
    const bool welcome = text.contains(QLatin1String("Welcome"));
    if (!welcome && r.result != LoginResult::LoginNoReply) abort();
    if (r.result == LoginResult::LoginOK && !text.contains(QLatin1String("EIA"))) abort();
    if (welcome && r.framing.extFraming != text.contains(QLatin1String("Ver 3.0"))) abort();
    if (!r.systemToken.isEmpty() && !text.contains(r.systemToken)) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const QByteArray line(reinterpret_cast<const char*>(data) + 4, qsizetype(size) - 4);
    if (data[0] & 0x80)
        banner(data[0], line);
    else
        reply(data[0], data[1], data[2], data[3], line);
    return 0;
}
