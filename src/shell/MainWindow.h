#pragma once

#include "OnlineWindows.h"
#include "core/FieldHelp.h"
#include "core/LangTable.h"
#include "platform/Prompts.h"

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QDialog;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace wxa::i18n {
class HelpCaptionsWindow;
}

namespace wxa::online {
class ConnectionPanel;
}

namespace wxa::forms {
class CustomForms;
}

namespace wxa::shell {

class App;
class Banner;
class GuideWindow;
class MainWindowSite;
class SiteFiles;
class MenuTree;
class OverviewWindow;
class ProgramListWindow;
class SystemMap;

// The MDI main window: parent of every programming form, with the menu bar,
// the connection panel, the status bar, the overview window and the
// field-help window.
class MainWindow : public QMainWindow, public core::FieldHelpView {
    Q_OBJECT
public:
    explicit MainWindow(App& app, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The window's initialise event: databases, language, the start-up
    // refusals, the country defaults and the banner. Returns false when the
    // program must end at once (a refusal); nothing has been written then.
    bool initialise();
    // The window's load event: working copy, captions, language menu, the
    // Batch text and the overview window.
    void load();

    // The exit query: the forms close first (one that keeps its changes
    // cancels the exit), then the save question for an edited site. False
    // keeps the program running; true when the program ends (the working
    // copy is gone and the PBX logged off).
    bool queryExitProgram();

    // Help > About.
    void showAbout();

    // Programming Field Summary Notes (F2): shows the field-help window when
    // a child window is active and the notes are not empty.
    void showFieldHelp();
    // The notes into the field-help window, which is loaded hidden first
    // when it is not loaded.
    void setNotes(const QString& notes) override;
    // The field-help window; null while it is not loaded.
    i18n::HelpCaptionsWindow* helpWindow() const;

    // LoadForms: opens the programming form of a form tag as a child window
    // with the form's caption and record source, or brings the one already
    // open to the front. Refuses, with a message, a form the site's system
    // does not have and a clash with an open custom form. A failure is logged
    // and shown. Every programming item of the menus, the system map and the
    // program list comes here.
    void loadForms(const QString& tag);

    // Enables or disables everything that needs an open site: the menus, the
    // system map and, when enabling, status panel 1.
    void enableMenus(bool enable);
    // Shows the programming items that exist for the site's country, system
    // and version, and hides the others.
    void setCountryMenus();
    // Writes the site's model, version and ROM version into status panel 1;
    // empties it while no site is open.
    void updateSystemStatusPanel();

    // Batch and Interactive mode, and closing the child windows.
    // Batch mode. Leaving Interactive mode closes every form and the working
    // copy (no site is open then); a form that keeps its changes when asked
    // keeps the program in Interactive mode. In Batch mode it applies the
    // Batch menu states again.
    void batchMode();
    // Interactive mode, on line only: a new site from the template (after the
    // save question for an edited site) in which every form reads from the
    // PBX at its load and writes to it at its save.
    void interactiveMode();
    // Closes the field-help window and every child window but the overview.
    // A form may refuse (it keeps unsaved changes); the others still close.
    // True when all closed.
    bool closeAllForms();
    // Closes the active child window, which may refuse.
    void closeActiveForm();
    // File > Select Language: switches the interface to language index (0 to
    // 9) after the user's yes, refused while a window beside the main window
    // is open. The texts in use change only when the new ones loaded.
    void switchLanguage(int index);
    // Batch mode because the link has ended: forms without unsaved changes
    // close without a question; when a form holds unsaved changes, it stays
    // open and the working copy stays open as an unnamed, edited site, so
    // that its OK or Apply saves there. Returns what the user is to be told
    // of the forms, "" when the program was in Batch mode already.
    QString leaveInteractiveMode();

    // Brings the working copy to a system model and software version (system
    // 0: the connected PBX's); see SiteConversion. Raises a failure. With
    // markEdited a site it converted counts as edited (its file differs).
    bool dbVerUpdateForBatch(int system, int version, bool markEdited = false);
    // System Version: the model and version dialog, modal.
    void showSystemVersion();
    // The dialog while it is open (tests answer it); null otherwise.
    QDialog* systemVersionDialog() const;
    // File > Import Language: the language import window, modal; the
    // language menu follows the imported languages.
    void importLanguage();
    // The import window while it is open (tests answer it); null otherwise.
    QDialog* langUpdateDialog() const;
    // File > Print Form: the print dialog of the active programming form.
    void printActiveForm();
    // View > Custom Form Editor.
    void showCustomFormEditor();
    // The custom forms' menu items and form instances, made anew from their
    // definitions (at every menu enabling and after the editor changed them).
    void buildCustomFormMenus();
    // A custom form's menu item: opens the form of its slot (1 to 15).
    void loadCustomForm(int slot);
    forms::CustomForms& customForms() const { return *customForms_; }

    // The site file commands of the File menu.
    void fileNew();
    void fileOpen();
    void fileSave();
    void fileSaveAs();

    // The connection to the PBX: the connection panel (mnuLogin), its
    // Connect and Disconnect, the status menu (mnuOn_Offline), and the main
    // window's part when the link is lost (the DSR watchdog, a reply that
    // did not come). That part never runs while a transfer job or a nested
    // event loop is under way: it waits until control is back at the top.
    void openConnectionPanel();
    void connectClicked();
    void disconnectClicked();
    void onOffLineClicked();
    online::ConnectionPanel* connectionPanel() const { return connectionPanel_; }
    // While a connection is made only the panel's Stop takes input.
    void setConnecting(bool connecting);

    // The other commands of the main window.
    // The program list, brought to the front when it is open.
    void showProgramList();
    ProgramListWindow* programList() const;
    OverviewWindow* overviewWindow() const;
    // Brings the overview's buttons and drawing up to date when it is open;
    // never opens it.
    void updateOVFormControls();
    // The Window menu's arrangements of the child windows.
    void tileHorizontal();
    void tileVertical();
    void tileCascade();
    // Time and Date Setting: the clock window, on line only.
    void timeAndDate();
    // The whole site from the PBX into a fresh working copy, and back.
    void loadAllFormsKELBtoPC();
    void loadAllPCtoKELB();
    // Portable-station registration and data clear: refused while a window
    // other than the program list and the field-help window is open;
    // registration first reads from the PBX whether it may register.
    void psRegistration();
    void psDataClear();
    // The user guide (F1) and the features guide (F3) of the language in
    // use, in the desktop's viewer, or in a window of the program's own when
    // the desktop has none.
    void helpContents();
    void installGuide();
    // That window while it is open; null otherwise.
    GuideWindow* guideWindow() const;
    // The windows of the on-line services, given by their owner.
    OnlineWindows& onlineWindows() { return onlineWindows_; }
    // Opens a document in the desktop's viewer; false when it could not.
    std::function<bool(const QString&)> openDocument;

    QMdiArea* mdiArea() const { return mdi_; }
    QString statusPanelText(int panel) const;
    Banner* banner() const;
    QAction* menuItem(const QString& name) const;
    MenuTree& menus() const { return *menus_; }
    SystemMap* systemMap() const { return systemMap_; }
    QWidget* overview() const { return overview_; }
    bool exitAccepted() const { return exitAccepted_; }
    SiteFiles& siteFiles() const { return *siteFiles_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // After File > Save or Save As: a site saved to its first file can be
    // written whole to the PBX.
    void siteSaved();
    void wireLink();
    void linkLost(bool wasOnLine);
    void forcedOffLine(const std::optional<Message>& told);
    // What waits for the link's own message of a lost link: shown after it.
    void tellAfterLinkLoss(const Message& message);
    void tellWaiting();
    void setStatusMenu(const QString& caption);
    void disableWholeSiteItems();
    void atTopLevel(std::function<void()> part, int delayMs = 0);

    void buildMenus();
    // Runs the command of a menu item, as choosing it or its system-map
    // button does.
    void runCommand(const QString& item);
    // Ends every open cell editor of the child windows as Enter would; false
    // when a typed text was refused (the command that was to run does not).
    bool takeTypedEntries();
    // A click on a system-map button: the command of its menu item, with any
    // failure logged under the button and shown.
    void mapButtonClicked(int index);
    // The loaded child windows, in the order they were loaded.
    QList<QMdiSubWindow*> loadedWindows() const;
    void showChild(QWidget* window);
    void showSystemMap();
    void exitProgram();
    // The two editors of the options are never open together: each refuses
    // while the other one's window is open.
    void optionsFormEditor();
    void optionsBitEditor();
    void openOptionsEditor(const QString& tag, const QString& otherTag, int refusal);
    // The PBX's own services open these windows: the clock and the two
    // portable-station windows.
    void installOnlineWindows();
    // The SMDR terminal on its own port; logs off from the PBX first.
    void smdrMonitorCommand();
    QAction* languageItem(int index) const;
    void applyLanguageMenu(const core::LanguageMenu& menu);
    void showOverview();
    // A command of the menus that this program does not offer yet says so.
    void notAvailable(const QString& item);
    // The refusal of the portable-station commands while other windows are open.
    bool otherWindowsOpen();
    void openGuide(const QString& guide);
    // The Window menu's list of the open child windows.
    void fillWindowList();
    // Loads and unloads the absent-messages form once, without reading the
    // PBX: a working copy the forms cannot read shows when the site opens.
    void preloadForm();
    // The mode switches' parts.
    void closeAllFormsCommand();
    void closeHelpWindow();
    QList<QMdiSubWindow*> childForms() const;
    bool windowsBesideMainOpen() const;
    void closeWorkingCopy();
    void applyBatchStates(bool siteClosed);
    void showModeTicks();
    // A child window became the active one: a programming form shows the
    // notes on its record source's fields in the field-help window.
    void childActivated(QMdiSubWindow* sub);

    App& app_;
    QMdiArea* mdi_;
    online::ConnectionPanel* connectionPanel_;
    SystemMap* systemMap_;
    MenuTree* menus_ = nullptr;
    std::array<QLabel*, 2> statusPanels_{};
    QPointer<Banner> banner_;
    QPointer<QWidget> overview_;
    QPointer<ProgramListWindow> programList_;
    OnlineWindows onlineWindows_;
    QList<QAction*> windowList_;
    QPointer<i18n::HelpCaptionsWindow> help_;
    QPointer<GuideWindow> guide_;
    bool exitAccepted_ = false;
    QPointer<QDialog> systemVersion_;
    QPointer<QDialog> langUpdate_;
    std::unique_ptr<MainWindowSite> siteWindow_;
    std::unique_ptr<SiteFiles> siteFiles_;
    std::unique_ptr<forms::CustomForms> customForms_;
    QList<QAction*> customItems_;  // mnuCustForm(1) to mnuCustForm(15), in slot order
    bool linkLossPending_ = false;     // the part of a lost link has yet to run
    QList<Message> afterLinkLoss_;
};

}  // namespace wxa::shell
