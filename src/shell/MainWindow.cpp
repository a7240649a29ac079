/*
 * The program's main MDI window: it builds a client area with a hidden connection panel, a system
 * map and the child window area, a status bar, and a menu bar taken from the menu table. Every
 * menu item and map button ends in runCommand, which first commits typed cell entries, then
 * dispatches by item name to a handler, to switchLanguage for the language items, or to loadForms
 * by form tag. initialise() must run before load(): it refuses a bad data folder, a second
 * instance and databases of another format, opens the metadata and shows the banner that load()
 * later deletes. Most methods read and write the one shared app_.session; closing goes through
 * queryExitProgram, which may keep the program open.
 */
#include "MainWindow.h"
#include "WindowArrangement.h"

#include "Banner.h"
#include "GuideWindow.h"
#include "MainWindowSite.h"
#include "MenuTree.h"
#include "OverviewWindow.h"
#include "SiteFiles.h"
#include "Startup.h"
#include "StatusText.h"
#include "SystemMap.h"
#include "WholeSiteRule.h"
#include "blocks/RomVersions.h"
#include "core/ErrorLog.h"
#include "core/Messages.h"
#include "forms/CustomForms.h"
#include "forms/FormWindowClass.h"
#include "i18n/Captions.h"
#include "i18n/HelpCaptions.h"
#include "online/ConnectionPanel.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "sysmodel/NumberPlan.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSaveFile>
#include <QStatusBar>
#include <QUrl>
#include <QVBoxLayout>

