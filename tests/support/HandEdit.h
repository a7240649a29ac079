#pragma once

// The settings file changed by hand while the program runs, as an editor
// saves it: the whole text written to a new file beside it, which is then
// renamed over it.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStringList>
#include <cstdio>
#include <utility>

namespace wxa::test {

// Writes text as the file at path, through a new file renamed over it;
// false when it could not.
inline bool saveAsAnEditorDoes(const QString& path, const QByteArray& text) {
    const QString edited = QFileInfo(path).dir().filePath(QStringLiteral("edited-by-hand.tmp"));
    QFile file(edited);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) return false;
    file.close();
    return std::rename(QFile::encodeName(edited).constData(), QFile::encodeName(path).constData()) == 0;
}

// The file's text with each key of section set to its value: the key's line
// changed where the section has it, else added at the end of the section (the
// section too, when the file has none).
inline QByteArray withSettings(const QByteArray& text, const QString& section,
                               const QList<std::pair<QString, QString>>& values) {
    QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    const QString header = QLatin1Char('[') + section + QLatin1Char(']');
    for (const auto& [key, value] : values) {
        const QString line = key + QLatin1Char('=') + value;
        qsizetype at = lines.indexOf(header);
        if (at < 0) {
            lines << header << line;
            continue;
        }
        bool done = false;
        for (++at; at < lines.size() && !lines.at(at).startsWith(QLatin1Char('[')); ++at) {
            if (lines.at(at).startsWith(key + QLatin1Char('='))) {
                lines[at] = line;
                done = true;
                break;
            }
        }
        if (!done) lines.insert(at, line);
    }
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

// Sets values of section in the file at path by hand; false when it could not.
inline bool editByHand(const QString& path, const QString& section, const QList<std::pair<QString, QString>>& values) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray text = file.readAll();
    file.close();
    return saveAsAnEditorDoes(path, withSettings(text, section, values));
}

}  // namespace wxa::test
