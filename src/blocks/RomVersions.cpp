#include "RomVersions.h"

#include "CodecText.h"
#include "core/BlockDefs.h"
#include "core/Identity.h"
#include "core/Session.h"

#include <algorithm>
#include <optional>

namespace wxa::blocks {

namespace {

constexpr std::array<int, 4> NoSelector{-1, -1, -1, -1};
constexpr std::array<int, 4> SelectorMap{2, 4, 5, 3};

// The firmware line names of the pairs, small model first.
QString lineOf(char pair, bool small) { return (small ? QStringLiteral("593") : QStringLiteral("741")) + QLatin1Char(pair); }

RomRelease release(char pair, int n, bool small, int version, int country, std::array<int, 4> bySelector = NoSelector) {
    return {lineOf(pair, small) + QLatin1Char(char('A' + n - 1)), pair, n, small, version, country, bySelector};
}

std::vector<RomRelease> buildReleases() {
    std::vector<RomRelease> r;
    auto both = [&](char pair, int n, int version, int country, std::array<int, 4> bySelector = NoSelector) {
        r.push_back(release(pair, n, true, version, country, bySelector));
        r.push_back(release(pair, n, false, version, country, bySelector));
    };
    r.push_back(release('A', 1, true, 0, 0));
    r.push_back(release('A', 2, false, 0, 0));
    both('A', 3, 3, 0);
    both('A', 4, 4, 0);
    r.push_back(release('B', 1, true, 1, 1));
    r.push_back(release('B', 2, false, 1, 1));
    both('B', 3, 2, 1);
    both('B', 4, 3, 1);
    both('C', 1, 1, -1, {2, -1, 5, -1});
    both('C', 2, 1, 5);
    both('C', 3, 1, -1, {-1, 4, -1, 3});
    both('D', 1, 1, 5);
    both('D', 2, 2, -1, SelectorMap);
    both('D', 3, 3, -1, SelectorMap);
    return r;
}

int countryOf(int country, const std::array<int, 4>& bySelector, int selector, int previous) {
    if (country >= 0) return country;
    const int chosen = selector >= 0 && selector <= 3 ? bySelector[selector] : -1;
    return chosen >= 0 ? chosen : previous;
}

const RomRelease* find(char pair, int n, bool small) {
    for (const RomRelease& r : romReleases())
        if (r.pair == pair && r.release == n && r.smallLine == small) return &r;
    return nullptr;
}

}  // namespace

const std::vector<RomRelease>& romReleases() {
    static const std::vector<RomRelease> releases = buildReleases();
    return releases;
}

int pbxSystemOfToken(const QString& token) {
    if (token == QLatin1String("593")) return 1;
    if (token == QLatin1String("7741S")) return 3;
    if (token == QLatin1String("7741MS")) return 4;
    return 2;
}

QString romCodeOf(const QString& identification) { return identification.mid(5, 5); }

PbxRelease pbxReleaseOf(const QString& romCode, int countrySelector, PbxRelease previous) {
    for (const RomRelease& r : romReleases())
        if (r.code == romCode)
            return {r.version, countryOf(r.country, r.countryBySelector, countrySelector, previous.country)};
    // A later release of a line of pair A, B or D counts as the pair's newest.
    struct Newest {
        char pair;
        QChar letter;
        PbxRelease release;
        bool bySelector;
    };
    for (const Newest& n : {Newest{'A', QLatin1Char('D'), {4, 0}, false}, Newest{'B', QLatin1Char('D'), {3, 1}, false},
                            Newest{'D', QLatin1Char('C'), {3, previous.country}, true}}) {
        const QString line = romCode.left(4);
        if (romCode.size() == 5 && (line == lineOf(n.pair, true) || line == lineOf(n.pair, false)) && romCode[4] > n.letter)
            return n.bySelector ? PbxRelease{3, countryOf(-1, SelectorMap, countrySelector, previous.country)} : n.release;
    }
    return previous;
}

QString getROMNumber(int country, int version, int system) {
    struct Cell {
        char pair;
        int small, large;  // the release on each line
    };
    std::optional<Cell> cell;
    if (country == 0) {
        if (version == 0) cell = Cell{'A', 1, 2};
        else if (version == 3) cell = Cell{'A', 3, 3};
        else if (version == 4) cell = Cell{'A', 4, 4};
    } else if (country == 1) {
        if (version == 1) cell = Cell{'B', 1, 2};
        else if (version == 2) cell = Cell{'B', 3, 3};
        else if (version == 3) cell = Cell{'B', 4, 4};
    } else if (country >= 2 && country <= 5) {
        if (version == 1) cell = country == 2 ? Cell{'C', 1, 1} : country == 5 ? Cell{'D', 1, 1} : Cell{'C', 3, 3};
        else if (version == 2) cell = Cell{'D', 2, 2};
        else if (version == 3) cell = Cell{'D', 3, 3};
    }
    if (!cell) return {};
    const bool small = system <= 1;
    const RomRelease* r = find(cell->pair, small ? cell->small : cell->large, small);
    if (!r) return {};
    return country >= 2 && version == 3 ? r->code + QStringLiteral(" and above") : r->code;
}

QString getROMNumber(const core::Session& session, const core::Identity& id, bool fromPbx) {
    if (fromPbx && session.interactiveMode) return session.romVersion;
    return getROMNumber(id.country, id.version, id.system);
}

void definePseudoBlock192(core::BlockDefEntry& e) {
    e.blockNo = 192;
    e.dataSize = 2;
    e.totalItems = 1;
    e.itemDataSize = 2;
    e.subItemNo = 5;
    e.recordFormatDfn = QStringLiteral("T06T06S8S4D002D001D001");
    e.values = QVector<QString>(5);
}

int countrySelectorOf(const core::BlockDefEntry& pseudoBlock) {
    return pseudoBlock.values.size() > 1 ? int(numberOf(pseudoBlock.values[1])) : 0;
}

}  // namespace wxa::blocks
