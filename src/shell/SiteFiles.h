#pragma once

#include "SiteReinit.h"
#include "core/Identity.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace wxa {
class Database;
class Settings;
}

namespace wxa::core {
class Session;
}

namespace wxa::shell {

class App;
class SiteWindow;

// A site put aside while a whole-site read replaces the working copy: a
// compacted copy of the old working copy (none when no site was open) and
// the state that goes with it. The copy is removed with it, and so are the
// settings that name its file.
struct KeptSite {
    KeptSite() = default;
    ~KeptSite();
    KeptSite(const KeptSite&) = delete;
    KeptSite& operator=(const KeptSite&) = delete;

    QString copy;
    bool puttingBack = false;  // the copy stays while it is being put back
    bool edited = false;
    int state = 1;
    core::Identity site;
    QString sitePath;
    QString name, namePath, dataEdited;  // the settings of the site
    Settings* settings = nullptr;        // where its file is named, while there is a copy
};

// The life cycle of the site database. Forms only ever touch the working
// copy "WXA_Temp.dat" in the data folder; this class makes it from the
// template or from a site file, writes it back to site files, and brings it
// back after a run that ended with unsaved edits.
//
// No file is changed in place. A site file the user opens is only read:
// it is checked, copied into a fresh file and the copy checked again. Every
// file written (a site file or the working copy) is first written complete
// beside the one it replaces and then renamed over it in one step, so a
// failure at any point leaves the file that was there before.
class SiteFiles {
public:
    SiteFiles(App& app, SiteWindow& window);
    ~SiteFiles();

    // Start-up: builds the name lookups, then reopens the working copy of a
    // run that ended with unsaved edits, or removes a leftover one.
    void recoverTempDB();
    // A new site from the template. False when refused, cancelled or failed.
    // settled runs once the edits of the old site are settled, just before
    // the new working copy replaces the old one. The site is of the
    // installation's country, or of the country given (a site for a PBX).
    bool newDB(const std::function<void()>& settled = {}, int country = -1);
    // The site open now, put aside; putBack makes it the open site again
    // (a whole-site read that did not complete leaves the site it found).
    std::unique_ptr<KeptSite> keepSite();
    void putBack(KeptSite& kept);
    // The Open (open true) or Save As dialog and what follows it;
    // saveSucceeded says whether it completed.
    void saveDatabase(bool open);
    // Writes the working copy to its site file; a site without a file yet
    // goes through Save As.
    void saveDB();
    // File > Open: the save question for an edited site, then the Open dialog.
    void fileOpen();
    // The working copy is no longer the open site: closed, and removed from
    // the data folder with remove. It holds no unsaved edits from then on.
    // A copy of the last session that could not be reopened nor set aside
    // is left as it is.
    void closeWorkingCopy(bool remove);

    // The save question for an edited site. False when the user cancelled
    // or the save did not complete; true when saved, declined or not edited.
    bool settleEdits();
    // True, after telling the user with the text promptId, when a
    // programming form is open.
    bool openedFormsExist(int promptId);

    // Called when a new file is complete, just before it replaces the old
    // one: the last moment at which a failure leaves the old file in place.
    std::function<void()> beforeReplace;

private:
    struct Chosen;
    // The working copy of the last run, reopened as the open site; false,
    // with nothing open, when it cannot be.
    bool reopenWorkingCopy(const QString& path);
    void settleInterruptedReplace();
    bool bringBackKeptSite(const QString& path);
    void tellReopened(int why);
    void setAsideWorkingCopy(const QString& path);
    // The working copy could not be reopened: kept under the name kept, or
    // still under its own when kept is empty; then is told after it (0: nothing).
    void tellSetAside(const QString& kept, int then);
    // True when a new working copy may take the working copy's name: the
    // copy of the last session that could not be reopened nor moved at the
    // start is moved aside first; false, after telling the user, when it
    // still cannot be.
    bool workingCopyNameFree();
    // False, after telling the user, when no site is open to be saved.
    bool siteToSave();
    std::optional<Chosen> chooseSiteFile(bool open);
    void openChosen(Chosen& chosen);
    void writeSiteFile(const QString& target);
    struct SiteSettings {
        QString edited, name, folder;  // DBDataEdited, CurrentSiteName, CurrentSitePath
    };
    SiteSettings siteSettings() const;
    void storeSiteSettings(const SiteSettings& values);
    // withEditMark: the new copy carries the mark of unsaved edits source
    // carries (a site set aside put back), or none (a new or opened site).
    void installWorkingCopy(Database& source, const SiteSettings& described, bool withEditMark);
    void replace(const QString& fresh, const QString& target);
    void loadSite();
    void nameSite(const QString& name, const QString& folder);
    void updateCaption();
    QString workingCopyPath() const;
    QString openedCopyPath() const;
    void dropOpenedCopy(std::unique_ptr<Database>& copy);

    core::Session& s_;
    SiteWindow& window_;
    AppReinitSteps steps_;
    // The working copy of the last session, which could be neither reopened
    // nor set aside, is still under its name: it holds what may be the
    // user's only edits.
    bool copyStuck_ = false;
    // The working copy reopened at the start says it belongs to another site
    // file than the settings name: it is open untitled.
    bool foreignName_ = false;
};

// The main window's caption for the session's site state; a site file's
// name follows in state 4.
QString getMainCaption(const core::Session& s);

// The file name and the folder of a path, split at its last separator.
std::pair<QString, QString> splitPathName(const QString& path);

// Renames from over to in one step: to is at every moment either the old
// file or the new one.
void replaceFile(const QString& from, const QString& to);

// A file put in place of another that changes whether the working copy
// holds unsaved edits: a site file written from it (none then), or a
// converted working copy (edits then). What the flag becomes is recorded,
// with the content of the new file, before the rename and stored with
// done() after it; a start that finds the record sets the flag by what
// the file holds then (SiteFiles::recoverTempDB), so the flag is true at
// every instant exactly when the working copy holds edits no file has.
// done() for a site file also clears the working copy's own mark of
// unsaved edits (a converted copy carries it from its conversion).
class FlaggedReplace {
public:
    FlaggedReplace(core::Session& s, const QString& fresh, const QString& target, bool edited);
    ~FlaggedReplace();
    FlaggedReplace(const FlaggedReplace&) = delete;
    FlaggedReplace& operator=(const FlaggedReplace&) = delete;
    // The file is in place: the flag takes its value in the write that
    // clears the record.
    void done();

private:
    core::Session& s_;
    bool edited_;
    bool open_ = true;
};
// Raises the database error when the file at path fails its integrity check.
void checkIntact(const QString& path);
// Checks every page of the database at path and rebuilds it compacted in
// place; raises the database error when it is damaged.
void repairAndCompact(const QString& path);

// Country, system and version from the site's RZInfo row; raises the
// database error when they are not whole numbers in their ranges.
core::Identity readSiteIdentity(Database& site);
// The same, and only when every table and column that the field definitions
// of that identity place in the site's tables is there; raises the error
// otherwise. Opening a site file and reopening the working copy at a start
// both check so.
core::Identity checkedSiteIdentity(Database& site, Database& meta);

}  // namespace wxa::shell
