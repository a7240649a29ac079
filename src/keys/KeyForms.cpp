#include "KeyForms.h"

#include "ButtonsForm.h"
#include "DSSConsButtonsForm.h"
#include "forms/StandInForm.h"

namespace wxa::keys {

void addFormClasses(core::FormClassRegistry& registry, core::Session& s, const FlexButtons& catalogue) {
    registry.add(QStringLiteral("frmButtons"), [&s, &catalogue] { return std::make_shared<ButtonsForm>(s, catalogue); });
    registry.add(QStringLiteral("frmDSSConsButtons"),
                 [&s, &catalogue] { return std::make_shared<DSSConsButtonsForm>(s, catalogue); });
    forms::addStandInClasses(registry, {QStringLiteral("frmPFButtons")});
}

}  // namespace wxa::keys
