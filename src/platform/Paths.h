#pragma once

#include <QString>

namespace wxa {

// Where the program's files live. The program folder holds what ships with
// the program and is never written: the metadata database "WXA_Data.dat",
// the template "WXA_Default.Dat" and the help files. The data folder is the
// user's writable folder: the error log, the working copy "WXA_Temp.dat",
// the settings file and, once a language has been imported, the user's own
// copy of the metadata database.
struct Paths {
    QString programDir;
    QString dataDir;

    // The program folder is WXA_PROGRAM_DIR or else the executable's folder;
    // the data folder is WXA_DATA_DIR or else the platform's per-user
    // application data folder. The data folder is created when missing.
    static Paths fromEnvironment(const QString& executableDir);

    QString program(const QString& fileName) const;
    QString data(const QString& fileName) const;

    // The metadata database in use: the user's copy when there is one,
    // otherwise the shipped one (opened read-only).
    QString metadataPath() const;
    bool metadataIsUserCopy() const;
};

namespace files {
inline const QString Metadata = QStringLiteral("WXA_Data.dat");
// The user's copy of the metadata while a language import makes it.
inline const QString FreshMetadata = Metadata + QLatin1Char('1');
inline const QString Template = QStringLiteral("WXA_Default.Dat");
inline const QString WorkingCopy = QStringLiteral("WXA_Temp.dat");
inline const QString ErrorLog = QStringLiteral("Error.txt");
inline const QString Settings = QStringLiteral("wxa.ini");
inline const QString InstanceLock = QStringLiteral("wxa.lock");
}  // namespace files

// A name beside path for a file that is kept aside, not removed: "name-damaged.ext",
// then "name-damaged-2.ext" and on, the first that is free.
QString damagedNameFor(const QString& path);

}  // namespace wxa
