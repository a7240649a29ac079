#pragma once

#include <QList>
#include <QString>
#include <array>
#include <vector>

namespace wxa::core {
class Session;
struct BlockDefEntry;
struct Identity;
}

namespace wxa::blocks {

// The ROM version codes of the PBX's identification text: five characters,
// a four-character firmware line and a release letter. The lines come in
// four pairs (A to D), each with a line for the small model and one for the
// large model; within a pair one letter means one software level. The table
// is data/rom.tsv, built into the program.
struct RomRelease {
    QString code;    // "741DC"
    char pair;       // 'A' to 'D'
    int release;     // 1..4 within the pair, in letter order
    bool smallLine;  // the small model's line (system 1)
    int version;
    int country;     // the country, or -1: chosen by the country selector
    std::array<int, 4> countryBySelector;  // selector 0..3 -> country; -1 keeps the country
    QList<int> shownFor;  // the countries whose version shows this code
    QString suffix;       // shown after the code and a blank ("and above")
    bool later;           // a later letter of this line counts as this release
};

// The 24 recognised codes. A table that cannot be read raises the error
// naming its line.
const std::vector<RomRelease>& romReleases();

// The system model of the log-in's model token (compared exactly): "593"
// small, "7741S" slave alone, "7741MS" master plus slave, anything else the
// large master.
int pbxSystemOfToken(const QString& token);

// The ROM version code in the identification text (characters 6 to 10).
QString romCodeOf(const QString& identification);

struct PbxRelease {
    int version = 0;
    int country = 0;
    // A version and country the program has tables for.
    bool known() const { return version >= 0 && version <= 4 && country >= 0 && country <= 5; }
    friend bool operator==(const PbxRelease&, const PbxRelease&) = default;
};

// The version and country a ROM code stands for, with the country selector
// of the identification pseudo block. A code not in the table whose line
// has a release marked for later letters (pairs A, B and D) and whose letter
// comes after that release's counts as that release; any other code keeps
// what the previous connection found.
PbxRelease pbxReleaseOf(const QString& romCode, int countrySelector, PbxRelease previous);
// The previous value that leaves what the code does not tell unknown.
inline constexpr PbxRelease UnknownRelease{-1, -1};

// The ROM version text of a country, version and system (the small model's
// line for system 1, the large one's from 2); version 3 of countries 2 to 5
// reads "... and above". Empty for a pair no PBX has.
QString getROMNumber(int country, int version, int system);
// The same for display: with fromPbx in Interactive mode the code the
// connected PBX reported.
QString getROMNumber(const core::Session& session, const core::Identity& id, bool fromPbx);

// The identification pseudo block (BlockArrayID 192) that the log-in reads
// before the block table of the PBX is loaded: one item of two words, five
// values; value 1 is the country selector. The fields the definition does
// not name keep their contents.
void definePseudoBlock192(core::BlockDefEntry& entry);
int countrySelectorOf(const core::BlockDefEntry& pseudoBlock);

}  // namespace wxa::blocks
