/*
 * Builds the DDI number editor, a template grid of DDI number, day destination and night
 * destination, plus a hidden utility panel that takes the grid's place and fills that grid in
 * bulk. Panel actions write cells through setCell, which touches only the grid's text, and then
 * call changedByUtility once to redraw and mark the form changed. storeData later saves the rows
 * with the shared template saver. The CLIP action instead writes straight into the Extensions
 * table inside a transaction, reading from the live system before it and writing back after it
 * when online. Export and import turn rows into and from the comma-separated lines of the ddifile
 * helpers, and import checks every line before any cell changes.
 */
#include "DdiForm.h"

#include "blocks/CodecText.h"
#include "cells/CharClasses.h"
#include "core/ErrorLog.h"
#include "core/FileFaults.h"
#include "core/Messages.h"
#include "core/Session.h"
#include "forms/GridModel.h"
#include "i18n/Captions.h"
#include "platform/Database.h"
#include "platform/Recordset.h"
#include "sysmodel/NumberPlan.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>

namespace wxa::features {

namespace ddifile {

namespace {
// A destination as the file writes it: "*" the operator, "-" none.
QString destinationField(const QString& d) {
    // An empty destination becomes "-" and the operator ("0") becomes "*". Any other value is
    // padded with spaces to at least four characters and never cut, so "101" is written "101 " and
    // "12345" stays whole.
    if (d.isEmpty()) return QStringLiteral("-");
    if (d == QLatin1String("0")) return QStringLiteral("*");
    return d.leftJustified(4);
}
// Names are padded to at least ten characters. A name holding a comma is wrapped in double quotes
// first so read can step past it, e.g. Smith, J becomes "Smith, J" plus padding.
QString nameField(const QString& name) {
    return (name.contains(QLatin1Char(',')) ? QLatin1Char('"') + name + QLatin1Char('"') : name).leftJustified(10);
}
}  // namespace

// Example: DDI "12345", day "101" named "Reception" and night "0" without a name yield "12345"
// plus 11 spaces, then ",101 ,Reception ,*   ," followed by 10 spaces.
QString line(const QString& ddi, const QString& day, const QString& dayName, const QString& night,
             const QString& nightName) {
    return QStringList{ddi.leftJustified(16), destinationField(day), nameField(dayName), destinationField(night),
                       nameField(nightName)}
        .join(QLatin1Char(','));
}

// Fields are found by comma position and each is trimmed; only the DDI, day and night are kept,
// and the names are stepped over. With only one comma, the night stays empty.
std::optional<Entry> read(const QString& text) {
    const qsizetype c1 = text.indexOf(QLatin1Char(','));
    if (c1 < 0) return std::nullopt;
    Entry e;
    e.ddi = text.left(c1).trimmed();
    const qsizetype c2 = text.indexOf(QLatin1Char(','), c1 + 1);
    e.day = (c2 < 0 ? text.mid(c1 + 1) : text.mid(c1 + 1, c2 - c1 - 1)).trimmed();
    // With no second comma, the day is the rest of the line and the entry has no night.
    if (c2 < 0) return e;
    // The day name, quoted when it holds a comma.
    qsizetype nameEnd = c2 + 1;
    while (nameEnd < text.size() && text.at(nameEnd) == QLatin1Char(' ')) ++nameEnd;
    // A quoted name ends at the first comma after its closing quote, so a comma inside the quotes
    // is not taken as a separator. A missing closing quote leaves the night empty.
    if (nameEnd < text.size() && text.at(nameEnd) == QLatin1Char('"')) {
        const qsizetype quote = text.indexOf(QLatin1Char('"'), nameEnd + 1);
        nameEnd = quote < 0 ? -1 : text.indexOf(QLatin1Char(','), quote + 1);
    } else {
        nameEnd = text.indexOf(QLatin1Char(','), c2 + 1);
    }
    // No comma follows the day name, so there is no night field.
    if (nameEnd < 0) return e;
    // The night runs to the next comma, or to the end of the line when the night name is missing.
    const qsizetype c4 = text.indexOf(QLatin1Char(','), nameEnd + 1);
    e.night = (c4 < 0 ? text.mid(nameEnd + 1) : text.mid(nameEnd + 1, c4 - nameEnd - 1)).trimmed();
    return e;
}

}  // namespace ddifile

namespace {
const QString TextFilter = QStringLiteral("Text Files (*.txt);;Comma Delimited Files (*.csv)");
const QString DefaultName = QStringLiteral("DDI Number.txt");

// The DDI files are the user's: their dialogs open in the folder of the last
// one chosen, at first in the data folder (the program folder is read-only).
QString ddiFolder(const core::Session& s) {
    const QString last = s.settings.get(QStringLiteral("General"), QStringLiteral("DDIFolder"));
    // A remembered folder that no longer exists falls back to the data folder.
    return !last.isEmpty() && QDir(last).exists() ? last : s.paths.dataDir;
}
void rememberDdiFolder(core::Session& s, const QString& file) {
    s.settings.save(QStringLiteral("General"), QStringLiteral("DDIFolder"), QFileInfo(file).absolutePath());
}
}  // namespace

// The panel is built, hidden, before Form_Load, so applyCaptions reaches its labels and buttons by
// object name. fitToGrid and finishLoad run whether or not the load succeeded.
DdiWindow::DdiWindow(core::Session& s, const core::FormLoadContext& context, QWidget* parent)
    : FeatureWindow(s, context, QStringLiteral("frmDDINumber"), 2, parent) {
    // The utility panel, shown in the grid's place.
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("Frame1"));
    auto* g = new QGridLayout(panel_);
    // The four boxes in Box order (Base, Start, End, Operator) with their maximum lengths. The
    // loop index i also becomes the suffix of the object name txtDDI(i).
    const struct {
        const char* label;
        int length;
    } boxes[] = {{"Label1", 15}, {"Label2", 4}, {"Label5", 4}, {"Label6", 4}};
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(panel_);
        label->setObjectName(QString::fromLatin1(boxes[i].label));
        auto* box = new QLineEdit(panel_);
        box->setObjectName(QStringLiteral("txtDDI(%1)").arg(i));
        box->setMaxLength(boxes[i].length);
        // Digits only; pasted text is cut at its first other character.
        connect(box, &QLineEdit::textChanged, box, [this, box](const QString& t) {
            // n counts the leading digits. Text that is all digits, including the cleaned text
            // this slot sets itself, is left as it is.
            qsizetype n = 0;
            while (n < t.size() && t.at(n) >= QLatin1Char('0') && t.at(n) <= QLatin1Char('9')) ++n;
            if (n == t.size()) return;
            const int cursor = box->cursorPosition();
            // One typed character that is no digit is dropped; pasted text is cut.
            const bool typed = cursor > 0 && cursor - 1 == n && t.size() == typedBefore_.value(box).size() + 1;
            box->setText(typed ? t.left(n) + t.mid(n + 1) : t.left(n));
            if (typed) {
                box->setCursorPosition(cursor - 1);
                s_.prompts.beep();
            }
        });
        // This slot is connected after the filter, so while the filter runs typedBefore_ still
        // holds the text recorded on the previous change.
        connect(box, &QLineEdit::textChanged, box, [this, box](const QString& t) { typedBefore_[box] = t; });
        // Enter moves on to the next field, as Tab would.
        connect(box, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
        label->setBuddy(box);
        g->addWidget(label, i, 0);
        g->addWidget(box, i, 1);
        boxes_.append(box);
    }
    // Each panel button calls the member paired with its object name; panelButton and the captions
    // find the buttons by those names.
    const QList<std::pair<QString, void (DdiWindow::*)()>> actions = {
        {QStringLiteral("cmdGenDDI"), &DdiWindow::genDDI},     {QStringLiteral("cmdGenExtn"), &DdiWindow::genExtn},
        {QStringLiteral("cmdAllExtn"), &DdiWindow::allExtn},   {QStringLiteral("cmdExtnCLIP"), &DdiWindow::extnCLIP},
        {QStringLiteral("cmdImport"), &DdiWindow::importFile}, {QStringLiteral("cmdExport"), &DdiWindow::exportFile},
        {QStringLiteral("Command3"), &DdiWindow::closePanel}};
    auto* column = new QVBoxLayout;
    for (const auto& [name, action] : actions) {
        auto* b = new QPushButton(panel_);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, action);
        panelButtons_.insert(name, b);
        column->addWidget(b);
        if (name == QLatin1String("cmdExtnCLIP")) column->addWidget(button(Clear));  // Clear sits on the panel
    }
    column->addStretch();
    // The buttons form their own column right of the boxes, spanning six rows. Row 5 and column 3
    // take up spare space, so the boxes stay at the top left.
    g->addLayout(column, 0, 2, 6, 1);
    g->setRowStretch(5, 1);
    g->setColumnStretch(3, 1);
    // The panel is inserted before the grid with stretch 1 and starts hidden, so showing it while
    // hiding the view swaps them in place.
    layout_->insertWidget(0, panel_, 1);
    panel_->hide();

    // The early returns for a missing site database or an unopened grid recordset leave the grid
    // empty. The captions are set before those returns either way.
    const bool loaded = core::handled(s_.log, tag_ + QStringLiteral(" - Form_Load"), [&] {
        i18n::applyCaptions(className_, this, s_.lang);
        findChild<QLabel*>(QStringLiteral("Label2"))->setText(s_.text(2411));
        findChild<QLabel*>(QStringLiteral("Label5"))->setText(s_.text(2412));
        findChild<QLabel*>(QStringLiteral("Label6"))->setText(s_.text(2413));
        panelButtons_.value(QStringLiteral("cmdGenDDI"))->setText(s_.text(2414));
        button(Utility)->setText(s_.text(2415));
        button(Utility)->setToolTip(s_.text(2416));
        if (!s_.siteDB) return;
        if (!openGridRS(context.sql)) return;
        loadGrid();
        // The caption carries the number of records read.
        setWindowTitle(forms::templateACaption(s_, context.caption, gridRS_->recordCount()));
    });
    if (!loaded) forms::markLoadFailed(*this);
    fitToGrid(16);
    finishLoad();
}

