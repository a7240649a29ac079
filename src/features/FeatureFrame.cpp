#include "FeatureFrame.h"

#include "core/ErrorLog.h"
#include "core/FieldWords.h"
#include "core/Messages.h"
#include "core/Session.h"
#include "forms/GridModel.h"
#include "forms/TemplateAForm.h"
#include "i18n/CaptionedTableView.h"
#include "platform/Recordset.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

namespace wxa::features {

FrameDelegate::FrameDelegate(forms::TemplateGrid& grid, QObject* parent)
    : QStyledItemDelegate(parent), inner_(new forms::GridDelegate(grid, this)) {
    // What the form engine's editors do with their keys reaches the view through this delegate.
    connect(inner_, &QAbstractItemDelegate::commitData, this, &QAbstractItemDelegate::commitData);
    connect(inner_, &QAbstractItemDelegate::closeEditor, this, &QAbstractItemDelegate::closeEditor);
}

QWidget* FrameDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    if (opened) opened(index.row(), index.column());
    QWidget* editor = inner_->createEditor(parent, option, index);
    if (editor) editor->installEventFilter(const_cast<FrameDelegate*>(this));
    return editor;
}

void FrameDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    inner_->setEditorData(editor, index);
}

void FrameDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    inner_->setModelData(editor, model, index);
}

void FrameDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
    QStyledItemDelegate::destroyEditor(editor, index);
    if (closed) closed();
}

bool FrameDelegate::eventFilter(QObject* watched, QEvent* event) { return inner_->filterEditorEvent(watched, event); }

FeatureWindow::FeatureWindow(core::Session& s, const core::FormLoadContext& context, const QString& className,
                             int ownButtons, QWidget* parent)
    : ProgrammingWindow(s, context, parent), className_(className) {
    setObjectName(className);

    layout_ = new QVBoxLayout(this);
    view_ = new i18n::CaptionedTableView(this);  // headings from the captions table where a form has them
    view_->setObjectName(QStringLiteral("DataTable1"));
    view_->setSortingEnabled(false);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);  // never more than one cell
    view_->setSelectionBehavior(QAbstractItemView::SelectItems);
    view_->verticalHeader()->hide();
    view_->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    model_ = new forms::GridModel(grid_, [this](int r, int c, const QString& t) { return edit(r, c, t); }, this);
    model_->setLockRule([this](int r, int c) { return lockedByForm(r, c) || forms::isLockedCell(s_, grid_, r, c, tag_); });
    view_->setModel(model_);
    auto* delegate = new FrameDelegate(grid_, view_);
    // Opening an editor changes nothing; a typed key lights Apply while the
    // editor is open; only an accepted changed value makes the form changed.
    delegate->opened = [this](int r, int c) { editorOpened(r, c); };
    delegate->keys()->setKeyHandling(
        [this](int r, int c, const QString& before, QChar key) { return forms::typedKey(s_, grid_, r, c, before, key); },
        [this] { lightApply(); }, [this] { moveToNextCell(); });
    delegate->keys()->setBackspace([this] {
        if (backspaceMarksChange()) lightApply();
    });
    // An editor that closes without a change leaves an unchanged form unchanged.
    delegate->closed = [this] { showChangeState(); };
    view_->setItemDelegate(delegate);
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this, &FeatureWindow::currentMoved);
    layout_->addWidget(view_, 1);
    setFocusView(view_);

    auto* row = new QHBoxLayout;
    fieldDesc_ = new QLabel(this);
    fieldDesc_->setObjectName(QStringLiteral("LabelFieldDesc"));
    row->addWidget(fieldDesc_, 1);
    createButtons(3 + ownButtons);
    for (int i = 3; i < buttons_.size(); ++i) row->addWidget(buttons_[i]);
    for (int i = 0; i < 3; ++i) row->addWidget(buttons_[i]);
    layout_->addLayout(row);
    s_.openForms.add(this);
}

FeatureWindow::~FeatureWindow() {
    s_.openForms.remove(this);
    delete view_;  // the view lets go of the grid before the grid is gone
}

void FeatureWindow::addBand(QWidget* band) { layout_->insertWidget(0, band); }

bool FeatureWindow::readFromKelb(Recordset& rs) {
    if (!s_.onLine || !s_.interactiveMode || !s_.transferRunner) return true;
    const bool read = s_.transferRunner->run(core::TransferOpCode::OpReadForm, &rs);
    if (!s_.onLine) {  // the link has reported its loss
        forms::markLoadFailed(*this);
        return false;
    }
    if (!read) {
        s_.prompts.message(core::Msg(s_.lang).warning().text(3988).title(2516).build());
        forms::markLoadFailed(*this);
        return false;
    }
    rs.requery();  // the rows as the read left them in the table
    return true;
}

bool FeatureWindow::openGridRS(const QString& sql) {
    gridRS_ = std::make_unique<Recordset>(*s_.siteDB, sql);
    if (readFromKelb(*gridRS_)) return true;
    if (s_.onLine) {  // the read failed on a live link: nothing of the PBX to show
        gridRS_.reset();
        return false;
    }
    gridRS_->requery();  // off line now: the grid shows what the working copy holds
    return true;
}

void FeatureWindow::loadGrid() {
    model_->reload();
    forms::loadFormTempA(s_, *gridRS_, grid_, tag_);
    setUnchanged();  // what the site holds is where the form starts
    redrawGrid();
}

