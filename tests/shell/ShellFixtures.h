#pragma once

// Helpers of the main-window tests: a started main window, the form table
// of a site, and the tags of the open child windows.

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
