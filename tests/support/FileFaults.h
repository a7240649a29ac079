#pragma once

// Faults of the file system a user meets, made without mounting anything and
// working for the administrator too: a disk with little room left, a folder
// that takes no files and a file that cannot be read.

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace wxa::test {

// While it lives, no file of the process may grow beyond bytes, as on a disk
// with that much room left: a write past it fails, as one on a full disk does.
class DiskRoom {
public:
    explicit DiskRoom(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);  // the write fails instead of ending the process
        getrlimit(RLIMIT_FSIZE, &old_);
        const rlimit room{bytes, old_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &room);
    }
    ~DiskRoom() { setrlimit(RLIMIT_FSIZE, &old_); }
    DiskRoom(const DiskRoom&) = delete;
    DiskRoom& operator=(const DiskRoom&) = delete;

private:
    rlimit old_{};
};

inline bool canCreateIn(const QString& folder) {
    QTemporaryFile probe(folder + QStringLiteral("/probe-XXXXXX"));
    return probe.open();
}

// A folder in which no file can be created: a folder of under made read-only
// for an ordinary user; for the administrator, whom no permission stops, the
// kernel's object folder. Empty when the system offers neither.
inline QString unwritableFolder(const QString& under) {
    if (geteuid() != 0) {
        const QString folder = QDir(under).filePath(QStringLiteral("read-only"));
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        return folder;
    }
    const QString sys = QStringLiteral("/sys");
    return QDir(sys).exists() && !canCreateIn(sys) ? sys : QString();
}

// A file that exists but cannot be read: a file of under without any
// permission for an ordinary user; for the administrator, a write-only
// attribute of the kernel. Empty when the system offers neither.
inline QString unreadableFile(const QString& under) {
    if (geteuid() != 0) {
        const QString path = QDir(under).filePath(QStringLiteral("locked.Vdb"));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) f.write("site");
        f.close();
        QFile::setPermissions(path, {});
        return path;
    }
    const QString attribute = QStringLiteral("/sys/bus/pci/rescan");
    QFile f(attribute);
    return f.exists() && !f.open(QIODevice::ReadOnly) ? attribute : QString();
}

}  // namespace wxa::test
