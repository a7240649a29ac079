#include "BlockRows.h"

#include "CodecText.h"
#include "core/ErrorLog.h"
#include "core/Session.h"
#include "platform/Error.h"
#include "platform/Recordset.h"
#include "sysmodel/NumberPlan.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <exception>
#include <vector>

namespace wxa::blocks {

namespace {

Error invalid(const QString& what) {
    return Error(err::InvalidArgument, QStringLiteral("Invalid procedure call or argument (%1)").arg(what));
}

// The columns whose values take a turn of their own between block and row.
enum class Special {
    None, VoiceMailJack, ChargeDecimals, PriConfig, FlashTime, Handset, FloatingNumber, CellStationId, PortStatus, Registered
};

Special specialOf(const QString& column) {
    static const QHash<QString, Special> specials{
        {QStringLiteral("VMPJCK"), Special::VoiceMailJack}, {QStringLiteral("CHGFRP"), Special::ChargeDecimals},
        {QStringLiteral("PRCCON"), Special::PriConfig},     {QStringLiteral("COGFT"), Special::FlashTime},
        {QStringLiteral("EXDHSET"), Special::Handset},      {QStringLiteral("FLTNUM"), Special::FloatingNumber},
        {QStringLiteral("CCSCSID"), Special::CellStationId}, {QStringLiteral("ICSPSTA"), Special::PortStatus},
        {QStringLiteral("PSTINFO"), Special::Registered}};
    return specials.value(column.toUpper(), Special::None);
}

bool registeredFlag(const QString& value) { return value.trimmed() == QLatin1String("1"); }

// Floating number 8 (row 7) is the last value of the floating and hunting
// numbers, after the 32 hunting groups.
constexpr qint64 FloatingNumber8 = 39;
// Voice-mail jacks of the slave cabinet (33-64) are kept 16 higher.
constexpr qint64 SlaveJackShift = 16;

// "ABCDEFGHJKLM" shows as "ABCD EFGH JKLM"; the blanks go again on the way back.
QString grouped(const QString& id) {
    QString out;
    for (qsizetype k = 0; k < id.size(); ++k) {
        if (k == 4 || k == 8) out += QLatin1Char(' ');
        out += id[k];
    }
    return out;
}

QString ungrouped(const QString& shown) {
    QString out;
    for (qsizetype k = 0; k < shown.size(); ++k)
        if (!((k == 4 || k == 9) && shown[k] == QLatin1Char(' '))) out += shown[k];
    return out;
}

// One column of the pass with everything its rows need.
struct Column {
    QString name;
    const core::FieldDefEntry* field = nullptr;
    core::BlockDefEntry* block = nullptr;  // none: the column has no block
    RowLayout layout;
    qint64 position = 0;
    Special special = Special::None;
    bool text = true;  // a text column (an empty value stays "" rather than NULL)
};

class Pass {
public:
    Pass(core::Session& s, QString table) : s_(s), table_(std::move(table)) {}

    std::vector<Column> columns;

    // The checked index of value i of the column's block for row r; nothing
    // when a block each cabinet holds has no such value.
    std::optional<qint64> checked(const Column& c, qint64 r, qint64 i) const {
        if (i >= 0 && i < c.block->values.size()) return i;
        // A block each cabinet holds, or a site kept for another country
        // than the PBX's: rows the block has no place for are passed over.
        if (c.block->storedLocal || s_.site.country != s_.pbx.country) return std::nullopt;
        throw subscriptError(QStringLiteral("%1.%2, row %3: value %4 of BlockArrayID %5, which holds %6 values")
                                 .arg(table_, c.name)
                                 .arg(r + 1)
                                 .arg(i)
                                 .arg(c.layout.blockArrayId)
                                 .arg(c.block->values.size()));
    }

    // What the block holds where the column puts the row's value.
    QString held(const Column& c, qint64 r) const {
        if (!c.block) return {};
        const std::optional<qint64> i = rowValueIndex(c.layout, r, c.position);
        return i && *i >= 0 && *i < c.block->values.size() ? c.block->values[*i] : QString();
    }

