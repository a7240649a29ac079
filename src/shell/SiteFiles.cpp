#include "SiteFiles.h"

#include "SiteConversion.h"
#include "SiteWindow.h"
#include "Startup.h"
#include "core/ErrorLog.h"
#include "core/FieldDefs.h"
#include "core/FileFaults.h"
#include "core/Messages.h"
#include "core/Session.h"
#include "core/SiteSchema.h"
#include "platform/Database.h"
#include "platform/FaultPoint.h"
#include "platform/Text.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace wxa::shell {

using core::Msg;

namespace {

const QString General = QStringLiteral("General");
const QString DBDataEdited = QStringLiteral("DBDataEdited");
const QString CurrentSiteName = QStringLiteral("CurrentSiteName");
const QString CurrentSitePath = QStringLiteral("CurrentSitePath");
const QString SiteFileFilter = QStringLiteral("Morv DataBase (*.Vdb)");
const QString SiteFileExtension = QStringLiteral(".Vdb");
// The fresh working copy while it is made; it then takes the working copy's name.
const QString FreshWorkingCopy = files::WorkingCopy + QLatin1Char('1');
// The site file chosen in the Open dialog, copied (with its log, when it has
// one) before it is read: the engine makes nothing beside the user's file.
const QString OpenedSiteCopy = files::WorkingCopy + QLatin1Char('2');
// The site set aside while a whole-site read replaces the working copy, and
// the settings that name its file; made under the fresh name, then renamed.
const QString KeptCopy = QStringLiteral("WXA_Kept.dat");
const QString FreshKeptCopy = KeptCopy + QLatin1Char('1');
const QString KeptSiteName = QStringLiteral("KeptSiteName");
const QString KeptSitePath = QStringLiteral("KeptSitePath");
// A fresh site file is written beside the one it replaces under its name
// followed by this and six characters of its own.
const QString FreshSiteMark = QStringLiteral(".wxa-");
// A file being put in place of another, recorded until it is
// (FlaggedReplace): the file replaced, the digest of the new content, and
// what DBDataEdited is once that content is in place.
const QString ReplacedFile = QStringLiteral("ReplacedFile");
const QString ReplacementDigest = QStringLiteral("ReplacementDigest");
const QString EditedOnceReplaced = QStringLiteral("EditedOnceReplaced");

QString flagText(bool set) { return set ? QStringLiteral("True") : QStringLiteral("False"); }

// The SHA-256 of the file's content; empty when it cannot be read.
QString contentDigest(const QString& path) {
    QFile f(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!f.open(QIODevice::ReadOnly) || !hash.addData(&f)) return {};
    return QString::fromLatin1(hash.result().toHex());
}

// The record of a replace, cleared, with what else is written with it.
QList<std::pair<QString, QString>> clearedReplaceRecord(QList<std::pair<QString, QString>> with = {}) {
    with += {{ReplacedFile, {}}, {ReplacementDigest, {}}, {EditedOnceReplaced, {}}};
    return with;
}

// A registry Boolean: "True" (any letter case) or a number other than 0.
bool settingIsTrue(const QString& v) {
    return v.trimmed().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || text::val(v) != 0;
}

// The edited flag as the one word that lets a working copy go: "False" (any
// letter case, blanks aside). A value cut short or mistyped says nothing.
bool settingIsFalse(const QString& v) { return v.trimmed().compare(QLatin1String("False"), Qt::CaseInsensitive) == 0; }

// The settings that name the file of the site set aside, removed once it is
// gone: they never name a kept copy that is not there.
void forgetKeptSite(Settings& settings) {
    for (const QString& key : {KeptSiteName, KeptSitePath})
        if (settings.contains(General, key)) settings.remove(General, key);
}

// Moves a working copy, with the commits still in its log, to a name of its
// own beside it; that name, or empty when it cannot be moved and stays. The
// log moves first and the file after it, so the two never part.
QString moveAside(const QString& path) {
    const QString kept = damagedNameFor(path);
    if (!Database::renameLog(path, kept)) return {};
    if (QFile::rename(path, kept)) return kept;
    Database::renameLog(kept, path);
    return {};
}

// Waits until the file (or folder) has reached the disk.
void syncToDisk(const QString& path) {
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
#else
    Q_UNUSED(path);
#endif
}

// Gives a file made under a name of its own the mode of any new file of
// the user's: read and write for everyone, less what the user's umask takes.
void giveNewFileMode(const QString& path) {
#ifdef Q_OS_UNIX
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(QFile::encodeName(path).constData(), 0666 & ~mask);
#else
    Q_UNUSED(path);
#endif
}

// Renames from over to in one step: to is at every moment either the old
// file or the new one. A log the old file left goes: it is not the new one's.
void renameOver(const QString& from, const QString& to) {
    // A log whose file is gone belongs to no file: were it still there when
    // the new file takes the name, the engine would apply it to the new one.
    if (!QFileInfo::exists(to)) Database::removeLog(to);
    std::error_code ec;
    const auto path = [](const QString& p) { return std::filesystem::path(p.toStdU16String()); };
    std::filesystem::rename(path(from), path(to), ec);
    if (ec) {
        const bool refused = ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted ||
                             ec == std::errc::device_or_resource_busy;
        throw Error(refused ? err::CannotOpenDatabase : err::PathAccess,
                    QStringLiteral("Path/File access error (%1: %2)").arg(to, QString::fromLocal8Bit(ec.message())));
    }
    Database::removeLog(to);
    syncToDisk(QFileInfo(to).absolutePath());
    fault::point(QStringLiteral("renamed to ") + QFileInfo(to).fileName());
}

// A compacted copy of source in path, which must be missing or empty: with
// the mark of unsaved edits source carries (withEditMark), or without it.
void compactInto(Database& source, const QString& path, bool withEditMark) {
    source.compactInto(path, withEditMark);
    syncToDisk(path);
    fault::point(QStringLiteral("compacted into ") + QFileInfo(path).fileName());
}

// Clears the working copy's own mark of unsaved edits, through the open
// copy or in its file at path; true when it carried one.
bool unmarkWorkingCopy(core::Session& s, const QString& path) {
    if (s.siteDB) {
        if (!s.siteDB->editMarked()) return false;
        s.siteDB->setEditMark(false);
        return true;
    }
    if (!QFileInfo::exists(path) || !Database::editMarkOf(path).value_or(false)) return false;
    Database::open(path, Database::Mode::ReadWrite)->setEditMark(false);
    return true;
}

// The working copy holds what a file just put in place holds (or its edits
// were given up): its own mark of unsaved edits goes. A mark that cannot be
// cleared only brings back, at the next start, a copy a file already holds.
void clearWorkingCopyMark(core::Session& s, const QString& path) {
    try {
        unmarkWorkingCopy(s, path);
    } catch (...) {
        s.log.logError(core::currentError(std::current_exception()), QStringLiteral("ClearEditMark"), false);
    }
}

// Which site file a working copy belongs to, as a code it carries in its own
// header (SQLite's application id): the name and the folder the settings give
// that file (the working copy's own for an untitled site). The settings are the
// program's own while it runs, but a start reads them from a file that an
// older copy may have replaced since: a copy whose code is not theirs is
// opened untitled, so that its Save never writes over another site's file.
// 0 is no code: a site file, or a copy of an earlier build.
qint32 siteFileCode(const QString& name, const QString& folder) {
    const QByteArray digest =
        QCryptographicHash::hash((name + QLatin1Char('\n') + folder).toUtf8(), QCryptographicHash::Sha256);
    qint32 code = 0;
    std::memcpy(&code, digest.constData(), sizeof code);
    return code ? code : 1;
}

qint32 siteFileCodeOf(Database& db) { return qint32(db.scalar(QStringLiteral("PRAGMA application_id")).toLongLong()); }

// A number of ours, never a value from outside: the pragma takes no parameter.
void setSiteFileCode(Database& db, qint32 code) { db.exec(QStringLiteral("PRAGMA application_id = %1").arg(code)); }

void setSiteFileCode(const QString& path, qint32 code) {
    setSiteFileCode(*Database::open(path, Database::Mode::ReadWrite), code);
}

void requireIntact(const QString& path) {
    auto db = Database::open(path, Database::Mode::ReadOnly);
    const QString result = db->scalar(QStringLiteral("PRAGMA quick_check")).toString();
    if (result != QLatin1String("ok"))
        throw Error(err::DatabaseError, QStringLiteral("The database '%1' is damaged: %2").arg(path, result));
}

// The copy of the site file at path, or nothing when it is no site database
// of this format version (or cannot be read); an error when the copy cannot
// be made (the data folder is full). The copy is made at copy, with
// the file's log when it has one, so that nothing is made beside the file.
std::unique_ptr<Database> openCheckedSiteFile(const QString& path, const QString& copy) {
    Database::removeFile(copy);
    // A copy that cannot be made is the data folder's fault, not the file's.
    if (QFile file(path); !file.copy(copy)) throw writeError(copy, file.errorString());
    try {
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QString log = path + QStringLiteral("-wal");
        if (QFileInfo::exists(log) && QFile::copy(log, copy + QStringLiteral("-wal")))
            QFile::setPermissions(copy + QStringLiteral("-wal"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        auto db = Database::open(copy, Database::Mode::ReadWrite);
        if (db->scalar(QStringLiteral("SELECT RZIWXAVER FROM RZInfo")).toString() == DatabaseFormatVersion) return db;
    } catch (const Error&) {
        // Not a database, or without a readable RZInfo row: refused below.
    }
    Database::removeFile(copy);
    return nullptr;
}

// Removes what an interrupted save left beside the site file target: the
// fresh files written under its name and their journals and logs.
void removeFreshSiteFiles(const QString& target) {
    const QFileInfo info(target);
    const QRegularExpression fresh(QStringLiteral("^") + QRegularExpression::escape(info.fileName() + FreshSiteMark) +
                                   QStringLiteral("[A-Za-z0-9]{6}(-journal|-wal|-shm)?$"));
    const QDir folder = info.dir();
    for (const QString& name : folder.entryList({info.fileName() + FreshSiteMark + QLatin1Char('*')},
                                                QDir::Files | QDir::Hidden | QDir::System))
        if (fresh.match(name).hasMatch()) QFile::remove(folder.filePath(name));
}

// An empty file beside path with a name of its own, removed again unless kept.
class FreshFile {
public:
    explicit FreshFile(const QString& beside) {
        QTemporaryFile f(beside + FreshSiteMark + QStringLiteral("XXXXXX"));
        f.setAutoRemove(false);
        if (!f.open())
            throw Error(err::CannotOpenDatabase, QStringLiteral("Cannot create a file beside '%1'").arg(beside));
        path_ = f.fileName();
    }
    ~FreshFile() {
        if (!kept_) QFile::remove(path_);
    }
    FreshFile(const FreshFile&) = delete;
    FreshFile& operator=(const FreshFile&) = delete;

    const QString& path() const { return path_; }
    void keep() { kept_ = true; }

private:
    QString path_;
    bool kept_ = false;
};

// The site (the size of the working copy) could not be written to target:
// the user is told where, why when that is known, that a file already there is unchanged, and that the
// edits stay in the working copy.
void tellNotSaved(core::Session& s, const Error& e, const QString& target, bool existed, int title) {
    Msg m(s.lang);
    m.warning().text(3948).plain(QDir::toNativeSeparators(target)).cr().cr();
    const qint64 room = QFileInfo(s.paths.data(files::WorkingCopy)).size();
    if (const int cause = core::writeFaultCause(e, QFileInfo(target).absolutePath(), room)) m.text(cause).cr().cr();
    if (existed) m.text(3702).cr().cr();
    s.prompts.message(m.text(3949).title(title).build());
}

// The working copy, of room bytes, could not be made in the data folder;
// false, with nothing shown, when the folder does not explain why.
bool toldNoWorkingCopy(core::Session& s, const Error& e, qint64 room) {
    return core::toldWorkingCopyFault(s, e, 3706, 2625, room);
}

}  // namespace

struct SiteFiles::Chosen {
    QString path;
    std::unique_ptr<Database> source;  // Open: the checked copy of the site file
};

SiteFiles::SiteFiles(App& app, SiteWindow& window)
    : s_(app.session), window_(window), steps_(app, window) {
    // The settings that describe the working copy: which site file it
    // belongs to, whether it holds unsaved edits, the site set aside by a
    // read and the record of a replace. Read from the file at the start,
    // they are the program's own while it runs (Save, the caption and Exit
    // go by them): an older file copied over the settings, or one emptied,
    // gets them back at the next write, and never hands them to the program.
    s_.settings.keepOwn(General, {CurrentSiteName, CurrentSitePath, DBDataEdited, KeptSiteName, KeptSitePath,
                                  ReplacedFile, ReplacementDigest, EditedOnceReplaced});
}

SiteFiles::~SiteFiles() = default;

QString SiteFiles::workingCopyPath() const { return s_.paths.data(files::WorkingCopy); }

QString SiteFiles::openedCopyPath() const { return s_.paths.data(OpenedSiteCopy); }

void SiteFiles::dropOpenedCopy(std::unique_ptr<Database>& copy) {
    copy.reset();
    Database::removeFile(openedCopyPath());
}

void SiteFiles::updateCaption() { window_.setCaption(getMainCaption(s_)); }

// Reads the identity of the working copy and rebuilds everything that
// depends on it.
void SiteFiles::loadSite() {
    s_.site = readSiteIdentity(*s_.siteDB);
    s_.fieldDefs.initialise(*s_.metaDB, s_.site, s_.valueLists, s_.lang, s_.log, s_.clock);
    romParInitialise(s_, steps_);
    window_.enableMenus(true);
}

// The name and the folder of the site file go together, in one write of
// the settings, so that a Save can never take the one without the other.
void SiteFiles::nameSite(const QString& name, const QString& folder) {
    s_.sitePath = folder;
    s_.settings.saveAll(General, {{CurrentSiteName, name}, {CurrentSitePath, folder}});
    // The copy says it too: a stop in between leaves the two apart, and the
    // next start opens the copy untitled, overwriting nothing.
    if (s_.siteDB) setSiteFileCode(*s_.siteDB, siteFileCode(name, folder));
}

void SiteFiles::recoverTempDB() {
    s_.lookups.loadParLayFormTag(*s_.metaDB);
    s_.siteState = 1;
    settleInterruptedReplace();
    // The fresh copies of a run that stopped while making them.
    for (const QString& name : {FreshWorkingCopy, OpenedSiteCopy, FreshKeptCopy, ConversionCopy, files::FreshMetadata})
        Database::removeFile(s_.paths.data(name));
    const QString path = workingCopyPath();
    const bool putBack = bringBackKeptSite(path);
    // Only settings that say "False" let the copy go. Settings that were lost
    // (damaged, removed), hold another value, or could not be written in the
    // run that left the copy say nothing: the copy may be the only place of
    // the user's edits, and it comes back.
    const QString flag = s_.settings.get(General, DBDataEdited);
    const bool unwritable = !s_.settings.writeError().isEmpty();
    const bool edited = settingIsTrue(flag);
    // Nor do they when the copy's own mark says it holds unsaved edits: a
    // settings file that could not be written in that run, or an older one
    // put back since, says "False" all the same. The mark is read without
    // changing the file; a copy that cannot be read at all is no saved one
    // either (reopened, or set aside when that fails).
    const bool exists = QFileInfo::exists(path);
    const bool markedEdited = exists && settingIsFalse(flag) && Database::editMarkOf(path).value_or(true);
    const bool saved = settingIsFalse(flag) && !unwritable && !markedEdited;
    if (!saved && exists) {
        // The user is told the copy is back only once it is.
        if (reopenWorkingCopy(path)) {
            // From here on the settings say again what the copy holds.
            if (!edited) s_.settings.save(General, DBDataEdited, flagText(true));
            tellReopened(putBack ? 3954 : edited || markedEdited ? 2612 : unwritable ? 3958 : 3735);
        } else {
            setAsideWorkingCopy(path);
        }
    } else if (saved) {
        Database::removeFile(path);
    }
    if (!s_.siteDBOpen) {
        window_.enableMenus(false);
        // No working copy is open: none holds unsaved edits, unless the one
        // that could not be reopened is still under its name.
        if (!copyStuck_ && !settingIsFalse(flag)) s_.settings.save(General, DBDataEdited, flagText(false));
    }
    updateCaption();
}

// A site set aside by a whole-site read that never ended is the last site
// the user had: it becomes the working copy again, to be reopened as one
// left with unsaved edits, and the copy the read was filling goes. The
// settings name the site first; until the rename they are not read, as the
// set-aside copy is found first.
bool SiteFiles::bringBackKeptSite(const QString& path) {
    const QString kept = s_.paths.data(KeptCopy);
    if (!QFileInfo::exists(kept)) {
        forgetKeptSite(s_.settings);  // left by a stop after the copy went
        return false;
    }
    s_.settings.saveAll(General, {{DBDataEdited, QStringLiteral("True")},
                                  {CurrentSiteName, s_.settings.get(General, KeptSiteName, files::WorkingCopy)},
                                  {CurrentSitePath, s_.settings.get(General, KeptSitePath, s_.paths.dataDir)}});
    // The copy carries its own mark of unsaved edits too (the settings above
    // may not reach the disk); one that cannot take it still comes back.
    try {
        Database::open(kept, Database::Mode::ReadWrite)->setEditMark(true);
    } catch (...) {
        s_.log.logError(core::currentError(std::current_exception()), QStringLiteral("RecoverTempDB"), false);
    }
    try {
        // The log of the copy the read was filling goes first, for the same reason.
        Database::removeLog(path);
        renameOver(kept, path);
    } catch (...) {
        // It stays set aside for the next start; the copy in its place has no file.
        s_.log.logError(core::currentError(std::current_exception()), QStringLiteral("RecoverTempDB"), false);
        s_.settings.saveAll(General, {{CurrentSiteName, files::WorkingCopy}, {CurrentSitePath, s_.paths.dataDir}});
        return false;
    }
    forgetKeptSite(s_.settings);
    return true;
}

// A run that stopped while a file was put in place (FlaggedReplace): the
// flag is what the record says when the file holds the new content, and
// stays as it was when it does not. A Save As names its target before it
// writes the copy beside it: whatever copy a stopped save left beside the
// site file named goes.
void SiteFiles::settleInterruptedReplace() {
    const QString replaced = s_.settings.get(General, ReplacedFile);
    if (!replaced.isEmpty()) {
        QList<std::pair<QString, QString>> values;
        const QString digest = contentDigest(QDir(s_.paths.dataDir).filePath(replaced));
        if (!digest.isEmpty() && digest == s_.settings.get(General, ReplacementDigest))
            values.append({DBDataEdited, s_.settings.get(General, EditedOnceReplaced)});
        s_.settings.saveAll(General, clearedReplaceRecord(values));
    }
    const QString name = s_.settings.get(General, CurrentSiteName);
    const QString folder = s_.settings.get(General, CurrentSitePath);
    if (!name.isEmpty() && name != files::WorkingCopy && !folder.isEmpty())
        removeFreshSiteFiles(QDir(folder).filePath(name));
}

bool SiteFiles::reopenWorkingCopy(const QString& path) {
    const core::Identity before = s_.site;
    try {
        requireIntact(path);
        // Opened as it is: a copy that turns out not to be a site is set
        // aside byte for byte. Its commits go to the log once it has loaded.
        s_.siteDB = s_.openWorkingCopy(path, Database::Mode::ReadWrite);
        checkedSiteIdentity(*s_.siteDB, *s_.metaDB);
        s_.siteDBOpen = true;
        s_.siteDBEdited = true;
        // Settings that cannot be written may name the file of an earlier
        // site, and an older settings file put back may name another site's
        // file than the one the copy says it belongs to: the copy then
        // belongs to no file, and Save asks for one.
        const qint32 code = siteFileCodeOf(*s_.siteDB);
        foreignName_ = code != 0 && s_.settings.contains(General, CurrentSiteName) &&
                       code != siteFileCode(s_.settings.get(General, CurrentSiteName),
                                            s_.settings.get(General, CurrentSitePath));
        if (!s_.settings.writeError().isEmpty() || foreignName_) nameSite(files::WorkingCopy, s_.paths.dataDir);
        const bool unnamed = s_.settings.get(General, CurrentSiteName, files::WorkingCopy) == files::WorkingCopy;
        s_.siteState = unnamed ? 3 : 4;
        s_.sitePath = s_.settings.get(General, CurrentSitePath, s_.paths.dataDir);
        loadSite();
        s_.siteDB->useWriteAheadLog();
        // The copy is an edited site from here on: it carries its own mark
        // until a save, as one edited in this run does.
        try {
            if (!s_.siteDB->editMarked()) s_.siteDB->setEditMark(true);
        } catch (const Error& e) {
            s_.log.logError(e, QStringLiteral("RecoverTempDB"), false);
        }
        return true;
    } catch (...) {
        s_.log.logError(core::currentError(std::current_exception()), QStringLiteral("RecoverTempDB"), false);
        s_.siteDB.reset();
        s_.siteDBOpen = false;
        s_.siteDBEdited = false;
        s_.siteState = 1;
        s_.site = before;
        return false;
    }
}

// The working copy is open again; why is told first. A site whose file the
// settings no longer name is open untitled: its Save asks where to write it.
void SiteFiles::tellReopened(int why) {
    Msg m(s_.lang);
    m.information().text(why).cr().cr().text(2613);
    // Settings that cannot be written may name another site's file: the
    // copy is open untitled (reopenWorkingCopy).
    if (!s_.settings.writeError().isEmpty()) m.cr().cr().text(3957);
    else if (foreignName_) m.cr().cr().text(3959);
    else if (!s_.settings.contains(General, CurrentSiteName)) m.cr().cr().text(3736);
    s_.prompts.message(m.title(2611).build());
}

// A working copy that cannot be reopened may still be the only copy of the
// user's work: it is kept under a name of its own, never removed. One that
// cannot be moved stays under its name, described as holding unsaved edits:
// no start, no exit and no new working copy removes it.
void SiteFiles::setAsideWorkingCopy(const QString& path) {
    const QString kept = moveAside(path);
    copyStuck_ = kept.isEmpty();
    tellSetAside(kept, copyStuck_ ? 3955 : 3943);
}

void SiteFiles::tellSetAside(const QString& kept, int then) {
    Msg m(s_.lang);
    m.warning().text(3940).cr().cr();
    if (kept.isEmpty()) m.text(3942).plain(QDir::toNativeSeparators(workingCopyPath()));
    else m.text(3941).plain(QDir::toNativeSeparators(kept));
    if (then) m.cr().cr().text(then);
    s_.prompts.message(m.title(2611).build());
}

bool SiteFiles::workingCopyNameFree() {
    if (!copyStuck_) return true;
    const QString path = workingCopyPath();
    if (QFileInfo::exists(path)) {
        const QString kept = moveAside(path);
        if (kept.isEmpty()) {
            tellSetAside({}, 3956);
            return false;
        }
        tellSetAside(kept, 0);
    }
    copyStuck_ = false;
    s_.settings.save(General, DBDataEdited, flagText(false));
    return true;
}

bool SiteFiles::settleEdits() {
    if (!s_.siteDBEdited) return true;
    const Answer a = s_.prompts.message(
        Msg(s_.lang).question(Buttons::YesNoCancel).text(2615).cr().text(2616).cr().text(2617).title(2396).build());
    if (a == Answer::Yes) saveDB();
    if (a == Answer::Cancel || (a == Answer::Yes && !s_.saveSucceeded)) {
        s_.prompts.setPointer(Pointer::Default);
        return false;
    }
    return true;
}

bool SiteFiles::newDB(const std::function<void()>& settled, int country) {
    bool made = false;
    core::handled(s_.log, QStringLiteral("NewDB"), [&] {
        if (openedFormsExist(2614)) return;
        s_.prompts.setPointer(Pointer::Busy);
        if (!settleEdits()) return;
        if (!workingCopyNameFree()) {
            s_.prompts.setPointer(Pointer::Default);
            return;
        }
        const QString path = country < 0 ? startup::installationTemplate(s_) : startup::countryTemplate(s_, country);
        if (path.isEmpty())
            throw Error(err::FileNotFound, QStringLiteral("File not found (the template of country %1)").arg(country));
        if (settled) settled();
        auto templ = Database::open(path, Database::Mode::ReadOnly);
        try {
            installWorkingCopy(*templ, {flagText(false), files::WorkingCopy, s_.paths.dataDir}, false);
        } catch (const Error& e) {
            if (!toldNoWorkingCopy(s_, e, QFileInfo(path).size())) throw;
            s_.log.logError(e, QStringLiteral("NewDB"), false);
            return;
        }
        templ.reset();
        // From here on the working copy is the new site, whatever follows.
        s_.siteDBOpen = true;
        s_.siteDBEdited = false;
        s_.siteState = 5;
        loadSite();
        updateCaption();
        s_.prompts.setPointer(Pointer::Default);
        made = true;
    });
    return made;
}

// A copy whose putting back failed stays, for the next start to offer.
// The settings that name its file go with it.
KeptSite::~KeptSite() {
    if (copy.isEmpty() || puttingBack || !Database::removeFile(copy) || !settings) return;
    try {
        forgetKeptSite(*settings);
    } catch (...) {
        // Left for the next start, which clears them when it finds no kept copy.
    }
}

// The copy is made complete under a fresh name and renamed to the name the
// next start looks for only once the settings name its file: a run that
// stops while the read replaces the working copy finds it there.
std::unique_ptr<KeptSite> SiteFiles::keepSite() {
    auto kept = std::make_unique<KeptSite>();
    if (s_.siteDBOpen && s_.siteDB) {
        const QString fresh = s_.paths.data(FreshKeptCopy);
        Database::removeFile(fresh);
        compactInto(*s_.siteDB, fresh, true);  // with its mark: it is the working copy set aside
        s_.settings.saveAll(General, {{KeptSiteName, s_.settings.get(General, CurrentSiteName, files::WorkingCopy)},
                                      {KeptSitePath, s_.settings.get(General, CurrentSitePath, s_.paths.dataDir)}});
        try {
            renameOver(fresh, s_.paths.data(KeptCopy));
        } catch (...) {
            Database::removeFile(fresh);
            forgetKeptSite(s_.settings);
            throw;
        }
        kept->copy = s_.paths.data(KeptCopy);
        kept->settings = &s_.settings;
    }
    kept->edited = s_.siteDBEdited;
    kept->state = s_.siteState;
    kept->site = s_.site;
    kept->sitePath = s_.sitePath;
    kept->name = s_.settings.get(General, CurrentSiteName);
    kept->namePath = s_.settings.get(General, CurrentSitePath);
    kept->dataEdited = s_.settings.get(General, DBDataEdited);
    return kept;
}

void SiteFiles::putBack(KeptSite& kept) {
    kept.puttingBack = true;
    // Without a copy there is no working copy, and nothing unsaved.
    const SiteSettings described{kept.copy.isEmpty() ? flagText(false) : kept.dataEdited, kept.name, kept.namePath};
    if (!kept.copy.isEmpty()) {
        auto db = Database::open(kept.copy, Database::Mode::ReadOnly);
        installWorkingCopy(*db, described, true);
    } else {
        s_.siteDB.reset();
        storeSiteSettings(described);
        Database::removeFile(workingCopyPath());
    }
    s_.siteDBOpen = !kept.copy.isEmpty();
    s_.siteDBEdited = kept.edited;
    s_.siteState = kept.state;
    s_.site = kept.site;
    s_.sitePath = kept.sitePath;
    kept.puttingBack = false;
    if (s_.siteDBOpen) loadSite();
    else window_.enableMenus(false);
    updateCaption();
}

void SiteFiles::fileOpen() {
    core::handled(s_.log, QStringLiteral("frmMain - mnuOpen_Click"), [&] {
        // Declining to save keeps the edited flag: should the open fail, the
        // site in the working copy still has its unsaved changes.
        if (settleEdits() && workingCopyNameFree()) saveDatabase(true);
    });
}

void SiteFiles::saveDB() {
    s_.saveSucceeded = false;
    core::handled(s_.log, QStringLiteral("SaveDB"), [&] {
        if (openedFormsExist(2614) || !siteToSave()) return;
        const QString name = s_.settings.get(General, CurrentSiteName);
        if (name.isEmpty() || name == files::WorkingCopy) {
            saveDatabase(false);
            return;
        }
        const QString target = QDir(s_.sitePath).filePath(name);
        const bool existed = QFileInfo::exists(target);
        s_.prompts.setPointer(Pointer::Busy);
        try {
            if (QFileInfo(target) != QFileInfo(workingCopyPath())) writeSiteFile(target);
        } catch (...) {
            // A folder that is gone, a full disk or a file that is locked:
            // the user is told where the site could not go, and that
            // nothing is lost.
            const Error e = core::currentError(std::current_exception());
            s_.log.logError(e, QStringLiteral("SaveDB"), false);
            tellNotSaved(s_, e, target, existed, 2396);
            return;
        }
        s_.prompts.setPointer(Pointer::Default);
        s_.prompts.message(Msg(s_.lang).information().text(2632).title(2396).build());
        s_.siteDBEdited = false;
        s_.saveSucceeded = true;
    });
}

bool SiteFiles::siteToSave() {
    if (s_.siteDBOpen) return true;
    s_.prompts.message(Msg(s_.lang).information().text(3944).title(2396).build());
    return false;
}

void SiteFiles::saveDatabase(bool open) {
    s_.saveSucceeded = false;
    std::optional<Chosen> chosen;
    if (!core::handled(s_.log, QStringLiteral("SaveDatabase"), [&] { chosen = chooseSiteFile(open); }) || !chosen)
        return;

    s_.prompts.setPointer(Pointer::Busy);
    const bool existed = QFileInfo::exists(chosen->path);
    const SiteSettings before = siteSettings();
    const QString pathBefore = s_.sitePath;
    bool named = false;
    try {
        if (open) {
            openChosen(*chosen);
        } else {
            // The settings name the target before anything is written beside
            // it: a start after a stop at any point names the file that holds
            // the edits once they are in it, and finds the copy left beside it.
            const auto [name, folder] = splitPathName(chosen->path);
            nameSite(name, folder);
            named = true;
            writeSiteFile(chosen->path);
        }
    } catch (...) {
        if (open) dropOpenedCopy(chosen->source);
        const Error e = core::currentError(std::current_exception());
        s_.log.logError(e, QStringLiteral("SaveDatabase"), false);
        if (named) {
            // The site keeps the file it had.
            nameSite(before.name, before.folder);
            s_.sitePath = pathBefore;
        }
        if (!open) return tellNotSaved(s_, e, chosen->path, existed, 2619);
        if (toldNoWorkingCopy(s_, e, QFileInfo(chosen->path).size())) return;
        const int why = e.number() == err::CannotOpenDatabase ? 2627 : 2628;
        s_.prompts.message(Msg(s_.lang).information().text(2626).cr().cr().text(why).title(2625).build());
        return;
    }
    s_.prompts.setPointer(Pointer::Default);
    if (!open) {
        s_.siteState = 4;
        updateCaption();
    }
    s_.saveSucceeded = true;
}

// The dialog loop: the chosen path, with the checked site file for Open;
// nothing when the user cancelled or the file was refused.
std::optional<SiteFiles::Chosen> SiteFiles::chooseSiteFile(bool open) {
    if (openedFormsExist(2614) || (!open && !siteToSave())) return std::nullopt;
    const int title = open ? 2618 : 2619;
    for (;;) {
        FileDialog d;
        d.save = !open;
        d.title = s_.text(title);
        d.directory = s_.sitePath.isEmpty() ? s_.paths.dataDir : s_.sitePath;
        d.fileName = QStringLiteral("Untitled");
        d.filter = SiteFileFilter;
        d.anyName = open;  // a name that does not exist is told here (2620), and asked again
        std::optional<QString> path = s_.prompts.file(d);
        if (!path) return std::nullopt;

        if (!open) {
            // Site files carry their extension, or the Open dialog does not list them.
            if (!path->endsWith(SiteFileExtension, Qt::CaseInsensitive)) {
                while (path->endsWith(QLatin1Char('.'))) path->chop(1);
                *path += SiteFileExtension;
            }
            if (!QFileInfo::exists(*path)) return Chosen{*path, nullptr};
            const Answer a =
                s_.prompts.message(Msg(s_.lang).question(Buttons::YesNoCancel).text(2624).title(title).build());
            if (a == Answer::Yes) return Chosen{*path, nullptr};
            if (a == Answer::No) continue;
            return std::nullopt;
        }

        if (!QFileInfo::exists(*path)) {
            s_.prompts.message(Msg(s_.lang).warning().text(2620).title(title).build());
            continue;
        }
        if (QFile file(*path); !QFileInfo(*path).isDir() && !file.open(QIODevice::ReadOnly)) {
            s_.prompts.message(Msg(s_.lang).warning().plain(QDir::toNativeSeparators(*path)).text(3707).title(title).build());
            return std::nullopt;
        }
        std::unique_ptr<Database> source;
        try {
            source = openCheckedSiteFile(*path, openedCopyPath());
        } catch (const Error& e) {
            if (!toldNoWorkingCopy(s_, e, QFileInfo(*path).size())) throw;
            s_.log.logError(e, QStringLiteral("SaveDatabase"), false);
            return std::nullopt;
        }
        if (!source) {
            s_.prompts.message(Msg(s_.lang).stop().plain(*path).text(2621).cr().text(2622).title(2623).build());
            return std::nullopt;
        }
        // The site's identity, and tables that fit it, before anything is
        // replaced: a file that lacks them is refused and the open site stays.
        try {
            checkedSiteIdentity(*source, *s_.metaDB);
        } catch (const Error& e) {
            s_.log.logError(e, QStringLiteral("SaveDatabase"), false);
            dropOpenedCopy(source);
            s_.prompts.message(Msg(s_.lang).stop().plain(*path).text(3953).title(2623).build());
            return std::nullopt;
        }
        return Chosen{*path, std::move(source)};
    }
}

// Makes the checked site file the working copy: the opened site, as saved.
void SiteFiles::openChosen(Chosen& chosen) {
    const auto [name, folder] = splitPathName(chosen.path);
    installWorkingCopy(*chosen.source, {flagText(false), name, folder}, false);
    dropOpenedCopy(chosen.source);
    s_.siteDBOpen = true;
    s_.siteDBEdited = false;
    s_.sitePath = folder;
    s_.siteState = 4;
    updateCaption();
    loadSite();
}

// Writes a compacted copy of the working copy to a site file; once it is
// in place the working copy holds no unsaved edits.
void SiteFiles::writeSiteFile(const QString& target) {
    if (QFileInfo(target) == QFileInfo(workingCopyPath()))
        throw Error(err::CannotOpenDatabase, QStringLiteral("'%1' is the working copy itself").arg(target));
    removeFreshSiteFiles(target);
    FreshFile fresh(target);
    // The site file never carries the working copy's mark of unsaved edits,
    // nor the code of the site file it belongs to.
    if (s_.siteDB) {
        compactInto(*s_.siteDB, fresh.path(), false);
    } else {
        auto db = Database::open(workingCopyPath(), Database::Mode::ReadOnly);
        compactInto(*db, fresh.path(), false);
    }
    setSiteFileCode(fresh.path(), 0);
    replace(fresh.path(), target);
    fresh.keep();
}

SiteFiles::SiteSettings SiteFiles::siteSettings() const {
    return {s_.settings.get(General, DBDataEdited), s_.settings.get(General, CurrentSiteName),
            s_.settings.get(General, CurrentSitePath)};
}

// The edited flag, the name and the folder of the working copy's site file
// belong together: they are written in one.
void SiteFiles::storeSiteSettings(const SiteSettings& values) {
    s_.settings.saveAll(General,
                        {{DBDataEdited, values.edited}, {CurrentSiteName, values.name}, {CurrentSitePath, values.folder}});
}

// Makes a checked, compacted copy of source the working copy, and opens it;
// described is what the settings say of it. Until the rename the old working
// copy stays as it was; when the rename fails, it is opened again, and the
// settings describe it again. Just before the rename the settings take what
// describes the new copy: a start after a stop in between finds the old copy
// under them, whose edits were settled before (saved, or given up), or a
// site a read set aside, which it puts back first.
void SiteFiles::installWorkingCopy(Database& source, const SiteSettings& described, bool withEditMark) {
    const QString fresh = s_.paths.data(FreshWorkingCopy);
    Database::removeFile(fresh);  // left by an interrupted run
    const QString path = workingCopyPath();
    const bool wasOpen = s_.siteDB != nullptr;
    const SiteSettings before = siteSettings();
    bool unmarked = false, written = false;
    try {
        compactInto(source, fresh, withEditMark);
        setSiteFileCode(fresh, siteFileCode(described.name, described.folder));
        requireIntact(fresh);
        if (beforeReplace) beforeReplace();
        // The old copy's edits are settled (saved, or given up): its own mark
        // goes before the settings describe the new copy, so that a start
        // after a stop before the rename never brings the old copy back
        // under the new copy's file. Should it stay, nothing is replaced.
        unmarked = unmarkWorkingCopy(s_, path);
        storeSiteSettings(described);
        written = true;
        s_.siteDB.reset();
        renameOver(fresh, path);
    } catch (...) {
        // The old copy's settings first: a stop in between leaves only the
        // fresh copy, which the next start removes.
        if (written) storeSiteSettings(before);
        Database::removeFile(fresh);
        if (wasOpen && !s_.siteDB) s_.siteDB = s_.openWorkingCopy(path);
        // The old copy stays the open site, with the edits it had.
        if (unmarked) {
            try {
                if (s_.siteDB) s_.siteDB->setEditMark(true);
                else Database::open(path, Database::Mode::ReadWrite)->setEditMark(true);
            } catch (...) {
            }
        }
        throw;
    }
    s_.siteDB = s_.openWorkingCopy(path);
}

void SiteFiles::replace(const QString& fresh, const QString& target) {
    if (QFileInfo::exists(target)) QFile::setPermissions(fresh, QFile::permissions(target));
    else giveNewFileMode(fresh);
    if (beforeReplace) beforeReplace();
    FlaggedReplace flagged(s_, fresh, target, false);
    renameOver(fresh, target);
    flagged.done();
}

void SiteFiles::closeWorkingCopy(bool remove) {
    // The copy of the last session that could be neither reopened nor set
    // aside is none of this run's: it stays, and so does its flag.
    if (copyStuck_) return;
    // The flag first, then the copy's own mark: a stop before the copy is
    // gone leaves one that the next start removes, or, between the two, one
    // it offers back, never one lost with edits.
    if (!settingIsFalse(s_.settings.get(General, DBDataEdited))) s_.settings.save(General, DBDataEdited, flagText(false));
    clearWorkingCopyMark(s_, workingCopyPath());
    s_.siteDB.reset();
    s_.siteDBOpen = false;
    s_.siteDBEdited = false;
    const QString path = workingCopyPath();
    if (remove && QFileInfo::exists(path) && !Database::removeFile(path))
        throw Error(err::PathAccess, QStringLiteral("Path/File access error (%1)").arg(path));
}

FlaggedReplace::FlaggedReplace(core::Session& s, const QString& fresh, const QString& target, bool edited)
    : s_(s), edited_(edited) {
    // A file of the data folder by its name, as the working copy is found.
    const QFileInfo file(target);
    const bool ofDataFolder = QDir(file.absolutePath()) == QDir(s_.paths.dataDir);
    s_.settings.saveAll(General, {{ReplacedFile, ofDataFolder ? file.fileName() : file.absoluteFilePath()},
                                  {ReplacementDigest, contentDigest(fresh)},
                                  {EditedOnceReplaced, flagText(edited)}});
}

// A replace that did not complete leaves the file replaced as it was: its
// record goes. One left behind changes nothing, as that file does not hold
// the content it names.
FlaggedReplace::~FlaggedReplace() {
    if (!open_) return;
    try {
        s_.settings.saveAll(General, clearedReplaceRecord());
    } catch (...) {
    }
}

void FlaggedReplace::done() {
    open_ = false;
    s_.siteDBEdited = edited_;
    // The working copy holds what the file holds: its mark goes first, so
    // that a stop before the record is cleared finds neither mark nor flag.
    if (!edited_) clearWorkingCopyMark(s_, s_.paths.data(files::WorkingCopy));
    try {
        s_.settings.saveAll(General, clearedReplaceRecord({{DBDataEdited, flagText(edited_)}}));
    } catch (...) {
        // The file is in place all the same; the record left says so to the next start.
        s_.log.logError(core::currentError(std::current_exception()), QStringLiteral("FlaggedReplace"), false);
    }
}

bool SiteFiles::openedFormsExist(int promptId) {
    return core::logged(s_.log, QStringLiteral("OpenedFormsExist"), [&] {
        for (const QString& form : window_.loadedForms()) {
            if (form == QLatin1String("frmMain") || form == QLatin1String("frmOverview")) continue;
            s_.prompts.message(Msg(s_.lang).information().text(promptId).title(2631).build());
            return true;
        }
        return false;
    });
}

QString getMainCaption(const core::Session& s) {
    static constexpr int stateTexts[] = {2670, 2671, 2672, 2673, 2674};
    const int state = s.siteState >= 2 && s.siteState <= 5 ? s.siteState : 1;
    QString caption = s.text(2675) + s.text(stateTexts[state - 1]);
    if (state == 4) caption += s.settings.get(General, CurrentSiteName, files::WorkingCopy);
    return caption;
}

std::pair<QString, QString> splitPathName(const QString& path) {
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return {path.mid(cut + 1), cut < 0 ? QString() : path.left(cut)};
}

core::Identity readSiteIdentity(Database& site) {
    const Rows info = site.query(QStringLiteral(
        "SELECT RZICON, RZISYS, RZIVER, typeof(RZICON), typeof(RZISYS), typeof(RZIVER) FROM RZInfo LIMIT 1"));
    if (info.isEmpty()) throw Error(err::NoCurrentRecord, QStringLiteral("No current record (RZInfo)"));
    const QVariantList& row = info.rows.front();
    // Whole numbers in their ranges, or no metadata row describes the site.
    static constexpr int low[] = {0, 1, 0}, high[] = {5, 4, 4};
    int code[3] = {};
    for (int i = 0; i < 3; ++i) {
        const qlonglong v = row.at(i).toLongLong();
        if (row.at(i + 3).toString() != QLatin1String("integer") || v < low[i] || v > high[i])
            throw Error(err::InvalidArgument,
                        QStringLiteral("Invalid procedure call or argument (site identity %1, %2, %3)")
                            .arg(row.at(0).toString(), row.at(1).toString(), row.at(2).toString()));
        code[i] = int(v);
    }
    return {code[0], code[1], code[2]};
}

core::Identity checkedSiteIdentity(Database& site, Database& meta) {
    const core::Identity id = readSiteIdentity(site);
    core::schema::requireSiteTables(site, meta, id);
    return id;
}

void replaceFile(const QString& from, const QString& to) { renameOver(from, to); }

void checkIntact(const QString& path) { requireIntact(path); }

void repairAndCompact(const QString& path) {
    auto db = Database::open(path, Database::Mode::ReadWrite);
    // Every page and index is read: a damaged file is refused here, before
    // it can replace anything.
    const Rows found = db->query(QStringLiteral("PRAGMA integrity_check"));
    QStringList problems;
    for (const QVariantList& row : found.rows)
        if (row.value(0).toString() != QLatin1String("ok")) problems << row.value(0).toString();
    if (found.isEmpty() || !problems.isEmpty())
        throw Error(err::DatabaseError, QStringLiteral("The database '%1' is damaged: %2").arg(path, problems.join(QStringLiteral("; "))));
    // Rebuilt from the first page: no free pages, indexes written anew.
    db->exec(QStringLiteral("VACUUM"));
    db.reset();
    syncToDisk(path);
}

}  // namespace wxa::shell
