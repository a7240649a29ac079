#pragma once

#include "Transport.h"

#include <array>
#include <optional>

namespace wxa::link {

// The modem interfaces of the panel's list, by their index in the settings:
// the port speed, the line standard (Bell or CCITT) and whether error
// control is switched off ("AT\N0", only the slow standards have it).
struct ModemInterface {
    const char* label;
    qint32 speed;
    bool bell;
    bool errorControlOff;
};
inline constexpr int ModemInterfaceCount = 10;
const std::array<ModemInterface, ModemInterfaceCount>& modemInterfaces();
// The port settings of interface index, eight data bits, no parity, one
// stop bit; nothing for an index outside the table.
std::optional<PortSettings> modemPortSettings(int index);

// The pauses after the number while none is stored; the panel shows the
// number the dial will use.
inline constexpr int DefaultModemWaitTime = 5;

}  // namespace wxa::link
