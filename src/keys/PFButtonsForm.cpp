/*
 * Builds and drives the PF key window: a row list at the left, a key grid beside a speed-dial name
 * grid in one scroll area, and a side column holding the extension list and the one-touch box.
 * PFKeyTable turns mouse, keyboard and drop input into signals carrying 1-based key numbers, and
 * the window passes them to PFKeyEditor, which holds the keys and names of the row shown. showKeys
 * and showKey redraw the grids from the editor after each change. Name cells are edited through
 * NameDelegate and its NameEdit, which refuse characters outside the key text class and names
 * longer than the field. Accepted names reach the editor through itemChanged, which switchingRow_
 * mutes while showKeys refills the grid.
 */
#include "PFButtonsForm.h"
#include "forms/FormWindowClass.h"
#include "forms/GridModel.h"
#include "forms/TemplateGrid.h"

#include "FlexButtons.h"
#include "KeyFormSupport.h"
#include "KeyLabels.h"
#include "cells/CharClasses.h"
#include "core/ErrorLog.h"
#include "core/Session.h"
#include "i18n/Captions.h"
#include "platform/Recordset.h"

#include <QDragEnterEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace wxa::keys {

namespace {
// Background of the label column, set in showKeys so the labels stand apart from the white value
// cells that showKey writes.
const QColor Light3D(227, 227, 227);

// The editor of a speed-dial name: name characters only, and no more than
// the name holds (a selection is typed over); a refused key beeps. Every
// accepted character counts as a change of the form.
class NameEdit final : public QLineEdit {
public:
    // A limit of zero or less means no length check at all, here and in keyPressEvent. Otherwise,
    // with a limit of 10 the line edit takes 11 characters, so the overlong text reaches
    // setModelData.
    NameEdit(core::Session& s, int limit, std::function<void()> onTyped, QWidget* parent)
        : QLineEdit(parent), s_(s), limit_(limit), onTyped_(std::move(onTyped)) {
        // A longer text (pasted) is refused with a message when it is stored, not cut here.
        if (limit > 0) setMaxLength(limit + 1);
    }

protected:
    // Only a single printable character is checked: code 32 and up, except 127. Backspace, Delete,
    // navigation and multi-character text go straight to QLineEdit without calling onTyped_, so
    // they do not count as typing here.
    void keyPressEvent(QKeyEvent* e) override {
        const QString t = e->text();
        if (t.size() == 1 && t.front().unicode() >= 32 && t.front().unicode() != 127) {
            char16_t c = t.front().unicode();
            // Refused when the character class rejects it, or when the text before the key already
            // holds limit_ characters. With a limit of 10 and 10 characters there, the 11th key
            // beeps.
            if (!cells::charClassesOf(s_).validKeyAscii(c, cells::KeyText) ||
                (limit_ > 0 && forms::textBeforeKey(*this).size() >= limit_)) {
                s_.prompts.beep();
                return;
            }
            // Called before the character is inserted, so the form counts as changed even when the
            // insert below replaces the typed character.
            onTyped_();
            // The check may hand back a different character in c; if it does, that character is
            // inserted in place of the typed one and the default handling is skipped.
            if (c != t.front().unicode()) {
                insert(QString(QChar(c)));
                return;
            }
        }
        QLineEdit::keyPressEvent(e);
    }

private:
    core::Session& s_;
    int limit_;
    std::function<void()> onTyped_;
};

// The name cells' editor; an edited name that holds characters outside the
// name class is told and not taken.
class NameDelegate final : public QStyledItemDelegate {
public:
    NameDelegate(core::Session& s, QString field, int maxLength, std::function<void()> onTyped, QObject* parent)
        : QStyledItemDelegate(parent), s_(s), field_(std::move(field)), maxLength_(maxLength), onTyped_(std::move(onTyped)) {}

