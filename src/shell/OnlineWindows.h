#pragma once

#include <functional>

namespace wxa::shell {

// The on-line windows the main window's commands open, each modally: the
// PBX clock, and the registration and data clear of portable stations. The
// commands make their own checks first (on line, no other window open, the
// PBX's answer); a window not given here makes its command say that it is
// not available.
struct OnlineWindows {
    std::function<void()> timeDate;
    // Opened with the current form tag "PSRegis", which it takes as its own.
    std::function<void()> psRegistration;
    std::function<void()> psDataClear;
};

}  // namespace wxa::shell
