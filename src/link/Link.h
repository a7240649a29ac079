#pragma once

#include "Frames.h"
#include "Login.h"
#include "ReplyReader.h"
#include "Transport.h"
#include "blocks/BlockTransport.h"
#include "platform/Prompts.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace wxa::core {
class Session;
}

namespace wxa::link {

// Language texts of the link.
namespace text {
inline constexpr int PleaseWait = 2527;
inline constexpr int Disconnected = 2555;
inline constexpr int NotResponding = 2633;     // title of every link error; text of a lost link
inline constexpr int RefusedCode0 = 2678;      // to 2683 for the codes 0 to 5
inline constexpr int ReplyIncomplete = 2684;
inline constexpr int ForceTermination = 2685;
inline constexpr int PortableStations = 1844;
inline constexpr int LoggingOff = 2703;
inline constexpr int CountryMismatch = 2908;   // 2909 follows, title 2910
inline constexpr int CountryMismatch2 = 2909;
inline constexpr int CountryMismatchTitle = 2910;
inline constexpr int RefusedOtherCode = 3980;  // followed by the code
inline constexpr int ReplyDamaged = 3981;
inline constexpr int PbxUnknown = 3982;        // 3983 follows, title 3984
inline constexpr int PbxUnknown2 = 3983;
inline constexpr int PbxUnknownTitle = 3984;
inline constexpr int CommandUnanswered = 3985;  // the command after a block write
inline constexpr int Dialling = 3723;           // followed by the number
inline constexpr int HangingUp = 3724;
inline constexpr int LogInStopped = 3725;
}  // namespace text

// The communication error log, beside the error log in the data folder.
inline const QString CommErrFile = QStringLiteral("CommErrFile.Log");

// A message's text on one line, as the communication log and the
// connection panel's status give it: its line breaks become blanks.
QString oneLine(const QString& text);

// The fixed pauses of the log-in and log-off, in milliseconds, that give the
// PBX and a modem time to settle. The reply limits are not among them.
struct LinkPauses {
    int portReset = 2000;
    int afterOpen = 1500;
    int afterBanner = 1000;
    int beforeBinary = 200;
    int afterEndSession = 200;
    int beforeClose = 400;
    int modemHangUp = 2000;
};

// The link to the PBX: the frame protocol, chunked block transfer, the PBX's
// commands, log-in and log-off and system detection, over one transport.
// One object for the program's run; it holds the link state that the log-in
// sets and every exchange reads. The block transfers go through it.
class Link final : public blocks::BlockTransport {
public:
    Link(core::Session& session, Transport& transport);

    core::Session& session() const { return session_; }
    Transport& transport() const { return transport_; }

    // Link state.
    Framing framing;
    bool modemLink = false;
    bool psCommandActive = false;  // a register or terminate command is running
    QString lineEnd = QStringLiteral("\r\n");
    QString connectStatus;
    // Told each step of a log-in and of the hang-up after a failed dial, for
    // the connection panel to show.
    std::function<void(const QString& status)> onConnectStatus;
    void setConnectStatus(const QString& status);
    // The user's Stop while a log-in runs: the wait running now ends, and
    // the log-in with LoginStopped. No effect at any other time.
    void stopLogIn();
    bool stopping() const { return stopRequested_; }
    // The modem's call is up: the dial of the last log-in connected.
    bool modemCallUp = false;
    // After a dial that did not connect: the modem hung up ("ATH0", DTR
    // dropped) and the port closed, without the log-off's goodbye to a PBX
    // that was never reached.
    void hangUpModem();
    // Why the port of the last log-in could not be opened: its device and
    // the system's words; empty when it opened or was never tried.
    QString portFailure;
    Transport::DeviceRefusal portRefusal = Transport::DeviceRefusal::None;
    QString systemToken;  // "", "417", "593", "7741M", "7741S", "7741MS"
    bool pbxIdentified = false;  // system detection knew the PBX's version and country
    // What this PBX's replies carry beyond the common layout, learnt from
    // the identification replies of each log-in.
    ReplyHabits replyHabits;
    LinkPauses pauses;

