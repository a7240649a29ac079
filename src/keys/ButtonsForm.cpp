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

namespace {
const QColor Light3D(227, 227, 227);
}

void CaptionedTable::setColumnHeading(int column, const QString& text) {
    if (QTableWidgetItem* h = horizontalHeaderItem(column)) h->setText(text);
    else setHorizontalHeaderItem(column, new QTableWidgetItem(text));
}

ButtonsWindow::ButtonsWindow(core::Session& s, const FlexButtons& catalogue, const core::FormLoadContext& context,
                             QWidget* parent)
    : QWidget(parent), s_(s), catalogue_(catalogue), tag_(context.tag),
      editor_(s, catalogue, context.tag.contains(QLatin1String("PS"))) {
    setAttribute(Qt::WA_DeleteOnClose);
    BusyPointer busy(s.prompts);
    setWindowTitle(context.caption);
    setProperty("Tag", tag_);
    setProperty("GridRS", context.sql);
    buildWindow();
    s_.openForms.add(this);
    extnDataExist_ = true;
    core::handled(s_.log, logName("Form_Load"), [&] {
        i18n::applyCaptions(QStringLiteral("frmButtons"), this, s_.lang);
        if (const std::optional<QColor> colour = forms::buttonBackColour(s_.buttonBackColor))
            for (Button b : {OK, Apply, Cancel}) {
                QPalette p = buttons_[b]->palette();
                p.setColor(QPalette::Button, *colour);
                buttons_[b]->setPalette(p);
            }
        typeBox_->clear();
        for (const auto& [row, name] : s_.sysModel.phoneTypes.telTypeListCol) typeBox_->addItem(name);
        pages_->setTabText(0, s_.text(2383));
        pages_->setTabText(1, s_.text(2384));
        if (!s_.siteDB) return;  // no site open: an empty form
        rs_ = std::make_unique<Recordset>(*s_.siteDB, context.sql);
        if (!readFromKelb()) {
            rs_.reset();
            return;
        }
        core::logged(s_.log, logName("LoadExtnGrid"), [&] { editor_.loadExtnGrid(*rs_); });
        if (const int* par = s_.lookups.parIdCol.find(QStringLiteral("EXDBUTC01_")))
            oneTouch_->setMaxLength(std::max(1, int(s_.fieldDefs.at(*par).fieldLen) - 2));
        if (editor_.psButton) {
            typeFrame_->hide();
            stations_->setColumnHeading(0, s_.text(461));
        }
        fillStationList();
        initialiseToolbar(1);
        QStringList columns;
        for (int i = 0; i < rs_->fieldCount(); ++i) columns << rs_->fieldName(i);
        s_.fieldHelp.show(s_, columns);
    });
    loadingForm_ = false;
}

ButtonsWindow::~ButtonsWindow() { s_.openForms.remove(this); }

QString ButtonsWindow::logName(const char* procedure) const {
    return tag_ + QStringLiteral(" - ") + QLatin1String(procedure);
}

