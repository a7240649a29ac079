/*
 * Shows the option fields of one record as a grid of 16-bit words, one cell per bit, and writes
 * edited bits back to the same record. Each field's name gives its place through
 * bitPosFromFieldName. loadForm turns each value into digit cells with valueBits, records in
 * owners_ which field owns which cell, and shades the cells no field owns. storeData reads each
 * field's cells back from the same places and converts them with bitsValue. Key presses reach
 * typeKey through the view's event filter, and the form sizes itself to the grid: once when built,
 * again on its first show in an MDI area, and after any hand resize.
 */
#include "OptionsForm.h"

#include "core/ErrorLog.h"
#include "core/FieldHelp.h"
#include "core/Messages.h"
#include "core/Session.h"
#include "forms/GridModel.h"
#include "i18n/Captions.h"
#include "platform/Database.h"
#include "platform/Recordset.h"

#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

namespace wxa::features {

namespace {
// The leading number of the characters from position `from` (from 1), `count` long.
int numberAt(const QString& name, int from, int count) {
    // Positions count from 1, so `from - 1` is the index for mid. A part that runs past the end is
    // just shorter. Reading stops at the first non-digit, and a part with no leading digit gives
    // 0. Example: "OPT08B031" with from 4 and count 2 takes "08" and gives 8.
    const QString part = name.mid(from - 1, count);
    int n = 0;
    for (QChar c : part) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) break;
        n = n * 10 + c.digitValue();
    }
    return n;
}

// The comparison ignores case. Any other tag gets the system-options layout: 12 rows and the other
// heading and help file.
bool isClassOfService(const QString& tag) { return tag.compare(QLatin1String("COSAddBit"), Qt::CaseInsensitive) == 0; }

// The grid with the option words' names beside the rows.
class RowHeadings final : public QIdentityProxyModel {
public:
    // Only the vertical header's display text is replaced, by the window's rowHeading. All data
    // and every other header pass straight through to the source model.
    RowHeadings(const OptionsWindow& w, QObject* parent) : QIdentityProxyModel(parent), w_(w) {}
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o == Qt::Vertical && role == Qt::DisplayRole) return w_.rowHeading(section);
        return QIdentityProxyModel::headerData(section, o, role);
    }

private:
    const OptionsWindow& w_;
};
}  // namespace

// Worked example, "OPT08B031": row = "08" = 8 and width = "1" = 1. With no underscore, lowBit =
// characters 7-8 = "03" = 3, and column = 18 - 3 - 1 = 14. That is the column of bit 3, since bit
// b sits in column 17 - b. With an underscore, lowBit 20 and width 2 give column -4; that becomes
// column 12 of the next row, which is bits 5-4 there.
BitPos bitPosFromFieldName(const QString& name) {
    BitPos p;
    p.row = numberAt(name, 4, 2);
    p.width = numberAt(name, 9, 1);
    const bool underscore = name.contains(QLatin1Char('_'));
    p.lowBit = underscore ? numberAt(name, 10, 2) : numberAt(name, 7, 2);
    p.column = 18 - p.lowBit - p.width;
    if (underscore && p.lowBit > 16) {  // bits 17-32 are bits 1-16 of the next row
        ++p.row;
        p.column += 16;
    }
    return p;
}

// Each step writes the value shifted down by k, then keeps only the bits below k. Value 5 in width
// 3: 5>>2 = 1 leaves 1, then 1>>1 = 0, then 1, giving "101". The top step is not masked, so the
// excess lands in the first digit.
QString valueBits(qint64 value, int width) {
    QString s;
    for (int k = width - 1; k >= 0; --k) {
        s += QString::number(value >> k);
        value &= (qint64(1) << k) - 1;
    }
    return s;
}

// Each digit is weighted by 2 to the power of its distance from the right end. A character that is
// not a digit counts as 0, and an empty string gives 0. A digit above 1 adds its multiple, so
// "201" gives 2*4 + 0 + 1 = 9, which reverses valueBits.
qint64 bitsValue(const QString& digits) {
    qint64 a = 0;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        const int d = digits.at(i).isDigit() ? digits.at(i).digitValue() : 0;
        a += qint64(d) << (digits.size() - 1 - i);
    }
    return a;
}

