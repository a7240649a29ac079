#include "TemplateAForm.h"

#include "FormWindowClass.h"
#include "GridHeader.h"
#include "GridModel.h"
#include "SpecialButtons.h"
#include "core/ErrorLog.h"
#include "core/FieldWords.h"
#include "core/Messages.h"
#include "core/Session.h"
#include "i18n/Captions.h"
#include "platform/Recordset.h"
#include "sysmodel/NumberPlan.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <utility>
#include <QTableView>
#include <QVBoxLayout>

namespace wxa::forms {

namespace {
bool isStatusForm(const QString& tag) {
    return tag == QLatin1String("ISDNStatus") || tag == QLatin1String("CSStatus") || tag == QLatin1String("CSCardInfo");
}
}  // namespace

std::optional<QColor> buttonBackColour(const QString& value) {
    bool ok = false;
    const qlonglong v = value.trimmed().toLongLong(&ok);
    if (!ok || v < 0 || v > 0xFFFFFF) return std::nullopt;
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

TemplateAWindow::TemplateAWindow(core::Session& s, const core::FormLoadContext& context, QWidget* parent)
    : ProgrammingWindow(s, context, parent), preloading_(context.preloading) {
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    for (int i = 0; i < 2; ++i) {
        special_[i] = new QPushButton(this);
        special_[i]->setObjectName(QStringLiteral("cmdSpecial(%1)").arg(i));
        connect(special_[i], &QPushButton::clicked, this, [this, i] {
            if (commitOpenEditors(this)) specialAction(s_, *this, i);
        });
        row->addWidget(special_[i]);
    }
    row->addStretch();
    // Copy, Paste, Paste All, OK, Apply, Cancel from the left. The captions
    // table names every button but the third, which the form captions itself:
    // Cancel, or Close on the status forms.
    createButtons(6);
    for (QPushButton* b : buttons_) b->setMinimumWidth(s.buttonWidth / TwipsPerPixel);
    for (int i : {3, 4, 5, 0, 1, 2}) row->addWidget(buttons_[i]);
    layout->addLayout(row);
    fieldDesc_ = new QLabel(this);
    fieldDesc_->setObjectName(QStringLiteral("LabelFieldDesc"));
    layout->addWidget(fieldDesc_);
    view_ = new QTableView(this);
    view_->setObjectName(QStringLiteral("DataTable1"));
    view_->setHorizontalHeader(new GroupHeader(view_));
    view_->setSortingEnabled(false);
    view_->verticalHeader()->hide();
    model_ = new GridModel(grid_, [this](int r, int c, const QString& t) { return edit(r, c, t); }, this);
    model_->setLockRule([this](int r, int c) { return isLockedCell(s_, grid_, r, c, tag_); });
    view_->setModel(model_);
    auto* delegate = new GridDelegate(grid_, view_);
    delegate->setKeyHandling(
        [this](int r, int c, const QString& before, QChar key) { return typedKey(s_, grid_, r, c, before, key); },
        // A key typed (Backspace too) lights Apply while the editor is open;
        // only a changed value that is accepted makes the form changed.
        [this] { lightApply(); },
        [this] { moveToNextCell(); });
    delegate->setBackspace([this] { lightApply(); });
    delegate->setClosed([this] { showChangeState(); });
    view_->setItemDelegate(delegate);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);  // never more than one cell
    layout->addWidget(view_);
    setFocusView(view_);
    view_->installEventFilter(this);
    view_->viewport()->installEventFilter(this);
    connect(view_->selectionModel(), &QItemSelectionModel::currentColumnChanged, this,
            [this] { showFieldDescription(); });
    // A row the user leaves must agree with itself; when it does not, its
    // warning shows and the row stays current. The next move passes.
    connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now, const QModelIndex& before) {
                if (movingBack_ || !before.isValid() || !now.isValid() || before.row() >= grid_.rowCount()) return;
                if (std::exchange(passNextRowChange_, false)) return;
                bool agrees = true;
                core::handled(s_.log, tag_ + QStringLiteral(" - DataTable1_ValidateRow"),
                              [&] { agrees = checkValidRowEntry(s_, grid_, tag_, before.row()); });
                if (agrees) return;
                passNextRowChange_ = true;
                QTimer::singleShot(0, this, [this, before] {
                    if (before.row() >= grid_.rowCount()) return;
                    movingBack_ = true;
                    view_->setCurrentIndex(model_->index(before.row(), before.column()));
                    movingBack_ = false;
                });
            });

    s_.openForms.add(this);
    core::handled(s_.log, tag_ + QStringLiteral(" - Form_Load"), [&] {
        i18n::applyCaptions(QStringLiteral("frmTemplateA"), this, s_.lang);
    });
    buttons_[Cancel]->setText(s_.lang.textOr(2595, QString()));
    buttons_[Cancel]->setToolTip(s_.lang.textOr(2596, QString()));
    // Without a working copy (no site open) the form shows an empty grid.
    if (s.siteDB) {
        bool read = false;
        const bool loaded = core::handled(s_.log, tag_ + QStringLiteral(" - LoadFormTempA"), [&] {
            rs_ = std::make_unique<Recordset>(*s.siteDB, templateASource(s, tag_, context.sql));
            if (!(read = readFromKelb())) return;
            reload();
            setWindowTitle(templateACaption(s, context.caption, rs_->recordCount()));
        });
        if (!loaded || !read) {
            // The load stops with an empty grid that has nothing to save.
            rs_.reset();
            for (Button b : {Apply, Paste, PasteAll}) buttons_[b]->setEnabled(false);
            markLoadFailed(*this);
        }
    }
    const bool jackForm = rs_ && rs_->fieldCount() > 0 && rs_->fieldName(0).contains(QLatin1String("EXTJCK"));
    for (int i : {3, 4, 5}) buttons_[i]->setVisible(jackForm);
    if (isStatusForm(tag_)) {
        buttons_[OK]->hide();
        buttons_[Apply]->hide();
        buttons_[Cancel]->setText(s.text(2593));
        buttons_[Cancel]->setToolTip(s.text(2594));
    } else if (rs_) {
        colourButtons();
    }
    updateSpecialCaption(s_, *this);
}

