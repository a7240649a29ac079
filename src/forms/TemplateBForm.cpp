/*
 * Shows one record as a three-column grid (title, value, and a hidden ordinal) and saves it back.
 * RecordModel reads the rows, texts and looks from the window's RecordFormGrid, and RecordDelegate
 * builds a list or line editor for each value cell, checking every key as it is typed. The
 * constructor opens the record source. On line in Interactive mode it first reads the form from
 * the PBX, then fills the grid with loadFormTempB. Edits pass through editRecordCell and saves
 * through saveTemplateB. A save that changes the PRI configuration or the charge decimals rewrites
 * the matching cells of the other open forms through the two free functions at the end, and it
 * updates their loaded values too, so the rewritten cells do not count as edits.
 */
#include "TemplateBForm.h"

#include "FormWindowClass.h"
#include "GridModel.h"
#include "TemplateAForm.h"
#include "cells/CharClasses.h"
#include "cells/DisplayConversion.h"
#include "core/ErrorLog.h"
#include "core/FieldWords.h"
#include "core/Messages.h"
#include "core/Session.h"
#include "i18n/Captions.h"
#include "platform/Recordset.h"
#include "sysmodel/NumberPlan.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace wxa::forms {

namespace {

// On these two tags no value cell is editable, OK and Apply are hidden, and the special button
// reads the status again.
bool isCardStatusForm(const QString& tag) {
    return tag == QLatin1String("T17CardStatus") || tag == QLatin1String("E1CardStatus");
}

// These tags get a 5850-twip value column and a 3100-twip caption column in the constructor.
bool isLongTextForm(const QString& tag) {
    return tag == QLatin1String("ExternalModem") || tag == QLatin1String("ChargeTitle");
}

}  // namespace

// The three columns of the one-record grid: title, value, ordinal (never shown).
class RecordModel final : public QAbstractTableModel {
public:
    // Parented to the form, so the model is deleted with it.
    RecordModel(TemplateBWindow& form, core::Session& s) : QAbstractTableModel(&form), form_(form), s_(s) {}

    // A flat table: a valid parent has no children, and there are as many rows as the grid holds.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : form_.grid().rowCount(); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }

    QVariant data(const QModelIndex& index, int role) const override {
        const RecordFormGrid& g = form_.grid();
        if (!index.isValid() || index.row() >= g.rowCount()) return {};
        const int r = index.row();
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            switch (index.column()) {
            case 0: return g.cells.rows.at(r).key;
            case 1: return g.text(r);
            // The ordinal is the field's place in the recordset; showNumbersAnew reads the stored
            // value through it.
            default: return g.ordinals.at(r);
            }
        case Qt::BackgroundRole:
            return index.column() == 0 ? QApplication::palette().color(QPalette::Midlight) : QColor(Qt::white);
        case Qt::ForegroundRole:
            // A read-only value is drawn in the disabled text colour, so the user sees it before
            // trying an edit.
            if (index.column() == 1 && !editable(r)) return QApplication::palette().color(QPalette::Disabled, QPalette::Text);
            return {};
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        // The hidden third column has no title.
        if (section == 0) return s_.text(365);
        if (section == 1) return s_.text(2597);
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid()) return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // Only an editable value cell gets ItemIsEditable, so the view opens no editor on titles
        // or read-only rows.
        if (index.column() == 1 && editable(index.row())) f |= Qt::ItemIsEditable;
        return f;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::EditRole || index.column() != 1) return false;
        // A refused value changes no row, and an open editor keeps its text.
        const bool accepted = form_.edit(index.row(), value.toString());
        if (accepted) redraw();
        return accepted;
    }

    bool editable(int row) const {
        const RecordFormGrid& g = form_.grid();
        // Refused on the card status forms, on rows the grid marks read-only, and on PRCTEIFIX
        // while automatic TEI mode is chosen.
        if (isCardStatusForm(form_.tag()) || !g.isEditable(row)) return false;
        return !(g.field(row) == QLatin1String("PRCTEIFIX") && teiModeAutomatic(row));
    }

    // A model reset drops the view's editors and indexes and asks for the row count again.
    void reload() { beginResetModel(); endResetModel(); }
    void redraw() {
        // Nothing is sent on an empty grid, where index(-1, 2) would be invalid.
        if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, 2));
    }

