#pragma once

#include <QString>
#include <QVector>
#include <array>

namespace wxa {
class Database;
}

namespace wxa::core {

class ErrorLog;

// One item of the language menu (items 0 to 9, item i standing for language i).
struct LanguageMenuItem {
    bool visible = false;
    QString caption;
    bool checked = false;
};
using LanguageMenu = std::array<LanguageMenuItem, 10>;

// The language table: one text per resource number (RESID) in the language
// in use. Texts 1 to 155 are the value-list strings; every caption, tool tip
// and message of the program is looked up here by its number.
class LangTable {
public:
    int currentLangId() const { return currentLangId_; }
    void setCurrentLangId(int id) { currentLangId_ = id; }

    bool isLoaded() const { return loaded_; }
    // One more than the highest RESID loaded.
    int size() const { return static_cast<int>(texts_.size()); }

    // The text of resid; a number outside the table raises the subscript error.
    const QString& text(int resid) const;
    const QString& operator[](int resid) const { return text(resid); }
    // The text of resid, or fallback when the table has no text for it.
    QString textOr(int resid, const QString& fallback) const;

    // Loads the texts of the current language from the metadata database.
    // A language that is not offered as valid, or that the Resource table
    // has no column for, falls back to language 0; a Resource table without
    // rows leaves the table as it was. A NULL text reads as empty.
    void loadResources(Database& meta, ErrorLog& log);

    // Sets the language menu from the valid languages of the metadata
    // database: item 0 always visible, items 1-9 visible with their names
    // where offered, and the item of the current language checked.
    void loadLanguages(Database& meta, ErrorLog& log, LanguageMenu& menu) const;

    // Replaces the table (tests and the language import use it).
    void setTexts(QVector<QString> texts);

private:
    QVector<QString> texts_;
    int currentLangId_ = 0;
    bool loaded_ = false;
};

}  // namespace wxa::core
