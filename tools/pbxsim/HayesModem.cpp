/*
 * Simulates a Hayes-style modem that sits between a caller's bytes and a PBX peer. receive handles
 * bytes one at a time, and the state (Command, Dialling, OnLine, Escaped) decides whether a byte
 * is added to a command line or passed to the peer as data. Nothing runs on a timer: catchUp reads
 * the clock and moves the state on once a dial delay or an escape guard time has passed. Each
 * Output carries a delay in microseconds and, for dial results and escape OKs, a shared flag that
 * the modem later sets to true when the event that reply announces does not happen. result shapes
 * every reply according to the V and Q settings and registers 3 and 4.
 */
#include "HayesModem.h"

#include "platform/Clock.h"

#include <array>
#include <cctype>
#include <utility>

namespace pbxsim {

namespace {

constexpr qint64 UsPerSecond = 1000000;
constexpr qint64 UsPerGuardUnit = 20000;  // S12 counts fiftieths of a second
// Caps register values; the number parser stops taking digits once a value passes this, so
// "S12=300" reads 300 and is rejected.
constexpr int LargestRegisterValue = 255;

// The registers a reset restores: escape character, line end, line feed,
// backspace, wait for carrier (s), comma pause (s), carrier loss (1/10 s),
// escape guard time (1/50 s).
const std::map<int, int> DefaultRegisters{{2, '+'}, {3, '\r'}, {4, '\n'}, {5, 8}, {7, 50}, {8, 2}, {10, 14}, {12, 50}};

// Pairs each dial answer with its result text and the lower-case name that dialAnswerNamed
// accepts; Silent has no entry, so it has no word.
struct Word {
    DialAnswer answer;
    const char* word;
    const char* name;
};
constexpr std::array<Word, 9> Words{{
    {DialAnswer::Connect, "CONNECT", "connect"},
    {DialAnswer::Busy, "BUSY", "busy"},
    {DialAnswer::NoCarrier, "NO CARRIER", "no-carrier"},
    {DialAnswer::NoDialtone, "NO DIALTONE", "no-dialtone"},
    {DialAnswer::NoAnswer, "NO ANSWER", "no-answer"},
    {DialAnswer::Voice, "VOICE", "voice"},
    {DialAnswer::HandsetInUse, "HAND SET IN USE", "handset-in-use"},
    {DialAnswer::Ring, "RING", "ring"},
    {DialAnswer::Error, "ERROR", "error"},
}};

// The digit codes of the words that have one (V0).
const std::map<QByteArray, char> NumericCodes{{"OK", '0'},         {"CONNECT", '1'}, {"RING", '2'},     {"NO CARRIER", '3'},
                                              {"ERROR", '4'},      {"NO DIALTONE", '6'}, {"BUSY", '7'}, {"NO ANSWER", '8'}};

bool isDigit(char c) { return c >= '0' && c <= '9'; }
// The cast to unsigned char keeps bytes above 127 from reaching std::isalpha as negative values,
// which is undefined.
bool isLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

}  // namespace

// Silent and any answer not in Words give nullopt, which is how dial ends up sending no reply for
// a silent line.
std::optional<QByteArray> dialAnswerWord(DialAnswer answer) {
    for (const Word& w : Words)
        if (w.answer == answer) return QByteArray(w.word);
    return std::nullopt;
}

// Matching is case-sensitive; "silent" is accepted here even though it has no result word.
std::optional<DialAnswer> dialAnswerNamed(const QString& name) {
    for (const Word& w : Words)
        if (name == QLatin1String(w.name)) return w.answer;
    if (name == QLatin1String("silent")) return DialAnswer::Silent;
    return std::nullopt;
}

HayesModem::HayesModem(Peer& pbx, const wxa::Clock& clock, ModemConfig config)
    : pbx_(pbx), clock_(clock), config_(std::move(config)) {
    reset();
}

// Only registers and the E, V and Q flags return to their defaults; the call state and the partial
// command line are untouched, so Z drops the call before calling this. Registers set with S and
// missing from the defaults are dropped, because the map is replaced whole.
void HayesModem::reset() {
    registers_ = DefaultRegisters;
    echo_ = true;
    verbose_ = true;
    quiet_ = false;
}

// A register that was never set reads 0, so "ATS0?" answers "000".
int HayesModem::registerValue(int number) const {
    const auto r = registers_.find(number);
    return r == registers_.end() ? 0 : r->second;
}

// Moves the state on lazily from the clock. A dial ends at dialEndsUs_, going on line only for
// Connect and back to Command for every other answer, while a Silent dial never ends here. After
// an escape, the call becomes Escaped once the guard time passes with no data: with S12 at 50 that
// is 50 × 20000 = 1,000,000 µs, one second.
void HayesModem::catchUp(qint64 nowUs) const {
    if (state_ == State::Dialling && dialling_ != DialAnswer::Silent && nowUs >= dialEndsUs_)
        state_ = dialling_ == DialAnswer::Connect ? State::OnLine : State::Command;
    if (state_ == State::OnLine && escapedAtUs_ >= 0 && nowUs >= escapedAtUs_ + registerValue(12) * UsPerGuardUnit) {
        state_ = State::Escaped;
        escapedAtUs_ = -1;
    }
}

bool HayesModem::connected() const {
    catchUp(clock_.monotonicUs());
    // Escaped still counts as connected: the call is up, only the bytes are read as commands.
    return state_ == State::OnLine || state_ == State::Escaped;
}

bool HayesModem::passingData() const {
    catchUp(clock_.monotonicUs());
    return state_ == State::OnLine;
}

std::vector<Output> HayesModem::receive(const QByteArray& bytes) {
    std::vector<Output> out;
    // A dead modem swallows every byte and answers nothing.
    if (config_.dead) return out;
    for (char c : bytes) {
        const qint64 now = clock_.monotonicUs();
        const State before = state_;
        catchUp(now);
        // The first byte of a call: the line is quiet since it came up.
        if (before == State::Dialling && state_ == State::OnLine) lastDataUs_ = dialEndsUs_;
        switch (state_) {
        case State::Dialling:
            // Any byte aborts a dial.
            dropCall();
            out.push_back({0, result("NO CARRIER")});
            break;
        case State::OnLine:
            takeDataByte(c, now, out);
            break;
        case State::Command:
        case State::Escaped:
            takeCommandByte(c, now, out);
            break;
        }
    }
    return out;
}

// Finds the escape sequence: three escape characters, each within the guard time of the one
// before, after at least the guard time of quiet. With a 1 s guard, a "+" after 1.2 s of quiet
// sets escapes_ to 1 and two more "+" 0.1 s apart take it to 3, scheduling OK one guard time
// later. A "+" after less than the guard time with no count running leaves it at 0.
void HayesModem::takeDataByte(char c, qint64 nowUs, std::vector<Output>& out) {
    const qint64 guardUs = registerValue(12) * UsPerGuardUnit;
    if (escapedAtUs_ >= 0) {
        // Data within the guard time after: the escape was data after all.
        *escapeOk_ = true;
        escapedAtUs_ = -1;
    }
    const qint64 quietUs = nowUs - lastDataUs_;
    // An escape character above 127 turns escape detection off.
    if (registerValue(2) <= 127 && c == char(registerValue(2))) {
        escapes_ = escapes_ > 0 && quietUs < guardUs ? escapes_ + 1 : (quietUs >= guardUs ? 1 : 0);
        if (escapes_ == 3) {
            escapes_ = 0;
            escapedAtUs_ = nowUs;
            escapeOk_ = std::make_shared<bool>(false);
            out.push_back({guardUs, result("OK"), escapeOk_});
        }
    } else {
        escapes_ = 0;
    }
    // Every data byte, escape characters included, restarts the quiet time.
    lastDataUs_ = nowUs;
    // The escape characters go on to the far end too: nobody knows yet.
    for (Output& o : pbx_.receive(QByteArray(1, c))) out.push_back(std::move(o));
}

void HayesModem::takeCommandByte(char c, qint64 nowUs, std::vector<Output>& out) {
    // The echo comes before the byte is read, so line ends and backspaces are echoed too.
    if (echo_) out.push_back({0, QByteArray(1, c)});
    if (c == char(registerValue(3))) {
        // std::exchange hands the finished line over and leaves the buffer empty for the next one.
        runLine(std::exchange(line_, QByteArray()), nowUs, out);
    } else if (c == char(registerValue(5))) {
        // The line-end test comes first, so if registers 3 and 5 hold the same byte it ends the
        // line.
        line_.chop(1);
    } else if (line_.size() >= 2) {
        // Once "AT" is in place every byte but a line feed is kept, so a CR LF ending leaves no
        // stray LF inside a line.
        if (c != '\n') line_.append(c);
    } else if (c == 'A' || c == 'a') {
        // Whatever comes before "AT" is not a command and is dropped.
        line_ = QByteArray(1, c);
    } else if (line_.size() == 1 && (c == 'T' || c == 't')) {
        line_.append(c);
    } else {
        line_.clear();
    }
}

// Lines that do not start with AT in any case are dropped without a reply. Commands run in order
// until one fails, so in "ATE0&" echo is already off when ERROR is sent. A command that answers
// itself (D, O) suppresses the closing OK.
void HayesModem::runLine(const QByteArray& line, qint64 nowUs, std::vector<Output>& out) {
    const QByteArray upper = line.trimmed().toUpper();
    if (!upper.startsWith("AT")) return;
    lines_.append(line);
    for (const QByteArray& r : config_.refused) {
        // Refused prefixes are matched after the AT and case-insensitively, and refuse the whole
        // line before any command runs.
        if (upper.mid(2).startsWith(r.toUpper())) {
            out.push_back({0, result("ERROR")});
            return;
        }
    }
    bool answered = false;
    // The trimmed text keeps its case, so a dial string reaches dial unchanged.
    if (!runCommands(line.trimmed().mid(2), nowUs, out, answered))
        out.push_back({0, result("ERROR")});
    else if (!answered)
        out.push_back({0, result("OK")});
}

bool HayesModem::runCommands(const QByteArray& commands, qint64 nowUs, std::vector<Output>& out, bool& answered) {
    const QByteArray cmd = commands.toUpper();
    qsizetype i = 0;
    // Shares i with the loop; with no digits it returns 0, so "ATH" acts as H0 and "ATE" as E0.
    auto number = [&] {
        int v = 0;
        while (i < cmd.size() && isDigit(cmd[i]) && v <= LargestRegisterValue) v = v * 10 + (cmd[i++] - '0');
        return v;
    };
    while (i < cmd.size()) {
        const char c = cmd[i++];
        switch (c) {
        case ' ':
            break;
        case 'D':
            // Everything after D is the dial string; nothing after it runs as a command.
            dial(commands.mid(i), nowUs, out);
            answered = true;
            return true;
        case 'Z':
            // A reset ends a call and ignores the rest of the line.
            number();
            dropCall();
            reset();
            return true;
        case 'H':
            // Only H and H0 are accepted; H1 makes the line fail.
            if (number() != 0) return false;
            dropCall();
            break;
        // Only an escaped call can go back on line; the quiet time and the escape count start
        // again, so a new escape needs its own guard time of quiet first.
        case 'O':
            number();
            if (state_ != State::Escaped) return false;
            state_ = State::OnLine;
            lastDataUs_ = nowUs;
            escapes_ = 0;
            out.push_back({0, result("CONNECT " + QByteArray::number(config_.connectSpeed))});
            answered = true;
            return true;
        // Any non-zero value turns the setting on, so E2 acts like E1.
        case 'E': echo_ = number() != 0; break;
        case 'V': verbose_ = number() != 0; break;
        case 'Q': quiet_ = number() != 0; break;
        // "Sr=v" stores a value of at most 255; "Sr?" answers it padded to three digits, so S7 at
        // its default gives "050"; anything else fails.
        case 'S': {
            const int r = number();
            if (i < cmd.size() && cmd[i] == '=') {
                ++i;
                const int v = number();
                if (v > LargestRegisterValue) return false;
                registers_[r] = v;
            } else if (i < cmd.size() && cmd[i] == '?') {
                ++i;
                out.push_back({0, result(QByteArray::number(registerValue(r)).rightJustified(3, '0'))});
            } else {
                return false;
            }
            break;
        }
        // These prefixes need a letter after them and take an optional number, with no effect.
        case '&':
        case '\\':
        case '%':
            if (i >= cmd.size() || !isLetter(cmd[i])) return false;
            ++i;
            number();
            break;
        default:
            // Any other letter is accepted with its number and ignored; a digit or punctuation
            // here fails the line.
            if (!isLetter(c)) return false;
            number();  // a setting it keeps no record of
            break;
        }
    }
    return true;
}

// The answer comes from the config, not from the number dialled. Each comma adds S8 seconds on top
// of the configured answer delay: "9,,123" with S8 at 2 and 3000 ms gives 2 × 2 s + 3 s =
// 7,000,000 µs. A Connect that would take longer than S7 seconds turns into NO CARRIER at S7.
void HayesModem::dial(const QByteArray& dialString, qint64 nowUs, std::vector<Output>& out) {
    dialling_ = config_.dialAnswer;
    // Error replies at once and never enters Dialling.
    if (dialling_ == DialAnswer::Error) {
        out.push_back({0, result("ERROR")});
        return;
    }
    qint64 delayUs = dialString.count(',') * registerValue(8) * UsPerSecond + config_.answerDelayMs * 1000;
    // No carrier within the wait for carrier.
    const qint64 carrierWaitUs = registerValue(7) * UsPerSecond;
    if (dialling_ == DialAnswer::Connect && delayUs > carrierWaitUs) {
        dialling_ = DialAnswer::NoCarrier;
        delayUs = carrierWaitUs;
    }
    state_ = State::Dialling;
    dialEndsUs_ = nowUs + delayUs;
    // A fresh flag for each dial; dropCall sets it if the dial is cut short before its delay ends.
    dialResult_ = std::make_shared<bool>(false);
    if (const std::optional<QByteArray> word = dialAnswerWord(dialling_)) {
        // CONNECT carries the configured speed; the reply waits the whole dial delay.
        const QByteArray text = dialling_ == DialAnswer::Connect ? *word + ' ' + QByteArray::number(config_.connectSpeed) : *word;
        out.push_back({delayUs, result(text), dialResult_});
    }
}

// catchUp comes first so a dial whose delay has already passed counts as a connected call and
// hangs up the peer, while one still running only flags its pending result. Any pending escape OK
// is flagged the same way, and the modem always ends in Command.
void HayesModem::dropCall() {
    catchUp(clock_.monotonicUs());
    if (state_ == State::Dialling) *dialResult_ = true;
    if (state_ == State::OnLine || state_ == State::Escaped) {
        pbx_.hangUp();
        ++hangUps_;
    }
    if (escapedAtUs_ >= 0) *escapeOk_ = true;
    escapedAtUs_ = -1;
    escapes_ = 0;
    state_ = State::Command;
}

void HayesModem::hangUp() { dropCall(); }

// Quiet gives empty bytes. In V0 only words listed in NumericCodes, with CONNECT matched by its
// prefix so the speed does not matter, become a digit and CR; the rest, such as VOICE or a
// register query, keep the verbose form even then. The verbose form wraps the word in the bytes
// from registers 3 and 4 on both sides.
QByteArray HayesModem::result(const QByteArray& word) const {
    if (quiet_) return {};
    const char cr = char(registerValue(3));
    const char lf = char(registerValue(4));
    const auto code = NumericCodes.find(word.startsWith("CONNECT") ? QByteArray("CONNECT") : word);
    if (!verbose_ && code != NumericCodes.end()) return QByteArray(1, code->second) + cr;
    return QByteArray(1, cr) + lf + word + cr + lf;
}

}  // namespace pbxsim
