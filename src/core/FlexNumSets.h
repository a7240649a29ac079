#pragma once

namespace wxa::core {

// The row sets of the flexible-numbering table (which rows take two digits,
// digits only, or are locked) for the site's country and version. Not built
// yet: a rebuild only counts itself.
class FlexNumSets {
public:
    void initialiseFlexNumCollections(int siteCountry, int siteVersion) { ++rebuilds; }

    int rebuilds = 0;
};

}  // namespace wxa::core
