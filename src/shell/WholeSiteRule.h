#pragma once

namespace wxa::core {
class Session;
}

namespace wxa::shell {

// Whether the open site has been saved to a site file: the settings name one
// (not the working copy).
bool siteHasFile(const core::Session& session);

// Whether "System Data Load (PC --> KELB)" may run: on line, in Batch mode,
// with a site database open that has a site file. The file is the dealer's
// copy of what the PBX is given: a new site, or one just read from the PBX,
// is saved first. With no site open there is nothing to write, whatever
// site the settings last named. Every place that enables the item asks
// this.
bool writeAllAllowed(const core::Session& session);

}  // namespace wxa::shell
