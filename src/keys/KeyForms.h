#pragma once

#include "core/FormDefs.h"

namespace wxa::keys {

// Adds the key editors' form classes (frmButtons, frmDSSConsButtons, frmPFButtons).
void addFormClasses(core::FormClassRegistry& registry);

}  // namespace wxa::keys