bool TemplateAWindow::readFromKelb() {
    if (!s_.onLine || !s_.interactiveMode || preloading_ || !s_.transferRunner) return true;
    const bool read = s_.transferRunner->run(core::TransferOpCode::OpReadForm, rs_.get());
    // A lost link has been reported by the link; its handling closes the forms.
    if (!s_.onLine) return false;
    if (!read) {
        s_.prompts.message(core::Msg(s_.lang).warning().text(3988).title(2516).build());
        return false;
    }
    rs_->requery();  // the rows as the read left them in the table
    return true;
}

// OK, Apply and Cancel show the mode: their colour is the session's button
// colour when the form opened.
void TemplateAWindow::colourButtons() {
    const std::optional<QColor> colour = buttonBackColour(s_.buttonBackColor);
    for (Button b : {OK, Apply, Cancel}) {
        QPalette p = buttons_[b]->palette();
        p.setColor(QPalette::Button, colour.value_or(QApplication::palette(buttons_[b]).color(QPalette::Button)));
        buttons_[b]->setPalette(p);
    }
}

TemplateAWindow::~TemplateAWindow() {
    s_.openForms.remove(this);
    // A window deleted while shown: the view lets go of the grid before the
    // grid is gone. The window stops watching the view and its viewport
    // first: the filter must not see the events of a view being destroyed.
    view_->viewport()->removeEventFilter(this);
    view_->removeEventFilter(this);
    delete view_;
}

void TemplateAWindow::showNumbersAnew() {
    if (!rs_ || !extnDataExist_) return;
    if (forms::showNumbersAnew(s_, grid_)) model_->redraw();
}

void TemplateAWindow::markGridChanged() {
    markChanged();
    model_->reload();
}

