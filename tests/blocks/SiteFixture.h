#pragma once

// A site of one identity for the block tests: the template the generator
// builds for it, opened as the working copy, with the field and block
// definitions loaded as if a PBX of the same identity were connected.

#include "Generate.h"
#include "TestEnv.h"
#include "blocks/BlockRows.h"
#include "core/Session.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>

namespace wxa::test {

inline QString identityName(const core::Identity& id) {
    return QStringLiteral("%1-%2-%3").arg(id.country).arg(id.system).arg(id.version);
}

// The generated templates of some identities, built once per test program.
class Templates {
public:
    QString path(const core::Identity& id) {
        const QString p = QDir(dir_.path()).filePath(identityName(id) + QStringLiteral(".Dat"));
        if (!QFile::exists(p)) wxagen::buildTemplate(metaPath(), QStringLiteral(WXA_DATA_SOURCE_DIR), id, p);
        return p;
    }
    static QString metaPath() { return TestEnv::builtProgramDir() + QLatin1Char('/') + files::Metadata; }

private:
    QTemporaryDir dir_;
};

struct Site {
    TestEnv env;
    std::unique_ptr<core::Session> s = env.session();

    Site(Templates& templates, const core::Identity& id) {
        const QString copy = QDir(env.dataDir.path()).filePath(QStringLiteral("site.dat"));
        QFile::copy(templates.path(id), copy);
        QFile(copy).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        s->metaDB = Database::open(Templates::metaPath(), Database::Mode::ReadOnly);
        s->lang.loadResources(*s->metaDB, s->log);
        s->site = s->pbx = id;
        s->fieldDefs.initialise(*s->metaDB, id, s->valueLists, s->lang, s->log, s->clock);
        s->lookups.loadParLayFormTag(*s->metaDB);
        s->blockDefs.loadBlockDef(*s->metaDB, id);
        s->sysModel.country.initialiseForCountry(*s);
        s->siteDB = Database::open(copy, Database::Mode::ReadWrite);
    }

    QStringList columnsOf(const QString& table) const {
        QStringList names;
        for (const ColumnInfo& c : s->siteDB->columns(table)) names << c.name;
        return names;
    }

    // Every table of a whole-site transfer, one way.
    void pass(blocks::RowMode mode) {
        for (const QString& t : blocks::blockTables(*s->siteDB)) blocks::readWriteBlock(*s, mode, t, columnsOf(t));
    }
};

}  // namespace wxa::test
