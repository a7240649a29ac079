#pragma once

// Helpers of the key tests: a working copy of a template generated for an
// identity, with its numbering maps, telephone types, function-code sets
// and key catalogue built as a site (re)initialisation builds them.

#include "../core/CoreFixtures.h"
#include "../forms/FormFixtures.h"
#include "Generate.h"
#include "keys/FlexButtons.h"
#include "keys/KeyEditorWindow.h"

#include <QAbstractButton>
#include <QDir>
#include <QTemporaryDir>

namespace wxa::test {

// The templates of the identities a test needs, generated once.
class KeyTemplates {
public:
    QString pathOf(const core::Identity& id) {
        const QString path = QDir(dir_.path()).filePath(identityName(id) + QStringLiteral(".Dat"));
        if (!QFile::exists(path))
            wxagen::buildTemplate(TestEnv::builtProgramDir() + QStringLiteral("/") + files::Metadata, WXA_DATA_SOURCE_DIR,
                                  id, path);
        return path;
    }

private:
    QTemporaryDir dir_;
};

// The function-code sets of the key editors, as the site initialisation fills them.
inline void fillKeyCodeSets(core::Session& s) {
    s.stationKeyExclCol.clear();
    s.psKeyCodesCol.clear();
    for (const char* c : {"24", "25"}) s.stationKeyExclCol.add(QLatin1String(c), QLatin1String(c));
    for (const char* c : {"12", "14", "15", "11", "22", "99", "98"}) s.psKeyCodesCol.add(QLatin1String(c), QLatin1String(c));
}

// A site of an identity for the key editors.
struct KeySite {
    std::unique_ptr<TestEnv> env = std::make_unique<TestEnv>();
    std::unique_ptr<core::Session> s;
    keys::FlexButtons catalogue;

    KeySite(KeyTemplates& templates, const core::Identity& id) {
        s = siteOnTemplate(*env, id, templates.pathOf(id));
        s->sysModel.phoneTypes.initialisePhoneTypes(s->log);
        fillKeyCodeSets(*s);
        catalogue.initialiseFlexButtons(s->lang, s->log);
    }
    ScriptedPrompts& prompts() { return env->prompts; }
};

// The codes of the function tabs a key editor shows, in order.
inline QStringList tabCodes(const keys::KeyEditorWindow& w) {
    QStringList out;
    for (QAbstractButton* b : w.functionTabs()) out << b->property("Tag").toString();
    return out;
}

}  // namespace wxa::test
