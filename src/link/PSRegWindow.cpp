/*
 * Lists the site database's portable stations in a grid and lets the user tick stations to
 * register or terminate at the PBX through the link. Construction wires the widgets and runs load,
 * which may first read the form from the PBX; the first show then queues activate, which closes
 * the window when loading did not finish or no station has a number. A click on a tick box goes
 * through itemChanged, which undoes the click and reapplies it through setTick so that the rules
 * decide. saveData sends the registrations, then the terminations, reads the registration block
 * back when the PBX changed, and writes PSTINFO and PSTNUM in one transaction. The filling_ flag,
 * set around every change the code makes to the grid itself, keeps those changes from reaching
 * itemChanged.
 */
#include "PSRegWindow.h"

#include "Link.h"
#include "blocks/BlockReadWrite.h"
#include "core/ErrorLog.h"
#include "core/FieldWords.h"
#include "core/Messages.h"
#include "core/Session.h"
#include "forms/PrintSetup.h"
#include "i18n/Captions.h"
#include "platform/Clock.h"
#include "platform/Recordset.h"
#include "sysmodel/NumberPlan.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace wxa::link {

namespace {

// Names the window in its Tag property and in formLoad, and prefixes every handler name given to
// the error log.
const QString Tag = QStringLiteral("PSRegis");
const QString GridSource = QStringLiteral("Select PSTREG_PKF,PSTNUM,PSTINFO from PortableStation");
// The site's columns the grid shows, by grid column; the tick and result
// columns have none.
const QStringList GridFields{QStringLiteral("PSTREG_PKF"), QStringLiteral("PSTNUM"), QStringLiteral("PSTINFO")};
// The number-plan blocks, read again after a station gave up its number.
constexpr int NumberPlanBlocks[] = {3, 4, 52, 90};
// Period of the status counter during a station command; each tick rewrites the status with the
// whole seconds since beginWait.
constexpr int WaitTickMs = 1000;

// The grid, which takes its column headings and group titles from the
// captions table (the group title becomes the heading's tool tip).
class StationGrid final : public QTableWidget, public i18n::CaptionedGrid {
public:
    // Every column gets a header item here, so the two caption setters below can write into it
    // without a null check.
    StationGrid(int columns, QWidget* parent) : QTableWidget(0, columns, parent) {
        setObjectName(QStringLiteral("DataTable1"));
        for (int c = 0; c < columns; ++c) setHorizontalHeaderItem(c, new QTableWidgetItem);
    }
    void setColumnHeading(int column, const QString& text) override { horizontalHeaderItem(column)->setText(text); }
    void setColumnGroup(int column, const QString& text) override { horizontalHeaderItem(column)->setToolTip(text); }
};

// Only the register and terminate columns hold check boxes; setTick and itemChanged ignore any
// other column.
bool isTickColumn(int column) { return column == PSRegWindow::ColRegister || column == PSRegWindow::ColTerminate; }

}  // namespace