private:
    bool teiModeAutomatic(int) const {
        const RecordFormGrid& g = form_.grid();
        // The PRCTEIMOD row's shown text is mapped back through that row's value list; a missing
        // row or a text not in the list gives false, and only the value 1 gives true.
        const int r = g.rowOf(QStringLiteral("PRCTEIMOD"));
        if (r < 0) return false;
        const auto v = s_.valueLists.list(g.looks.at(r).listItem).valueOfText(g.text(r));
        return v && *v == 1;
    }

    TemplateBWindow& form_;
    core::Session& s_;
};

namespace {

// A list row edits with its list, any other row with a line as long as its field allows.
class RecordDelegate final : public QStyledItemDelegate {
public:
    RecordDelegate(TemplateBWindow& form, QObject* parent) : QStyledItemDelegate(parent), form_(form) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const RecordFormGrid& g = form_.grid();
        const RecordRowLook& look = g.looks.at(index.row());
        // A style-2 row edits through a combo box of its list texts.
        if (look.style == 2) {
            auto* box = new QComboBox(parent);
            box->addItems(look.listTexts);
            return box;
        }
        auto* line = new QLineEdit(parent);
        // A longer text (pasted) is refused with a message, not cut.
        if (const int limit = typingLimit(index.row()); limit > 0) line->setMaxLength(limit + 1);
        // The "row" property marks a line editor as this delegate's, so eventFilter knows which
        // row's rules to apply.
        line->setProperty("row", index.row());
        return line;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        const QString t = index.data(Qt::EditRole).toString();
        if (auto* box = qobject_cast<QComboBox*>(editor)) showInList(box, t);
        else if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setText(t);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        QString text;
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            text = box->currentText();
            // A list whose choice is unchanged writes nothing, so the form records no change.
            if (text == index.data(Qt::EditRole).toString()) return;
        } else if (auto* line = qobject_cast<QLineEdit*>(editor))
            text = line->text();
        else
            return;
        // A refused text goes to refuseEntry with the editor still open.
        if (!model->setData(index, text)) refuseEntry(editor);
    }

protected:
    // Each key is judged as it is typed: Enter stores the text and moves to
    // the next row; a key the field's character class refuses, or one more
    // than the field holds (a selection is typed over), is swallowed with a
    // beep.
    bool eventFilter(QObject* editor, QEvent* event) override {
        if (endEditOnFocusOut(this, editor, event)) return false;
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (!line || event->type() != QEvent::KeyPress || !line->property("row").isValid())
            return QStyledItemDelegate::eventFilter(editor, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        // A text the check refuses keeps the editor, and the current row, where they are.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (!takeEditorText(this, line)) return true;
            emit closeEditor(line, QAbstractItemDelegate::NoHint);
            // The value cell of the next row becomes current; on the last row the current cell
            // stays put.
            form_.moveToNextRow();
            return true;
        }
        if (movesCurrentCell(*key)) {
            // The current cell moves only when the text was taken, so a refused text keeps the
            // user on the row.
            if (takeEditorText(this, line)) moveOn(this, line, *key);
            return true;
        }
        const QString typed = key->text();
        // Editing keys, text of more than one character and Ctrl shortcuts go to the base filter
        // unchecked.
        if (typed.size() != 1 || !typed.front().isPrint() || (key->modifiers() & Qt::ControlModifier))
            return QStyledItemDelegate::eventFilter(editor, event);
        const int row = line->property("row").toInt();
        const RecordRowLook& look = form_.grid().looks.at(row);
        char16_t code = typed.front().unicode();
        const int limit = typingLimit(row);
        // The length is counted without the selection, which the key replaces. Example: with a
        // limit of 3, "12" takes a third key, but "123" takes none unless part of it is selected.
        if (limit == 0 || textBeforeKey(*line).size() >= limit ||
            !cells::charClassesOf(form_.session()).validKeyAscii(code, look.keyType)) {
            form_.session().prompts.beep();
            return true;
        }
        // Apply lights up before the key reaches the editor, although the grid is unchanged until
        // the text is stored.
        form_.lightApply();  // lit while the editor is open
        // When the class check handed back a different character, that character is inserted in
        // place of the typed one, and the key itself is swallowed.
        if (QChar(code) == typed.front()) return QStyledItemDelegate::eventFilter(editor, event);
        line->insert(QString(QChar(code)));
        return true;
    }

