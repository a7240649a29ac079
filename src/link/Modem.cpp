#include "Modem.h"

#include "Link.h"
#include "core/Messages.h"
#include "core/Session.h"
#include "platform/Clock.h"
#include "platform/Settings.h"
#include "platform/Text.h"

#include <algorithm>

namespace wxa::link {

namespace {

const QString Communication = QStringLiteral("Communication");
constexpr int LongestWait = 30;  // pauses the dial may ask for
// The slow standards switch the modem's error control off; from V.34 on it
// stays as the modem has it.
constexpr int LastSlowInterface = 4;

// The modem's failure words after a dial, in the order they are tested, with
// the reason each leaves. "ERROR" (a dial command the modem refused) comes
// last, so that every word the modem may say ends the wait at once.
struct FailureWord {
    const char* word;
    int reason;
};
constexpr std::array<FailureWord, 8> FailureWords{{
    {"RING", text::ModemRing},
    {"NO DIALTONE", text::ModemRing + 1},
    {"NO CARRIER", text::ModemRing + 2},
    {"NO ANSWER", text::ModemRing + 3},
    {"BUSY", text::ModemRing + 4},
    {"VOICE", text::ModemRing + 5},
    {"HAND SET IN USE", text::ModemRing + 6},
    {"ERROR", text::ModemError},
}};

}  // namespace

const std::array<ModemInterface, ModemInterfaceCount>& modemInterfaces() {
    static const std::array<ModemInterface, ModemInterfaceCount> table{{
        {"BELL 103 (300BPS)", 300, true, true},
        {"BELL 212A (1200BPS)", 1200, true, true},
        {"CCITT V.21 (300BPS)", 300, false, true},
        {"CCITT V.22 (1200BPS)", 1200, false, true},
        {"CCITT V.22bis (2400BPS)", 2400, false, true},
        {"CCITT V.34 (9600BPS)", 9600, false, false},
        {"CCITT V.34 (19200BPS) ", 19200, false, false},
        {"CCITT V.34 (38400BPS)", 38400, false, false},
        {"CCITT V.34 (57600BPS)", 57600, false, false},
        {"CCITT V.34 (115200BPS)", 115200, false, false},
    }};
    return table;
}

std::optional<PortSettings> modemPortSettings(int index) {
    if (index < 0 || index >= ModemInterfaceCount) return std::nullopt;
    return PortSettings{modemInterfaces()[static_cast<size_t>(index)].speed, 'N', 8, 1};
}

ModemSetup readModemSetup(const Settings& settings) {
    auto get = [&settings](const char* key, const char* defaultValue) {
        return settings.get(Communication, QLatin1String(key), QLatin1String(defaultValue));
    };
    ModemSetup m;
    const qint64 index = wxa::text::wholeVal(get("ModemInterface", "0"));
    m.interfaceIndex = static_cast<int>(std::clamp<qint64>(index, -1, ModemInterfaceCount));
    m.initialise = get("ModemInitialise", "");
    const QString waitTime = settings.get(Communication, QStringLiteral("ModemWaitTime"), QString::number(DefaultModemWaitTime));
    m.waitCommas = static_cast<int>(std::clamp<qint64>(wxa::text::wholeVal(waitTime), 0, LongestWait));
    m.pulse = get("ModemDialMode", "0") == QLatin1String("1");
    m.manualConnect = get("ModemManualConnect", "0") == QLatin1String("1");
    m.crOnly = get("CRAndLF", "1") == QLatin1String("0");
    return m;
}

QList<ModemCommand> initialisationList(const ModemSetup& setup) {
    constexpr LoginResult Tolerated = LoginResult::LoginModemConnected;
    const bool bell = setup.interfaceIndex == 0 || setup.interfaceIndex == 1;
    QList<ModemCommand> list{
        {0, "ATZ\r\n", LoginResult::LoginModemResetFailed, text::ModemNoReset},
        {1, "ATE0V1X0S10=30S12=50S7=50\r", Tolerated, 0},
    };
    if (setup.interfaceIndex <= LastSlowInterface) list.append({2, "AT\\N0\r", Tolerated, 0});
    list.append({3, "AT&C1\r", Tolerated, 0});
    list.append({4, setup.crOnly ? "ATS4=0\r" : "ATS4=10\r", Tolerated, 0});
    list.append({5, bell ? "ATB1\r" : "ATB0\r", LoginResult::LoginModemDialModeFailed, text::ModemNoStandard});
    if (!setup.initialise.isEmpty())
        list.append({6, setup.initialise.toLatin1() + '\r', LoginResult::LoginModemInitFailed, text::ModemInitRefused});
    return list;
}

QByteArray dialCommand(const ModemSetup& setup, const QString& number) {
    return (setup.pulse ? QByteArray("ATDP") : QByteArray("ATDT")) + number.toLatin1() + QByteArray(setup.waitCommas, ',') + '\r';
}

std::optional<DialOutcome> dialOutcome(const QByteArray& answer) {
    if (answer.contains("CONNECT") || answer.contains("Welcome")) return DialOutcome{LoginResult::LoginModemConnected};
    for (const FailureWord& f : FailureWords)
        if (answer.contains(f.word)) return DialOutcome{LoginResult::LoginModemFailed, f.reason};
    return std::nullopt;
}

bool holdsControlCharacter(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

HayesDialler::HayesDialler(Link& link) : link_(link) {}

LoginResult HayesDialler::fail(LoginResult result, int reason) {
    link_.connectStatus = link_.session().text(reason);
    return result;
}

bool HayesDialler::command(const QByteArray& text) {
    link_.transport().discardInput();
    link_.transport().write(text);
    // The command, its echo and the modem's answer cross the line within
    // the wait.
    const qint64 deadline = link_.deadlineAfter(OkLimitMs + link_.lineAllowanceMs(2 * text.size() + OkAnswerBytes));
    QByteArray answer;
    return link_.collectUntil(answer, deadline, [](const QByteArray& b) { return b.contains("OK"); });
}

LoginResult HayesDialler::dial(const QString& number) {
    core::Session& s = link_.session();
    Transport& port = link_.transport();
    if (number.isEmpty()) return fail(LoginResult::LoginModemFailed, text::ModemNoNumber);
    // The user's texts are refused before the modem hears anything.
    if (holdsControlCharacter(number)) return fail(LoginResult::LoginModemFailed, text::ModemNumberControl);
    const ModemSetup setup = readModemSetup(s.settings);
    if (holdsControlCharacter(setup.initialise)) return fail(LoginResult::LoginModemInitFailed, text::ModemInitControl);

    // The panel shows the dial from its start: the modem's hang-up, its
    // set-up and the pause before the number goes out take seconds of it.
    link_.setConnectStatus(s.text(text::Dialling) + number + QStringLiteral("...."));
    // The user's Stop ends every wait at once; the log-in then ends.
    auto stopped = [this] { return link_.stopping(); };
    // Hang up whatever call the modem still holds. Its answer is awaited, so
    // that a late "OK" is not taken for the answer to the reset.
    command("ATH0\r");
    for (const ModemCommand& c : initialisationList(setup)) {
        link_.pause(BeforeCommandMs + (c.entry == 1 || c.entry == 5 ? SlowCommandMs : 0));
        if (stopped()) return LoginResult::LoginStopped;
        const bool ok = command(c.text);
        if (stopped()) return LoginResult::LoginStopped;
        if (!ok && c.onSilence != LoginResult::LoginModemConnected) return fail(c.onSilence, c.reason);
    }

    link_.pause(BeforeDialMs);
    if (stopped()) return LoginResult::LoginStopped;
    port.discardInput();
    port.write(dialCommand(setup, number));
    if (setup.manualConnect)
        s.prompts.message(core::Msg(s.lang).information().text(text::ModemConnectByHand).title(text::ModemTitle).build());
    link_.pause(AfterDialMs);

    QByteArray answer;
    const bool ended =
        link_.collectUntil(answer, link_.deadlineAfter(ConnectLimitMs), [](const QByteArray& b) { return dialOutcome(b).has_value(); });
    if (stopped()) return LoginResult::LoginStopped;
    if (!ended) return fail(LoginResult::LoginModemFailed, text::ModemNoConnection);
    // The rest of the modem's words, which come in one burst.
    const qint64 settleLimit = link_.deadlineAfter(ResultSettleLimitMs);
    for (qint64 quiet = link_.deadlineAfter(ResultQuietMs); s.clock.monotonicUs() < std::min(quiet, settleLimit);) {
        port.waitForInput(std::min(quiet, settleLimit));
        const QByteArray more = port.readAll();
        if (!more.isEmpty()) quiet = link_.deadlineAfter(ResultQuietMs);
        answer += more;
    }
    const DialOutcome outcome = *dialOutcome(answer);
    if (outcome.result != LoginResult::LoginModemConnected) return fail(outcome.result, outcome.reason);

    // The line is up: give the PBX's port time to greet.
    if (!answer.contains("Welcome")) {
        link_.pause(AfterConnectMs);
        answer += port.readAll();
        if (!answer.contains("Password")) link_.pause(AfterConnectMs);
    }
    link_.pause(BeforeLogInMs);
    return LoginResult::LoginModemConnected;
}

void Link::hangUpModem() {
    if (!transport_.isOpen()) return;
    setConnectStatus(session_.text(text::HangingUp) + QStringLiteral("...."));
    // A key ends a dial that still runs; then the modem is told to hang up,
    // and DTR dropped hangs up a modem that heard neither.
    auto answered = [](const QByteArray& b) { return b.contains("OK") || b.contains("NO CARRIER") || b.contains("ERROR"); };
    QByteArray answer;
    transport_.write("\r");
    collectUntil(answer, deadlineAfter(HayesDialler::HangUpLimitMs), answered);
    transport_.discardInput();
    transport_.write("ATH0\r");
    answer.clear();
    collectUntil(answer, deadlineAfter(HayesDialler::HangUpLimitMs), answered);
    transport_.setModemLines(false, false);
    transport_.close();
    modemCallUp = false;
    setConnectStatus(session_.text(text::Disconnected));
}

void fitModem(Link& link) {
    link.modem.portSettings = [&link] {
        // An interface the table does not know leaves the port as it was.
        return modemPortSettings(readModemSetup(link.session().settings).interfaceIndex).value_or(link.portSettings_);
    };
    link.modem.dial = [&link](const QString& number) { return HayesDialler(link).dial(number); };
}

}  // namespace wxa::link