// The three cmdButtons are OK, Apply and Cancel by their connections below; the print button and
// Ctrl+P both print the form.
PSRegWindow::PSRegWindow(core::Session& session, Link& link, QWidget* parent)
    : QDialog(parent), s_(session), link_(link), grid_(new StationGrid(ColumnCount, this)), status_(new QLabel(this)),
      fieldDesc_(new QLabel(this)), waitTimer_(new QTimer(this)) {
    setObjectName(QStringLiteral("frmPSReg"));
    setProperty("Tag", Tag);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    grid_->verticalHeader()->hide();
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    status_->setObjectName(QStringLiteral("StatusPanel"));
    status_->setFrameShape(QFrame::Box);
    status_->setAlignment(Qt::AlignCenter);
    QFont bold = status_->font();
    bold.setBold(true);
    status_->setFont(bold);
    status_->hide();

    fieldDesc_->setObjectName(QStringLiteral("LabelFieldDesc"));
    auto* print = new QPushButton(this);
    print->setObjectName(QStringLiteral("cmdPrint"));
    print->setAutoDefault(false);  // Enter stays with OK
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(fieldDesc_, 1);
    buttons->addWidget(print);
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(this);
        b->setObjectName(QStringLiteral("cmdButtons(%1)").arg(i));
        buttons_ << b;
        buttons->addWidget(b);
    }
    // Apply stays disabled until markChanged, and a save in which every command succeeded disables
    // it again.
    buttons_[1]->setEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_);
    layout->addWidget(status_);
    layout->addLayout(buttons);

    waitTimer_->setInterval(WaitTickMs);
    connect(waitTimer_, &QTimer::timeout, this, &PSRegWindow::waitTick);
    connect(grid_, &QTableWidget::itemChanged, this, &PSRegWindow::itemChanged);
    connect(buttons_[0], &QPushButton::clicked, this, &PSRegWindow::okClicked);
    connect(buttons_[1], &QPushButton::clicked, this, &PSRegWindow::applyClicked);
    connect(buttons_[2], &QPushButton::clicked, this, &PSRegWindow::cancelClicked);
    connect(print, &QPushButton::clicked, this, &PSRegWindow::activeFormPrint);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this), &QShortcut::activated, this, &PSRegWindow::activeFormPrint);
    // currentCellChanged also fires when only the row moves; the field description is refreshed
    // only when the column changes.
    connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row, int column, int, int previousColumn) {
        if (column != previousColumn) currentMoved(row, column);
    });

    // loaded_ ends true only when load reached its last steps and handled's result is true;
    // otherwise activate closes the window.
    loaded_ = core::handled(s_.log, Tag + QStringLiteral(" - Form_Load"), [&] { load(); }) && loaded_;
}

void PSRegWindow::load() {
    const BusyPointer busy(s_.prompts);
    s_.formLoad.tag = Tag;
    setWindowTitle(s_.text(text::RegistrationCaption));
    s_.formLoad.caption = windowTitle();
    s_.formLoad.sql = GridSource;
    i18n::applyCaptions(QStringLiteral("frmPSReg"), this, s_.lang);

    Recordset gridRS(*s_.siteDB, GridSource);
    // In interactive mode the form is read from the PBX into the site database first; if the link
    // went, load returns with loaded_ still unset, and the recordset is requeried so the count in
    // the title reflects the fresh rows.
    if (s_.interactiveMode && s_.transferRunner) {
        s_.transferRunner->run(core::TransferOpCode::OpReadForm, &gridRS);
        if (!s_.onLine) return;
        gridRS.requery();
    }
    loadForm();
    // The title gets the record count, e.g. twelve stations give " ; 12" followed by the Records
    // text.
    setWindowTitle(windowTitle() + QStringLiteral(" ; %1").arg(gridRS.recordCount()) + s_.text(text::Records));
    grid_->resizeColumnsToContents();
    grid_->horizontalHeader()->setStretchLastSection(true);
    // The width is at least 560 pixels, or the header's length plus 60; a 700-pixel header gives
    // 760 by 520.
    resize(qMax(560, grid_->horizontalHeader()->length() + 60), 520);
    fieldDesc_->clear();
    loaded_ = true;
    // Moving to the number column of the first row fires currentCellChanged, which refills the
    // description just cleared.
    if (grid_->rowCount() > 0) grid_->setCurrentCell(0, ColNumber);
    showFieldHelp();
}

// GridFields holds three names, so value() yields an empty name for a column beyond them.
void PSRegWindow::currentMoved(int, int column) {
    fieldDesc_->setText(core::getColName(s_, GridFields.value(column)));
}

void PSRegWindow::showFieldHelp() { s_.fieldHelp.show(s_, GridFields); }

void PSRegWindow::activeFormPrint() {
    core::handled(s_.log, Tag + QStringLiteral(" - ActiveFormPrint"), [&] { forms::activeFormPrint(s_, this); });
}

// F5, F6 and F7 act as the OK, Apply and Cancel buttons; any other key keeps the dialog's own
// handling.
void PSRegWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_F5: okClicked(); return;
    case Qt::Key_F6: applyClicked(); return;
    case Qt::Key_F7: cancelClicked(); return;
    default: QDialog::keyPressEvent(event);
    }
}