QPushButton* DdiWindow::panelButton(const QString& name) const { return panelButtons_.value(name); }

// Only the two buttons this form adds are handled here: Clear sits on the panel, and Utility opens
// it.
void DdiWindow::ownButton(int index) {
    if (index == Clear) clearAllDDI();
    if (index == Utility) openPanel();
}

void DdiWindow::openPanel() {
    // The first site version of country 0 has no CLIP numbers.
    if (s_.site.country == 0 && s_.site.version == 0) panelButtons_.value(QStringLiteral("cmdExtnCLIP"))->hide();
    // The panel takes the grid's place, and Utility stays disabled until closePanel swaps them
    // back.
    view_->hide();
    button(Utility)->setEnabled(false);
    panel_->show();
    boxes_[Base]->setFocus();
}

void DdiWindow::closePanel() {
    panel_->hide();
    view_->show();
    button(Utility)->setEnabled(true);
    view_->setFocus();
}

void DdiWindow::closeEvent(QCloseEvent* e) {
    if (panel_->isVisible()) {  // the first close request only closes the panel
        closePanel();
        e->ignore();
        return;
    }
    FeatureWindow::closeEvent(e);
}

// Without a grid recordset there is nothing to save and the save reports failure. Otherwise the
// redraw runs whether or not the rows were stored.
bool DdiWindow::storeData() {
    if (!gridRS_) return false;
    const bool stored = forms::saveTemplateRows(s_, grid_, gridRS_->table(), tag_);
    model_->redraw();
    return stored;
}