    // The main window's part of a forced drop to off line: close every form
    // without asking, Batch mode, the OFF LINE caption, the whole-site items
    // disabled, the overview refreshed, and then the link's message, if any,
    // so that the user reads it with the program already off line. Without
    // it the link shows the message itself.
    std::function<void(const std::optional<Message>& message)> onForcedOffLine;
    // The modem's part of a log-in on a modem link; without it such a log-in
    // answers LoginModemFailed.
    struct ModemDialler {
        std::function<PortSettings()> portSettings;              // of the chosen modem interface
        std::function<LoginResult(const QString& number)> dial;  // LoginModemConnected or the failure
    } modem;

    // The time limit of a reply: 10 s, 20 s on a modem link, 300 s while a
    // portable-station command runs. Every wait adds the line time of what it
    // waits for (lineAllowanceMs).
    int replyLimitMs() const;
    // The limits were made for 9600 baud and more, where a frame and its
    // reply take little of them. Below that speed a wait gets the line time
    // of the bytes it sends and the longest answer it awaits on top, at the
    // speed and character size of the port's last open; nothing from 9600 on.
    static constexpr qint32 FullLimitSpeed = 9600;
    int lineAllowanceMs(qint64 bytes) const;

    // Block read and write frames. dbRead hands back exactly 2 x count bytes;
    // every failure is reported before false is returned. A value too large
    // for its frame field raises the overflow error (logged as "DBRead",
    // "DBWrite").
    bool dbRead(int block, int row, int offset, int count, QByteArray& payload);
    bool dbWrite(int block, int row, int offset, const QByteArray& data);

    // Shows the error, writes its line to the communication log and, for a
    // missing reply while on line, drops the link first. A missing reply while
    // off line is not reported.
    void reportCommError(const CommError& error, int block);
    // Writes the line of a link error the user is shown to the
    // communication log (its line breaks become blanks).
    void logCommError(const QString& text, int block);
    // The link is lost: off line, and the main window's part, which shows
    // the message after it.
    void forceOffLine(const std::optional<Message>& message = std::nullopt);

    // Commands. A failure of sendCommand and sendParamCommand is reported.
    // The portable-station commands (which wait up to 300 s for the handset)
    // and the clearing of their data fail quietly, with a line in the
    // communication log, for the window that sent them to tell: the link
    // stays up unless the line is gone (the request before also got no
    // reply). terminatePS offers the forced termination when it failed. The
    // commands that follow a block write (10, 18, 19) report every failure,
    // and keep the link when only the command went unanswered.
    bool sendCommand(int code);
    bool sendParamCommand(int code, int parameter);
    bool registerPS(int station);
    bool terminatePS(int station);
    bool forceTerminatePS(int station);
    bool sendCommand10() override;
    bool sendCommand18() override;
    bool sendCommand19() override;
    bool clearPSData();

    // The PBX clock: the eight-byte clock record that get clock (command 3)
    // answers and set clock (command 2) sends. Every failure is reported.
    bool getClockRecord(QByteArray& record);
    bool setClockRecord(const QByteArray& record);

    // The 16-character identification text of a unit (0 master, 1 slave).
    // A unit that is not there makes the PBX refuse, which is not reported;
    // any other failure is.
    enum class UnitAnswer { Answered, Absent, Failed };
    UnitAnswer systemId(int unit, QString& identification);
    bool getSystemID(int unit, QString& identification) { return systemId(unit, identification) == UnitAnswer::Answered; }
    // Reads the identification of a unit into value 0 of a block entry.
    bool readSystemIDBlock(int blockArrayId, int unit) override;

