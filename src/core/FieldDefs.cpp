/*
 * Loads the FieldDef metadata rows of an identity into the 761-entry table indexed by ParIndex,
 * then rebuilds the value lists. It times the whole load to set the database speed factor.
 * identityFilter builds the WHERE clause that the BlockDef loader also uses. A FieldConverter
 * error stops the loop, and rows already stored stay.
 */
#include "FieldDefs.h"

#include "ErrorLog.h"
#include "Conversions.h"
#include "ValueLists.h"
#include "platform/Clock.h"
#include "platform/Database.h"

namespace wxa::core {

const FieldDefEntry& FieldDefs::at(int i) const { return checkedAt(entries_, i, "ParIndex"); }

FieldDefEntry& FieldDefs::at(int i) { return checkedAt(entries_, i, "ParIndex"); }

QString identityFilter(const Identity& id) {
    // Accepts country 0-5, system 1-4 and version 0-4; anything else raises before it can form a
    // column name.
    if (id.country < 0 || id.country > 5 || id.system < 1 || id.system > 4 || id.version < 0 || id.version > 4)
        throw Error(err::TooFewParameters, QStringLiteral("Too few parameters: no filter columns for country %1, "
                                                          "system %2, version %3")
                                               .arg(id.country)
                                               .arg(id.system)
                                               .arg(id.version));
    return QStringLiteral("Country%1 = 1 AND System%2 = 1 AND Version%3 = 1").arg(id.country).arg(id.system).arg(id.version);
}

float dbSpeedFactor(qint64 ms, qint64 rows) {
    // floor(100 * (ms / 270) * (rows / 450)) / 100, in whole numbers so that
    // 270 ms for 450 rows give exactly 1.
    const qint64 scaled = 100 * ms * rows;
    // For example, 300 ms for 450 rows gives 13 500 000 / 121 500, which is 111 hundredths, so
    // 1.11; 540 ms gives exactly 2.
    constexpr qint64 reference = 270 * 450;
    qint64 hundredths = scaled / reference;
    // C++ division truncates toward zero, so a negative inexact result is stepped down by one to
    // floor it instead.
    if (scaled % reference != 0 && scaled < 0) --hundredths;
    return static_cast<float>(hundredths) / 100.0f;
}

int FieldDefs::initialise(Database& meta, const Identity& site, ValueLists& lists, const LangTable& lang,
                          ErrorLog& log, const Clock& clock) {
    // Taken before the query, so the factor covers the query, the conversions and the list
    // rebuild.
    const qint64 t0 = clock.monotonicUs();
    const Rows rows = meta.query(
        QStringLiteral("SELECT ParIndex, Alignment, BlockArrayID, BlockPos, BlockType, Caption, FieldLen, FieldRepeat, "
                       "FieldTips, KeyType, ListItem, Locked, MaxValue, MinValue, Name, Style, Visible, Width "
                       "FROM FieldDef WHERE %1 ORDER BY ParIndex")
            .arg(identityFilter(site)));
    // With no rows, this returns before the lists are rebuilt, and the speed factor keeps its
    // earlier value.
    if (rows.isEmpty()) return 0;

    static const char* const names[] = {"ParIndex", "Alignment", "BlockArrayID", "BlockPos", "BlockType", "Caption",
                                        "FieldLen", "FieldRepeat", "FieldTips", "KeyType", "ListItem", "Locked",
                                        "MaxValue", "MinValue", "Name", "Style", "Visible", "Width"};
    for (const QVariantList& r : rows.rows) {
        FieldConverter c(r, names, QStringLiteral("FieldDef"));
        // A ParIndex outside 0-760 raises the subscript error before any member of the entry is
        // written.
        const qint64 p = c.integer(0, 0, FieldDefCount - 1, err::SubscriptOutOfRange);
        FieldDefEntry& e = entries_[static_cast<size_t>(p)];
        e.alignment = c.u8(1);
        e.blockArrayId = c.i16(2);
        e.blockPos = c.u8(3);
        e.blockType = c.u8(4);
        e.caption = c.i16(5);
        e.fieldLen = c.u8(6);
        e.fieldRepeat = c.u8(7);
        e.fieldTips = c.i16(8);
        e.keyType = c.u8(9);
        e.listItem = c.i16(10);
        e.locked = c.u8(11);
        e.maxValue = c.real(12);
        e.minValue = c.real(13);
        e.name = c.i16(14);
        e.style = c.u8(15);
        e.visible = c.boolean(16);
        e.width = c.i32(17);
    }
    // Runs only after every row has converted, so a failing row also leaves the lists as they
    // were.
    lists.prepareListCollection(lang, log);

    // Microseconds are truncated to whole milliseconds.
    const qint64 ms = (clock.monotonicUs() - t0) / 1000;
    dbSpeedFactor_ = core::dbSpeedFactor(ms, rows.size());
    return static_cast<int>(rows.size());
}

}  // namespace wxa::core
