#pragma once

#include "Login.h"
#include "ModemInterfaces.h"
#include "Transport.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace wxa {
class Settings;
}

namespace wxa::link {

class Link;

// Language texts of the modem.
namespace text {
inline constexpr int ModemNoNumber = 2690;
inline constexpr int ModemNoReset = 2691;       // no "OK" to ATZ
inline constexpr int ModemNoStandard = 2692;    // no "OK" to ATB
inline constexpr int ModemInitRefused = 2693;   // no "OK" to the user's own string
inline constexpr int ModemConnectByHand = 2694;
inline constexpr int ModemTitle = 2695;
inline constexpr int ModemRing = 2696;          // to 2702, the failure words in their order
inline constexpr int ModemNoConnection = 3903;  // nothing within the dial's time limit
inline constexpr int ModemError = 3904;         // the modem refused the dial command
inline constexpr int ModemInitControl = 3905;   // a line break in the user's own string
inline constexpr int ModemNumberControl = 3906; // a line break in the number
}  // namespace text

// The modem settings of the "Communication" section as a dial uses them.
struct ModemSetup {
    int interfaceIndex = 0;      // "ModemInterface"
    QString initialise;          // "ModemInitialise": the user's own AT string
    int waitCommas = DefaultModemWaitTime;  // "ModemWaitTime": pauses after the number, 0 to 30
    bool pulse = false;          // "ModemDialMode" "1"
    bool manualConnect = false;  // "ModemManualConnect" "1"
    bool crOnly = false;         // "CRAndLF" "0": the text phase ends lines with CR
};
ModemSetup readModemSetup(const Settings& settings);

// One command of the initialisation and the result when the modem does not
// answer it with "OK" (LoginModemConnected: tolerated, go on).
struct ModemCommand {
    int entry;
    QByteArray text;
    LoginResult onSilence;
    int reason;  // language text of that failure
};
// The initialisation list in the order it is sent: reset, result format,
// error control (slow standards only), DCD, line feed, line standard and the
// user's own string when there is one.
QList<ModemCommand> initialisationList(const ModemSetup& setup);
// "ATDT" (tone) or "ATDP" (pulse), the number, one comma per pause, CR.
QByteArray dialCommand(const ModemSetup& setup, const QString& number);

// What the modem's answer to the dial says: the connection (LoginModemConnected),
// a failure (LoginModemFailed with its reason) or nothing yet. The words are
// tested in a fixed order, so an answer holding "BUSY" and "NO CARRIER" is
// "NO CARRIER".
struct DialOutcome {
    LoginResult result;
    int reason = 0;
};
std::optional<DialOutcome> dialOutcome(const QByteArray& answer);

// A text the user typed for the modem goes to it as data: a line break or
// another control character in it would end the command early and start one
// of the user's making.
bool holdsControlCharacter(const QString& text);

// Dials the PBX through a Hayes modem on the link's port: hang-up,
// initialisation, the dial and the wait for the connection. Its result is
// LoginModemConnected or the failure, with the reason in the link's
// connection status, or LoginStopped when the user stopped it.
class HayesDialler {
public:
    explicit HayesDialler(Link& link);

    // The pauses and time limits, in milliseconds.
    static constexpr int BeforeCommandMs = 50;
    static constexpr int SlowCommandMs = 100;  // more before the result format and the line standard
    static constexpr int OkLimitMs = 5000;
    static constexpr int BeforeDialMs = 3500;
    static constexpr int AfterDialMs = 2000;
    static constexpr int ConnectLimitMs = 50000;
    static constexpr int AfterConnectMs = 2000;  // twice while no greeting of the PBX came
    static constexpr int BeforeLogInMs = 3000;
    // Words that come together are read together: the answer is taken once
    // the line has been quiet this long (a second at most).
    static constexpr int ResultQuietMs = 200;
    static constexpr int ResultSettleLimitMs = 1000;
    // Each answer of the hang-up after a dial that did not connect.
    static constexpr int HangUpLimitMs = 1000;

    LoginResult dial(const QString& number);

private:
    LoginResult fail(LoginResult result, int reason);
    // Sends a command and waits for the modem's "OK"; false without it.
    bool command(const QByteArray& text);

    Link& link_;
};

// Fills the link's modem hook: the port settings of the chosen interface and
// the dial.
void fitModem(Link& link);

}  // namespace wxa::link
