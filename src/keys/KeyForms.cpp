#include "KeyForms.h"

#include "ButtonsForm.h"
#include "forms/StandInForm.h"

namespace wxa::keys {

void addFormClasses(core::FormClassRegistry& registry, core::Session& s, const FlexButtons& catalogue) {
    registry.add(QStringLiteral("frmButtons"), [&s, &catalogue] { return std::make_shared<ButtonsForm>(s, catalogue); });
    forms::addStandInClasses(registry, {QStringLiteral("frmDSSConsButtons"), QStringLiteral("frmPFButtons")});
}

}  // namespace wxa::keys
