#pragma once

#include "FeatureFrame.h"

#include <QList>
#include <QStringList>
#include <optional>

namespace wxa::features {

// The three priorities of a route-plan row: priority k (1 to 3) is the pair
// of columns 2k (the route) and 2k + 1 (the digit modification).
inline constexpr int ArsPriorities = 3;

// The priorities of a row whose pair holds one value and one empty cell.
QList<int> halfFilledPriorities(const QStringList& row);

// What is wrong with the priorities of a row, checked from priority 1 on: a
// half-filled pair (text 2348, the priority, text 2349), or a filled pair
// after an empty one (text 2843 and the priority). Nothing when the row is
// valid: every priority filled completely or not at all, none after a gap.
struct PriorityFault {
    int text = 0;  // 2348 or 2843
    int priority = 0;
};
std::optional<PriorityFault> priorityFault(const QStringList& row);

// frmARS: the route-plan editor of the table ARSRoutPlan. Every plan takes
// four rows (one per time zone); column 0 shows the plan number on the first
// row of each plan, column 1 the zone; each row offers three priorities of a
// route and a digit modification. Leaving a row warns about half-filled
// priorities; saving refuses any faulty row and otherwise stores the rows in
// one transaction before it commits them.
class ArsWindow final : public FeatureWindow {
    Q_OBJECT
public:
    ArsWindow(core::Session& s, const core::FormLoadContext& context, QWidget* parent = nullptr);

    // ValidPriorityEntries: every row checked; the first fault is shown and
    // answers false.
    bool validPriorityEntries();

protected:
    bool storeData() override;
    QHash<int, int> functionKeys() const override { return {}; }  // F5 to F7 do nothing here
    bool leavingRow(int row) override;

private:
    void loadArsGrid();
    bool storeRows();
    void showFault(const PriorityFault& fault);
};

}  // namespace wxa::features
