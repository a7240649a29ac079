#pragma once

#include "BlockDefs.h"
#include "CodecState.h"
#include "ErrorLog.h"
#include "FieldDefs.h"
#include "FieldHelp.h"
#include "FlexNumSets.h"
#include "FormDefs.h"
#include "FormDispatch.h"
#include "Identity.h"
#include "LangTable.h"
#include "NameLookups.h"
#include "OpenForms.h"
#include "SystemModel.h"
#include "Transfers.h"
#include "ValueLists.h"
#include "platform/Database.h"
#include "platform/KeyedCollection.h"
#include "platform/Paths.h"
#include "platform/Settings.h"

#include <QChar>
#include <memory>

namespace wxa {
class Clock;
class Prompts;
}

namespace wxa::core {

// The state the subsystems share for one run of the program: the open
// databases, the language table, the metadata tables loaded from them, the
// site and PBX identities and the program-wide flags. One object, built by
// the program at start and fresh by each test.
class Session {
public:
    Session(Paths paths, Prompts& prompts, Clock& clock);
    // A session for work on the side within the same run (a copy of the
    // site checked by the numbering rules): it reads and writes the run's
    // own settings, whose messages stay the run's.
    Session(Paths paths, Prompts& prompts, Clock& clock, Settings& runSettings);

private:
    std::unique_ptr<Settings> ownSettings_;  // none in a session on the side

public:
    Paths paths;
    // One object for the settings file in a run: a second one would read,
    // set aside and write the same file behind the first one's back.
    Settings& settings;
    Prompts& prompts;
    Clock& clock;

    LangTable lang;
    ErrorLog log;

    std::unique_ptr<Database> metaDB;  // open for the whole run
    std::unique_ptr<Database> siteDB;  // the working copy; forms only ever touch this one

    Identity site;  // from the site's RZInfo row: selects field and form definitions
    Identity pbx;   // from the connected PBX: selects block definitions

    FieldDefs fieldDefs;
    ValueLists valueLists;
    NameLookups lookups;
    BlockDefs blockDefs;
    FormDefs formDefs;
    FlexNumSets flexNumSets;

    // The system model of the open site: numbering and jack maps, country
    // defaults, telephone types and DIL codes (filled by the sysmodel
    // library's operations).
    SystemModel sysModel;

    // What the block transfers keep between calls (the codec's state).
    CodecState codec;

    // The function codes above 10 that the station-key editor leaves out and
    // that the portable-station key editor offers (key and item alike).
    KeyedCollection<QString> stationKeyExclCol;
    KeyedCollection<QString> psKeyCodesCol;

    // Start-up settings many windows read.
    QString regAppName = QStringLiteral("wxa");
    QChar onLetter;
    QChar offLetter;
    int buttonWidth = 750;
    QString buttonBackColor = QStringLiteral("12648447");
    QString pbxDecimalSep = QStringLiteral(".");
    QString locDecimalSep = QStringLiteral(".");
    QString locAM;
    QString locPM;

    // Site and link state.
    bool siteDBOpen = false;
    bool siteDBEdited = false;
    bool saveSucceeded = false;
    bool onLine = false;
    bool interactiveMode = false;
    bool forceClosing = false;
    QString romVersion;  // the ROM version code the PBX reported at the last log-in

    // The progress window's job and result, and the window itself (none
    // while the program has no link: a form then never reads or writes the
    // PBX).
    TransferState transfer;
    TransferRunner* transferRunner = nullptr;
    LinkFigures linkFigures;

    // Which caption the main window shows: 1 no site, 2 Interactive mode,
    // 3 unnamed working copy, 4 named site file, 5 new site.
    int siteState = 1;
    QString sitePath;  // folder of the named site file

    // The commit of a form: the working copy now differs from every site
    // file, the save question asks about it, and a run that ends without
    // saving brings it back at the next start.
    void markSiteEdited();

    // The working copy at path, opened so that no change reaches it before
    // the settings say it holds unsaved edits (workingCopyChanging), and so
    // that the first change after a save marks the copy itself in the same
    // transaction (Database::keepEditMark): the flag or the copy's own mark
    // says it holds unsaved edits whenever it does.
    std::unique_ptr<Database> openWorkingCopy(const QString& path, Database::Mode mode = Database::Mode::WorkingCopy);
    // Called before any change reaches the working copy, whatever writes it
    // (a form's OK or Apply, a key editor, a read from the PBX ...): the
    // settings say "DBDataEdited" = True first, so that a run that stops
    // once the change is in the copy has it back at the next start. A stop
    // before the change is stored leaves the copy as it was, and that copy
    // comes back all the same: harmless. What ends those edits (a save,
    // New, Open, Exit) clears the flag again.
    void workingCopyChanging();

    FormLoadContext formLoad;
    OpenForms openForms;  // the programming forms open now, which a save may have to refresh

    // The notes of the field-help window (ShowFieldHelpTips).
    FieldHelp fieldHelp;

    // The language texts by number (shorthand for lang.text()).
    const QString& text(int resid) const { return lang.text(resid); }
};

}  // namespace wxa::core
