#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace wxagen {

// A tab-separated table: the first non-comment line names the columns.
// Lines starting with "#" and empty lines are skipped. In a cell, "\N" is
// NULL and "\t", "\n", "\r", "\\" are escapes.
struct Tsv {
    QString path;
    QStringList columns;
    struct Row {
        int line = 0;
        QVariantList cells;
    };
    std::vector<Row> rows;

    static Tsv read(const QString& path);
    int column(const QString& name) const;  // -1 when absent
    QVariant cell(const Row& row, const QString& name) const;
};

// Expands a compact filter "C012345 S1234 V01234" (any group may be left out,
// meaning all; "*" means all) to the 15 Boolean filter values in the order
// Country0-5, System1-4, Version0-4.
std::vector<int> expandFilter(const QString& filter);
QStringList filterColumns();

}  // namespace wxagen