    // The value a cell gets from the block; nothing leaves the cell as it is.
    std::optional<QString> toRow(const Column& c, qint64 r) {
        if (c.special == Special::Handset) return at(s_.codec.handsetInfo, r);
        if (!c.block) return c.special == Special::PortStatus ? at(s_.codec.isdnPortStatus, r) : std::nullopt;
        const std::optional<qint64> base = rowValueIndex(c.layout, r, c.position);
        if (!base) return std::nullopt;
        const std::optional<qint64> i = checked(c, r, c.special == Special::FloatingNumber && *base == 7 ? FloatingNumber8 : *base);
        if (!i) return std::nullopt;
        QString& value = c.block->values[*i];
        switch (c.special) {
        case Special::VoiceMailJack:
            if (const qint64 jack = numberOf(value); jack > 32) value = QString::number(jack - SlaveJackShift);
            return value;
        case Special::FlashTime: return value = nearestFlashTime(value);
        case Special::CellStationId: return grouped(value);
        // A portable station is registered while its flag is 1; every other
        // value the PBX holds there means it is not.
        case Special::Registered: return QString::number(registeredFlag(value) ? 1 : 0);
        case Special::ChargeDecimals:
            if (!value.isEmpty()) s_.sysModel.chargeDecimals = int(inRange(strictNumberOf(value), 0, 9, "charge decimals"));
            return value;
        case Special::PriConfig:
            if (!value.isEmpty()) s_.sysModel.priConfigNo = int(inRange(strictNumberOf(value), 0, 255, "PRI configuration"));
            return value;
        default: return value;
        }
    }

    void toBlock(const Column& c, qint64 r, const QString& v) {
        if (!c.block) return;
        const std::optional<qint64> base = rowValueIndex(c.layout, r, c.position);
        if (!base) return;
        auto set = [&](qint64 index, const QString& value) {
            if (const std::optional<qint64> i = checked(c, r, index)) c.block->values[*i] = value;
        };
        switch (c.special) {
        case Special::VoiceMailJack: {
            if (r % 2 != 0) return;  // the pair's first row holds the jack of both ports
            const qint64 jack = numberOf(v);
            const QString stored = jack > 32 ? QString::number(jack + SlaveJackShift) : v;
            set(*base, stored);
            set(*base + c.layout.valuesPerItem, stored);
            return;
        }
        case Special::FloatingNumber: return set(*base >= 7 ? FloatingNumber8 : *base, v);
        case Special::CellStationId: return set(*base, ungrouped(v));
        case Special::Registered:
            // The PBX's own value stays where it means the same.
            if (const std::optional<qint64> i = checked(c, r, *base); i && registeredFlag(c.block->values[*i]) != registeredFlag(v))
                c.block->values[*i] = registeredFlag(v) ? QStringLiteral("1") : QStringLiteral("0");
            return;
        default:
            set(*base, v);
            // An ISDN port's settings go to both items of its pair.
            if (c.layout.blockType == 2 || c.layout.blockType == 3) set(*base + c.layout.valuesPerItem, v);
        }
    }

private:
    static std::optional<QString> at(const QVector<QString>& texts, qint64 r) {
        return r < texts.size() ? std::optional<QString>(texts[r]) : std::nullopt;
    }

