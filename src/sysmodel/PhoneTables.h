#pragma once

namespace wxa::sysmodel {

// The telephone-type tables (type code, display label, list row). Not built
// yet: a rebuild only counts itself.
class PhoneTypes {
public:
    void initialisePhoneTypes() { ++rebuilds; }

    int rebuilds = 0;
};

// The DIL ring-mode texts and the tables between stored DIL codes and their
// labels. Not built yet: a rebuild only counts itself.
class DILCodes {
public:
    void initialiseDILCollection() { ++rebuilds; }

    int rebuilds = 0;
};

}  // namespace wxa::sysmodel
