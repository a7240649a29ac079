#pragma once

namespace wxa::core {
class Session;
}

namespace wxa::shell {

// Whether "System Data Load (PC --> KELB)" may run: on line, in Batch mode,
// with a site database open. A site just read from the PBX has no file yet
// and is written back all the same; with no site open there is nothing to
// write, whatever site the settings last named. Every place that enables
// the item asks this.
bool writeAllAllowed(const core::Session& session);

}  // namespace wxa::shell
