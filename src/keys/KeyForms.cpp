/*
 * Registers the three key editor form classes under their form names. Each factory captures the
 * session and the catalogue by reference, so both must outlive the registry's use of the
 * factories.
 */
#include "KeyForms.h"

#include "ButtonsForm.h"
#include "DSSConsButtonsForm.h"
#include "PFButtonsForm.h"

namespace wxa::keys {

void addFormClasses(core::FormClassRegistry& registry, core::Session& s, const FlexButtons& catalogue) {
    registry.add(QStringLiteral("frmButtons"), [&s, &catalogue] { return std::make_shared<ButtonsForm>(s, catalogue); });
    registry.add(QStringLiteral("frmDSSConsButtons"),
                 [&s, &catalogue] { return std::make_shared<DSSConsButtonsForm>(s, catalogue); });
    registry.add(QStringLiteral("frmPFButtons"), [&s, &catalogue] { return std::make_shared<PFButtonsForm>(s, catalogue); });
}

}  // namespace wxa::keys
