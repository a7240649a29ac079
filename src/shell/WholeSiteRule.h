#pragma once

#include <QString>

namespace wxa::core {
class Session;
}

namespace wxa::shell {

// A site counts as having a file once it was saved to or opened from one:
// the "General"/"CurrentSiteName" setting then names neither nothing nor the
// working copy.
bool siteHasFile(const QString& currentSiteName);
// Whether the open site has a site file, by the name the session's settings hold.
bool siteHasFile(const core::Session& session);

// Whether "System Data Load (PC --> KELB)" may run: on line, in Batch mode,
// with a site database open that has a site file. The file is the dealer's
// copy of what the PBX is given: a new site, or one just read from the PBX,
// is saved first. With no site open there is nothing to write, whatever
// site the settings last named. Every place that enables the item asks
// this.
bool writeAllAllowed(const core::Session& session);

}  // namespace wxa::shell
