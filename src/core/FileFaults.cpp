#include "FileFaults.h"

#include "Messages.h"
#include "Session.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>

namespace wxa::core {

int writeFaultCause(const Error& e, const QString& folder, qint64 room) {
    if (e.number() == err::DiskFull) return 3700;
    if (!QFileInfo(folder).isDir()) return 3704;
    // Asked of the folder itself: a permission check alone would pass for
    // the administrator, who still cannot write a read-only file system.
    QTemporaryFile probe(folder + QLatin1Char('/') + QString::fromLatin1(ProbeFilePattern).replace(u'*', QStringLiteral("XXXXXX")));
    if (!probe.open()) return 3701;
    const QByteArray chunk(1 << 16, '\0');
    // A short write says nothing yet: the next one gives the reason.
    for (qint64 written = 0; written < room;) {
        const qint64 n = probe.write(chunk.constData(), std::min<qint64>(room - written, chunk.size()));
        if (n <= 0 || !probe.flush())
            return writeError(probe.fileName(), probe.errorString()).number() == err::DiskFull ? 3700 : 0;
        written += n;
    }
    return 0;
}

bool toldWorkingCopyFault(Session& s, const Error& e, int kept, int title, qint64 room) {
    const int cause = writeFaultCause(e, s.paths.dataDir, room);
    if (!cause) return false;
    s.prompts.message(Msg(s.lang)
                          .warning()
                          .text(3705)
                          .plain(QDir::toNativeSeparators(s.paths.dataDir))
                          .cr()
                          .cr()
                          .text(cause)
                          .cr()
                          .cr()
                          .text(kept)
                          .title(title)
                          .build());
    return true;
}

void logStoreError(Session& s, const Error& e, const QString& name, int kept, int title) {
    s.log.logError(e, name, !toldWorkingCopyFault(s, e, kept, title));
}

}  // namespace wxa::core
