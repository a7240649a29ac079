#pragma once

#include "core/FormDefs.h"

namespace wxa::core {
class Session;
}

namespace wxa::features {

// Adds the feature editors' form classes: frmARS, frmDayNight, frmDDINumber,
// frmDIL1N, frmLCR and frmOptions, each a window on the feature-form frame.
void addFormClasses(core::FormClassRegistry& registry, core::Session& s);

}  // namespace wxa::features
