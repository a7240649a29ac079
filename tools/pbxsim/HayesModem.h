#pragma once

#include "Peer.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <map>
#include <optional>

namespace wxa {
class Clock;
}

namespace pbxsim {

// How the far side answers a dial.
enum class DialAnswer {
    Connect,       // "CONNECT" and on line to the PBX
    Busy,          // "BUSY"
    NoCarrier,     // "NO CARRIER"
    NoDialtone,    // "NO DIALTONE"
    NoAnswer,      // "NO ANSWER"
    Voice,         // "VOICE"
    HandsetInUse,  // "HAND SET IN USE"
    Ring,          // "RING": a call comes in instead
    Error,         // "ERROR": the dial command is refused at once
    Silent,        // the dial never ends
};

// The result word of an answer ("CONNECT" for Connect), nothing for Silent.
std::optional<QByteArray> dialAnswerWord(DialAnswer answer);
// The answer named on the command line (connect, busy, no-carrier, ...).
std::optional<DialAnswer> dialAnswerNamed(const QString& name);

struct ModemConfig {
    DialAnswer dialAnswer = DialAnswer::Connect;
    qint64 answerDelayMs = 4000;   // from the dial command to its result, after the pauses
    int connectSpeed = 9600;       // shown after "CONNECT"
    bool dead = false;             // answers nothing, passes nothing
    // Command lines (after "AT") starting with one of these are answered
    // with "ERROR", e.g. "B1" for the Bell standard.
    QByteArrayList refused = {};
};

// A Hayes-compatible modem in front of the PBX's port. In command state it
// takes "AT" command lines ended by CR (S3; a line feed is ignored), echoes
// them while E1, answers "OK", "ERROR" and the dial's result words (verbose
// while V1, digits while V0), each framed by S3 and S4. A dial pauses S8
// seconds per comma, then answers as configured; on "CONNECT" it is on line
// and passes every byte to the PBX and back. On line, "+++" (S2) with a
// guard time (S12, fiftieths of a second) of silence before and after
// returns it to command state with "OK", still connected; a byte within the
// guard time after makes the escape plain data. "ATO" goes back on line,
// "ATH0" hangs up, and so does DTR dropped. "ATZ" restores the defaults.
// Time is the simulator's clock.
class HayesModem final : public Peer {
public:
    HayesModem(Peer& pbx, const wxa::Clock& clock, ModemConfig config = {});

    std::vector<Output> receive(const QByteArray& bytes) override;
    void hangUp() override;

    ModemConfig& config() { return config_; }
    // Every command line it took, without its CR, in order.
    const QByteArrayList& commandLines() const { return lines_; }
    // Connected to the PBX, and passing data (not escaped to command state).
    bool connected() const;
    bool passingData() const;
    int hangUps() const { return hangUps_; }
    int registerValue(int number) const;

private:
    enum class State { Command, Dialling, OnLine, Escaped };

    // Brings the state up to the present: a dial whose result is due, an
    // escape whose guard time has passed.
    void catchUp(qint64 nowUs) const;
    void takeCommandByte(char c, qint64 nowUs, std::vector<Output>& out);
    void takeDataByte(char c, qint64 nowUs, std::vector<Output>& out);
    void runLine(const QByteArray& line, qint64 nowUs, std::vector<Output>& out);
    // Runs the commands after "AT"; false for one it does not know.
    bool runCommands(const QByteArray& commands, qint64 nowUs, std::vector<Output>& out, bool& answered);
    void dial(const QByteArray& dialString, qint64 nowUs, std::vector<Output>& out);
    void dropCall();
    QByteArray result(const QByteArray& word) const;
    void reset();

    Peer& pbx_;
    const wxa::Clock& clock_;
    ModemConfig config_;
    std::map<int, int> registers_;
    bool echo_ = true;
    bool verbose_ = true;
    bool quiet_ = false;
    QByteArray line_;
    QByteArrayList lines_;
    int hangUps_ = 0;

    mutable State state_ = State::Command;
    mutable qint64 dialEndsUs_ = 0;
    DialAnswer dialling_ = DialAnswer::Connect;
    std::shared_ptr<bool> dialResult_;  // withdrawn when the dial is aborted
    // On line: the last byte from the program, and the escape characters
    // in a row so far.
    qint64 lastDataUs_ = 0;
    int escapes_ = 0;
    mutable qint64 escapedAtUs_ = -1;  // the last escape character of a complete "+++"
    std::shared_ptr<bool> escapeOk_;   // withdrawn when data follows within the guard time
};

}  // namespace pbxsim
