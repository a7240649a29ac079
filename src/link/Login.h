#pragma once

#include "Frames.h"

#include <QString>

namespace wxa::link {

// How a log-in ended.
enum class LoginResult {
    LoginOK = 0,
    LoginPortInUse = 1,
    LoginBadSettings = 2,
    LoginAnotherSession = 3,
    LoginBadPassword = 4,
    LoginBadPort = 5,
    LoginNoReply = 6,
    LoginStopped = 7,  // the user stopped it
    LoginModemFailed = 8,
    LoginError = 9,
    LoginModemConnected = 30,
    LoginNoProgramMode = 50,
    LoginModemResetFailed = 60,
    LoginModemDialModeFailed = 61,
    LoginModemInitFailed = 62,
    LoginUnknownBanner = 99,
};

// What the log-in banner says (case-sensitive substrings): without "Welcome"
// nothing was heard; "EIA" is a log-in, its framing from "Ver 3.0" and its
// model from "417" or "593" ("593" wins); otherwise "Another" session, a wrong
// "Password" or a banner not understood.
struct BannerReading {
    LoginResult result = LoginResult::LoginNoReply;  // LoginOK for "EIA"
    Framing framing;
    QString systemToken;
};
BannerReading readBanner(const QString& banner, bool modemLink);

// The greeting must reach this many bytes, and with the answer to the
// password this many in all, each within the text time limit.
inline constexpr int GreetingBytes = 60;
inline constexpr int BannerBytes = 80;
inline constexpr int TextLimitMs = 3000;
inline constexpr int ByeLimitMs = 2000;
// The answer "OK" to "PRG" and "BYE", between its line ends.
inline constexpr int OkAnswerBytes = 6;

}  // namespace wxa::link
