#include "Session.h"

#include "platform/Clock.h"
#include "platform/Prompts.h"

namespace wxa::core {

Session::Session(Paths p, Prompts& pr, Clock& c)
    : paths(std::move(p)),
      settings(paths.data(files::Settings)),
      prompts(pr),
      clock(c),
      log(paths.data(files::ErrorLog), c, pr, &lang),
      sysModel(log) {}

void Session::markSiteEdited() {
    siteDBEdited = true;
    settings.save(QStringLiteral("General"), QStringLiteral("DBDataEdited"), QStringLiteral("True"));
}

}  // namespace wxa::core
