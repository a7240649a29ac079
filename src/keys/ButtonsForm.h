#pragma once

#include "KeyEditorWindow.h"
#include "KeyWidgets.h"
#include "StationKeys.h"
#include "core/FormDispatch.h"
#include "core/OpenForms.h"
#include "forms/FormWindowClass.h"

#include <QWidget>
#include <array>
#include <memory>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabBar;
class QGridLayout;

namespace wxa {
class Recordset;
}
namespace wxa::core {
class Session;
}

namespace wxa::keys {

class FlexButtons;

// frmButtons: the flexible keys of the station telephones ("Extn4COButton")
// or, for a tag holding "PS", of the portable stations. The station list at
// the left, the keys of the station shown above, laid out as on the
// telephone, and the tools that give keys their functions: the function
// tabs, the selection list, the one-touch box. The logic lives in
// StationKeyEditor; this window wires it to its controls.
//
// Drops that must ask a number ask it once the drag has ended.
class ButtonsWindow final : public KeyEditorWindow {
    Q_OBJECT
public:
    static constexpr const char* FormClass = "frmButtons";

    ButtonsWindow(core::Session& s, const FlexButtons& catalogue, const core::FormLoadContext& context,
                  QWidget* parent = nullptr);

    StationKeyEditor& editor() { return editor_; }
    bool psButton() const { return editor_.psButton; }

    CaptionedTable* stationList() const { return stations_; }
    KeyGrid* keyGrid() const { return keys_; }
    QComboBox* typeBox() const { return typeBox_; }
    QRadioButton* optionStyle(int index) const { return styles_.at(size_t(index)); }
    QTabBar* toolbarPages() const { return pages_; }
    QGroupBox* typeFrame() const { return typeFrame_; }
    QLabel* helpLabel() const { return help_; }

    // The station of a list row shown (as a click on the row does).
    void selectStation(int row) { selectRow(row); }
    // ActiveFormPrint: the key labels of one station or of every station, printed.
    void activeFormPrint();

protected:
    KeyEditorBase& keyEditor() override { return editor_; }
    QTableWidget* rowList() const override { return stations_; }
    QStringList rowCells(int r) const override { return {editor_.rows.at(r).station, editor_.rows.at(r).number}; }
    void saveRows(Recordset& rs) override { editor_.saveRows(rs); }
    void keyChanged() override;
    // A new station hides the list and the one-touch box, shows its type
    // and keys, and selects the first function tab again.
    void leavingRow() override;
    void showHeldRow(int row) override;
    void rowShown() override { selectFirstFunctionTab(); }
    void clearAllKeys() override;
    void showPanel(Panel panel, const QString& code) override;
    // The extension numbers and key labels anew.
    void numbersChanged() override;

private:
    void buildWindow();
    void showKeys();
    void initialiseToolbar(int page);
    void selectFirstFunctionTab();
    void refreshList() override;

    StationKeyEditor editor_;

    CaptionedTable* stations_ = nullptr;
    KeyGrid* keys_ = nullptr;
    QGroupBox* typeFrame_ = nullptr;
    QComboBox* typeBox_ = nullptr;
    std::array<QRadioButton*, 2> styles_{};
    QGroupBox* functionFrame_ = nullptr;
    QTabBar* pages_ = nullptr;
    QLabel* help_ = nullptr;
};

// The form class "frmButtons".
using ButtonsForm = KeyFormClass<ButtonsWindow>;

}  // namespace wxa::keys
