#include "SiteTransfer.h"

#include "BlockReadWrite.h"
#include "BlockRows.h"
#include "BlockTransport.h"
#include "FormTransfer.h"
#include "TransferEstimates.h"
#include "core/Session.h"
#include "core/Transfers.h"
#include "platform/Clock.h"
#include "platform/Database.h"
#include "platform/FaultPoint.h"
#include "platform/Text.h"
#include "sysmodel/NumberPlan.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace wxa::blocks {

namespace {

constexpr int ScreenedBlock = 58;  // its values are texts, some of them empty
constexpr int FirstWritten = 90;
constexpr int LastWritten = 207;
constexpr std::array<int, 2> OneTouchStores{195, 207};
constexpr std::array<int, 14> NotWrittenByLoop{0, 11, 83, 90, 101, 112, 155, 168, 192, 193, 194, 207, 254, 255};
const QString BlockTexts = QStringLiteral("AABlockData");

QString numberText(const QString& s) {
    const double v = text::val(s);
    if (v == std::floor(v) && std::abs(v) < 9.0e15) return QString::number(qint64(v));
    return QString::number(v, 'g', 15);
}

QString repeated(const QString& record, int times) {
    QStringList parts;
    for (int i = 0; i < times; ++i) parts << record;
    return parts.join(QLatin1Char('-'));
}

bool hasRows(Database& site, const QString& table) {
    return site.scalar(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(Database::quoted(table))).isValid();
}

QStringList columnsOf(Database& site, const QString& table) {
    QStringList columns;
    for (const ColumnInfo& c : site.columns(table)) columns << c.name;
    return columns;
}

}  // namespace

QString joinBlockText(const QVector<QString>& values) { return QStringList(values.begin(), values.end()).join(QLatin1Char('-')); }

std::vector<int> blockTextLosses(int blockArrayId, const QVector<QString>& values) {
    std::vector<int> lost;
    for (int k = 0; k < values.size(); ++k) {
        const QString& v = values[k];
        // Block 58 keeps its values as they stand, its empty ones included;
        // every value of the other blocks is read as its number (an empty
        // one as 0).
        const bool asNumber = blockArrayId != ScreenedBlock;
        if (v.contains(QLatin1Char('-')) || (asNumber && numberText(v) != v)) lost.push_back(k);
    }
    return lost;
}

QString builtInBlockText(int n, int valueCount, const QString& pin) {
    switch (n) {
    case 48: return QStringLiteral("0-0-0-0-0-0-255-192");
    case 57: return QStringLiteral("255-255-255-255-255-255-255-255");
    case 58: return QStringLiteral("1-1-16-0-1--1-1-16-0-3--1-1-16-0-3--1-1-16-0-3-");
    case 86:
        return QStringLiteral("1-0-0-1-0-10-0-100-0-150-0-40-0-200-1-44-1-44-1-144-1-44-0-200-0-10-0-100-0-150-0-40-1-44-1-44-0-0-"
                              "3-232-2-88-0-200");
    case 102: return repeated(QStringLiteral("0"), 128);
    case 103: return QStringLiteral("0-0");
    case 104: {
        // One handset record; it repeats to the end of the block.
        QStringList r(71, QStringLiteral("0"));
        for (int i = 1; i <= 3; ++i) r[i] = QStringLiteral("255");
        r[18] = pin;
        r[30] = QStringLiteral("3");
        r[31] = QStringLiteral("1");
        r[32] = QStringLiteral("240");
        return r.join(QLatin1Char('-'));
    }
    case 105: return QStringLiteral("255-255");
    case 111: return QStringLiteral("255-254-0-180-") + repeated(QStringLiteral("255"), 18);
    case 125: return repeated(QStringLiteral("0"), 32);
    default: Q_UNUSED(valueCount); return {};
    }
}

QVector<QString> splitBlockText(int n, const QString& text, int count, const QString& pin) {
    QString t = text;
    const QString builtIn = builtInBlockText(n, count, pin);
    const bool stored = !(t.isEmpty() || t == QLatin1String("0")) || builtIn.isEmpty();
    if (!stored) t = builtIn;
    // A stored text of block 58 keeps its last part as it stands too (an
    // empty last value stays empty); its built-in text gives 0 there.
    bool keepsLast = stored && n == ScreenedBlock;
    QVector<QString> values(count);
    for (int k = 0; k < count; ++k) {
        const qsizetype dash = t.indexOf(QLatin1Char('-'));
        if (dash < 0) {
            // The last part is a number; once the text has run out every
            // further value is "0", but the record blocks start again.
            values[k] = keepsLast ? t : numberText(t);
            keepsLast = false;
            t = n >= 103 && n <= 105 ? builtIn : QString();
        } else {
            // Block 58 takes its parts as they stand, empty ones included.
            const QString head = t.left(dash);
            values[k] = n == ScreenedBlock ? head : numberText(head);
            t = t.mid(dash + 1);
        }
    }
    return values;
}

SiteTransfer::SiteTransfer(core::Session& session, BlockReadWrite& blocks) : s_(session), blocks_(blocks) {}

void SiteTransfer::start(double estimate) {
    if (display) display->start(std::max(0.0, std::floor(estimate)));
    s_.transfer.startMs = s_.clock.monotonicMs();
    if (display) display->step(QString());
}

void SiteTransfer::step(int textId, const QString& name) {
    if (display) display->step(s_.text(textId) + name);
}

bool SiteTransfer::skipsRow(int n) const { return n < 1 || (s_.pbx.version == 0 && (n == 86 || n == 111 || n == 125)); }

bool SiteTransfer::fail(int id) {
    failedEntry = id;
    return false;
}

