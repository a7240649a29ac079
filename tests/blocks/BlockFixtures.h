#pragma once

// Helpers of the codec tests: blocks built from a format, bytes written in
// hexadecimal ("12 34"), values joined by "|".

#include "core/BlockDefs.h"
#include "platform/Error.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace wxa::test {

inline QByteArray hex(const char* text) { return QByteArray::fromHex(text); }
inline QString hexOf(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex(' ').toUpper()); }

inline QVector<QString> valuesOf(const QString& joined) {
    const QStringList parts = joined.split(QLatin1Char('|'));
    return QVector<QString>(parts.begin(), parts.end());
}
inline QString joined(const QVector<QString>& values) { return QStringList(values.begin(), values.end()).join(QLatin1Char('|')); }

struct BlockShape {
    int items = 1;
    int words = 2;
    int valuesPerItem = 1;
    bool rightToLeft = false;
    int blockNo = 1;
};

inline core::BlockDefEntry blockOf(const QString& format, const BlockShape& s) {
    core::BlockDefEntry b;
    b.blockNo = s.blockNo;
    b.totalItems = s.items;
    b.itemDataSize = s.words;
    b.subItemNo = s.valuesPerItem;
    b.recordFormatDfn = format;
    b.rightToLeft = s.rightToLeft;
    b.values = QVector<QString>(s.items * s.valuesPerItem);
    return b;
}

// The error a call raises; an error numbered 0 when it raises none.
template <typename F>
Error errorOf(F&& call) {
    try {
        std::forward<F>(call)();
    } catch (const Error& e) {
        return e;
    }
    return Error(0, QStringLiteral("no error"));
}

}  // namespace wxa::test
