#pragma once

#include "FeatureFrame.h"

class QGroupBox;
class QRadioButton;

namespace wxa::features {

// frmDayNight: the day/night times of the table DayNight and, in the
// countries that have it, the day/night mode of the PBX (DNMODE: 0 Manual,
// 1 Automatic). Each time is followed by its flag, shown inverted as a box:
// while a box is ticked its time is greyed and cannot be edited. A save
// stores the grid and then the mode (the mode only with its times), and
// writes both, the grid quietly: the mode's write tells Apply's result.
class DayNightWindow final : public FeatureWindow {
    Q_OBJECT
public:
    DayNightWindow(core::Session& s, const core::FormLoadContext& context, QWidget* parent = nullptr);

    QGroupBox* modeFrame() const { return frame_; }
    QRadioButton* modeButton(int i) const { return i == 0 ? manual_ : automatic_; }
    Recordset* dataRS() const { return dataRS_.get(); }
    bool hasMode() const { return hasMode_; }

protected:
    bool storeData() override;
    QList<Written> writtenRecords() override;
    bool lockedByForm(int row, int column) const override;
    void cellChanged(int row, int column) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // SaveDNMode: the selected mode into DNMODE.
    void storeDNMode();
    void dimTimes();
    void modeClicked();

    std::unique_ptr<Recordset> dataRS_;
    QGroupBox* frame_ = nullptr;
    QRadioButton* manual_ = nullptr;
    QRadioButton* automatic_ = nullptr;
    bool hasMode_ = false;
};

// Whether a column shows a day/night flag (a box that locks the time before it).
bool isDayNightFlag(const QString& field);

}  // namespace wxa::features
