#pragma once

#include "FeatureFrame.h"

class QCheckBox;

namespace wxa::features {

// The grid columns of carrier i (0 to 7): eight columns from 8i + 2 on,
// four pairs of a time and its fee.
inline constexpr int LcrCarriers = 8;
inline int firstColumnOfCarrier(int i) { return 8 * i + 2; }

// frmLCR: the least-cost-routing editor of the forms of type "LCR". Eight
// carrier boxes above the grid show or hide each carrier's columns (a view
// state only: hidden columns are stored and checked like the others). A row
// with a pair that holds one value and one empty cell is refused when the
// user leaves it; the check right after a refusal is skipped once, so that
// a second attempt leaves the row (opening a cell editor arms the check
// again). Saving checks every row and stores nothing when one fails.
class LcrWindow final : public FeatureWindow {
    Q_OBJECT
public:
    LcrWindow(core::Session& s, const core::FormLoadContext& context, QWidget* parent = nullptr);

    QCheckBox* carrierBox(int i) const { return boxes_.value(i); }
    QLabel* carrierLabel() const { return label_; }
    // 1 after the row check refused a row: the next check is skipped.
    int msgCounter() const { return msgCounter_; }

protected:
    bool storeData() override;
    bool leavingRow(int row) override;
    void editorOpened(int, int) override { msgCounter_ = 0; }
    bool backspaceMarksChange() const override { return false; }

private:
    void showCarrier(int i, bool shown);

    QList<QCheckBox*> boxes_;
    QLabel* label_ = nullptr;
    int msgCounter_ = 0;
};

}  // namespace wxa::features
