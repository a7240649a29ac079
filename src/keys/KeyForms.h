#pragma once

#include "core/FormDefs.h"

namespace wxa::core {
class Session;
}

namespace wxa::keys {

class FlexButtons;

// Adds the key editors' form classes: frmButtons, frmDSSConsButtons and
// frmPFButtons.
void addFormClasses(core::FormClassRegistry& registry, core::Session& s, const FlexButtons& catalogue);

}  // namespace wxa::keys
