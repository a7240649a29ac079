#pragma once

#include "KeyEditorBase.h"
#include "SelectionLists.h"
#include "StationKeys.h"
#include "core/FieldWords.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>

namespace wxa {
class Recordset;
}
namespace wxa::core {
class Session;
}

namespace wxa::keys {

class FlexButtons;

// One console of the console list.
struct ConsoleRow {
    int number = 0;
    QString jack;
    QString pairedJack;
    QStringList keys;  // key values 1 to 66
};

// The 66 keys of the DSS consoles: the console list read from the form's
// record source (number, jack, paired jack, then the keys in order), the
// keys of the console shown held apart, and every way they change. The
// keys are laid out in 11 rows of 6 columns, numbered column by column,
// each column from the bottom up. No window: the editor window is its skin.
class ConsoleKeyEditor final : public KeyEditorBase {
public:
    static constexpr int KeyCount = 66;
    static constexpr int KeyFieldOffset = 2;  // key n is record field n + 2

    ConsoleKeyEditor(core::Session& s, const FlexButtons& catalogue, bool* changeFlag = nullptr);

    const KeyLayout layout{11, 6, KeyLayout::Order::ColumnsFromBottom};

    QList<ConsoleRow> rows;
    // The keys of the console shown; they belong to heldRow.
    std::array<QString, KeyCount> keyValues;
    bool keysPending = false;  // held keys not yet written into their row
    UsedItems usedItems;

    int rowCount() const override { return int(rows.size()); }
    int keyCount() const override { return KeyCount; }
    const QString& key(int n) const override { return keyValues.at(size_t(n - 1)); }

    // The console list from the record source (one row per record, in order).
    void loadDSSConsGrid(Recordset& rs);
    // Shows a console: its keys become the held ones.
    void loadForm(int row) override;
    // Writes the held keys into the row they belong to.
    void storeKeyData() override;

    void changeButtonData(int n, const QString& value) override;
    Panel panelOf(const QString& code) const override;
    // Rebuilds the used items and fills the list for the selected function.
    void createSelectionList(SelectionList& list);
    // The key value a drag from a list row carries; empty when the function takes none.
    QString dragValueOf(const std::array<QString, 3>& row) const override;

    // A list row's value dropped on key n: phantom keys ask whether they
    // ring. False when the user abandoned it.
    bool dropListValue(int n, const QString& dragValue) override;
    // A click on key n with the selected function.
    bool clickKey(int n);
    // Clear all: every key no function after Yes.
    bool clearAllButtons();
    // Writes every console's keys into the records in one transaction that
    // is rolled back on failure (raised). Values are stored as they stand.
    void saveRows(Recordset& rs);

    // The console number as the list shows it ("03").
    static QString numberText(const ConsoleRow& row);

protected:
    // A console is named by its number; a paste carries its keys.
    int rowWord() const override { return core::ConsoleRowWord; }
    QString rowLabel(int r) const override { return numberText(rows.at(r)); }
    QString rowPort(int r) const override { return rowLabel(r); }
    void pasteRow(int from, int to) override { rows[to].keys = rows.at(from).keys; }
};

}  // namespace wxa::keys