    // Every editor gets the same length and callback, and it has no frame so it fills the cell.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* e = new NameEdit(s_, maxLength_, onTyped_, parent);
        e->setObjectName(QStringLiteral("NameEdit"));
        e->setFrame(false);
        return e;
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        QString text = static_cast<QLineEdit*>(editor)->text();
        // With maxLength_ 10, an 11-character paste is refused here with a message. The editor
        // stays open holding the text.
        if (maxLength_ > 0 && text.size() > maxLength_) {  // refused and said, never cut
            forms::tellTooLong(s_, field_, QString(), maxLength_);
            forms::refuseEntry(editor);
            return;
        }
        // Only the text as it stands after filterCellText is stored. A refusal beeps and keeps the
        // editor open.
        if (!cells::filterCellText(s_, text, cells::KeyText, false)) {
            s_.prompts.beep();
            forms::refuseEntry(editor);
            return;
        }
        // setData raises itemChanged, which the window forwards to editor_.setName unless a row is
        // being switched.
        model->setData(index, text);
    }

protected:
    // Enter takes the name and moves on to the next one, as Tab does.
    bool eventFilter(QObject* editor, QEvent* e) override {
        // Focus loss ends the edit; returning false lets the focus event carry on to the editor.
        if (forms::endEditOnFocusOut(this, editor, e)) return false;
        if (e->type() == QEvent::KeyPress && editor->isWidgetType()) {
            auto* key = static_cast<QKeyEvent*>(e);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            if (enter || forms::movesCurrentCell(*key)) {
                // A refused name keeps the editor, and the current key, where they are.
                auto* line = static_cast<QWidget*>(editor);
                // Returning true swallows the key, so a refused name leaves both focus and cell
                // unchanged.
                if (!forms::takeEditorText(this, line)) return true;
                const QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);  // Enter moves on as Tab does
                // The move itself is left to forms::moveOn; for Enter it gets a made-up Tab key
                // instead of the real one.
                forms::moveOn(this, line, enter ? tab : *key);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(editor, e);
    }

private:
    core::Session& s_;
    QString field_;
    int maxLength_;
    std::function<void()> onTyped_;
};
}  // namespace

// ---- key table

PFKeyTable::PFKeyTable(QString o, QWidget* parent) : CaptionedTable(0, 2, parent), owner(std::move(o)) {
    // Cells are never opened for editing; a double click on a value or F2 emits editRequested
    // instead. Drops are enabled on the viewport too, because that is where drag events arrive.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
}

void PFKeyTable::mousePressEvent(QMouseEvent* e) {
    // The pressed row and position are kept for mouseMoveEvent's drag start and
    // mouseReleaseEvent's click test.
    pressedRow_ = rowAt(e->position().toPoint().y());
    pressPos_ = e->position().toPoint();
    CaptionedTable::mousePressEvent(e);
}

void PFKeyTable::mouseMoveEvent(QMouseEvent* e) {
    // A drag starts only from a row, with the left button held and past the drag distance.
    // Resetting pressedRow_ keeps the later release from counting as a click.
    if (pressedRow_ >= 0 && (e->buttons() & Qt::LeftButton) && dragDistanceReached(pressPos_, e->position().toPoint())) {
        const int row = pressedRow_;
        pressedRow_ = -1;
        // The key number travels as text: row 0 becomes "1".
        startKeyDrag(this, {QStringLiteral("DTKeys"), owner, QString::number(row + 1)});
        return;
    }
    CaptionedTable::mouseMoveEvent(e);
}

void PFKeyTable::mouseReleaseEvent(QMouseEvent* e) {
    const int row = rowAt(e->position().toPoint().y());
    // A click needs the release on the row where the press was and inside a column. After a drag
    // pressedRow_ is -1, so no click fires. The signal comes after the base handler, so selection
    // has already moved.
    const bool click = e->button() == Qt::LeftButton && row >= 0 && row == pressedRow_ &&
                       columnAt(e->position().toPoint().x()) >= 0;
    pressedRow_ = -1;
    CaptionedTable::mouseReleaseEvent(e);
    if (click) emit keyClicked(row + 1);
}

void PFKeyTable::mouseDoubleClickEvent(QMouseEvent* e) {
    const int row = rowAt(e->position().toPoint().y());
    // Only the value column asks for an edit. The base handler is never called, so a double click
    // does nothing else.
    if (row >= 0 && columnAt(e->position().toPoint().x()) == 1) emit editRequested(row + 1);
}

