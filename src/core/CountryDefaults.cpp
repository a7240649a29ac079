/*
 * Sets a session's country-dependent defaults. Each call first restores the base values, then
 * countries 0 and 1 override the time format, the day/night mode option, the door-phone count and
 * the serial settings. It then writes three settings and rebuilds the PRI line lists from the
 * site's system. lineList expands number ranges into the comma text those lists hold.
 */
#include "CountryDefaults.h"

#include "ErrorLog.h"
#include "Session.h"
#include "platform/Text.h"

#include <initializer_list>
#include <utility>

namespace wxa::core {

namespace {
// "01,02,...": every two-digit number of the ranges, ascending.
QString lineList(std::initializer_list<std::pair<int, int>> ranges) {
    QStringList numbers;
    for (const auto& [from, to] : ranges)
        for (int n = from; n <= to; ++n) numbers.append(text::format00(n));
    return numbers.join(QLatin1Char(','));
}
}  // namespace

void CountryDefaults::initialiseForCountry(Session& s) {
    try {
        // The base values are restored on every call, so switching country does not keep the
        // previous country's overrides.
        timeFormat = 1;
        dnModeOption = false;
        trunkGroupCount = 8;
        dssConsoleRows = 16;
        doorPhoneCount = 2;
        vmPortRows = 24;
        rs232Settings = QStringLiteral("9600,N,8,1");

        const int country = s.site.country;
        // The country names are texts 2922 to 2927; a country outside 0-5 leaves countryName as it
        // was.
        if (country >= 0 && country <= 5) countryName = s.lang.text(2922 + country);
        if (country == 0 || country == 1) {
            timeFormat = 2;
            dnModeOption = true;
            doorPhoneCount = 4;
            rs232Settings = QStringLiteral("9600,M,8,1");
        }

        s.settings.save(QStringLiteral("Communication"), QStringLiteral("CRAndLF"), QStringLiteral("1"));
        s.settings.save(QStringLiteral("Communication"), QStringLiteral("RS232CommSettings"), rs232Settings);
        s.settings.save(QStringLiteral("Registration"), QStringLiteral("CountryRegion"), QString::number(country));

        // Runs after the settings are saved, so a failure here leaves those settings written.
        initialisePRILineLists(s.site.system);
    } catch (...) {
        // Any exception becomes an Error, is logged and shown, then is raised again as that Error.
        const Error e = currentError(std::current_exception());
        s.log.logError(e, QStringLiteral("InitialiseForCountry"), true);
        throw e;
    }
}

void CountryDefaults::initialisePRILineLists(int siteSystem) {
    // A small site after a large one must not keep the large site's lists.
    priLineLists.fill(QString());
    // System 1 fills only configurations 13 and 15; any other system fills eight configurations.
    // The rest stay empty because of the fill above.
    if (siteSystem == 1) {
        priLineLists[13] = lineList({{1, 4}, {9, 16}});
        priLineLists[15] = lineList({{1, 8}});
        return;
    }
    priLineLists[1] = lineList({{1, 8}, {25, 54}});
    priLineLists[4] = lineList({{13, 20}, {25, 54}});
    priLineLists[5] = lineList({{1, 8}, {13, 20}, {25, 46}});
    priLineLists[8] = lineList({{21, 54}});
    priLineLists[9] = lineList({{1, 8}, {21, 50}});
    priLineLists[12] = lineList({{13, 50}});
    priLineLists[13] = lineList({{1, 8}, {13, 42}});
    priLineLists[15] = lineList({{1, 24}});
}

}  // namespace wxa::core
