/*
 * Builds the main window's menu tree from one constant table and lets the rest of the shell reach
 * each menu item by name. The small constexpr helpers fill the table entries. The MenuTree
 * constructor turns each entry into a QAction owned by the tree, applies the entry's start flags,
 * and indexes the action by its lower-cased name. The country table and its identity filters
 * decide which site-specific items are visible. enableMenus sets the enabled state of what needs
 * an open site. Name lookups ignore letter case, both in the table and in the action hash.
 */
#include "MenuTree.h"

#include <QAction>
#include <QMenu>
#include <QKeySequence>

namespace wxa::shell {

namespace {

// Each helper fills a MenuDef in field order: name, parent menu, kind, caption, shortcut, start
// flags and tag. Only form() can set a tag, and formTag() reads a tag only from Form entries.
constexpr MenuDef menu(const char* name, const char* in, const char* caption, unsigned start = 0) {
    return {name, in, MenuKind::Menu, caption, "", start, nullptr};
}
constexpr MenuDef command(const char* name, const char* in, const char* caption, const char* key = "",
                          unsigned start = 0) {
    return {name, in, MenuKind::Command, caption, key, start, nullptr};
}
constexpr MenuDef form(const char* name, const char* in, const char* caption, const char* key = "",
                       unsigned start = 0, const char* tag = nullptr) {
    return {name, in, MenuKind::Form, caption, key, start, tag};
}
// A separator carries the caption "-" and no shortcut; the constructor marks its action as a
// separator instead of giving it text.
constexpr MenuDef line(const char* name, const char* in, unsigned start = 0) {
    return {name, in, MenuKind::Separator, "-", "", start, nullptr};
}

// The top-level menu names serve both as menu entries and as the parent field of their items, so
// each parent link is spelled the same way throughout the table.
constexpr const char* File = "mnuFile";
constexpr const char* Connect = "mnuConnect";
constexpr const char* View = "mnuView";
constexpr const char* Extns = "mnuExtns";
constexpr const char* Dect = "mnuDECT";
constexpr const char* Isdn = "mnuISDN";
constexpr const char* Lines = "mnuLines";
constexpr const char* Ars = "mnuARS";
constexpr const char* Lcr = "mnuLCR";
constexpr const char* Sys = "mnuSysMenu";
constexpr const char* Window = "mnuWindow";
constexpr const char* Help = "mnuHelp";

// Language items 1 to 9 are shown with their language's name once the
// language list is loaded; the custom-form item 0 stays hidden, the custom
// forms being added behind it.
constexpr MenuDef Tree[] = {
    menu(File, nullptr, "&File"),
    command("mnuNew", File, "&New"),
    command("mnuOpen", File, "&Open"),
    command("mnuSave", File, "&Save", "", Disabled),
    command("mnusaveas", File, "Save &As", "", Disabled),
    line("mnuF1", File),
    command("mnuImportLang", File, "Import Lan&guage"),
    menu("mnuLanguage", File, "Select &Language"),
    command("mnuLangName(0)", "mnuLanguage", "&English", "", Tickable),
    command("mnuLangName(1)", "mnuLanguage", "", "", Hidden | Tickable),
    command("mnuLangName(2)", "mnuLanguage", "", "", Hidden | Tickable),
    command("mnuLangName(3)", "mnuLanguage", "", "", Hidden | Tickable),
    command("mnuLangName(4)", "mnuLanguage", "", "", Hidden | Tickable),
    command("mnuLangName(5)", "mnuLanguage", "", "", Hidden | Tickable),
    command("mnuLangName(6)", "mnuLanguage", "", "", Hidden | Tickable),
    command("mnuLangName(7)", "mnuLanguage", "", "", Hidden | Tickable),
    command("mnuLangName(8)", "mnuLanguage", "", "", Hidden | Tickable),
    command("mnuLangName(9)", "mnuLanguage", "", "", Hidden | Tickable),
    line("mnuF2", File),
    command("mnuPrintForm", File, "&Print Form", "Ctrl+P"),
    line("mnuF3", File),
    command("mnuBatch", File, "&Batch", "", Ticked | Tickable),
    command("mnuInteractive", File, "&Interactive", "", Tickable),
    line("mnuF4", File),
    command("mnuCloseForms", File, "Close &Form", "F7"),
    command("mnuCloseAllForms", File, "&Close All Forms", "Ctrl+F7"),
    line("mnuF5", File),
    command("mnuExit", File, "E&xit"),

    menu(Connect, nullptr, "&Connect"),
    command("mnuLogin", Connect, "KELB &Connect/Disconnect", "Ctrl+F1"),
    line("mnuC1", Connect),
    command("mnuLoadAllForms", Connect, "System Data &Save (KELB --> PC)", "Ctrl+F2"),
    command("mnuLoadAllMorvalex", Connect, "System Data &Load (PC --> KELB)", "Ctrl+F3"),
    line("mnuC2", Connect, Hidden),
    command("mnuSMDRMonitor", Connect, "SMDR &Monitor", "", Hidden),
    line("mnuC3", Connect),
    command("mnuSystemVersion", Connect, "System &Version"),

    menu(View, nullptr, "&View"),
    command("mnuOverview", View, "WXA Data Flow O&verview"),
    line("mnuV4", View),
    command("mnuSysMap", View, "&System Map", "Shift+F1"),
    line("mnuV1", View),
    command("mnuProList", View, "&Program List", "Shift+F2"),
    line("mnuV2", View),
    command("mnuUniversalForm", View, "&Custom Form Editor", "Shift+F3"),
    line("mnuV3", View, Hidden),
    command("mnuCustForm(0)", View, "&CustomerForm", "", Hidden),

    menu(Extns, nullptr, "&Extns"),
    form("mnuExtn1Primary", Extns, "&Extension Data 1", "Ctrl+E"),
    form("mnuExtn2Secondary", Extns, "Extension Data &2"),
    form("mnuExtn3Groups", Extns, "Extension &Groups", "Ctrl+G"),
    line("mnuE1", Extns),
    form("mnuExtn4COButton", Extns, "Flexible &CO Keys Assignment", "Ctrl+B"),
    form("mnuExtn5PFButton", Extns, "Flexible PF &Keys / Station Speed Dial", "", 0, "EXTN5PF"),
    line("mnuE2", Extns),
    form("mnuExtn6DIL1N", Extns, "&DIL1:N Line Assignments", "Ctrl+D"),
    form("mnuExtn7OGP", Extns, "&Outgoing Line Permissions", "Ctrl+O"),
    line("mnuE3", Extns),
    form("mnuExtn8CallFwd", Extns, "Call Forwarding/D&ND"),
    form("mnuExtn9CallWait", Extns, "Call &Waiting"),
    line("mnuE4", Extns),
    form("mnuDSS1Consoles", Extns, "D&SS Console Assignment", "Ctrl+C"),
    form("mnuDSS2Buttons", Extns, "DSS Console DSS &Buttons", "Ctrl+S"),
    form("mnuDSS3PF", Extns, "DSS Console PF Bu&ttons"),
    line("mnuE5", Extns),
    form("mnuHunting", Extns, "Station &Hunting", "Ctrl+H"),
    form("mnuUCDTable", Extns, "&UCD Time Table"),
    form("mnuFloatingNum", Extns, "&Floating Numbers", "Ctrl+F"),
    form("mnuPhantom", Extns, "&Phantom Extensions"),

    menu(Dect, nullptr, "&DECT"),
    command("mnuPSReg", Dect, "Portable Station &Registration && Termination", "", Disabled),
    command("mnuPSDataClear", Dect, "PS Data Cl&ear", "", Disabled),
    form("mnuCSStatus", Dect, "CS &Information", "", Disabled),
    line("mnuD1", Dect),
    form("mnuPS1Primary", Dect, "Portable Stations Data &1"),
    form("mnuPS2Secondary", Dect, "Portable Stations Data &2"),
    form("mnuPS3ExtnGroup", Dect, "Portable Station Extn &Group"),
    line("mnuD2", Dect),
    form("mnuPS4COButtons", Dect, "PS Flexible &CO Buttons"),
    form("mnuPS5TPF", Dect, "PS Flexible PF &Buttons"),
    line("mnuD3", Dect),
    form("mnuPS6DIL1N", Dect, "PS &DIL1:N Assignments"),
    form("mnuPS7OGP", Dect, "PS &Outgoing Permitted"),

    menu(Isdn, nullptr, "&ISDN"),
    form("mnuRZ4621Primary", Isdn, "&ISDN S0 Parameter"),
    form("mnuRZ4622OGP", Isdn, "I&SDN S0 Class of Service && Outgoing Permitted"),
    form("mnuRZ4623Line", Isdn, "ISDN S&0 Line Parameter"),
    line("mnuI1", Isdn),
    form("mnuRZ4681Primary", Isdn, "ISDN468 &Parameter"),
    form("mnuRZ4682OGP", Isdn, "ISDN468 Class of Service && &Outgoing Permitted"),
    form("mnuRZ4683Line", Isdn, "ISDN468 &Line Parameter"),
    line("mnuI2", Isdn),
    form("mnuMSN1DDI", Isdn, "&DDI Number && Ringing Assignment"),
    line("mnuI3", Isdn),
    form("mnuMSN2Number", Isdn, "&MSN Assignment"),
    form("mnuMSN3DayNight", Isdn, "&Extension Ringing Assignment - Day / Night for ISDN"),
    line("mnuI4", Isdn),
    form("mnuISDNStatus", Isdn, "ISDN &Card Status", "", Disabled),

    menu(Lines, nullptr, "&Lines"),
    form("mnuCOLines", Lines, "CO &Lines", "Ctrl+L"),
    form("mnuCOGroup", Lines, "CO &Group"),
    line("mnuL1", Lines),
    form("mnuPRISettings", Lines, "&PRI Lines Settings"),
    form("mnuPRIConfig", Lines, "PRI Line &Configuration"),
    line("mnuL2", Lines),
    form("mnuDIDFormat", Lines, "&DID/Modify Table"),
    form("mnuTIERoute", Lines, "TIE &Route"),
    form("mnuTIEControl", Lines, "TIE Line &Service"),
    form("mnuTIEDISAUserCode", Lines, "&TIE Line User Code", "", 0, "DISAUserCode"),

    menu(Ars, nullptr, "&ARS/TRS"),
    form("mnuARSLeadingDigit", Ars, "ARS &Leading Digit Plan"),
    form("mnuARSModifyDigits", Ars, "ARS &Modification Table"),
    form("mnuARSRoutePlan", Ars, "ARS &Route Plans"),
    form("mnuARSTimeZones", Ars, "ARS &Time Zones"),
    form("mnuTRSARSOptions", Ars, "TRS &ARS Options"),
    line("mnuA1", Ars),
    form("mnuTRSDeny", Ars, "Toll Restriction &Deny"),
    form("mnuTRSExceptions", Ars, "Toll Restrictions &Exception"),

    menu(Lcr, nullptr, "LC&R"),
    menu("mnuLCRLead", Lcr, "LCR &Leading Digit Plan for Carriers"),
    form("mnuLCRLeadDigit1", "mnuLCRLead", "Leading Digit Plan for Carrier &1"),
    form("mnuLCRLeadDigit2", "mnuLCRLead", "Leading Digit Plan for Carrier &2"),
    form("mnuLCRLeadDigit3", "mnuLCRLead", "Leading Digit Plan for Carrier &3"),
    form("mnuLCRLeadDigit4", "mnuLCRLead", "Leading Digit Plan for Carrier &4"),
    form("mnuLCRLeadDigit5", "mnuLCRLead", "Leading Digit Plan for Carrier &5"),
    form("mnuLCRLeadDigit6", "mnuLCRLead", "Leading Digit Plan for Carrier &6"),
    form("mnuLCRLeadDigit7", "mnuLCRLead", "Leading Digit Plan for Carrier &7"),
    form("mnuLCRLeadDigit8", "mnuLCRLead", "Leading Digit Plan for Carrier &8"),
    menu("mnuLCRTimeZones", Lcr, "LCR &Time and Fee Settings"),
    form("mnuLCRTimeCarrier1", "mnuLCRTimeZones", "Time & Fee set For Carrier &1"),
    form("mnuLCRTimeCarrier2", "mnuLCRTimeZones", "Time & Fee set For Carrier &2"),
    form("mnuLCRTimeCarrier3", "mnuLCRTimeZones", "Time & Fee set For Carrier &3"),
    form("mnuLCRTimeCarrier4", "mnuLCRTimeZones", "Time & Fee set For Carrier &4"),
    form("mnuLCRTimeCarrier5", "mnuLCRTimeZones", "Time & Fee set For Carrier &5"),
    form("mnuLCRTimeCarrier6", "mnuLCRTimeZones", "Time & Fee set For Carrier &6"),
    form("mnuLCRTimeCarrier7", "mnuLCRTimeZones", "Time & Fee set For Carrier &7"),
    form("mnuLCRTimeCarrier8", "mnuLCRTimeZones", "Time & Fee set For Carrier &8"),
    form("mnuLCRLeadDigit", Lcr, "LCR &Leading Digit Plan for Carriers"),
    form("mnuLCRTimeCarrierV4", Lcr, "LCR &Time And Fee Setting for Carriers"),
    line("mnuR1", Lcr),
    form("mnuLCROptions", Lcr, "LCR &Options"),
    form("mnuLCRCarrier", Lcr, "LCR &Carrier Settings"),
    form("mnuLCRException", Lcr, "LCR &Exception"),
    line("mnuR2", Lcr),
    form("mnuLCRAuthorize", Lcr, "CO Line Authorization code Set "),

    menu(Sys, nullptr, "&System"),
    form("mnuAbsMsgs", Sys, "Absent &Messages"),
    form("mnuAccountCode", Sys, "&Account Code"),
    form("mnuChargeSettings", Sys, "C&harge Settings"),
    form("mnuChargeTitle", Sys, "Char&ge Title"),
    form("mnuCOS", Sys, "&Class of Service"),
    form("mnuDNSettings", Sys, "Day &Night Settings"),
    form("mnuDoorPhoneCO", Sys, "Door Phone F&WD CO"),
    form("mnuEmergencyDial", Sys, "&Emergency Dial"),
    menu("munExp", Sys, "E&xpansion Card"),
    form("mnuExpCardP1", "munExp", "Expansion Card - &Master System"),
    form("mnuExpCardP2", "munExp", "Expansion Card - &Slave System"),
    form("mnuFlexNum", Sys, "&Flexible Numbers"),
    menu("mnuOpt", Sys, "&Options (990) Programming"),
    form("mnuOptions", "mnuOpt", "&Form Editor"),
    form("mnuOptionsBit", "mnuOpt", "&Bit Editor", "", 0, "SYSAddBit"),
    form("mnuQuickDial", Sys, "&Quick Dial"),
    line("mnuS1", Sys),
    menu("mnuResources", Sys, "SMDR && Serial Interface &Parameters"),
    form("mnuSMDRPar", "mnuResources", "&SMDR && Modem Parameters"),
    form("mnuRS232P1", "mnuResources", "Serial Interface Parameters - Port &1"),
    form("mnuRS232P2", "mnuResources", "Serial Interface Parameters - Port &2"),
    form("mnuSpeedDials", Sys, "&Speed Dials"),
    form("mnuSystemMisc", Sys, "System Misce&llaneous"),
    command("mnuTimeDate", Sys, "&Time and Date Setting"),
    form("mnuTimers", Sys, "Time&rs", "Ctrl+T"),
    menu("mnuVoiceMail", Sys, "&Voice Mail"),
    form("mnuVMI", "mnuVoiceMail", "Voice Mail &Interface", "Ctrl+V"),
    form("mnuVMPorts", "mnuVoiceMail", "Voice Mail &Ports", "Ctrl+W"),

    menu("mnuMaint", nullptr, "&Maint.", Hidden),
    form("mnuGainData", "mnuMaint", "&Gain Control Data"),

    menu(Window, nullptr, "&Window"),
    command("mnuTileHorizontal", Window, "Tile &Horizontal"),
    command("mnuTileVertical", Window, "Tile &Vertical"),
    command("mnuTileCascade", Window, "Tile &Cascade"),

    menu(Help, nullptr, "&Help"),
    command("mnuAbout", Help, "&About"),
    line("mnuH1", Help),
    command("mnuHelpContents", Help, "", "F1"),  // its caption is the language's text only
    line("mnuH2", Help),
    command("mnuFormHelpTips", Help, "Programming Field Summary &Notes", "F2"),
    line("mnuH3", Help),
    command("mnuInstallGuide", Help, "Morvalex &Installation A..Z Features Guide", "F3"),

    command("mnuOn_Offline", nullptr, "     [ OFF LINE  ]"),
};

// setCountryMenus hides each name here and shows it again only while its filter holds for the
// site. The "mnuLCR" entry is the whole LCR menu, which enableMenus also hides for every country
// but 0.
constexpr CountryMenuDef CountryMenus[] = {
    {"mnuARSLeadingDigit", "C12345"},
    {"mnuARSModifyDigits", "C12345"},
    {"mnuARSRoutePlan", "C12345"},
    {"mnuARSTimeZones", "C12345"},
    {"mnuTRSARSOptions", "C12345"},
    {"mnuDIDFormat", "C0 V34, C1 V1234"},
    {"mnuTIEControl", "C01 V34"},
    {"mnuTIEDISAUserCode", "C01 V34"},
    {"mnuTIERoute", "C01 V34"},
    {"mnuLCR", "C0"},
    {"mnuLCRLeadDigit", "C0 V1234"},
    {"mnuLCRTimeCarrierV4", "C0 V1234"},
    {"mnuLCRLead", "C0 V0"},
    {"mnuLCRTimeZones", "C0 V0"},
    {"mnuMSN1DDI", "V1234"},
    {"mnuUCDTable", "V1234"},
    {"mnuPRIConfig", "C0, S234"},
    {"mnuPRISettings", "C0, S234"},
    {"mnuPS4COButtons", "C02345"},
    {"mnuPS5TPF", "C02345"},
    {"mnuExpCardP2", "S34"},  // a slave system is present
    {"mnuRS232P2", "S34"},
    {"mnuRZ4681Primary", "V1234"},
    {"mnuRZ4682OGP", "V1234"},
    {"mnuRZ4683Line", "V1234"},
};

// Whatever needs an open site, enabled and disabled together.
constexpr const char* SiteMenus[] = {
    "mnuSysMap", "mnuProList", "mnuUniversalForm", Extns,     Lines,       Ars,          Sys,
    Isdn,        Dect,         "mnusaveas",        "mnuSave", "mnuFormHelpTips", "mnuSystemVersion",
};

// One group of a filter alternative: "C01" holds for countries 0 and 1.
bool groupHolds(QStringView group, const core::Identity& site) {
    // For "C01" and a site of country 1, code is 1 and the rest "01" contains "1", so the group
    // holds; for country 2 it does not.
    int code = 0;
    // The group is never empty here, because filterHolds splits with SkipEmptyParts. The letter is
    // matched in either case, and any other letter makes the group fail.
    switch (group.front().toUpper().unicode()) {
    case 'C': code = site.country; break;
    case 'S': code = site.system; break;
    case 'V': code = site.version; break;
    default: return false;
    }
    // The test is a text search for the code's decimal digits in the rest of the group, not a
    // parse of single digits.
    return group.mid(1).contains(QString::number(code));
}

}  // namespace

QString MenuDef::formTag() const {
    // Only Form entries open a form; commands, menus and separators give an empty string.
    if (kind != MenuKind::Form) return {};
    // Without its own tag, the name loses its first three characters: "mnuExtn1Primary" opens
    // "Extn1Primary". "mnuExtn5PFButton" opens "EXTN5PF" from its tag instead.
    return tag ? QString::fromLatin1(tag) : QString::fromLatin1(name).mid(3);
}

// The span views the static table, so it stays valid for the whole run.
std::span<const MenuDef> menuTable() { return Tree; }

// A linear search in table order; the first entry whose name matches, ignoring case, is returned.
const MenuDef* findMenuDef(const QString& name) {
    for (const MenuDef& d : Tree)
        if (name.compare(QLatin1String(d.name), Qt::CaseInsensitive) == 0) return &d;
    return nullptr;
}
std::span<const CountryMenuDef> countryMenuTable() { return CountryMenus; }

// Alternatives are separated by commas and any one of them is enough. Within an alternative,
// groups are separated by spaces and all of them must hold. For "C0, S234" with country 5 and
// system 3, "C0" fails, then " S234" splits to "S234", which holds, so the result is true.
bool filterHolds(const QString& filter, const core::Identity& site) {
    for (QStringView alternative : QStringView(filter).split(u',')) {
        bool holds = true;
        for (QStringView group : alternative.split(u' ', Qt::SkipEmptyParts))
            holds = holds && groupHolds(group, site);
        if (holds) return true;
    }
    return false;
}

// Every table entry gets exactly one action, parented to this object, so the actions live as long
// as the tree.
MenuTree::MenuTree(QObject* parent) : QObject(parent) {
    for (const MenuDef& d : Tree) {
        auto* a = new QAction(this);
        a->setObjectName(QString::fromLatin1(d.name));
        if (d.kind == MenuKind::Separator) a->setSeparator(true);
        else a->setText(QString::fromUtf8(d.caption));
        // An empty shortcut text gives an empty QKeySequence, which means no shortcut.
        a->setShortcut(QKeySequence(QString::fromLatin1(d.shortcut)));
        a->setVisible(!(d.start & Hidden));
        a->setEnabled(!(d.start & Disabled));
        // setCheckable comes before setChecked because only a checkable action can be checked;
        // this is how mnuBatch starts ticked.
        a->setCheckable(d.start & Tickable);
        a->setChecked(d.start & Ticked);
        // The key is lower-cased so that item() finds a name written in any case, matching
        // findMenuDef.
        items_.insert(a->objectName().toLower(), a);
    }
}

// Gives nullptr for an unknown name, because QHash::value returns a default-constructed pointer.
QAction* MenuTree::item(const QString& name) const { return items_.value(name.toLower()); }

bool MenuTree::reachable(const QString& name) const {
    // Walks from the item up through each entry's menu field. The walk ends at a menu-bar entry,
    // whose menu is nullptr.
    for (const MenuDef* d = findMenuDef(name); d; d = d->menu ? findMenuDef(QString::fromLatin1(d->menu)) : nullptr) {
        const QAction* a = item(QString::fromLatin1(d->name));
        // A single hidden or disabled level anywhere on the chain makes the item unreachable.
        if (!a->isVisible() || !a->isEnabled()) return false;
    }
    // For an unknown name the loop never runs, and this returns false.
    return findMenuDef(name) != nullptr;
}

// menu() gives a QMenu only once one has been attached to the action; until then only the action's
// own state changes.
void MenuTree::setEnabled(const char* name, bool enabled) {
    QAction* a = item(QString::fromLatin1(name));
    // A menu's own window goes with its item: a menu window left enabled
    // would enable its item again whenever the main window is enabled again
    // (after a connect or disconnect), whatever the site.
    if (auto* menu = a->menu<QMenu*>()) menu->setEnabled(enabled);
    a->setEnabled(enabled);
}
// Changes visibility only; the enabled state and any attached menu window are left as they are.
void MenuTree::setVisible(const char* name, bool visible) { item(QString::fromLatin1(name))->setVisible(visible); }

void MenuTree::setCountryMenus(const core::Identity& site) {
    // Hiding everything first means an item shown for a previous site is hidden again when the new
    // site's filter fails. The second pass then shows only the matching items.
    for (const CountryMenuDef& c : CountryMenus) setVisible(c.name, false);
    for (const CountryMenuDef& c : CountryMenus)
        if (filterHolds(QString::fromLatin1(c.shownFor), site)) setVisible(c.name, true);
}

void MenuTree::enableMenus(bool enable, const MenuContext& context) {
    // The save from the PBX is disabled whatever enable is, and the load to the PBX follows
    // context.writeAll alone. Both are therefore set apart from the site menus.
    setEnabled("mnuLoadAllForms", false);
    setEnabled("mnuLoadAllMorvalex", context.writeAll);
    // Every SiteMenus name gets the same state, including whole top-level menus such as Extns and
    // Sys.
    for (const char* name : SiteMenus) setEnabled(name, enable);
    // For country 0, the LCR menu's visibility is left to setCountryMenus, whose "C0" filter shows
    // it. For any other country the menu is hidden and its enabled state is not touched.
    if (context.site.country != 0) setVisible(Lcr, false);
    else setEnabled(Lcr, enable);
}

}  // namespace wxa::shell
