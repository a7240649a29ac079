#include "Session.h"

#include "Messages.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"

#include <QDir>

namespace wxa::core {

Session::Session(Paths p, Prompts& pr, Clock& c, Settings& runSettings)
    : paths(std::move(p)),
      settings(runSettings),
      prompts(pr),
      clock(c),
      log(paths.data(files::ErrorLog), c, pr, &lang),
      sysModel(log) {}

Session::Session(Paths p, Prompts& pr, Clock& c)
    : ownSettings_(std::make_unique<Settings>(p.data(files::Settings))),
      paths(std::move(p)),
      settings(*ownSettings_),
      prompts(pr),
      clock(c),
      log(paths.data(files::ErrorLog), c, pr, &lang),
      sysModel(log) {
    // Said once, at the first write that fails: the settings also record
    // which site file the working copy belongs to.
    settings.onWriteFailure([this](const QString& file, const QString& why) {
        prompts.message(Msg(lang)
                            .warning()
                            .text(3715)
                            .plain(QDir::toNativeSeparators(file))
                            .cr()
                            .plain(why)
                            .cr()
                            .cr()
                            .text(3716)
                            .title(3710)
                            .build());
    });
    // A hand edit made while the program runs that cannot be read.
    settings.onSetAside([this](const QString& file, const QString& keptAs) {
        prompts.message(Msg(lang)
                            .warning()
                            .text(3711)
                            .cr()
                            .plain(QDir::toNativeSeparators(file))
                            .cr()
                            .cr()
                            .text(3941)
                            .plain(QDir::toNativeSeparators(keptAs))
                            .cr()
                            .cr()
                            .text(3712)
                            .title(3710)
                            .build());
    });
}

void Session::markSiteEdited() {
    siteDBEdited = true;
    workingCopyChanging();
}

std::unique_ptr<Database> Session::openWorkingCopy(const QString& path, Database::Mode mode) {
    auto db = Database::open(path, mode);
    // The copy's own record: its first change after a save also marks the
    // file, in the same transaction, so that a start never takes a copy
    // with edits for a saved one, whatever the settings file says then.
    db->keepEditMark();
    db->beforeChange([this] { workingCopyChanging(); });
    return db;
}

void Session::workingCopyChanging() {
    const QString general = QStringLiteral("General"), edited = QStringLiteral("DBDataEdited"),
                  set = QStringLiteral("True");
    // Written once; every later change finds the flag set, and only has the
    // file checked (read again only when its bytes differ): an older file
    // put back over it since gets the program's own values back, the flag
    // included, before the change reaches the copy.
    if (settings.get(general, edited) != set) settings.save(general, edited, set);
    else settings.sync();
}

}  // namespace wxa::core
