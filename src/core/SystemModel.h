#pragma once

#include "CountryDefaults.h"
#include "NumberMaps.h"
#include "PhoneTables.h"

#include <QString>
#include <array>

namespace wxa::core {

class ErrorLog;

// What the system model holds for the open site: the numbering maps, the
// settings read beside them, the country defaults and the telephone-type and
// DIL tables. The session owns one; the numbering plan's rules (sysmodel's
// NumberPlan) and the country, telephone-type and DIL tables' own operations
// fill and use it.
struct SystemModel {
    explicit SystemModel(ErrorLog& log) : maps(&log) {}

    NumberMaps maps;

    // The PBX blocks of extension, floating and hunting, voice-mail and
    // phantom numbers: read before any number field of a form.
    std::array<int, 4> numPlanBlockIds{3, 4, 52, 90};
    int chargeDecimals = 0;  // decimal places of charge values (CHGFRP)
    int priConfigNo = 0;     // the PRI configuration in use (PRCCON), an index into priLineLists
    // Operator 1 day, operator 1 night, operator 2 day, operator 2 night jacks, as stored.
    std::array<QString, 4> operatorJacks;
    // The leading digits of pointers 00-15 as the open grids show them (the
    // grid builder keeps them; "" for a pointer without digits).
    std::array<QString, 16> flexFeat;

    CountryDefaults country;
    PhoneTypes phoneTypes;
    DILCodes dil;
};

}  // namespace wxa::core
