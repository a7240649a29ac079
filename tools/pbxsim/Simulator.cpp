/*
 * Plays the PBX end of the programming port, one byte at a time. In the text phase, bytes gather
 * into lines that end at a carriage return, and takeTextLine moves the log-in along. In the binary
 * phase, bytes gather in frame_ until takeFrames finds a whole frame. It checks the frame, records
 * it as a Request, picks any fault planned for it, and asks answer for a reply body. replyFrame
 * then wraps that body in a header and a check byte. faults_ is keyed by frameCount_, so only
 * frames that pass the checks count toward failFrame's numbering.
 */
#include "Simulator.h"

#include "platform/Clock.h"

namespace pbxsim {

namespace {

// The full greeting is padded with spaces to this length. A short greeting is cut to
// ShortGreetingLength bytes.
constexpr int GreetingLength = 60;
constexpr int ShortGreetingLength = 40;
// A length field above this, or below the least a frame can hold, drops the bytes gathered so far.
// The bytes after them are then read as the start of a new frame.
constexpr int LargestFrame = 1100;
// Station numbers run from 1 to this. A body byte holds the number minus one, so body byte 64 is
// refused with code 2.
constexpr int Stations = 64;

quint8 u8(const QByteArray& b, qsizetype i) { return static_cast<quint8>(b.at(i)); }

// Modulo 256 through the mask: bytes 80 and 90 (hex) add to 110 and give 10.
quint8 sum(const QByteArray& b) {
    quint32 s = 0;
    for (char c : b) s += static_cast<quint8>(c);
    return static_cast<quint8>(s & 0xFF);
}

// Status 0 followed by the payload, or status 1 followed by one code byte: refused(3) is the two
// bytes 01 03.
QByteArray ok(const QByteArray& payload = {}) { return QByteArray(1, '\0') + payload; }
QByteArray refused(int code) { return QByteArray(1, '\1') + QByteArray(1, static_cast<char>(code)); }

const QByteArray LineEnd = "\r\n";

}  // namespace

// The return after the switch covers values outside the enum.
int systemOf(Model model) {
    switch (model) {
    case Model::Small593: return 1;
    case Model::Master: return 2;
    case Model::SlaveAlone: return 3;
    case Model::MasterSlave: return 4;
    }
    return 2;
}

Simulator::Simulator(PbxConfig config, PbxImage image, const wxa::Clock& clock)
    : config_(std::move(config)), image_(std::move(image)), clock_(clock) {
    // The identification pseudo block: byte 1 is the country selector, the
    // skipped bits are ones, the three flags clear.
    if (!image_.block(192)) image_.define(192, 1, 2);
    // The explicit length of 1 keeps the leading zero byte, which a plain literal would end at.
    // The selector is truncated to one byte, so the range 0 to 255 fits.
    image_.write(192, 0, 0, QByteArray("\x00", 1) + char(config_.countrySelector) + "\xFF\xF0");
}

// For the 7741 with extended framing this is "\r\nWelcome to KELB 7741 Ver 3.0\r\nProgramming
// port", 48 bytes, padded with 12 spaces to 60. The 593 text is one byte shorter and gets one more
// space.
QByteArray Simulator::greeting() const {
    const QByteArray model = config_.model == Model::Small593 ? "593" : "7741";
    const QByteArray version = config_.extendedFraming ? "3.0" : "2.1";
    QByteArray g = LineEnd + "Welcome to KELB " + model + " Ver " + version + LineEnd + "Programming port";
    return g.leftJustified(GreetingLength, ' ');
}

// The phase is checked again for each byte. Bytes that follow "PRG" CR in the same call are
// therefore taken as frame bytes, and bytes after an end-session frame as text.
std::vector<Simulator::Output> Simulator::receive(const QByteArray& bytes) {
    std::vector<Output> out;
    for (char c : bytes) {
        if (phase_ == Phase::Binary) {
            // The line feed of "PRG" CR LF still belongs to the text.
            if (std::exchange(lineFeedMayFollow_, false) && c == '\n') continue;
            frame_.append(c);
            takeFrames(out);
        } else if (c == '\r') {
            takeTextLine(line_, out);
            line_.clear();
        } else if (c != '\n') {
            line_.append(c);
        }
    }
    return out;
}

void Simulator::hangUp() {
    // The flag is shared with the Output of the latest greeting, which lets that greeting be held
    // back. Counters, requests and pending faults stay as they are.
    if (greetingWithdrawn_) *greetingWithdrawn_ = true;
    phase_ = Phase::AwaitGreeting;
    line_.clear();
    frame_.clear();
}

// A "BYE" is honoured in every phase but AwaitPassword, where it is compared as an access code.
// endsWith means any line ending in those letters also counts as "BYE".
void Simulator::takeTextLine(const QByteArray& line, std::vector<Output>& out) {
    auto say = [&out](const QByteArray& text) { out.push_back({0, text}); };
    if (phase_ != Phase::AwaitPassword && line.endsWith("BYE")) {
        say(LineEnd + "OK" + LineEnd);
        phase_ = Phase::AwaitGreeting;
        return;
    }
    if (line.isEmpty()) {
        // A bare line end wakes the port, also in the middle of a log-in.
        if (textFaults.silent) return;
        // Each greeting gets its own flag, so hangUp can only hold back the newest one. The delay
        // is given in microseconds, like every other Output delay.
        greetingWithdrawn_ = std::make_shared<bool>(false);
        out.push_back({config_.greetingDelayMs * 1000,
                       textFaults.shortGreetings > 0 ? greeting().left(ShortGreetingLength) : greeting(), greetingWithdrawn_});
        if (textFaults.shortGreetings > 0) --textFaults.shortGreetings;
        phase_ = Phase::AwaitPassword;
        return;
    }
    if (phase_ == Phase::AwaitPassword) {
        // Every line in this phase ends the log-in attempt first. Only the right password with no
        // text fault moves on to AwaitPrg.
        phase_ = Phase::AwaitGreeting;
        // The password is compared byte for byte with no trimming.
        if (line != config_.password) {
            ++wrongPasswords_;
            say(LineEnd + "Password not valid" + LineEnd);
        } else if (textFaults.anotherSession)
            say(LineEnd + "Another session is active" + LineEnd);
        else if (textFaults.unknownBanner)
            say(LineEnd + "Service mode only, sorry" + LineEnd);
        else {
            say(LineEnd + "EIA programming mode" + LineEnd);
            phase_ = Phase::AwaitPrg;
        }
    } else if (phase_ == Phase::AwaitPrg && line == "PRG" && !textFaults.noProgramMode) {
        say(LineEnd + "OK" + LineEnd);
        phase_ = Phase::Binary;
        frame_.clear();
        lineFeedMayFollow_ = true;
        ++logIns_;
    }
}

// This is called after each byte, so frame_ never holds more than one frame. Normal layout:
// length, command, body, sum, with length counting everything after itself (at least 2). Extended
// layout: two length bytes, a zero, command, body, sum, with length counting from the zero (at
// least 3). Example: a normal read frame with length 7 is 8 bytes, and its body is the 5 bytes
// after the command.
void Simulator::takeFrames(std::vector<Output>& out) {
    const bool ext = config_.extendedFraming;
    const int lengthBytes = ext ? 2 : 1;
    if (frame_.size() < lengthBytes) return;
    const int length = ext ? u8(frame_, 0) * 256 + u8(frame_, 1) : u8(frame_, 0);
    if (length < (ext ? 3 : 2) || length > LargestFrame) {
        ++badRequests_;
        frame_.clear();
        return;
    }
    if (frame_.size() < lengthBytes + length) return;
    const QByteArray f = frame_;
    frame_.clear();
    // Requests are always checked with the sum, whatever replyCheck says. A frame that fails is
    // not recorded and takes no frame number.
    if (sum(f.left(f.size() - 1)) != u8(f, f.size() - 1) || (ext && f.at(2) != 0)) {
        ++badRequests_;
        return;
    }
    const int at = ext ? 3 : 1;
    const int command = u8(f, at);
    const QByteArray body = f.mid(at + 1, f.size() - at - 2);
    requests_.append({command, body});
    // Frame numbers start at 0, so failFrame(0) before this frame plans a fault for exactly this
    // one.
    const int number = frameCount_++;
    // The end-session frame returns before any fault is looked at, and it gets no reply.
    if (command == 11) {
        // End of session: the text phase follows, no reply.
        phase_ = Phase::AwaitGreeting;
        line_.clear();
        return;
    }
    // An absent unit that stays silent uses up no keyed fault.
    if (command == 8 && config_.silentForAbsentUnits && body.size() == 1 && !unitPresent(u8(body, 0))) return;
    // A fault planned with failFrame for this number wins: the keyed maps are only searched when
    // faults_ has none. Block faults match on command and the first body byte, the block number.
    // Reads and writes with an empty body match no block fault.
    if ((command == 0 || command == 1) && !body.isEmpty() && !faults_.count(number)) {
        const auto blockFault = blockFaults.find({command, u8(body, 0)});
        if (blockFault != blockFaults.end()) {
            faults_[number] = blockFault->second;
            blockFaults.erase(blockFault);
        }
    } else if (command != 0 && command != 1 && !faults_.count(number)) {
        const auto commandFault = commandFaults.find(command);
        if (commandFault != commandFaults.end()) {
            faults_[number] = commandFault->second;
            commandFaults.erase(commandFault);
        }
    }
    const auto fault = faults_.find(number);
    if (fault == faults_.end()) {
        // Only the portable-station commands wait for the handset delay.
        const bool station = command == 16 || command == 17 || command == 20;
        out.push_back({station ? handsets.commandDelayMs * 1000 : 0, replyFrame(command, answer(command, body))});
        return;
    }
    const FaultSpec spec = fault->second;
    faults_.erase(fault);
    // A frame swallowed or refused is not carried out.
    if (spec.fault == Fault::NoReply) return;
    // Unless the reply is a refusal, the command is carried out, so a write changes the image even
    // when its reply comes back garbled.
    QByteArray reply = spec.fault == Fault::ErrorStatus ? refused(spec.code) : answer(command, body);
    // This takes one word off any reply longer than status plus one byte. replyFrame then sets the
    // length and check byte to fit the shorter reply.
    if (spec.fault == Fault::ShortPayload && reply.size() > 2) reply.chop(2);
    QByteArray frame = replyFrame(command, reply);
    const qint64 delayUs = spec.delayMs * 1000;
    switch (spec.fault) {
    case Fault::BadChecksum:
        // Adding one wraps through char, so a check byte of FF becomes 00.
        frame[frame.size() - 1] = static_cast<char>(u8(frame, frame.size() - 1) + 1);
        break;
    case Fault::BadEcho:
        // The echo sits at the same offset as in the request: 1, or 3 with extended framing.
        // Command 1 is echoed as 81 (hex). The check byte is worked out again, so only the echo is
        // wrong.
        frame[at] = static_cast<char>(command ^ 0x80);
        frame[frame.size() - 1] = checkByte(frame.left(frame.size() - 1));
        break;
    case Fault::BadLength:
        // This is the low length byte, index 0 or 1. A normal reply with length 5 claims 7, two
        // bytes more than follow, and the check byte is worked out again to fit.
        frame[lengthBytes - 1] = static_cast<char>(u8(frame, lengthBytes - 1) + 2);
        frame[frame.size() - 1] = checkByte(frame.left(frame.size() - 1));
        break;
    case Fault::Truncated:
        // This drops the check byte.
        frame.chop(1);
        break;
    case Fault::Delayed:
        out.push_back({delayUs, frame});
        return;
    case Fault::Split:
        // A 9-byte frame sends 4 bytes at once and the other 5 after the delay.
        out.push_back({0, frame.left(frame.size() / 2)});
        out.push_back({delayUs, frame.mid(frame.size() / 2)});
        return;
    case Fault::NoReply:
    case Fault::ShortPayload:
    case Fault::ErrorStatus:
        break;
    }
    out.push_back({0, frame});
}

// A second call for the same frame replaces the first. Numbers only advance on frames that pass
// the checks.
void Simulator::failFrame(int framesFromNow, FaultSpec fault) { faults_[frameCount_ + framesFromNow] = fault; }

// Extended length counts body plus zero, echo and check: an ok() reply of one byte gives 00 04 00,
// the command, 00, then the check byte. A foreign header has the same size as the usual one, so
// the status byte keeps its offset of 2 or 4.
QByteArray Simulator::replyFrame(int command, const QByteArray& replyBody) const {
    QByteArray f;
    if (config_.foreignReplyHeader) {
        // Header bytes of its own, where ours carry length, zero and echo.
        f = config_.extendedFraming ? QByteArray("\xFE\x7F\x55\xAA", 4) : QByteArray("\xFE\x7F", 2);
    } else if (config_.extendedFraming) {
        const int length = int(replyBody.size()) + 3;
        f.append(char(length >> 8)).append(char(length & 0xFF)).append('\0');
        f.append(char(command));
    } else {
        f.append(char(replyBody.size() + 2));
        f.append(char(command));
    }
    f.append(replyBody);
    f.append(checkByte(f));
    return f;
}

// For the bytes 03 01 00, the sum rule gives 04 and the xor rule gives 02.
char Simulator::checkByte(const QByteArray& bytes) const {
    if (config_.replyCheck == ReplyCheck::Sum) return char(sum(bytes));
    quint8 x = 0;
    for (char c : bytes) x ^= static_cast<quint8>(c);
    return char(x);
}

// Commands 10, 18 and 19 change nothing and take only an empty body. Any code not listed is
// refused with code 0.
QByteArray Simulator::answer(int command, const QByteArray& body) {
    switch (command) {
    case 0: return writeBlock(body);
    case 1: return readBlock(body);
    case 2: return setClock(body);
    case 3: return body.isEmpty() ? ok(clockRecord()) : refused(0);
    case 8: return systemId(body);
    case 10:
    case 18:
    case 19: return body.isEmpty() ? ok() : refused(0);
    case 21:
        if (!body.isEmpty()) return refused(0);
        // Clearing the registration means both the set kept by tests and the flag of every station
        // in the image.
        registeredStations.clear();
        for (int n = 1; n <= Stations; ++n)
            if (isRegistered(image_, n)) setRegistered(image_, n, false);
        return ok();
    case 16:
    case 17:
    case 20: return station(command, body);
    default: return refused(0);
    }
}

namespace {
// A big-endian word: the bytes 01 2C give 300.
int wordAt(const QByteArray& b, qsizetype i) { return u8(b, i) * 256 + u8(b, i + 1); }

// This maps the image's access result to a status: no block gives code 1 and an address outside
// the block gives code 2.
QByteArray accessReply(PbxImage::Access a, const QByteArray& payload = {}) {
    switch (a) {
    case PbxImage::Access::Done: return ok(payload);
    case PbxImage::Access::NoBlock: return refused(1);
    case PbxImage::Access::OutsideBlock: return refused(2);
    }
    return refused(0);
}
}  // namespace

// The body holds the block at 0, the address word at 1 and 2, the byte at 3 as given to the image,
// and the count at 4. The count is one byte in normal framing, a word in extended. Counts outside
// 1 to 120, or 1 to 504 with extended framing, are refused with code 3.
QByteArray Simulator::readBlock(const QByteArray& body) {
    const bool ext = config_.extendedFraming;
    if (body.size() != (ext ? 6 : 5)) return refused(0);
    const int count = ext ? wordAt(body, 4) : u8(body, 4);
    if (count < 1 || count > (ext ? 504 : 120)) return refused(3);
    QByteArray data;
    const PbxImage::Access a = image_.read(u8(body, 0), wordAt(body, 1), u8(body, 3), count, data);
    return accessReply(a, data);
}

QByteArray Simulator::writeBlock(const QByteArray& body) {
    const QByteArray data = body.mid(4);
    // The data after the four header bytes must be whole words, at least one. A shorter body is
    // refused with code 0 before its data is used.
    if (body.size() < 6 || data.size() % 2 != 0) return refused(0);
    if (data.size() / 2 > (config_.extendedFraming ? 504 : 120)) return refused(3);
    return accessReply(image_.write(u8(body, 0), wordAt(body, 1), u8(body, 3), data));
}

QByteArray Simulator::systemId(const QByteArray& body) const {
    // Only units 0 and 1 exist. The payload is the identification in Latin-1, padded or cut to
    // exactly 16 bytes.
    if (body.size() != 1 || u8(body, 0) > 1) return refused(0);
    if (!unitPresent(u8(body, 0))) return refused(4);
    return ok(config_.identification.toLatin1().leftJustified(16, ' ', true));
}

bool Simulator::unitPresent(int unit) const {
    const Model m = config_.model;
    // Unit 0 answers in every model but SlaveAlone. Unit 1 answers only in MasterSlave and
    // SlaveAlone, so Small593 and Master have unit 0 alone.
    if (unit == 0) return m != Model::SlaveAlone;
    return unit == 1 && (m == Model::MasterSlave || m == Model::SlaveAlone);
}

QByteArray Simulator::station(int command, const QByteArray& body) {
    if (body.size() != 1) return refused(0);
    const int number = u8(body, 0) + 1;
    if (number > Stations) return refused(2);
    // A station is registered as its flag in memory says (a memory drawn
    // from a seed registers some), or as a test put it.
    const bool registered = registeredStations.contains(number) || isRegistered(image_, number);
    // Command 16 registers a station unless it is unreachable. Command 17 needs the station
    // registered and not stuck. Command 20 removes a station with no check. Both 17 and 20 also
    // call freeNumber on the image.
    if (command == 16) {
        if (handsets.unreachable.contains(number)) return refused(5);
        registeredStations.insert(number);
    } else {
        if (command == 17 && (!registered || handsets.stuck.contains(number))) return refused(5);
        registeredStations.remove(number);
        freeNumber(image_, number, config_.model == Model::Small593);
    }
    setRegistered(image_, number, command == 16);
    return ok();
}

QDateTime Simulator::pbxTime() const {
    if (!clockSetTo_.isValid()) return clock_.now();
    // This keeps the offset from the moment the clock was set. Set to 21:30:00 at a machine time
    // of 10:00:00, it reads 21:35:00 at 10:05:00.
    return clockSetTo_.addMSecs(clockSetAt_.msecsTo(clock_.now()));
}

void Simulator::setTime(const QDateTime& time) {
    clockSetTo_ = time;
    clockSetAt_ = clock_.now();
}

// The body holds day, month, two-digit year, an unread byte, hour, minute, second and a PM flag.
// Only a flag value of 1 means PM.
QByteArray Simulator::setClock(const QByteArray& body) {
    if (body.size() != 8) return refused(0);
    const int yy = u8(body, 2);
    const int hourByte = u8(body, 4);
    const bool pm = u8(body, 7) == 1;
    if (yy > 99 || hourByte < 1 || hourByte > 23) return refused(4);
    // 12 without the PM flag is midnight; PM hours below 12 count from noon.
    const int hour = !pm && hourByte == 12 ? 0 : pm && hourByte < 12 ? hourByte + 12 : hourByte;
    // Years 94 to 99 fall in the 1900s and 0 to 93 in the 2000s. An impossible date, such as 31
    // February, gives an invalid QDate and is refused with code 4.
    const QDate date(yy >= 94 ? 1900 + yy : 2000 + yy, u8(body, 1), u8(body, 0));
    const QTime time(hour, u8(body, 5), u8(body, 6));
    if (!date.isValid() || !time.isValid() || hour >= 24) return refused(4);
    setTime(QDateTime(date, time));
    return ok();
}

// Uses the byte layout setClock reads, with the day of the week at byte 3. Qt counts Monday as 1
// and Sunday as 7, and the modulo makes Sunday 0.
QByteArray Simulator::clockRecord() const {
    const QDateTime t = pbxTime();
    const int h = t.time().hour();
    const bool pm = h >= 12;
    const int h12 = h % 12 == 0 ? 12 : h % 12;
    // At 21:35 a twelve-hour clock sends 9 with PM 1, and a 24-hour clock sends 21 with PM 1. At
    // any hour before noon both send the twelve-hour form, so midnight is 12 with PM 0, which
    // setClock reads back as 0.
    const int hourByte = config_.twelveHourClock || !pm ? h12 : h;
    QByteArray r;
    r.append(char(t.date().day())).append(char(t.date().month())).append(char(t.date().year() % 100));
    r.append(char(t.date().dayOfWeek() % 7)).append(char(hourByte)).append(char(t.time().minute()));
    r.append(char(t.time().second())).append(char(pm ? 1 : 0));
    return r;
}

}  // namespace pbxsim