OptionsWindow::OptionsWindow(core::Session& s, const core::FormLoadContext& context, QWidget* parent)
    : FeatureWindow(s, context, QStringLiteral("frmOptions"), 0, parent) {
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("Label1"));
    addBand(label);
    fieldDesc_->hide();
    // The proxy sits between model_ and the view, so the vertical header shows the option-word
    // headings.
    auto* headed = new RowHeadings(*this, view_);
    headed->setSourceModel(model_);
    view_->setModel(headed);
    view_->verticalHeader()->show();
    // Key presses on the view go to eventFilter first, which sends them to typeKey.
    view_->installEventFilter(this);

    const bool loaded = core::handled(s_.log, QStringLiteral("frmOptions -- Form_Load"), [&] {
        i18n::applyCaptions(className_, this, s_.lang);
        if (!s_.siteDB) return;
        if (!openGridRS(context.sql)) return;
        loadForm();
    });
    if (!loaded) {  // a half-loaded record is never saved over the stored one
        gridRS_.reset();
        grid_ = forms::TemplateGrid{};
        forms::markLoadFailed(*this);
    }
    redrawGrid();
    // Each column starts at 34 pixels; resizeColumnsToContents may then widen a column for its
    // heading or contents.
    for (int c = 0; c < grid_.columnCount(); ++c) view_->setColumnWidth(c, 34);
    view_->resizeColumnsToContents();
    // Selects column 15 of the first row, the rightmost cell, which holds bit 1.
    if (grid_.rowCount() > 0) view_->setCurrentIndex(view_->model()->index(0, 15));
    // The form fits its grid.
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The width is both frame edges, the row-heading width and every column. The height is both
    // frame edges, the column header and every row at the default row height. So neither scroll
    // bar is needed.
    int width = 2 * view_->frameWidth() + view_->verticalHeader()->sizeHint().width();
    for (int c = 0; c < grid_.columnCount(); ++c) width += view_->columnWidth(c);
    const int height = 2 * view_->frameWidth() + view_->horizontalHeader()->sizeHint().height() +
                       grid_.rowCount() * view_->verticalHeader()->defaultSectionSize();
    // A fixed size keeps the layout from stretching or squeezing the grid.
    view_->setFixedSize(width, height);
    finishLoad();
    // Taken after finishLoad so the size hint includes the bands and buttons around the grid.
    // showEvent and resizeEvent both measure against this size.
    fitted_ = sizeHint();
    resize(fitted_);
}

// In a main window lower than the whole grid, the form opens as high as
// the window holds and keeps that size: the rows scroll above the buttons,
// and the grid widens by its scroll bar so no column is cut. Where the
// whole grid fits, the form is the grid's size.
void OptionsWindow::showEvent(QShowEvent* e) {
    FeatureWindow::showEvent(e);
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    // The sizing runs once, and only for a form placed in a QMdiSubWindow inside an MDI area.
    if (shownInArea_ || !fitted_.isValid() || !frame || !frame->mdiArea()) return;
    shownInArea_ = true;
    // The difference between the frame and the form is the frame's title bar and borders.
    const QSize chrome = frame->size() - size();
    const int room = frame->mdiArea()->viewport()->height() - chrome.height();
    if (fitted_.height() > room) {
        // The rows scroll, at least three in view; the buttons stay below them.
        const int rows = grid_.rowCount() - qMin(grid_.rowCount(), 3);
        // Only the minimum is lowered; the fixed maximum from the constructor still holds the full
        // grid height.
        view_->setMinimumHeight(view_->height() - rows * view_->verticalHeader()->defaultSectionSize());
        view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        const int bar = view_->verticalScrollBar()->sizeHint().width();
        view_->setFixedWidth(view_->width() + bar);
        // The new height is the room in the area, but never below the form's minimum size hint.
        fitted_ = QSize(fitted_.width() + bar, qMax(room, minimumSizeHint().height()));
    }
    frame->resize(fitted_ + chrome);
}

// The form always fits its grid: a size made by hand snaps back, while a
// minimised or maximised form keeps its size.
void OptionsWindow::resizeEvent(QResizeEvent* e) {
    FeatureWindow::resizeEvent(e);
    // Does nothing before fitted_ is known, and nothing once the size already matches it.
    if (!fitted_.isValid() || size() == fitted_) return;
    QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    QWidget* top = frame ? frame : this;
    if (top->isMinimized() || top->isMaximized()) return;
    // The snap back is posted to the event loop rather than done inside this resize event. The
    // lambda checks the state again because the window may have been minimised, maximised or
    // fitted in the meantime.
    QTimer::singleShot(0, this, [this] {
        auto* f = qobject_cast<QMdiSubWindow*>(parentWidget());
        QWidget* t = f ? f : static_cast<QWidget*>(this);
        if (t->isMinimized() || t->isMaximized() || size() == fitted_) return;
        // The frame is resized by the difference, so the form inside ends at fitted_.
        if (f) f->resize(f->size() - size() + fitted_);
        else resize(fitted_);
    });
}

QString OptionsWindow::rowHeading(int row) const {
    // The row number is zero-padded to two digits and counts from 1: row 0 gives " 01".
    return s_.text(isClassOfService(tag_) ? 342 : 2487) + QStringLiteral(" %1").arg(row + 1, 2, 10, QLatin1Char('0'));
}

