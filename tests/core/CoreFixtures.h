#pragma once

// Helpers shared by the tests of the core services: small metadata tables
// built row by row, and reading back what the error log holds.

#include "TestEnv.h"
#include "core/Identity.h"
#include "platform/Error.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QStringList>
#include <utility>

namespace wxa::test {

// The 15 filter values (Country0-5, System1-4, Version0-4) of a row that
// applies to exactly one identity.
inline QString filtersOf(const core::Identity& id) {
    QStringList v;
    for (int c = 0; c <= 5; ++c) v << QString::number(c == id.country ? 1 : 0);
    for (int s = 1; s <= 4; ++s) v << QString::number(s == id.system ? 1 : 0);
    for (int r = 0; r <= 4; ++r) v << QString::number(r == id.version ? 1 : 0);
    return v.join(QStringLiteral(", "));
}

// A filtered metadata table: its columns in order, each with the value a
// row takes unless the test sets another (SQL literals: 12, 'text', NULL).
struct MetaTable {
    QString name;
    QList<std::pair<QString, QString>> columns;

    QString create() const {
        QStringList cols;
        for (const auto& c : columns) cols << c.first;
        return QStringLiteral("CREATE TABLE %1 (%2, %3)").arg(name, cols.join(QStringLiteral(", ")), filterColumnsDdl());
    }

    QString row(const QString& filters, const QMap<QString, QString>& values = {}) const {
        QStringList out;
        for (const auto& c : columns) out << values.value(c.first, c.second);
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            bool known = false;
            for (const auto& c : columns) known = known || c.first == it.key();
            if (!known) qFatal("%s has no column %s", qPrintable(name), qPrintable(it.key()));
        }
        return QStringLiteral("INSERT INTO %1 VALUES (%2, %3)").arg(name, out.join(QStringLiteral(", ")), filters);
    }
};

inline const MetaTable FieldDefTable{
    QStringLiteral("FieldDef"),
    {{"ParIndex", "0"}, {"Alignment", "2"}, {"BlockArrayID", "12"}, {"BlockPos", "3"}, {"BlockType", "1"},
     {"Caption", "4004"}, {"FieldLen", "4"}, {"FieldRepeat", "0"}, {"FieldTips", "4006"}, {"KeyType", "5"},
     {"ListItem", "0"}, {"Locked", "0"}, {"MaxValue", "99.5"}, {"MinValue", "-1"}, {"Name", "4005"},
     {"Style", "0"}, {"Visible", "1"}, {"Width", "600"}}};

inline const MetaTable BlockDefTable{
    QStringLiteral("BlockDef"),
    {{"BlockArrayID", "0"}, {"BlockNo", "20"}, {"BlockName", "6000"}, {"StoredLocal", "0"}, {"DataItemNo", "0"},
     {"DataOffset", "0"}, {"DataSize", "16"}, {"TotalItems", "16"}, {"ItemDataSize", "1"}, {"SubItemNo", "1"},
     {"RecordFormatDfn", "'B8'"}, {"DBOffsetType", "0"}, {"RightToLeft", "0"}, {"ReadBeforeWrite", "0"}}};

inline const MetaTable FormDefTable{
    QStringLiteral("FormDef"),
    {{"FormID", "0"}, {"FormType", "'TemplateA'"}, {"FormCaption", "7000"}, {"IsCustom", "0"}, {"FormName", "'COS'"},
     {"FormSQL", "'SELECT * FROM COS'"}}};

// A scratch metadata database in the test's data folder.
inline std::unique_ptr<Database> metaDatabase(const TestEnv& env, const QStringList& statements,
                                              const QString& fileName = QStringLiteral("meta.dat")) {
    return scratchDatabase(QDir(env.dataDir.path()).filePath(fileName), statements);
}

// The error log of the test's data folder, as written (empty when missing).
inline QString errorLogText(const TestEnv& env) {
    QFile f(QDir(env.dataDir.path()).filePath(files::ErrorLog));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace wxa::test