// One block's transfer: a failure (false or an error) names the block that
// failed, which may be a companion of the one given.
template <typename F>
bool SiteTransfer::blockStep(F&& transfer) {
    try {
        if (transfer()) return true;
    } catch (...) {
        failedEntry = blocks_.failedEntry();
        throw;
    }
    return fail(blocks_.failedEntry());
}

bool SiteTransfer::readAllBlocks() {
    core::BlockDefs& b = s_.blockDefs;
    failedEntry = -1;
    lossyEntries.clear();
    resetBlockFlags(b);
    start(estimateLoadAllReadTime(s_, blocks_.link()));
    for (int id = 1; id < core::BlockDefCount; ++id) {
        core::BlockDefEntry& e = b.at(id);
        if (e.blockNo <= 0 || e.blockNo == 11) continue;
        if (e.blockNo == 255 || e.blockNo == 254) {
            failedEntry = id;  // until it has been read
            if (!blocks_.link().readSystemIDBlock(id, e.blockNo == 255 ? 0 : 1)) return false;
            failedEntry = -1;
            continue;
        }
        if (e.transferred) continue;  // a companion of an earlier block
        step(2686, s_.text(e.blockName));
        if (!blockStep([&] { return blocks_.rawDataToDB(id); })) return false;
        e.transferred = true;
    }
    if (beforeTables && !beforeTables()) return false;
    Database& site = *s_.siteDB;
    // The number tables take the number plan and jacks just read, and the
    // numbering maps follow them, before the other tables are converted by
    // the maps; not after every table (each time a pass over many tables).
    sysmodel::NumberPlan plan(s_);
    plan.updateAllExtnNum();
    plan.updateAllJack();
    s_.codec.extnBlocksRead = false;
    s_.codec.jackBlockRead = false;
    // The table pass in one transaction: every table or none, and one
    // commit in place of one per table.
    Database::Transaction pass(site);
    for (const QVariantList& row : site.query(QStringLiteral("SELECT MBDNUM FROM AABlockData")).rows) {
        const int n = row.value(0).toInt();
        if (skipsRow(n)) continue;
        site.exec(QStringLiteral("UPDATE AABlockData SET MBDDAT = ? WHERE MBDNUM = ?"), {joinBlockText(b.at(n).values), n});
        if (!blockTextLosses(n, b.at(n).values).empty()) lossyEntries.push_back(n);
    }
    for (const QString& table : blockTables(site)) {
        if (!hasRows(site, table)) continue;  // nothing to fill
        step(2687, table);
        if (!readWriteBlock(s_, RowMode::BlocksToRows, table, columnsOf(site, table))) return false;
    }
    fault::point(QStringLiteral("tables filled"));
    pass.commit();
    // Once more at the end, as the last word on the number tables, which
    // rebuilds the maps from the tables as they now are.
    s_.codec.extnBlocksRead = true;
    s_.codec.jackBlockRead = true;
    plan.updateAllExtnNum();
    plan.updateAllJack();
    if (display) display->finish();
    s_.transfer.done = true;
    return true;
}

bool SiteTransfer::write(int id) {
    if (!blockStep([&] {
            int at = id;
            return blocks_.dbDataToRaw(at, WriteJob::WholeSite);
        }))
        return false;
    written.push_back(id);
    return true;
}

int SiteTransfer::received() const {
    std::vector<int> entries = blocks_.sent();
    std::sort(entries.begin(), entries.end());
    return int(std::unique(entries.begin(), entries.end()) - entries.begin());
}

bool SiteTransfer::writeAllBlocks() {
    core::BlockDefs& b = s_.blockDefs;
    failedEntry = -1;
    written.clear();
    blocks_.clearSent();
    start(estimateLoadAllWriteTime(s_, blocks_.link()));
    for (int id = 0; id < core::BlockDefCount; ++id)
        if (b.at(id).blockNo > 0 && b.at(id).readBeforeWrite && !blockStep([&] { return blocks_.rawDataToDB(id); })) return false;
    for (int id : OneTouchStores) {
        core::BlockDefEntry& e = b.at(id);
        for (int k = 0; k < e.totalItems && k < e.values.size(); ++k) e.values[k].clear();
    }
    Database& site = *s_.siteDB;
    // The table pass in one transaction: every table or none, and one
    // commit in place of one per table.
    Database::Transaction pass(site);
    const QString pin = s_.settings.get(QStringLiteral("General"), QLatin1String(DefaultPinKey), QLatin1String(DefaultPin));
    for (const QVariantList& row : site.query(QStringLiteral("SELECT MBDNUM, MBDDAT FROM AABlockData")).rows) {
        const int n = row.value(0).toInt();
        if (skipsRow(n)) continue;
        core::BlockDefEntry& e = b.at(n);
        e.values = splitBlockText(n, row.value(1).toString(), int(e.values.size()), pin);
    }
    for (const QString& table : blockTables(site)) {
        if (!hasRows(site, table)) continue;
        step(2688, table);
        if (!readWriteBlock(s_, RowMode::RowsToBlocks, table, columnsOf(site, table))) return false;
    }
    pass.commit();
    resetBlockFlags(b);
    if (!write(FirstWritten)) return false;
    for (int id = 0; id < core::BlockDefCount; ++id) {
        const qint32 n = b.at(id).blockNo;
        if (std::find(NotWrittenByLoop.begin(), NotWrittenByLoop.end(), n) != NotWrittenByLoop.end()) continue;
        step(2689, s_.text(b.at(id).blockName));
        if (!write(id)) return false;
    }
    if (!write(LastWritten)) return false;
    resetBlockFlags(b);
    if (display) display->finish();
    s_.transfer.done = true;
    return true;
}

}  // namespace wxa::blocks