void FeatureWindow::redrawGrid() {
    model_->reload();
    for (int c = 0; c < grid_.columnCount(); ++c) {
        view_->setColumnHidden(c, grid_.looks.at(c).hidden);
        // A column is never narrower than its heading.
        view_->setColumnWidth(c, qMax(twips(grid_.looks.at(c).width), view_->horizontalHeader()->sectionSizeHint(c)));
    }
    // The line beside the buttons names the current column: it holds the
    // longest name of a shown column whole, so the form is never too narrow for it.
    if (fieldDesc_->isHidden()) return;
    int widest = 0;
    for (int c = 0; c < grid_.columnCount(); ++c)
        if (!view_->isColumnHidden(c))
            widest = qMax(widest, fieldDesc_->fontMetrics().horizontalAdvance(core::getColName(s_, grid_.cells.columns.at(c).name)));
    fieldDesc_->setMinimumWidth(widest);
}

void FeatureWindow::fitToGrid(int maxRows, int maxWidth) {
    int width = 2 * view_->frameWidth();
    for (int c = 0; c < grid_.columnCount(); ++c)
        if (!view_->isColumnHidden(c)) width += view_->columnWidth(c);
    const int rows = qMin(grid_.rowCount(), maxRows);
    if (rows < grid_.rowCount()) width += view_->verticalScrollBar()->sizeHint().width();
    int height = 2 * view_->frameWidth() + view_->horizontalHeader()->sizeHint().height() +
                 rows * view_->verticalHeader()->defaultSectionSize();
    const QMargins m = layout_->contentsMargins();
    width += m.left() + m.right();
    if (width > maxWidth) {  // the columns scroll sideways
        width = maxWidth;
        height += view_->horizontalScrollBar()->sizeHint().height();
    }
    const int around = sizeHint().height() - view_->sizeHint().height();
    fitted_ = QSize(qMax(width, minimumSizeHint().width()), height + around);
    resize(fitted_);
}

// Inside the main window the frame takes the fitted size at its first show,
// within the client area.
void FeatureWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (framed_ || !fitted_.isValid()) return;
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!frame || !frame->mdiArea()) return;
    framed_ = true;
    const QSize chrome = frame->size() - size();
    frame->resize((fitted_ + chrome).boundedTo(frame->mdiArea()->viewport()->size()));
}

void FeatureWindow::finishLoad() {
    colourButtons();
    showChangeState();
    fieldDesc_->clear();
    loadingForm_ = false;
}

void FeatureWindow::colourButtons() {
    const std::optional<QColor> colour = forms::buttonBackColour(s_.buttonBackColor);
    for (int b : {OK, Apply, Cancel}) {
        QPalette p = buttons_[b]->palette();
        p.setColor(QPalette::Button, colour.value_or(QApplication::palette(buttons_[b]).color(QPalette::Button)));
        buttons_[b]->setPalette(p);
    }
}

void FeatureWindow::moveToNextCell() {
    const QModelIndex at = view_->currentIndex();
    if (!at.isValid()) return;
    for (int c = at.column() + 1; c < grid_.columnCount(); ++c)
        if (!view_->isColumnHidden(c)) return setCurrentCell(at.row(), c);
    for (int c = 0; c < grid_.columnCount() && at.row() + 1 < grid_.rowCount(); ++c)
        if (!view_->isColumnHidden(c)) return setCurrentCell(at.row() + 1, c);
}

void FeatureWindow::setCurrentCell(int row, int column) { view_->setCurrentIndex(model_->index(row, column)); }

void FeatureWindow::showNumbersAnew() {
    if (gridRS_ && forms::showNumbersAnew(s_, grid_)) model_->redraw();
}

void FeatureWindow::showNumbersUnderNewDigits() {
    if (gridRS_ && forms::showNumbersUnderNewDigits(s_, grid_)) model_->redraw();
}

bool FeatureWindow::edit(int row, int column, const QString& text) {
    if (row < 0 || row >= grid_.rowCount() || column < 0 || column >= grid_.columnCount()) return false;
    bool accepted = false;
    core::handled(s_.log, tag_ + QStringLiteral(" - DataTable1_UpdateCell"), [&] {
        if (lockedByForm(row, column)) return;
        const QString before = grid_.text(row, column);
        if (!forms::editCell(s_, grid_, row, column, text, tag_)) return;
        accepted = true;
        if (grid_.text(row, column) != before) {
            markChanged();
            cellChanged(row, column);
        }
    });
    if (!accepted) view_->setFocus();  // the user corrects the cell
    return accepted;
}

QString FeatureWindow::buttonLogName(int index) const {
    return tag_ + QStringLiteral(" - cmdButtons_Click, %1").arg(index);
}

QHash<int, int> FeatureWindow::functionKeys() const {
    return {{Qt::Key_F5, OK}, {Qt::Key_F6, Apply}, {Qt::Key_F7, Cancel}};
}

void FeatureWindow::currentMoved(const QModelIndex& current, const QModelIndex& previous) {
    if (current.isValid() && (!previous.isValid() || current.column() != previous.column())) {
        const QString name = grid_.cells.columns.value(current.column()).name;
        fieldDesc_->setText(core::getColName(s_, name));
    }
    if (revertingRow_ || !previous.isValid() || !current.isValid() || current.row() == previous.row()) return;
    if (leavingRow(previous.row())) return;
    // The grid stays on the row it was to leave.
    revertingRow_ = true;
    view_->setCurrentIndex(previous);
    revertingRow_ = false;
}

void FeatureWindow::closeEvent(QCloseEvent* e) {
    ProgrammingWindow::closeEvent(e);
    if (e->isAccepted()) gridRS_.reset();
}

}  // namespace wxa::features
