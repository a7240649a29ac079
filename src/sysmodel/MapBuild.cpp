// Filling the numbering and jack maps from the number tables of the site.
//
// The number tables hold their rows in a fixed order, and a row's position
// in that order (its table's key order) decides its slot:
//
//   Extensions       by EXTIND: rows 1-64 E0-E63 (jacks 1-32), rows 65-128
//                    E96-E159 (jacks 33-64, the slave cabinet)
//   ISDN_RZ462       small: rows 1, 2 E64, E66; large: rows 3, 4 E68, E70,
//                    rows 9, 10 E164, E166
//   ISDN_RZ468       rows 1-6 E80-E90, rows 7-12 E176-E186 (every step of
//                    two); not on a site of country 0 and version 0
//   PortableStation  small: E96-E111; large: E192-E255
//   FloatingNum      F0-F7; StationHunting F8-F39; PhantomExtns P0-P127;
//   VOICEMAILPORT    V0-V26, each odd row and the even row after it a port
//                    pair wired to the two ports of the odd row's jack
#include "NumberPlan.h"

#include "PlanKeys.h"
#include "core/ErrorLog.h"
#include "core/Messages.h"
#include "core/Session.h"
#include "platform/Text.h"

#include <QStringList>

namespace wxa::sysmodel {

using core::Msg;

namespace {

QString cell(const QVariantList& row, int column) { return row.at(column).toString(); }

QString eKey(int index) { return QLatin1Char('E') + QString::number(index); }

// The value of the first record of a one-record table; an empty table
// raises the no-current-record error.
QVariant firstValue(Database& db, const QString& sql) {
    const Rows rows = db.query(sql);
    if (rows.isEmpty()) throw Error(err::NoCurrentRecord, QStringLiteral("No current record (%1)").arg(sql));
    return rows.rows.front().front();
}

// The two ports of jack j (1-64): E(2j-2), E(2j-1), and from jack 33 on
// E(2j+30), E(2j+31). Nothing for a jack that is not a jack number.
std::optional<std::pair<QString, QString>> jackPorts(const QString& jack) {
    bool ok = false;
    const int j = jack.trimmed().toInt(&ok);
    if (!ok || j < 1 || j > 64) return std::nullopt;
    const int first = j > 32 ? 2 * j + 30 : 2 * j - 2;
    return std::pair{eKey(first), eKey(first + 1)};
}

bool isTrigger(const QString& fieldName, std::initializer_list<const char*> triggers) {
    for (const char* t : triggers)
        if (fieldName.compare(QLatin1String(t), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Runs the steps of one build. A step runs on a full build, or when the
// column of a one-column build is one of its triggers; a step without
// triggers runs on every call. A failing step is noted and the next one runs.
class Steps {
public:
    Steps(const QString& fieldName, bool allFields) : fieldName_(fieldName), allFields_(allFields) {}

    template <typename F>
    void run(const char* label, std::initializer_list<const char*> triggers, F&& body) {
        if (triggers.size() > 0 && !allFields_ && !isTrigger(fieldName_, triggers)) return;
        try {
            std::forward<F>(body)();
        } catch (...) {
            const Error e = core::currentError(std::current_exception());
            if (failures_.isEmpty()) firstNumber_ = e.number();
            failures_ << QStringLiteral("%1: %2").arg(QLatin1String(label), e.description());
        }
    }

    // One error for all failed steps: the number of the first.
    std::optional<Error> failure() const {
        if (failures_.isEmpty()) return std::nullopt;
        return Error(firstNumber_, failures_.join(QStringLiteral("; ")));
    }

private:
    QString fieldName_;
    bool allFields_;
    QStringList failures_;
    int firstNumber_ = 0;
};

}  // namespace

bool NumberPlan::initialisePhysical(const QString& fieldName, bool allFields) {
    core::NumberMaps& maps = m_.maps;
    const bool large = isLarge();
    const bool hasPri = large || (s_.site.system == 1 && s_.site.country == 0);
    Steps steps(fieldName, allFields);
    auto db = [this]() -> Database& {
        if (!s_.siteDB) throw Error(err::ObjectNotSet, QStringLiteral("No site database is open"));
        return *s_.siteDB;
    };
    // A number or jack that occurs twice: the first stays, and the user is
    // told once per step which settings to check.
    auto reportTwice = [&](const QString& settings) {
        s_.prompts.message(Msg(s_.lang)
                               .information()
                               .text(2911)
                               .cr()
                               .text(2912)
                               .cr()
                               .text(2913)
                               .cr()
                               .plain(settings)
                               .title(2914)
                               .build());
    };
    // The rows of a number table, each giving the slot at its position.
    auto numbers = [&](const QString& sql, qsizetype slotCount, auto&& slotOf) {
        const Rows rows = db().query(sql);
        for (qsizetype n = 0; n < qMin(rows.size(), slotCount); ++n) maps.updatePNNumber(cell(rows.rows[n], 0), slotOf(n));
    };
    // The rows of a table of ports with names: row position -> E index.
    auto ports = [&](const QString& sql, auto&& portOf) {
        const Rows rows = db().query(sql);
        for (qsizetype n = 0; n < rows.size(); ++n) {
            const int p = portOf(n);
            if (p < 0) continue;
            maps.updatePNToName(cell(rows.rows[n], 1), eKey(p));
            maps.updateExtnPortNumber(cell(rows.rows[n], 0), p);
        }
    };
    // The leading digits of flexible-numbering ("F") or quick-dial ("Q") rows.
    auto pointers = [&](const QString& sql, QChar letter) {
        const Rows rows = db().query(sql);
        for (qsizetype n = 0; n < rows.size(); ++n) {
            const QString key = letter + text::format00(n);
            maps.updateValueToPointer(cell(rows.rows[n], 0), key);
            maps.updatePointerToValue(cell(rows.rows[n], 0), key);
        }
        return rows.size();
    };

    m_.numPlanBlockIds = {3, 4, 52, 90};
    if (allFields) maps.clearPlan();

    steps.run("FlexibleNum", {"FLXFEAT"}, [&] {
        s_.flexNumSets.flexNumCount = pointers(QStringLiteral("SELECT FLXFEAT FROM FlexibleNum ORDER BY FLXANUM_PKF"),
                                               QLatin1Char('F'));
    });
    steps.run("QuickDial", {"QDNFEA"}, [&] {
        pointers(QStringLiteral("SELECT QDNFEA FROM QuickDial ORDER BY QDNLOC_PKF"), QLatin1Char('Q'));
    });
    steps.run("Extensions", {"EXTNUM", "EXTNAM"}, [&] {
        ports(QStringLiteral("SELECT EXTNUM, EXTNAM FROM Extensions ORDER BY EXTIND"),
              [](qsizetype n) { return n < 64 ? int(n) : n < 128 ? int(n) + 32 : -1; });
    });
    steps.run("ISDN_RZ462", {"ISDNUM", "ISDNAM"}, [&] {
        ports(QStringLiteral("SELECT ISDNUM, ISDNAM FROM ISDN_RZ462 ORDER BY ISDPORT_PKF"), [large](qsizetype n) {
            static constexpr int Small[] = {64, 66};
            static constexpr int Large[] = {-1, -1, 68, 70, -1, -1, -1, -1, 164, 166};
            if (large) return n < 10 ? Large[n] : -1;
            return n < 2 ? Small[n] : -1;
        });
    });
    if (s_.site.country != 0 || s_.site.version != 0) {
        steps.run("ISDN_RZ468", {"IS2NUM", "IS2NAM"}, [&] {
            ports(QStringLiteral("SELECT IS2NUM, IS2NAM FROM ISDN_RZ468 ORDER BY IS2PORT_PKF"),
                  [](qsizetype n) { return n < 6 ? 80 + 2 * int(n) : n < 12 ? 176 + 2 * int(n - 6) : -1; });
        });
    }
    steps.run("PortableStation", {"PSTNUM", "PSTNAM"}, [&] {
        ports(QStringLiteral("SELECT PSTNUM, PSTNAM FROM PortableStation ORDER BY PSTREG_PKF"), [large](qsizetype n) {
            if (large) return n < 64 ? 192 + int(n) : -1;
            return n < 16 ? 96 + int(n) : -1;
        });
    });
    steps.run("FloatingNum", {"FLTNUM"}, [&] {
        numbers(QStringLiteral("SELECT FLTNUM FROM FloatingNum ORDER BY FLTLOC_PKF"), 8,
                [](qsizetype n) { return QStringLiteral("F%1").arg(n); });
    });
    steps.run("StationHunting", {"HNTFLT"}, [&] {
        numbers(QStringLiteral("SELECT HNTFLT FROM StationHunting ORDER BY HNTGRP_PKF"), 32,
                [](qsizetype n) { return QStringLiteral("F%1").arg(n + 8); });
    });
    steps.run("PhantomExtns", {"PEXNUM"}, [&] {
        numbers(QStringLiteral("SELECT PEXNUM FROM PhantomExtns ORDER BY PEXLOC_PKF"), 128,
                [](qsizetype n) { return QStringLiteral("P%1").arg(n); });
    });
    steps.run("VOICEMAILPORT", {"VMPEXT", "VMPJCK"}, [&] {
        maps.vmNumToPNCol.clear();
        maps.pnToVMNumCol.clear();
        const Rows rows = db().query(QStringLiteral("SELECT VMPNUM_PKF, VMPJCK, VMPEXT FROM VOICEMAILPORT ORDER BY VMPNUM_PKF"));
        bool twice = false;
        auto wire = [&](const QString& number, const QString& port) {
            if (number.isEmpty()) return;  // a port without number has nothing to wire
            twice = !maps.vmNumToPNCol.tryAdd(number, port) || twice;
            twice = !maps.pnToVMNumCol.tryAdd(port, number) || twice;
        };
        std::optional<QString> pending;  // the second port of the pair being read
        for (qsizetype n = 0; n < qMin<qsizetype>(rows.size(), 27); ++n) {
            const QVariantList& row = rows.rows[n];
            const QString number = cell(row, 2);
            maps.updatePNNumber(number, QStringLiteral("V%1").arg(n));
            if (row.at(0).toLongLong() % 2 != 0) {
                pending.reset();
                if (const auto jack = jackPorts(cell(row, 1))) {
                    wire(number, jack->first);
                    pending = jack->second;
                }
            } else if (pending) {
                wire(number, *pending);
                pending.reset();
            }
        }
        if (twice) reportTwice(QStringLiteral("Voice Mail"));
    });
    steps.run("Lines", {"COLNAM", "PRLNAM"}, [&] {
        maps.lineNameCol.clear();
        bool twice = false;
        auto names = [&](const QString& sql) {
            for (const QVariantList& row : db().query(sql).rows)
                twice = !maps.lineNameCol.tryAdd(text::format00(row.at(0).toLongLong()), cell(row, 1)) || twice;
        };
        names(QStringLiteral("SELECT COLNUM_PKF, COLNAM FROM COLines ORDER BY COLNUM_PKF"));
        if (hasPri) names(QStringLiteral("SELECT PRLNUM_PKF, PRLNAM FROM PRILines ORDER BY PRLNUM_PKF"));
        if (twice) reportTwice(QStringLiteral("CO/PRI Lines"));
    });
    steps.run("ChargeSettings", {}, [&] {
        m_.chargeDecimals = firstValue(db(), QStringLiteral("SELECT CHGFRP FROM ChargeSettings ORDER BY rowid LIMIT 1")).toInt();
    });
    if (hasPri) {
        steps.run("PRIConfig", {}, [&] {
            m_.priConfigNo = firstValue(db(), QStringLiteral("SELECT PRCCON FROM PRIConfig ORDER BY PRCNUM_PKF LIMIT 1")).toInt();
        });
    }

    const auto failure = steps.failure();
    if (failure) s_.log.logError(*failure, QStringLiteral("InitialisePhysical"), false);
    return !failure;
}

void NumberPlan::initialiseJacks(const QString& fieldName, bool allFields) {
    try {
        if (!s_.siteDB) throw Error(err::ObjectNotSet, QStringLiteral("No site database is open"));
        Database& db = *s_.siteDB;
        core::NumberMaps& maps = m_.maps;
        auto setJack = [&](const QString& jack, const QString& user) {
            maps.updateNumToJack(jack, user);
            maps.updateJackToNum(jack, user);
        };
        auto runs = [&](std::initializer_list<const char*> triggers) { return allFields || isTrigger(fieldName, triggers); };

        if (allFields) maps.clearJacks();
        if (runs({"VMPJCK"})) {
            for (const QVariantList& row :
                 db.query(QStringLiteral("SELECT VMPNUM_PKF, VMPJCK FROM VOICEMAILPORT ORDER BY VMPNUM_PKF")).rows) {
                const qint64 key = row.at(0).toLongLong();
                if (key % 2 != 0) setJack(cell(row, 1), QStringLiteral("V%1").arg((key - 1) / 2));
            }
        }
        if (runs({"SYSMNGR", "SYSOPERD1", "SYSOPERN1", "SYSOPERD2", "SYSOPERN2"})) {
            const Rows rows = db.query(QStringLiteral(
                "SELECT SYSMNGR, SYSOPERD1, SYSOPERN1, SYSOPERD2, SYSOPERN2 FROM SystemMiscellaneous ORDER BY rowid LIMIT 1"));
            if (rows.isEmpty()) throw Error(err::NoCurrentRecord, QStringLiteral("No current record (SystemMiscellaneous)"));
            const QVariantList& row = rows.rows.front();
            setJack(cell(row, 0), QStringLiteral("M0"));
            for (int i = 0; i < 4; ++i) m_.operatorJacks[static_cast<size_t>(i)] = cell(row, i + 1);
        }
        if (runs({"DSSJCK", "DSSPJK"})) {
            const Rows rows = db.query(QStringLiteral("SELECT DSSJCK, DSSPJK FROM DSS ORDER BY DSSNUM_PKF"));
            for (qsizetype n = 0; n < rows.size(); ++n) {
                setJack(cell(rows.rows[n], 0), QStringLiteral("D%1").arg(n));
                setJack(cell(rows.rows[n], 1), QStringLiteral("P%1").arg(n));
            }
        }
    } catch (...) {
        const Error e = core::currentError(std::current_exception());
        s_.log.logError(e, QStringLiteral("InitialiseJacks"), true);
        throw e;
    }
}

}  // namespace wxa::sysmodel