bool TemplateAWindow::readAgain() {
    if (!rs_ || !s_.onLine || !s_.interactiveMode || !s_.transferRunner) return false;
    const bool read = s_.transferRunner->run(core::TransferOpCode::OpReadForm, rs_.get());
    if (!s_.onLine) return false;  // the link's loss has been reported
    if (!read) {
        s_.prompts.message(core::Msg(s_.lang).warning().text(3931).title(2516).build());
        return false;
    }
    rs_->requery();
    reload();
    return true;
}

void TemplateAWindow::showNumbersUnderNewDigits() {
    if (!rs_ || !extnDataExist_) return;
    if (forms::showNumbersUnderNewDigits(s_, grid_)) model_->redraw();
}

void TemplateAWindow::showColumnAsStored(const QString& table, const QString& field) {
    const int c = grid_.columnOf(field);
    if (!rs_ || c < 0 || rs_->table().compare(table, Qt::CaseInsensitive) != 0) return;
    showAsStored(c, false);
}

void TemplateAWindow::showAsStored(int column, bool keepEdits) {
    if (!rs_) return;
    core::handled(s_.log, tag_ + QStringLiteral(" - LoadFormTempA"), [&] {
        rs_->requery();
        TemplateGrid fresh;
        loadFormTempA(s_, *rs_, fresh, tag_);
        QHash<QString, int> rowOfKey;
        for (int r = 0; r < fresh.rowCount(); ++r) rowOfKey.insert(fresh.rowKeys.at(r).toString(), r);
        const int first = column < 0 ? 1 : column, last = column < 0 ? grid_.columnCount() - 1 : column;
        for (int r = 0; r < grid_.rowCount(); ++r) {
            const int f = rowOfKey.value(grid_.rowKeys.at(r).toString(), -1);
            if (f < 0) continue;
            for (int c = first; c <= last && c < fresh.columnCount(); ++c) {
                if (keepEdits && grid_.isChanged(r, c)) continue;
                grid_.cells.rows[r][c] = fresh.text(f, c);
                grid_.loaded[r][c] = fresh.text(f, c);
                grid_.stored[r][c] = fresh.stored.at(f).at(c);
            }
        }
    });
    model_->redraw();
}

void TemplateAWindow::reload() {
    if (!rs_) return;  // no site, or a load that stopped
    model_->reload();  // the view lets go of the old grid before it is rebuilt
    const LoadOutcome out = loadFormTempA(s_, *rs_, grid_, tag_);
    extnDataExist_ = out.extnDataExist;
    setUnchanged();  // what the site holds is where the form starts
    model_->reload();
    fitColumns();
    buttons_[Paste]->setEnabled(false);
    buttons_[PasteAll]->setEnabled(false);
    copiedRow_ = -1;  // a Copy of an earlier grid names no row of this one
    grid_.highlightedRow = -1;
    // The time zones start on their first time column.
    const int first = rs_->table().contains(QLatin1String("ARSTime"), Qt::CaseInsensitive) ? 2 : 1;
    if (grid_.rowCount() > 0 && grid_.columnCount() > first) view_->setCurrentIndex(model_->index(0, first));
    showFieldDescription();
}

bool TemplateAWindow::edit(int row, int column, const QString& text) {
    if (row < 0 || row >= grid_.rowCount() || column < 0 || column >= grid_.columnCount()) return false;
    if (!grid_.isEditable(row, column) || isLockedCell(s_, grid_, row, column, tag_)) {
        tellReadOnly(s_, grid_, row, column);
        return false;
    }
    const QString before = grid_.text(row, column);
    if (!editCell(s_, grid_, row, column, text, tag_)) return false;
    if (grid_.text(row, column) != before) {
        markChanged();
        // An accepted own number is in the maps already: the other open forms,
        // and the destinations of this one, show it at once.
        if (grid_.cells.columns.at(column).changeMark == 1) {
            showNumbersInOthers();
            if (forms::showNumbersAnew(s_, grid_)) model_->redraw();
        }
        // The other ISDN card's open form shows the shared port's setting,
        // as a change of its own: its OK stores what it shows.
        for (core::NumberShowingForm* f : s_.openForms.all())
            if (auto* other = dynamic_cast<TemplateAWindow*>(f); other && other != this && isdnPartners(tag_, other->tag_))
                core::handled(s_.log, tag_ + QStringLiteral(" - UpdateCommonISDNGrid"), [&] {
                    if (!copyToPartnerIsdnGrid(s_, grid_, row, column, other->grid_)) return;
                    other->model_->redraw();
                    other->markChanged();
                });
    }
    return true;
}

