#include "WholeSiteRule.h"

#include "core/Session.h"

namespace wxa::shell {

bool writeAllAllowed(const core::Session& s) { return s.onLine && !s.interactiveMode && s.siteDBOpen && s.siteDB != nullptr; }

}  // namespace wxa::shell
