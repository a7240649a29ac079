#pragma once

#include "KeyEditorBase.h"
#include "SelectionLists.h"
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

// One function tab of a key editor's toolbar.
struct FunctionTab {
    QString code;
    QString caption;
    QString toolTip;
};

// The tabs of the display positions from first to last (1-38) that an
// editor of the kind offers: caption the function's name ("99" takes text
// 2366, its name being empty), tool tip its description.
QList<FunctionTab> toolbarTabs(core::Session& s, const FlexButtons& catalogue, int first, int last, int kind);

// How the cells of a key grid count their keys, key 1 at the bottom left:
// row by row from the bottom up, left to right (telephones), or column by
// column, each from the bottom up (consoles). Row 0 is the top row.
struct KeyLayout {
    enum class Order { RowsFromBottom, ColumnsFromBottom };
    int rows = 4;
    int cols = 6;
    Order order = Order::RowsFromBottom;

    int count() const { return rows * cols; }
    int buttonRow(int n) const {
        return order == Order::RowsFromBottom ? rows - (n - 1) / cols - 1 : rows - 1 - (n - 1) % rows;
    }
    int buttonCol(int n) const {
        return order == Order::RowsFromBottom ? (n - 1) % cols : (n - 1) / rows;
    }
    int buttonNumberAt(int row, int column) const {
        return order == Order::RowsFromBottom ? column + (rows - row - 1) * cols + 1 : rows * (column + 1) - row;
    }
};

// One station of the editor's station list.
struct StationRow {
    QString station;  // the jack key ("07-1") or the portable-station number
    QString number;   // the extension number of its port, "" for none
    QString type;     // telephone-type code (for portable stations a field never written)
    QStringList keys; // key values 1 to keyCount
};

// The keys of station telephones (24 keys, 4 rows of 6, with a telephone
// type) or of portable stations (3 keys in one row): the station list read
// from the form's record source, the keys of the station shown held apart,
// and every way they change. No window: the editor window is its skin.
class StationKeyEditor final : public KeyEditorBase {
public:
    StationKeyEditor(core::Session& s, const FlexButtons& catalogue, bool portable, bool* changeFlag = nullptr);

    const bool psButton;
    const KeyLayout layout;
    const int keyFieldOffset;  // key n is record field keyFieldOffset + n

    QList<StationRow> rows;
    // The keys of the station shown; they belong to heldRow.
    std::array<QString, 24> keyValues;
    QString typeName;         // the telephone type shown (a display text of the type table)
    bool allButtons = false;  // the "24 buttons" view instead of the telephone's own keys
    int shownKeys = 0;
    int activeRows = 0;
    int shownRows = 0;  // key rows from the bottom that accept dragged keys
    // Keys beyond the view that a click changed since the keys were last laid
    // out: they show their new label until the next layout.
    std::array<bool, 24> changedBeyondView{};
    UsedItems usedItems;

    int rowCount() const override { return int(rows.size()); }
    int keyCount() const override { return layout.count(); }
    const QString& key(int n) const override { return keyValues.at(size_t(n - 1)); }

    // The station list from the record source (one row per record, in order).
    void loadExtnGrid(Recordset& rs);
    // The port key of a station row: "E" and the index of the jack's first
    // port (jacks 33-64 from E96) or, for a portable station, the port the
    // numbering plan gives it (from E192 on the large model, E96 on the small one).
    QString pnKeyOf(const QString& station) const;
    // Shows a station: its type and keys become the held ones.
    void loadForm(int row) override;
    // The key layout of the type shown and the view chosen.
    void layoutKeys();
    // Writes the held type and keys into the row they belong to.
    void storeKeyData() override;
    // The extension numbers of the list again from the numbering maps.
    void showNumbersAnew();

    // Whether a row of the key grid (0 is the top one) accepts keys.
    bool acceptsKeys(int gridRow) const;
    // Whether key n is labelled in the grid: a key of the view, or one a
    // change reached since the layout (a click reaches every key).
    bool isShown(int n) const { return n <= shownKeys || (n >= 1 && n <= 24 && changedBeyondView.at(size_t(n - 1))); }

    void changeButtonData(int n, const QString& value) override;
    // Sets the type and lays the keys out for it.
    void chooseType(const QString& name);
    void chooseAllButtons(bool all);

    Panel panelOf(const QString& code) const override;
    // Rebuilds the used items and fills the list for the selected function.
    void createSelectionList(SelectionList& list);
    // The key value a drag from a list row carries; empty when the function takes none.
    QString dragValueOf(const std::array<QString, 3>& row) const override;

    // A list row's value dropped on key n: line keys ask the ring digit,
    // phantom keys whether they ring. False when the user abandoned it.
    bool dropListValue(int n, const QString& dragValue) override;
    // A click on key n with the selected function.
    bool clickKey(int n);
    // Clear all: every key no function after Yes.
    bool clearAllButtons();

    // Writes every station's type and keys into the records, in one
    // transaction that is rolled back on failure (raised).
    void saveRows(Recordset& rs);

protected:
    // A station or portable station is named as what it is, by its extension
    // number, or by its port where it has none; a paste carries its keys, not
    // its type.
    int rowWord() const override { return psButton ? core::PortableRowWord : core::ExtensionRowWord; }
    QString rowLabel(int r) const override { return rows.at(r).number; }
    QString rowPort(int r) const override { return rows.at(r).station; }
    void pasteRow(int from, int to) override { rows[to].keys = rows.at(from).keys; }

private:
    int typeKeyCount() const;
};

}  // namespace wxa::keys