public:
    // An editor that closes leaves Apply as the form's changes are.
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
        QStyledItemDelegate::destroyEditor(editor, index);
        // Apply, lit by typing, goes dark again if closing the editor left no change.
        form_.showChangeState();
    }

private:
    int typingLimit(int row) const {
        const RecordFormGrid& g = form_.grid();
        // The larger of the row's field length and the grid-wide value length.
        return std::max(g.looks.at(row).fieldLen, g.valueLength);
    }

    TemplateBWindow& form_;
};

}  // namespace

// The order matters: the widgets, model and delegate exist before the load so reload can reset
// them. The form joins the open forms first, then the record is opened and read. Column widths,
// button looks and size follow. loadingForm_ stays true until the end, so resizeEvent leaves the
// widths alone until then.
TemplateBWindow::TemplateBWindow(core::Session& s, const core::FormLoadContext& context, QWidget* parent)
    : ProgrammingWindow(s, context, parent) {
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    special_ = new QPushButton(this);
    special_->setObjectName(QStringLiteral("cmdSpecial(0)"));
    // 1050 twips is 70 px, so the special button is 110 px wide.
    special_->setFixedWidth(1050 / TwipsPerPixel + 40);
    special_->hide();
    connect(special_, &QPushButton::clicked, this, &TemplateBWindow::clickSpecial);
    row->addWidget(special_);
    row->addStretch();
    // Three command buttons, indexed below by OK, Apply and Cancel.
    createButtons(3);
    for (QPushButton* b : buttons_) row->addWidget(b);
    layout->addLayout(row);
    view_ = new QTableView(this);
    view_->setObjectName(QStringLiteral("DataTable1"));
    view_->verticalHeader()->hide();
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Any trigger opens an editor, but only on cells that the model flags as editable.
    view_->setEditTriggers(QAbstractItemView::AllEditTriggers);
    model_ = new RecordModel(*this, s_);
    view_->setModel(model_);
    view_->setItemDelegate(new RecordDelegate(*this, view_));
    view_->setColumnHidden(2, true);
    view_->horizontalHeader()->setStretchLastSection(true);  // the value column takes what the form has to spare
    layout->addWidget(view_);
    setFocusView(view_);

    // Joined before the load so that other forms' saves reach it; the destructor removes it.
    s_.openForms.add(this);
    // The captions table names OK and Apply; the third button is the form's
    // own: Cancel, or Close on the card status forms.
    core::handled(s_.log, tag_ + QStringLiteral(" - Form_Load"), [&] {
        i18n::applyCaptions(QStringLiteral("frmTemplateB"), this, s_.lang);
    });
    // A missing caption text leaves the button's text empty instead of showing a placeholder.
    buttons_[Cancel]->setText(s_.lang.textOr(2595, QString()));
    buttons_[Cancel]->setToolTip(s_.lang.textOr(2596, QString()));
    // Without a site database there is no recordset: the grid stays empty and Apply is disabled
    // below.
    if (s.siteDB) {
        bool read = false;
        const bool opened = core::handled(s_.log, tag_ + QStringLiteral(" - Form_Load"), [&] {
            // The one record is shown as the record source gives it: no filter is added.
            rs_ = std::make_unique<Recordset>(*s.siteDB, context.sql);
            read = readFromKelb();
        });
        // opened is false when the handled block failed. Any failure drops the recordset, so
        // storeData refuses to save a partial record.
        if (!opened || !read || !reload()) {
            rs_.reset();  // the load stopped: an empty grid with nothing to save
            markLoadFailed(*this);
        }
    }
    // Other forms keep the default width of column1Width_; the caption then takes what remains of
    // 8970 twips.
    if (isLongTextForm(tag_)) column1Width_ = 5850;
    fitColumns(isLongTextForm(tag_) ? 3100 : 8970 - column1Width_, column1Width_);
    if (isCardStatusForm(tag_)) {
        special_->setText(s.text(2600));
        special_->show();
        buttons_[OK]->hide();
        buttons_[Apply]->hide();
        buttons_[Cancel]->setText(s.text(2593));
        buttons_[Cancel]->setToolTip(s.text(2594));
    } else if (rs_) {
        const std::optional<QColor> colour = buttonBackColour(s_.buttonBackColor);
        for (QPushButton* b : buttons_) {
            QPalette p = b->palette();
            p.setColor(QPalette::Button, colour.value_or(QApplication::palette(b).color(QPalette::Button)));
            b->setPalette(p);
        }
    }
    if (!rs_) buttons_[Apply]->setEnabled(false);
    sizeToRows();
    loadingForm_ = false;
    // The first row's value cell is current, so typing starts there.
    if (grid_.rowCount() > 0) view_->setCurrentIndex(model_->index(0, 1));
}

