/*
 * Builds and drives the key editor window for DSS consoles. It lays out a scrollable key grid with
 * a selection list beside it, the console list below, and a toolbar of three pages of function
 * tabs with a help line and a one-touch box. The constructor builds the widgets, then inside
 * loadWindow captions them, opens the records, loads the console rows into the editor and shows
 * the first console, if there is one. Clicks and drops on keys go to the editor, and each change
 * it reports repaints every key label through showKeys. Choosing a function switches between the
 * selection list, the one-touch box and a plain help text, and the key columns narrow only while
 * the list shows.
 */
#include "DSSConsButtonsForm.h"

#include "FlexButtons.h"
#include "KeyFormSupport.h"
#include "KeyLabels.h"
#include "core/ErrorLog.h"
#include "core/FieldWords.h"
#include "core/Messages.h"
#include "core/Session.h"
#include "forms/TemplateAForm.h"
#include "forms/TemplateGrid.h"
#include "platform/Recordset.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace wxa::keys {

namespace {
// Key column widths: narrow beside the selection list, wide without it.
constexpr int NarrowKeyColumn = 87;
// The wide width applies whenever the list is hidden; the first resize below makes the window 6 *
// 105 + 200 = 830 pixels wide.
constexpr int WideKeyColumn = 105;
}  // namespace

DSSConsButtonsWindow::DSSConsButtonsWindow(core::Session& s, const FlexButtons& catalogue,
                                           const core::FormLoadContext& context, QWidget* parent)
    : KeyEditorWindow(s, catalogue, context, parent), editor_(s, catalogue, changeFlag()) {
    // The busy pointer is held for the whole build and load, until the constructor returns.
    BusyPointer busy(s.prompts);
    buildWindow();
    // The lambda runs inside loadWindow's error handling, so a failure here marks the load as
    // failed instead of leaving the constructor.
    loadWindow(QLatin1String(FormClass), context.caption + QStringLiteral(" - Form_Load"), [&] {
        pages_->setTabText(0, s_.text(2383));
        pages_->setTabText(1, s_.text(2384) + QStringLiteral(" 1"));
        pages_->setTabText(2, s_.text(2384) + QStringLiteral(" 2"));
        consoles_->setColumnHeading(1, s_.text(2441) + QLatin1Char('\n') + s_.text(408));
        consoles_->setColumnHeading(2, s_.text(2442) + QLatin1Char('\n') + s_.text(408));
        // Without a site, or after a failed read, there are no rows to load: the form stays empty
        // and the toolbar is never set up.
        if (!openRecords(context.sql)) return;
        core::logged(s_.log, logName("LoadDSSConsGrid"), [&] { editor_.loadDSSConsGrid(*rs_); });
        // When the lookup has an entry for that field, the one-touch box is limited to the field's
        // length less the two characters of the function code, and never below 1; a length of 20
        // allows 18.
        if (const int* par = s_.lookups.parIdCol.find(QStringLiteral("DSSS01_")))
            oneTouch_->setMaxLength(std::max(1, int(s_.fieldDefs.at(*par).fieldLen) - 2));
        // Page 1 comes first and checks its first tab; the selectTab(3) that follows moves the
        // choice within that same page.
        initialiseToolbar(1);
        // Fills the console list and, when there is at least one console, loads and shows the keys
        // of the first.
        fillRowList();
        selectTab(3);  // opens on the extension list of "15"
    });
}

