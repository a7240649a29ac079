#pragma once

#include "KeyEditorWindow.h"
#include "KeyWidgets.h"
#include "PFKeys.h"

class QGroupBox;
class QLabel;

namespace wxa::keys {

// The PF key grid: one row per key, its label and its function. Keys are
// never edited in place: a click, Space or a drop from the form's
// extension list or one-touch box gives a key its function, and a key
// dragged onto the one-touch box hands it the key's number.
class PFKeyTable : public CaptionedTable {
    Q_OBJECT
public:
    PFKeyTable(QString owner, QWidget* parent = nullptr);
    const QString owner;

signals:
    void keyClicked(int n);
    void spacePressed(int n);
    void editRequested(int n);
    void dropped(const KeyDrag& drag, int n);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    std::optional<KeyDrag> accepted(QDropEvent* e) const;
    int pressedRow_ = -1;
    QPoint pressPos_;
};

// frmPFButtons: the PF keys and speed-dial names of the stations
// ("EXTN5PF"), the PF keys of the DSS consoles ("DSS3PF") and the PF keys
// and speed-dial names of the portable stations ("PS5TPF"). The row list
// at the left; at the right the keys of the row shown with their names, the
// function tabs, the extension list and the one-touch box. The logic lives
// in PFKeyEditor; this window wires it to its controls.
class PFButtonsWindow final : public KeyEditorWindow {
    Q_OBJECT
public:
    static constexpr const char* FormClass = "frmPFButtons";

    PFButtonsWindow(core::Session& s, const FlexButtons& catalogue, const core::FormLoadContext& context,
                    QWidget* parent = nullptr);

    PFKeyEditor& editor() { return editor_; }
    CaptionedTable* stationList() const { return stations_; }
    PFKeyTable* keyTable() const { return keys_; }
    QTableWidget* nameGrid() const { return names_; }
    QGroupBox* keyFrame() const { return frame1_; }

    // The row of the list shown (as a click on it does).
    void selectStation(int row) { selectRow(row); }
    void click(Button b) override;
    // The form's print command: the keys of the row shown.
    void activeFormPrint();

protected:
    KeyEditorBase& keyEditor() override { return editor_; }
    QTableWidget* rowList() const override { return stations_; }
    QStringList rowCells(int r) const override { return {editor_.rows.at(r).key, editor_.rows.at(r).number}; }
    bool pasteKeys(int to) override;
    void saveRows(Recordset& rs) override;
    void keyChanged() override;
    // A name being edited is taken before the held keys and names are
    // stored; a row shown gets its keys, names and toolbar.
    void leavingRow() override;
    void showHeldRow(int) override { showKeys(); }
    void rowShown() override { refreshToolbar(); }
    void clearAllKeys() override;
    void showPanel(Panel panel, const QString& code) override;
    void numbersChanged() override;
    void showEvent(QShowEvent* e) override;

private:
    void buildWindow();
    void showKeys();
    void showKey(int n);
    void refreshToolbar();
    void refreshList() override;

    PFKeyEditor editor_;
    int nameLength_ = 10;
    bool opened_ = false;  // the form has shown once

    CaptionedTable* stations_ = nullptr;
    QGroupBox* frame1_ = nullptr;
    PFKeyTable* keys_ = nullptr;
    CaptionedTable* names_ = nullptr;
};

// The form class "frmPFButtons".
using PFButtonsForm = KeyFormClass<PFButtonsWindow>;

}  // namespace wxa::keys
