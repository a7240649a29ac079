#pragma once

#include "core/FormDefs.h"

namespace wxa::core {
class Session;
}

namespace wxa::features {

// Adds the feature editors' form classes: frmARS, frmDayNight and frmLCR on
// the feature-form frame; frmDDINumber, frmDIL1N and frmOptions as stand-ins
// for now.
void addFormClasses(core::FormClassRegistry& registry, core::Session& s);

}  // namespace wxa::features