void DSSConsButtonsWindow::buildWindow() {
    const QString& owner = owner_;
    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    label1_ = new QLabel(this);
    label1_->setObjectName(QStringLiteral("Label1"));
    QFont bold = label1_->font();
    bold.setBold(true);
    label1_->setFont(bold);
    label1_->setStyleSheet(QStringLiteral("color: blue"));
    top->addWidget(label1_);
    top->addStretch();
    createButtons(top);
    outer->addLayout(top);

    auto* upper = new QHBoxLayout;
    // The keys scroll when the form is lower than the whole key grid; the
    // console list and the tools below them stay put.
    keysArea_ = new QScrollArea(this);
    keysArea_->setObjectName(QStringLiteral("KeyGridArea"));
    keysArea_->setFrameShape(QFrame::NoFrame);
    keysArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    keysArea_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    keys_ = new KeyGrid(editor_.layout, owner, keysArea_);
    keys_->verticalHeader()->hide();
    keys_->horizontalHeader()->hide();
    keys_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    keys_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Two lines a key: its number and function, then its parameter.
    const int rowHeight = 2 * keys_->fontMetrics().height() + 6;
    for (int r = 0; r < editor_.layout.rows; ++r) keys_->setRowHeight(r, rowHeight);
    keys_->setFixedHeight(editor_.layout.rows * rowHeight + 4);
    // The editor reports whether the click changed a key; only then are the change state and the
    // labels refreshed.
    connect(keys_, &KeyGrid::keyClicked, this, [this](int n) {
        core::handled(s_.log, logName("DTKeys_LfClick"), [&] {
            if (editor_.clickKey(n)) keyChanged();
        });
    });
    connect(keys_, &KeyGrid::dropped, this, [this](const KeyDrag& d, int n) {
        // Runs once the drag has ended: a prompt never opens inside it.
        QMetaObject::invokeMethod(this, [this, d, n] { dropOnKey(d, n, oneTouch_, "DTKeys_DragDrop"); }, Qt::QueuedConnection);
    });
    keysArea_->setWidget(keys_);
    // The keys take the height the console list and the tools leave, and
    // show at least two rows of keys.
    keysArea_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // qMin keeps this minimum within the grid when the grid has a single row.
    keysArea_->setMinimumHeight(qMin(2, editor_.layout.rows) * rowHeight);
    upper->addWidget(keysArea_);
    // true: a key dragged back onto this list loses its function.
    list_ = createSelectionListView(this, true);
    list_->setFixedWidth(150);
    list_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    upper->addWidget(list_);
    upper->addStretch();
    outer->addLayout(upper, 1);

    auto* lower = new QHBoxLayout;
    auto* listBox = new QVBoxLayout;
    auto* label2 = new QLabel(this);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setFont(bold);
    listBox->addWidget(label2);
    // The console number is two digits: the jack headings take the room.
    consoles_ = createRowList(this, 3, 44, 200);
    // Column 0 takes 44 and column 1 takes 58 of the fixed 200; the last column stretches into the
    // rest.
    consoles_->setColumnWidth(1, 58);
    // As high as the tools beside it, and never under three consoles: the
    // rest of the height is the keys'.
    consoles_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    // The minimum is the header, plus three default rows, plus both frame edges.
    consoles_->setMinimumHeight(consoles_->horizontalHeader()->sizeHint().height() + 3 * consoles_->verticalHeader()->defaultSectionSize() +
                                2 * consoles_->frameWidth());
    listBox->addWidget(consoles_, 1);
    lower->addLayout(listBox);

    auto* tools = new QVBoxLayout;
    pages_ = new QTabBar(this);
    pages_->setObjectName(QStringLiteral("TabStripMenu"));
    for (int i = 0; i < 3; ++i) pages_->addTab(QString());
    // The bar's 0-based index becomes page 1 to 3; a click that hits no tab gives -1 and selects
    // page 3.
    connect(pages_, &QTabBar::tabBarClicked, this, [this](int page) { selectPage(page < 0 ? 3 : page + 1); });
    tools->addWidget(pages_);
    tools->addWidget(createTabArea(this));
    auto* helpRow = new QHBoxLayout;
    help_ = new QLabel(this);
    help_->setObjectName(QStringLiteral("LabelHelp"));
    help_->setWordWrap(true);
    help_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    helpRow->addWidget(help_, 1);
    helpRow->addWidget(createOneTouchFrame(this, false));
    // The one-touch frame keeps 200 pixels, and the help text wraps in the width left beside it.
    oneTouchFrame_->setFixedWidth(200);
    tools->addLayout(helpRow);
    lower->addLayout(tools, 1);
    outer->addLayout(lower);
    // The list starts hidden, so the keys start wide; showPanel sets the width again for each
    // panel.
    setKeyColumnWidth(WideKeyColumn);
    resize(6 * WideKeyColumn + 200, 700);
}

QStringList DSSConsButtonsWindow::rowCells(int r) const {
    const ConsoleRow& row = editor_.rows.at(r);
    return {ConsoleKeyEditor::numberText(row), row.jack, row.pairedJack};
}

void DSSConsButtonsWindow::showHeldRow(int row) {
    // The heading names the console only for a row in range; the keys are redrawn in every case.
    if (row >= 0 && row < editor_.rows.size()) label1_->setText(s_.text(2440) + ConsoleKeyEditor::numberText(editor_.rows.at(row)));
    showKeys();
    // The lists of extensions and phantoms leave out what this console holds.
    const QString& f = editor_.selectedFunction;
    // The refresh happens only while the list panel is chosen, and never for function 2310.
    if (editor_.panelOf(f) == Panel::List && f != QLatin1String("2310")) refreshList();
}

void DSSConsButtonsWindow::showKeys() {
    core::logged(s_.log, logName("GetAllButtonLabels"), [&] {
        // Updates stay off while all KeyCount cells are set, so the grid repaints once.
        keys_->setUpdatesEnabled(false);
        for (int n = 1; n <= ConsoleKeyEditor::KeyCount; ++n) {
            const KeyLabel cell = formatButton(s_, catalogue_, editor_.key(n), n);
            keys_->setKeyCell(n, cell.text, keyColour(cell.colour));
        }
        keys_->setUpdatesEnabled(true);
    });
}

