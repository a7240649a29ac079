#pragma once

#include <QByteArray>
#include <memory>
#include <vector>

namespace pbxsim {

// What the far end sends back for bytes it took: bytes after a delay
// counted from the arrival of the byte that caused them. A reply that the
// far end takes back before its time (a modem's "OK" to an escape that
// more data turned into data) is marked withdrawn and never arrives.
struct Output {
    qint64 delayUs = 0;
    QByteArray bytes;
    std::shared_ptr<const bool> withdrawn = nullptr;
};

// The far end of the program's line: the PBX's programming port, or a modem
// in front of it.
class Peer {
public:
    virtual ~Peer() = default;
    virtual std::vector<Output> receive(const QByteArray& bytes) = 0;
    // The line dropped (DTR off).
    virtual void hangUp() = 0;
};

inline bool arrives(const Output& out) { return !out.withdrawn || !*out.withdrawn; }

}  // namespace pbxsim