// Writes the grid text only, with no redraw and no change mark; callers batch their writes and
// finish with changedByUtility.
void DdiWindow::setCell(int row, int column, const QString& text) { grid_.cells.rows[row][column] = text; }

void DdiWindow::changedByUtility() {
    model_->redraw();
    markChanged();
}

// Numbers the rows from the top: row r gets the base plus first + r, zero-padded to the length of
// the longer range text. For base 0123, start 05 and end 120 the width is 3, giving 0123005,
// 0123006 … 0123120. The run stops early at the last grid row, and rows past the range keep their
// numbers.
void DdiWindow::genDDI() {
    core::handled(s_.log, tag_ + QStringLiteral(" - cmdGenDDI_Click"), [&] {
        const QString base = boxes_[Base]->text(), start = boxes_[Start]->text(), end = boxes_[End]->text();
        auto warn = [&](int text) {
            s_.prompts.message(core::Msg(s_.lang).warning().text(text).title(sysmodel::DataEntryCheckTitle).build());
        };
        // Each empty box, or an end below the start, warns and leaves the panel open with nothing
        // changed.
        if (base.isEmpty()) return warn(2397);
        if (start.isEmpty()) return warn(2398);
        if (end.isEmpty()) return warn(2399);
        const int first = start.toInt(), last = end.toInt();
        if (last < first) return warn(2400);
        const int width = int(qMax(start.size(), end.size()));
        for (int r = 0; first + r <= last && r < grid_.rowCount(); ++r)
            setCell(r, DdiCol, base + QStringLiteral("%1").arg(first + r, width, 10, QLatin1Char('0')));
        changedByUtility();
        closePanel();
    });
}

