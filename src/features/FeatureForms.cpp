/*
 * Registers the six feature editors with the form-class registry, each under its form name. When
 * the registry asks for a name, it gets a fresh FeatureFormClass whose maker builds that editor's
 * window from the session, the load context and the parent.
 */
#include "FeatureForms.h"

#include "ArsForm.h"
#include "DayNightForm.h"
#include "DdiForm.h"
#include "DilForm.h"
#include "LcrForm.h"
#include "OptionsForm.h"
#include "forms/FormWindowClass.h"

namespace wxa::features {

namespace {
template <typename W>
void addClass(core::FormClassRegistry& registry, core::Session& s, const QString& name) {
    // The session is captured by reference, so it must outlive every class this entry makes; the
    // name is captured by value.
    registry.add(name, [&s, name] {
        return std::make_shared<FeatureFormClass>(
            name, s, [](core::Session& s, const core::FormLoadContext& c, QWidget* parent) -> QWidget* {
                return new W(s, c, parent);
            });
    });
}
}  // namespace

void addFormClasses(core::FormClassRegistry& registry, core::Session& s) {
    addClass<ArsWindow>(registry, s, QStringLiteral("frmARS"));
    addClass<DayNightWindow>(registry, s, QStringLiteral("frmDayNight"));
    addClass<DdiWindow>(registry, s, QStringLiteral("frmDDINumber"));
    addClass<DilWindow>(registry, s, QStringLiteral("frmDIL1N"));
    addClass<LcrWindow>(registry, s, QStringLiteral("frmLCR"));
    addClass<OptionsWindow>(registry, s, QStringLiteral("frmOptions"));
}

}  // namespace wxa::features
