/*
 * Fills a SelectionList with the items a key parameter may point to. Each loader first clears the
 * rows and sets both headings from session texts, then appends rows of shown number, name and key,
 * and runs inside core::logged under its own name. CO lines, phantom extensions and hunting groups
 * come from site database queries; DSS positions come from the session's numbering maps. The CO,
 * DSS and phantom loaders leave out any item whose key is in the used collection; the
 * hunting-group loader takes no used items.
 */
#include "SelectionLists.h"

#include "KeyLabels.h"
#include "core/ErrorLog.h"
#include "core/Session.h"
#include "platform/Database.h"
#include "platform/Text.h"

namespace wxa::keys {

void SelectionList::clear(int heading0, int heading1, const core::Session& s) {
    // Earlier rows go before the headings change, so a reload never mixes two lists.
    rows.clear();
    headings = {s.text(heading0), s.text(heading1)};
}

namespace {

// A null field and an empty string both count as no value.
bool isEmptyValue(const QVariant& v) { return v.isNull() || v.toString().isEmpty(); }

void addLines(core::Session& s, SelectionList& list, const UsedItems& used, const QString& sql) {
    for (const QVariantList& r : s.siteDB->query(sql).rows) {
        // The used key is the line number without leading zeros: a stored "07" is checked as "7",
        // but shown and carried as two digits.
        const qint64 line = text::wholeVal(r.at(0).toString());
        if (isUsedItems(QString::number(line), used)) continue;
        const QString number = text::format00(line);
        list.rows.append({number, r.at(1).toString(), number});
    }
}

}  // namespace

void loadAvailCOList(core::Session& s, SelectionList& list, const UsedItems& used) {
    core::logged(s.log, QStringLiteral("LoadAvailCOList"), [&] {
        list.clear(2493, 426, s);
        addLines(s, list, used, QStringLiteral("SELECT COLNUM_PKF, COLNAM FROM COLines"));
        // Only system 0, and system 1 outside country 0, leave PRI lines out; because both queries
        // share one used key, a used line number hides both tables' lines of that number.
        const bool pri = s.site.system >= 2 || (s.site.system == 1 && s.site.country == 0);
        if (pri) addLines(s, list, used, QStringLiteral("SELECT PRLNUM_PKF, PRLNAM FROM PRILines"));
    });
}

void loadAvailDSSList(core::Session& s, SelectionList& list, const UsedItems& used) {
    core::logged(s.log, QStringLiteral("LoadAvailDSSList"), [&] {
        list.clear(2493, 426, s);
        const core::NumberMaps& maps = s.sysModel.maps;
        for (int n = 0; n < core::ExtnPortCount; ++n) {
            const QString key = QStringLiteral("E%1").arg(n);
            // A position counts only where extnNumByPort holds a number; the shown number comes
            // from pnToExtnCol and may still be empty.
            if (maps.extnNumByPort.at(size_t(n)).isEmpty() || isUsedItems(key, used)) continue;
            const QString* number = maps.pnToExtnCol.find(key);
            const QString* name = maps.pnToNameCol.find(key);
            QString shown = number ? *number : QString();
            // Jack ports (0-63 and 96-159); the small model's voice-mail ports sit on positions 0-32.
            const bool jackPort = n <= 63 || (n >= 96 && n <= 159);
            // On a system below 2 only positions 0-32 get the voice-mail suffix: position 40 there
            // shows its number alone, while position 100 on a large system shows number, "/" and
            // the voice-mail number.
            if (jackPort && (s.site.system >= 2 || n <= 32)) {
                const QString* vm = maps.pnToVMNumCol.find(key);
                if (vm && !vm->isEmpty()) shown += QLatin1Char('/') + maps.flexRawToExtn(*vm);
            }
            list.rows.append({shown, name ? *name : QString(), key});
        }
    });
}

void loadAvailPhantomList(core::Session& s, SelectionList& list, const UsedItems& used) {
    core::logged(s.log, QStringLiteral("LoadAvailPhantomList"), [&] {
        list.clear(419, 2742, s);
        for (const QVariantList& r : s.siteDB->query(QStringLiteral("SELECT PEXLOC_PKF, PEXNUM FROM PhantomExtns")).rows) {
            const qint64 position = text::wholeVal(r.at(0).toString());
            // Position 5 gives the key "004" and the shown value "005"; the key is checked against
            // the used items before the number is checked for emptiness.
            const QString key = QStringLiteral("%1").arg(position - 1, 3, 10, QLatin1Char('0'));
            if (isUsedItems(key, used) || isEmptyValue(r.at(1))) continue;
            list.rows.append({QStringLiteral("%1").arg(position, 3, 10, QLatin1Char('0')),
                              s.sysModel.maps.flexRawToExtn(r.at(1).toString()), key});
        }
    });
}

void loadHuntGpList(core::Session& s, SelectionList& list) {
    core::logged(s.log, QStringLiteral("LoadHuntGpList"), [&] {
        list.clear(399, 2809, s);
        for (const QVariantList& r : s.siteDB->query(QStringLiteral("SELECT HNTGRP_PKF, HNTFLT FROM StationHunting")).rows) {
            if (isEmptyValue(r.at(1))) continue;
            // The group number is shown as two digits and the key column stays empty, so a drag
            // carries column 0.
            list.rows.append({text::format00(text::wholeVal(r.at(0).toString())),
                              s.sysModel.maps.flexRawToExtn(r.at(1).toString()), QString()});
        }
    });
}

}  // namespace wxa::keys