// Each routed row's DDI becomes the base plus its day destination, or its night destination when
// the day is empty. Rows with neither keep their DDI.
void DdiWindow::genExtn() {
    core::handled(s_.log, tag_ + QStringLiteral(" - cmdGenExtn_Click"), [&] {
        const QString base = boxes_[Base]->text(), op = boxes_[Operator]->text();
        auto routed = [&](int r) { return !cell(r, DayCol).isEmpty() || !cell(r, NightCol).isEmpty(); };
        bool any = false;
        for (int r = 0; r < grid_.rowCount() && !any; ++r) any = routed(r);
        // With no routed row, the action goes on only when there is an operator number and at
        // least one row.
        if (!any && (op.isEmpty() || grid_.rowCount() == 0)) {
            // Nothing to generate from: said, and the panel stays open.
            s_.prompts.message(core::Msg(s_.lang).warning().text(3915).title(sysmodel::DataEntryCheckTitle).build());
            return;
        }
        for (int r = 0; r < grid_.rowCount(); ++r) {
            const QString d = !cell(r, DayCol).isEmpty() ? cell(r, DayCol) : cell(r, NightCol);
            if (!d.isEmpty()) setCell(r, DdiCol, base + d);
        }
        bool operatorInFirstRow = false;
        if (!op.isEmpty() && grid_.rowCount() > 0) {
            // The operator's DDI goes to the first row routed to "0", searching the whole day
            // column before the night column. With base 5550, operator 00 and row 2's day set to
            // 0, row 2 gets 555000, overwriting the 55500 set above.
            int row = -1;
            for (int col : {DayCol, NightCol})
                for (int r = 0; row < 0 && r < grid_.rowCount(); ++r)
                    if (cell(r, col) == QLatin1String("0")) row = r;
            operatorInFirstRow = row < 0;
            setCell(qMax(row, 0), DdiCol, base + op);
        }
        changedByUtility();
        closePanel();
        // No row goes to the operator: the first row took the operator's number.
        if (operatorInFirstRow)
            s_.prompts.message(core::Msg(s_.lang).information().text(3916).title(sysmodel::DataEntryCheckTitle).build());
    });
}