// Rebuilds the grid and keys_ together, so keys_ at a row is that row's PSTREG_PKF; stationCount_
// counts the rows that end up with a number, which activate checks.
void PSRegWindow::loadForm() {
    filling_ = true;
    grid_->setRowCount(0);
    keys_.clear();
    stationCount_ = 0;
    const sysmodel::NumberPlan plan(s_);
    // Sorting by key keeps the grid and keys_ in key order.
    const Rows rows = s_.siteDB->query(GridSource + QStringLiteral(" ORDER BY PSTREG_PKF"));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const int key = rows.at(i, QStringLiteral("PSTREG_PKF")).toInt();
        QString number = rows.at(i, QStringLiteral("PSTNUM")).toString();
        // The number as dialled, from the numbering maps; the stored one
        // when the maps do not hold the station.
        const QString pn = plan.getENPRowValue(QStringLiteral("PSTNUM"), QString::number(key));
        // A number from the plan replaces the stored one only when the plan yields one and the map
        // holds it.
        if (!pn.isEmpty() && s_.sysModel.maps.pnToExtnCol.contains(pn)) number = s_.sysModel.maps.pnToExtnCol.item(pn);
        if (!number.isEmpty()) ++stationCount_;
        const bool registered = rows.at(i, QStringLiteral("PSTINFO")).toInt() == 1;

        const int row = grid_->rowCount();
        grid_->insertRow(row);
        keys_ << key;
        // The key is padded to two digits: 7 shows as "07", while 123 stays "123".
        setCell(row, ColIndex, QStringLiteral("%1").arg(key, 2, 10, QLatin1Char('0')));
        setCell(row, ColNumber, number);
        // Registered means PSTINFO equal to 1; later steps test registration by comparing this
        // cell with onLetter.
        setCell(row, ColRegistered, registered ? QString(s_.onLetter) : QString(s_.offLetter));
        for (Column c : {ColRegister, ColTerminate}) {
            auto* item = new QTableWidgetItem;
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
            grid_->setItem(row, c, item);
        }
        setCell(row, ColResult, QString());
    }
    filling_ = false;
}

// A missing cell is created read-only; std::exchange saves filling_ and restores it, so a call
// made while loadForm is filling leaves the flag true.
void PSRegWindow::setCell(int row, Column column, const QString& text) {
    QTableWidgetItem* item = grid_->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        grid_->setItem(row, column, item);
    }
    const bool filling = std::exchange(filling_, true);
    item->setText(text);
    filling_ = filling;
}

void PSRegWindow::setChecked(int row, Column column, bool on) {
    const bool filling = std::exchange(filling_, true);
    grid_->item(row, column)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    filling_ = filling;
}

QString PSRegWindow::cell(int row, Column column) const {
    const QTableWidgetItem* item = grid_->item(row, column);
    return item ? item->text() : QString();
}

bool PSRegWindow::ticked(int row, Column column) const {
    const QTableWidgetItem* item = grid_->item(row, column);
    return item && item->checkState() == Qt::Checked;
}

// Ticking register needs a number (a message otherwise) and an unregistered station; ticking
// terminate needs a registered one. Unticking, or ticking a box already ticked, passes the rules.
// The result tells whether the box was set and the window marked changed.
bool PSRegWindow::setTick(int row, Column column, bool on) {
    if (row < 0 || row >= grid_->rowCount() || !isTickColumn(column)) return false;
    if (on && !ticked(row, column)) {
        const bool registered = cell(row, ColRegistered) == QString(s_.onLetter);
        if (column == ColRegister) {
            if (cell(row, ColNumber).isEmpty()) {
                s_.prompts.message(
                    core::Msg(s_.lang).information().text(text::NoNumber).title(text::RegistrationTitle).build());
                return false;
            }
            if (registered) return false;
        } else if (!registered) {
            return false;
        }
    }
    setChecked(row, column, on);
    markChanged();
    return true;
}

