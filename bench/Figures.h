#pragma once

#include <QString>
#include <QTextStream>

namespace wxa::bench {

// Prints one figure of a benchmark program as a line "name value unit".
inline void figure(const QString& name, double value, const char* unit) {
    QTextStream out(stdout);
    out << name << ' ' << QString::number(value, 'f', 3) << ' ' << unit << '\n';
}

}  // namespace wxa::bench