void TemplateAWindow::showNumbersInOthers() {
    const QList<core::NumberShowingForm*> others = s_.openForms.all();
    for (core::NumberShowingForm* f : others)
        if (f != this) f->showNumbersAnew();
}

// The rows go into the working copy (a refused row stays current, said).
// The numbers the save changed show in the other open forms at once, and
// the extension grids show which jacks the voice-mail ports use now.
bool TemplateAWindow::storeData() {
    if (!rs_) return false;  // no site, or a load that stopped
    if (!saveTemplateRows(s_, grid_, rs_->table(), tag_)) {
        model_->reload();
        view_->setCurrentIndex(model_->index(grid_.cells.currentRow, grid_.cells.currentColumn));
        return false;
    }
    model_->reload();
    if (grid_.newLeadingDigits) {
        for (core::NumberShowingForm* f : s_.openForms.all()) {
            if (f == this) continue;
            f->showNumbersUnderNewDigits();
        }
        adoptLeadingDigits(s_, grid_);
    } else {
        showNumbersInOthers();
    }
    // The other ISDN card's open form shows the shared ports' settings this
    // save copied into its table, where it holds no edit of its own.
    for (core::NumberShowingForm* f : s_.openForms.all())
        if (auto* other = dynamic_cast<TemplateAWindow*>(f); other && other != this && isdnPartners(tag_, other->tag_))
            other->showAsStored(-1, true);
    for (core::NumberShowingForm* f : s_.openForms.all())
        if (auto* other = dynamic_cast<TemplateAWindow*>(f);
            other && other != this && showVoiceMailJacks(s_, other->grid_, grid_.jackUses))
            other->model_->redraw();
    jackUsesToSend_ = jackUsesToSend_ || !grid_.jackUses.isEmpty();
    return true;
}

// The jack uses go to the PBX on line in Interactive mode only, after the
// form's own records, without a message of their own; until their write
// completes every save sends them again.
QList<ProgrammingWindow::Written> TemplateAWindow::writtenRecords() {
    QList<Written> out{{rs_.get(), true}};
    if (jackUsesToSend_ && s_.onLine && s_.interactiveMode) {
        jackUses_ = std::make_unique<Recordset>(
            *s_.siteDB, QStringLiteral("SELECT EXTJCK_PKF, EXTXDP FROM Extensions ORDER BY EXTJCK_PKF"));
        out.append({jackUses_.get(), false});
    }
    return out;
}

// The PBX kept something other than what was sent (the jack use of
// voice-mail jacks), and the site took it: the form shows the site.
void TemplateAWindow::dataSaved() {
    jackUsesToSend_ = false;
    if (!std::exchange(s_.transfer.siteChangedByWrite, false) || !rs_) return;
    rs_->requery();
    reload();
}

void TemplateAWindow::ownButton(int index) {
    switch (index) {
    case Copy:
        copiedRow_ = view_->currentIndex().isValid() ? view_->currentIndex().row() : -1;
        if (copiedRow_ < 0) {
            s_.prompts.message(core::Msg(s_.lang).warning().text(2375).title(2376).build());
            break;
        }
        grid_.highlightedRow = copiedRow_;
        model_->redraw();
        buttons_[Paste]->setEnabled(true);
        buttons_[PasteAll]->setEnabled(true);
        break;
    case Paste:
    case PasteAll: {
        const int to = index == Paste ? view_->currentIndex().row() : -1;
        if (copiedRow_ < 0 || (index == Paste && to < 0)) break;
        if (pasteRow(s_, grid_, copiedRow_, to, firstPasteColumn(grid_), tag_) > 0) markChanged();
        if (index == PasteAll) {
            buttons_[Paste]->setEnabled(false);
            buttons_[PasteAll]->setEnabled(false);
        }
        model_->reload();
        break;
    }
    default:
        break;
    }
}