    core::Session& s_;
    QString table_;
};

QString textOf(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

bool isTextType(const QString& declared) {
    const QString t = declared.toUpper();
    return t.contains(QLatin1String("TEXT")) || t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB"));
}

bool runPass(core::Session& s, RowMode mode, const QString& table, const QStringList& fields) {
    if (!s.siteDB) throw Error(err::ObjectNotSet, QStringLiteral("No site database is open"));
    if (fields.isEmpty()) throw invalid(QStringLiteral("a table pass over %1 without columns").arg(table));
    Database& db = *s.siteDB;

    QHash<QString, bool> textColumns;
    for (const ColumnInfo& info : db.columns(table)) textColumns.insert(info.name.toUpper(), isTextType(info.declaredType));

    Pass pass(s, table);
    std::vector<std::pair<core::BlockDefEntry*, QVector<QString>>> before;  // the values as they were
    for (const QString& name : fields) {
        Column c;
        c.name = name;
        const int* parId = s.lookups.parIdCol.find(name);
        if (!parId) throw missingKeyError(QStringLiteral("%1.%2 (no field definition)").arg(table, name));
        c.field = &s.fieldDefs.at(*parId);
        c.special = specialOf(name);
        c.text = textColumns.value(name.toUpper(), true);
        if (c.field->blockArrayId > 0) {
            c.block = &s.blockDefs.at(c.field->blockArrayId);
            // A block the connected PBX does not have (a site of another
            // country): its columns keep what they hold.
            if (c.block->blockNo <= 0) continue;
            c.layout = {c.block->dbOffsetType, c.field->blockType, c.field->blockArrayId, c.block->storedLocal,
                        s.pbx.system, c.block->subItemNo};
            c.position = valuePosition(name, *c.field);
            if (std::none_of(before.begin(), before.end(), [&](const auto& b) { return b.first == c.block; }))
                before.emplace_back(c.block, c.block->values);
        } else if (c.special != Special::PortStatus && (c.special != Special::Handset || mode == RowMode::RowsToBlocks)) {
            continue;
        }
        pass.columns.push_back(c);
    }

    QStringList selected;
    for (const QString& f : fields) selected << Database::quoted(f);
    QString order = Database::quoted(fields[0]);
    if (fields[0].compare(QLatin1String("ARRIND"), Qt::CaseInsensitive) == 0 && fields.size() > 1)
        order += QStringLiteral(", ") + Database::quoted(fields[1]);
    const Rows rows = db.query(QStringLiteral("SELECT _rowid_, %1 FROM %2 ORDER BY %3")
                                   .arg(selected.join(QStringLiteral(", ")), Database::quoted(table), order));
    if (rows.isEmpty()) return false;

    std::vector<int> cellOf;  // the query column of each pass column
    for (const Column& c : pass.columns) cellOf.push_back(1 + int(fields.indexOf(c.name)));

    // One statement for every row the pass changes, prepared once: a column
    // the row does not change keeps what it holds.
    QStringList sets;
    for (const Column& c : pass.columns)
        sets << QStringLiteral("%1 = CASE WHEN ? THEN ? ELSE %1 END").arg(Database::quoted(c.name));
    const QString rowUpdate =
        QStringLiteral("UPDATE %1 SET %2 WHERE _rowid_ = ?").arg(Database::quoted(table), sets.join(QStringLiteral(", ")));

    QStringList keptCells;  // cells without a value whose block holds one
    // A whole-site pass holds one transaction over all its tables.
    const bool ownTransaction = !db.inTransaction();
    if (ownTransaction) db.transaction();
    const auto undo = [&] {
        if (ownTransaction && db.inTransaction()) db.rollback();
        for (auto& [block, values] : before) block->values = values;
    };
    try {
        for (qint64 r = 0; r < rows.size(); ++r) {
            const QVariantList& row = rows.rows[size_t(r)];
            if (mode == RowMode::RowsToBlocks) {
                for (size_t k = 0; k < pass.columns.size(); ++k) {
                    const QVariant& cell = row[cellOf[k]];
                    if (!cell.isNull()) {
                        pass.toBlock(pass.columns[k], r, cell.toString());
                    } else if (!pass.held(pass.columns[k], r).isEmpty()) {
                        // A cell without a value was never set: the block keeps
                        // what it holds rather than sending the PBX a zero.
                        keptCells << QStringLiteral("%1 row %2").arg(pass.columns[k].name).arg(r + 1);
                    }
                }
                continue;
            }
            // Each column with its own change or none: (writes, value).
            QVariantList params;
            bool changed = false;
            for (size_t k = 0; k < pass.columns.size(); ++k) {
                const Column& c = pass.columns[k];
                const std::optional<QString> v = pass.toRow(c, r);
                const bool writes = v && textOf(row[cellOf[k]]) != *v;
                changed = changed || writes;
                params << writes << (!writes ? QVariant() : v->isEmpty() && !c.text ? QVariant() : QVariant(*v));
            }
            if (!changed) continue;
            params << row[0];
            db.exec(rowUpdate, params);
        }
    } catch (...) {
        undo();
        throw;
    }

    // A form read that fetched the number plan or the jacks: the number
    // tables take them in the rows' transaction, which makes one commit of
    // the read. A copy that fails is undone alone (the rows stay) and raised
    // once they are committed.
    std::exception_ptr planFailure;
    const bool copiesPlan = mode == RowMode::BlocksToRows && (s.codec.extnBlocksRead || s.codec.jackBlockRead);
    if (copiesPlan) {
        try {
            sysmodel::NumberPlan plan(s);
            if (s.codec.extnBlocksRead) plan.updateAllExtnNum();
            if (s.codec.jackBlockRead) plan.updateAllJack();
        } catch (...) {
            planFailure = std::current_exception();
        }
    }
    if (ownTransaction) {
        try {
            db.commit();
        } catch (...) {
            undo();
            // The maps were built from the tables before the rollback.
            sysmodel::NumberPlan plan(s);
            if (mode == RowMode::BlocksToRows && s.codec.extnBlocksRead) plan.initialisePhysical();
            if (mode == RowMode::BlocksToRows && s.codec.jackBlockRead) plan.initialiseJacks();
            throw;
        }
    }
    if (planFailure) std::rethrow_exception(planFailure);

    if (!keptCells.isEmpty()) {
        constexpr qsizetype Named = 10;
        QString cells = QStringList(keptCells.mid(0, Named)).join(QStringLiteral(", "));
        if (keptCells.size() > Named) cells += QStringLiteral(", ...");
        core::ErrorLog::writeLogFile(QStringLiteral("ReadWriteBlock - %1: %2 cell(s) without a value left their blocks as they were: %3")
                                         .arg(table)
                                         .arg(keptCells.size())
                                         .arg(cells),
                                     s.log.logPath(), true, s.clock);
    }
    return true;
}

}  // namespace

std::optional<qint64> rowValueIndex(const RowLayout& l, qint64 r, qint64 p) {
    const qint64 S = l.valuesPerItem;
    // A master alone has none of the slave rows of a block each cabinet holds.
    const auto slaveRowsFrom = [&](qint64 n) { return l.pbxSystem == 2 && l.storedLocal && r >= n; };
    const bool large = l.pbxSystem >= 2;
    auto rowClass = [&]() -> Error { return invalid(QStringLiteral("row class %1 of BlockArrayID %2").arg(l.blockType).arg(l.blockArrayId)); };
    qint64 i = 0;
    switch (l.dbOffsetType) {
    case 0:
        i = r + p * S;
        switch (l.blockType) {
        case 0: case 7: return i;
        case 1:
            if (r < 64) return i;
            if (slaveRowsFrom(64)) return std::nullopt;
            return i + 32;
        case 2:
            if (slaveRowsFrom(6)) return std::nullopt;
            switch (r) {
            case 0: case 1: return 2 * i + 64;
            case 2: case 3: return 2 * (i - 2) + (large ? 68 : 80);
            case 4: case 5: return 2 * (i - 4) + 80;
            case 6: case 7: return 2 * (i - 6) + 160;
            case 8: case 9: return 2 * (i - 8) + 164;
            case 10: case 11: return 2 * (i - 10) + 176;
            default: return i;
            }
        case 3:
            if (slaveRowsFrom(6)) return std::nullopt;
            return r < 6 ? 2 * i + 80 : 2 * (i - 6) + 176;
        case 4: return i + (l.blockArrayId == 174 ? 48 : large ? 192 : 96);
        case 5: {
            if (r % 2 != 0) return std::nullopt;
            // Half of i, a half going to the even neighbour.
            i = i / 2 + ((i % 2 != 0 && (i / 2) % 2 != 0) ? 1 : 0);
            if (r >= 64) i += 16;
            return l.blockArrayId == 174 ? i + 64 : i;
        }
        case 6: return i + (l.pbxSystem > 1 ? 24 : 8);
        default: throw rowClass();
        }
    case 1:
        i = r * S + p;
        switch (l.blockType) {
        case 0: return l.blockArrayId == 84 && l.pbxSystem == 1 && r >= 2 ? i + 2 * S : i;
        case 1:
            if (r < 64) return i;
            if (slaveRowsFrom(64)) return std::nullopt;
            return i + 32 * S;
        case 2: {
            if (slaveRowsFrom(6)) return std::nullopt;
            // Rows 0-11 are the items 64, 66, 68 (80 small), 70 (82 small), 80, 82, 160, 162, 164, 166, 176, 178.
            static constexpr std::array<int, 12> large2{64, 64, 64, 64, 72, 72, 148, 148, 148, 148, 156, 156};
            if (r >= 12) return i;
            const qint64 shift = (r == 2 || r == 3) && !large ? 76 : large2[size_t(r)];
            return i + (r + shift) * S;
        }
        case 3:
            if (slaveRowsFrom(6)) return std::nullopt;
            return i + (r + (r < 6 ? 80 : 164)) * S;
        case 4: case 6: return i;
        case 5:
            if (l.blockArrayId == 76) return r >= 32 ? i + 16 * S : i;
            if (r % 2 != 0) return std::nullopt;
            i -= (r / 2) * S;
            return r >= 64 ? i + 16 * S : i;
        case 7:
            if (l.pbxSystem == 2 && l.storedLocal && r >= 8) return std::nullopt;
            return i;
        default: throw rowClass();
        }
    case 2:
        if (p <= 1) return p;
        return p <= 5 ? 4 * r + p : 8 * r + p + 24;
    case 3: return 6 * r + p;
    case 4: return r + p;
    case 5: {
        const qint64 q = p / 8, m = p % 8;
        return 8 * r + 56 * q + (m < 4 ? 2 * m : 2 * (m - 4) + 1);
    }
    default: throw invalid(QStringLiteral("row layout %1 of BlockArrayID %2").arg(l.dbOffsetType).arg(l.blockArrayId));
    }
}

qint64 valuePosition(const QString& column, const core::FieldDefEntry& field) {
    qint64 repeat = 0;
    if (field.fieldRepeat > 1) repeat = numberOf(column.mid(column.size() - 3, 2)) - 1;
    return repeat + field.blockPos - 1;
}

QString nearestFlashTime(const QString& value) {
    static constexpr std::array<qint64, 15> allowed{0, 5, 6, 7, 12, 19, 25, 31, 38, 44, 50, 56, 62, 69, 75};
    const qint64 n = numberOf(value);
    if (n > allowed.back()) return QString::number(allowed.back());
    for (size_t k = 0; k + 1 < allowed.size(); ++k)
        if (allowed[k] < n && allowed[k + 1] > n)
            return QString::number(n - allowed[k] > allowed[k + 1] - n ? allowed[k + 1] : allowed[k]);
    return value;
}

QStringList blockTables(Database& site) {
    static const QStringList apart{QStringLiteral("RZInfo"), QStringLiteral("FNPTable1"), QStringLiteral("FNPTable2"),
                                   QStringLiteral("AABlockData")};
    QStringList tables;
    for (const QString& t : site.tables())
        if (!apart.contains(t, Qt::CaseInsensitive)) tables << t;
    tables.sort(Qt::CaseInsensitive);
    return tables;
}

bool readWriteBlock(core::Session& s, RowMode mode, const QString& table, const QStringList& fields) {
    return core::logged(s.log, QStringLiteral("ReadWriteBlock"), [&] { return runPass(s, mode, table, fields); });
}

QStringList fieldNamesOf(const Recordset& rs) {
    QStringList fields;
    for (int i = 0; i < rs.fieldCount(); ++i) fields << rs.fieldName(i);
    return fields;
}

bool readWriteBlock(core::Session& s, RowMode mode, const Recordset& rs) {
    return readWriteBlock(s, mode, rs.table(), fieldNamesOf(rs));
}

}  // namespace wxa::blocks
