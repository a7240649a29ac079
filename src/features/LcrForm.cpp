#include "LcrForm.h"

#include "core/ErrorLog.h"
#include "core/Session.h"
#include "forms/GridModel.h"
#include "i18n/Captions.h"
#include "platform/Recordset.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QLabel>
#include <QTableView>

namespace wxa::features {

LcrWindow::LcrWindow(core::Session& s, const core::FormLoadContext& context, QWidget* parent)
    : FeatureWindow(s, context, QStringLiteral("frmLCR"), 0, parent) {
    // The label above its eight boxes: side by side they would not fit a
    // form of the main window's size.
    auto* band = new QWidget(this);
    auto* lines = new QVBoxLayout(band);
    lines->setContentsMargins(0, 0, 0, 0);
    label_ = new QLabel(band);
    label_->setObjectName(QStringLiteral("Label1"));
    lines->addWidget(label_);
    auto* row = new QHBoxLayout;
    lines->addLayout(row);
    for (int i = 0; i < LcrCarriers; ++i) {
        auto* box = new QCheckBox(band);
        box->setObjectName(QStringLiteral("Check1(%1)").arg(i));
        box->setChecked(true);
        connect(box, &QCheckBox::toggled, this, [this, i](bool on) { showCarrier(i, on); });
        row->addWidget(box);
        boxes_.append(box);
    }
    row->addStretch();
    addBand(band);

    const bool loaded = core::handled(s_.log, tag_ + QStringLiteral(" - Form_Load"), [&] {
        i18n::applyCaptions(className_, this, s_.lang);
        const bool timeBands = tag_ == QLatin1String("LCRTimeCarrierV4");
        label_->setText(s_.text(2453) + QLatin1Char(' ') + s_.text(timeBands ? 300 : 444));
        if (!s_.siteDB) return;
        gridRS_ = std::make_unique<Recordset>(*s_.siteDB, context.sql);
        if (!readFromKelb(*gridRS_)) {
            if (s_.onLine) {  // the read failed on a live link: nothing of the PBX to show
                gridRS_.reset();
                return;
            }
            // Off line now: the grid shows what the working copy holds.
            gridRS_->requery();
        }
        loadGrid();
        setWindowTitle(forms::templateACaption(s_, context.caption, gridRS_->recordCount()));
        if (grid_.rowCount() > 0 && grid_.columnCount() > 2) setCurrentCell(0, 2);
    });
    if (!loaded) forms::markLoadFailed(*this);
    msgCounter_ = 0;
    fitToGrid(LcrCarriers, twips(14000));  // every day in view; the carriers scroll sideways
    finishLoad();
}

void LcrWindow::showCarrier(int i, bool shown) {
    for (int c = firstColumnOfCarrier(i); c < firstColumnOfCarrier(i + 1) && c < grid_.columnCount(); ++c)
        view_->setColumnHidden(c, !shown || grid_.looks.at(c).hidden);
}

bool LcrWindow::leavingRow(int row) {
    bool passes = true;
    core::handled(s_.log, tag_ + QStringLiteral(" - DataTable1_ValidateRow"), [&] {
        if (msgCounter_ != 0) {  // the check right after a refusal
            msgCounter_ = 0;
            return;
        }
        if (!forms::checkValidRowEntry(s_, grid_, tag_, row)) {
            msgCounter_ = 1;
            passes = false;
        }
    });
    return passes;
}

bool LcrWindow::storeData() {
    if (!gridRS_) return false;
    const bool stored = forms::saveTemplateRows(s_, grid_, gridRS_->table(), tag_);
    model_->redraw();  // a save may normalise what the cells show
    return stored;
}

}  // namespace wxa::features
