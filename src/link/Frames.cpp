/*
 * Builds request frames and checks replies: buildFrame writes a length field sized by the framing,
 * the command and body, then a byte-sum checksum; replyLength bounds an incoming reply's total
 * size from its length bytes; checkReply hands a whole reply to ReplyReader with empty habits.
 */
#include "Frames.h"

#include "ReplyReader.h"

#include "platform/Error.h"

#include <algorithm>

namespace wxa::link {

namespace {
quint8 byteAt(const QByteArray& b, int i) { return static_cast<quint8>(b.at(i)); }

// The length field's value of a reply with `rest` bytes after the command
// byte (status, payload or code): the bytes after the length bytes,
// checksum included.
int lengthField(const ReplyShape& s, int rest) { return (s.extended ? 3 : 2) + rest; }
}  // namespace

quint8 checksum(const QByteArray& bytes) {
    quint32 sum = 0;
    for (char c : bytes) sum += static_cast<quint8>(c);
    return static_cast<quint8>(sum % 256);
}

QByteArray buildFrame(const Framing& framing, quint8 command, const QByteArray& body) {
    QByteArray f;
    if (framing.extFraming) {
        const qsizetype length = body.size() + 3;
        if (length > 0xFFFF) throw Error(err::Overflow, QStringLiteral("Overflow (frame of %1 bytes)").arg(length));
        f.append(static_cast<char>(length >> 8)).append(static_cast<char>(length & 0xFF)).append('\0');
    } else {
        const qsizetype length = body.size() + 2;
        if (length > 0xFF) throw Error(err::Overflow, QStringLiteral("Overflow (frame of %1 bytes)").arg(length));
        f.append(static_cast<char>(length));
    }
    f.append(static_cast<char>(command)).append(body);
    // The checksum covers every byte before it, the length bytes included.
    f.append(static_cast<char>(checksum(f)));
    return f;
}

std::optional<int> replyLength(const QByteArray& head, const ReplyShape& shape) {
    const int n = shape.lengthBytes();
    if (head.size() < n) return std::nullopt;
    const int length = shape.extended ? byteAt(head, 0) * 256 + byteAt(head, 1) : byteAt(head, 0);
    const int shortest = lengthField(shape, 1);  // status only
    // Example, normal shape with 4 payload bytes: shortest is 3, longest max(7, 4) = 7, so a
    // length byte of 7 gives 8 bytes in all.
    const int longest = std::max(lengthField(shape, 1 + shape.payloadBytes), lengthField(shape, 2));
    if (length < shortest || length > longest) return -1;
    // The length bytes themselves are not counted in the length field, so they are added back.
    return n + length;
}

CheckedReply checkReply(const QByteArray& reply, const ReplyShape& shape) { return ReplyReader(shape, {}).judge(reply); }

}  // namespace wxa::link
