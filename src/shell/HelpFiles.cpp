#include "HelpFiles.h"

#include "platform/Paths.h"

#include <QFileInfo>

namespace wxa::shell {

namespace {
// The formats the desktop's viewers open, in the order they are looked for.
constexpr const char* Extensions[] = {".html", ".pdf"};

QString existing(const Paths& paths, const QString& guide, int langId) {
    for (const char* ext : Extensions) {
        const QString path = paths.program(guide + QString::number(langId) + QLatin1String(ext));
        if (QFileInfo(path).isFile()) return path;
    }
    return {};
}
}  // namespace

QString helpDocument(const Paths& paths, const QString& guide, int langId) {
    if (QString own = existing(paths, guide, langId); !own.isEmpty()) return own;
    return existing(paths, guide, 0);
}

QString helpDocumentName(const QString& guide) { return guide + QStringLiteral("0.html"); }

}  // namespace wxa::shell