    // A whole block by its BlockArrayID, in as few frames as the framing
    // allows; a master-plus-slave block in two halves, master first.
    // getBlockDATA leaves the image untouched on failure. setBlockDATA takes
    // exactly the block's bytes and refuses while the PBX is not identified.
    bool getBlockDATA(int blockArrayId, QByteArray& image) override;
    bool setBlockDATA(int blockArrayId, const QByteArray& image) override;
    int maxFrameSize() const override { return framing.maxFrameSize; }
    bool isModemLink() const override { return modemLink; }
    bool extendedFraming() const override { return framing.extFraming; }
    // A start bit, the data bits, the parity bit and the stop bits at the
    // speed of the port's last open.
    double byteTime() const override;

    // Log-in: port reset, open, optional dialling and the text dialogue, with
    // one retry when the PBX does not answer.
    LoginResult loginMorvalex(const QString& password, const QString& dialNumber);
    LoginResult loginDialogue(const QString& lineEnd, const QString& password);
    // Probes the large model's units when the banner named no model; a unit
    // that does not answer is not there. False when neither probe got an
    // answer of any kind (the PBX was not heard).
    bool identifyMasterSlave();
    // Log-off: end of session and "BYE" (only after a log-in that answered
    // the PBX's greeting), modem hang-up, port closed. Raises an error when
    // the port fails.
    bool logOff();
    bool endSession();

    // System detection after the log-in: the PBX's system, version and
    // country into the session, and the ROM version code it reported.
    void getDBType();
    // Tells the user that the PBX could not be identified, so nothing is
    // read from it by a form or written to it.
    void tellIdentity();

private:
    // The modem dials with the link's waits, on the port of its last open.
    friend class HayesDialler;
    friend void fitModem(Link& link);

    // Sends a frame (input discarded first) and collects its reply within
    // the time limit, read by the common layout and the habits this PBX
    // keeps (while a log-in learns them, it learns from this reply).
    CheckedReply exchange(quint8 command, const QByteArray& body, int payloadBytes, int limitMs);
    CheckedReply exchangeParam(quint8 command, int parameter);
    // A portable-station command, with its parameter or none; see above.
    bool stationCommand(quint8 code, std::optional<int> station);
    bool commandAfterWrite(quint8 code);
    Message commMessage(const CommError& error) const;
    bool reported(const CheckedReply& reply, int block);
    bool send(const QByteArray& bytes);
    // Drops what is still coming on the line after a reply that was not
    // whole, late or an error of unknown length: until the line has been
    // quiet for a while, so that no rest of it is taken for the next reply.
    void settleLine();
    // The end of a log-in's learning: the habits that are off are logged.
    void finishLearning();
    void sendText(const QString& line);
    qint64 deadlineAfter(int ms) const;
    // The deadline of a text answer of the log-in to a line just sent.
    qint64 textDeadline(const QString& sent, qint64 answerBytes) const;
    // Collects input into buffer until done() holds or the deadline passes;
    // true when it holds.
    bool collectUntil(QByteArray& buffer, qint64 deadlineUs, const std::function<bool(const QByteArray&)>& done);
    void pause(int ms);
    void resetLine();
    PortStatus reopen();
    LoginResult openAndLogIn(const QString& password, const QString& dialNumber);
    bool readPseudoBlock(int& countrySelector);

    core::Session& session_;
    Transport& transport_;
    bool lineUnsettled_ = false;
    int unsettledBytes_ = 0;  // the longest rest of the reply that may still come
    // The last log-in got past the password: the PBX holds a programming
    // session, which the end-session frame ends. Before that the PBX awaits
    // its access code and would count the frame as a wrong one.
    bool pastPassword_ = false;
    // The last log-in answered the PBX's greeting with the password. Before
    // that a PBX that greets late still awaits its access code, and takes
    // any line it is sent for one.
    bool pastGreeting_ = false;
    bool stopRequested_ = false;
    bool loggingIn_ = false;
    bool unanswered_ = false;  // the last request got not one byte back
    int portNumber_ = 0;  // the port and settings of the last open
    PortSettings portSettings_;
};

// The user's log-off with the busy pointer: false, with the error logged and
// shown, when it failed.
bool initiateLogOff(core::Session& session, Link& link);

}  // namespace wxa::link
