#include "KeyForms.h"

#include "forms/StandInForm.h"

namespace wxa::keys {

void addFormClasses(core::FormClassRegistry& registry) {
    forms::addStandInClasses(registry, {QStringLiteral("frmButtons"), QStringLiteral("frmDSSConsButtons"),
                                        QStringLiteral("frmPFButtons")});
}

}  // namespace wxa::keys