// Fills the day and night of rows 0, 1, 2 … with extension numbers in pnKeyByIndex order, stopping
// when the grid runs out. The DDI column is untouched, and rows past the last number keep their
// destinations.
void DdiWindow::allExtn() {
    core::handled(s_.log, tag_ + QStringLiteral(" - cmdAllExtn_Click"), [&] {
        const core::NumberMaps& maps = s_.sysModel.maps;
        const sysmodel::NumberPlan plan(s_);
        int row = 0;
        for (const QString& pn : maps.pnKeyByIndex) {
            if (row >= grid_.rowCount()) break;
            if (pn.isEmpty() || pn == QLatin1String("F7")) continue;  // F7 is no destination
            // A port without an extension number is skipped and takes no row.
            const QString* number = maps.pnToExtnCol.find(pn);
            if (!number) continue;
            // A voice-mail port counts only when it sits on a jack.
            if (pn.startsWith(QLatin1Char('V')) &&
                !maps.vmNumToPNCol.contains(plan.extnToFlexRaw(*number, true, true, QString())))
                continue;
            setCell(row, DayCol, *number);
            setCell(row, NightCol, *number);
            ++row;
        }
        if (row == 0) {  // not one extension number: nothing changes, and the user is told
            s_.prompts.message(core::Msg(s_.lang).warning().text(3917).title(sysmodel::DataEntryCheckTitle).build());
            return;
        }
        changedByUtility();
        closePanel();
    });
}

// Only a Yes answer clears. The DDI, day and night of every row are emptied, and the panel stays
// open because Clear sits on it.
void DdiWindow::clearAllDDI() {
    if (s_.prompts.message(core::Msg(s_.lang).question().text(2390).title(2391).build()) != Answer::Yes) return;
    for (int r = 0; r < grid_.rowCount(); ++r)
        for (int c : {DdiCol, DayCol, NightCol}) setCell(r, c, QString());
    changedByUtility();
}

// A row without a DDI number gives no destination; otherwise the day destination wins over the
// night one.
QString DdiWindow::clipDestination(int row) const {
    if (cell(row, DdiCol).isEmpty()) return {};
    return !cell(row, DayCol).isEmpty() ? cell(row, DayCol) : cell(row, NightCol);
}

// Rewrites EXTCLIP in the Extensions table from the grid. Every CLIP is cleared first, then each
// row's destination extension receives that row's DDI number, taking the rows in grid order.
void DdiWindow::extnCLIP() {
    const QString logName = tag_ + QStringLiteral(" - cmdExtnCLIP_Click");
    core::handled(s_.log, logName, [&] {
        const sysmodel::NumberPlan plan(s_);
        Database& db = *s_.siteDB;
        const QString source = QStringLiteral("SELECT EXTJCK_PKF, EXTNUM, EXTCLIP FROM Extensions");
        // live decides both the read before and the write after; offline, only the working copy
        // changes.
        const bool live = s_.onLine && s_.interactiveMode && s_.transferRunner;
        if (live) {
            // The extensions as the KELB holds them first, so that the write
            // that follows cannot bring older values back over the new numbers.
            Recordset rs(db, source);
            // A failed read stops the action before the working copy is touched.
            if (!s_.transferRunner->run(core::TransferOpCode::OpReadForm, &rs)) return;
        }
        int written = 0;
        db.transaction();
        try {
            // The clear runs inside the same transaction, so a failure below restores the old CLIP
            // numbers as well.
            db.exec(QStringLiteral("UPDATE Extensions SET EXTCLIP = ''"));
            QSet<QString> reached;  // an extension keeps the first DDI number that reaches it
            for (int r = 0; r < grid_.rowCount(); ++r) {
                const QString d = clipDestination(r);
                if (d.isEmpty() || d == QLatin1String("0")) continue;  // the operator is no extension
                // The destination is matched against EXTNUM in raw form; a destination whose raw
                // value is empty is skipped.
                const QString raw = plan.extnToFlexRaw(d, true, true, QString());
                if (raw.isEmpty() || reached.contains(raw)) continue;
                // The update fills only an empty EXTCLIP, and reached skips repeats without a
                // query. If rows 1 and 3 both route to 201, extension 201 gets the DDI of row 1.
                const int n = db.exec(QStringLiteral("UPDATE Extensions SET EXTCLIP = ? WHERE EXTNUM = ? AND "
                                                     "(EXTCLIP IS NULL OR EXTCLIP = '')"),
                                      {cell(r, DdiCol), raw});
                if (n > 0) reached.insert(raw);
                written += n;
            }
            db.commit();
        } catch (...) {
            db.rollback();
            // A working copy whose disk has no room is said so: nothing was stored.
            core::logStoreError(s_, core::currentError(std::current_exception()), logName, 3756, 2396);
            return;
        }
        // The result is written back only when some extension got a CLIP. This recordset is opened
        // after the commit, so it carries the stored values.
        if (written > 0 && live) {
            Recordset rs(db, source);
            s_.transferRunner->run(core::TransferOpCode::OpWriteForm, &rs);
        }
        s_.markSiteEdited();  // the working copy holds an edit the site file does not
        // An open extension grid shows the CLIP numbers as they are stored now.
        for (core::NumberShowingForm* f : s_.openForms.all())
            if (f != this) f->showColumnAsStored(QStringLiteral("Extensions"), QStringLiteral("EXTCLIP"));
        // This message is shown after every successful store, including one where no extension was
        // reached.
        s_.prompts.message(core::Msg(s_.lang).warning().text(2395).title(2396).build());
    });
}

