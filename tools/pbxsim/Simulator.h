#pragma once

#include "PbxImage.h"
#include "Peer.h"
#include "PortableStations.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <map>
#include <vector>

namespace wxa {
class Clock;
}

namespace pbxsim {

// The models a simulated PBX can be.
enum class Model {
    Small593,     // the small model: "593" in the greeting
    Master,       // the large model alone: the master answers identification
    MasterSlave,  // master and slave both answer
    SlaveAlone,   // only the slave answers
};

// The system code of a model (1 small, 2 master, 4 master plus slave, 3
// slave alone).
int systemOf(Model model);

// The last byte of its replies: the sum of the bytes before it modulo 256,
// or those bytes exclusive-ored.
enum class ReplyCheck { Sum, Xor };

struct PbxConfig {
    Model model = Model::Master;
    bool extendedFraming = true;        // the greeting announces "Ver 3.0"
    QByteArray password;                // what the PBX takes as its password
    QString identification = QStringLiteral("KELB 741AD V1.00");  // 16 characters, ROM code at 6 to 10
    int countrySelector = 0;            // byte 1 of block 192
    bool twelveHourClock = true;        // how the clock codes its hour
    // How its replies are made beyond the layout every KELB keeps (the
    // status g + 2 bytes in, then the code or the payload, the last byte a
    // check byte):
    bool foreignReplyHeader = false;    // the bytes before the status are not length, zero and echo
    ReplyCheck replyCheck = ReplyCheck::Sum;
    bool silentForAbsentUnits = false;  // a unit that is not there ignores its identification probe
    // From the line end that wakes it to its greeting. Awake, it awaits its
    // access code at once: a line that comes before the greeting is taken
    // for one.
    qint64 greetingDelayMs = 0;
};

// A fault the PBX shows in its reply to a coming frame.
enum class Fault {
    NoReply,       // the frame is swallowed
    BadChecksum,   // the reply's checksum is off by one
    BadEcho,       // the reply names another command
    BadLength,     // the length field claims two bytes more than follow
    ShortPayload,  // a successful read reply one word short (length and checksum fit)
    Truncated,     // the reply's last byte never comes
    ErrorStatus,   // status 1 with the given code
    Delayed,       // the whole reply comes after the delay
    Split,         // half the reply now, the rest after the delay
};

struct FaultSpec {
    Fault fault = Fault::NoReply;
    int code = 0;       // ErrorStatus
    qint64 delayMs = 0;  // Delayed, Split
};

// Faults of the text phase.
struct TextFaults {
    int shortGreetings = 0;      // this many greetings stop before 60 bytes
    bool silent = false;         // no greeting at all
    bool anotherSession = false; // another programming session holds the PBX
    bool unknownBanner = false;  // the answer to the password says nothing the program knows
    bool noProgramMode = false;  // "PRG" is not answered
};

// One frame the PBX took: its command and body (after the command byte,
// before the checksum).
struct Request {
    int command = 0;
    QByteArray body;

    friend bool operator==(const Request&, const Request&) = default;
};

// The PBX side of the link, as the programming port of a KELB behaves: the
// text log-in ("Welcome" greeting, password, "EIA", "PRG"/"OK"), then frames
// in the announced framing until the end-session frame and "BYE"/"OK". Once
// woken it takes the next line for its access code, "BYE" too. It
// serves block reads and writes from its memory image and answers the
// identification, clock and portable-station commands. Error codes of its
// replies: 0 unknown command or malformed body, 1 no such block, 2 an
// address outside the block or a station beyond the PBX's, 3 a count beyond
// the frame, 4 no such unit or an invalid clock, 5 a station not registered.
class Simulator final : public Peer {
public:
    Simulator(PbxConfig config, PbxImage image, const wxa::Clock& clock);

    // What the PBX sends back: bytes, each run after a delay counted from the
    // arrival of the byte that caused it.
    using Output = pbxsim::Output;
    std::vector<Output> receive(const QByteArray& bytes) override;
    // The line dropped (DTR off): back to waiting for a greeting; a greeting
    // not yet sent is not sent.
    void hangUp() override;

    // The reply to the frame this many frames from now (0: the next) shows
    // the fault.
    void failFrame(int framesFromNow, FaultSpec fault);
    // The reply to the next frame of a command (0 write, 1 read) for a block
    // (by its number) shows the fault, once.
    std::map<std::pair<int, int>, FaultSpec> blockFaults;
    // The reply to the next frame of any other command (by its code) shows
    // the fault, once.
    std::map<int, FaultSpec> commandFaults;
    TextFaults textFaults;

    // What it is; a change takes effect from the next exchange.
    PbxConfig& config() { return config_; }
    PbxImage& image() { return image_; }
    const QList<Request>& requests() const { return requests_; }
    int badRequests() const { return badRequests_; }
    bool inBinaryPhase() const { return phase_ == Phase::Binary; }
    int logIns() const { return logIns_; }
    // Access codes it refused, as a PBX counts failed access attempts.
    int wrongPasswords() const { return wrongPasswords_; }
    // The PBX's running clock; until the program sets it, it runs from the
    // machine's time, or from the time given here.
    QDateTime pbxTime() const;
    void setTime(const QDateTime& time);
    QSet<int> registeredStations;
    Handsets handsets;

    // The texts of the log-in, for those who connect by hand.
    QByteArray greeting() const;

private:
    enum class Phase { AwaitGreeting, AwaitPassword, AwaitPrg, Binary };

    void takeTextLine(const QByteArray& line, std::vector<Output>& out);
    void takeFrames(std::vector<Output>& out);
    QByteArray answer(int command, const QByteArray& body);
    QByteArray replyFrame(int command, const QByteArray& replyBody) const;
    // The check byte of a reply's bytes before it.
    char checkByte(const QByteArray& bytes) const;
    bool unitPresent(int unit) const;
    QByteArray readBlock(const QByteArray& body);
    QByteArray writeBlock(const QByteArray& body);
    QByteArray setClock(const QByteArray& body);
    QByteArray clockRecord() const;
    QByteArray systemId(const QByteArray& body) const;
    QByteArray station(int command, const QByteArray& body);

    PbxConfig config_;
    PbxImage image_;
    const wxa::Clock& clock_;
    Phase phase_ = Phase::AwaitGreeting;
    QByteArray line_;
    QByteArray frame_;
    bool lineFeedMayFollow_ = false;
    std::map<int, FaultSpec> faults_;  // by frame number
    int frameCount_ = 0;
    QList<Request> requests_;
    int badRequests_ = 0;
    int logIns_ = 0;
    int wrongPasswords_ = 0;
    std::shared_ptr<bool> greetingWithdrawn_;
    QDateTime clockSetTo_;
    QDateTime clockSetAt_;
};

}  // namespace pbxsim
