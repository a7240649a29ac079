// Copying the number plan read from the PBX into the number tables.
//
// A number read for one form can clash with, or free, a number another
// table holds, so after a read that fetched the number-plan blocks the whole
// plan goes from the decoded blocks into every number table, and the maps
// are built again from the tables. Values are copied as the PBX gives them.
//
//   block 3   the raw number of each extension-type port, value k = E k
//   block 4   floating numbers 1-7 (values 0-6) and 8 (value 39), the 32
//             hunting-group numbers (values 7-38)
//   block 5   the station name of each extension-type port
//   block 6   operator 1 day/night, operator 2 day/night, system manager jacks
//   block 8   the leading digits of each flexible-numbering row
//   block 49  line names: CO lines from value 0, PRI lines from value 24
//             (large PBX) or 8 (small PBX of country 0)
//   block 52  per voice-mail port: number (3r) and jack (3r+1)
//   block 73  per DSS console: console jack (2r) and paired jack (2r+1)
//   block 90  the number of each phantom extension
//   block 94  the leading digits of each quick-dial row (not on every PBX)
//
// The port layout follows the connected PBX, not the site.
#include "NumberPlan.h"

#include "core/ErrorLog.h"
#include "core/Session.h"
#include "platform/Recordset.h"

namespace wxa::sysmodel {

namespace {

// Value k of a decoded block; a value the block does not have raises the
// subscript error.
class BlockValues {
public:
    explicit BlockValues(const core::BlockDefs& blocks) : blocks_(blocks) {}