TemplateBWindow::~TemplateBWindow() {
    // Leaving the open forms first means the refresh functions never reach a window being
    // destroyed.
    s_.openForms.remove(this);
    delete view_;
}

bool TemplateBWindow::readFromKelb() {
    // Off line, outside Interactive mode or without a transfer runner nothing is read, and the
    // recordset as opened is used.
    if (!s_.onLine || !s_.interactiveMode || !s_.transferRunner) return true;
    const bool read = s_.transferRunner->run(core::TransferOpCode::OpReadForm, rs_.get());
    if (!s_.onLine) return false;  // the link's loss has been reported; its handling closes the forms
    if (!read) {
        s_.prompts.message(core::Msg(s_.lang).warning().text(3988).title(2516).build());
        return false;
    }
    // Requeried so the recordset shows what the read wrote into the table.
    rs_->requery();
    return true;
}

// The columns get their widths (twips), or more where a title, a value or
// a list entry would not fit.
void TemplateBWindow::fitColumns(int caption, int value) {
    // Twips become pixels at 15 per pixel. Texts get 12 px of room and list entries 32 px.
    // Example: 3100 twips is 206 px, unless a title is wider.
    const QFontMetrics fm(view_->font());
    int captionWidth = caption / TwipsPerPixel, valueWidth = value / TwipsPerPixel;
    for (int r = 0; r < grid_.rowCount(); ++r) {
        captionWidth = std::max(captionWidth, fm.horizontalAdvance(grid_.cells.rows.at(r).key) + 12);
        valueWidth = std::max(valueWidth, fm.horizontalAdvance(grid_.text(r)) + 12);
        for (const QString& t : grid_.looks.at(r).listTexts) valueWidth = std::max(valueWidth, fm.horizontalAdvance(t) + 32);
    }
    view_->setColumnWidth(0, captionWidth);
    view_->setColumnWidth(1, valueWidth);
}