void PFKeyTable::keyPressEvent(QKeyEvent* e) {
    // Space and F2 are consumed even when no row is current.
    if (e->key() == Qt::Key_Space) {
        if (currentRow() >= 0) emit spacePressed(currentRow() + 1);
        return;
    }
    if (e->key() == Qt::Key_F2) {
        if (currentRow() >= 0) emit editRequested(currentRow() + 1);
        return;
    }
    // Only these four keys reach the table; every other key is swallowed.
    if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down || e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab)
        CaptionedTable::keyPressEvent(e);
}

std::optional<KeyDrag> PFKeyTable::accepted(QDropEvent* e) const {
    std::optional<KeyDrag> d = ownKeyDrag(e->mimeData(), owner);
    // A drag of this table's own keys ("DTKeys") gets past dragEnterEvent but is refused here. So
    // is a drop between rows.
    const bool ours = d && (d->source == QLatin1String("DTList") || d->source == QLatin1String("txt1Touch")) &&
                      rowAt(e->position().toPoint().y()) >= 0;
    if (!ours) {
        e->ignore();
        return std::nullopt;
    }
    e->acceptProposedAction();
    return d;
}

void PFKeyTable::dragEnterEvent(QDragEnterEvent* e) {
    // Any own drag is let in so that dragMoveEvent runs; the per-position check lives in accepted.
    if (ownKeyDrag(e->mimeData(), owner)) e->acceptProposedAction();
    else e->ignore();
}

void PFKeyTable::dragMoveEvent(QDragMoveEvent* e) { accepted(e); }

void PFKeyTable::dropEvent(QDropEvent* e) {
    if (const std::optional<KeyDrag> d = accepted(e)) emit dropped(*d, rowAt(e->position().toPoint().y()) + 1);
}

// ---- window

PFButtonsWindow::PFButtonsWindow(core::Session& s, const FlexButtons& catalogue, const core::FormLoadContext& context,
                                 QWidget* parent)
    : KeyEditorWindow(s, catalogue, context, parent), editor_(s, catalogue, context.tag, changeFlag()) {
    BusyPointer busy(s.prompts);
    // The name length comes from the field definition, with 1 as its floor; it stays 10 when the
    // field is unknown. It must be set before buildWindow, because NameDelegate takes a copy of it
    // there.
    if (const int* par = s_.lookups.parIdCol.find(editor_.kind == PFKeyEditor::Kind::Portables ? QStringLiteral("PSTSDN01_")
                                                                                              : QStringLiteral("EXTSDN01_")))
        nameLength_ = std::max(1, int(s_.fieldDefs.at(*par).fieldLen));
    // The load lambda uses stations_ and oneTouch_, so the controls are built first.
    buildWindow();
    loadWindow(QLatin1String(FormClass), logName("Form_Load"), [&] {
        if (editor_.kind == PFKeyEditor::Kind::Consoles) {
            stations_->setColumnHeading(0, s_.text(2493));
            stations_->setColumnHeading(1, s_.text(408));
            findChild<QGroupBox*>(QStringLiteral("Frame2"))->setTitle(s_.text(2494));
        }
        // If the records do not open, loading stops and the grids stay empty. recordSource may add
        // a filter to the query.
        if (!openRecords(PFKeyEditor::recordSource(tag_, context.sql, s_.site.system))) return;
        core::logged(s_.log, logName("LoadExtnGrid"), [&] { editor_.loadExtnGrid(*rs_); });
        if (const int* par = s_.lookups.parIdCol.find(QStringLiteral("EXDBUTC01_")))
            oneTouch_->setMaxLength(std::max(1, int(s_.fieldDefs.at(*par).fieldLen) - 2));
        // Filled only after loadExtnGrid has set editor_.rows and their numbers.
        fillRowList();
    });
}

