#pragma once

namespace wxa::keys {

// The catalogue of flexible-key functions: names, descriptions and display
// order of the function codes. Not built yet: a rebuild only counts itself.
class FlexButtons {
public:
    void initialiseFlexButtons() { ++rebuilds; }

    int rebuilds = 0;
};

}  // namespace wxa::keys
