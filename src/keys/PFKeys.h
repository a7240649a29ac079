#pragma once

#include "KeyEditorBase.h"
#include "SelectionLists.h"
#include "StationKeys.h"
#include "core/FieldWords.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>

namespace wxa::keys {

// One row of the PF key form: a station port, a DSS console or a portable
// station.
struct PFRow {
    QString key;     // jack text ("07-1"), console or portable-station number as stored
    QString number;  // station list column 1: extension number, or the console's jack
    QStringList keys;
    QStringList names;  // speed-dial names
};

// The PF keys and speed-dial names of the stations ("EXTN5PF": 12 keys and
// 10 names a port), of the DSS consoles ("DSS3PF": 16 keys) and of the
// portable stations ("PS5TPF": 10 keys and 10 names). The first port of a
// jack has PF keys and speed dial; the second port has speed dial only: its
// keys 1-10 dial the speed-dial numbers, key 11 is fixed and key 12 is the
// hotline. No window: the editor window is its skin.
class PFKeyEditor final : public KeyEditorBase {
public:
    enum class Kind { Stations, Consoles, Portables };
    static constexpr int MaxKeys = 16;

    PFKeyEditor(core::Session& s, const FlexButtons& catalogue, const QString& tag, bool* changeFlag = nullptr);

    const Kind kind;
    const int pfKeyCount;
    const int nameCount;

    QList<PFRow> rows;
    // The keys and names of the row shown; they belong to heldRow.
    std::array<QString, MaxKeys> pfKeys;
    QStringList heldNames;
    bool pfSSRow = false;
    bool ssOnlyRow = false;

    static Kind kindOf(const QString& tag);
    // The record source of a tag: the master-only large system lists jacks 01-32 only.
    static QString recordSource(const QString& tag, const QString& sql, int siteSystem);
    // The port key of a jack text: the jack's ports from E0 (jacks 33-64 from E96).
    static QString pnKeyOfJack(const QString& jack);

    int rowCount() const override { return int(rows.size()); }
    int keyCount() const override { return pfKeyCount; }
    const QString& key(int n) const override { return pfKeys.at(size_t(n - 1)); }
    // Stores a value on key n; key 11 of a speed-dial-only row never changes.
    void changeButtonData(int n, const QString& value) override;

    bool hasNames() const { return nameCount > 0; }
    // Whether the row shown has speed-dial names on the form.
    bool namesShown() const { return kind == Kind::Portables || pfSSRow; }
    // The first row of a station list from a port with PF keys (jack text ending in "1").
    static bool isPFSSJack(const QString& jack) { return jack.endsWith(QLatin1Char('1')); }

    void loadExtnGrid(Recordset& rs);
    // The extension numbers of the list again from the numbering maps.
    void showNumbersAnew();
    // Shows a row: its keys and names become the held ones.
    void loadForm(int row) override;
    // Writes the held keys (not key 11 of a speed-dial-only row) and shown names into their row.
    void storeKeyData() override;
    void setName(int j, const QString& name);

    // Label of key n on the row shown, and the text of a key value.
    QString keyLabel(int n) const;
    QString valueText(const QString& value) const;
    // Heading of the label column, empty where the captions' heading stays.
    QString labelHeading() const;
    // Caption of the key frame for the row shown.
    QString frameCaption() const;

    // The toolbar: every PF function on consoles and on ports with PF keys,
    // one-touch, no function and clear all elsewhere.
    QStringList toolbarCodes() const;
    Panel panelOf(const QString& code) const override;
    void createSelectionList(SelectionList& list);
    QString dragValueOf(const std::array<QString, 3>& row) const override;

    // A list row's key value dropped on key n.
    bool dropListValue(int n, const QString& dragValue) override;
    // A click or Space on key n: stores the selected code-only function.
    // False when nothing changed; refusals have been told.
    bool clickKey(int n, bool space = false);
    // Clear all: every key of the row shown no function, its names empty.
    bool clearAllButtons();

    // Whether the copied row may be pasted onto the row shown (told when not).
    bool noPasteConflict() const;
    // Writes every row's keys and names into the records in one transaction
    // that is rolled back on failure (raised). Values are stored as they stand.
    void saveRows(Recordset& rs);

protected:
    // A console is named by its number, a station or portable station as
    // what it is, by its extension number, or by its port where it has none.
    // A paste goes onto the row shown only, and carries the keys and the names.
    int rowWord() const override {
        return kind == Kind::Consoles ? core::ConsoleRowWord
               : kind == Kind::Portables ? core::PortableRowWord
                                         : core::ExtensionRowWord;
    }
    QString rowLabel(int r) const override { return kind == Kind::Consoles ? rows.at(r).key : rows.at(r).number; }
    QString rowPort(int r) const override { return rows.at(r).key; }
    bool mayPaste(int to) const override { return to >= 0 && to == heldRow && noPasteConflict(); }
    void pasteRow(int from, int to) override;
};

}  // namespace wxa::keys
