#pragma once

#include <QString>
#include <array>

namespace wxa::core {

class Session;

// The settings that follow from the site's country (and, for the PRI line
// lists, from its system size).
class CountryDefaults {
public:
    QString countryName;      // the country's display name (banner, About)
    int timeFormat = 1;       // 1: 24-hour "hh:mm"; 2: 12-hour with AM/PM
    bool dnModeOption = false;// day/night service has an Automatic/Manual mode
    int doorPhoneCount = 2;
    int trunkGroupCount = 8;
    int dssConsoleRows = 16;
    int vmPortRows = 24;
    QString rs232Settings = QStringLiteral("9600,N,8,1");
    // The CO/PRI lines each PRI configuration (0-15) provides, as a comma
    // list of two-digit line numbers; "" for a configuration without lines.
    std::array<QString, 16> priLineLists;

    // Sets the defaults of session.site.country, writes the three country
    // settings and fills the PRI line lists for session.site.system. A
    // failure is logged and shown under "InitialiseForCountry" and raised.
    void initialiseForCountry(Session& session);

    // Fills the PRI line lists of a site of this system; entries a system
    // does not use are empty.
    void initialisePRILineLists(int siteSystem);

    // The hardware step of the progress window's job list: nothing to do.
    static bool hardwareStep() { return true; }
};

}  // namespace wxa::core
