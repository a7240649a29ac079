// The main window's print command and custom forms.
#include "MainWindow.h"

#include "MenuTree.h"
#include "Startup.h"
#include "core/ErrorLog.h"
#include "core/Messages.h"
#include "forms/CustomForms.h"
#include "forms/PrintSetup.h"
#include "i18n/HelpCaptions.h"
#include "keys/KeyPrint.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

namespace wxa::shell {

// Checks run in order: no visible active form gets a message, the field-help window and key forms
// stop here, a form without a DataTable1 child gets a message, and only a form with one reaches
// activeFormPrint.
void MainWindow::printActiveForm() {
    core::Session& s = app_.session;
    QMdiSubWindow* sub = mdi_->currentSubWindow();
    // A hidden subwindow counts as no form, so the one message inside handled covers both cases.
    QWidget* form = sub && !sub->isHidden() ? sub->widget() : nullptr;  // a closed form is hidden
    core::handled(s.log, QStringLiteral("frmMain - mnuPrintForm_Click"), [&] {
        if (!form) {
            s.prompts.message(core::Msg(s.lang).information().text(2957).title(2956).build());
            return;
        }
        // The field-help window only explains the form below it: it prints nothing.
        if (form == help_) return;
        // The key forms print their key layouts.
        if (keys::activeKeyFormPrint(form)) return;
        // A window without a grid has nothing to print: the user is told so.
        if (!form->findChild<QWidget*>(QStringLiteral("DataTable1"))) {
            s.prompts.message(
                core::Msg(s.lang).information().text(3933).title(2510).titlePlain(form->windowTitle()).build());
            return;
        }
        forms::activeFormPrint(s, form);
    });
}

// At most one frmUniversal is kept: an existing one is shown again instead of a second editor
// being built, and a new editor gets callbacks to rebuild these menus and to load a slot.
void MainWindow::showCustomFormEditor() {
    core::Session& s = app_.session;
    for (QMdiSubWindow* sub : mdi_->subWindowList())
        if (sub->widget() && sub->widget()->objectName() == QLatin1String("frmUniversal")) return showChild(sub->widget());
    core::handled(s.log, QStringLiteral("frmMain - mnuUniversalForm_Click"), [&] {
        auto* editor = new forms::UniversalEditor(
            s, *customForms_, [this] { buildCustomFormMenus(); }, [this](int slot) { loadCustomForm(slot); });
        showChild(editor);
    });
}

// Items are numbered by their 1-based position in definitions, and a blank name leaves a gap:
// names A, empty, C give mnuCustForm(1) and mnuCustForm(3).
void MainWindow::buildCustomFormMenus() {
    core::Session& s = app_.session;
    core::handled(s.log, QStringLiteral("BuildCustomisedFormsAndMenuItems"), [&] {
        QAction* anchor = menus_->item(QStringLiteral("mnuCustForm(0)"));
        QMenu* view = menus_->item(QStringLiteral("mnuView"))->menu();
        for (QAction* a : customItems_) {
            view->removeAction(a);
            a->deleteLater();
        }
        customItems_.clear();
        customForms_->buildInstances();
        const bool enabled = menus_->item(QStringLiteral("mnuUniversalForm"))->isEnabled();
        const QList<forms::CustomFormDef> defs = customForms_->definitions();
        QList<QAction*> after = view->actions();
        const qsizetype at = after.indexOf(anchor);
        // Each item goes before the action that followed the anchor, so the items end up in slot
        // order just after it; with the anchor last or missing, before is null and they are
        // appended.
        QAction* before = at >= 0 && at + 1 < after.size() ? after.at(at + 1) : nullptr;
        for (int slot = 1; slot <= defs.size(); ++slot) {
            const forms::CustomFormDef& d = defs.at(slot - 1);
            if (d.name.isEmpty()) continue;  // counted, but without an item
            auto* a = new QAction(d.name, this);
            a->setObjectName(QStringLiteral("mnuCustForm(%1)").arg(slot));
            a->setEnabled(enabled);
            connect(a, &QAction::triggered, this, [this, slot] { loadCustomForm(slot); });
            view->insertAction(before, a);
            customItems_ << a;
        }
        // The mnuV3 item shows only while at least one custom item exists.
        menus_->item(QStringLiteral("mnuV3"))->setVisible(!customItems_.isEmpty());
    });
}

// Nothing loads unless takeTypedEntries succeeds; then setLoadContext must succeed before
// s.formLoad's tag, caption and sql are checked against the open windows.
void MainWindow::loadCustomForm(int slot) {
    if (!takeTypedEntries()) return;
    core::Session& s = app_.session;
    core::handled(s.log, QStringLiteral("frmMain - mnuCustForm_Click"), [&] {
        if (!customForms_->setLoadContext(slot)) return;
        forms::FormWindowClass* instance = customForms_->instance(slot);
        if (!instance) return;
        // One entry per subwindow in creation order, with empty strings for one without a widget,
        // so an index in clear.focus points at the same entry of windows.
        const QList<QMdiSubWindow*> windows = mdi_->subWindowList(QMdiArea::CreationOrder);
        QList<core::LoadedForm> loaded;
        for (const QMdiSubWindow* sub : windows) {
            const QWidget* w = sub->widget();
            loaded.append({w ? w->property("Tag").toString() : QString(), w ? w->windowTitle() : QString(),
                           w ? w->property("GridRS").toString() : QString()});
        }
        const core::FormClearance clear =
            core::checkDuplicateFormField(s, loaded, s.formLoad.tag, s.formLoad.caption, s.formLoad.sql);
        if (clear.focus >= 0) {
            mdi_->setActiveSubWindow(windows.at(clear.focus));
            return;
        }
        // When the form may not be shown again, the open window whose Tag matches is brought
        // forward; with none matching, nothing happens.
        if (!clear.mayShow) {  // open already
            for (QMdiSubWindow* sub : windows)
                if (sub->widget() && sub->widget()->property("Tag").toString() == s.formLoad.tag) return showChild(sub->widget());
            return;
        }
        // A null window from the instance shows nothing.
        if (QWidget* window = instance->window(nullptr, s.formLoad)) showChild(window);
    });
}

}  // namespace wxa::shell
