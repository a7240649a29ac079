#include "WholeSiteRule.h"

#include "core/Session.h"
#include "platform/Paths.h"

namespace wxa::shell {

bool siteHasFile(const core::Session& s) {
    const QString name = s.settings.get(QStringLiteral("General"), QStringLiteral("CurrentSiteName"));
    return !name.isEmpty() && name != files::WorkingCopy;
}

bool writeAllAllowed(const core::Session& s) {
    return s.onLine && !s.interactiveMode && s.siteDBOpen && s.siteDB != nullptr && siteHasFile(s);
}

}  // namespace wxa::shell