QHash<int, int> TemplateAWindow::functionKeys() const {
    return {{Qt::Key_F5, OK},   {Qt::Key_F6, Apply},  {Qt::Key_F7, Cancel},
            {Qt::Key_F9, Copy}, {Qt::Key_F11, Paste}, {Qt::Key_F12, PasteAll}};
}

// Each column is as wide as its field asks, and wider where its heading
// or its texts need it in the current font; a group heading widens the
// last column under it when its columns are too narrow for it.
void TemplateAWindow::fitColumns() {
    auto* header = static_cast<GroupHeader*>(view_->horizontalHeader());
    const QFontMetrics cells(view_->font());
    for (int c = 0; c < grid_.columnCount(); ++c) {
        const ColumnLook& look = grid_.looks.at(c);
        view_->setColumnHidden(c, look.hidden);
        int width = qMax(look.width / TwipsPerPixel, header->sectionSizeHint(c));
        if (look.style == 2)
            for (const QString& text : look.listTexts) width = qMax(width, cells.horizontalAdvance(text) + 34);
        else if (look.style != 1)
            for (int r = 0; r < grid_.rowCount(); ++r) width = qMax(width, cells.horizontalAdvance(grid_.text(r, c)) + 12);
        view_->setColumnWidth(c, width);
    }
    for (int c = 0; c < grid_.columnCount();) {
        const QString& group = grid_.looks.at(c).group;
        int last = c, span = 0;
        while (last < grid_.columnCount() && grid_.looks.at(last).group == group) {
            if (!view_->isColumnHidden(last)) span += view_->columnWidth(last);
            ++last;
        }
        const int need = group.isEmpty() ? 0 : header->groupTextWidth(group);
        for (int l = last - 1; need > span && l >= c; --l)
            if (!view_->isColumnHidden(l)) {
                view_->setColumnWidth(l, view_->columnWidth(l) + need - span);
                break;
            }
        c = last;
    }
}

QSize TemplateAWindow::sizeForData(const QSize& available) const {
    int gridWidth = 2 * view_->frameWidth();
    for (int c = 0; c < grid_.columnCount(); ++c)
        if (!view_->isColumnHidden(c)) gridWidth += view_->columnWidth(c);
    const int rowHeight = view_->verticalHeader()->defaultSectionSize();
    const int gridHeight = 2 * view_->frameWidth() + view_->horizontalHeader()->sizeHint().height() +
                           grid_.rowCount() * rowHeight;
    int buttonsWidth = 0, buttonsHeight = 0;
    for (QPushButton* b : buttons_)
        if (!b->isHidden()) {
            buttonsWidth += b->sizeHint().width() + layout()->spacing();
            buttonsHeight = qMax(buttonsHeight, b->sizeHint().height());
        }
    const QMargins m = layout()->contentsMargins();
    const int chromeWidth = m.left() + m.right();
    const int chromeHeight = m.top() + m.bottom() + buttonsHeight + fieldDesc_->sizeHint().height() + 2 * layout()->spacing();
    const int scroll = view_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // At least 4500 x 2000 twips of grid; no more than the space there is,
    // with room for the scroll bar of what does not fit.
    int width = qMax(gridWidth, 4500 / TwipsPerPixel);
    int height = qMax(gridHeight, 2000 / TwipsPerPixel);
    const bool tooHigh = height + chromeHeight > available.height();
    if (tooHigh) width += scroll;
    width = qMax(width + chromeWidth, buttonsWidth + chromeWidth);
    height += chromeHeight;
    if (width > available.width()) {
        width = available.width();
        height += scroll;
    }
    return {width, qMin(height, available.height())};
}

void TemplateAWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (sized_) return;
    sized_ = true;
    // The form opens as large as its data needs, within the main window's
    // client area (or the screen), with its first column in view.
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    QSize room = screen() ? screen()->availableGeometry().size() * 9 / 10 : QSize(1024, 700);
    QSize chrome(0, 0);
    if (frame && frame->mdiArea()) {
        chrome = frame->size() - size();
        room = frame->mdiArea()->viewport()->size() - chrome;
    }
    const QSize wanted = sizeForData(room);
    if (frame)
        frame->resize(wanted + chrome);
    else
        resize(wanted);
    view_->horizontalScrollBar()->setValue(0);
    if (grid_.rowCount() > 0) view_->scrollTo(model_->index(0, 0));
}

// The label above the grid names the current column.
void TemplateAWindow::showFieldDescription() {
    const QModelIndex at = view_->currentIndex();
    if (!at.isValid() || at.column() >= grid_.columnCount()) return fieldDesc_->clear();
    const QString& n = grid_.cells.columns.at(at.column()).name;
    QString text;
    if (n == QLatin1String("TLNLOC_PKF") && tag_ == QLatin1String("T11Lines"))
        text = s_.text(s_.site.version >= 6 ? 2590 : 2589);
    else if (n == QLatin1String("TLNLOC_PKF") && tag_ == QLatin1String("T12Channel"))
        text = s_.text(2591);
    else if (n == QLatin1String("PRLNUM_PKF") && tag_ == QLatin1String("E1Card"))
        text = s_.text(2592);
    else
        core::handled(s_.log, tag_ + QStringLiteral(" - DataTable1_ColChange"), [&] { text = core::getColName(s_, n); });
    fieldDesc_->setText(text);
}

void TemplateAWindow::moveToNextCell() {
    const QModelIndex at = view_->currentIndex();
    if (!at.isValid()) return;
    for (int c = at.column() + 1; c < grid_.columnCount(); ++c)
        if (!view_->isColumnHidden(c)) return view_->setCurrentIndex(model_->index(at.row(), c));
    for (int c = 0; c < grid_.columnCount() && at.row() + 1 < grid_.rowCount(); ++c)
        if (!view_->isColumnHidden(c)) return view_->setCurrentIndex(model_->index(at.row() + 1, c));
}

bool TemplateAWindow::eventFilter(QObject* watched, QEvent* e) {
    QModelIndex at;
    if (watched == view_->viewport() && e->type() == QEvent::MouseButtonDblClick)
        at = view_->indexAt(static_cast<QMouseEvent*>(e)->position().toPoint());
    else if (watched == view_ && e->type() == QEvent::KeyPress) {  // the editor takes the keys while it is open
        const auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            moveToNextCell();
            return true;
        }
        const bool begins = k->key() == Qt::Key_F2 ||
                            (!k->text().isEmpty() && k->text().front().isPrint() && !(k->modifiers() & Qt::ControlModifier));
        if (begins) at = view_->currentIndex();
    }
    if (at.isValid() && !(model_->flags(at) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        tellReadOnly(s_, grid_, at.row(), at.column());
    return QWidget::eventFilter(watched, e);
}

void TemplateAWindow::changesDiscarded() {
    sysmodel::NumberPlan plan(s_);
    bool rebuilt = false;
    for (const cells::TableGrid::Column& col : grid_.cells.columns)
        if (col.changeMark == 1) {
            plan.initialisePhysical(col.name, false);
            plan.initialiseJacks(col.name, false);
            rebuilt = true;
        }
    // The other open forms show the stored numbers again.
    if (rebuilt) showNumbersInOthers();
}

QWidget* TemplateAForm::createWindow(QWidget* parent, const core::FormLoadContext& context) {
    return new TemplateAWindow(s_, context, parent);
}

}  // namespace wxa::forms
