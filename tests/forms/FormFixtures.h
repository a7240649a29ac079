#pragma once

// Helpers of the form tests: a working copy of the template of the small or
// the large model with its numbering maps built, the contexts that open its
// forms, and what the site tables hold.

#include "TestEnv.h"
#include "WindowShot.h"
#include "cells/CellFixtures.h"
#include "cells/CharClasses.h"
#include "core/Session.h"
#include "platform/Recordset.h"
#include "sysmodel/NumberPlan.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QWidget>

namespace wxa::test {

inline QString identityName(const core::Identity& id) {
    return QStringLiteral("%1-%2-%3").arg(id.country).arg(id.system).arg(id.version);
}

// A session on a fresh working copy of the template at templatePath: field
// and form definitions, value lists, toggle letters and the numbering maps.
inline std::unique_ptr<core::Session> siteOnTemplate(TestEnv& env, const core::Identity& site, const QString& templatePath) {
    auto s = siteSession(env, site);
    const QString copy = QDir(env.dataDir.path()).filePath(QStringLiteral("site.dat"));
    QFile::remove(copy);
    QFile::copy(templatePath, copy);
    QFile(copy).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    s->siteDB = Database::open(copy, Database::Mode::ReadWrite);
    s->onLetter = s->text(2045).front();
    s->offLetter = s->text(2940).front();
    sysmodel::NumberPlan plan(*s);
    plan.initialisePhysical();
    plan.initialiseJacks();
    return s;
}

// The load context of a form by its name, as the form dispatch sets it.
inline core::FormLoadContext formContext(core::Session& s, const QString& formName) {
    const Rows r = s.metaDB->query(
        QStringLiteral("SELECT FormCaption, FormSQL FROM FormDef WHERE FormName = ?"), {formName});
    if (r.isEmpty()) return {formName, {}, {}};
    return {formName, s.text(r.rows.front().at(0).toInt()), r.rows.front().at(1).toString()};
}

// The template A forms of the site's identity.
inline QStringList templateAForms(core::Session& s) {
    QStringList names;
    for (const QVariantList& r :
         s.metaDB->query(QStringLiteral("SELECT FormName FROM FormDef WHERE FormType = 'TemplateA' AND %1 ORDER BY FormName")
                             .arg(core::identityFilter(s.site))).rows)
        names << r.at(0).toString();
    return names;
}

// A digest of every row of a table with the types of its values.
inline QByteArray tableDigest(Database& db, const QString& table) {
    QCryptographicHash h(QCryptographicHash::Sha1);
    const Rows rows = db.query(QStringLiteral("SELECT * FROM \"%1\" ORDER BY 1").arg(table));
    for (const QVariantList& r : rows.rows)
        for (const QVariant& v : r) h.addData((v.isNull() ? QStringLiteral("\\N") : v.typeName() + v.toString()).toUtf8() + '\t');
    return h.result();
}

}  // namespace wxa::test
