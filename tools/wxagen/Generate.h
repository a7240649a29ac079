#pragma once

#include "core/Identity.h"

#include <QString>

namespace wxagen {

// Builds the metadata database "WXA_Data.dat" from the readable sources of a
// data folder (see data/README.md): the language texts of meta/, the site
// tables, lists, forms and program rows of site/<group>/, the block plan of
// blocks/. Field numbers, text numbers, list numbers and form numbers are
// given in order of appearance; ParLayCol, TableCol and FormTagCol are
// derived. Raises std::runtime_error naming the file and line of any fault.
void buildMetadata(const QString& dataDir, const QString& outPath);

// Builds a site database for one identity from a metadata database and the
// row lists of the data folder (site/<group>/rows.tsv): one table per
// three-letter prefix, the columns of the FieldDef rows valid for the identity
// in FieldPos order, the rows from the key fields' ranges and the row lists.
void buildTemplate(const QString& metaPath, const QString& dataDir, const wxa::core::Identity& id,
                   const QString& outPath);

}  // namespace wxagen
