/*
 * Edits the ARS route plans. The window loads the ARSRoutPlan rows into the grid, names the
 * columns and numbers the plans, warns when a row is left with a half-filled priority, and on save
 * checks every row before storeRows writes the changed cells. The free functions check one row's
 * priority columns without any form state, so the row warning and the save follow the same rules.
 * The save matches grid rows to records by position through a second query with the same ordering.
 */
#include "ArsForm.h"

#include "core/ErrorLog.h"
#include "core/Messages.h"
#include "core/Session.h"
#include "forms/GridModel.h"
#include "i18n/Captions.h"
#include "platform/Error.h"
#include "platform/Recordset.h"

#include <QTableView>

namespace wxa::features {

namespace {
// The rows in the order the grid shows them; the row id breaks ties so that
// the grid and the save agree on every row.
const QString Source = QStringLiteral("SELECT * FROM ARSRoutPlan ORDER BY ARRIND, ARRZON, _rowid_");
// This must keep Source's ORDER BY, because storeRows pairs grid row r with the r-th row id of
// this query.
const QString RowIds = QStringLiteral("SELECT _rowid_ FROM ARSRoutPlan ORDER BY ARRIND, ARRZON, _rowid_");
const QString Table = QStringLiteral("ARSRoutPlan");
constexpr int RowsPerPlan = 4;
// 2 + 2 × 3 = 8 columns: plan, zone, then route and modification for each priority.
constexpr int Columns = 2 + 2 * ArsPriorities;

// A column past the row's end counts as empty.
bool filled(const QStringList& row, int column) { return !row.value(column).isEmpty(); }
}  // namespace

QList<int> halfFilledPriorities(const QStringList& row) {
    QList<int> half;
    for (int k = 1; k <= ArsPriorities; ++k)
        if (filled(row, 2 * k) != filled(row, 2 * k + 1)) half << k;
    return half;
}

std::optional<PriorityFault> priorityFault(const QStringList& row) {
    bool gap = false;
    for (int k = 1; k <= ArsPriorities; ++k) {
        const bool route = filled(row, 2 * k), modification = filled(row, 2 * k + 1);
        // At each priority the half-filled test comes before the gap test. Filled, empty, filled
        // gives 2843 with priority 3; filled, half, filled gives 2348 with priority 2.
        if (route != modification) return PriorityFault{2348, k};
        if (!route) gap = true;
        else if (gap) return PriorityFault{2843, k};
    }
    return std::nullopt;
}

ArsWindow::ArsWindow(core::Session& s, const core::FormLoadContext& context, QWidget* parent)
    : FeatureWindow(s, context, QStringLiteral("frmARS"), 0, parent) {
    // handled answers false when the body raised, and the form is then marked as failed; an early
    // return without a site still counts as loaded.
    const bool loaded = core::handled(s_.log, tag_ + QStringLiteral(" - Form_Load"), [&] {
        i18n::applyCaptions(className_, this, s_.lang);
        if (!s_.siteDB) return;
        gridRS_ = std::make_unique<Recordset>(*s_.siteDB, Source);
        if (!readFromKelb(*gridRS_)) {
            gridRS_.reset();  // the load stops with an empty grid that has nothing to save
            return;
        }
        loadArsGrid();
        setCurrentCell(0, 2);  // the cursor starts in the first priority
    });
    if (!loaded) forms::markLoadFailed(*this);
    // 3 × 4 = 12 rows are fitted.
    fitToGrid(3 * RowsPerPlan);  // every column and three plans
    finishLoad();
}

void ArsWindow::loadArsGrid() {
    core::logged(s_.log, QStringLiteral("LoadARSGrid"), [&] {
        loadGrid();
        // The headings below index columns up to 7, so a source with fewer than 8 columns is
        // refused here.
        if (grid_.columnCount() < Columns)
            throw Error(err::ItemNotFound, QStringLiteral("Item not found in this collection (%1 fields)").arg(Columns));
        grid_.looks[0].heading = s_.text(444);
        grid_.looks[1].heading = s_.text(2876);
        for (int k = 1; k <= ArsPriorities; ++k) {
            const QString group = s_.text(2348) + QStringLiteral(" %1").arg(k);
            grid_.looks[2 * k].heading = s_.text(2028);
            grid_.looks[2 * k + 1].heading = s_.text(2874) + QLatin1Char('\n') + s_.text(2875);
            grid_.looks[2 * k].group = grid_.looks[2 * k + 1].group = group;
        }
        for (int c = 0; c < Columns; ++c) grid_.cells.columns[c].typeCode = QStringLiteral("135");
        grid_.looks[0].shaded = grid_.looks[1].shaded = true;
        // Column 0 names the plan on the first of its rows.
        for (int r = 0; r < grid_.rowCount(); ++r) {
            // With eight rows, row 0 shows "1", row 4 shows "2" and the other rows are empty.
            const QString plan = r % RowsPerPlan == 0 ? QString::number(r / RowsPerPlan + 1) : QString();
            grid_.cells.rows[r][0] = plan;
            // The plan number also goes into loaded, and storeRows writes only from column 1, so
            // column 0 never reaches the table.
            grid_.loaded[r][0] = plan;
        }
        redrawGrid();
    });
}

void ArsWindow::showFault(const PriorityFault& fault) {
    core::Msg m(s_.lang);
    m.warning().text(fault.text).plain(QString::number(fault.priority));
    // A half-filled pair adds text 2349 and takes title 2811; a gap takes title 2844.
    if (fault.text == 2348) m.text(2349).title(2811);
    else m.title(2844);
    s_.prompts.message(m.build());
}

bool ArsWindow::leavingRow(int row) {
    core::handled(s_.log, tag_ + QStringLiteral(" - DataTable1_RowChange"), [&] {
        const QList<int> half = halfFilledPriorities(grid_.cells.rows.value(row));
        for (int k : half) showFault({2348, k});
        // Focus returns to the grid after the warnings, but the row change is not stopped.
        if (!half.isEmpty()) view_->setFocus();
    });
    return true;  // only a warning: the row change goes ahead
}

bool ArsWindow::validPriorityEntries() {
    return core::logged(s_.log, QStringLiteral("ValidPriorityEntries"), [&] {
        for (const QStringList& row : grid_.cells.rows)
            if (const auto fault = priorityFault(row)) {
                showFault(*fault);
                return false;
            }
        return true;
    });
}

// The priorities and the zone of every row go back to their records in one
// transaction: a failure leaves the table as it was.
bool ArsWindow::storeRows() {
    Database& db = *s_.siteDB;
    db.transaction();
    try {
        const Rows ids = db.query(RowIds);
        if (ids.size() != grid_.rowCount()) {  // records came or went since the load
            db.rollback();
            s_.prompts.message(core::Msg(s_.lang).warning().text(2541).cr().text(2542).title(2396).build());
            return false;
        }
        QList<std::tuple<int, int, QVariant>> written;
        for (int r = 0; r < grid_.rowCount(); ++r) {
            QStringList sets;
            QVariantList params;
            for (int c = 1; c < Columns; ++c) {
                if (!grid_.isChanged(r, c)) continue;
                const QString text = grid_.text(r, c);
                const QVariant& before = grid_.stored.at(r).at(c);
                // An emptied cell is stored empty the way the field was empty before (NULL or "").
                const QVariant v = !text.isEmpty() ? QVariant(text)
                                   : before.isNull() ? QVariant() : QVariant(QString(""));
                sets << Database::quoted(grid_.cells.columns.at(c).name) + QStringLiteral(" = ?");
                params << v;
                written.append({r, c, v});
            }
            if (sets.isEmpty()) continue;
            // The row id comes last among the parameters, to match the WHERE placeholder after the
            // SET list.
            params << ids.rows.at(r).at(0);
            db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE _rowid_ = ?")
                        .arg(Database::quoted(Table), sets.join(QStringLiteral(", "))),
                    params);
        }
        db.commit();
        // The grid's stored and loaded copies change only after the commit, so a failed save
        // leaves them matching the table and the next save sends the same cells again.
        for (const auto& [r, c, v] : written) grid_.stored[r][c] = v;
        for (int r = 0; r < grid_.rowCount(); ++r)
            for (int c = 1; c < Columns; ++c) grid_.loaded[r][c] = grid_.text(r, c);
        return true;
    } catch (...) {
        // Any failure rolls back a transaction that is still open, is logged without being shown,
        // and is raised again as an Error to the caller.
        const Error e = core::currentError(std::current_exception());
        if (db.inTransaction()) db.rollback();
        s_.log.logError(e, QStringLiteral("SaveARSData"), false);
        throw e;
    }
}

bool ArsWindow::storeData() {
    // Without a recordset the load stopped early, so there is nothing to save.
    if (!gridRS_) return false;
    if (!validPriorityEntries()) return false;  // nothing is written
    return storeRows();
}

}  // namespace wxa::features
