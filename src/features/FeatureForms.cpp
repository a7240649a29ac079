#include "FeatureForms.h"

#include "forms/StandInForm.h"

namespace wxa::features {

void addFormClasses(core::FormClassRegistry& registry) {
    forms::addStandInClasses(registry, {QStringLiteral("frmARS"), QStringLiteral("frmDayNight"),
                                        QStringLiteral("frmDDINumber"), QStringLiteral("frmDIL1N"),
                                        QStringLiteral("frmLCR"), QStringLiteral("frmOptions")});
}

}  // namespace wxa::features
