#pragma once

// Helpers of the cell tests: a session on the shipped metadata of a site,
// fields the shipped data lacks, grids written compactly, and one edit
// with what it showed.

#include "TestEnv.h"
#include "cells/CellValidation.h"
#include "cells/GridTables.h"
#include "core/Session.h"
#include "sysmodel/PlanFixture.h"

#include <QDir>
#include <QList>

namespace wxa::test {

using IdList = QList<int>;
using IdLists = QList<IdList>;

// A session of a site on the shipped metadata: language texts, value lists,
// field definitions and lookups, and the country defaults.
inline std::unique_ptr<core::Session> siteSession(TestEnv& env, const core::Identity& site) {
    auto s = env.session();
    s->metaDB = Database::open(QDir(TestEnv::builtProgramDir()).filePath(files::Metadata), Database::Mode::ReadOnly);
    s->lang.loadResources(*s->metaDB, s->log);
    s->lookups.loadParLayFormTag(*s->metaDB);
    s->site = site;
    s->fieldDefs.initialise(*s->metaDB, site, s->valueLists, s->lang, s->log, s->clock);
    s->sysModel.country.initialiseForCountry(*s);
    return s;
}

// Gives a field the shipped data lacks a definition at a ParIndex no column
// uses; returns that index.
inline int defineField(core::Session& s, const QString& name, const core::FieldDefEntry& def) {
    QSet<int> used;
    for (const auto& [column, par] : s.lookups.parIdCol) used.insert(par);
    int par = core::FieldDefCount - 1;
    while (used.contains(par)) --par;
    s.lookups.parIdCol.add(name, par);
    s.fieldDefs.at(par) = def;
    return par;
}

// Replaces language texts (the rest of the table stays).
inline void setTexts(core::Session& s, const QMap<int, QString>& texts) {
    QVector<QString> all(qMax(s.lang.size(), texts.isEmpty() ? 0 : texts.lastKey() + 1));
    for (int i = 0; i < s.lang.size(); ++i) all[i] = s.lang.text(i);
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) all[it.key()] = it.value();
    s.lang.setTexts(all);
}

// A many-row grid: "NAME:131" gives a column its type code (text "135" when
// none is given).
inline cells::TableGrid tableGrid(const QStringList& columns, const QList<QStringList>& rows) {
    cells::TableGrid g;
    for (const QString& c : columns)
        g.columns.append({c.section(':', 0, 0), c.contains(':') ? c.section(':', 1) : QStringLiteral("135"), 0});
    g.rows = rows;
    return g;
}

// A one-record grid: field (with its type code as above) and value.
inline cells::RecordGrid recordGrid(const QList<std::pair<QString, QString>>& fields) {
    cells::RecordGrid g;
    for (const auto& [f, v] : fields)
        g.rows.append({f.section(':', 0, 0), f.contains(':') ? f.section(':', 1) : QStringLiteral("135"), v, f});
    return g;
}

// What one edit came to: accepted or not, the final text, and the RESIDs
// of the messages shown (each title first).
struct Edit {
    bool accepted = false;
    QString text;
    IdLists shown;
};

inline Edit typeInto(core::Session& s, ScriptedPrompts& prompts, cells::CellGrid& grid, const QString& field,
                     bool oneRecord = false) {
    prompts.shown.clear();
    Edit e;
    e.accepted = cells::validCellData(s, grid, field, oneRecord);
    e.text = grid.editText();
    e.shown = prompts.shownIds();
    return e;
}

}  // namespace wxa::test
