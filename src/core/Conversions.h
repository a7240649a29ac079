#pragma once

#include "platform/Error.h"

#include <QVariant>
#include <QVariantList>
#include <cmath>
#include <limits>

namespace wxa::core {

// Element i of a fixed metadata array; an index outside it raises the
// subscript error naming the index ("ParIndex 761").
template <typename Array>
auto& checkedAt(Array& entries, int i, const char* indexName) {
    if (i < 0 || i >= static_cast<int>(entries.size()))
        throw subscriptError(QStringLiteral("%1 %2").arg(QLatin1String(indexName)).arg(i));
    return entries[static_cast<size_t>(i)];
}

// Converts the columns of one metadata row to the widths of the members they
// fill: a NULL raises "invalid use of Null", a value that does not fit its
// member raises the overflow error, as the loaders require.
class FieldConverter {
public:
    FieldConverter(const QVariantList& row, const char* const* names, QString table)
        : row_(row), names_(names), table_(std::move(table)) {}

    qint64 integer(int col, qint64 lo, qint64 hi, int errorNumber = err::Overflow) const {
        const QVariant& v = notNull(col);
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok) throw Error(err::TypeMismatch, QStringLiteral("Type mismatch (%1.%2)").arg(table_, names_[col]));
        const double r = std::nearbyint(d);
        if (r < static_cast<double>(lo) || r > static_cast<double>(hi))
            throw Error(errorNumber, QStringLiteral("%1 (%2.%3 = %4)")
                                         .arg(errorNumber == err::SubscriptOutOfRange ? QStringLiteral("Subscript out of range")
                                                                                      : QStringLiteral("Overflow"),
                                              table_, QString::fromLatin1(names_[col]), v.toString()));
        return static_cast<qint64>(r);
    }
    quint8 u8(int col) const { return static_cast<quint8>(integer(col, 0, 255)); }
    qint16 i16(int col) const { return static_cast<qint16>(integer(col, -32768, 32767)); }
    qint32 i32(int col) const {
        return static_cast<qint32>(integer(col, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
    }
    double real(int col) const {
        bool ok = false;
        const double d = notNull(col).toDouble(&ok);
        if (!ok) throw Error(err::TypeMismatch, QStringLiteral("Type mismatch (%1.%2)").arg(table_, names_[col]));
        return d;
    }
    bool boolean(int col) const { return integer(col, -1, 1) != 0; }
    QString text(int col) const { return notNull(col).toString(); }

private:
    const QVariant& notNull(int col) const {
        const QVariant& v = row_.at(col);
        if (v.isNull())
            throw Error(err::InvalidUseOfNull, QStringLiteral("Invalid use of Null (%1.%2)").arg(table_, names_[col]));
        return v;
    }

    const QVariantList& row_;
    const char* const* names_;
    QString table_;
};

}  // namespace wxa::core