    const QString& operator()(int block, qsizetype k) const {
        const QVector<QString>& values = blocks_.at(block).values;
        if (k < 0 || k >= values.size()) throw subscriptError(QStringLiteral("value %1 of block %2").arg(k).arg(block));
        return values[k];
    }
    bool has(int block) const { return !blocks_.at(block).values.isEmpty(); }

private:
    const core::BlockDefs& blocks_;
};

// Sets columns of row r (0-based) of a recordset whose field 0 is the
// table's key, writing the row only where a value differs from what it
// holds; a row the table does not have raises the no-current-record error.
void setRow(Recordset& rs, qsizetype r, std::initializer_list<std::pair<int, QString>> values) {
    if (r >= rs.recordCount())
        throw Error(err::NoCurrentRecord, QStringLiteral("No current record (row %1 of %2)").arg(r + 1).arg(rs.table()));
    rs.moveTo(r);
    for (const auto& [column, v] : values) {
        // A text the row already holds would be stored as it is.
        const QVariant held = rs.value(column);
        if (!held.isNull() && held.typeId() == QMetaType::QString && held.toString() == v) continue;
        rs.setValue(column, v);
    }
    rs.update();
}

// Runs copy in one transaction of the site database (a savepoint of the
// transaction of the table pass it follows), then rebuild, whatever the
// copy did. A failure of the copy rolls the tables back and is logged
// and shown under name, then raised after the rebuild.
template <typename Copy, typename Rebuild>
void copyThenRebuild(core::Session& s, const QString& name, Copy&& copy, Rebuild&& rebuild) {
    std::optional<Error> failure;
    try {
        if (!s.siteDB) throw Error(err::ObjectNotSet, QStringLiteral("No site database is open"));
        s.siteDB->transaction();
        try {
            copy(*s.siteDB);
            s.siteDB->commit();
        } catch (...) {
            s.siteDB->rollback();
            throw;
        }
    } catch (...) {
        failure = core::currentError(std::current_exception());
    }
    if (!failure) {
        rebuild();
        return;
    }
    s.log.logError(*failure, name, true);
    try {
        rebuild();
    } catch (const Error&) {
        // logged by the rebuild; the copy's failure is the one to raise
    }
    throw *failure;
}

}  // namespace

void NumberPlan::updateAllExtnNum() {
    const BlockValues v(s_.blockDefs);
    const bool largePbx = s_.pbx.system >= 2;
    copyThenRebuild(
        s_, QStringLiteral("UpdateAllExtnNum"),
        [&](Database& db) {
            auto eachRow = [&](const QString& sql, auto&& set) {
                Recordset rs(db, sql);
                for (qsizetype r = 0; r < rs.recordCount(); ++r) set(rs, r);
            };
            // Rows (counted from 0) of a table of ports -> E index.
            auto ports = [&](const QString& sql, std::initializer_list<std::pair<int, int>> rowPorts) {
                Recordset rs(db, sql);
                for (const auto& [r, p] : rowPorts) setRow(rs, r, {{1, v(3, p)}, {2, v(5, p)}});
            };
            eachRow(QStringLiteral("SELECT FLXANUM_PKF, FLXFEAT FROM FlexibleNum ORDER BY FLXANUM_PKF"),
                    [&](Recordset& rs, qsizetype r) { setRow(rs, r, {{1, v(8, r)}}); });
            if (v.has(94))
                eachRow(QStringLiteral("SELECT QDNLOC_PKF, QDNFEA FROM QuickDial ORDER BY QDNLOC_PKF"),
                        [&](Recordset& rs, qsizetype r) { setRow(rs, r, {{1, v(94, r)}}); });
            eachRow(QStringLiteral("SELECT EXTJCK_PKF, EXTNUM, EXTNAM FROM Extensions ORDER BY EXTJCK_PKF"),
                    [&](Recordset& rs, qsizetype r) {
                        const qsizetype p = r < 64 ? r : r + 32;  // jacks 33-64 are ports 96-159
                        setRow(rs, r, {{1, v(3, p)}, {2, v(5, p)}});
                    });
            const QString isdn = QStringLiteral("SELECT ISDPORT_PKF, ISDNUM, ISDNAM FROM ISDN_RZ462 ORDER BY ISDPORT_PKF");
            if (largePbx)
                ports(isdn, {{2, 68}, {3, 70}, {4, 80}, {5, 82}, {8, 164}, {9, 166}, {10, 176}, {11, 178}});
            else
                ports(isdn, {{0, 64}, {1, 66}, {2, 80}, {3, 82}});
            if (s_.pbx.country != 0 || s_.pbx.version != 0) {
                Recordset rs(db, QStringLiteral("SELECT IS2PORT_PKF, IS2NUM, IS2NAM FROM ISDN_RZ468 ORDER BY IS2PORT_PKF"));
                for (qsizetype r = 0; r < 12 && (r < 6 || r < rs.recordCount()); ++r) {
                    const qsizetype p = r < 6 ? 80 + 2 * r : 176 + 2 * (r - 6);
                    setRow(rs, r, {{1, v(3, p)}, {2, v(5, p)}});
                }
            }
            {
                Recordset rs(db, QStringLiteral("SELECT PSTREG_PKF, PSTNUM, PSTNAM FROM PortableStation ORDER BY PSTREG_PKF"));
                const qsizetype first = largePbx ? 192 : 96, count = largePbx ? 64 : 16;
                for (qsizetype r = 0; r < count; ++r) setRow(rs, r, {{1, v(3, first + r)}, {2, v(5, first + r)}});
            }
            eachRow(QStringLiteral("SELECT FLTLOC_PKF, FLTNUM FROM FloatingNum ORDER BY FLTLOC_PKF"),
                    [&](Recordset& rs, qsizetype r) { setRow(rs, r, {{1, v(4, r == 7 ? 39 : r)}}); });
            {
                Recordset rs(db, QStringLiteral("SELECT HNTGRP_PKF, HNTFLT FROM StationHunting ORDER BY HNTGRP_PKF"));
                for (qsizetype r = 0; r < 32; ++r) setRow(rs, r, {{1, v(4, 7 + r)}});
            }
            eachRow(QStringLiteral("SELECT PEXLOC_PKF, PEXNUM FROM PhantomExtns ORDER BY PEXLOC_PKF"),
                    [&](Recordset& rs, qsizetype r) { setRow(rs, r, {{1, v(90, r)}}); });
            eachRow(QStringLiteral("SELECT VMPNUM_PKF, VMPEXT, VMPJCK FROM VOICEMAILPORT ORDER BY VMPNUM_PKF"),
                    [&](Recordset& rs, qsizetype r) { setRow(rs, r, {{1, v(52, 3 * r)}, {2, v(52, 3 * r + 1)}}); });
            eachRow(QStringLiteral("SELECT COLNUM_PKF, COLNAM FROM COLines ORDER BY COLNUM_PKF"),
                    [&](Recordset& rs, qsizetype r) { setRow(rs, r, {{1, v(49, r)}}); });
            const int priFrom = largePbx ? 24 : s_.pbx.system == 1 && s_.pbx.country == 0 ? 8 : -1;
            if (priFrom >= 0)
                eachRow(QStringLiteral("SELECT PRLNUM_PKF, PRLNAM FROM PRILines ORDER BY PRLNUM_PKF"),
                        [&](Recordset& rs, qsizetype r) { setRow(rs, r, {{1, v(49, r + priFrom)}}); });
        },
        [&] { initialisePhysical(); });
}

void NumberPlan::updateAllJack() {
    const BlockValues v(s_.blockDefs);
    copyThenRebuild(
        s_, QStringLiteral("UpdateAllJack"),
        [&](Database& db) {
            // The odd rows open a voice-mail pair and hold its jack.
            Recordset vm(db, QStringLiteral("SELECT VMPNUM_PKF, VMPJCK FROM VOICEMAILPORT ORDER BY VMPNUM_PKF"));
            for (qsizetype r = 0; r < vm.recordCount(); r += 2) setRow(vm, r, {{1, v(52, 3 * r + 1)}});
            Recordset misc(db, QStringLiteral("SELECT rowid, SYSOPERD1, SYSOPERN1, SYSOPERD2, SYSOPERN2, SYSMNGR "
                                              "FROM SystemMiscellaneous ORDER BY rowid LIMIT 1"));
            if (misc.recordCount() == 0) throw Error(err::NoCurrentRecord, QStringLiteral("No current record (SystemMiscellaneous)"));
            setRow(misc, 0, {{1, v(6, 0)}, {2, v(6, 1)}, {3, v(6, 2)}, {4, v(6, 3)}, {5, v(6, 4)}});
            Recordset dss(db, QStringLiteral("SELECT DSSNUM_PKF, DSSJCK, DSSPJK FROM DSS ORDER BY DSSNUM_PKF"));
            for (qsizetype r = 0; r < dss.recordCount(); ++r) setRow(dss, r, {{1, v(73, 2 * r)}, {2, v(73, 2 * r + 1)}});
        },
        [&] { initialiseJacks(); });
}

}  // namespace wxa::sysmodel