void PFButtonsWindow::buildWindow() {
    auto* outer = new QVBoxLayout(this);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    createButtons(buttonRow);
    buttons_[PasteAll]->hide();  // rows are pasted one at a time here
    outer->addLayout(buttonRow);

    auto* main = new QHBoxLayout;
    auto* frame2 = new QGroupBox(this);
    frame2->setObjectName(QStringLiteral("Frame2"));
    stations_ = createRowList(frame2, 2, 60, 160);
    auto* frame2Layout = new QVBoxLayout(frame2);
    frame2Layout->addWidget(stations_);
    main->addWidget(frame2);

    frame1_ = new QGroupBox(this);
    frame1_->setObjectName(QStringLiteral("Frame1"));
    auto* frame1Layout = new QVBoxLayout(frame1_);
    frame1Layout->addWidget(createTabArea(frame1_));
    auto* keysRow = new QHBoxLayout;
    // The keys and their names scroll together when the form is lower than
    // the whole key grid; the buttons and the lists beside them stay put.
    auto* gridsArea = new QScrollArea(frame1_);
    gridsArea->setObjectName(QStringLiteral("KeyGridArea"));
    gridsArea->setFrameShape(QFrame::NoFrame);
    gridsArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    gridsArea->setWidgetResizable(true);
    auto* grids = new QWidget(gridsArea);
    auto* gridsRow = new QHBoxLayout(grids);
    gridsRow->setSpacing(0);
    gridsRow->setContentsMargins(0, 0, 0, 0);
    keys_ = new PFKeyTable(owner_, grids);
    keys_->setObjectName(QStringLiteral("DTPFVal"));
    keys_->setHorizontalHeaderLabels({QString(), QString()});
    keys_->verticalHeader()->hide();
    keys_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    keys_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    keys_->setColumnWidth(0, 64);
    keys_->horizontalHeader()->setStretchLastSection(true);
    keys_->setMinimumWidth(200);
    connect(keys_, &PFKeyTable::keyClicked, this, [this](int n) {
        core::handled(s_.log, logName("DTPFVal_LfClick"), [&] {
            // The grid is redrawn only when clickKey reports a change. A refusal may already have
            // shown a message.
            if (editor_.clickKey(n)) keyChanged();
        });
    });
    connect(keys_, &PFKeyTable::spacePressed, this, [this](int n) {
        core::handled(s_.log, logName("DTPFVal_KeyDown"), [&] {
            // With the list function selected, Space only refreshes the list. The exception is key
            // 11 of a speed-dial-only row, which goes to clickKey so its warning shows.
            if (editor_.selectedFunction == QLatin1String("10") && !(n == 11 && editor_.ssOnlyRow)) {
                refreshList();
                return;
            }
            if (editor_.clickKey(n, true)) keyChanged();
        });
    });
    connect(keys_, &PFKeyTable::editRequested, this, [this](int n) {
        // Keys are not edited in place; a one-touch key hands its number to the box.
        const QString& f = editor_.selectedFunction;
        // Only one-touch functions answer; the box gets the key's text without its two-character
        // code.
        if (f != QLatin1String("02") && f != QLatin1String("22")) return;
        oneTouch_->setText(editor_.key(n).mid(2));
        oneTouch_->setFocus();
        oneTouch_->selectAll();
    });
    connect(keys_, &PFKeyTable::dropped, this, [this](const KeyDrag& d, int n) {
        // Runs once the drag has ended: a message never opens inside it.
        QMetaObject::invokeMethod(this, [this, d, n] { dropOnKey(d, n, oneTouch_, "DTPFVal_DragDrop"); }, Qt::QueuedConnection);
    });
    gridsRow->addWidget(keys_, 1, Qt::AlignTop);
    names_ = new CaptionedTable(0, 1, grids);
    names_->setObjectName(QStringLiteral("DTPFName"));
    names_->setHorizontalHeaderLabels({QString()});
    names_->verticalHeader()->hide();
    names_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    names_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    names_->setSelectionMode(QAbstractItemView::SingleSelection);
    names_->horizontalHeader()->setStretchLastSection(true);
    names_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                            QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    names_->setFixedWidth(120);
    const QString nameField = editor_.kind == PFKeyEditor::Kind::Portables ? QStringLiteral("PSTSDN01_") : QStringLiteral("EXTSDN01_");
    // The callback marks the editor changed and redraws the values each time a character is
    // accepted.
    names_->setItemDelegate(new NameDelegate(s_, nameField, nameLength_, [this] {
        editor_.changed = true;
        keyChanged();
    }, names_));
    connect(names_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        // Key names are numbered from 1: row 0 is name 1. Fills made by showKeys are skipped so
        // they are not written back.
        if (!switchingRow_) editor_.setName(it->row() + 1, it->text());
    });
    gridsRow->addWidget(names_, 0, Qt::AlignTop);
    gridsArea->setWidget(grids);
    // As wide as the grids and a vertical scroll bar: only their height scrolls.
    gridsArea->setMinimumWidth(grids->minimumSizeHint().width() + gridsArea->verticalScrollBar()->sizeHint().width());
    keysRow->addWidget(gridsArea, 1);
    keysRow->addSpacing(8);

    auto* side = new QVBoxLayout;
    side->addWidget(createListFrame(frame1_, false), 1);
    side->addWidget(createOneTouchFrame(frame1_, true));
    // A list row dropped on the box brings the number of the key current in
    // the key list, not the extension.
    oneTouch_->takesListDrops = true;
    connect(oneTouch_, &OneTouchBox::listRowDropped, this, [this] {
        const int n = keys_->currentRow() + 1;
        // With no current key the row is -1, so n is 0 and nothing is set.
        if (n >= 1 && n <= editor_.keyCount()) oneTouch_->setText(editor_.key(n).mid(2));
    });
    side->addStretch();
    auto* sideBox = new QWidget(frame1_);
    sideBox->setLayout(side);
    sideBox->setFixedWidth(210);
    keysRow->addWidget(sideBox);
    frame1Layout->addLayout(keysRow, 1);
    main->addWidget(frame1_, 1);
    outer->addLayout(main, 1);
    resize(800, 560);
}