void PSRegWindow::itemChanged(QTableWidgetItem* item) {
    if (filling_ || !isTickColumn(item->column())) return;
    const bool on = item->checkState() == Qt::Checked;
    // The click has ticked the box already: the rules decide from before.
    setChecked(item->row(), Column(item->column()), !on);
    // When setTick refuses, the box stays as it was before the click.
    core::handled(s_.log, Tag + QStringLiteral(" - DataTable1_BeforeBeginEdit"),
                  [&] { setTick(item->row(), Column(item->column()), on); });
}

void PSRegWindow::markChanged() {
    changed_ = true;
    buttons_[1]->setEnabled(true);
}

// activate runs once, on the first show, queued with no delay so the dialog is on screen before
// any message or reject.
void PSRegWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (std::exchange(activated_, true)) return;
    QTimer::singleShot(0, this, &PSRegWindow::activate);
}

void PSRegWindow::activate() {
    core::handled(s_.log, Tag + QStringLiteral(" - Form_Activate"), [&] {
        if (!loaded_) {
            QDialog::reject();
            return;
        }
        // A grid without a single station number leaves nothing to register: the user is told to
        // give numbers and the window closes.
        if (stationCount_ != 0) {
            showFieldHelp();
            return;
        }
        s_.prompts.message(core::Msg(s_.lang)
                               .information()
                               .text(text::NoStationNumbers)
                               .cr()
                               .text(text::GiveNumbers)
                               .title(text::NoStationsTitle)
                               .build());
        QDialog::reject();
    });
}

void PSRegWindow::showStatus(const QString& text) {
    status_->setText(text);
    status_->show();
    status_->raise();
    // Processing events lets the status paint before the blocking link call that follows it.
    QApplication::processEvents();
}

void PSRegWindow::beginWait(const QString& text) {
    waitText_ = text;
    waitStartMs_ = s_.clock.monotonicMs();
    showStatus(text);
    waitTimer_->start();
}

void PSRegWindow::waitTick() {
    // Integer division drops the fraction: 3500 ms since the start shows 3.
    const qint64 seconds = (s_.clock.monotonicMs() - waitStartMs_) / 1000;
    status_->setText(waitText_ + QLatin1Char('\n') + s_.text(text::Waiting) + QString::number(seconds));
}

void PSRegWindow::endWait() { waitTimer_->stop(); }

bool PSRegWindow::linkLost() const { return !s_.onLine; }

// Works through the ticked register rows in grid order, retrying a failed station while the user
// answers Yes. Before every station but the first the user is asked whether to go on, with the
// previous success shown. Counts successes in registered; returns false when a station was given
// up or the link went.
bool PSRegWindow::registrations(int& registered) {
    bool allDone = true;
    QString result;
    bool first = true;
    // r is the last row handled; each pass searches from the row after it, so a row whose tick
    // stayed after a failure is not visited again.
    for (int r = -1;;) {
        int d = -1;
        for (int row = r + 1; row < grid_->rowCount() && d < 0; ++row)
            if (ticked(row, ColRegister)) d = row;
        if (d < 0) break;
        const QString station = cell(d, ColIndex);
        if (!first) {
            const Answer next = s_.prompts.message(core::Msg(s_.lang)
                                                       .question()
                                                       .plain(result)
                                                       .cr()
                                                       .cr()
                                                       .text(text::NextStation)
                                                       .title(text::RegistrationTitle)
                                                       .build());
            result.clear();
            if (next != Answer::Yes) break;
        }
        first = false;
        for (;;) {
            beginWait(s_.text(text::Registering) + station);
            const bool done = link_.registerPS(keys_.at(d));
            endWait();
            if (linkLost()) return false;
            if (done) {
                setCell(d, ColResult, s_.text(text::OpDone));
                setChecked(d, ColRegister, false);
                setCell(d, ColRegistered, QString(s_.onLetter));
                result = s_.text(text::StationWord) + station + s_.text(text::HasBeenRegistered);
                ++registered;
                break;
            }
            setCell(d, ColResult, s_.text(text::OpFailed));
            const Answer again = s_.prompts.message(core::Msg(s_.lang)
                                                        .question()
                                                        .text(text::RegistrationOf)
                                                        .plain(station)
                                                        .text(text::FailedWord)
                                                        .cr()
                                                        .text(text::TryAgain)
                                                        .title(text::RegistrationTitle)
                                                        .build());
            if (again != Answer::Yes) {
                allDone = false;
                break;
            }
        }
        r = d;
    }
    // The last success is shown as plain information, since no further question carries it.
    if (!result.isEmpty())
        s_.prompts.message(core::Msg(s_.lang).information().plain(result).title(text::RegistrationTitle).build());
    return allDone;
}