void DSSConsButtonsWindow::setKeyColumnWidth(int width) {
    keys_->setUpdatesEnabled(false);
    for (int c = 0; c < editor_.layout.cols; ++c) keys_->setColumnWidth(c, width);
    // The grid is exactly its columns plus 4 wide; for example, 6 columns of 87 make 526.
    keys_->setFixedWidth(editor_.layout.cols * width + 4);
    // As wide as the grid and a vertical scroll bar: only its height scrolls.
    keysArea_->setFixedWidth(keys_->width() + keysArea_->verticalScrollBar()->sizeHint().width());
    keys_->setUpdatesEnabled(true);
}

void DSSConsButtonsWindow::keyChanged() {
    // The base runs first, for the change state, and then every key label is redrawn.
    KeyEditorWindow::keyChanged();
    showKeys();
}

QString DSSConsButtonsWindow::toolbarLogName(const char* procedure) const {
    return QLatin1String(FormClass) + QStringLiteral(" - ") + QLatin1String(procedure);
}

void DSSConsButtonsWindow::selectPage(int page) {
    core::handled(s_.log, toolbarLogName("TabStripMenu_Click"), [&] { initialiseToolbar(page); });
}

void DSSConsButtonsWindow::initialiseToolbar(int page) {
    core::logged(s_.log, toolbarLogName("InitialiseToolbar"), [&] {
        // A page outside 1 to 3 still checks the nearest tab of the bar, and every page above 2
        // gets the positions from 28 on.
        pages_->setCurrentIndex(std::clamp(page, 1, 3) - 1);
        // The display positions per page are 1-17, 18-27, and 28 to KeyCodeCount (38); page 2 thus
        // lays out the codes keyCodeOrder[17] to [26] for the ConsoleKeys kind, in four columns.
        const int first = page == 1 ? 1 : page == 2 ? 18 : 28;
        const int last = page == 1 ? 17 : page == 2 ? 27 : KeyCodeCount;
        setFunctionTabs(toolbarTabs(s_, catalogue_, first, last, ConsoleKeys), 4);
        // A page without tabs leaves the function chosen before in force.
        selectTab(0);
    });
}

void DSSConsButtonsWindow::selectTab(int index) {
    const QList<QAbstractButton*> tabs = functionTabs();
    // An index beyond the page's tabs does nothing and leaves the function and the panel as they
    // were.
    if (index < 0 || index >= tabs.size()) return;
    tabs.at(index)->setChecked(true);
    selectFunction(tabs.at(index)->property("Tag").toString());
}

void DSSConsButtonsWindow::clearAllKeys() {
    // The clear-all tab's caption is read before anything else; without such a tab, the help text
    // carries an empty caption.
    const QAbstractButton* clearTab = functionTab(ClearAllCode);
    const QString caption = clearTab ? clearTab->text() : QString();
    if (editor_.clearAllButtons()) keyChanged();
    // selectTab(0) shows the first tab's panel and help text; the help set next replaces that
    // text, so the clear-all message is the one that stays.
    selectTab(0);
    help_->setText(s_.text(2385) + caption + s_.text(2386));
}

void DSSConsButtonsWindow::showPanel(Panel panel, const QString& code) {
    switch (panel) {
    case Panel::List:
        refreshList();
        // A list function chosen anew shows its list from the first row.
        if (list_->rowCount() > 0) list_->setCurrentCell(0, 0);
        list_->scrollToTop();
        help_->setText(s_.text(2439));
        // The list takes room beside the keys, so the columns narrow to 87.
        setKeyColumnWidth(NarrowKeyColumn);
        break;
    case Panel::OneTouch: {
        list_->hide();
        oneTouchFrame_->show();
        // During the load the focus is left where it is.
        if (!loadingForm_) oneTouch_->setFocus();
        setKeyColumnWidth(WideKeyColumn);
        help_->setText(s_.text(2437));
        // Codes "02" and "22" each have a frame title of their own; every other code shares a
        // third one.
        const int caption = code == QLatin1String("02") ? 2387 : code == QLatin1String("22") ? 2388 : 2389;
        oneTouchFrame_->setTitle(s_.text(caption));
        break;
    }
    case Panel::Help: {
        list_->hide();
        oneTouchFrame_->hide();
        const QAbstractButton* tab = functionTab(code);
        help_->setText(s_.text(2438) + (tab ? tab->text() : QString()) + s_.text(2386));
        setKeyColumnWidth(WideKeyColumn);
        break;
    }
    }
}

void DSSConsButtonsWindow::refreshList() {
    core::logged(s_.log, logName("CreateSelectionList"), [&] {
        // A list hidden behind the one-touch box is swapped back in; QWidget::show is named so
        // that the plain widget show is called, not the overload that takes list data.
        if (list_->isHidden()) {
            oneTouchFrame_->hide();
            list_->QWidget::show();
        }
        // The editor fills listData_, and the drag values later read it by row index.
        editor_.createSelectionList(listData_);
        list_->show(listData_);
    });
}

}  // namespace wxa::keys
