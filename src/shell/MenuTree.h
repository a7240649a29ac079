#pragma once

#include "core/Identity.h"

#include <QHash>
#include <QObject>
#include <span>

class QAction;

namespace wxa::shell {

// The kinds of control in the main window's menu tree.
enum class MenuKind {
    Menu,       // opens the items below it that name it as their menu
    Command,    // runs a command of the main window
    Form,       // a programming item: opens the form of its tag
    Separator,  // a line between groups of items
};

// How a control starts when the main window is created; 0 is visible,
// enabled and not ticked.
enum MenuStart : unsigned {
    Hidden = 1,
    Disabled = 2,
    Ticked = 4,
    Tickable = 8,  // can carry a check mark
};

// One control of the main menu tree.
struct MenuDef {
    const char* name;      // the control's name; "mnuLangName(3)" for an element of a control array
    const char* menu;      // the menu it belongs to; nullptr for an entry of the menu bar itself
    MenuKind kind;
    const char* caption;   // the design caption, shown until the captions table replaces it
    const char* shortcut;  // key sequence ("Ctrl+E", "F7"); "" for none
    unsigned start;        // MenuStart flags
    const char* tag;       // the form tag of a programming item whose tag is not its name without "mnu"

    // The form tag a programming item opens; empty for other controls.
    QString formTag() const;
};

// The whole menu tree in order: the menu bar from left to right, each menu's
// controls from top to bottom, a submenu's items right after it.
std::span<const MenuDef> menuTable();
// The control of that name (letter case ignored), or nullptr.
const MenuDef* findMenuDef(const QString& name);

// The programming items that exist only for some sites, and the sites they
// are shown for, written as identity filters: "C0 V34" is country 0 with
// version 3 or 4 on any system; alternatives are separated by commas.
struct CountryMenuDef {
    const char* name;
    const char* shownFor;
};
std::span<const CountryMenuDef> countryMenuTable();

// Whether a site identity lies in an identity filter of that form.
bool filterHolds(const QString& filter, const core::Identity& site);

// What the site-dependent menu states follow.
struct MenuContext {
    core::Identity site;
    bool onLine = false;
    bool writeAll = false;  // writeAllAllowed
};

// The menu items of the main window, built from the menu table: one action
// per control, named by the control's name, in the start states of the
// table. The window shows them in its menu bar; everything else addresses
// them by name.
class MenuTree : public QObject {
    Q_OBJECT
public:
    explicit MenuTree(QObject* parent = nullptr);

    // The item of that name (letter case ignored), or nullptr.
    QAction* item(const QString& name) const;

    // Whether the user can reach the item: it and every menu above it are
    // visible and enabled. An unreachable item's shortcut does nothing.
    bool reachable(const QString& name) const;

    // Hides every item of the country table, then shows those whose filter
    // holds for the site. No other state of the items changes.
    void setCountryMenus(const core::Identity& site);

    // Enables or disables what needs an open site: the programming menus and
    // the site items of the File, View, Connect and Help menus. The LCR menu
    // is hidden for every country but 0. The whole-site transfers are
    // disabled, except that writing the site to the PBX stays possible on
    // line for a site that has a file.
    void enableMenus(bool enable, const MenuContext& context);

private:
    void setEnabled(const char* name, bool enabled);
    void setVisible(const char* name, bool visible);

    QHash<QString, QAction*> items_;  // by lower-case name
};

}  // namespace wxa::shell
