/*
 * Grabs the widget. Returns false on a null picture, true without saving when WXA_WINDOW_SHOTS is
 * empty, and otherwise whether the save succeeded.
 */
#include "WindowShot.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace wxa::test {

bool windowShot(QWidget& w, const QString& name) {
    const QPixmap picture = w.grab();
    if (picture.isNull()) return false;
    const QString dir = qEnvironmentVariable("WXA_WINDOW_SHOTS");
    return dir.isEmpty() || picture.save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

}  // namespace wxa::test
