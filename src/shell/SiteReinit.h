#pragma once

namespace wxa::core {
class Session;
}

namespace wxa::shell {

class App;
class SiteWindow;

// The steps that rebuild what depends on the site identity, each the
// procedure of the part of the program that owns what it rebuilds.
class ReinitSteps {
public:
    virtual ~ReinitSteps() = default;
    virtual void initialiseForCountry() = 0;
    virtual void loadFormDef() = 0;
    virtual void setCountryMenus() = 0;
    virtual void initialisePhoneTypes() = 0;
    virtual void initialiseDILCollection() = 0;
    virtual void initialiseFlexButtons() = 0;
    virtual void initialiseFlexNumCollections() = 0;
    virtual void updateSystemStatusPanel() = 0;
};

// The steps of the running program: the tables one run holds and the main
// window's menus and status bar.
class AppReinitSteps : public ReinitSteps {
public:
    AppReinitSteps(App& app, SiteWindow& window) : app_(app), window_(window) {}

    void initialiseForCountry() override;
    void loadFormDef() override;
    void setCountryMenus() override;
    void initialisePhoneTypes() override;
    void initialiseDILCollection() override;
    void initialiseFlexButtons() override;
    void initialiseFlexNumCollections() override;
    void updateSystemStatusPanel() override;

protected:
    App& app_;
    SiteWindow& window_;
};

// Rebuilds, in one fixed order, everything that depends on the identity of
// the open site apart from the field definitions: country defaults, form
// table, country menus, telephone types, DIL codes, key catalogue,
// flexible-number row sets, the two function-code sets of the key editors
// and the status panel. A step that fails with a collection error (duplicate
// or missing key, or a bad argument) is passed over and the run goes on; any
// other error is logged and raised, and the later steps do not run.
void romParInitialise(core::Session& session, ReinitSteps& steps);

}  // namespace wxa::shell