void ButtonsWindow::buildWindow() {
    const QString owner = QString::number(quintptr(this));
    auto* outer = new QVBoxLayout(this);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    for (int i = 0; i < 6; ++i) {
        buttons_[i] = new QPushButton(this);
        buttons_[i]->setObjectName(QStringLiteral("cmdButtons(%1)").arg(i));
        connect(buttons_[i], &QPushButton::clicked, this, [this, i] { click(Button(i)); });
    }
    for (int i : {3, 4, 5, 0, 1, 2}) buttonRow->addWidget(buttons_[i]);
    buttons_[OK]->setDefault(true);
    for (Button b : {Apply, Paste, PasteAll}) buttons_[b]->setEnabled(false);
    outer->addLayout(buttonRow);

    keys_ = new KeyGrid(editor_.layout, owner, this);
    keys_->acceptsRow = [this](int row) { return editor_.acceptsKeys(row); };
    if (editor_.psButton) {
        // One row of three keys, without row markers.
        keys_->verticalHeader()->hide();
        keys_->setFixedSize(330, 60);
    } else {
        keys_->setMinimumHeight(150);
    }
    connect(keys_, &KeyGrid::keyClicked, this, [this](int n) {
        core::handled(s_.log, logName("DTKeys_LfClick"), [&] {
            if (editor_.clickKey(n)) keyChanged();
        });
    });
    connect(keys_, &KeyGrid::dropped, this, [this](const KeyDrag& d, int n) {
        // Runs once the drag has ended: a prompt never opens inside it.
        QMetaObject::invokeMethod(this, [this, d, n] { keyDropped(d, n); }, Qt::QueuedConnection);
    });
    outer->addWidget(keys_, 0, editor_.psButton ? Qt::AlignHCenter : Qt::Alignment());

    auto* lower = new QHBoxLayout;
    auto* extns = new QGroupBox(this);
    extns->setObjectName(QStringLiteral("FrameExtns"));
    stations_ = new CaptionedTable(0, 2, extns);
    stations_->setObjectName(QStringLiteral("DataTable1"));
    stations_->setHorizontalHeaderLabels({QString(), QString()});
    stations_->verticalHeader()->hide();
    stations_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    stations_->setSelectionBehavior(QAbstractItemView::SelectRows);
    stations_->setSelectionMode(QAbstractItemView::SingleSelection);
    stations_->setColumnWidth(0, 56);
    stations_->horizontalHeader()->setStretchLastSection(true);
    stations_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stations_->setFixedWidth(170);
    connect(stations_, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        if (row != previous && !switchingRow_) stationChanged(row);
    });
    auto* extnsLayout = new QVBoxLayout(extns);
    extnsLayout->addWidget(stations_);
    lower->addWidget(extns);

    auto* middle = new QVBoxLayout;
    typeFrame_ = new QGroupBox(this);
    typeFrame_->setObjectName(QStringLiteral("FrameTelType"));
    typeBox_ = new QComboBox(typeFrame_);
    typeBox_->setObjectName(QStringLiteral("ComboTelType"));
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
    connect(pages_, &QTabBar::tabBarClicked, this, [this](int page) {
        if (page >= 0) initialiseToolbar(page + 1);
    });
    functionLayout->addWidget(pages_);
    tabs_ = new QWidget(functionFrame_);
    tabs_->setObjectName(QStringLiteral("TabStrip1"));
    tabsLayout_ = new QGridLayout(tabs_);
    tabsLayout_->setSpacing(2);
    tabsLayout_->setContentsMargins(0, 0, 0, 0);
    tabGroup_ = new QButtonGroup(this);
    tabGroup_->setExclusive(true);
    connect(tabGroup_, &QButtonGroup::buttonClicked, this,
            [this](QAbstractButton* b) { selectFunction(b->property("Tag").toString()); });
    functionLayout->addWidget(tabs_);
    functionLayout->addStretch();
    middle->addWidget(functionFrame_, 1);
    lower->addLayout(middle, 1);

    auto* right = new QVBoxLayout;
    listFrame_ = new QGroupBox(this);
    listFrame_->setObjectName(QStringLiteral("FrameItemsList"));
    list_ = new SelectionListView(owner, listFrame_);
    list_->dragValueOf = [this](int row) {
        if (row < 0 || row >= listData_.rows.size()) return QString();
        return editor_.dragValueOf(listData_.rows.at(row));
    };
    connect(list_, &SelectionListView::keyDroppedBack, this, [this](int n) {
        QMetaObject::invokeMethod(this, [this, n] {
            core::handled(s_.log, logName("DTList_DragDrop"), [&] {
                editor_.changeButtonData(n, NoFunctionCode);
                keyChanged();
                refreshList();
            });
        }, Qt::QueuedConnection);
    });
    auto* listLayout = new QVBoxLayout(listFrame_);
    listLayout->addWidget(list_);
    right->addWidget(listFrame_);

    oneTouchFrame_ = new QGroupBox(this);
    oneTouchFrame_->setObjectName(QStringLiteral("Frame1Touch"));
    oneTouch_ = new OneTouchBox(s_, owner, oneTouchFrame_);
    connect(oneTouch_, &OneTouchBox::keyDropped, this, [this](int n) {
        if (n >= 1 && n <= editor_.keyCount()) oneTouch_->setText(editor_.key(n).mid(2));
    });
    auto* instruction = new QLabel(oneTouchFrame_);
    instruction->setObjectName(QStringLiteral("Label2"));
    instruction->setWordWrap(true);
    auto* oneTouchLayout = new QVBoxLayout(oneTouchFrame_);
    oneTouchLayout->addWidget(oneTouch_);
    oneTouchLayout->addWidget(instruction);
    oneTouchLayout->addStretch();
    right->addWidget(oneTouchFrame_);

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

    listFrame_->hide();
    oneTouchFrame_->hide();
    resize(720, 520);
}

bool ButtonsWindow::readFromKelb() { return readKeyFormFromKelb(s_, *rs_); }

