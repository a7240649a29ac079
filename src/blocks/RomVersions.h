#pragma once

#include "core/Identity.h"
#include "core/Session.h"

#include <QString>

namespace wxa::blocks {

// The ROM version text of a country, version and system for display; with
// fromPbx in Interactive mode the code read from the connected PBX. The
// table of ROM version codes comes with the block codec; until then there
// is no code to show.
inline QString getROMNumber(const core::Session&, const core::Identity&, bool /*fromPbx*/) { return {}; }

}  // namespace wxa::blocks
