#pragma once

// Helpers of the main-window tests: a started main window, the form table
// of a site, and the tags of the open child windows.

#include "blocks/BlockImages.h"
#include "blocks/BlockReadWrite.h"
#include "blocks/BlockRows.h"
#include "core/Identity.h"
#include "forms/TemplateAForm.h"
#include "shell/MainWindow.h"
#include "shell/Startup.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <memory>

namespace wxa::test {

inline QString tagOf(const QMdiSubWindow* sub) { return sub->widget()->property("Tag").toString(); }

// The tag of the active child window; empty when none is active.
inline QString currentTag(const shell::MainWindow& w) {
    const QMdiSubWindow* sub = w.mdiArea()->currentSubWindow();
    return sub ? tagOf(sub) : QString();
}

// The tags of the open programming forms, in the order they were opened.
inline QStringList openTags(const shell::MainWindow& w) {
    QStringList tags;
    for (const QMdiSubWindow* sub : w.mdiArea()->subWindowList(QMdiArea::CreationOrder))
        if (const QString tag = tagOf(sub); !tag.isEmpty()) tags << tag;
    return tags;
}

// The template A form of a tag that is open and not closing; null when none.
inline forms::TemplateAWindow* openTemplateA(const shell::MainWindow& w, const QString& tag) {
    for (QMdiSubWindow* sub : w.mdiArea()->subWindowList())
        if (tagOf(sub) == tag && !sub->widget()->isHidden()) return qobject_cast<forms::TemplateAWindow*>(sub->widget());
    return nullptr;
}

// Opens the form of a tag as the menus do; its template A window, or null.
inline forms::TemplateAWindow* loadTemplateA(shell::MainWindow& w, const QString& tag) {
    w.loadForms(tag);
    return openTemplateA(w, tag);
}

// A main window after start-up, without a site; null when start-up refused.
inline std::unique_ptr<shell::MainWindow> startedMainWindow(shell::App& app) {
    auto w = std::make_unique<shell::MainWindow>(app);
    if (!w->initialise()) return nullptr;
    w->load();
    return w;
}

// The form table of a site identity, as a site of it loads it.
inline void loadSiteForms(shell::App& app, const core::Identity& site) {
    core::Session& s = app.session;
    s.site = site;
    s.formDefs.loadFormDef(*s.metaDB, site, app.formClasses);
}

// Writes the open site into the connected PBX block by block, as it
// stands (for a PBX whose memory is no configuration a PBX could hold).
// False when a table or a block would not go.
inline bool programPbxWithSite(shell::App& app) {
    core::Session& s = app.session;
    for (const QString& table : blocks::blockTables(*s.siteDB)) {
        QStringList columns;
        for (const ColumnInfo& c : s.siteDB->columns(table))
            if (s.lookups.parIdCol.find(c.name)) columns << c.name;
        if (!blocks::readWriteBlock(s, blocks::RowMode::RowsToBlocks, table, columns)) return false;
    }
    blocks::BlockReadWrite io(s, app.link);
    for (int id = 1; id < core::BlockDefCount; ++id) {
        const core::BlockDefEntry& e = s.blockDefs.at(id);
        if (e.blockNo > 0 && e.blockNo < 254 && e.blockNo != 192 && !e.values.isEmpty() &&
            !app.link.setBlockDATA(id, io.images().encode(id, blocks::WriteJob::WholeSite)))
            return false;
    }
    return true;
}

// On line with a PBX of that identity and its block table, as a log-in
// leaves the session.
inline void connectTo(shell::App& app, const core::Identity& pbx, bool identified = true) {
    core::Session& s = app.session;
    s.onLine = true;
    app.link.pbxIdentified = identified;
    s.pbx = pbx;
    s.blockDefs.loadBlockDef(*s.metaDB, pbx);
}

}  // namespace wxa::test