void ButtonsWindow::fillStationList() {
    switchingRow_ = true;
    stations_->setUpdatesEnabled(false);
    stations_->setRowCount(int(editor_.rows.size()));
    for (int r = 0; r < editor_.rows.size(); ++r) {
        stations_->setItem(r, 0, new QTableWidgetItem(editor_.rows[r].station));
        stations_->setItem(r, 1, new QTableWidgetItem(editor_.rows[r].number));
    }
    highlightRows();
    stations_->setUpdatesEnabled(true);
    switchingRow_ = false;
    if (!editor_.rows.isEmpty()) {
        stations_->setCurrentCell(0, 0);
        stationChanged(0);
    }
}

void ButtonsWindow::selectStation(int row) {
    if (row >= 0 && row < stations_->rowCount()) stations_->setCurrentCell(row, 0);
}

void ButtonsWindow::highlightRows() {
    for (int r = 0; r < stations_->rowCount(); ++r)
        for (int c = 0; c < 2; ++c)
            if (QTableWidgetItem* it = stations_->item(r, c))
                it->setBackground(r == editor_.copiedRow ? QColor(0, 255, 0) : Light3D);
}

void ButtonsWindow::stationChanged(int row) {
    core::handled(s_.log, logName("DataTable1_RowChange"), [&] {
        // The held keys go back into the row they were read from.
        editor_.storeKeyData();
        listFrame_->hide();
        oneTouchFrame_->hide();
        core::logged(s_.log, logName("LoadForm"), [&] {
            editor_.loadForm(row);
            if (!editor_.psButton) {
                const bool loading = loadingForm_;
                loadingForm_ = true;
                typeBox_->setCurrentIndex(std::max(0, typeBox_->findText(editor_.typeName)));
                loadingForm_ = loading;
            }
            showKeys();
        });
        selectFirstFunctionTab();
    });
}