namespace wxa::shell {

using core::Msg;

namespace {
// Settings section used for the language choice and the overview switch.
const QString Registration = QStringLiteral("Registration");
}  // namespace

MainWindow::MainWindow(App& app, QWidget* parent)
    : QMainWindow(parent),
      app_(app),
      mdi_(new QMdiArea(this)),
      siteWindow_(std::make_unique<MainWindowSite>(*this)),
      siteFiles_(std::make_unique<SiteFiles>(app, *siteWindow_)),
      customForms_(std::make_unique<forms::CustomForms>(app.session)) {
    setObjectName(QStringLiteral("frmMain"));
    mdi_->setBackground(QBrush(Qt::black));
    mdi_->setObjectName(QStringLiteral("MDIClient"));

    // The connection panel and below it the system map sit above the client
    // area, each hidden until needed.
    auto* centre = new QWidget(this);
    auto* layout = new QVBoxLayout(centre);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    connectionPanel_ = new online::ConnectionPanel(app_.session.settings, centre);
    connectionPanel_->hide();
    layout->addWidget(connectionPanel_);
    systemMap_ = new SystemMap(centre);
    connect(systemMap_, &SystemMap::buttonClicked, this, &MainWindow::mapButtonClicked);
    layout->addWidget(systemMap_);
    layout->addWidget(mdi_, 1);
    setCentralWidget(centre);

    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    // Panel 1 takes the spare width (stretch 1); the others keep their natural width. Object names
    // count from 1, so statusPanels_[0] is "StatusBar1.Panel1".
    for (size_t i = 0; i < statusPanels_.size(); ++i) {
        statusPanels_[i] = new QLabel(bar);
        statusPanels_[i]->setObjectName(QStringLiteral("StatusBar1.Panel%1").arg(i + 1));
        bar->addPermanentWidget(statusPanels_[i], i == 0 ? 1 : 0);
    }
    setStatusBar(bar);
    buildMenus();
    connect(mdi_, &QMdiArea::subWindowActivated, this, &MainWindow::childActivated);
    // The session's field help shows through this window until the destructor clears it.
    app_.session.fieldHelp.view = this;
    wireLink();
    // Being a field, the document opener can be replaced after construction.
    openDocument = [](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    installOnlineWindows();
}

Banner* MainWindow::banner() const { return banner_.data(); }

// The callbacks that App and its parts hold into this window are cleared so none runs against a
// destroyed window.
MainWindow::~MainWindow() {
    // The child windows close after this class is gone: no more activations.
    disconnect(mdi_, nullptr, this, nullptr);
    // Cleared only when it still points here, so a view set by someone else is left.
    if (app_.session.fieldHelp.view == this) app_.session.fieldHelp.view = nullptr;
    app_.link.onForcedOffLine = nullptr;
    app_.link.onConnectStatus = nullptr;
    app_.watchdog.onLinkLost = nullptr;
    app_.transferJobs.setOwner(nullptr);
    if (banner_) delete banner_;
}

// The menu bar shows the items of the menu tree; a menu item runs its
// command only while the user can reach it, so that the shortcut of an item
// in a hidden or disabled menu does nothing.
void MainWindow::buildMenus() {
    // menuTable must list a menu before its items: an item's parent is looked up in menus, which
    // holds only menus already built.
    menus_ = new MenuTree(this);
    QHash<QString, QMenu*> menus;
    for (const MenuDef& d : menuTable()) {
        const QString name = QString::fromLatin1(d.name);
        QAction* a = menus_->item(name);
        if (d.menu) menus.value(QString::fromLatin1(d.menu))->addAction(a);
        else menuBar()->addAction(a);
        switch (d.kind) {
        case MenuKind::Menu: {
            auto* m = new QMenu(this);
            a->setMenu(m);
            menus.insert(name, m);
            // The Window menu is refilled each time it opens, so it always lists the current
            // children.
            if (name == QLatin1String("mnuWindow")) connect(m, &QMenu::aboutToShow, this, &MainWindow::fillWindowList);
            break;
        }
        case MenuKind::Command:
        case MenuKind::Form:
            connect(a, &QAction::triggered, this, [this, name] {
                // Reachability is checked when the action fires, not when menus are enabled, so a
                // shortcut of a hidden or disabled menu is ignored.
                if (menus_->reachable(name)) runCommand(name);
            });
            break;
        case MenuKind::Separator: break;
        }
    }
}

// Stops at the first window whose editor refuses its text; entries of windows before it stay
// committed.
bool MainWindow::takeTypedEntries() {
    for (QMdiSubWindow* sub : loadedWindows())
        if (sub->widget() && !forms::commitOpenEditors(sub->widget())) return false;
    return true;
}

void MainWindow::runCommand(const QString& item) {
    // A command acts on what the forms show: a text still in a cell editor
    // is taken first, and one its check refuses stops the command.
    if (!takeTypedEntries()) return;
    struct Command {
        const char* item;
        void (MainWindow::*run)();
    };
    static constexpr Command Commands[] = {
        {"mnuNew", &MainWindow::fileNew},
        {"mnuOpen", &MainWindow::fileOpen},
        {"mnuSave", &MainWindow::fileSave},
        {"mnusaveas", &MainWindow::fileSaveAs},
        {"mnuBatch", &MainWindow::batchMode},
        {"mnuInteractive", &MainWindow::interactiveMode},
        {"mnuCloseForms", &MainWindow::closeActiveForm},
        {"mnuCloseAllForms", &MainWindow::closeAllFormsCommand},
        {"mnuExit", &MainWindow::exitProgram},
        {"mnuOverview", &MainWindow::showOverview},
        {"mnuSysMap", &MainWindow::showSystemMap},
        {"mnuOptions", &MainWindow::optionsFormEditor},
        {"mnuOptionsBit", &MainWindow::optionsBitEditor},
        {"mnuAbout", &MainWindow::showAbout},
        {"mnuFormHelpTips", &MainWindow::showFieldHelp},
        {"mnuLogin", &MainWindow::openConnectionPanel},
        {"mnuOn_Offline", &MainWindow::onOffLineClicked},
        {"mnuSystemVersion", &MainWindow::showSystemVersion},
        {"mnuProList", &MainWindow::showProgramList},
        {"mnuTileHorizontal", &MainWindow::tileHorizontal},
        {"mnuTileVertical", &MainWindow::tileVertical},
        {"mnuTileCascade", &MainWindow::tileCascade},
        {"mnuTimeDate", &MainWindow::timeAndDate},
        {"mnuLoadAllForms", &MainWindow::loadAllFormsKELBtoPC},
        {"mnuLoadAllMorvalex", &MainWindow::loadAllPCtoKELB},
        {"mnuPSReg", &MainWindow::psRegistration},
        {"mnuPSDataClear", &MainWindow::psDataClear},
        {"mnuHelpContents", &MainWindow::helpContents},
        {"mnuInstallGuide", &MainWindow::installGuide},
        {"mnuSMDRMonitor", &MainWindow::smdrMonitorCommand},
        {"mnuPrintForm", &MainWindow::printActiveForm},
        {"mnuUniversalForm", &MainWindow::showCustomFormEditor},
        {"mnuImportLang", &MainWindow::importLanguage},
    };
    for (const Command& c : Commands) {
        // Names match without letter case, so "mnuSaveAs" finds "mnusaveas".
        if (item.compare(QLatin1String(c.item), Qt::CaseInsensitive) == 0) {
            (this->*c.run)();
            return;
        }
    }
    // Example: "mnuLangName(3)" has 14 characters; mid(12, 1) gives "3", so switchLanguage(3)
    // runs. A non-number between the brackets falls through to the lookup below.
    static const QLatin1String LanguageItem("mnuLangName(");
    if (item.startsWith(LanguageItem, Qt::CaseInsensitive) && item.endsWith(QLatin1Char(')'))) {
        bool ok = false;
        const int index = item.mid(LanguageItem.size(), item.size() - LanguageItem.size() - 1).toInt(&ok);
        if (ok) return switchLanguage(index);
    }
    // A form item loads its form by tag, a command without a handler reports that it is not
    // available, and an unknown name does nothing.
    const MenuDef* d = findMenuDef(item);
    if (d && d->kind == MenuKind::Form) loadForms(d->formTag());
    else if (d && d->kind == MenuKind::Command) notAvailable(item);
}

void MainWindow::mapButtonClicked(int index) {
    // Goes to runCommand directly, so no reachability check applies; an error is logged under this
    // label with the button index.
    core::handled(app_.session.log, QStringLiteral("frmMain - cmdMap_Click, %1").arg(index),
                  [&] { runCommand(SystemMap::itemOf(index)); });
}

QAction* MainWindow::menuItem(const QString& name) const { return menus_->item(name); }

QAction* MainWindow::languageItem(int index) const {
    return menuItem(QStringLiteral("mnuLangName(%1)").arg(index));
}

void MainWindow::exitProgram() { close(); }


QList<QMdiSubWindow*> MainWindow::loadedWindows() const { return mdi_->subWindowList(QMdiArea::CreationOrder); }

namespace {
// The form's own Tag wins; the frame's Tag, set by loadForms, is used when the form has none.
QString tagOf(const QMdiSubWindow* sub) {
    const QString own = sub->widget() ? sub->widget()->property("Tag").toString() : QString();
    return own.isEmpty() ? sub->property("Tag").toString() : own;
}
}  // namespace

void MainWindow::loadForms(const QString& tag) {
    core::Session& s = app_.session;
    // formLoad in the session is filled before the form's class is asked for a window, which reads
    // it from there.
    core::handled(s.log, QStringLiteral("LoadForms - ") + tag, [&] {
        s.formLoad.tag = tag;
        const core::FormDefEntry* form = core::formOfTag(s, tag);
        if (!form) {
            s.prompts.message(Msg(s.lang).information().text(core::FormNotForSiteText).title(0).build());
            return;
        }
        s.formLoad.caption = s.text(form->formCaption);
        s.formLoad.sql = form->formSql;

        const QList<QMdiSubWindow*> windows = loadedWindows();
        QList<core::LoadedForm> loaded;
        // The list is built from windows in the same order, so clear.focus indexes windows
        // directly.
        for (const QMdiSubWindow* sub : windows)
            loaded.append({tagOf(sub), sub->widget() ? sub->widget()->windowTitle() : QString(),
                           sub->widget() ? sub->widget()->property("GridRS").toString() : QString()});
        const core::FormClearance clear =
            core::checkDuplicateFormField(s, loaded, s.formLoad.tag, s.formLoad.caption, s.formLoad.sql);
        if (clear.focus >= 0) {
            mdi_->setActiveSubWindow(windows.at(clear.focus));
            return;
        }
        // Only the window opened under this very tag is brought forward; if none carries it,
        // nothing is shown.
        if (!clear.mayShow) {  // the very form is open already
            for (QMdiSubWindow* sub : windows)
                if (tagOf(sub) == tag) return showChild(sub->widget());
            return;
        }
        // The form definition must hold a FormWindowClass; anything else throws an Error, logged
        // by handled.
        auto* instance = dynamic_cast<forms::FormWindowClass*>(form->formObject.get());
        if (!instance)
            throw Error(err::ObjectNotSet,
                        QStringLiteral("Object variable or With block variable not set (form %1 has no form class)").arg(tag));
        QWidget* window = instance->window(nullptr, s.formLoad);
        if (!window) return;  // its load failed and has said why
        showChild(window);
        // The frame keeps the tag the form was opened under, whatever the
        // form class does with its own.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) sub->setProperty("Tag", tag);
    });
}

// Shows a window as a child of the client area, or brings it to the front
// when it is one already.
void MainWindow::showChild(QWidget* window) {
    auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    // A widget not yet in this area, or in another one, gets a new frame here; keepInside then
    // keeps the frame within the area.
    if (!sub || sub->mdiArea() != mdi_) sub = mdi_->addSubWindow(window);
    window->show();
    sub->show();
    keepInside(*mdi_, *sub);
    mdi_->setActiveSubWindow(sub);
    sub->raise();
}

void MainWindow::optionsFormEditor() {
    openOptionsEditor(QStringLiteral("Options"), QStringLiteral("SYSAddBit"), 2929);
}
void MainWindow::optionsBitEditor() {
    openOptionsEditor(QStringLiteral("SYSAddBit"), QStringLiteral("Options"), 2930);
}

// The two option editors exclude each other: opening one while the other is a child window shows
// the refusal text instead. The check runs only while some child window is current.
void MainWindow::openOptionsEditor(const QString& tag, const QString& otherTag, int refusal) {
    core::Session& s = app_.session;
    if (mdi_->currentSubWindow()) {
        for (const QMdiSubWindow* sub : mdi_->subWindowList()) {
            if (tagOf(sub) == otherTag) {
                s.prompts.message(Msg(s.lang).information().text(refusal).title(2928).build());
                return;
            }
        }
    }
    loadForms(tag);
}

void MainWindow::showSystemMap() { systemMap_->show(); }

void MainWindow::setCountryMenus() { menus_->setCountryMenus(app_.session.site); }

// Enabling needs no pending window event to run in between: everything it
// sets is read after it returns.
void MainWindow::enableMenus(bool enable) {
    core::Session& s = app_.session;
    menus_->enableMenus(enable, {s.site, s.onLine, writeAllAllowed(s)});
    // For country 0 map button 16 is usable only once the site has a version.
    if (s.site.country == 0) systemMap_->button(16)->setEnabled(s.site.version != 0);
    systemMap_->setVisible(enable);
    buildCustomFormMenus();
    if (enable) {
        updateSystemStatusPanel();
        preloadForm();
        // The number plan is rebuilt only when a site database is open, so menus enabled without a
        // site skip it.
        if (s.siteDB) {  // the numbering maps of the site just opened
            sysmodel::NumberPlan plan(s);
            plan.initialisePhysical();
            plan.initialiseJacks();
        }
    }
    updateOVFormControls();
}

void MainWindow::updateSystemStatusPanel() {
    const core::Session& s = app_.session;
    // The panel stays empty while no site database is open.
    statusPanels_[0]->setText(s.siteDBOpen ? systemStatusText(s.lang, s.site, blocks::getROMNumber(s, s.site, true))
                                           : QString());
}

// Panels count from 1: panel 1 is statusPanels_[0].
QString MainWindow::statusPanelText(int panel) const { return statusPanels_.at(static_cast<size_t>(panel - 1))->text(); }

bool MainWindow::initialise() {
    core::Session& s = app_.session;
    s.prompts.setPointer(Pointer::Busy);

    // A data folder that takes no file (read-only, full, missing) and a
    // second instance are refused before anything of the folder is opened or
    // written; the message is read from the metadata read-only. Only a lock
    // that another process holds says that the program is already running.
    const int folderFault = startup::dataFolderFault(s.paths.dataDir);
    // A folder fault stands in as PermissionError, so the instance lock is not even tried on a
    // folder that takes no file.
    const QLockFile::LockError lock = folderFault ? QLockFile::PermissionError : app_.acquireInstanceLock();
    if (lock != QLockFile::NoError) {
        try {
            // Opened only for the texts of the refusal; a failure here leaves the message without
            // texts.
            startup::openMetadata(s);
            startup::loadLanguage(s);
        } catch (const Error&) {
            // The message then shows without its texts; the refusal stands.
        }
        s.prompts.setPointer(Pointer::Default);
        // Only LockFailedError means another process holds the lock; every other lock error gets
        // the data folder message.
        if (lock == QLockFile::LockFailedError) {
            s.prompts.message(Msg(s.lang).information().text(2947).title(2948).build());
            return false;
        }
        Msg m(s.lang);
        m.stop().text(3737).cr().plain(QDir::toNativeSeparators(s.paths.dataDir)).cr().cr();
        // The fault value is itself a text number, added below the folder path.
        if (folderFault) m.text(folderFault).cr().cr();
        s.prompts.message(m.text(3739).title(3734).build());
        return false;
    }

    // Without the metadata database there are no texts and no forms: the
    // program says so in its own words and ends.
    try {
        startup::openMetadata(s);
    } catch (const Error& e) {
        s.log.logError(e, QStringLiteral("frmMain - MDIForm_Initialize"), true);
        return false;
    }

    bool refused = false;
    // refused carries the outcome out of the lambda, where a return only leaves the lambda; an
    // error caught by handled leaves it false, so start-up goes on.
    core::handled(s.log, QStringLiteral("frmMain - MDIForm_Initialize"), [&] {
        const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
        if (!exe.isEmpty()) s.regAppName = exe;
        startup::loadLanguage(s);
        if (const QString& kept = s.settings.setAsidePath(); !kept.isEmpty())
            s.prompts.message(Msg(s.lang)
                                  .warning()
                                  .text(3708)
                                  .cr()
                                  .cr()
                                  .text(3941)
                                  .plain(QDir::toNativeSeparators(kept))
                                  .cr()
                                  .cr()
                                  .text(3709)
                                  .title(3710)
                                  .build());
        s.pbxDecimalSep = QStringLiteral(".");
        s.fieldDefs.setDbSpeedFactor(1.0f);

        // Databases of another format are refused before anything is written.
        const startup::TemplateInfo info = startup::readTemplateInfo(s);
        s.site.country = info.country;
        // The template must have exactly this format; the metadata version is checked only when
        // one is found.
        if (info.formatVersion != DatabaseFormatVersion) {
            s.prompts.setPointer(Pointer::Default);
            s.prompts.message(Msg(s.lang).stop().text(2949).cr().text(2950).title(2623).build());
            refused = true;
            return;
        }
        if (const auto v = startup::metadataFormatVersion(s); v && *v != DatabaseFormatVersion) {
            s.prompts.setPointer(Pointer::Default);
            s.prompts.message(Msg(s.lang).stop().text(2951).cr().text(2952).title(2623).build());
            refused = true;
            return;
        }
        s.settings.save(Registration, QStringLiteral("Language"), QString::number(s.lang.currentLangId()));

        s.sysModel.country.initialiseForCountry(s);

        banner_ = new Banner(s, app_.session.sysModel.country.countryName, this);
        banner_->setAttribute(Qt::WA_DeleteOnClose);
        banner_->load();
        banner_->show();
        // Lets the banner paint before the rest of start-up runs.
        QCoreApplication::processEvents();

        // The first letter of each text, or a null character when the text is empty.
        s.onLetter = s.text(2045).isEmpty() ? QChar() : s.text(2045).front();
        s.offLetter = s.text(2940).isEmpty() ? QChar() : s.text(2940).front();
        // Language 0 gets the narrower buttons, every other language the wider ones.
        s.buttonWidth = s.lang.currentLangId() == 0 ? 750 : 1100;
    });
    return !refused;
}

void MainWindow::load() {
    core::Session& s = app_.session;
    core::handled(s.log, QStringLiteral("frmMain - MDIForm_Load"), [&] {
        s.buttonBackColor = QStringLiteral("12648447");
        // A temporary site database left from a stopped run is dealt with before any caption or
        // menu is set.
        siteFiles_->recoverTempDB();
        i18n::updateMainCaptions(this, s.lang);
        menuItem(QStringLiteral("mnuDECT"))->setText(s.text(s.site.country == 1 ? 2942 : 2941));
        online::loadConnectionCombos(*connectionPanel_, s.lang);

        core::LanguageMenu languages;
        // The ten language items 0 to 9 are read into the menu state, filled by loadLanguages from
        // the metadata, and written back.
        for (int i = 0; i < 10; ++i)
            languages[i] = {languageItem(i)->isVisible(), languageItem(i)->text(), languageItem(i)->isChecked()};
        s.lang.loadLanguages(*s.metaDB, s.log, languages);
        applyLanguageMenu(languages);

        // Deleted rather than closed; showAbout builds a new banner when banner_ is empty.
        delete banner_;  // the start-up banner is unloaded, not merely hidden
        statusPanels_[1]->setText(s.text(2943).toUpper());

        // A missing setting counts as "1", and it is then written out so the setting exists
        // afterwards.
        if (text::wholeVal(s.settings.get(Registration, QStringLiteral("DisplayOverView"), QStringLiteral("1"))) == 1) {
            s.settings.save(Registration, QStringLiteral("DisplayOverView"), QStringLiteral("1"));
            showOverview();
        }
        startup::getRegionalSettings(s);
        s.prompts.setPointer(Pointer::Default);
    });
}

void MainWindow::applyLanguageMenu(const core::LanguageMenu& menu) {
    for (int i = 0; i < 10; ++i) {
        QAction* item = languageItem(i);
        item->setVisible(menu[i].visible);
        // Item 0 keeps its caption; only the items 1 to 9 take names from the metadata.
        if (i > 0) item->setText(menu[i].caption);
        item->setChecked(menu[i].checked);
    }
}

void MainWindow::showOverview() {
    // The overview is built once and then only brought forward; its buttons run through runCommand
    // like the menus.
    if (!overview_)
        overview_ = new OverviewWindow(app_.session, *menus_, [this](const QString& item) { runCommand(item); });
    showChild(overview_);
}

void MainWindow::showAbout() {
    // A banner is built again when the start-up one is gone; shown from About it gets its close
    // button.
    if (!banner_) {
        banner_ = new Banner(app_.session, app_.session.sysModel.country.countryName, this);
        banner_->setAttribute(Qt::WA_DeleteOnClose);
        banner_->load();
    }
    banner_->setCloseVisible(true);
    banner_->show();
}

i18n::HelpCaptionsWindow* MainWindow::helpWindow() const { return help_.data(); }

void MainWindow::setNotes(const QString& notes) {
    // The help window is made hidden on first use, so notes can be set before it is ever shown.
    if (!help_) {
        help_ = new i18n::HelpCaptionsWindow(app_.session.lang, app_.session.log, this);
        help_->hide();
    }
    help_->setNotes(notes);
}

void MainWindow::showFieldHelp() {
    // Nothing happens without a current child window, a help window or notes to show.
    if (!mdi_->currentSubWindow() || !help_ || help_->notes().isEmpty()) return;
    // Checked before showChild, which gives the window a frame, so the position below is set on
    // the first showing only.
    const bool placed = qobject_cast<QMdiSubWindow*>(help_->parentWidget());
    showChild(help_);
    // First shown at 60,345 twips, 5445 x 5265 twips with its frame.
    if (!placed) help_->parentWidget()->setGeometry(4, 23, 363, 351);
    help_->setFocus();
}

void MainWindow::childActivated(QMdiSubWindow* sub) {
    QWidget* form = sub ? sub->widget() : nullptr;
    core::Session& s = app_.session;
    // Activating the help window itself must not replace its notes.
    if (!form || form == help_) return;
    const QString tag = form->property("Tag").toString();
    // The option-bit editors explain their bits from the help files beside
    // the program rather than by field.
    if (form->objectName() == QLatin1String("frmOptions")) {
        // The class bit editor ("COSAddBit") uses WXAAuxC.Lib; every other frmOptions form uses
        // WXAAux.Lib.
        const bool classBits = tag.compare(QLatin1String("COSAddBit"), Qt::CaseInsensitive) == 0;
        const QString file = classBits ? QStringLiteral("WXAAuxC.Lib") : QStringLiteral("WXAAux.Lib");
        setNotes(core::readTextFile(s.paths.program(file), s.prompts, s.lang));
        return;
    }
    const QString source = form->property("GridRS").toString();
    // Forms without a grid source, or no open site database, leave the field help as it is.
    if (source.isEmpty() || !s.siteDB) return;
    core::handled(s.log, tag + QStringLiteral(" - Form_Activate"), [&] {
        // LIMIT 0 returns the source's column names without reading any row.
        const QStringList columns =
            s.siteDB->query(QStringLiteral("SELECT * FROM (%1) LIMIT 0").arg(source)).columns;
        s.fieldHelp.show(s, columns);
    });
}

void MainWindow::fileNew() { siteFiles_->newDB(); }

void MainWindow::fileOpen() { siteFiles_->fileOpen(); }

void MainWindow::siteSaved() {
    // Writing all forms to the system depends on the saved state, so the item is re-evaluated
    // after each save.
    menuItem(QStringLiteral("mnuLoadAllMorvalex"))->setEnabled(writeAllAllowed(app_.session));
    updateOVFormControls();
}

void MainWindow::fileSave() {
    siteFiles_->saveDB();
    siteSaved();
}

void MainWindow::fileSaveAs() {
    siteFiles_->saveDatabase(false);
    siteSaved();
}

// The order matters: forms close first, then edits are settled outside interactive mode, then the
// link is dropped, and only then is the working copy closed.
bool MainWindow::queryExitProgram() {
    core::Session& s = app_.session;
    // The forms unload first, each asking about its own unsaved changes: one
    // that keeps them keeps the program running, with the site untouched.
    if (!closeAllForms()) return false;
    if (!s.interactiveMode && !siteFiles_->settleEdits()) return false;
    if (s.onLine) app_.connection.disconnect();

    siteFiles_->closeWorkingCopy(true);
    return true;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A close already accepted once passes without asking again.
    if (exitAccepted_) {
        event->accept();
        return;
    }
    bool end = false;
    const bool clean = core::handled(app_.session.log, QStringLiteral("frmMain - MDIForm_Unload"),
                                     [&] { end = queryExitProgram(); });
    // An error during the exit questions lets the window close all the same; only a clean refusal
    // keeps it open.
    if (clean && !end) {
        event->ignore();
        return;
    }
    // Set only when the questions were all answered yes, so after an error a later close asks
    // again.
    exitAccepted_ = end;
    if (banner_) banner_->close();
    if (guide_) guide_->close();
    mdi_->closeAllSubWindows();
    event->accept();
}

}  // namespace wxa::shell
