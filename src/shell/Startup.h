#pragma once

#include "core/FormDefs.h"
#include "core/Session.h"
#include "keys/DILButtons.h"
#include "keys/FlexButtons.h"
#include "link/Connection.h"
#include "link/Link.h"
#include "online/ProgressWindow.h"

#include <QLockFile>
#include <memory>
#include <optional>

namespace wxa {
class Clock;
class Prompts;
}

namespace wxa::shell {

// What one run of the program holds: the shared session, the key tables,
// the form classes, the link to the PBX with the progress window's jobs, the
// connection and its DSR watchdog, and the single-instance lock. Built fresh
// by the program at start and by each test; the link runs over the
// program's serial port, or over the line a test hands in.
class App {
public:
    App(Paths paths, Prompts& prompts, Clock& clock, link::Transport* given = nullptr);

    core::Session session;
    keys::FlexButtons flexButtons;
    keys::DILButtons dilButtons;
    core::FormClassRegistry formClasses;

private:
    std::unique_ptr<link::Transport> ownLine_;

public:
    link::Transport& line;
    link::Link link;
    online::TransferJobs transferJobs;  // the session's transfer runner
    link::Connection connection;
    link::DsrWatchdog watchdog;

    // Takes the lock that marks this user's running instance: NoError when
    // taken, LockFailedError when another instance holds it, any other error
    // when the lock file could not be made.
    QLockFile::LockError acquireInstanceLock();

private:
    std::unique_ptr<QLockFile> instanceLock_;
};

// The database format version the program reads and writes.
inline const QString DatabaseFormatVersion = QStringLiteral("1.08");

// Steps of the start-up that need no window, each testable on its own.
namespace startup {

// Opens the metadata database as MetaDB: the user's copy when there is one,
// otherwise the shipped database, read-only.
void openMetadata(core::Session& s);

// The language number of the settings ("Registration"/"Language", default
// 0), taken to the nearest whole number.
int languageSetting(const core::Session& s);

// Loads the language table of the language in the settings (or language 0
// when that one is not offered).
void loadLanguage(core::Session& s);

// The template's RZInfo row: country and format version, read from the
// template opened read-only and closed again.
struct TemplateInfo {
    int country = 0;
    QString formatVersion;
};
TemplateInfo readTemplateInfo(const core::Session& s);
TemplateInfo readTemplateInfo(const QString& path);

// The template of one country (0 to 5), shipped beside the installation's.
inline QString countryTemplateFile(int country) { return QStringLiteral("WXA_Default%1.Dat").arg(country); }

// The template File > New copies: the template of the country that the
// setting "InstallationCountry" of section "General" names (0 to 5), when it
// is shipped; otherwise WXA_Default.Dat. A dealer chooses the installation's
// country there, without building the program again.
QString installationTemplate(const core::Session& s);

// The template of a site of a country: the installation's when it is of that
// country, otherwise the country's own. Empty when there is none.
QString countryTemplate(const core::Session& s, int country);

// The DefaultValue of the metadata's 'RZIWXAVER' field, if it has that row.
std::optional<QString> metadataFormatVersion(core::Session& s);

// Why no file can be written in the data folder, as a language text: it
// does not exist (3704), a file stands in its place (3738), it takes no new
// file (3701) or its disk has no room (3700); 0 when it can be written.
int dataFolderFault(const QString& folder);

// The user's AM and PM designators and decimal separator.
void getRegionalSettings(core::Session& s);

}  // namespace startup

}  // namespace wxa::shell
