// The two whole-site items: the site read from the PBX into a fresh working
// copy, and the working copy written into the PBX.
#include "MainWindow.h"

#include "SiteFiles.h"
#include "Startup.h"
#include "WholeSiteRule.h"
#include "core/ErrorLog.h"
#include "core/Messages.h"
#include "core/Session.h"
#include "online/ProgressWindow.h"

#include <QAction>

namespace wxa::shell {

using core::Msg;

namespace {

// The main window is enabled again on every way out.
struct Disabled {
    QWidget& w;
    explicit Disabled(QWidget& window) : w(window) { w.setEnabled(false); }
    ~Disabled() { w.setEnabled(true); }
};

}  // namespace

void MainWindow::loadAllFormsKELBtoPC() {
    core::Session& s = app_.session;
    core::handled(s.log, QStringLiteral("LoadAllFormsKELBtoPC"), [&] {
        if (siteFiles().openedFormsExist(2608)) return;
        // Without the PBX's country and version there is no template and no
        // block plan to read it by: the site found stays as it is.
        if (!app_.link.pbxIdentified) {
            app_.link.tellIdentity();
            return;
        }
        if (!s.interactiveMode && s.siteDBOpen && s.siteDBEdited &&
            s.prompts.message(Msg(s.lang).question().text(2610).title(2609).build()) != Answer::Yes)
            return;
        Disabled off(*this);
        // The fresh working copy replaces the old one only once every block
        // is in: a read that fails on the line leaves the old site as it was.
        // A new site refused (its edits not settled) ends the read. The old
        // site is put aside as the new copy goes in, and comes back when the
        // copy is not complete (its conversion or a table failed).
        std::unique_ptr<KeptSite> kept;
        QAction* readItem = menuItem(QStringLiteral("mnuLoadAllForms"));
        const bool readEnabled = readItem->isEnabled();
        app_.transferJobs.beforeTables = [&] {
            // The new site is of the PBX's own country: its blocks are laid
            // out for that country's fields.
            return siteFiles().newDB([&] { kept = siteFiles().keepSite(); }, s.pbx.country) && dbVerUpdateForBatch(0, 0);
        };
        s.prompts.setPointer(Pointer::Busy);
        const bool ok = app_.transferJobs.run(core::TransferOpCode::OpReadAll, nullptr);
        app_.transferJobs.beforeTables = {};
        if (!ok && kept) {
            siteFiles().putBack(*kept);
            readItem->setEnabled(readEnabled);  // the site's menus disable it; try again
            updateSystemStatusPanel();          // the site found, or none
        }
        // A site read from the PBX has no file yet, whether or not a site
        // was open before: it is an untitled site, not a new one.
        if (ok) {
            s.siteState = 3;
            setWindowTitle(getMainCaption(s));
        }
        // After a failure the site found is open again as it was.
        menuItem(QStringLiteral("mnuLoadAllMorvalex"))->setEnabled(writeAllAllowed(s));
        s.prompts.setPointer(Pointer::Default);
    });
    updateOVFormControls();
}

void MainWindow::loadAllPCtoKELB() {
    core::Session& s = app_.session;
    core::handled(s.log, QStringLiteral("LoadAllPCtoKELB"), [&] {
        if (siteFiles().openedFormsExist(2605)) return;
        // Refused before the question: nothing is converted or sent.
        if (!siteHasFile(s)) {
            s.prompts.message(Msg(s.lang).information().text(3979).title(2606).build());
            return;
        }
        if (!online::siteFitsPbxCountry(s)) return;
        Disabled off(*this);
        if (s.prompts.message(Msg(s.lang).question().text(2607).title(2606).build()) != Answer::Yes) return;
        // The converted site differs from its file: Exit offers to save it.
        if (!dbVerUpdateForBatch(0, 0, true)) return;
        s.prompts.setPointer(Pointer::Busy);
        app_.transferJobs.run(core::TransferOpCode::OpWriteAll, nullptr);
        s.prompts.setPointer(Pointer::Default);
    });
}

}  // namespace wxa::shell
