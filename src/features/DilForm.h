#pragma once

#include "FeatureFrame.h"
#include "keys/DILButtons.h"

class QTabBar;
class QProgressBar;

namespace wxa::features {

// frmDIL1N: how each extension rings for an incoming call on each CO line,
// by day and by night. One row per extension, a day and a night column per
// line (8 lines on the small system, 24 otherwise); each cell shows the
// label of a ring mode. The user picks a mode on the palette ("TabStrip1")
// and clicks cells to paint them; the last three tabs set one line or all
// lines to immediate (AI) or no ringing (ANR), or copy a line column (CC).
// Copy, Paste and Paste All move whole rows. A stored value that is no ring
// mode of the editor is shown as it is and kept unless the user paints it.
class DilWindow final : public FeatureWindow {
    Q_OBJECT
public:
    enum Own { Copy = 3, Paste = 4, PasteAll = 5 };
    static constexpr int FirstLine = 3;  // columns 0-2: jack, number, name

    DilWindow(core::Session& s, const core::FormLoadContext& context, QWidget* parent = nullptr);

    int systemLines() const { return systemLines_; }
    QTabBar* palette() const { return tabs_; }
    // The mode keys of the palette's tabs, in order.
    const QStringList& modeKeys() const { return keys_; }
    QString labelOf(const QString& key) const { return buttons_.labelCol.item(key); }

    // A click on a cell: paints it with the selected ring mode.
    void paint(int row, int column);
    // A click on a palette tab (as the user makes it).
    void chooseTab(int index);
    // The column of a line entry ("3D", "12N", "ALL"): -1 cancelled, -2 all lines.
    int getLineEntry(const QString& prompt, bool noAll);

    // The number column shows every station's number as the maps give it now.
    void showNumbersAnew() override;
    void showNumbersUnderNewDigits() override { showNumbersAnew(); }

protected:
    bool storeData() override;
    void ownButton(int index) override;
    QHash<int, int> functionKeys() const override { return {}; }
    bool lockedByForm(int, int) const override { return true; }  // cells change by painting only

private:
    void loadForm();
    void allLineModeChange(const QString& key);
    void copyLines();
    void changed();
    void showProgress(int steps);
    void advanceProgress(int done);
    QList<int> targets(int column) const;

    keys::DILButtons buttons_;
    QStringList keys_;
    QTabBar* tabs_ = nullptr;
    QProgressBar* progress_ = nullptr;
    int systemLines_ = 24;
    int modeTab_ = 0;
    int copiedRow_ = -1;

public:
    QProgressBar* progressBar() const { return progress_; }
    int progressSteps() const { return progressSteps_; }  // steps shown since the load

private:
    int progressSteps_ = 0;
    QString lastLineEntry_;
    QList<QVariantList> values_;  // each row's stored values, by column
};

}  // namespace wxa::features
