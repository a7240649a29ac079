#pragma once

#include "ConsoleKeys.h"
#include "KeyEditorWindow.h"
#include "KeyWidgets.h"

class QLabel;
class QScrollArea;
class QTabBar;

namespace wxa::keys {

// frmDSSConsButtons: the 66 keys of the DSS consoles ("DSS2Buttons"). The
// key grid of the console shown above, the console list below it, and the
// tools that give keys their functions: three toolbar pages, the function
// tabs, the selection list, the one-touch box. The logic lives in
// ConsoleKeyEditor; this window wires it to its controls.
class DSSConsButtonsWindow final : public KeyEditorWindow {
    Q_OBJECT
public:
    static constexpr const char* FormClass = "frmDSSConsButtons";

    DSSConsButtonsWindow(core::Session& s, const FlexButtons& catalogue, const core::FormLoadContext& context,
                         QWidget* parent = nullptr);

    ConsoleKeyEditor& editor() { return editor_; }

    CaptionedTable* consoleList() const { return consoles_; }
    KeyGrid* keyGrid() const { return keys_; }
    QTabBar* toolbarPages() const { return pages_; }
    QLabel* consoleLabel() const { return label1_; }
    QLabel* helpLabel() const { return help_; }

    void selectConsole(int row) { selectRow(row); }
    // A toolbar page 1-3 chosen (as a click on its tab does).
    void selectPage(int page);
    // ActiveFormPrint: the keys of the console shown, printed.
    void activeFormPrint();

protected:
    KeyEditorBase& keyEditor() override { return editor_; }
    QTableWidget* rowList() const override { return consoles_; }
    QStringList rowCells(int r) const override;
    int noRowToCopyText() const override { return 2435; }
    void saveRows(Recordset& rs) override { editor_.saveRows(rs); }
    void keyChanged() override;
    // A console shown: its number, its keys, and the lists of extensions and
    // phantoms without what it holds.
    void showHeldRow(int row) override;
    // The toolbar logs under the form's class name.
    QString toolbarLogName(const char* procedure) const override;
    void clearAllKeys() override;
    void showPanel(Panel panel, const QString& code) override;
    // The key labels anew: they show the new numbers.
    void numbersChanged() override { showKeys(); }

private:
    void buildWindow();
    void showKeys();
    void initialiseToolbar(int page);
    void selectTab(int index);
    void setKeyColumnWidth(int width);
    void refreshList() override;

    ConsoleKeyEditor editor_;

    QLabel* label1_ = nullptr;
    CaptionedTable* consoles_ = nullptr;
    KeyGrid* keys_ = nullptr;
    QTabBar* pages_ = nullptr;
    QScrollArea* keysArea_ = nullptr;  // holds the key grid
    QLabel* help_ = nullptr;
};

// The form class "frmDSSConsButtons".
using DSSConsButtonsForm = KeyFormClass<DSSConsButtonsWindow>;

}  // namespace wxa::keys
