#pragma once

#include "platform/KeyedCollection.h"

namespace wxa {
class Database;
}

namespace wxa::core {

// The lookups from a site-table column name to its field definition number
// (ParIDCol) and from a form tag to its form number (FormIDCol), built once
// per run from the metadata tables ParLayCol and FormTagCol.
class NameLookups {
public:
    KeyedCollection<int> parIdCol;
    KeyedCollection<int> formIdCol;

    // Rebuilds both lookups. An empty table fails at its first row and leaves
    // its lookup empty; a name that occurs twice (letter case ignored) fails
    // when it is added, and the lookup keeps the rows before it.
    void loadParLayFormTag(Database& meta);

    // The ParIndex of a column name; raises the missing-key error when the
    // column has no definition.
    int parId(const QString& column) const { return parIdCol.item(column); }
};

}  // namespace wxa::core