// The grid is as high as its rows, within the 7300 twips of the form's
// largest height, and at least 2500 twips.
void TemplateBWindow::sizeToRows() {
    // Example with a 30 px default row: each row is 450 twips. Ten rows give a grid of 5100 twips
    // and a form of 6410 twips; twenty rows pass 7300, and the form is capped there.
    const int top = 660, rowHeight = view_->verticalHeader()->defaultSectionSize() * TwipsPerPixel;
    int gridHeight = rowHeight * grid_.rowCount() + 600;
    int formHeight;
    if (top + gridHeight + 450 > 7300) {
        formHeight = 7300;
    } else {
        gridHeight = std::max(gridHeight, 2500);
        formHeight = top + gridHeight + 650;
    }
    const QMargins m = layout()->contentsMargins();
    const int columns = view_->columnWidth(0) + view_->columnWidth(1) + 2 * view_->frameWidth() + m.left() + m.right() +
                        view_->verticalScrollBar()->sizeHint().width();
    // The width is never less than 9435 twips (629 px), nor less than both columns, margins, frame
    // and a vertical scroll bar.
    designedSize_ = QSize(std::max(9435 / TwipsPerPixel, columns), formHeight / TwipsPerPixel);
    resize(designedSize_);
}

void TemplateBWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (loadingForm_) return;
    // 330 twips are kept free. Below 8970 twips the designed widths stay. Example: a 700 px
    // viewport gives 10170 twips, split 3537 to the caption and 6632 to the value when
    // column1Width_ is 5850.
    const int w = view_->viewport()->width() * TwipsPerPixel - 330;
    if (w < 8970) return;
    fitColumns(int(w * (1.0 - column1Width_ / 8970.0)), int(w * (column1Width_ / 8970.0)));
    // A value column widened for its texts takes its room from the caption column.
    const int spare = view_->viewport()->width() - view_->columnWidth(0) - view_->columnWidth(1);
    // The caption column never drops below 40 px.
    if (spare < 0) view_->setColumnWidth(0, std::max(view_->columnWidth(0) + spare, 40));
}

bool TemplateBWindow::reload() {
    // With no recordset there is nothing to load, and that counts as success.
    if (!rs_) return true;
    // The model is reset before and after the load, so the view never reads rows of a half-built
    // grid.
    model_->reload();
    const bool loaded = core::handled(s_.log, tag_ + QStringLiteral(" - Form_Load"), [&] {
        const RecordLoadOutcome out = loadFormTempB(s_, *rs_, grid_, tag_);
        extnDataExist_ = out.extnDataExist;
    });
    model_->reload();
    showChangeState();
    return loaded;
}

void TemplateBWindow::redraw() { model_->redraw(); }

void TemplateBWindow::moveToNextRow() {
    const QModelIndex at = view_->currentIndex();
    if (at.isValid() && at.row() + 1 < grid_.rowCount()) view_->setCurrentIndex(model_->index(at.row() + 1, 1));
}

void TemplateBWindow::showNumbersAnew() {
    // Only forms whose load found extension data show numbers.
    if (!rs_ || !extnDataExist_) return;
    // A number row the user has not edited shows its stored number as the
    // numbering maps give it now; an edited one keeps what was typed.
    core::handled(s_.log, tag_ + QStringLiteral(" - LoadForm"), [&] {
        if (rs_->recordCount() == 0) return;
        // The record's values are read from the first record.
        rs_->moveFirst();
        sysmodel::NumberPlan plan(s_);
        for (int r = 0; r < grid_.rowCount(); ++r) {
            const int keyType = grid_.looks.at(r).keyType;
            // Only unedited rows of key types 11 and 12 that are not lists are rewritten; 11 goes
            // through flexRawToExtn, 12 through getExistingExtnNum.
            if ((keyType != 11 && keyType != 12) || grid_.looks.at(r).style == 2 || grid_.text(r) != grid_.loaded.value(r))
                continue;
            const QString v = rs_->value(grid_.ordinals.at(r)).toString();
            const QString shown = v.isEmpty() ? QString()
                                  : keyType == 11 ? s_.sysModel.maps.flexRawToExtn(v)
                                                  : plan.getExistingExtnNum(v);
            grid_.cells.rows[r].value = shown;
            // The loaded value follows the cell, so the rewrite is not counted as an edit.
            grid_.loaded[r] = shown;
        }
    });
    model_->redraw();
}

