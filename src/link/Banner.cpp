/*
 * Reads a login banner into a BannerReading. Without "Welcome" the default reading comes back;
 * otherwise "Ver 3.0" picks the framing, and the first of "EIA", "Another" or "Password" found
 * sets the result.
 */
#include "Login.h"

namespace wxa::link {

BannerReading readBanner(const QString& banner, bool modemLink) {
    BannerReading r;
    auto has = [&banner](const char* word) { return banner.contains(QLatin1String(word)); };
    if (!has("Welcome")) return r;
    r.framing = has("Ver 3.0") ? Framing::extended(modemLink) : Framing::normal();
    if (has("EIA")) {
        r.result = LoginResult::LoginOK;
        if (has("417")) r.systemToken = QStringLiteral("417");
        // If both tokens appear, "593" wins because it is checked last.
        if (has("593")) r.systemToken = QStringLiteral("593");
    } else if (has("Another")) {
        r.result = LoginResult::LoginAnotherSession;
    } else if (has("Password")) {
        r.result = LoginResult::LoginBadPassword;
    } else {
        r.result = LoginResult::LoginUnknownBanner;
    }
    return r;
}

}  // namespace wxa::link
