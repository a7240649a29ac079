/*
 * Gives each test its own folders. paths() points at the build's generated program folder until
 * copyProgramFiles() fills the temporary one, and from then on at that copy. Free helpers build
 * scratch databases, copy a folder as a stopped process leaves it, and spell out the filter
 * columns.
 */
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace wxa::test {

TestEnv::TestEnv() = default;

QString TestEnv::builtProgramDir() { return QStringLiteral(WXA_PROGRAM_DIR); }

void TestEnv::copyProgramFiles() {
    // The metadata and every template (the installation's and each country's).
    QStringList shipped{files::Metadata};
    // Every template matching WXA_Default*.Dat in the built folder is copied along with the
    // metadata.
    shipped += QDir(builtProgramDir()).entryList({QStringLiteral("WXA_Default*.Dat")}, QDir::Files);
    for (const QString& f : shipped) {
        const QString target = QDir(programDir.path()).filePath(f);
        // QFile::copy does not overwrite an existing target, so any earlier copy is removed first.
        QFile::remove(target);
        QFile::copy(QDir(builtProgramDir()).filePath(f), target);
        // Owner read and write, so a test can alter the copy even if the built file was read-only.
        QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    ownProgramDir_ = true;
}

Paths TestEnv::paths() const {
    Paths p;
    p.programDir = ownProgramDir_ ? programDir.path() : builtProgramDir();
    p.dataDir = dataDir.path();
    return p;
}

std::unique_ptr<core::Session> TestEnv::session() { return std::make_unique<core::Session>(paths(), prompts, clock); }

std::unique_ptr<Database> scratchDatabase(const QString& path, const QStringList& statements) {
    QFile::remove(path);
    auto db = Database::create(path);
    for (const QString& s : statements) db->exec(s);
    return db;
}

void copyFiles(const QString& from, const QString& to) {
    for (const QFileInfo& f : QDir(from).entryInfoList(QDir::Files | QDir::Hidden))
        if (f.fileName() != files::InstanceLock) QFile::copy(f.filePath(), QDir(to).filePath(f.fileName()));
}

QString filterColumnsDdl() {
    QStringList cols;
    // Six country columns (0-5), four system columns (1-4) and five version columns (0-4) make 15,
    // one for each value in allFiltersOn().
    for (int c = 0; c <= 5; ++c) cols << QStringLiteral("Country%1 BIT").arg(c);
    for (int s = 1; s <= 4; ++s) cols << QStringLiteral("System%1 BIT").arg(s);
    for (int v = 0; v <= 4; ++v) cols << QStringLiteral("Version%1 BIT").arg(v);
    return cols.join(QStringLiteral(", "));
}

QString allFiltersOn() { return QStringLiteral("1,1,1,1,1,1, 1,1,1,1, 1,1,1,1,1"); }

}  // namespace wxa::test
