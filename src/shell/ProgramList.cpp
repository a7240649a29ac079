/*
 * Shows the programme list of the open site in a grid and opens the chosen programme's form.
 * readProgramList fills ProgramListWindow's rows_ from the metadata's ProgramList table for the
 * site's country, system and version. loadForm copies those rows into a ProgramGrid, whose hidden
 * fourth column carries each form tag. findNext passes the grid's current row to findProgram,
 * which searches forward and then wraps round. showProgram either runs one of the ProgramCommands
 * for a few fixed programme numbers or asks loadForms to open the row's form, and it records the
 * tag in the session first.
 */
#include "ProgramList.h"

#include "core/ErrorLog.h"
#include "core/Messages.h"
#include "core/Session.h"
#include "i18n/Captions.h"
#include "platform/Database.h"
#include "platform/Prompts.h"
#include "forms/StandInForm.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <algorithm>

namespace wxa::shell {

using core::Msg;

namespace {

// Places are in twips (1/1440 inch), 15 to the pixel.
constexpr int px(int twips) { return twips / 15; }

// A width in twips, like the other places here; px(870) gives a 58-pixel number column.
constexpr int NumberWidth = 870;
constexpr int Columns = 4;
// Column 3 holds the form tag. The grid hides it, and loadForm shades only the columns before it.
constexpr int TagColumn = 3;

// Numbers of texts in the session's language table. TitleText also titles every message box this
// window shows.
constexpr int TitleText = 2511;
constexpr int NoFormText = 2512;
constexpr int OnLineOnlyText = 2513;
constexpr int InstructionText = 2514;
constexpr int NoMatchText = 3947;

bool inRange(int code, int low, int high) { return code >= low && code <= high; }

// An empty cell never matches, so blank numbers or names are passed over.
bool matches(const QString& cell, const QString& text) {
    return !cell.isEmpty() && cell.contains(text, Qt::CaseInsensitive);
}

// The first row of first..last whose number, then whose name, matches.
int searchRange(const QVector<ProgramRow>& rows, int first, int last, const QString& text) {
    // The whole range is searched for a matching number before any name is tried. If row 3's name
    // and row 4's number both match, the result is 4.
    for (int r = first; r <= last; ++r)
        if (matches(rows[r].index, text)) return r;
    for (int r = first; r <= last; ++r)
        if (matches(rows[r].name, text)) return r;
    return -1;
}

}  // namespace

// Rows are appended and never cleared here; loadForm empties rows_ before it calls this.
void readProgramList(const core::Session& s, const core::Identity& site, QVector<ProgramRow>& rows) {
    // The filter columns are named by the codes; a code outside them selects nothing.
    if (!inRange(site.country, 0, 5) || !inRange(site.system, 1, 4) || !inRange(site.version, 0, 4)) return;
    // The codes become parts of column names. Country 2, system 1, version 3 give "Country2 = 1
    // AND System1 = 1 AND Version3 = 1", and the range check above keeps each name among the
    // filter columns.
    const Rows found = s.metaDB->query(
        QStringLiteral("SELECT ProListIndex, ProListProgramName, ProListDefault, ProListFormTag FROM ProgramList "
                       "WHERE Country%1 = 1 AND System%2 = 1 AND Version%3 = 1 ORDER BY ProListIndex")
            .arg(site.country)
            .arg(site.system)
            .arg(site.version));
    for (const QVariantList& row : found.rows) {
        ProgramRow p;
        p.index = row.at(0).toString();
        // Columns 1 and 2 hold text numbers, which are looked up in the session's language table.
        p.name = s.text(row.at(1).toInt());
        p.defaultText = s.text(row.at(2).toInt());
        p.formTag = row.at(3).toString();
        rows.append(p);
    }
}

// With 5 rows, current 2, and a match only in row 1, the first pass over rows 3..4 finds nothing,
// and the second pass over 0..2 returns 1. With current -1 the first pass already covers every
// row.
int findProgram(const QVector<ProgramRow>& rows, int current, const QString& text) {
    const int last = static_cast<int>(rows.size()) - 1;
    if (const int r = searchRange(rows, current + 1, last, text); r >= 0) return r;
    // This runs only when a row is current. min() keeps the range inside the list if current lies
    // past its end.
    if (current + 1 > 0) return searchRange(rows, 0, std::min(current, last), text);
    return -1;
}

// Row heights are fixed at px(500) = 33 pixels, and the visible columns are 58, 156 and 366 pixels
// wide. resizeEvent later shares the window's width between columns 1 and 2.
ProgramGrid::ProgramGrid(QWidget* parent) : QTableWidget(0, Columns, parent) {
    setObjectName(QStringLiteral("DataTable1"));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(true);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(px(500));
    horizontalHeader()->setDefaultAlignment(Qt::Alignment(int(Qt::AlignCenter) | int(Qt::TextWordWrap)));
    horizontalHeader()->setStretchLastSection(false);
    setColumnWidth(0, px(NumberWidth));
    setColumnWidth(1, px(2340));
    setColumnWidth(2, px(5490));
    setColumnHidden(TagColumn, true);
    setHorizontalHeaderLabels({QStringLiteral("No."), QStringLiteral("Program Description"),
                               QStringLiteral("Default Value"), QString()});
}

void ProgramGrid::setColumnHeading(int column, const QString& text) {
    // A column may have no header item yet, so one is created before the heading is set.
    QTableWidgetItem* item = horizontalHeaderItem(column);
    if (!item) setHorizontalHeaderItem(column, item = new QTableWidgetItem);
    item->setText(text);
}

// The list has no column groups.
void ProgramGrid::setColumnGroup(int, const QString&) {}

// The window loads its data in the constructor. Anything thrown while titling or filling is given
// to core::handled under this form's name, so the window is still built.
ProgramListWindow::ProgramListWindow(core::Session& s, ProgramCommands commands, QWidget* parent)
    : QWidget(parent), s_(s), commands_(std::move(commands)), grid_(new ProgramGrid(this)) {
    setObjectName(QStringLiteral("frmProgramList"));
    // Closing the window deletes it, together with the grid and rows_.
    setAttribute(Qt::WA_DeleteOnClose);

    // The top row: Show with the instruction, Find with the search text,
    // and Close at the right edge; the grid below.
    auto* showFrame = new QFrame(this);
    showFrame->setObjectName(QStringLiteral("Frame1"));
    showFrame->setFrameShape(QFrame::StyledPanel);
    show_ = new QPushButton(QStringLiteral("&Show"), showFrame);
    show_->setObjectName(QStringLiteral("cmdShow"));
    instruction_ = new QLabel(showFrame);
    instruction_->setObjectName(QStringLiteral("LabelInstruction"));
    auto* showRow = new QHBoxLayout(showFrame);
    showRow->setContentsMargins(px(120), px(60), px(120), px(60));
    showRow->addWidget(show_);
    showRow->addWidget(instruction_);

    auto* findFrame = new QFrame(this);
    findFrame->setObjectName(QStringLiteral("Frame2"));
    findFrame->setFrameShape(QFrame::StyledPanel);
    findButton_ = new QPushButton(QStringLiteral("&Find"), findFrame);
    findButton_->setObjectName(QStringLiteral("cmdFind"));
    find_ = new QLineEdit(findFrame);
    find_->setObjectName(QStringLiteral("txtFind"));
    find_->setMinimumWidth(px(1800));
    auto* findRow = new QHBoxLayout(findFrame);
    findRow->setContentsMargins(px(60), px(60), px(60), px(60));
    findRow->addWidget(findButton_);
    findRow->addWidget(find_, 1);

    close_ = new QPushButton(QStringLiteral("&Close"), this);
    close_->setObjectName(QStringLiteral("cmdClose"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(px(45));
    auto* top = new QHBoxLayout;
    top->setContentsMargins(px(60), 0, px(150), 0);
    top->addWidget(showFrame);
    top->addWidget(findFrame, 1);
    top->addWidget(close_, 0, Qt::AlignVCenter);
    layout->addLayout(top);
    layout->addWidget(grid_, 1);

    connect(show_, &QPushButton::clicked, this, &ProgramListWindow::showProgram);
    // A double-click on a row does the same as Show, acting on the grid's current row.
    connect(grid_, &QTableWidget::cellDoubleClicked, this, &ProgramListWindow::showProgram);
    connect(findButton_, &QPushButton::clicked, this, &ProgramListWindow::findNext);
    connect(find_, &QLineEdit::returnPressed, this, &ProgramListWindow::findNext);
    connect(close_, &QPushButton::clicked, this, [this] { forms::closeWithFrame(this); });

    core::handled(s_.log, QStringLiteral("frmProgramList - Form_Load"), [&] {
        // The title is also kept in the session's formLoad.caption.
        s_.formLoad.caption = s_.text(TitleText);
        setWindowTitle(s_.formLoad.caption);
        i18n::applyCaptions(objectName(), this, s_.lang);
        instruction_->setText(s_.text(InstructionText));
        loadForm();
    });
    // The window opens at sizeHint, 614 by 476 pixels.
    resize(sizeHint());
}

QSize ProgramListWindow::sizeHint() const { return {px(9210), px(7150)}; }

void ProgramListWindow::loadForm() {
    // Repainting is off while the rows are added and is turned back on before any error is
    // reported.
    grid_->setUpdatesEnabled(false);
    rows_.clear();
    // A row that cannot be read ends the filling; the rows before it stay.
    std::exception_ptr failure;
    // The exception is held rather than left to escape. This lets the rows read before the failure
    // reach the grid, and it gets rethrown under core::logged only after updates are enabled
    // again.
    try {
        readProgramList(s_, s_.site, rows_);
    } catch (...) {
        failure = std::current_exception();
    }
    const QBrush shade = QApplication::palette().brush(QPalette::Midlight);
    grid_->setRowCount(static_cast<int>(rows_.size()));
    for (int r = 0; r < rows_.size(); ++r) {
        const ProgramRow& p = rows_[r];
        const QString cells[Columns] = {p.index, p.name, p.defaultText, p.formTag};
        for (int c = 0; c < Columns; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c < TagColumn) item->setBackground(shade);
            grid_->setItem(r, c, item);
        }
    }
    // Selecting row 0 gives Show a row and makes Find start below the first row. An empty list
    // leaves the current row at -1, so Find searches every row.
    if (!rows_.isEmpty()) grid_->setCurrentCell(0, 0);
    grid_->setUpdatesEnabled(true);
    if (failure) core::logged(s_.log, QStringLiteral("frmProgramList - LoadForm"), [&] { std::rethrow_exception(failure); });
}

void ProgramListWindow::findNext() {
    core::handled(s_.log, QStringLiteral("frmProgramList - cmdFind_Click"), [&] {
        // The search starts after the grid's current row, which the user may have moved by
        // clicking, not after the last match.
        const int r = findProgram(rows_, grid_->currentRow(), find_->text());
        if (r < 0) {  // the selection stays
            // The no-match message includes the search text.
            s_.prompts.message(Msg(s_.lang).information().text(NoMatchText).plain(find_->text()).title(TitleText).build());
            return;
        }
        grid_->setCurrentCell(r, 0);
        grid_->scrollToItem(grid_->item(r, 0));
    });
}

void ProgramListWindow::showProgram() {
    core::handled(s_.log, QStringLiteral("frmProgramList - cmdShow_Click"), [&] {
        // This is -1 when no row is current. The bound on rows_ also covers a grid whose rows
        // outnumber the list.
        const int r = grid_->currentRow();
        if (r < 0 || r >= rows_.size()) {
            s_.prompts.message(Msg(s_.lang).information().text(InstructionText).title(TitleText).build());
            return;
        }
        const ProgramRow& p = rows_[r];
        auto refuse = [&](int text) { s_.prompts.message(Msg(s_.lang).warning().text(text).title(TitleText).build()); };
        // Programme numbers are compared as shown, brackets included.
        if (p.index == QLatin1String("[000]")) {
            // Time and date needs a live connection; the PS programmes below check the interactive
            // mode instead.
            if (s_.onLine) commands_.timeDate();
            else refuse(OnLineOnlyText);
        } else if (p.index == QLatin1String("[650]") || p.index == QLatin1String("[651]")) {
            if (s_.interactiveMode) commands_.psRegistration();
            else refuse(OnLineOnlyText);
        } else if (p.index == QLatin1String("[682]")) {
            if (s_.interactiveMode) commands_.psDataClear();
            else refuse(OnLineOnlyText);
        } else if (p.index == QLatin1String("[990]")) {
            commands_.optionsEditor();
        } else if (p.index == QLatin1String("[991]")) {
            // The class-of-service option bits have an editor of their own.
            s_.formLoad.tag = QStringLiteral("COSAddBit");
            // The tag is stored in the session before loadForms runs, just like in the general
            // case below.
            commands_.loadForms(s_.formLoad.tag);
        } else {
            // The session's tag is overwritten even when it is empty and the form is then refused.
            s_.formLoad.tag = p.formTag;
            if (p.formTag.isEmpty()) refuse(NoFormText);
            else commands_.loadForms(p.formTag);
        }
    });
}

void ProgramListWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSize size = event->size();
    // Small sizes are ignored: below px(300) = 20 pixels wide or px(1280) = 85 pixels high.
    if (isMinimized() || size.width() < px(300) || size.height() < px(1280)) return;
    // The space left after px(1380) = 92 pixels is shared 3 to 7. At 614 pixels, w is 522, so the
    // columns get 156 and 365.
    const double w = size.width() - px(135 + 1245);
    grid_->setColumnWidth(1, static_cast<int>(w * 3 / 10));
    grid_->setColumnWidth(2, static_cast<int>(w * 7 / 10));
}

// In the main window the list closes with its frame.

}  // namespace wxa::shell
