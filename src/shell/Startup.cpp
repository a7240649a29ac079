/*
 * Builds what one run holds: the session, the program's serial line unless a test supplies one,
 * the link and the jobs on it, and the form classes. It also holds the start-up steps that need no
 * window: opening metadata, loading the language, reading and choosing templates, checking the
 * metadata's format version, probing the data folder and reading locale texts.
 * installationTemplate picks a template from the settings. countryTemplate then reads that
 * template's RZInfo country to decide whether it fits or a country's own file is needed.
 */
#include "Startup.h"

#include "blocks/TransferEstimates.h"
#include "core/FileFaults.h"
#include "features/FeatureForms.h"
#include "forms/FormWindowClass.h"
#include "keys/KeyForms.h"
#include "link/Modem.h"
#include "link/SerialTransport.h"
#include "platform/Clock.h"
#include "platform/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace wxa::shell {

// Members are built in declaration order. The session comes first because the others take it.
// ownLine_ is declared before line, so it exists before line binds to it. With a given transport,
// ownLine_ stays null and line refers to the test's transport.
App::App(Paths paths, Prompts& prompts, Clock& clock, link::Transport* given)
    : session(std::move(paths), prompts, clock),
      ownLine_(given ? nullptr : std::make_unique<link::SerialTransport>(session.settings, clock)),
      line(given ? *given : *ownLine_),
      link(session, line),
      transferJobs(session, link),
      connection(session, link),
      watchdog(session, line) {
    forms::addFormClasses(formClasses, session);
    features::addFormClasses(formClasses, session);
    keys::addFormClasses(formClasses, session, flexButtons);
    // The session keeps a pointer into this App, so the pointer is valid only while the App lives.
    session.transferRunner = &transferJobs;
    // A modem link dials through a Hayes modem on the same port.
    link::fitModem(link);
    // Each connection times the link once; the transfer estimates scale by it.
    connection.measureLinkSpeed = [this] { blocks::measureLinkSpeed(session, link); };
}

QLockFile::LockError App::acquireInstanceLock() {
    instanceLock_ = std::make_unique<QLockFile>(session.paths.data(files::InstanceLock));
    instanceLock_->setStaleLockTime(0);  // a lock is stale only when its process is gone
    // A timeout of 0 tries once and returns at once.
    if (instanceLock_->tryLock(0)) return QLockFile::NoError;
    const QLockFile::LockError why = instanceLock_->error();
    instanceLock_.reset();
    // A failed lock that still reports NoError is turned into UnknownError, so NoError always
    // means the lock is held.
    return why == QLockFile::NoError ? QLockFile::UnknownError : why;
}

namespace startup {

void openMetadata(core::Session& s) {
    const bool userCopy = s.paths.metadataIsUserCopy();
    // The user's copy is opened read-write and the shipped database read-only.
    s.metaDB = Database::open(s.paths.metadataPath(), userCopy ? Database::Mode::ReadWrite : Database::Mode::ReadOnly);
}

int languageSetting(const core::Session& s) {
    return static_cast<int>(text::wholeVal(s.settings.get(QStringLiteral("Registration"), QStringLiteral("Language"),
                                                          QStringLiteral("0"))));
}

void loadLanguage(core::Session& s) {
    s.lang.setCurrentLangId(languageSetting(s));
    s.lang.loadResources(*s.metaDB, s.log);
}

TemplateInfo readTemplateInfo(const core::Session& s) { return readTemplateInfo(installationTemplate(s)); }

TemplateInfo readTemplateInfo(const QString& path) {
    auto db = Database::open(path, Database::Mode::ReadOnly);
    const Rows rows = db->query(QStringLiteral("SELECT RZICON, RZIWXAVER FROM RZInfo"));
    // An empty RZInfo and a null country both raise errors. The format version is taken as text
    // without any check.
    if (rows.isEmpty()) throw Error(err::NoCurrentRecord, QStringLiteral("No current record (RZInfo of the template)"));
    const QVariant& country = rows.rows.front().at(0);
    if (country.isNull()) throw Error(err::InvalidUseOfNull, QStringLiteral("Invalid use of Null (RZICON)"));
    // Halves round to even: a stored 2.5 gives 2 and 3.5 gives 4.
    return {static_cast<int>(text::roundHalfEven(country.toDouble())), rows.rows.front().at(1).toString()};
}

QString installationTemplate(const core::Session& s) {
    bool number = false;
    const int country = s.settings.get(QStringLiteral("General"), QStringLiteral("InstallationCountry")).trimmed().toInt(&number);
    // The setting must parse as a whole number after trimming and lie in 0 to 5. " 3 " gives
    // WXA_Default3.Dat, while "7", text, a missing setting or a missing file fall back to
    // files::Template.
    if (number && country >= 0 && country <= 5) {
        const QString own = s.paths.program(countryTemplateFile(country));
        if (QFileInfo::exists(own)) return own;
    }
    return s.paths.program(files::Template);
}

QString countryTemplate(const core::Session& s, int country) {
    const QString installed = installationTemplate(s);
    // The installation template is opened to read its country, and any error from that read
    // propagates.
    if (readTemplateInfo(installed).country == country) return installed;
    const QString own = s.paths.program(countryTemplateFile(country));
    return QFileInfo::exists(own) ? own : QString();
}

std::optional<QString> metadataFormatVersion(core::Session& s) {
    const Rows rows =
        s.metaDB->query(QStringLiteral("SELECT DefaultValue FROM FieldDef WHERE FieldAbbreviation = 'RZIWXAVER'"));
    // nullopt only when no row matches; a null DefaultValue gives an empty string.
    if (rows.isEmpty()) return std::nullopt;
    return rows.rows.front().at(0).toString();
}

int dataFolderFault(const QString& folder) {
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir()) return 3738;
    // The trial file of a run stopped while it asked the same goes first.
    const QDir dir(folder);
    // Leftover probe files, hidden ones included, are removed before probing, and a failed remove
    // is ignored.
    for (const QString& left : dir.entryList({QString::fromLatin1(core::ProbeFilePattern)}, QDir::Files | QDir::Hidden))
        QFile::remove(dir.filePath(left));
    // The fault number is left to core::writeFaultCause, given a path access error naming the
    // folder.
    return core::writeFaultCause(Error(err::PathAccess, QStringLiteral("Path/File access error (%1)").arg(folder)), folder);
}

void getRegionalSettings(core::Session& s) {
    // The system locale is read at each call, so a later change in the system settings shows only
    // after another call.
    const QLocale locale = QLocale::system();
    s.locAM = locale.amText();
    s.locPM = locale.pmText();
    s.locDecimalSep = locale.decimalPoint();
}

}  // namespace startup

}  // namespace wxa::shell