// Terminates the ticked stations in grid order and stops at the first failure; the rows that
// succeeded are returned in terminatedRows for store to clear their numbers.
bool PSRegWindow::terminations(QList<int>& terminatedRows) {
    showStatus(s_.text(text::PleaseWait) + QStringLiteral("...."));
    for (int r = -1;;) {
        int d = -1;
        for (int row = r + 1; row < grid_->rowCount() && d < 0; ++row)
            if (ticked(row, ColTerminate)) d = row;
        if (d < 0) return true;
        const QString station = cell(d, ColIndex);
        beginWait(s_.text(text::Terminating) + station);
        const bool done = link_.terminatePS(keys_.at(d));
        endWait();
        if (linkLost()) return false;
        if (!done) {
            setCell(d, ColResult, s_.text(text::OpFailed));
            s_.prompts.message(core::Msg(s_.lang)
                                   .warning()
                                   .text(text::TerminationOf)
                                   .plain(station)
                                   .text(text::FailedWord)
                                   .title(text::TerminateTitle)
                                   .build());
            // The stations after it are left as they are.
            return false;
        }
        setCell(d, ColResult, s_.text(text::OpDone));
        // A terminated station gives up its number, so its row shows none.
        setCell(d, ColNumber, QString());  // the station gives up its number
        setCell(d, ColRegistered, QString(s_.offLetter));
        setChecked(d, ColTerminate, false);
        terminatedRows << d;
        r = d;
    }
}

bool PSRegWindow::saveData(bool /*msgOn*/) {
    // A line that went while the window was open: nothing is sent, and
    // the window closes as the other forms do.
    if (!s_.onLine) {
        closing_ = true;
        QDialog::reject();
        return false;
    }
    // The whole window is disabled while commands run; both the normal and the exception path
    // enable it again and hide the status.
    setEnabled(false);
    showStatus(s_.text(text::PleaseWait) + QStringLiteral("....."));
    bool ok = false;
    try {
        ok = core::logged(s_.log, Tag + QStringLiteral(" - SaveData"), [&] {
            // The outcome of each command stands in the grid whatever
            // follows; a PBX whose state cannot be read back keeps the
            // outcomes the commands reported.
            int registered = 0;
            QList<int> terminatedRows;
            bool allDone = registrations(registered);
            // terminations is called before && is tested, so it runs even when a registration was
            // given up.
            if (!linkLost()) allDone = terminations(terminatedRows) && allDone;
            if (linkLost()) {
                closing_ = true;
                return false;
            }
            // The registration block is read back only when at least one command changed the PBX.
            const bool changedAtPbx = registered > 0 || !terminatedRows.isEmpty();

            showStatus(s_.text(text::ReadingState));
            core::BlockDefEntry& block = s_.blockDefs.at(RegistrationBlock);
            if (changedAtPbx) {
                blocks::BlockReadWrite io(s_, link_);
                if (io.rawDataToDB(RegistrationBlock)) {
                    for (int row = 0; row < grid_->rowCount(); ++row) {
                        // The block holds subItemNo values per station, the first of them at (key
                        // - 1) * subItemNo: with four values per station, key 3 reads index 8. An
                        // index outside the values counts as not registered.
                        const qsizetype at = qsizetype(keys_.at(row) - 1) * block.subItemNo;
                        const bool registered = at >= 0 && at < block.values.size() && block.values.at(at).toInt() == 1;
                        setCell(row, ColRegistered, registered ? QString(s_.onLetter) : QString(s_.offLetter));
                    }
                } else {
                    // Read at the next transfer; the commands' outcomes are
                    // kept meanwhile.
                    block.transferred = false;
                    allDone = false;
                    if (linkLost()) {
                        closing_ = true;
                        return false;
                    }
                    s_.prompts.message(
                        core::Msg(s_.lang).warning().text(text::StateNotRead).title(text::RegistrationTitle).build());
                }
            }

            // The registration column, read back or as the commands left it, is what store writes.
            QList<bool> registeredRows;
            for (int row = 0; row < grid_->rowCount(); ++row)
                registeredRows << (cell(row, ColRegistered) == QString(s_.onLetter));
            store(registeredRows, terminatedRows);
            if (!terminatedRows.isEmpty()) {
                // After terminations the PSTNUM numbering is initialised again and blocks 3, 4, 52
                // and 90 are marked as not transferred.
                sysmodel::NumberPlan(s_).initialisePhysical(QStringLiteral("PSTNUM"), false);
                for (int id : NumberPlanBlocks) s_.blockDefs.at(id).transferred = false;
            }
            // transfer.ok carries whether every command and the read-back succeeded.
            s_.transfer.ok = allDone;
            if (allDone) {
                changed_ = false;
                buttons_[1]->setEnabled(false);
            }
            return allDone;
        });
    } catch (...) {
        status_->hide();
        setEnabled(true);
        throw;
    }
    status_->hide();
    setEnabled(true);
    // The link went while a station command waited.
    if (closing_) QDialog::reject();
    return ok;
}

