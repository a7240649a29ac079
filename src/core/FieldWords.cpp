/*
 * Turns a column name into the title and caption a grid or message shows, and asks the yes/no
 * questions about closing a changed form and pasting rows. Each text comes from the session's
 * language table, reached through the field definition that the lookups map the column to. A
 * failed lookup is caught, written to the error log under the procedure's name, and answered with
 * an empty or absent text rather than thrown on. The questions are built with Msg, and only Yes
 * counts as consent.
 */
#include "FieldWords.h"

#include "ErrorLog.h"
#include "Messages.h"
#include "Session.h"

namespace wxa::core {

namespace {

// A text number of 0 or less names no text.
QString textOf(const Session& s, int resid) { return resid > 0 ? s.lang.text(resid) : QString(); }

// Example: text "Button  " with column "EXDBUTC01_" (ten characters, ending in "_") is cut to
// "Button", and mid(7, 2) gives "01", so the result is "Button 01". A column under three
// characters has no two characters before its "_", so its text passes unchanged.
QString withRepetition(const QString& text, const QString& column) {
    if (!column.endsWith(QLatin1Char('_')) || column.size() < 3) return text;
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == QLatin1Char(' ')) --end;
    return text.left(end) + QLatin1Char(' ') + column.mid(column.size() - 3, 2);
}

}  // namespace

QString getColName(Session& s, const QString& column) {
    if (column.isEmpty()) return {};
    try {
        // A failure anywhere in this chain ends in the catch below and gives an empty title. That
        // includes a title number outside the language table, because LangTable::text throws for
        // it.
        return withRepetition(textOf(s, s.fieldDefs.at(s.lookups.parId(column)).name), column);
    } catch (...) {
        // The final true has the error shown as well as logged, which logStoreError passes only
        // when nothing else was shown.
        s.log.logError(currentError(std::current_exception()), QStringLiteral("GetColName, ") + column, true);
        return {};
    }
}

std::optional<QString> getColCaption(Session& s, int parId, const QString& column, bool oneLine) {
    try {
        const FieldDefEntry& def = s.fieldDefs.at(parId);
        QString caption = textOf(s, def.caption);
        // An empty caption text, or a caption number of 0 or less (which textOf reads as no text),
        // falls back to the field's title.
        if (caption.isEmpty()) caption = textOf(s, def.name);
        caption = withRepetition(caption, column);
        if (oneLine) {
            // Example: "Line?Key^No" becomes "Line Key No", while a heading with a second "?"
            // keeps that one.
            for (const QChar mark : {QLatin1Char('?'), QLatin1Char('^')})
                if (const qsizetype at = caption.indexOf(mark); at >= 0) caption[at] = QLatin1Char(' ');
        }
        return caption;
    } catch (...) {
        s.log.logError(currentError(std::current_exception()), QStringLiteral("GetColCaption, %1").arg(parId), true);
        // nullopt rather than "" lets the caller tell a failure from a caption that is really
        // empty.
        return std::nullopt;
    }
}

bool confirmDiscardChanges(Session& s, bool changed, const QString& formCaption) {
    // While every form is being force-closed, no question is asked and the answer is yes.
    if (!changed || s.forceClosing) return true;
    return s.prompts.message(
               Msg(s.lang).question().text(2857).cr().cr().text(2858).title(2859).titlePlain(formCaption).build()) ==
           Answer::Yes;
}

bool confirmPasteRow(Session& s, bool everyRow, int rowWord, const QString& label, const QString& port) {
    // A row word missing from the table reads as "", so the question still builds.
    const QString word = s.lang.textOr(rowWord, QString());
    // Texts 2654/2655 frame the Paste All question and 2656/2657 the single-row one. The row word
    // follows each of the two texts, and the label, or the port when the label is empty, ends the
    // question with "?".
    return s.prompts.message(Msg(s.lang)
                                 .question()
                                 .text(everyRow ? 2654 : 2656)
                                 .plain(word)
                                 .text(everyRow ? 2655 : 2657)
                                 .plain(word)
                                 .plain((label.isEmpty() ? port : label) + QLatin1Char('?'))
                                 .title(2658)
                                 .build()) == Answer::Yes;
}

}  // namespace wxa::core
