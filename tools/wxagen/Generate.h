#pragma once

#include "core/Identity.h"

#include <QString>

namespace wxagen {

// Builds the metadata database "WXA_Data.dat" from the text sources of a
// data folder (Resource.tsv, LanguageName.tsv, FieldDef.tsv, BlockDef.tsv,
// FormDef.tsv, ProgramList.tsv, TableCol.tsv). ParLayCol is derived from the
// field definitions, FormTagCol from the forms' tags. Raises
// std::runtime_error naming the file and line of any fault.
void buildMetadata(const QString& metaDir, const QString& outPath);

// Builds a site database for one identity from a metadata database and the
// template's row lists (rows.tsv): one table per three-letter prefix, the
// columns of the FieldDef rows valid for the identity in FieldPos order, the
// rows from the key fields' ranges or the row lists, every cell its default.
void buildTemplate(const QString& metaPath, const QString& rowsPath, const wxa::core::Identity& id,
                   const QString& outPath);

}  // namespace wxagen
