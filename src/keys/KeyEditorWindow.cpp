/*
 * Provides the window side that the key editors share. It builds the row list, the button row, the
 * function tabs, the selection list and the one-touch box, and routes their clicks and drops to
 * the editor that keyEditor() returns. A change of row stores the held keys, loads the new row and
 * lets the subclass show it through showHeldRow. Choosing a tab sets the editor's selected
 * function and asks the subclass for the matching panel, or clears all keys for the clear-all
 * code. Each key change ends in keyChanged, which subclasses extend to redraw.
 */
#include "KeyEditorWindow.h"

#include "FlexButtons.h"
#include "KeyFormSupport.h"
#include "KeyWidgets.h"
#include "StationKeys.h"
#include "core/ErrorLog.h"
#include "core/FieldWords.h"
#include "core/Messages.h"
#include "core/Session.h"
#include "forms/FormWindowClass.h"
#include "forms/TemplateGrid.h"
#include "platform/Recordset.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

namespace wxa::keys {

void CaptionedTable::setColumnHeading(int column, const QString& text) {
    // An existing header item is reused, so only its text changes.
    if (QTableWidgetItem* h = horizontalHeaderItem(column)) h->setText(text);
    else setHorizontalHeaderItem(column, new QTableWidgetItem(text));
}

KeyEditorWindow::KeyEditorWindow(core::Session& s, const FlexButtons& catalogue, const core::FormLoadContext& context,
                                 QWidget* parent)
    : ProgrammingWindow(s, context, parent), catalogue_(catalogue), owner_(QString::number(quintptr(this))) {}

// Pairs with the add in loadWindow.
KeyEditorWindow::~KeyEditorWindow() { s_.openForms.remove(this); }

QString KeyEditorWindow::logName(const char* procedure) const {
    return tag_ + QStringLiteral(" - ") + QLatin1String(procedure);
}

void KeyEditorWindow::loadWindow(const QString& formClass, const QString& loadLog, const std::function<void()>& load) {
    s_.openForms.add(this);
    extnDataExist_ = true;
    const bool loaded = core::handled(s_.log, loadLog, [&] {
        i18n::applyCaptions(formClass, this, s_.lang);
        colourStandardButtons(s_, {buttons_[OK], buttons_[Apply], buttons_[Cancel]});
        load();
        if (rs_) showKeyFormFieldNotes(s_, *rs_);  // none when the records did not open
    });
    if (!loaded) forms::markLoadFailed(*this);
    // loadingForm_ is cleared whether or not the load succeeded, so later panel changes may move
    // the focus.
    loadingForm_ = false;
}

void KeyEditorWindow::createButtons(QBoxLayout* row) {
    ProgrammingWindow::createButtons(6);
    // Indices 3, 4 and 5 go first in the row, then 0, 1 and 2.
    for (int i : {3, 4, 5, 0, 1, 2}) row->addWidget(buttons_[i]);
    buttons_[OK]->setDefault(true);
    // Paste and Paste All stay off until a Copy enables them.
    for (Button b : {Paste, PasteAll}) buttons_[b]->setEnabled(false);
}

CaptionedTable* KeyEditorWindow::createRowList(QWidget* parent, int columns, int firstWidth, int width) {
    auto* list = new CaptionedTable(0, columns, parent);
    list->setObjectName(QStringLiteral("DataTable1"));
    // The empty labels create a header item for each column, which setColumnHeading then renames.
    list->setHorizontalHeaderLabels(QStringList(QList<QString>(columns)));
    list->verticalHeader()->hide();
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setColumnWidth(0, firstWidth);
    list->horizontalHeader()->setStretchLastSection(true);
    list->setFixedWidth(width);
    connect(list, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        // Nothing reloads for the same row, or while fillRowList sets the rows.
        if (row != previous && !switchingRow_) rowChanged(row);
    });
    return list;
}