void OptionsWindow::loadForm() {
    core::logged(s_.log, QStringLiteral("frmOptions - LoadForm"), [&] {
        // 8 rows for the class-of-service tag, otherwise 12.
        const int rows = isClassOfService(tag_) ? 8 : 12;
        grid_ = forms::TemplateGrid{};
        // Column c is named BIT(16 - c), so column 0 is BIT16 and column 15 is BIT1.
        for (int c = 0; c < 16; ++c) {
            grid_.cells.columns.append({QStringLiteral("BIT%1").arg(16 - c), QString(), 0});
            forms::ColumnLook look;
            look.heading = QString::number(16 - c);
            look.dataEdit = 2;
            look.width = 450;
            grid_.looks.append(look);
        }
        for (int r = 0; r < rows; ++r) grid_.cells.rows.append(QStringList(16, QString()));
        owners_.clear();
        Recordset& rs = *gridRS_;
        // Only the first record of the recordset is read.
        rs.moveFirst();
        for (int f = 0; f < rs.fieldCount(); ++f) {
            const QString name = rs.fieldName(f);
            const BitPos p = bitPosFromFieldName(name);
            const QVariant v = rs.value(f);
            // A null field, a position outside the grid, or two fields claiming one cell each
            // throw, so the form never shows a partial bit map.
            if (v.isNull()) throw Error(94, QStringLiteral("Invalid use of Null (%1)").arg(name));
            if (p.width < 1 || p.row < 1 || p.row > rows || p.column < 1 || p.column + p.width - 1 > 16)
                throw Error(380, QStringLiteral("Invalid property value (%1)").arg(name));
            const QString bits = valueBits(v.toLongLong(), p.width);
            for (int i = 0; i < p.width; ++i) {
                // Cells are numbered row by row, 16 to a row, the same numbering ownerOf uses. Row
                // 8, column 14 is cell 7*16 + 13 = 125.
                const int cellNo = (p.row - 1) * 16 + p.column - 1 + i;
                if (owners_.contains(cellNo)) throw Error(457, QStringLiteral("Two fields share a bit (%1)").arg(name));
                owners_.insert(cellNo, name);
                grid_.cells.rows[p.row - 1][p.column - 1 + i] = bits.at(i);
            }
        }
        // A bit no option owns shows in the read-only colour: it cannot be set.
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < 16; ++c)
                if (!owners_.contains(r * 16 + c)) grid_.shadedCells.insert(forms::TemplateGrid::cellKey(r, c));
        // Keeps a copy of the rows as loaded next to the cells that will be edited.
        grid_.loaded = grid_.cells.rows;
    });
}

void OptionsWindow::typeKey(int row, int column, QChar key) {
    // A position outside the grid is ignored.
    if (row < 0 || row >= grid_.rowCount() || column < 0 || column >= grid_.columnCount()) return;
    if (key != QLatin1Char('0') && key != QLatin1Char('1')) {
        s_.prompts.beep();
        view_->setFocus();
        return;
    }
    if (ownerOf(row, column).isEmpty()) {  // the KELB keeps no option there: nothing to set
        s_.prompts.beep();
        s_.prompts.message(core::Msg(s_.lang).warning().text(3918).title(2379).build());
        view_->setFocus();
        return;
    }
    // Typing the digit a cell already holds changes nothing; only the change state is shown.
    if (grid_.text(row, column) == key) {
        showChangeState();
        return;
    }
    // The cell is set straight away, then the view redraws and the form is marked changed.
    grid_.cells.rows[row][column] = key;
    model_->redraw();
    markChanged();
}

bool OptionsWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_ && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const QString t = k->text();
        // Any single printable character is consumed, even when no cell is current, so the view
        // never edits a cell itself. Keys with no text or a non-printable one, such as arrows,
        // reach the base filter.
        if (t.size() == 1 && t.at(0).isPrint()) {
            const QModelIndex i = view_->currentIndex();
            if (i.isValid()) typeKey(i.row(), i.column(), t.at(0));
            return true;
        }
    }
    return FeatureWindow::eventFilter(watched, event);
}

QString OptionsWindow::helpText() const {
    // The help file depends on the form type, like the row headings.
    const QString file = isClassOfService(tag_) ? QStringLiteral("WXAAuxC.Lib") : QStringLiteral("WXAAux.Lib");
    return core::readTextFile(s_.paths.program(file), s_.prompts, s_.lang);
}

void OptionsWindow::changeEvent(QEvent* e) {
    FeatureWindow::changeEvent(e);
    // Runs only when the form has just become the active window and a field-help view exists.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && s_.fieldHelp.view)
        core::handled(s_.log, QStringLiteral("frmOptions Form_Activate"), [&] { s_.fieldHelp.view->setNotes(helpText()); });
}

bool OptionsWindow::storeData() {
    // With no recordset or no record, nothing is stored and false is returned.
    if (!gridRS_ || gridRS_->recordCount() == 0) return false;
    core::logged(s_.log, QStringLiteral("frmOptions - SaveData"), [&] {
        Recordset& rs = *gridRS_;
        rs.moveFirst();
        for (int f = 0; f < rs.fieldCount(); ++f) {
            // Each field's position is worked out from its name again, so its digits are read from
            // the same cells loadForm filled.
            const BitPos p = bitPosFromFieldName(rs.fieldName(f));
            QString digits;
            for (int i = 0; i < p.width; ++i) digits += grid_.text(p.row - 1, p.column - 1 + i);
            rs.setValue(f, bitsValue(digits));
        }
        // The values are set on the first record, the one loadForm read, and then written with
        // update.
        rs.update();
    });
    return true;
}

}  // namespace wxa::features
