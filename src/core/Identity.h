#pragma once

namespace wxa::core {

// A country (0 to 5), system model (1 small 593, 2 large master, 3 large
// slave only, 4 large master plus slave) and software version (0 to 4): the
// three codes that select metadata rows through the filter columns
// Country0-5, System1-4 and Version0-4.
struct Identity {
    int country = 0;
    int system = 1;
    int version = 0;

    friend bool operator==(const Identity&, const Identity&) = default;
};

}  // namespace wxa::core
