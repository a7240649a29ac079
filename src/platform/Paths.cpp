/*
 * Resolves the program and data folders from the environment and builds file paths inside them. It
 * also chooses which metadata database is in use and finds a free name for a damaged file.
 */
#include "Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace wxa {

Paths Paths::fromEnvironment(const QString& executableDir) {
    Paths p;
    p.programDir = qEnvironmentVariable("WXA_PROGRAM_DIR", executableDir);
    p.dataDir = qEnvironmentVariable("WXA_DATA_DIR");
    if (p.dataDir.isEmpty()) {
        p.dataDir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/wxa");
    }
    // Creates the data folder and any missing parent folders, so later writes into it find the
    // folder there.
    QDir().mkpath(p.dataDir);
    return p;
}

QString Paths::program(const QString& fileName) const { return QDir(programDir).filePath(fileName); }

QString Paths::data(const QString& fileName) const { return QDir(dataDir).filePath(fileName); }

bool Paths::metadataIsUserCopy() const { return QFileInfo::exists(data(files::Metadata)); }

QString damagedNameFor(const QString& path) {
    const QFileInfo info(path);
    QString name;
    // The first pass has no number and later passes add -2, -3 and so on. For "Temp.dat" this
    // gives "Temp-damaged.dat", or "Temp-damaged-2.dat" when that one exists; completeBaseName
    // keeps every dot but the last.
    for (int n = 1; name.isEmpty() || QFileInfo::exists(name); ++n)
        name = info.dir().filePath(info.completeBaseName() + QStringLiteral("-damaged") +
                                   (n > 1 ? QStringLiteral("-%1").arg(n) : QString()) + QLatin1Char('.') + info.suffix());
    return name;
}

QString Paths::metadataPath() const {
    return metadataIsUserCopy() ? data(files::Metadata) : program(files::Metadata);
}

}  // namespace wxa
