/*
 * Wires a StationKeyEditor to the frmButtons window. The constructor builds the controls, then
 * loads the phone types, tab captions, record source and station list under the Form_Load log
 * name. Clicks on keys, drops, type and style choices and toolbar tabs go to the editor. Each
 * change the editor reports ends in showKeys, which redraws every key label from the held keys.
 * The base KeyEditorWindow calls the overrides here when a station is left or shown, when a
 * function's panel is chosen and when numbers change. psButton is fixed at construction from the
 * tag; it hides the type frame and shrinks the key grid.
 */
#include "ButtonsForm.h"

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

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace wxa::keys {

ButtonsWindow::ButtonsWindow(core::Session& s, const FlexButtons& catalogue, const core::FormLoadContext& context,
                             QWidget* parent)
    : KeyEditorWindow(s, catalogue, context, parent), editor_(s, catalogue, context.tag.contains(QLatin1String("PS")), changeFlag()) {
    // Keeps the busy pointer for the whole construction, the load included.
    BusyPointer busy(s.prompts);
    buildWindow();
    loadWindow(QLatin1String(FormClass), logName("Form_Load"), [&] {
        typeBox_->clear();
        for (const auto& [row, name] : s_.sysModel.phoneTypes.telTypeListCol) typeBox_->addItem(name);
        pages_->setTabText(0, s_.text(2383));
        pages_->setTabText(1, s_.text(2384));
        // A failed open ends the load here, before the extension grid, the station list and the
        // toolbar are filled.
        if (!openRecords(context.sql)) return;
        core::logged(s_.log, logName("LoadExtnGrid"), [&] { editor_.loadExtnGrid(*rs_); });
        // The one-touch box takes the field length less two, never below one: a field length of 18
        // allows 16 characters, and one of 2 still allows 1. Without the parameter the box keeps
        // its default limit.
        if (const int* par = s_.lookups.parIdCol.find(QStringLiteral("EXDBUTC01_")))
            oneTouch_->setMaxLength(std::max(1, int(s_.fieldDefs.at(*par).fieldLen) - 2));
        // Portable stations have no telephone type, so the type frame goes and the list's first
        // column takes text 461 as its heading.
        if (editor_.psButton) {
            typeFrame_->hide();
            stations_->setColumnHeading(0, s_.text(461));
        }
        fillRowList();
        // Opens the first toolbar page, which also selects that page's first function tab.
        initialiseToolbar(1);
    });
}

void ButtonsWindow::buildWindow() {
    const QString& owner = owner_;
    auto* outer = new QVBoxLayout(this);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    createButtons(buttonRow);
    outer->addLayout(buttonRow);

    keys_ = new KeyGrid(editor_.layout, owner, this);
    // Which rows of the grid take keys is left to the editor.
    keys_->acceptsRow = [this](int row) { return editor_.acceptsKeys(row); };
    if (editor_.psButton) {
        // One row of three keys, without row markers.
        keys_->verticalHeader()->hide();
        keys_->setFixedSize(330, 60);
    } else {
        keys_->setMinimumHeight(150);
    }
    // keyChanged runs, and the labels are redrawn, only when the editor reports that the click
    // changed a key.
    connect(keys_, &KeyGrid::keyClicked, this, [this](int n) {
        core::handled(s_.log, logName("DTKeys_LfClick"), [&] {
            if (editor_.clickKey(n)) keyChanged();
        });
    });
    // d and n are captured by value because the queued call runs after this signal has returned.
    connect(keys_, &KeyGrid::dropped, this, [this](const KeyDrag& d, int n) {
        // Runs once the drag has ended: a prompt never opens inside it.
        QMetaObject::invokeMethod(this, [this, d, n] { dropOnKey(d, n, oneTouch_, "DTKeys_DragDrop"); }, Qt::QueuedConnection);
    });
    outer->addWidget(keys_, 0, editor_.psButton ? Qt::AlignHCenter : Qt::Alignment());

    auto* lower = new QHBoxLayout;
    auto* extns = new QGroupBox(this);
    extns->setObjectName(QStringLiteral("FrameExtns"));
    stations_ = createRowList(extns, 2, 56, 170);
    auto* extnsLayout = new QVBoxLayout(extns);
    extnsLayout->addWidget(stations_);
    lower->addWidget(extns);

    auto* middle = new QVBoxLayout;
    typeFrame_ = new QGroupBox(this);
    typeFrame_->setObjectName(QStringLiteral("FrameTelType"));
    typeBox_ = new QComboBox(typeFrame_);
    typeBox_->setObjectName(QStringLiteral("ComboTelType"));
    // activated fires only on a user's choice; loadingForm_ also blocks it while the form loads or
    // while a station's type is being shown.
    connect(typeBox_, &QComboBox::activated, this, [this] {
        if (loadingForm_) return;
        core::handled(s_.log, logName("ComboTelType_Click"), [&] {
            editor_.chooseType(typeBox_->currentText());
            keyChanged();
        });
    });
    auto* typeLayout = new QVBoxLayout(typeFrame_);
    typeLayout->addWidget(typeBox_);
    auto* styleRow = new QHBoxLayout;
    // Created in the order 1, 0 so that button 1 stands first in the row. Button 0 calls
    // chooseAllButtons(true) and disables the type box, and button 1 calls it with false and
    // enables the box. Either way the keys are redrawn.
    for (int i : {1, 0}) {
        styles_[size_t(i)] = new QRadioButton(typeFrame_);
        styles_[size_t(i)]->setObjectName(QStringLiteral("OptionStyle(%1)").arg(i));
        styleRow->addWidget(styles_[size_t(i)]);
        connect(styles_[size_t(i)], &QRadioButton::clicked, this, [this, i] {
            core::handled(s_.log, QStringLiteral("frmButtons - OptionStyle_Click"), [&] {
                editor_.chooseAllButtons(i == 0);
                typeBox_->setEnabled(i == 1);
                showKeys();
            });
        });
    }
    // setChecked emits no clicked signal, so this marks the default without calling the editor.
    styles_[1]->setChecked(true);
    typeLayout->addLayout(styleRow);
    middle->addWidget(typeFrame_);

    functionFrame_ = new QGroupBox(this);
    functionFrame_->setObjectName(QStringLiteral("Framefunction"));
    auto* functionLayout = new QVBoxLayout(functionFrame_);
    pages_ = new QTabBar(functionFrame_);
    pages_->setObjectName(QStringLiteral("TabStripMenu"));
    pages_->addTab(QString());
    pages_->addTab(QString());
    // tabBarClicked gives -1 for a click beside the tabs. Tab 0 opens page 1 and tab 1 opens page
    // 2.
    connect(pages_, &QTabBar::tabBarClicked, this, [this](int page) {
        if (page >= 0) initialiseToolbar(page + 1);
    });
    functionLayout->addWidget(pages_);
    functionLayout->addWidget(createTabArea(functionFrame_));
    functionLayout->addStretch();
    middle->addWidget(functionFrame_, 1);
    lower->addLayout(middle, 1);

    auto* right = new QVBoxLayout;
    right->addWidget(createListFrame(this, true));
    right->addWidget(createOneTouchFrame(this, true));
    // The stretch keeps the one-touch controls at the top of their frame.
    static_cast<QVBoxLayout*>(oneTouchFrame_->layout())->addStretch();

    help_ = new QLabel(this);
    help_->setObjectName(QStringLiteral("LabelHelp"));
    help_->setWordWrap(true);
    help_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    right->addWidget(help_, 1);
    auto* rightBox = new QWidget(this);
    rightBox->setLayout(right);
    rightBox->setFixedWidth(220);
    lower->addWidget(rightBox);
    outer->addLayout(lower, 1);
    resize(720, 520);
}

void ButtonsWindow::leavingRow() {
    listFrame_->hide();
    oneTouchFrame_->hide();
}

void ButtonsWindow::showHeldRow(int) {
    // Portable stations have no type box to follow.
    if (!editor_.psButton) {
        const bool loading = loadingForm_;
        // loadingForm_ is restored rather than cleared, so a call made during the form load leaves
        // it set. A type the box lacks gives findText -1, which max turns into the first entry.
        loadingForm_ = true;
        typeBox_->setCurrentIndex(std::max(0, typeBox_->findText(editor_.typeName)));
        loadingForm_ = loading;
    }
    showKeys();
}

void ButtonsWindow::showKeys() {
    core::logged(s_.log, logName("GetAllButtonLabels"), [&] {
        // Repaints are held off while every cell is rewritten. With 4 layout rows and 3 active
        // rows, rows 1 to 3 are marked and row 0 is not.
        keys_->setUpdatesEnabled(false);
        const KeyLayout& l = editor_.layout;
        if (!editor_.psButton)
            for (int r = 0; r < l.rows; ++r) keys_->markRow(r, r >= l.rows - editor_.activeRows);
        for (int n = 1; n <= editor_.keyCount(); ++n) {
            // Keys the editor does not show have their cells emptied rather than left with an old
            // label.
            if (editor_.isShown(n)) {
                const KeyLabel cell = formatButton(s_, catalogue_, editor_.key(n), n);
                keys_->setKeyCell(n, cell.text, keyColour(cell.colour));
            } else {
                keys_->clearKeyCell(n);
            }
        }
        keys_->setUpdatesEnabled(true);
    });
}

void ButtonsWindow::keyChanged() {
    KeyEditorWindow::keyChanged();
    showKeys();
}

void ButtonsWindow::initialiseToolbar(int page) {
    core::logged(s_.log, logName("InitialiseToolbar"), [&] {
        pages_->setCurrentIndex(page - 1);
        // Page 1 offers key codes 1 to 17 and page 2 codes 18 to KeyCodeCount, taken from the
        // portable or the station key set.
        setFunctionTabs(toolbarTabs(s_, catalogue_, page == 1 ? 1 : 18, page == 1 ? 17 : KeyCodeCount,
                                    editor_.psButton ? PortableKeys : StationKeys),
                        3);
        selectFirstFunctionTab();
    });
}

void ButtonsWindow::selectFirstFunctionTab() {
    // The first button of the tab group is checked and its Tag property becomes the selected
    // function; with no tabs nothing changes.
    const QList<QAbstractButton*> tabs = tabGroup_->buttons();
    if (tabs.isEmpty()) return;
    tabs.front()->setChecked(true);
    selectFunction(tabs.front()->property("Tag").toString());
}

void ButtonsWindow::clearAllKeys() {
    // The first tab is selected again even when clearAllButtons reports no change.
    if (editor_.clearAllButtons()) keyChanged();
    selectFirstFunctionTab();
}

void ButtonsWindow::showPanel(Panel panel, const QString& code) {
    switch (panel) {
    case Panel::List:
        refreshList();
        break;
    case Panel::OneTouch: {
        listFrame_->hide();
        oneTouchFrame_->show();
        help_->hide();
        // Code 02 takes caption 2387 and 22 takes 2388; any other one-touch code, such as 19,
        // takes 2389.
        const int caption = code == QLatin1String("02") ? 2387 : code == QLatin1String("22") ? 2388 : 2389;
        oneTouchFrame_->setTitle(s_.text(caption));
        oneTouch_->setFocus();
        break;
    }
    case Panel::Help: {
        listFrame_->hide();
        oneTouchFrame_->hide();
        const QAbstractButton* tab = functionTab(code);
        const QString* name = catalogue_.keyNameCol.find(code);
        // The caption falls back from the function tab's text to text 2366 for the no-function
        // code, then to the catalogue's key name, then to empty.
        const QString caption = tab ? tab->text() : code == NoFunctionCode ? s_.text(2366) : name ? *name : QString();
        help_->setText(s_.text(2385) + caption + s_.text(2386));
        help_->show();
        break;
    }
    }
}

void ButtonsWindow::refreshList() {
    core::logged(s_.log, logName("CreateSelectionList"), [&] {
        // Only a hidden list frame hides the other panels, so a refresh while it shows leaves them
        // as they are. A function the catalogue does not name keeps the frame's previous title.
        if (!listFrame_->isVisible()) {
            listFrame_->show();
            oneTouchFrame_->hide();
            help_->hide();
        }
        if (const QString* name = catalogue_.keyNameCol.find(editor_.selectedFunction)) listFrame_->setTitle(*name);
        editor_.createSelectionList(listData_);
        list_->show(listData_);
    });
}

void ButtonsWindow::numbersChanged() {
    // The editor recomputes the numbers first, so the list and the labels both read the new ones.
    editor_.showNumbersAnew();
    showListNumbers(editor_.rows);
    showKeys();  // the keys keep their values; their labels show the new numbers
}

}  // namespace wxa::keys