void TemplateBWindow::showNumbersUnderNewDigits() {
    if (!rs_ || !extnDataExist_) return;
    // The texts from before the update tell which rows the user had left unedited.
    const QStringList before = [&] {
        QStringList t;
        for (int r = 0; r < grid_.rowCount(); ++r) t << grid_.text(r);
        return t;
    }();
    cells::updateGridDisplayRows(s_, grid_.cells);
    for (int r = 0; r < grid_.rowCount(); ++r)  // a row the user has not edited is as loaded
        if (grid_.loaded.value(r) == before.at(r)) grid_.loaded[r] = grid_.text(r);
    model_->redraw();
}

void TemplateBWindow::showColumnAsStored(const QString& table, const QString& field) {
    const int r = grid_.rowOf(field);
    // Only when this form's recordset is on the named table (compared case-insensitively) and
    // shows that field.
    if (!rs_ || r < 0 || rs_->table().compare(table, Qt::CaseInsensitive) != 0) return;
    core::handled(s_.log, tag_ + QStringLiteral(" - LoadForm"), [&] {
        rs_->requery();
        // A fresh grid is loaded so that only this one row is replaced; edits in the other rows
        // stay.
        RecordFormGrid fresh;
        loadFormTempB(s_, *rs_, fresh, tag_);
        const int f = fresh.rowOf(field);
        if (f < 0) return;
        grid_.cells.rows[r].value = fresh.text(f);
        grid_.loaded[r] = fresh.text(f);
    });
    model_->redraw();
}

bool TemplateBWindow::edit(int row, const QString& text) {
    const QString before = grid_.text(row);
    if (!editRecordCell(s_, grid_, row, text, tag_)) return false;
    // Retyping the same text passes the check but counts as no change.
    if (grid_.text(row) != before) markChanged();
    return true;
}

bool TemplateBWindow::storeData() {
    if (!rs_) return false;  // no site, or a load that stopped
    // When the save succeeds, a changed PRI configuration redraws the line forms and a new
    // charge-decimals setting reshows the charges.
    const RecordSaveOutcome out = saveTemplateB(s_, *rs_, grid_, tag_);
    if (!out.stored) return false;
    if (out.priConfigChanged) showPriConfigInOpenForms(s_);
    if (out.chargeDecimalsChange != 0) showChargesAnewInOpenForms(s_);
    return true;
}

void TemplateBWindow::clickSpecial() {
    if (!isCardStatusForm(tag_) || !rs_ || !s_.interactiveMode || !s_.onLine) return;
    // A read that failed keeps the status shown before: the recordset then
    // holds nothing the PBX reported.
    if (readFromKelb()) reload();
}

void TemplateBWindow::changesDiscarded() {
    // Only for a recordset on a table whose name contains "Sys" and that has a SYSMNGR field.
    if (rs_ && rs_->fieldCount() > 0 && rs_->table().contains(QLatin1String("Sys")) &&
        rs_->fieldIndex(QStringLiteral("SYSMNGR")) >= 0)
        sysmodel::NumberPlan(s_).initialiseJacks(QStringLiteral("SYSMNGR"), false);
}

QWidget* TemplateBForm::createWindow(QWidget* parent, const core::FormLoadContext& context) {
    return new TemplateBWindow(s_, context, parent);
}

namespace {

QString tagOf(core::NumberShowingForm* f) {
    auto* w = dynamic_cast<QWidget*>(f);
    // A form that is not a widget has no tag and so matches no list below.
    return w ? w->property("Tag").toString() : QString();
}

void redrawTemplateA(TemplateAWindow& w) {
    // Redrawn only when the view's model is a GridModel.
    if (auto* m = dynamic_cast<GridModel*>(w.view()->model())) m->redraw();
}

}  // namespace

