/*
 * Parses a direct link's settings text, such as "9600,n,8,1", into speed, parity, data bits and
 * stop bits, or gives nothing.
 */
#include "Transport.h"

#include <QStringList>

namespace wxa::link {

std::optional<PortSettings> parsePortSettings(const QString& text) {
    const QStringList parts = text.trimmed().toUpper().split(QLatin1Char(','));
    // A missing or extra part, as in "9600,N,8", gives nothing.
    if (parts.size() != 4) return std::nullopt;
    static const QStringList speeds{"150", "300", "600", "1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"};
    const QString& parity = parts[1];
    // Parity must be one letter, so "NE" fails.
    if (!speeds.contains(parts[0]) || parity.size() != 1 || !QStringLiteral("NEOMS").contains(parity) ||
        (parts[2] != QLatin1String("7") && parts[2] != QLatin1String("8")) ||
        (parts[3] != QLatin1String("1") && parts[3] != QLatin1String("2")))
        return std::nullopt;
    return PortSettings{parts[0].toInt(), parity[0].toLatin1(), parts[2].toInt(), parts[3].toInt()};
}

}  // namespace wxa::link