void PFButtonsWindow::leavingRow() { names_->setCurrentIndex(QModelIndex()); }

void PFButtonsWindow::showKeys() {
    // Raised so that setting the name items does not call setName. Updates are held off while
    // every row is rebuilt.
    switchingRow_ = true;
    keys_->setUpdatesEnabled(false);
    keys_->setRowCount(editor_.keyCount());
    const QString heading = editor_.labelHeading();
    // Only stations have a heading; other kinds keep the one already set.
    if (!heading.isEmpty()) keys_->setColumnHeading(0, heading);
    for (int n = 1; n <= editor_.keyCount(); ++n) {
        auto* label = new QTableWidgetItem(editor_.keyLabel(n));
        label->setBackground(Light3D);
        label->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        keys_->setItem(n - 1, 0, label);
        showKey(n);
    }
    keys_->setUpdatesEnabled(true);

    // Consoles have nameCount 0. When names are hidden, the grid also gets no rows.
    const bool named = editor_.hasNames() && editor_.namesShown();
    names_->setVisible(named);
    names_->setRowCount(named ? editor_.nameCount : 0);
    for (int j = 1; named && j <= editor_.nameCount; ++j) names_->setItem(j - 1, 0, new QTableWidgetItem(editor_.heldNames.value(j - 1)));
    // The names stand level with the keys they belong to.
    const int rowHeight = keys_->verticalHeader()->defaultSectionSize();
    names_->verticalHeader()->setDefaultSectionSize(rowHeight);
    names_->horizontalHeader()->setFixedHeight(keys_->horizontalHeader()->height());
    const int header = keys_->horizontalHeader()->height();
    // The tables' own scroll bars are off, so each is made exactly as tall as its rows and the
    // scroll area scrolls them together. For example: header 24, 12 rows of 30 and frame 1 gives
    // 386.
    keys_->setFixedHeight(header + editor_.keyCount() * rowHeight + 2 * keys_->frameWidth());
    names_->setFixedHeight(header + editor_.nameCount * rowHeight + 2 * names_->frameWidth());
    frame1_->setTitle(editor_.frameCaption());
    switchingRow_ = false;
}

void PFButtonsWindow::showKey(int n) {
    // A new item replaces the old one. Its text comes from valueText, which is empty for codes it
    // does not show.
    auto* value = new QTableWidgetItem(editor_.valueText(editor_.key(n)));
    value->setBackground(Qt::white);
    value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    keys_->setItem(n - 1, 1, value);
}

