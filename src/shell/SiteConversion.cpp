#include "SiteConversion.h"

#include "SchemaConversion.h"
#include "SiteFiles.h"
#include "SiteReinit.h"
#include "SiteWindow.h"
#include "WholeSiteRule.h"
#include "core/ErrorLog.h"
#include "core/Messages.h"
#include "core/Session.h"
#include "platform/Database.h"
#include "platform/FaultPoint.h"
#include "platform/Text.h"
#include "sysmodel/NumberPlan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

namespace wxa::shell {

using core::Identity;
using core::Msg;

namespace {

bool convertible(int system) { return system == 1 || system == 2 || system == 4; }

// Stands in for the user while the voice-mail defaults are checked: the
// numbering rules refuse silently, and the refusals are reported once.
class QuietPrompts final : public Prompts {
public:
    Answer message(const Message& m) override {
        shown.append(m);
        return m.buttons == Buttons::YesNo || m.buttons == Buttons::YesNoCancel ? Answer::No : Answer::Cancel;
    }
    std::optional<QString> input(const QString&, const QString&, const QString&) override { return std::nullopt; }
    std::optional<QString> file(const FileDialog&) override { return std::nullopt; }
    void setPointer(Pointer) override {}
    void beep() override {}
    QList<Message> shown;
};

void takeFlexibleNumbering(Database& site, const Identity& id) {
    const QString reference = id.system == 1 ? QStringLiteral("FNPTable1") : QStringLiteral("FNPTable2");
    const Rows ref = site.query(QStringLiteral("SELECT FNPLOC, FNPDES_V%1, FNPVAL_V%1 FROM %2")
                                    .arg(id.version)
                                    .arg(Database::quoted(reference)));
    QHash<qint64, const QVariantList*> byLocation;
    for (const QVariantList& r : ref.rows) byLocation.insert(r[0].toLongLong(), &r);
    // Each plan row takes the row of the reference plan with its own
    // number; a row whose description stays keeps the digits the user gave.
    const Rows plan = site.query(QStringLiteral("SELECT FLXANUM_PKF, FLXFDEZZZ FROM FlexibleNum ORDER BY FLXANUM_PKF"));
    for (const QVariantList& p : plan.rows) {
        const QVariantList* r = byLocation.value(p[0].toLongLong());
        if (!r || (*r)[1].toString() == p[1].toString()) continue;
        site.exec(QStringLiteral("UPDATE FlexibleNum SET FLXFDEZZZ = ?, FLXFEAT = ? WHERE FLXANUM_PKF = ?"), {(*r)[1], (*r)[2], p[0]});
    }
}

void setFloatingNumbers(Database& site, const Identity& id) {
    const bool usa = id.country == 0 || id.country == 1;
    if (id.system == 1) {
        site.exec(usa ? QStringLiteral("UPDATE FloatingNum SET FLTNUM = '' WHERE FLTLOC_PKF >= 3 AND FLTLOC_PKF <= 6")
                      : QStringLiteral("UPDATE FloatingNum SET FLTNUM = '' WHERE FLTLOC_PKF IN (3, 4, 6)"));
    } else if (usa) {
        site.exec(QStringLiteral("UPDATE FloatingNum SET FLTNUM = '' WHERE FLTLOC_PKF IN (5, 6)"));
        site.exec(QStringLiteral("UPDATE FloatingNum SET FLTNUM = '0196' WHERE FLTLOC_PKF = 3"));
        site.exec(QStringLiteral("UPDATE FloatingNum SET FLTNUM = '0197' WHERE FLTLOC_PKF = 4"));
    }
}

}  // namespace

bool systemConverter(Database& site, Database& meta, const Identity& siteIdentity, int targetSystem, int doorPhoneCount,
                     core::ErrorLog& log) {
    return core::logged(log, QStringLiteral("SystemConverter"), [&] {
        const int from = siteIdentity.system;
        if (from == targetSystem || !convertible(from) || !convertible(targetSystem)) return false;
        removeAndAddFields(site, meta, siteIdentity, QStringLiteral("System%1").arg(from),
                           QStringLiteral("System%1").arg(targetSystem), log);
        if (targetSystem == 1) {
            // The small model has station keys 1 to 8 and console keys 1 to 16.
            QStringList keys;
            for (int i = 9; i <= 24; ++i) keys << QStringLiteral("EXDBUTC%1_ = '99'").arg(text::format00(i));
            site.exec(QStringLiteral("UPDATE ExtnsDigital SET ") + keys.join(QStringLiteral(", ")));
            keys.clear();
            for (int i = 17; i <= 32; ++i) keys << QStringLiteral("DSSS%1_ = '99'").arg(text::format00(i));
            site.exec(QStringLiteral("UPDATE DSS SET ") + keys.join(QStringLiteral(", ")));
        } else if (from == 1) {
            if (targetSystem == 2 || doorPhoneCount == 4)
                site.exec(QStringLiteral("UPDATE Extensions SET EXTDPD03_ = 1, EXTDPN03_ = 1, EXTDPD04_ = 1, EXTDPN04_ = 1 "
                                         "WHERE EXTJCK_PKF = '01-1'"));
            else
                site.exec(QStringLiteral("UPDATE Extensions SET EXTDPD02_ = 1, EXTDPN02_ = 1 WHERE EXTJCK_PKF = '01-1'"));
            // An empty station key i becomes the line key of line i; an empty
            // console key i the station key of port E(2i - 2).
            for (int i = 9; i <= 24; ++i) {
                const QString column = QStringLiteral("EXDBUTC%1_").arg(text::format00(i));
                site.exec(QStringLiteral("UPDATE ExtnsDigital SET %1 = ? WHERE %1 = '99'").arg(column),
                          {QStringLiteral("00%1").arg(text::format00(i)) + QLatin1Char('2')});
            }
            for (int i = 17; i <= 32; ++i) {
                const QString column = QStringLiteral("DSSS%1_").arg(text::format00(i));
                site.exec(QStringLiteral("UPDATE DSS SET %1 = ? WHERE %1 = '99'").arg(column),
                          {QStringLiteral("01E%1").arg(2 * i - 2)});
            }
        }
        return true;
    });
}

void convertSiteDatabase(Database& site, Database& meta, const Identity& from, const Identity& to, int doorPhoneCount,
                         core::ErrorLog& log) {
    Identity id = from;
    systemConverter(site, meta, id, to.system, doorPhoneCount, log);
    id.system = to.system;  // a slave-only system is recorded without a schema change
    if (to.version != id.version) {
        removeAndAddFields(site, meta, id, QStringLiteral("Version%1").arg(id.version),
                           QStringLiteral("Version%1").arg(to.version), log);
        id.version = to.version;
    }
    takeFlexibleNumbering(site, id);
    setFloatingNumbers(site, id);
    site.exec(QStringLiteral("UPDATE RZInfo SET RZISYS = ?, RZIVER = ?"), {id.system, id.version});
}

SiteConversion::SiteConversion(core::Session& session, SiteWindow& window, ReinitSteps& steps)
    : s_(session), window_(window), steps_(steps) {}

bool SiteConversion::dbVerUpdateForBatch(int targetSystem, int targetVersion) {
    BusyPointer busy(s_.prompts);
    QStringList refused;
    siteConverted = false;
    const bool converted = core::logged(s_.log, QStringLiteral("DBVerUpdateForBatch"), [&] {
        if (targetSystem == 0) {
            targetSystem = s_.pbx.system;
            targetVersion = s_.pbx.version;
        }
        if (!s_.siteDB) throw Error(err::ObjectNotSet, QStringLiteral("Object variable or With block variable not set (no site)"));
        const Identity present = readSiteIdentity(*s_.siteDB);
        s_.site = present;
        if (targetSystem == present.system && targetVersion == present.version) return true;
        if (targetVersion < 0 || targetVersion > 4 || targetSystem < 1 || targetSystem > 4)
            throw Error(err::InvalidArgument,
                        QStringLiteral("Invalid procedure call or argument (system %1, version %2)").arg(targetSystem).arg(targetVersion));

        if (!s_.interactiveMode && siteHasFile(s_)) {
            const Answer a = s_.prompts.message(
                Msg(s_.lang).question().icon(Icon::Information).text(2887).cr().cr().text(2888).title(2886).build());
            if (a != Answer::Yes) return false;
        }

        const Identity target{present.country, targetSystem, targetVersion};
        const QString working = s_.siteDB->path();
        const QString fresh = QFileInfo(working).dir().filePath(ConversionCopy);
        Database::removeFile(fresh);  // left by an interrupted run, with its journal
        try {
            // A snapshot of the working copy at rest (no transaction is open
            // on it), taken through its own connection: its last commits may
            // still be in its log rather than in its file.
            if (s_.siteDB->inTransaction())
                throw Error(err::PathAccess, QStringLiteral("Path/File access error (%1)").arg(fresh));
            s_.siteDB->exec(QStringLiteral("VACUUM INTO ?"), {fresh});
            fault::point(QStringLiteral("conversion copy"));
            QFile::setPermissions(fresh, QFile::permissions(working) | QFileDevice::WriteOwner);
            {
                auto copy = Database::open(fresh, Database::Mode::ReadWrite);
                copy->transaction();
                convertSiteDatabase(*copy, *s_.metaDB, present, target, s_.sysModel.country.doorPhoneCount, s_.log);
                if (present.system == 1 && target.system > 1) refused = fillVoiceMailPorts(copy, target);
                // A converted site differs from its file: the copy carries
                // the mark of unsaved edits from the commit of its conversion.
                if (marksEdited) copy->setEditMark(true);
                fault::point(QStringLiteral("conversion converting"));
                copy->commit();
            }
            fault::point(QStringLiteral("conversion converted"));
            // The conversion rebuilt tables: the copy is checked whole and
            // compacted before it becomes the working copy.
            repairAndCompact(fresh);
            if (beforeReplace) beforeReplace();
            s_.siteDB.reset();
            std::optional<FlaggedReplace> flagged;
            if (marksEdited) flagged.emplace(s_, fresh, working, true);
            replaceFile(fresh, working);
            if (flagged) flagged->done();
            siteConverted = true;
        } catch (...) {
            Database::removeFile(fresh);
            if (!s_.siteDB) s_.siteDB = s_.openWorkingCopy(working);
            throw;
        }
        s_.siteDB = s_.openWorkingCopy(working);

        // The session takes the new identity only now that the site has it.
        s_.site = target;
        s_.fieldDefs.initialise(*s_.metaDB, s_.site, s_.valueLists, s_.lang, s_.log, s_.clock);
        romParInitialise(s_, steps_);
        window_.enableMenus(true);  // the numbering and jack maps of the converted site
        return true;
    });
    if (!refused.isEmpty()) {
        Msg msg(s_.lang);
        msg.warning().text(3989);
        for (const QString& port : refused) msg.cr().plain(port);
        s_.prompts.message(msg.title(2885).build());
    }
    return converted;
}

// A small site that becomes a large one gets default numbers on voice-mail
// ports 13 to 24: the leading digits of flexible pointer 00 and the port's
// suffix. Only ports without a number are filled, and only with a number the
// numbering rules accept; the ports refused are returned ("13: 271").
QStringList SiteConversion::fillVoiceMailPorts(std::unique_ptr<Database>& copy, const Identity& target) {
    static constexpr const char* Suffixes[] = {"71", "72", "73", "74", "75", "76", "79", "80", "85", "86", "87", "88"};
    QuietPrompts quiet;  // the rules' own messages are not shown one by one
    core::Session scratch(s_.paths, quiet, s_.clock, s_.settings);  // the run's one settings object
    scratch.lang = s_.lang;
    scratch.site = target;
    scratch.siteDB = std::move(copy);
    QStringList refused;
    try {
        scratch.sysModel.country.initialiseForCountry(scratch);
        sysmodel::NumberPlan plan(scratch);
        plan.initialisePhysical();
        const QString* digits = scratch.sysModel.maps.pointerToValueCol.find(QStringLiteral("F00"));
        const int rows = scratch.sysModel.country.vmPortRows;
        for (int r = rows / 2 + 1, n = 0; r <= rows && n < 12; ++r, ++n) {
            const QVariant stored = scratch.siteDB->scalar(QStringLiteral("SELECT VMPEXT FROM VoiceMailPort WHERE VMPNUM_PKF = ?"), {r});
            if (!stored.isValid() || !stored.toString().isEmpty()) continue;  // a port that has a number keeps it
            const QString suffix = QLatin1String(Suffixes[n]);
            const QString number = (digits ? *digits : QString()) + suffix;
            const QString pn = plan.getENPRowValue(QStringLiteral("VMPEXT"), QString::number(r));
            if (plan.checkExtnDisplayVal(pn, number))
                scratch.siteDB->exec(QStringLiteral("UPDATE VoiceMailPort SET VMPEXT = ? WHERE VMPNUM_PKF = ? AND VMPEXT = ''"),
                                     {QStringLiteral("00") + suffix, r});
            else
                refused << QStringLiteral("%1: %2").arg(r).arg(number);
        }
    } catch (...) {
        copy = std::move(scratch.siteDB);
        throw;
    }
    copy = std::move(scratch.siteDB);
    return refused;
}

}  // namespace wxa::shell
