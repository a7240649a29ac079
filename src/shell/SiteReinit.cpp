/*
 * Implements each rebuild step by passing it to the part of the running App or main window that
 * owns what it rebuilds, and runs the full rebuild inside a logged block. Every step is wrapped so
 * that a duplicate-key or invalid-argument error abandons only that step. Any other error leaves
 * the loop, so the later steps, the function-code refills and the status panel do not run.
 */
#include "SiteReinit.h"

#include "SiteWindow.h"
#include "Startup.h"
#include "core/ErrorLog.h"
#include "core/Session.h"

namespace wxa::shell {

void AppReinitSteps::initialiseForCountry() { app_.session.sysModel.country.initialiseForCountry(app_.session); }

void AppReinitSteps::loadFormDef() {
    core::Session& s = app_.session;
    s.formDefs.loadFormDef(*s.metaDB, s.site, app_.formClasses);
}

void AppReinitSteps::setCountryMenus() { window_.setCountryMenus(); }

void AppReinitSteps::initialisePhoneTypes() { app_.session.sysModel.phoneTypes.initialisePhoneTypes(app_.session.log); }

void AppReinitSteps::initialiseDILCollection() {
    core::Session& s = app_.session;
    s.sysModel.dil.initialiseDILCollection(
        [&]() -> const KeyedCollection<QString>& {
            // The DIL buttons are built inside the callback, so their labels exist only when the
            // DIL collection asks for them; the returned collection stays owned by
            // app_.dilButtons.
            app_.dilButtons.initialiseDILButtons(s.lang, s.log);
            return app_.dilButtons.labelCol;
        },
        s.log);
}

void AppReinitSteps::initialiseFlexButtons() { app_.flexButtons.initialiseFlexButtons(app_.session.lang, app_.session.log); }

void AppReinitSteps::initialiseFlexNumCollections() {
    core::Session& s = app_.session;
    s.flexNumSets.initialiseFlexNumCollections(s.site.country, s.site.version);
}

void AppReinitSteps::updateSystemStatusPanel() { window_.updateSystemStatusPanel(); }

namespace {

// Runs one step; a collection error abandons only that step.
template <typename F>
void passingOverCollectionErrors(F&& step) {
    try {
        std::forward<F>(step)();
    } catch (const Error& e) {
        // Only these two error numbers count as collection errors; rethrowing the rest lets them
        // leave romParInitialise.
        if (e.number() != err::DuplicateKey && e.number() != err::InvalidArgument) throw;
    }
}

// Clearing first drops the codes of the previous site. Each add is guarded on its own, so a
// duplicate code is skipped and the codes after it are still added. Each code serves as both key
// and value.
void refill(KeyedCollection<QString>& set, std::initializer_list<const char*> codes) {
    set.clear();
    for (const char* c : codes)
        passingOverCollectionErrors([&] { set.add(QLatin1String(c), QLatin1String(c)); });
}

}  // namespace

void romParInitialise(core::Session& s, ReinitSteps& steps) {
    core::logged(s.log, QStringLiteral("ROMParInitialise"), [&] {
        // The steps run through member pointers over a fixed list, so they keep the declared order
        // whatever ReinitSteps implementation is given.
        for (void (ReinitSteps::*step)() : {&ReinitSteps::initialiseForCountry, &ReinitSteps::loadFormDef,
                                            &ReinitSteps::setCountryMenus, &ReinitSteps::initialisePhoneTypes,
                                            &ReinitSteps::initialiseDILCollection, &ReinitSteps::initialiseFlexButtons,
                                            &ReinitSteps::initialiseFlexNumCollections})
            passingOverCollectionErrors([&] { (steps.*step)(); });
        // Codes of 10 and below are offered by both editors whatever these hold.
        refill(s.stationKeyExclCol, {"24", "25"});
        refill(s.psKeyCodesCol, {"12", "14", "15", "11", "22", "99", "98"});
        passingOverCollectionErrors([&] { steps.updateSystemStatusPanel(); });
    });
}

}  // namespace wxa::shell