// Writes every grid row in one transaction. A row whose key is no longer in PortableStation stops
// the loop with a warning, yet the rows before it are committed; any exception rolls all of them
// back and is rethrown.
void PSRegWindow::store(const QList<bool>& registered, const QList<int>& terminatedRows) {
    Database& db = *s_.siteDB;
    db.transaction();
    try {
        for (int row = 0; row < grid_->rowCount(); ++row) {
            const QVariant key = keys_.at(row);
            // Rows are written in grid order, so registered and terminatedRows are indexed by grid
            // row.
            if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM PortableStation WHERE PSTREG_PKF = ?"), {key}).toInt() == 0) {
                // What was stored before this row stays stored.
                s_.prompts.message(core::Msg(s_.lang)
                                       .warning()
                                       .text(text::NoGridRecord)
                                       .cr()
                                       .text(text::RestNotSaved)
                                       .title(text::SaveSiteTitle)
                                       .build());
                break;
            }
            db.exec(QStringLiteral("UPDATE PortableStation SET PSTINFO = ? WHERE PSTREG_PKF = ?"),
                    {registered.at(row) ? 1 : 0, key});
            // Only a terminated station's number changes here: the others
            // keep theirs exactly as stored.
            if (terminatedRows.contains(row))
                db.exec(QStringLiteral("UPDATE PortableStation SET PSTNUM = '' WHERE PSTREG_PKF = ?"), {key});
        }
        db.commit();
    } catch (...) {
        db.rollback();
        throw;
    }
}

void PSRegWindow::okClicked() {
    core::handled(s_.log, Tag + QStringLiteral(" - cmdButtons_Click"), [&] {
        // OK saves only when something changed, and closes only when that save returned true.
        if (changed_ && !saveData(false)) return;
        accept();
    });
    setEnabled(true);
}

void PSRegWindow::applyClicked() {
    // Apply keeps the window open whatever the save returned.
    core::handled(s_.log, Tag + QStringLiteral(" - cmdButtons_Click"), [&] { saveData(true); });
    setEnabled(true);
}

// QDialog's close reaches reject, which asks about unsent ticks.
void PSRegWindow::cancelClicked() { close(); }

// Escape also arrives here; confirmDiscardChanges returning false keeps the window open, while a
// close forced by a lost link skips the question.
void PSRegWindow::reject() {
    // Ticks not yet sent are changes the user may keep.
    if (!closing_ && !core::confirmDiscardChanges(s_, changed_, windowTitle())) return;
    QDialog::reject();
}

}  // namespace wxa::link
