/*
 * Builds help notes for grid columns. Each column's ParIndex leads to its field definition, whose
 * name and tip texts come from the language table. A missing text is logged without a message, at
 * most once per resid for this object. show passes the notes to the view only when one is set.
 */
#include "FieldHelp.h"

#include "ErrorLog.h"
#include "Session.h"

namespace wxa::core {

QString FieldHelp::text(Session& s, int resid) {
    // Only resids from 1 to size-1 are read; any other gives the empty text.
    if (resid > 0 && resid < s.lang.size()) return s.lang.text(resid);
    if (!missingLogged_.contains(resid)) {
        missingLogged_.insert(resid);
        s.log.logError(subscriptError(QStringLiteral("language text %1").arg(resid)),
                       QStringLiteral("ShowFieldHelpTips"), false);
    }
    return {};
}

QString FieldHelp::notesOf(Session& s, const QStringList& columns) {
    static const QString lineBreak = QStringLiteral("\r\n");
    QString notes;
    QSet<int> shown;
    for (const QString& column : columns) {
        const int parId = s.lookups.parId(column);
        // Columns without a positive ParIndex add nothing.
        if (parId <= 0) continue;
        const FieldDefEntry& def = s.fieldDefs.at(parId);
        // Notes are deduplicated by tip resid, so columns sharing a tip give one note: CR LF,
        // name, ';', CR LF, tip, CR LF.
        if (def.fieldTips <= 0 || shown.contains(def.fieldTips)) continue;
        shown.insert(def.fieldTips);
        notes += lineBreak + text(s, def.name) + QLatin1Char(';') + lineBreak + text(s, def.fieldTips) + lineBreak;
    }
    return notes;
}

void FieldHelp::show(Session& s, const QStringList& columns) {
    const QString notes = notesOf(s, columns);
    if (view) view->setNotes(notes);
}

}  // namespace wxa::core
