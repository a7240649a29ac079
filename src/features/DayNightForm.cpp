/*
 * Edits the day and night times of the DayNight table. When the country defaults allow it, the
 * window also edits the day/night mode of DNMODE through two radio buttons. A ticked flag column
 * greys the column before it: dimTimes rebuilds the greyed set after the load, cellChanged runs it
 * again when a flag changes, and lockedByForm locks a time cell whose next column is a ticked
 * flag. A save stores the grid rows first and the mode only after they succeed. writtenRecords
 * lists the recordsets that an Apply writes.
 */
#include "DayNightForm.h"

#include "core/ErrorLog.h"
#include "core/FieldWords.h"
#include "core/Session.h"
#include "forms/GridModel.h"
#include "i18n/Captions.h"
#include "platform/Recordset.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QTableView>

namespace wxa::features {

namespace {
const QString GridSource = QStringLiteral("Select * FROM DayNight");
const QString ModeSource = QStringLiteral("Select DNMDNM from DNMODE");

bool isTime(const QString& field) { return field == QLatin1String("DNTTIMD") || field == QLatin1String("DNTTIMN"); }
}  // namespace

bool isDayNightFlag(const QString& field) {
    return field == QLatin1String("DNTDAYD") || field == QLatin1String("DNTNIGD");
}

DayNightWindow::DayNightWindow(core::Session& s, const core::FormLoadContext& context, QWidget* parent)
    : FeatureWindow(s, context, QStringLiteral("frmDayNight"), 0, parent) {
    frame_ = new QGroupBox(this);
    frame_->setObjectName(QStringLiteral("Frame1"));
    auto* row = new QHBoxLayout(frame_);
    manual_ = new QRadioButton(frame_);
    manual_->setObjectName(QStringLiteral("OptionMode(0)"));
    automatic_ = new QRadioButton(frame_);
    automatic_->setObjectName(QStringLiteral("OptionMode(1)"));
    // The automatic button is added first, so it stands to the left of the manual one.
    row->addWidget(automatic_);
    row->addWidget(manual_);
    row->addStretch();
    for (QRadioButton* b : {manual_, automatic_}) {
        connect(b, &QRadioButton::clicked, this, &DayNightWindow::modeClicked);
        // The filter shows the DNMDNM column's description when either button takes focus.
        b->installEventFilter(this);
    }
    addBand(frame_);
    hasMode_ = s_.sysModel.country.dnModeOption;
    // Without the mode the grid takes the frame's place.
    frame_->setVisible(hasMode_);

    const bool loaded = core::handled(s_.log, tag_ + QStringLiteral(" - Form_Load"), [&] {
        i18n::applyCaptions(className_, this, s_.lang);
        if (!s_.siteDB) return;
        gridRS_ = std::make_unique<Recordset>(*s_.siteDB, GridSource);
        if (hasMode_) dataRS_ = std::make_unique<Recordset>(*s_.siteDB, ModeSource);
        // If either read fails, both recordsets are dropped, so storeData has nothing to save.
        if (!readFromKelb(*gridRS_) || (dataRS_ && !readFromKelb(*dataRS_))) {
            gridRS_.reset();  // the load stops with an empty grid that has nothing to save
            dataRS_.reset();
            return;
        }
        loadGrid();
        // This runs after loadGrid, so the greyed cells match the flags as loaded.
        dimTimes();
        if (dataRS_ && dataRS_->recordCount() > 0) {
            dataRS_->moveFirst();
            // A stored mode that is neither 0 nor 1 selects no button and is kept as it is.
            const int mode = dataRS_->value(0).toInt();
            if (mode == 0) manual_->setChecked(true);
            if (mode == 1) automatic_->setChecked(true);
        }
        if (grid_.rowCount() > 0 && grid_.columnCount() > 2) setCurrentCell(0, 2);
    });
    if (!loaded) forms::markLoadFailed(*this);
    fitToGrid();
    finishLoad();
}

// The time before a ticked box shows greyed.
void DayNightWindow::dimTimes() {
    for (int c = 1; c < grid_.columnCount(); ++c) {
        if (!isDayNightFlag(grid_.cells.columns.at(c).name)) continue;
        for (int r = 0; r < grid_.rowCount(); ++r) {
            // For example, a ticked flag in column 3 of row 0 greys cell (0, 2); unticking it
            // removes that cell, so each run also clears the grey.
            const quint64 key = forms::TemplateGrid::cellKey(r, c - 1);
            if (grid_.text(r, c) == QLatin1String("1")) grid_.dimmedText.insert(key);
            else grid_.dimmedText.remove(key);
        }
    }
}

bool DayNightWindow::lockedByForm(int row, int column) const {
    // The column + 1 bound is checked before the next column is read.
    if (!isTime(grid_.cells.columns.at(column).name) || column + 1 >= grid_.columnCount()) return false;
    return isDayNightFlag(grid_.cells.columns.at(column + 1).name) && grid_.text(row, column + 1) == QLatin1String("1");
}

void DayNightWindow::cellChanged(int, int column) {
    // Only flag edits change the greying; other edits skip the redraw.
    if (!isDayNightFlag(grid_.cells.columns.at(column).name)) return;
    dimTimes();
    model_->redraw();
}

void DayNightWindow::modeClicked() {
    // Clicks during the load do not mark the form changed.
    if (loadingForm_) return;
    markChanged();
}

bool DayNightWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && (watched == manual_ || watched == automatic_))
        fieldDesc_->setText(core::getColName(s_, QStringLiteral("DNMDNM")));
    return FeatureWindow::eventFilter(watched, event);
}

bool DayNightWindow::storeData() {
    if (!gridRS_) return false;
    const bool stored = forms::saveTemplateRows(s_, grid_, gridRS_->table(), tag_);
    // The grid is redrawn even after a failed save, so it shows what the save left.
    model_->redraw();
    if (!stored) return false;  // the mode waits with its times
    storeDNMode();
    return true;
}

void DayNightWindow::storeDNMode() {
    if (!hasMode_ || !dataRS_) return;
    core::logged(s_.log, tag_ + QStringLiteral(" - SaveDNMode"), [&] {
        // With neither button checked, DNMODE is left as it is. The UPDATE has no WHERE, so it
        // sets the mode in every DNMODE row.
        if (manual_->isChecked() || automatic_->isChecked())
            s_.siteDB->exec(QStringLiteral("UPDATE DNMODE SET DNMDNM = ?"), {automatic_->isChecked() ? 1 : 0});
        // The requery makes the mode recordset hold the value just written.
        dataRS_->requery();
    });
}

// Without the mode nothing tells the result of an Apply.
QList<forms::ProgrammingWindow::Written> DayNightWindow::writtenRecords() {
    QList<Written> out{{gridRS_.get(), false}};
    // The mode recordset is listed only when the form has a mode and read it.
    if (hasMode_ && dataRS_) out.append({dataRS_.get(), true});
    return out;
}

}  // namespace wxa::features