void ButtonsWindow::showKeys() {
    core::logged(s_.log, logName("GetAllButtonLabels"), [&] {
        keys_->setUpdatesEnabled(false);
        const KeyLayout& l = editor_.layout;
        if (!editor_.psButton)
            for (int r = 0; r < l.rows; ++r) keys_->markRow(r, r >= l.rows - editor_.activeRows);
        for (int n = 1; n <= editor_.keyCount(); ++n) {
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
    buttons_[Apply]->setEnabled(editor_.changed);
    showKeys();
}

QAbstractButton* ButtonsWindow::functionTab(const QString& code) const {
    for (QAbstractButton* b : tabGroup_->buttons())
        if (b->property("Tag").toString() == code) return b;
    return nullptr;
}

void ButtonsWindow::initialiseToolbar(int page) {
    core::logged(s_.log, logName("InitialiseToolbar"), [&] {
        for (QAbstractButton* b : tabGroup_->buttons()) {
            tabGroup_->removeButton(b);
            delete b;
        }
        pages_->setCurrentIndex(page - 1);
        const QList<FunctionTab> tabs = toolbarTabs(s_, catalogue_, page == 1 ? 1 : 18, page == 1 ? 17 : KeyCodeCount,
                                                    editor_.psButton ? PortableKeys : StationKeys);
        for (int i = 0; i < tabs.size(); ++i) {
            auto* b = new QToolButton(tabs_);
            b->setText(tabs[i].caption);
            b->setToolTip(tabs[i].toolTip);
            b->setProperty("Tag", tabs[i].code);
            b->setObjectName(QStringLiteral("Tab") + tabs[i].code);
            b->setCheckable(true);
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            tabGroup_->addButton(b);
            tabsLayout_->addWidget(b, i / 3, i % 3);
        }
        selectFirstFunctionTab();
    });
}

void ButtonsWindow::selectFirstFunctionTab() {
    const QList<QAbstractButton*> tabs = tabGroup_->buttons();
    if (tabs.isEmpty()) return;
    tabs.front()->setChecked(true);
    selectFunction(tabs.front()->property("Tag").toString());
}

void ButtonsWindow::selectFunction(const QString& code) {
    core::handled(s_.log, logName("TabStrip1_Click"), [&] {
        if (QAbstractButton* b = functionTab(code)) b->setChecked(true);
        editor_.selectedFunction = code;
        if (code.isEmpty()) return;
        if (code == ClearAllCode) {
            if (editor_.clearAllButtons()) keyChanged();
            selectFirstFunctionTab();
            return;
        }
        switch (editor_.panelOf(code)) {
        case Panel::List:
            refreshList();
            break;
        case Panel::OneTouch: {
            listFrame_->hide();
            oneTouchFrame_->show();
            help_->hide();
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
            const QString caption = tab ? tab->text() : code == NoFunctionCode ? s_.text(2366) : name ? *name : QString();
            help_->setText(s_.text(2385) + caption + s_.text(2386));
            help_->show();
            break;
        }
        }
    });
}

void ButtonsWindow::refreshList() {
    core::logged(s_.log, logName("CreateSelectionList"), [&] {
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

void ButtonsWindow::keyDropped(const KeyDrag& d, int n) {
    core::handled(s_.log, logName("DTKeys_DragDrop"), [&] {
        if (d.source == QLatin1String("txt1Touch")) {
            const QString text = oneTouch_->text();
            if (text.isEmpty()) return;
            if (!editor_.dropOneTouch(n, text)) {
                oneTouch_->setFocus();
                return;
            }
            keyChanged();
        } else if (d.source == QLatin1String("DTList")) {
            if (!editor_.dropListValue(n, d.value)) return;
            keyChanged();
            refreshList();
        } else if (d.source == QLatin1String("DTKeys")) {
            if (editor_.dropKey(d.value.toInt(), n)) keyChanged();
        }
    });
}

void ButtonsWindow::showNumbersAnew() {
    if (!rs_) return;
    core::handled(s_.log, logName("DataTable1_RowChange"), [&] {
        editor_.showNumbersAnew();
        for (int r = 0; r < editor_.rows.size(); ++r)
            if (QTableWidgetItem* it = stations_->item(r, 1)) it->setText(editor_.rows[r].number);
        showKeys();  // the keys keep their values; their labels show the new numbers
    });
}

bool ButtonsWindow::save(bool silent) {
    bool saved = false;
    if (!rs_) return false;
    BusyPointer busy(s_.prompts);
    core::handled(s_.log, logName("cmdButtons_Click"), [&] {
        core::logged(s_.log, logName("SaveData"), [&] { editor_.saveRows(*rs_); });
        if (!forms::writeFormDataToKELB(s_, *rs_, silent)) {
            // The PBX differs from the form: its changes stay to be sent again.
            editor_.changed = true;
            buttons_[Apply]->setEnabled(true);
            s_.prompts.message(core::Msg(s_.lang).warning().text(3987).title(2599).build());
            return;
        }
        editor_.changed = false;
        buttons_[Apply]->setEnabled(false);
        saved = true;
    });
    return saved;
}

void ButtonsWindow::click(Button b) {
    switch (b) {
    case OK:
        if (!editor_.changed || save(true)) closeWithFrame();
        break;
    case Apply:
        save(false);
        break;
    case Cancel:
        closeWithFrame();
        break;
    case Copy: {
        const int row = stations_->currentRow();
        if (row < 0) {
            s_.prompts.message(core::Msg(s_.lang).information().text(2375).title(2376).build());
            break;
        }
        editor_.copiedRow = row;
        highlightRows();
        buttons_[Paste]->setEnabled(true);
        buttons_[PasteAll]->setEnabled(true);
        break;
    }
    case Paste:
    case PasteAll:
        core::handled(s_.log, logName("cmdButtons_Click"), [&] {
            const int to = b == Paste ? stations_->currentRow() : -1;
            if (b == Paste && to < 0) return;
            if (editor_.pasteKeys(to)) keyChanged();
            if (b == PasteAll) {
                buttons_[Paste]->setEnabled(false);
                buttons_[PasteAll]->setEnabled(false);
            }
        });
        break;
    }
}

void ButtonsWindow::closeWithFrame() { closeKeyForm(this); }

void ButtonsWindow::closeEvent(QCloseEvent* e) {
    if (!core::confirmDiscardChanges(s_, editor_.changed, windowTitle())) {
        e->ignore();
        return;
    }
    e->accept();
}

bool ButtonsWindow::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate && rs_) {
        core::handled(s_.log, logName("Form_Activate"), [&] {
            QStringList columns;
            for (int i = 0; i < rs_->fieldCount(); ++i) columns << rs_->fieldName(i);
            s_.fieldHelp.show(s_, columns);
        });
    }
    return QWidget::event(e);
}

QWidget* ButtonsForm::createWindow(QWidget* parent, const core::FormLoadContext& context) {
    return new ButtonsWindow(s_, catalogue_, context, parent);
}

}  // namespace wxa::keys
