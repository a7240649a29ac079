/*
 * Builds the program's Error values. The constructor fixes the number and the description and
 * prepares the what() text, and the helper functions choose the number and the wording for
 * subscript, collection-key and file-write failures.
 */
#include "Error.h"

#include <cerrno>
#include <cstring>

namespace wxa {

// what_ is built once as "number: description" in UTF-8, so what() can return a pointer that lives
// as long as the error. This relies on number_ and description_ being declared before what_, since
// members are initialised in declaration order.
Error::Error(int number, QString description)
    : number_(number), description_(std::move(description)),
      what_(QStringLiteral("%1: %2").arg(number_).arg(description_).toUtf8()) {}

Error subscriptError(const QString& detail) {
    QString text = QStringLiteral("Subscript out of range");
    if (!detail.isEmpty()) text += QStringLiteral(" (") + detail + QLatin1Char(')');
    return Error(err::SubscriptOutOfRange, text);
}

Error missingKeyError(const QString& key) {
    return Error(err::InvalidArgument,
                 QStringLiteral("Invalid procedure call or argument (no item with key \"%1\")").arg(key));
}

Error duplicateKeyError(const QString& key) {
    return Error(err::DuplicateKey,
                 QStringLiteral("This key is already associated with an element of this collection (\"%1\")")
                     .arg(key));
}

Error writeError(const QString& path, const QString& reason) {
    // The disk counts as full when the reason contains the system's own text for ENOSPC or EFBIG,
    // compared without regard to letter case; any other reason maps to the path/file access error.
    const bool full = reason.contains(QString::fromLocal8Bit(std::strerror(ENOSPC)), Qt::CaseInsensitive) ||
                      reason.contains(QString::fromLocal8Bit(std::strerror(EFBIG)), Qt::CaseInsensitive);
    if (full) return Error(err::DiskFull, QStringLiteral("Disk full (%1: %2)").arg(path, reason));
    return Error(err::PathAccess, QStringLiteral("Path/File access error (%1: %2)").arg(path, reason));
}

}  // namespace wxa
