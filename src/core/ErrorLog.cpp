/*
 * Writes errors to a text log and can also show them. logError builds the line through logText and
 * appends it with a time stamp through writeLogFile. With show, it also builds a warning from
 * language texts 2860-2863, using built-in English when no table is set or textOr finds nothing.
 * writeLogFile renames a log that has grown large to a free dated name before appending.
 * currentError maps any exception to Error. appendLineToFile and readTextFile are text-file
 * helpers that raise the path-access error.
 */
#include "ErrorLog.h"

#include "LangTable.h"
#include "Messages.h"
#include "platform/Clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <new>

namespace wxa::core {

namespace {
// Byte limits: the size at which the log is rotated, and the size from which readTextFile refuses
// a file.
constexpr qint64 RotateAtBytes = 25000;
constexpr qint64 LargestTextFile = 32000;

// Built-in texts for an error that is shown before the language table is
// loaded, or with a table that lacks the error texts.
const QString FallbackIntro = QStringLiteral("The program has met an error:\r");
const QString FallbackLogged = QStringLiteral("\rIt has been written to the error log \"Error.txt\".");
const QString FallbackAdvice = QStringLiteral("If the error persists, note what you did and contact your dealer.");
const QString FallbackTitle = QStringLiteral("Error");

}  // namespace

QString generalDate(const QDateTime& t) {
    const QLocale locale = QLocale::system();
    return locale.toString(t.date(), QLocale::ShortFormat) + QLatin1Char(' ') + t.time().toString(QStringLiteral("HH:mm:ss"));
}

ErrorLog::ErrorLog(QString logPath, const Clock& clock, Prompts& prompts, const LangTable* lang)
    : logPath_(std::move(logPath)), clock_(clock), prompts_(prompts), lang_(lang) {}

QString ErrorLog::logText(const Error& e, const QString& name) {
    return QStringLiteral("Error Code: %1 Error Description: %2 Form/Module: %3").arg(e.number()).arg(e.description(), name);
}

void ErrorLog::logError(const Error& e, const QString& name, bool show) {
    const QString text = logText(e, name);
    writeLogFile(text, logPath_, true, clock_);
    if (show) {
        // lang_ may be null, as it is before the language table is loaded.
        auto t = [this](int id, const QString& fallback) { return lang_ ? lang_->textOr(id, fallback) : fallback; };
        Message m;
        m.icon = Icon::Exclamation;
        m.buttons = Buttons::Ok;
        // Built as intro, the log line, the "logged" note, three CRs, then the advice.
        m.text = t(2860, FallbackIntro) + text + t(2861, FallbackLogged) + QStringLiteral("\r\r\r") + t(2862, FallbackAdvice);
        m.title = t(2863, FallbackTitle);
        m.textIds = {2860, 2861, 2862};
        m.titleId = 2863;
        prompts_.message(m);
    }
    // The pointer is reset whether or not a message was shown.
    prompts_.setPointer(Pointer::Default);
}

void ErrorLog::logNoError() { prompts_.setPointer(Pointer::Default); }

void ErrorLog::writeLogFile(const QString& text, QString path, bool stamp, const Clock& clock) {
    path = path.trimmed();
    // A blank path writes nothing.
    if (path.isEmpty()) return;  // the program always passes its log's path
    const QFileInfo info(path);
    // A file name without a dot gets ".txt"; for example, "logs/Error" becomes "logs/Error.txt".
    if (!info.fileName().contains(QLatin1Char('.'))) path += QStringLiteral(".txt");

    const QDateTime now = clock.now();
    QFile log(path);
    if (log.exists() && log.size() >= RotateAtBytes) {
        // Error.txt -> Error13122026.txt, then Error13122026_1.txt, _2 ...
        const qsizetype nameStart = path.lastIndexOf(QLatin1Char('/')) + 1;
        const qsizetype dot = path.indexOf(QLatin1Char('.'), nameStart);
        const QString head = path.left(dot);
        const QString tail = path.mid(dot);
        const QString date = now.date().toString(QStringLiteral("ddMMyyyy"));
        QString candidate = head + date + tail;
        // Tries _1, _2 and so on until no file has that name.
        for (int k = 1; QFileInfo::exists(candidate); ++k)
            candidate = head + date + QLatin1Char('_') + QString::number(k) + tail;
        if (!log.rename(candidate)) return;  // the line is lost rather than the log
    }
    // A stamped line reads "<short date HH:mm:ss> text".
    const QString line = stamp ? QLatin1Char('<') + generalDate(now) + QStringLiteral("> ") + text : text;
    QFile out(path);
    if (!out.open(QIODevice::Append)) return;
    // Each line ends with CR LF and is written as UTF-8.
    out.write((line + QStringLiteral("\r\n")).toUtf8());
}

Error currentError(std::exception_ptr p) {
    try {
        std::rethrow_exception(p);
    } catch (const Error& e) {
        return e;
    } catch (const std::bad_alloc&) {
        return Error(7, QStringLiteral("Out of memory"));
    } catch (const std::exception& e) {
        // Other standard exceptions keep their what() text under InternalErrorNumber; anything
        // else gets a bare "Internal error".
        return Error(InternalErrorNumber, QStringLiteral("Internal error: %1").arg(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        return Error(InternalErrorNumber, QStringLiteral("Internal error"));
    }
}

void appendLineToFile(const QString& path, const QString& line) {
    QFile f(path);
    if (!f.open(QIODevice::Append))
        throw Error(err::PathAccess, QStringLiteral("Path/File access error (%1)").arg(path));
    // A write that returns an error raises; creating the file on open and failing to open it raise
    // in the same way.
    if (f.write((line + QStringLiteral("\r\n")).toUtf8()) < 0)
        throw Error(err::PathAccess, QStringLiteral("Path/File access error (%1)").arg(path));
}

QString readTextFile(const QString& path, Prompts& prompts, const LangTable& lang) {
    QFile f(path);
    if (!f.exists()) return {};
    // A file of 32 000 bytes or more is not read; the user gets information text 2873 and the
    // result is empty.
    if (f.size() >= LargestTextFile) {
        prompts.message(Msg(lang).icon(Icon::Information).text(2873).build());
        return {};
    }
    if (!f.open(QIODevice::ReadOnly))
        throw Error(err::PathAccess, QStringLiteral("Path/File access error (%1)").arg(path));
    // Decoded as Latin-1, so each byte becomes one character.
    const QString all = QString::fromLatin1(f.readAll());
    QString result;
    qsizetype i = 0;
    // Each line, ended by CR, LF or CR LF, is added with CR LF in front of it; for example,
    // "a\nb\r\n" gives "\r\na\r\nb".
    while (i < all.size()) {
        qsizetype end = i;
        while (end < all.size() && all[end] != QLatin1Char('\r') && all[end] != QLatin1Char('\n')) ++end;
        result += QStringLiteral("\r\n") + all.mid(i, end - i);
        if (end < all.size() && all[end] == QLatin1Char('\r')) ++end;
        if (end < all.size() && all[end] == QLatin1Char('\n')) ++end;
        i = end;
    }
    return result;
}

}  // namespace wxa::core
