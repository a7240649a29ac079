#pragma once

// The clock tests' rig: logged in to a simulated PBX whose clock codes its
// hours as the market does.

#include "LinkRig.h"

#include <memory>

namespace wxa::test {

// The site's time format (CountryDefaults::timeFormat).
inline constexpr int TwelveHour = 2;
inline constexpr int TwentyFourHour = 1;

inline std::unique_ptr<LinkRig> market(int timeFormat, bool extended = true) {
    auto rig = std::make_unique<LinkRig>(pbxConfig(pbxsim::Model::Master, extended));
    rig->pbx.config().twelveHourClock = timeFormat == TwelveHour;
    rig->session->sysModel.country.timeFormat = timeFormat;
    if (rig->logIn() != link::LoginResult::LoginOK) qFatal("the simulated PBX refused the log-in");
    return rig;
}

}  // namespace wxa::test
