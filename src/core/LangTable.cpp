/*
 * Holds the program's texts by RESID and loads them, together with the language menu, from the
 * metadata database. loadResources first settles the language id, falling back to 0. It then fills
 * a vector sized by the highest RESID, leaving gaps as empty strings. text() throws outside that
 * range, while textOr() returns a fallback; the message builder uses textOr(). Both loaders run
 * inside logged, so a failure is logged under the procedure's name.
 */
#include "LangTable.h"

#include "ErrorLog.h"
#include "platform/Database.h"
#include "platform/Error.h"

namespace wxa::core {

const QString& LangTable::text(int resid) const {
    if (resid < 0 || resid >= texts_.size())
        throw subscriptError(QStringLiteral("language text %1 of %2").arg(resid).arg(texts_.size()));
    return texts_[resid];
}

QString LangTable::textOr(int resid, const QString& fallback) const {
    // Unlike text(), an empty text also counts as missing, so a blank translation gives the
    // fallback.
    if (resid < 0 || resid >= texts_.size() || texts_[resid].isEmpty()) return fallback;
    return texts_[resid];
}

void LangTable::setTexts(QVector<QString> texts) {
    texts_ = std::move(texts);
    // loaded_ stays true once any table has been set; nothing here clears it.
    loaded_ = true;
}

namespace {
bool hasLanguageColumn(const std::vector<ColumnInfo>& columns, int id) {
    const QString wanted = QStringLiteral("Language%1").arg(id);
    for (const auto& c : columns)
        if (c.name.compare(wanted, Qt::CaseInsensitive) == 0) return true;
    return false;
}
}  // namespace

void LangTable::loadResources(Database& meta, ErrorLog& log) {
    logged(log, QStringLiteral("LoadResources"), [&] {
        // A stored language that LanguageName does not list as valid is reset to 0 before the
        // columns are checked.
        if (meta.query(QStringLiteral("SELECT LangID FROM LanguageName WHERE LangID = ? AND LangValid = 1"),
                       {currentLangId_})
                .isEmpty())
            currentLangId_ = 0;
        // A Resource table without the chosen language's column falls back to
        // the base language; without even that there is nothing to load.
        const auto columns = meta.columns(QStringLiteral("Resource"));
        if (!hasLanguageColumn(columns, currentLangId_)) currentLangId_ = 0;
        // Language0 is required because every fallback above lands on it.
        if (!hasLanguageColumn(columns, 0))
            throw Error(err::TooFewParameters, QStringLiteral("The Resource table has no column Language0"));

        const Rows rows = meta.query(
            QStringLiteral("SELECT RESID, Language%1 FROM Resource ORDER BY RESID").arg(currentLangId_));
        // Returning before setTexts keeps the old texts and loaded_ as they were.
        if (rows.isEmpty()) return;

        // ORDER BY RESID makes the last row the highest, and the one-million bound caps the
        // vector's size. Example: RESIDs 1, 5 and 9 give ten slots, with 0, 2 to 4 and 6 to 8 left
        // empty.
        const qint64 highest = rows.rows.back().at(0).toLongLong();
        if (highest < 0 || highest > 1'000'000)
            throw subscriptError(QStringLiteral("RESID %1").arg(highest));
        QVector<QString> texts(static_cast<qsizetype>(highest) + 1);
        for (const auto& row : rows.rows) {
            const qint64 id = row.at(0).toLongLong();
            // Catches negative ids in earlier rows, and any id the sort did not place at or below
            // the last one.
            if (id < 0 || id > highest) throw subscriptError(QStringLiteral("RESID %1").arg(id));
            texts[id] = row.at(1).isNull() ? QString() : row.at(1).toString();
        }
        setTexts(std::move(texts));
    });
}

void LangTable::loadLanguages(Database& meta, ErrorLog& log, LanguageMenu& menu) const {
    logged(log, QStringLiteral("LoadLanguages"), [&] {
        // Item 0, the base language, stays visible whatever the table lists; its caption is not
        // set here.
        menu[0].visible = true;
        const Rows rows =
            meta.query(QStringLiteral("SELECT LangID, LangName FROM LanguageName WHERE LangValid = 1 ORDER BY LangID"));
        for (int i = 1; i <= 9; ++i) {
            menu[i].visible = false;
            menu[i].checked = false;
            // Only the first row with LangID i names item i; ids outside 1 to 9 match no item.
            for (const auto& row : rows.rows) {
                if (row.at(0).toInt() != i) continue;
                // A valid language without a name stops the load here, and items after i keep
                // their earlier state.
                if (row.at(1).isNull()) throw Error(err::InvalidUseOfNull, QStringLiteral("Invalid use of Null (LangName of language %1)").arg(i));
                menu[i].visible = true;
                menu[i].caption = row.at(1).toString();
                break;
            }
        }
        // A current id outside 0 to 9 checks no item.
        if (currentLangId_ >= 0 && currentLangId_ <= 9) menu[currentLangId_].checked = true;
    });
}

}  // namespace wxa::core
