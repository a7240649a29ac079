#pragma once

#include "core/Identity.h"

#include <QString>

namespace wxa {
class Database;
}

namespace wxa::core {
class ErrorLog;
}

namespace wxa::shell {

// Brings the tables of a site database from one variant of the field
// definitions to another: from one system model to another ("System1",
// "System2", "System4") or from one software version to another
// ("Version0" to "Version4"). The FieldDef rows valid for the site's country
// and the other, unchanged filter decide: the fields only the source defines
// lose their columns, the fields only the target defines gain them (filled
// with their default), repeated fields gain or lose repeats, and key fields
// whose range changes make their tables gain or lose rows. Then the fixed
// data corrections of the target variant run.
//
// SQLite adds a column only at the end of a table, while grids and rules
// rely on the order of the columns: a table whose columns change is rebuilt
// with its columns in the target's order (created, copied, dropped and
// renamed). The caller runs it inside a transaction, so that a failure
// leaves nothing half done.
//
// A field whose table the metadata does not name, or which the site does not
// have, is skipped and logged. Every other failure (a column that cannot be
// created, a statement the engine refuses) is raised.
void removeAndAddFields(Database& site, Database& meta, const core::Identity& siteIdentity, const QString& source,
                        const QString& target, core::ErrorLog& log);

// The default DISA user code of a row position (1 to 32): "10" and the
// position in two digits, as new sites have them.
QString defaultDisaUserCode(int position);

}  // namespace wxa::shell
