#pragma once

#include "core/FormDefs.h"

namespace wxa::features {

// Adds the feature editors' form classes (frmARS, frmDayNight, frmDDINumber,
// frmDIL1N, frmLCR, frmOptions).
void addFormClasses(core::FormClassRegistry& registry);

}  // namespace wxa::features