void showPriConfigInOpenForms(core::Session& s) {
    static const QStringList tags{QStringLiteral("COLines"), QStringLiteral("PRISettings"), QStringLiteral("T11Lines")};
    for (core::NumberShowingForm* f : s.openForms.all()) {
        // A custom view of a line form shows its lines too; its T1 lines by
        // their own keys, without the 24 of the T1 line form.
        const QString tag = tagOf(f);
        // A "C-" tag is a custom view, matched through the tag without its prefix.
        const bool custom = tag.startsWith(QLatin1String("C-"));
        const QString base = custom ? tag.mid(2) : tag;
        if (!tags.contains(base)) continue;
        const int lineOffset = custom && base == QLatin1String("T11Lines") ? 24 : 0;
        auto* w = dynamic_cast<TemplateAWindow*>(f);
        if (!w) continue;
        TemplateGrid& g = w->grid();
        int c = -1;
        // The first column named COLCON, PRLCON or TLNCON is used; a form without one is skipped.
        for (int i = 0; i < g.columnCount() && c < 0; ++i) {
            const QString& n = g.cells.columns.at(i).name;
            if (n == QLatin1String("COLCON") || n == QLatin1String("PRLCON") || n == QLatin1String("TLNCON")) c = i;
        }
        if (c < 0) continue;
        for (int r = 0; r < g.rowCount(); ++r) {
            // The line number comes from the key in column 0; the cell gets "1" when that line is
            // in the current PRI configuration, and "0" otherwise.
            const QString v = lineInPriConfig(s, s.sysModel.priConfigNo, g.text(r, 0).toInt() + lineOffset)
                                  ? QStringLiteral("1")
                                  : QStringLiteral("0");
            // The table holds the same value already: the cell is no edit of the user's.
            g.cells.rows[r][c] = v;
            // Rows added since the load have no loaded entry and are left as they are.
            if (r < g.loaded.size()) g.loaded[r][c] = v;
        }
        redrawTemplateA(*w);
    }
}

void showChargesAnewInOpenForms(core::Session& s) {
    // Every open form that shows a charge of a line or of the PRI
    // configuration, custom views included, in its grid or its record.
    static const QStringList charges{QStringLiteral("COLCRA"), QStringLiteral("PRCCHG")};
    const int n = s.sysModel.chargeDecimals;
    for (core::NumberShowingForm* f : s.openForms.all()) {
        if (auto* w = dynamic_cast<TemplateAWindow*>(f)) {
            TemplateGrid& g = w->grid();
            for (const QString& charge : charges) {
                const int c = g.columnOf(charge);
                if (c < 0) continue;
                for (int r = 0; r < g.rowCount(); ++r) {
                    // Whether a cell was edited is taken before it is rewritten, because the
                    // rewrite changes its text.
                    const bool edited = g.isChanged(r, c);
                    // Every charge cell is shown again with the current number of decimals, edited
                    // ones included.
                    g.cells.rows[r][c] = reshowCharge(g.text(r, c), n);
                    if (!edited && r < g.loaded.size()) g.loaded[r][c] = g.cells.rows[r][c];
                }
            }
            redrawTemplateA(*w);
        } else if (auto* w = dynamic_cast<TemplateBWindow*>(f)) {
            RecordFormGrid& g = w->grid();
            for (const QString& charge : charges) {
                const int r = g.rowOf(charge);
                if (r < 0) continue;
                // The same rule applies to a one-record form: an unedited charge row moves its
                // loaded value with it.
                const bool edited = g.text(r) != g.loaded.value(r);
                g.cells.rows[r].value = reshowCharge(g.text(r), n);
                if (!edited) g.loaded[r] = g.cells.rows[r].value;
            }
            w->redraw();
        }
    }
}

}  // namespace wxa::forms
