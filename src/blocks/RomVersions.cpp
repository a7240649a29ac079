/*
 * Loads the ROM version table built into the program once, turning each tab-separated line into a
 * RomRelease and raising an error that quotes any malformed line. Lookups then map a ROM code from
 * the identification text to a version and country, and map a country, version and system back to
 * the code text shown. A release's country is either fixed or picked by the country selector,
 * which countrySelectorOf reads from value 1 of pseudo block 192.
 */
#include "RomVersions.h"

#include "CodecText.h"
#include "core/BlockDefs.h"
#include "core/Identity.h"
#include "core/Session.h"
#include "platform/Error.h"

#include <QFile>
#include <QTextStream>
#include <utility>

// Q_INIT_RESOURCE cannot be used inside a namespace, so this wrapper lets loadReleases register
// the rom resource before opening it.
static void initRomResources() { Q_INIT_RESOURCE(rom); }

namespace wxa::blocks {

namespace {

// rom.tsv: "Pair, Release, Line, Code, PbxVersion, PbxCountry, ShownFor,
// Suffix, Later", tab-separated, "#" comment lines, one header line.
// PbxCountry is a number or "sel a=b ..." (selector a gives country b).
constexpr int RomColumns = 9;

[[noreturn]] void badLine(const QString& line, const QString& what) {
    throw Error(err::InvalidArgument, QStringLiteral("Bad ROM version line (%1): %2").arg(what, line));
}

// Anything that is not an integer from lo to hi inclusive, an empty cell included, raises badLine
// naming the whole line.
int wholeNumber(const QString& text, int lo, int hi, const QString& line) {
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < lo || n > hi) badLine(line, QStringLiteral("\"%1\" is no number %2 to %3").arg(text).arg(lo).arg(hi));
    return n;
}

RomRelease releaseOfLine(const QString& line) {
    const QStringList c = line.split(QLatin1Char('\t'));
    if (c.size() != RomColumns) badLine(line, QStringLiteral("%1 cells").arg(c.size()));
    RomRelease r;
    // The release cell must repeat the pair letter in either case and then give a digit 1 to 4, so
    // "b3" in pair B gives release 3.
    if (c[0].size() != 1 || c[0][0] < QLatin1Char('A') || c[0][0] > QLatin1Char('D')) badLine(line, QStringLiteral("pair"));
    r.pair = c[0][0].toLatin1();
    if (c[1].size() != 2 || c[1][0].toUpper() != c[0][0]) badLine(line, QStringLiteral("release"));
    r.release = wholeNumber(c[1].mid(1), 1, 4, line);
    if (c[2] != QLatin1String("small") && c[2] != QLatin1String("large")) badLine(line, QStringLiteral("line"));
    r.smallLine = c[2] == QLatin1String("small");
    if (c[3].size() != 5) badLine(line, QStringLiteral("code"));
    r.code = c[3];
    r.version = wholeNumber(c[4], 0, 4, line);
    // A selector left at -1 has no country of its own, so countryOf falls back to the previous
    // country.
    r.countryBySelector = {-1, -1, -1, -1};
    if (c[5].startsWith(QLatin1String("sel "))) {
        r.country = -1;
        // "sel 0=1 2=4" sets selector 0 to country 1 and selector 2 to country 4, while selectors
        // 1 and 3 stay -1; a repeated selector takes its last entry.
        for (const QString& pair : c[5].mid(4).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QStringList ab = pair.split(QLatin1Char('='));
            if (ab.size() != 2) badLine(line, QStringLiteral("selector"));
            r.countryBySelector[size_t(wholeNumber(ab[0], 0, 3, line))] = wholeNumber(ab[1], 0, 5, line);
        }
    } else {
        r.country = wholeNumber(c[5], 0, 5, line);
    }
    // An empty cell leaves shownFor empty, so getROMNumber never returns this release.
    for (const QString& country : c[6].split(QLatin1Char(','), Qt::SkipEmptyParts)) r.shownFor << wholeNumber(country, 0, 5, line);
    r.suffix = c[7];
    r.later = c[8] == QLatin1String("1");
    return r;
}

std::vector<RomRelease> loadReleases() {
    initRomResources();
    QFile f(QStringLiteral(":/wxa/rom.tsv"));
    if (!f.open(QIODevice::ReadOnly)) throw Error(err::FileNotFound, QStringLiteral("The ROM version table is missing"));
    std::vector<RomRelease> releases;
    QTextStream in(&f);
    bool header = true;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        // std::exchange yields true only for the first line that is neither blank nor a comment,
        // which is the header and is skipped.
        if (std::exchange(header, false)) continue;
        releases.push_back(releaseOfLine(line));
    }
    return releases;
}

QString lineOf(const QString& code) { return code.left(4); }

int countryOf(const RomRelease& r, int selector, int previous) {
    if (r.country >= 0) return r.country;
    // A selector outside 0 to 3 chooses nothing and keeps the previous country.
    const int chosen = selector >= 0 && selector <= 3 ? r.countryBySelector[size_t(selector)] : -1;
    return chosen >= 0 ? chosen : previous;
}

}  // namespace

const std::vector<RomRelease>& romReleases() {
    // The table is loaded on the first call only; if loading throws, the next call tries again.
    static const std::vector<RomRelease> releases = loadReleases();
    return releases;
}

int pbxSystemOfToken(const QString& token) {
    if (token == QLatin1String("593")) return 1;
    if (token == QLatin1String("7741S")) return 3;
    if (token == QLatin1String("7741MS")) return 4;
    return 2;
}

// A text shorter than ten characters gives a shorter code, which no table entry matches exactly.
QString romCodeOf(const QString& identification) { return identification.mid(5, 5); }

PbxRelease pbxReleaseOf(const QString& romCode, int countrySelector, PbxRelease previous) {
    for (const RomRelease& r : romReleases())
        if (r.code == romCode) return {r.version, countryOf(r, countrySelector, previous.country)};
    // Without an exact match, the first later-marked release on the same four-character line whose
    // letter comes before the code's letter wins, so "741DF" counts as "741DC".
    if (romCode.size() == 5)
        for (const RomRelease& r : romReleases())
            if (r.later && lineOf(r.code) == lineOf(romCode) && romCode[4] > r.code[4])
                return {r.version, countryOf(r, countrySelector, previous.country)};
    return previous;
}

QString getROMNumber(int country, int version, int system) {
    // When several releases match, table order decides which one is returned.
    const bool small = system <= 1;
    for (const RomRelease& r : romReleases())
        if (r.smallLine == small && r.version == version && r.shownFor.contains(country))
            return r.suffix.isEmpty() ? r.code : r.code + QLatin1Char(' ') + r.suffix;
    return {};
}

QString getROMNumber(const core::Session& session, const core::Identity& id, bool fromPbx) {
    // In Interactive mode the code the PBX reported is shown as it stands, without a table lookup.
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
    // Five empty values, one per sub-item, to receive what the log-in reads.
    e.values = QVector<QString>(5);
}

int countrySelectorOf(const core::BlockDefEntry& pseudoBlock) {
    // With fewer than two values the selector is 0.
    return pseudoBlock.values.size() > 1 ? int(numberOf(pseudoBlock.values[1])) : 0;
}

}  // namespace wxa::blocks
