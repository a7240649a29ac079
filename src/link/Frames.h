#pragma once

#include <QByteArray>
#include <optional>

namespace wxa::link {

// The framing the log-in banner announced: normal frames, or extended frames
// ("Ver 3.0") whose replies carry their status two bytes further on and
// which may be 1024 bytes long on a direct link.
struct Framing {
    bool extFraming = false;
    int replyHdrOffset = 0;  // g: 0 or 2
    int maxFrameSize = 256;

    static Framing normal() { return {}; }
    static Framing extended(bool modemLink) { return {true, 2, modemLink ? 256 : 1024}; }

    friend bool operator==(const Framing&, const Framing&) = default;
};

// The command codes of the frames.
namespace cmd {
inline constexpr quint8 BlockWrite = 0;
inline constexpr quint8 BlockRead = 1;
inline constexpr quint8 SetClock = 2;
inline constexpr quint8 GetClock = 3;
inline constexpr quint8 SystemId = 8;
inline constexpr quint8 AfterDayNightWrite = 10;
inline constexpr quint8 EndSession = 11;
inline constexpr quint8 RegisterPS = 16;
inline constexpr quint8 TerminatePS = 17;
inline constexpr quint8 AfterOptionsWrite = 18;
inline constexpr quint8 AfterBlock34Write = 19;
inline constexpr quint8 ForceTerminatePS = 20;
inline constexpr quint8 ClearPSData = 21;
}  // namespace cmd

// The sum of the bytes modulo 256.
quint8 checksum(const QByteArray& bytes);

// A request frame: normal "L, command, body, S" with L = body + 2, or
// extended "L high, L low, 0, command, body, S" with L = body + 3. A body too
// long for the length field raises the overflow error.
QByteArray buildFrame(const Framing& framing, quint8 command, const QByteArray& body);

// Why an exchange with the PBX failed.
enum class CommFault {
    Refused,     // the PBX answered with an error status and code
    NoReply,     // not one byte within the time limit
    ShortReply,  // the reply stopped early, or its payload has the wrong length
    BadReply,    // its length, zero byte, command echo or checksum is wrong
};

struct CommError {
    CommFault fault = CommFault::NoReply;
    int code = 0;  // the PBX's error code, with Refused

    friend bool operator==(const CommError&, const CommError&) = default;
};

// What a request expects back: replies are "L, command, status, payload, S"
// (extended: "L high, L low, 0, command, status, payload, S"); an error reply
// carries the PBX's code in place of the payload.
struct ReplyShape {
    bool extended = false;
    quint8 command = 0;
    int payloadBytes = 0;  // of a successful reply

    // Bytes before the status byte; the length bytes the reply starts with.
    int statusAt() const { return extended ? 4 : 2; }
    int lengthBytes() const { return extended ? 2 : 1; }
};

// The whole length of a reply from its first bytes: nothing while its length
// bytes are not all there; -1 when the length cannot be that of a reply to the
// request (shorter than an error reply, longer than a successful one).
std::optional<int> replyLength(const QByteArray& head, const ReplyShape& shape);

// Checks a whole reply (exactly replyLength bytes) of a PBX that keeps every
// habit of ours (see ReplyReader). The payload on success; the fault
// otherwise.
struct CheckedReply {
    std::optional<CommError> error;
    QByteArray payload;
};
CheckedReply checkReply(const QByteArray& reply, const ReplyShape& shape);

}  // namespace wxa::link