void PFButtonsWindow::keyChanged() {
    KeyEditorWindow::keyChanged();
    // Every value is redrawn, not only the key that changed.
    for (int n = 1; n <= editor_.keyCount(); ++n) showKey(n);
}

void PFButtonsWindow::refreshToolbar() {
    core::logged(s_.log, logName("InitialiseToolbar"), [&] {
        QList<FunctionTab> tabs;
        for (const QString& code : editor_.toolbarCodes())
            tabs.append({code, code == NoFunctionCode ? s_.text(2366) : catalogue_.keyNameCol.item(code),
                         catalogue_.keyDescCol.item(code)});
        setFunctionTabs(tabs, 5);
        // toolbarCodes returns one of two non-empty lists, so front() always exists; the first tab
        // is selected.
        selectFunction(tabs.front().code);
    });
    listFrame_->hide();
}

void PFButtonsWindow::clearAllKeys() {
    listFrame_->hide();
    oneTouchFrame_->hide();
    // The grids are redrawn only when the user confirmed and the row was cleared. The toolbar is
    // reset either way.
    if (editor_.clearAllButtons()) {
        showKeys();
        keyChanged();
    }
    refreshToolbar();
}

void PFButtonsWindow::showPanel(Panel panel, const QString& code) {
    switch (panel) {
    case Panel::List:
        refreshList();
        break;
    case Panel::OneTouch:
        listFrame_->hide();
        oneTouchFrame_->show();
        oneTouchFrame_->raise();
        // The caption depends on whether the one-touch code is "02" or the other one.
        oneTouchFrame_->setTitle(s_.text(code == QLatin1String("02") ? 2387 : 2388));
        break;
    case Panel::Help:
        listFrame_->hide();
        oneTouchFrame_->hide();
        break;
    }
}

void PFButtonsWindow::refreshList() {
    core::logged(s_.log, logName("CreateSelectionList"), [&] {
        oneTouchFrame_->hide();
        listFrame_->show();
        listFrame_->raise();
        editor_.createSelectionList(listData_);
        list_->show(listData_);
        // The first row is made current when the list has any rows.
        if (list_->rowCount() > 0) list_->setCurrentCell(0, 0);
    });
}

void PFButtonsWindow::numbersChanged() {
    // Port numbers are looked up again for every row before the list and frame caption show them.
    editor_.showNumbersAnew();
    showListNumbers(editor_.rows);
    for (int n = 1; n <= editor_.keyCount(); ++n) showKey(n);  // extension keys show the new numbers
    frame1_->setTitle(editor_.frameCaption());
}

void PFButtonsWindow::saveRows(Recordset& rs) {
    names_->setCurrentIndex(QModelIndex());  // a name being edited is taken
    editor_.saveRows(rs);
}

void PFButtonsWindow::click(Button b) {
    if (b != PasteAll) KeyEditorWindow::click(b);  // Paste All is hidden: no action here
}

bool PFButtonsWindow::pasteKeys(int to) {
    // With no target or nothing held there is no paste and no redraw. A paste that fails is still
    // redrawn.
    if (to < 0 || editor_.heldRow < 0) return false;
    names_->setCurrentIndex(QModelIndex());  // a name being edited is taken first
    const bool pasted = editor_.pasteKeys(to);
    showKeys();
    return pasted;
}

void PFButtonsWindow::showEvent(QShowEvent* e) {
    KeyEditorWindow::showEvent(e);
    // The form opens ready for a one-touch number: the box has the focus
    // when the form first shows, whether the main window is active then or
    // only later. An activation afterwards (the main window given back after
    // a message box, say) leaves the focus where the user had it: in a
    // speed-dial name whose text was refused, the cursor stays there.
    if (opened_ || !rs_) return;
    // Set only once a record set exists, so a show before the records open leaves the first-show
    // focus for a later show.
    opened_ = true;
    oneTouch_->setFocus(Qt::OtherFocusReason);
}

}  // namespace wxa::keys
