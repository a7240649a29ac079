#include "FlexNumSets.h"

namespace wxa::core {

namespace {

// The sites a rule applies to: a country bit mask (bit c for country c) and
// the lowest software version.
constexpr unsigned AllCountries = 0b111111;
constexpr unsigned Countries01 = 0b000011;
constexpr unsigned Countries2To5 = 0b111100;
constexpr unsigned Countries3To5 = 0b111000;

enum SetBits : unsigned { TwoDigit = 1u << FlexSetTwoDigit, DigitsOnly = 1u << FlexSetDigitsOnly, Locked = 1u << FlexSetLocked };

struct RowRule {
    unsigned countries;
    int fromVersion;
    int first, last;  // rows, both included
    unsigned sets;    // SetBits
};

// In the order the rows are added; a row is in a set when any rule puts it there.
constexpr RowRule Rules[] = {
    {AllCountries, 0, 1, 16, TwoDigit | DigitsOnly},  // the sixteen pointers 00 to 15
    {Countries01, 0, 41, 41, Locked},
    {Countries01, 0, 44, 44, Locked},
    {Countries01, 0, 46, 46, Locked},
    {Countries01, 0, 61, 69, Locked},
    {Countries01, 3, 86, 86, DigitsOnly},
    {Countries01, 3, 87, 102, TwoDigit | DigitsOnly},
    {Countries2To5, 0, 61, 68, Locked},
    {Countries3To5, 0, 38, 38, Locked},
};

// The preset row count by version 0 to 4: country 0, country 1, countries 2 to 5.
constexpr int PresetCounts[3][5] = {
    {78, 78, 78, 102, 78},
    {77, 77, 85, 102, 77},
    {80, 80, 85, 85, 85},
};

}  // namespace

void FlexNumSets::initialiseFlexNumCollections(int siteCountry, int siteVersion) {
    for (RowSet& set : sets_) set.clear();
    const unsigned country = siteCountry >= 0 && siteCountry < 6 ? 1u << siteCountry : 0u;
    for (const RowRule& r : Rules) {
        if (!(r.countries & country) || siteVersion < r.fromVersion) continue;
        for (int row = r.first; row <= r.last; ++row) {
            const QString key = QString::number(row);
            for (int kind = FlexSetTwoDigit; kind <= FlexSetLocked; ++kind)
                if (r.sets & (1u << kind)) sets_[static_cast<size_t>(kind)].add(key, key);
        }
    }
    const int group = siteCountry <= 1 ? qMax(siteCountry, 0) : 2;
    flexNumCount = siteVersion >= 0 && siteVersion < 5 ? PresetCounts[group][siteVersion] : 0;
}

bool FlexNumSets::inFlexNumCollection(int kind, qint64 row) const {
    if (kind < FlexSetTwoDigit || kind > FlexSetLocked) return false;
    return sets_[static_cast<size_t>(kind)].contains(QString::number(row));
}

}  // namespace wxa::core