namespace {
namespace text {
constexpr int FileNotRead = 3729;     // followed by the file and why
constexpr int FileNotWritten = 3730;  // the same
}  // namespace text
// A file that cannot be read or written: which, and the system's words.
void tellFileFault(core::Session& s, int text, int title, const QString& path, const QString& why) {
    s.prompts.message(
        core::Msg(s.lang).warning().text(text).plain(QDir::toNativeSeparators(path) + QStringLiteral(": ") + why).title(title).build());
}
}  // namespace

// Only a destination that maps to an extension gets a name; empty, operator and unmatched
// destinations give none. A failed lookup also gives no name instead of stopping the export.
QString DdiWindow::stationName(const QString& destination) const {
    if (destination.isEmpty() || destination == QLatin1String("0")) return {};
    try {
        const sysmodel::NumberPlan plan(s_);
        if (plan.extnToFlexRaw(destination, true, true, QString()).isEmpty()) return {};
        const QString* name = s_.sysModel.maps.pnToNameCol.find(plan.getExistingPhysicalValue(destination));
        return name ? *name : QString();
    } catch (...) {
        return {};  // no port owns it: no name
    }
}

// The dialog asks again when the chosen file exists and the user does not agree to replace it.
// Agreeing deletes the old file before writing, and cancelling at any point changes nothing.
void DdiWindow::exportFile() {
    core::handled(s_.log, QStringLiteral("cmdExport_Click"), [&] {
        FileDialog d{true, s_.text(2392), ddiFolder(s_), DefaultName, TextFilter};
        std::optional<QString> path;
        for (;;) {
            path = s_.prompts.file(d);
            if (!path) return;
            if (!QFile::exists(*path)) break;
            if (s_.prompts.message(core::Msg(s_.lang).question().text(2394).title(2393).build()) == Answer::Yes) {
                QFile::remove(*path);
                break;
            }
        }
        // A failed write keeps the panel open and does not remember the folder.
        if (!writeFile(*path)) return;
        rememberDdiFolder(s_, *path);
        closePanel();
    });
}

// Writes one CRLF-ended line for every grid row, empty rows included, as padding with "-"
// destinations. The file therefore has as many lines as the grid has rows.
bool DdiWindow::writeFile(const QString& path) {
    QString text;
    for (int r = 0; r < grid_.rowCount(); ++r) {
        const QString day = cell(r, DayCol), night = cell(r, NightCol);
        text += ddifile::line(cell(r, DdiCol), day, stationName(day), night, stationName(night)) +
                QStringLiteral("\r\n");
    }
    QFile f(path);
    // A failure to open, write or flush is reported with the file's path and the system's reason.
    if (!f.open(QIODevice::WriteOnly) || f.write(blocks::ansiBytes(text)) != text.size() || !f.flush()) {
        tellFileFault(s_, text::FileNotWritten, 2392, path, f.errorString());
        return false;
    }
    return true;
}

