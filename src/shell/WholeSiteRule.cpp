/*
 * Answers two questions from the session: whether the open site has a file, judged by the
 * settings' current site name, and whether a whole-site write may run.
 */
#include "WholeSiteRule.h"

#include "core/Session.h"
#include "platform/Paths.h"

namespace wxa::shell {

bool siteHasFile(const QString& currentSiteName) {
    return !currentSiteName.isEmpty() && currentSiteName != files::WorkingCopy;
}

bool siteHasFile(const core::Session& s) {
    return siteHasFile(s.settings.get(QStringLiteral("General"), QStringLiteral("CurrentSiteName")));
}

bool writeAllAllowed(const core::Session& s) {
    return s.onLine && !s.interactiveMode && s.siteDBOpen && s.siteDB != nullptr && siteHasFile(s);
}

}  // namespace wxa::shell
