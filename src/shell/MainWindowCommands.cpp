// The main window's other commands: the program list and the overview, the
// arrangement of the child windows, the clock, the portable-station
// commands and the two guides.
#include "MainWindow.h"

#include "GuideWindow.h"
#include "HelpFiles.h"
#include "MenuTree.h"
#include "OverviewWindow.h"
#include "ProgramList.h"
#include "Startup.h"
#include "WindowArrangement.h"
#include "core/ErrorLog.h"
#include "core/Messages.h"
#include "core/Session.h"
#include "forms/StandInForm.h"
#include "platform/Recordset.h"
#include "platform/Error.h"
#include "platform/Text.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

namespace wxa::shell {

using core::Msg;

namespace texts {
constexpr int NotAvailable = 3960;     // the command is not available in this version
constexpr int GuideMissing = 3961;     // followed by the document's path
constexpr int GuideTitle = 3962;
constexpr int GuideNotOpened = 3963;   // followed by the document's path
constexpr int PSReadFailed = 3964;
constexpr int OpenWindowsTitle = 2928;
constexpr int CloseOtherWindows = 2931;
constexpr int TimeDateOffLine = 2958;
constexpr int TimeDateTitle = 2959;
constexpr int PSNotRegistrable = 2960;
constexpr int PSTitle = 2961;
}  // namespace texts

namespace {
// A PBX without a cell station to register through reports this value.
constexpr int NoCellStation = 255;
}  // namespace

void MainWindow::notAvailable(const QString& item) {
    core::Session& s = app_.session;
    const QAction* a = menuItem(item);
    const QString caption = a ? QString(a->text()).remove(QLatin1Char('&')).trimmed() : item;
    s.prompts.message(Msg(s.lang).information().text(texts::NotAvailable).titlePlain(caption).build());
}

ProgramListWindow* MainWindow::programList() const { return programList_.data(); }

OverviewWindow* MainWindow::overviewWindow() const { return qobject_cast<OverviewWindow*>(overview_.data()); }

void MainWindow::showProgramList() {
    const bool created = !programList_;
    if (created) {
        ProgramCommands commands;
        commands.timeDate = [this] { timeAndDate(); };
        commands.psRegistration = [this] { psRegistration(); };
        commands.psDataClear = [this] { psDataClear(); };
        commands.optionsEditor = [this] { runCommand(QStringLiteral("mnuOptions")); };
        commands.loadForms = [this](const QString& tag) { loadForms(tag); };
        programList_ = new ProgramListWindow(app_.session, std::move(commands));
    }
    showChild(programList_);
    if (created) programList_->parentWidget()->move(0, 0);  // opens at the top left corner
    programList_->grid()->setFocus();
}

void MainWindow::updateOVFormControls() {
    core::handled(app_.session.log, QStringLiteral("UpdateOVFormControls"), [&] {
        if (OverviewWindow* w = overviewWindow()) w->updateCmdEnabled();
    });
}

void MainWindow::tileHorizontal() { tileHorizontally(*mdi_); }
void MainWindow::tileVertical() { tileVertically(*mdi_); }
void MainWindow::tileCascade() { cascade(*mdi_); }

// The Window menu lists the open child windows below its arrangements; the
// active one carries the check mark, and choosing one activates it.
void MainWindow::fillWindowList() {
    QMenu* menu = menuItem(QStringLiteral("mnuWindow"))->menu();
    qDeleteAll(windowList_);
    windowList_.clear();
    const QList<QMdiSubWindow*> windows = listedWindows(*mdi_);
    if (windows.isEmpty()) return;
    windowList_.append(menu->addSeparator());
    for (qsizetype i = 0; i < windows.size(); ++i) {
        QMdiSubWindow* sub = windows[i];
        const QString title = sub->widget() ? sub->widget()->windowTitle() : sub->windowTitle();
        QAction* a = menu->addAction(i < 9 ? QStringLiteral("&%1 %2").arg(i + 1).arg(title) : title);
        a->setObjectName(QStringLiteral("mnuWindowList(%1)").arg(i));
        a->setCheckable(true);
        a->setChecked(sub == mdi_->currentSubWindow());
        connect(a, &QAction::triggered, this, [this, sub = QPointer<QMdiSubWindow>(sub)] {
            if (!sub) return;
            if (sub->isMinimized()) sub->showNormal();
            mdi_->setActiveSubWindow(sub);
        });
        windowList_.append(a);
    }
}

void MainWindow::timeAndDate() {
    core::Session& s = app_.session;
    if (!s.onLine) {
        s.prompts.message(Msg(s.lang).information().text(texts::TimeDateOffLine).title(texts::TimeDateTitle).build());
        return;
    }
    if (onlineWindows_.timeDate) onlineWindows_.timeDate();
    else notAvailable(QStringLiteral("mnuTimeDate"));
}

// Only the program list and the field-help window may stay open while
// portable stations are registered or cleared.
bool MainWindow::otherWindowsOpen() {
    core::Session& s = app_.session;
    if (!mdi_->currentSubWindow()) return false;
    for (const QMdiSubWindow* sub : loadedWindows()) {
        const QWidget* w = sub->widget();
        if (!w || sub->isHidden()) continue;
        const QString name = w->objectName();
        if (name == QLatin1String("frmHelpCaptions") || name == QLatin1String("frmMain") ||
            name == QLatin1String("frmProgramList"))
            continue;
        s.prompts.message(Msg(s.lang).information().text(texts::CloseOtherWindows).title(texts::OpenWindowsTitle).build());
        return true;
    }
    return false;
}

void MainWindow::psRegistration() {
    core::Session& s = app_.session;
    core::handled(s.log, QStringLiteral("frmMain - mnuPSReg_Click"), [&] {
        if (otherWindowsOpen()) return;
        // From the second software version on the PBX says whether it has a
        // cell station to register through. Registration starts only on its
        // answer: a read that failed has not told it.
        if (s.pbx.version > 0) {
            if (!s.siteDB) throw Error(err::ObjectNotSet, QStringLiteral("Object variable or With block variable not set (no site)"));
            Recordset rs(*s.siteDB, QStringLiteral("SELECT SYSPRMCS FROM SystemMiscellaneous"));
            const bool read = s.transferRunner && s.transferRunner->run(core::TransferOpCode::OpReadForm, &rs);
            if (!s.onLine) return;  // the lost link has been reported
            if (!read) {
                s.prompts.message(Msg(s.lang).warning().text(texts::PSReadFailed).title(texts::PSTitle).build());
                return;
            }
            rs.requery();
            if (!rs.eof() && text::wholeVal(rs.value(0).toString()) == NoCellStation) {
                s.prompts.message(Msg(s.lang).warning().text(texts::PSNotRegistrable).title(texts::PSTitle).build());
                return;
            }
        }
        s.formLoad.tag = QStringLiteral("PSRegis");
        if (onlineWindows_.psRegistration) onlineWindows_.psRegistration();
        else notAvailable(QStringLiteral("mnuPSReg"));
    });
}

void MainWindow::psDataClear() {
    core::handled(app_.session.log, QStringLiteral("frmMain - mnuPSDataClear_Click"), [&] {
        if (otherWindowsOpen()) return;
        if (onlineWindows_.psDataClear) onlineWindows_.psDataClear();
        else notAvailable(QStringLiteral("mnuPSDataClear"));
    });
}

void MainWindow::helpContents() { openGuide(UserGuide); }
void MainWindow::installGuide() { openGuide(FeatureGuide); }

void MainWindow::openGuide(const QString& guide) {
    core::Session& s = app_.session;
    const QString path = helpDocument(s.paths, guide, s.lang.currentLangId());
    if (path.isEmpty()) {
        s.prompts.message(Msg(s.lang)
                              .warning()
                              .text(texts::GuideMissing)
                              .plain(s.paths.program(helpDocumentName(guide)))
                              .title(texts::GuideTitle)
                              .build());
        return;
    }
    if (openDocument && openDocument(path)) return;
    // Without a viewer on the desktop the program shows an HTML guide itself.
    if (path.endsWith(QLatin1String(".html"), Qt::CaseInsensitive)) {
        if (!guide_) {
            guide_ = new GuideWindow(this);
            guide_->setAttribute(Qt::WA_DeleteOnClose);
        }
        if (guide_->showDocument(path, s.text(texts::GuideTitle))) {
            guide_->show();
            guide_->raise();
            guide_->activateWindow();
            return;
        }
    }
    s.prompts.message(Msg(s.lang).warning().text(texts::GuideNotOpened).plain(path).title(texts::GuideTitle).build());
}

GuideWindow* MainWindow::guideWindow() const { return guide_.data(); }

void MainWindow::preloadForm() {
    core::Session& s = app_.session;
    if (!s.siteDB) return;
    const QString tag = QStringLiteral("AbsMsgs");
    const core::FormDefEntry* form = core::formOfTag(s, tag);
    auto* instance = form ? dynamic_cast<forms::StandInForm*>(form->formObject.get()) : nullptr;
    // An absent-messages form the user has open is not unloaded.
    if (!instance || instance->isLoaded()) return;
    s.formLoad.tag = tag;
    s.formLoad.sql = form->formSql;
    core::FormLoadContext context = s.formLoad;
    context.preloading = true;
    delete instance->window(nullptr, context);
}

}  // namespace wxa::shell
