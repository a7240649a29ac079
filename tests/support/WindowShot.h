#pragma once

// Pictures of what a test opened, to look at it as a user would: with the
// folder WXA_SHOTS names in the environment, each is saved there as
// <name>.png; without it nothing is drawn.

#include <QDir>
#include <QImage>
#include <QWidget>

namespace wxa::test {

// The folder of the pictures; empty when none is wanted.
inline QString shotsFolder() { return qEnvironmentVariable("WXA_SHOTS"); }

// A picture drawn by the test itself (a printed page, say).
inline void imageShot(const QImage& image, const QString& name) {
    if (const QString dir = shotsFolder(); !dir.isEmpty()) image.save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// A window, or a menu, at the size it has.
inline void windowShot(QWidget& w, const QString& name) {
    if (const QString dir = shotsFolder(); !dir.isEmpty()) w.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

}  // namespace wxa::test