QGroupBox* KeyEditorWindow::createListFrame(QWidget* parent, bool takesKeysBack) {
    listFrame_ = new QGroupBox(parent);
    listFrame_->setObjectName(QStringLiteral("FrameItemsList"));
    list_ = createSelectionListView(listFrame_, takesKeysBack);
    auto* layout = new QVBoxLayout(listFrame_);
    layout->addWidget(list_);
    listFrame_->hide();
    return listFrame_;
}

QGroupBox* KeyEditorWindow::createOneTouchFrame(QWidget* parent, bool instruction) {
    oneTouchFrame_ = new QGroupBox(parent);
    oneTouchFrame_->setObjectName(QStringLiteral("Frame1Touch"));
    oneTouch_ = new OneTouchBox(s_, owner_, oneTouchFrame_);
    connect(oneTouch_, &OneTouchBox::keyDropped, this, [this](int n) {
        // A key dropped on the box puts its value, without the first two characters, into the box:
        // "0212*3" gives "12*3". Key numbers outside 1 to keyCount are ignored.
        if (n >= 1 && n <= keyEditor().keyCount()) oneTouch_->setText(keyEditor().key(n).mid(2));
    });
    auto* layout = new QVBoxLayout(oneTouchFrame_);
    layout->addWidget(oneTouch_);
    if (instruction) {
        auto* label = new QLabel(oneTouchFrame_);
        label->setObjectName(QStringLiteral("Label2"));
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    oneTouchFrame_->hide();
    return oneTouchFrame_;
}

bool KeyEditorWindow::openRecords(const QString& sql) {
    if (!s_.siteDB) return false;  // no site open: an empty form
    rs_ = std::make_unique<Recordset>(*s_.siteDB, sql);
    if (readKeyFormFromKelb(s_, *rs_)) return true;
    // After a failed read the recordset is dropped, so storeData and the field notes find none,
    // and the load counts as failed.
    rs_.reset();
    forms::markLoadFailed(*this);
    return false;
}

QWidget* KeyEditorWindow::createTabArea(QWidget* parent) {
    auto* tabs = new QWidget(parent);
    tabs->setObjectName(QStringLiteral("TabStrip1"));
    tabsLayout_ = new QGridLayout(tabs);
    tabsLayout_->setSpacing(2);
    tabsLayout_->setContentsMargins(0, 0, 0, 0);
    tabGroup_ = new QButtonGroup(this);
    // Only one function tab can be checked at a time.
    tabGroup_->setExclusive(true);
    connect(tabGroup_, &QButtonGroup::buttonClicked, this,
            [this](QAbstractButton* b) { selectFunction(b->property("Tag").toString()); });
    return tabs;
}

void KeyEditorWindow::setFunctionTabs(const QList<FunctionTab>& tabs, int columns) {
    // The tabs are rebuilt from a tab's own click (clear all): its button is
    // still inside its mouse handling, so the buttons are kept and labelled
    // anew, and the ones left over are deleted only once that click is done.
    QList<QAbstractButton*> buttons = functionTabs();
    // Every button leaves the layout first, so the kept ones are added back at their new grid
    // cells in tab order.
    for (QAbstractButton* b : buttons) tabsLayout_->removeWidget(b);
    while (buttons.size() > tabs.size()) {
        QAbstractButton* b = buttons.takeLast();
        tabGroup_->removeButton(b);
        b->hide();
        b->setObjectName(QString());
        b->deleteLater();
    }
    QWidget* area = tabsLayout_->parentWidget();
    for (int i = 0; i < tabs.size(); ++i) {
        QAbstractButton* b = i < buttons.size() ? buttons[i] : nullptr;
        if (!b) {
            b = new QToolButton(area);
            b->setCheckable(true);
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            tabGroup_->addButton(b);
        }
        b->setText(tabs[i].caption);
        b->setToolTip(tabs[i].toolTip);
        b->setProperty("Tag", tabs[i].code);
        b->setObjectName(QStringLiteral("Tab") + tabs[i].code);
        // A tab goes to row i / columns and column i % columns: with 4 columns, tab 5 lands in row
        // 1, column 1.
        tabsLayout_->addWidget(b, i / columns, i % columns);
        b->show();  // tabs built while the window shows stay hidden otherwise
    }
}

QList<QAbstractButton*> KeyEditorWindow::functionTabs() const {
    QList<QAbstractButton*> out;
    if (!tabsLayout_) return out;
    // Layout order is the order in which the tabs were added, so index 0 is the first tab of the
    // page; without a tab area the list is empty.
    for (int i = 0; i < tabsLayout_->count(); ++i)
        if (auto* b = qobject_cast<QAbstractButton*>(tabsLayout_->itemAt(i)->widget())) out.append(b);
    return out;
}

QAbstractButton* KeyEditorWindow::functionTab(const QString& code) const {
    for (QAbstractButton* b : functionTabs())
        if (b->property("Tag").toString() == code) return b;
    // Returns nullptr when no tab of the page carries the code.
    return nullptr;
}

bool KeyEditorWindow::copyRow(int row, int noRowText) {
    // With no current row the user is told, and the copied row stays as it was.
    if (row < 0) {
        s_.prompts.message(core::Msg(s_.lang).information().text(noRowText).title(2376).build());
        return false;
    }
    keyEditor().copiedRow = row;
    buttons_[Paste]->setEnabled(true);
    return true;
}

void KeyEditorWindow::ownButton(int index) {
    switch (index) {
    case Copy:
        if (!copyRow(rowList()->currentRow(), noRowToCopyText())) break;
        // The copied row turns green before Paste All is offered.
        highlightCopiedRow(rowList());
        buttons_[PasteAll]->setEnabled(true);
        break;
    case Paste:
    case PasteAll: {
        const int to = index == Paste ? rowList()->currentRow() : -1;
        // Paste needs a current row, while Paste All targets every row.
        if (index == Paste && to < 0) break;
        pasteKeys(to);
        // This runs even when the paste made no change, and it redraws the change state and the
        // keys.
        keyChanged();
        // After Paste All both stay off until the next Copy.
        if (index == PasteAll) {
            buttons_[Paste]->setEnabled(false);
            buttons_[PasteAll]->setEnabled(false);
        }
        break;
    }
    default:
        break;
    }
}

void KeyEditorWindow::selectRow(int row) {
    // Out-of-range rows are ignored; setting the cell fires the list's signal, which loads the
    // row.
    if (row >= 0 && row < rowList()->rowCount()) rowList()->setCurrentCell(row, 0);
}

void KeyEditorWindow::rowChanged(int row) {
    BusyPointer busy(s_.prompts);
    core::handled(s_.log, logName("DataTable1_RowChange"), [&] {
        leavingRow();
        // The held keys are written back to the row they came from before loadForm replaces them;
        // in the other order the edits would be lost.
        keyEditor().storeKeyData();
        core::logged(s_.log, logName("LoadForm"), [&] {
            keyEditor().loadForm(row);
            showHeldRow(row);
        });
        rowShown();
    });
}

void KeyEditorWindow::selectFunction(const QString& code) {
    core::handled(s_.log, toolbarLogName("TabStrip1_Click"), [&] {
        if (QAbstractButton* b = functionTab(code)) b->setChecked(true);
        // The tab is checked before the empty-code return, so a tab without a function still shows
        // as chosen.
        if (code.isEmpty()) return;  // a tab without a function chooses none
        keyEditor().selectedFunction = code;
        // The clear-all code becomes the selected function but shows no panel of its own.
        if (code == ClearAllCode) clearAllKeys();
        else showPanel(keyEditor().panelOf(code), code);
    });
}

void KeyEditorWindow::showNumbersAnew() {
    // Without records, nothing was loaded that could be renumbered.
    if (!rs_) return;
    core::handled(s_.log, logName("DataTable1_RowChange"), [&] { numbersChanged(); });
}

SelectionListView* KeyEditorWindow::createSelectionListView(QWidget* parent, bool takesKeysBack) {
    auto* list = new SelectionListView(owner_, parent);
    list->dragValueOf = [this](int row) {
        // Rows outside the data carry an empty value.
        if (row < 0 || row >= listData_.rows.size()) return QString();
        return keyEditor().dragValueOf(listData_.rows.at(row));
    };
    if (!takesKeysBack) return list;
    connect(list, &SelectionListView::keyDroppedBack, this, [this](int n) {
        // Runs once the drag has ended.
        QMetaObject::invokeMethod(this, [this, n] {
            core::handled(s_.log, logName("DTList_DragDrop"), [&] {
                // A key dragged back onto the list loses its function, and the list is then
                // rebuilt.
                keyEditor().changeButtonData(n, NoFunctionCode);
                keyChanged();
                refreshList();
            });
        }, Qt::QueuedConnection);
    });
    return list;
}

void KeyEditorWindow::dropOnKey(const KeyDrag& d, int n, OneTouchBox* box, const char* procedure) {
    KeyEditorBase& editor = keyEditor();
    core::handled(s_.log, logName(procedure), [&] {
        // The drag's source name decides what the drop means: one-touch text, a list value or
        // another key.
        if (d.source == QLatin1String("txt1Touch")) {
            const QString text = box->text();
            if (text.isEmpty()) return;
            if (!editor.dropOneTouch(n, text)) {
                // A refused text sends the focus back to the box.
                box->setFocus();
                return;
            }
            keyChanged();
        } else if (d.source == QLatin1String("DTList")) {
            if (!editor.dropListValue(n, d.value)) return;
            keyChanged();
            // The list is rebuilt so that it reflects the key just given.
            refreshList();
        } else if (d.source == QLatin1String("DTKeys")) {
            // For a key-to-key drag, the value is the number of the source key.
            if (editor.dropKey(d.value.toInt(), n)) keyChanged();
        }
    });
}

void KeyEditorWindow::fillRowList() {
    QTableWidget* list = rowList();
    const int rows = keyEditor().rowCount();
    // switchingRow_ keeps the signals fired while the list fills from loading rows; the first row
    // is then loaded once, explicitly.
    switchingRow_ = true;
    list->setUpdatesEnabled(false);
    list->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        const QStringList cells = rowCells(r);
        for (int c = 0; c < cells.size(); ++c) list->setItem(r, c, new QTableWidgetItem(cells.at(c)));
    }
    highlightCopiedRow(list);
    list->setUpdatesEnabled(true);
    switchingRow_ = false;
    // An empty list selects and loads nothing.
    if (rows == 0) return;
    list->setCurrentCell(0, 0);
    rowChanged(0);
}

void KeyEditorWindow::highlightCopiedRow(QTableWidget* list) {
    static const QColor Light3D(227, 227, 227);
    for (int r = 0; r < list->rowCount(); ++r)
        for (int c = 0; c < list->columnCount(); ++c)
            if (QTableWidgetItem* it = list->item(r, c))
                it->setBackground(r == keyEditor().copiedRow ? QColor(0, 255, 0) : Light3D);
}

bool KeyEditorWindow::storeData() {
    if (!rs_) return false;  // no site, or a read that failed
    core::logged(s_.log, logName("SaveData"), [&] { saveRows(*rs_); });
    return true;
}

void KeyEditorWindow::keyChanged() { showChangeState(); }

bool KeyEditorWindow::event(QEvent* e) {
    // The field notes are shown again each time the window becomes active, but only while records
    // are open.
    if (e->type() == QEvent::WindowActivate && rs_)
        core::handled(s_.log, logName("Form_Activate"), [&] { showKeyFormFieldNotes(s_, *rs_); });
    return QWidget::event(e);
}

}  // namespace wxa::keys
