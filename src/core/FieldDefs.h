#pragma once

#include "Identity.h"

#include <QString>
#include <QtGlobal>
#include <array>

namespace wxa {
class Clock;
class Database;
}

namespace wxa::core {

class ErrorLog;
class LangTable;
class ValueLists;

inline constexpr int FieldDefCount = 761;  // ParIndex 0 to 760

// One field definition: where a site-table column's value lives in the PBX,
// how it is typed, checked, converted and shown.
struct FieldDefEntry {
    quint8 alignment = 0;
    qint16 blockArrayId = 0;
    quint8 blockPos = 0;
    quint8 blockType = 0;
    qint16 caption = 0;    // RESID of the column caption
    quint8 fieldLen = 0;
    quint8 fieldRepeat = 0;
    qint16 fieldTips = 0;  // RESID of the field's help text
    quint8 keyType = 0;    // character class and value conversion, 1 to 22
    qint16 listItem = 0;   // value list number, 0 for none
    quint8 locked = 0;
    double maxValue = 0;
    double minValue = 0;
    qint16 name = 0;       // RESID of the field's name
    quint8 style = 0;      // 0 text, 1 check box, 2 drop-down list, 3 one-character toggle
    bool visible = false;
    qint32 width = 0;
};

// The field definitions of the open site's country, system and version,
// indexed by ParIndex. Entries are only ever overwritten: a field the
// current site lacks keeps what an earlier load put there.
class FieldDefs {
public:
    const FieldDefEntry& at(int parIndex) const;
    FieldDefEntry& at(int parIndex);

    // Loads the FieldDef rows of identity, rebuilds the value lists and
    // measures the database speed factor. No row for the identity changes
    // nothing. A ParIndex outside 0-760, a NULL or a value too wide for its
    // member stops the load at that row (earlier rows stay) and raises.
    // Returns the number of rows read.
    int initialise(Database& meta, const Identity& site, ValueLists& lists, const LangTable& lang, ErrorLog& log,
                   const Clock& clock);

    float dbSpeedFactor() const { return dbSpeedFactor_; }
    void setDbSpeedFactor(float f) { dbSpeedFactor_ = f; }

private:
    std::array<FieldDefEntry, FieldDefCount> entries_{};
    float dbSpeedFactor_ = 1.0f;
};

// The database speed factor of a load of rows in ms milliseconds, in
// hundredths, truncated: 450 rows in 270 ms give 1.
float dbSpeedFactor(qint64 ms, qint64 rows);

// The filter clause "Country<c> = 1 AND System<s> = 1 AND Version<v> = 1"
// that selects the metadata rows of an identity. The codes are range-checked
// (an out-of-range code names no filter column) before they become names.
QString identityFilter(const Identity& id);

}  // namespace wxa::core