// The dialog keeps asking while the chosen file does not exist. The folder is remembered once an
// existing file is chosen, even if reading it is then refused.
void DdiWindow::importFile() {
    core::handled(s_.log, QStringLiteral("cmdImport_Click"), [&] {
        FileDialog d{false, s_.text(2401), ddiFolder(s_), DefaultName, TextFilter};
        std::optional<QString> path;
        for (;;) {
            path = s_.prompts.file(d);
            if (!path) return;
            if (QFile::exists(*path)) break;
            s_.prompts.message(core::Msg(s_.lang).warning().text(2403).title(2402).build());
        }
        rememberDdiFolder(s_, *path);
        // A refused file leaves the panel open, for the user to try again.
        if (readFile(*path)) closePanel();
    });
}

// Works in two passes: entries are first parsed and checked into rows, and only when every line
// passes are the grid rows overwritten.
bool DdiWindow::readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        tellFileFault(s_, text::FileNotRead, 2402, path, f.errorString());
        return false;
    }
    const QString text = blocks::fromAnsiBytes(f.readAll());
    const sysmodel::NumberPlan plan(s_);
    // Every line is checked before the table changes: a refused value leaves it as it was.
    struct Row {
        QString ddi, day, night;
    };
    QList<Row> rows;
    bool tooMany = false;
    int lineNo = 0;
    // lineNo counts every line, skipped ones included, so a refusal names the line as it stands in
    // the file.
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        ++lineNo;
        const std::optional<ddifile::Entry> e = ddifile::read(QString(line).remove(QLatin1Char('\r')));
        // Lines with no comma, blank ones among them, are skipped and take no grid row.
        if (!e) continue;
        // An entry beyond the grid's last row stops reading. The rows read so far are still
        // applied, and a warning follows.
        if (rows.size() >= grid_.rowCount()) {
            tooMany = true;
            break;
        }
        Row row;
        row.ddi = e->ddi;
        // The check's refusal is told once, with the line it is in.
        Message refusal;
        bool ok = cells::filterCellText(s_, row.ddi, 1, false, &refusal);
        // A number longer than the table holds is refused, never cut.
        if (const int limit = grid_.looks.value(DdiCol).dataLen; ok && limit > 0 && row.ddi.size() > limit) {
            refusal = forms::tooLongMessage(s_, grid_.cells.columns.at(DdiCol).name, row.ddi, limit);
            ok = false;
        }
        auto destination = [&](const QString& field, const QString& fieldName, QString& into) {
            // After a refusal the later fields are not checked, so only the first refusal is told.
            // A "-" or empty field leaves the destination empty.
            if (!ok || field == QLatin1String("-") || field.isEmpty()) return;
            if (field == QLatin1String("*")) {
                into = QStringLiteral("0");
                return;
            }
            // Any other destination must pass the DDI destination check for its field (IDDRID for
            // day, IDDRIN for night), and it is kept as written.
            ok = plan.extnToRawForDDI(field, fieldName, sysmodel::DataEntryCheckTitle, &refusal).has_value();
            into = field;
        };
        destination(e->day, QStringLiteral("IDDRID"), row.day);
        destination(e->night, QStringLiteral("IDDRIN"), row.night);
        // A refused line appends the line number after text 3881 to the check's message and
        // returns with no cell changed; a bad night on the third line ends the message with " 3.".
        if (!ok) {
            refusal.text += QStringLiteral("\r\r") + s_.text(3881) + QStringLiteral(" %1.").arg(lineNo);
            refusal.textIds.append(3881);
            refusal.icon = Icon::Exclamation;
            refusal.title = s_.text(2402);
            refusal.titleId = 2402;
            s_.prompts.message(refusal);
            return false;
        }
        rows.append(row);
    }
    // An empty file leaves the cells alone. Otherwise every grid row is overwritten and rows past
    // the last entry are cleared, so a file of only blank lines empties the table.
    if (!text.isEmpty()) {
        for (int r = 0; r < grid_.rowCount(); ++r) {
            const Row row = r < rows.size() ? rows.at(r) : Row{};
            setCell(r, DdiCol, row.ddi);
            setCell(r, DayCol, row.day);
            setCell(r, NightCol, row.night);
        }
    }
    // The form is marked changed even when the file was empty.
    changedByUtility();
    if (tooMany) s_.prompts.message(core::Msg(s_.lang).warning().text(3880).title(2402).build());
    return true;
}

}  // namespace wxa::features
