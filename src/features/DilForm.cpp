#include "DilForm.h"

#include "core/ErrorLog.h"
#include "core/FieldWords.h"
#include "core/Messages.h"
#include "core/Session.h"
#include "forms/GridModel.h"
#include "i18n/CaptionedTableView.h"
#include "platform/Database.h"
#include "platform/Recordset.h"
#include "sysmodel/NumberPlan.h"

#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

namespace wxa::features {

namespace {
const QStringList PaletteKeys{"I", "2R", "4R", "6R", "8R", "NR", "D", "AI", "ANR", "CC"};
constexpr int RingModes = 7;  // the first seven tabs paint; AI, ANR and CC act

// The picture of a palette tab: a bell for the ring modes (with as many
// strokes as rings, a clock hand when delayed, struck through when it does
// not ring, framed for the actions on all lines) and two sheets for the copy.
QIcon modeIcon(const QString& key) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (key == QLatin1String("CC")) {
        p.setPen(QPen(Qt::darkBlue, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 1.5, 8, 10));
        p.drawRect(QRectF(6.5, 4.5, 8, 10));
        return QIcon(pm);
    }
    const bool silent = key.endsWith(QLatin1String("NR"));
    const bool all = key.startsWith(QLatin1Char('A'));
    if (all) {
        p.setPen(QPen(Qt::darkGray, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(0.5, 0.5, 15, 15));
    }
    QPainterPath bell;
    bell.moveTo(4, 11);
    bell.cubicTo(4, 4, 5, 3, 8, 3);
    bell.cubicTo(11, 3, 12, 4, 12, 11);
    bell.closeSubpath();
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(silent ? QColor(Qt::lightGray) : QColor(0xE0, 0xB0, 0x20));
    p.drawPath(bell);
    p.drawEllipse(QPointF(8, 12.5), 1.5, 1.5);
    const int rings = key.size() == 2 && key.at(1) == QLatin1Char('R') ? key.left(1).toInt() : 0;
    p.setPen(QPen(Qt::darkRed, 1));
    for (int i = 0; i < rings && i < 8; ++i) p.drawLine(QPointF(13.5, 2.5 + i * 1.6), QPointF(15, 2.5 + i * 1.6));
    if (key == QLatin1String("D")) {  // delayed
        p.setPen(QPen(Qt::darkBlue, 1.2));
        p.drawLine(QPointF(8, 7), QPointF(8, 4.5));
        p.drawLine(QPointF(8, 7), QPointF(10, 7));
    }
    if (silent) {
        p.setPen(QPen(Qt::red, 1.5));
        p.drawLine(QPointF(2, 14), QPointF(14, 2));
    }
    return QIcon(pm);
}
}  // namespace

DilWindow::DilWindow(core::Session& s, const core::FormLoadContext& context, QWidget* parent)
    : FeatureWindow(s, context, QStringLiteral("frmDIL1N"), 3, parent) {
    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("TabStrip1"));
    tabs_->setExpanding(false);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("ProgressBar1"));
    progress_->hide();
    layout_->insertWidget(0, tabs_);
    layout_->insertWidget(2, progress_);
    button(Paste)->setEnabled(false);
    button(PasteAll)->setEnabled(false);

    const bool loaded = core::handled(s_.log, tag_ + QStringLiteral(" - Form_Load"), [&] {
        // The headings of the jack, extension and name columns wait in the
        // grid until its columns are built (LoadForm).
        i18n::applyCaptions(className_, this, s_.lang);
        systemLines_ = s_.site.system == 1 ? 8 : 24;
        buttons_.initialiseDILButtons(s_.lang, s_.log);
        core::DILCodes& dil = s_.sysModel.dil;
        if (dil.dilLabelByValueCol.isEmpty())
            dil.initialiseDILCollection([this]() -> const KeyedCollection<QString>& { return buttons_.labelCol; },
                                        s_.log);
        keys_ = dil.dilModeKeys.isEmpty() ? PaletteKeys : dil.dilModeKeys;
        for (const QString& key : keys_) {
            const int t = tabs_->addTab(modeIcon(key), buttons_.captionCol.item(key));
            tabs_->setTabToolTip(t, buttons_.tipCol.item(key));
            tabs_->setTabData(t, key);
        }
        connect(tabs_, &QTabBar::tabBarClicked, this, &DilWindow::chooseTab);
        if (!s_.siteDB) return;
        // On the large system with the master only, the extensions of jacks
        // 01-32; portable stations have no jack.
        QString sql = context.sql;
        if (s_.site.system == 2 && tag_ == QLatin1String("Extn6DIL1N"))
            sql += QStringLiteral(" WHERE substr(EXTJCK_PKF,1,2) < '33'");
        if (!openGridRS(sql)) return;
        loadForm();
    });
    if (!loaded) forms::markLoadFailed(*this);
    connect(view_, &QTableView::pressed, this, [this](const QModelIndex& i) { paint(i.row(), i.column()); });
    // As many rows as the main window's client area takes, and wide enough
    // for every tab of the palette; in a narrower main window the palette
    // scrolls.
    tabs_->setUsesScrollButtons(false);
    fitToGrid(50, qMax(twips(9500), 1600));
    tabs_->setUsesScrollButtons(true);
    finishLoad();
}

void DilWindow::loadForm() {
    core::logged(s_.log, tag_ + QStringLiteral(" - LoadForm"), [&] {
        const Recordset& rs = *gridRS_;
        grid_ = forms::TemplateGrid{};
        // The row's key and number as the record source names them (an
        // extension's jack, or a portable station's number), and its name.
        const QStringList fixed{rs.fieldName(0), rs.fieldName(1), rs.fieldName(0).left(3) + QStringLiteral("NAM")};
        const bool portable = !fixed[0].startsWith(QLatin1String("EXT"), Qt::CaseInsensitive);
        const auto* captioned = static_cast<const i18n::CaptionedTableView*>(view_);
        for (int c = 0; c < 3; ++c) {
            grid_.cells.columns.append({fixed[c], QString(), 0});
            forms::ColumnLook look;
            look.heading = captioned->heading(c);
            // The station's own heading in place of the jack's.
            if (const int* par = portable && c == 0 ? s_.lookups.parIdCol.find(fixed[c]) : nullptr)
                look.heading = s_.text(s_.fieldDefs.at(*par).caption);
            look.width = c == 2 ? 0 : 700;
            look.hidden = c == 2;  // the name column stays empty here
            look.dataEdit = 2;
            look.shaded = true;
            grid_.looks.append(look);
        }
        for (int f = 2; f < rs.fieldCount(); ++f) {
            const int line = (f - 2) % systemLines_ + 1;
            grid_.cells.columns.append({rs.fieldName(f), QString(), 0});
            forms::ColumnLook look;
            look.group = s_.text(f - 2 < systemLines_ ? 352 : 2423);
            look.heading = QStringLiteral("%1").arg(line, 2, 10, QLatin1Char('0'));
            look.width = 450;
            look.dataEdit = 2;
            look.dataLen = 10;
            grid_.looks.append(look);
        }
        const sysmodel::NumberPlan plan(s_);
        values_.clear();
        Recordset& r = *gridRS_;
        for (r.moveFirst(); !r.eof(); r.moveNext()) {
            const QString jack = r.value(0).toString();
            QString number;
            if (const QString* n = s_.sysModel.maps.pnToExtnCol.find(plan.getENPRowValue(fixed[1], jack)))
                number = *n;
            QStringList row{jack, number, QString()};
            QVariantList values{r.value(0), QVariant(), QVariant()};
            for (int f = 2; f < r.fieldCount(); ++f) {
                const QVariant v = r.value(f);
                const QString* label = s_.sysModel.dil.dilLabelByValueCol.find(v.toString());
                // A value that is no ring mode of this editor is shown as stored and kept.
                row.append(label ? *label : v.toString());
                values.append(v);
            }
            grid_.cells.rows.append(row);
            grid_.rowKeys.append(r.value(0));
            grid_.loaded.append(row);
            for (int c = 0; c < 2; ++c) grid_.shadedCells.insert(forms::TemplateGrid::cellKey(grid_.rowCount() - 1, c));
            values_.append(values);
        }
    });
    redrawGrid();
}

void DilWindow::showNumbersAnew() {
    if (!gridRS_ || grid_.columnCount() < 2) return;
    const sysmodel::NumberPlan plan(s_);
    // The number column names whose number the row shows: an extension's
    // (EXTNUM, by jack) or a portable station's (PSTNUM, by station number).
    const QString& numberField = grid_.cells.columns.at(1).name;
    for (int r = 0; r < grid_.rowCount(); ++r) {
        const QString* n = s_.sysModel.maps.pnToExtnCol.find(plan.getENPRowValue(numberField, grid_.text(r, 0)));
        grid_.cells.rows[r][1] = n ? *n : QString();
        grid_.loaded[r][1] = grid_.text(r, 1);
    }
    model_->redraw();
}

void DilWindow::chooseTab(int index) {
    core::handled(s_.log, tag_ + QStringLiteral(" - TabStrip1_Click"), [&] {
        if (index < 0) return;
        if (index < RingModes) {
            modeTab_ = index;
            tabs_->setCurrentIndex(index);
            return;
        }
        const QString key = tabs_->tabData(index).toString();
        if (key == QLatin1String("CC"))
            copyLines();
        else
            allLineModeChange(key);
        // The palette returns to the ring mode chosen before the action.
        tabs_->setCurrentIndex(modeTab_);
    });
    if (index >= RingModes) QMetaObject::invokeMethod(tabs_, [this] { tabs_->setCurrentIndex(modeTab_); },
                                                      Qt::QueuedConnection);
}

void DilWindow::paint(int row, int column) {
    core::handled(s_.log, tag_ + QStringLiteral(" - DataTable1_MouseDown"), [&] {
        if (row < 0 || row >= grid_.rowCount() || column < FirstLine || column >= grid_.columnCount()) return;
        const int tab = tabs_->currentIndex();
        if (tab < 0 || tab >= RingModes) {
            s_.prompts.message(core::Msg(s_.lang).warning().text(2431).cr().text(2432).title(2433).build());
            return;
        }
        const QString label = labelOf(tabs_->tabData(tab).toString());
        if (grid_.text(row, column) == label) return;
        grid_.cells.rows[row][column] = label;
        model_->redraw();
        markChanged();
    });
}

int DilWindow::getLineEntry(const QString& prompt, bool noAll) {
    return core::logged(s_.log, tag_ + QStringLiteral(" - GetLineEntry"), [&] {
        const QString night = s_.text(2423).left(1).toUpper(), day = s_.text(352).left(1).toUpper();
        const QString text = prompt + QLatin1Char('\r') + s_.text(2426) + night + s_.text(2427);
        for (;;) {
            const std::optional<QString> answer = s_.prompts.input(text, s_.text(2428), lastLineEntry_);
            if (!answer || answer->isEmpty()) return -1;
            lastLineEntry_ = *answer;
            const QString a = answer->toUpper();
            int result = -3;
            if (a == s_.text(2429)) {
                if (!noAll) result = -2;
            } else {
                const QString last = a.right(1);
                const int base = last == night ? systemLines_ + 3 : last == day ? 3 : -1;
                bool ok = false;
                const int d = a.chopped(1).trimmed().toInt(&ok);
                if (base > 0 && ok && d >= 1 && d <= systemLines_ && base + d - 1 < grid_.columnCount())
                    result = base + d - 1;
            }
            if (result != -3) return result;
            if (s_.prompts.message(core::Msg(s_.lang).question().icon(Icon::Exclamation).text(2430).title(2428).build()) !=
                Answer::Yes)
                return -1;
        }
    });
}

QList<int> DilWindow::targets(int column) const {
    if (column != -2) return {column};
    QList<int> all;
    for (int c = FirstLine; c < grid_.columnCount(); ++c) all.append(c);
    return all;
}

void DilWindow::allLineModeChange(const QString& key) {
    core::logged(s_.log, tag_ + QStringLiteral(" - AllLineModeChange, ") + key, [&] {
        const QString prompt = s_.text(2417) + s_.text(key == QLatin1String("AI") ? 2419 : 2420) +
                               QStringLiteral("\r\r") + s_.text(2418) + QLatin1Char('\r');
        const int column = getLineEntry(prompt, false);
        if (column == -1) return;
        const QString label = labelOf(key);
        BusyPointer busy(s_.prompts);
        showProgress(grid_.rowCount());
        for (int r = 0; r < grid_.rowCount(); ++r) {
            for (int c : targets(column)) grid_.cells.rows[r][c] = label;
            advanceProgress(r + 1);
        }
        progress_->hide();
        changed();
    });
}

void DilWindow::copyLines() {
    core::logged(s_.log, tag_ + QStringLiteral(" - CopyLines"), [&] {
        const QString p =
            s_.text(2421) + s_.text(352).left(1).toUpper() + s_.text(2422) + s_.text(2423).left(1).toUpper();
        const int source = getLineEntry(p + s_.text(2424), true);
        if (source == -1) return;
        const int target = getLineEntry(p + s_.text(2425), false);
        if (target == -1) return;
        const QList<int> columns = targets(target);
        BusyPointer busy(s_.prompts);
        showProgress(int(columns.size()));
        for (int i = 0; i < columns.size(); ++i) {
            if (columns.at(i) != source)
                for (int r = 0; r < grid_.rowCount(); ++r) grid_.cells.rows[r][columns.at(i)] = grid_.text(r, source);
            advanceProgress(i + 1);
        }
        progress_->hide();
        changed();
    });
}

// The progress of an action on many cells shows over the column line while it runs.
void DilWindow::showProgress(int steps) {
    progress_->setRange(0, qMax(steps, 1));
    progress_->setValue(0);
    progress_->show();
    progress_->raise();
    progress_->repaint();
}

void DilWindow::advanceProgress(int done) {
    progress_->setValue(done);
    ++progressSteps_;
    progress_->repaint();
}

void DilWindow::changed() {
    model_->redraw();
    markChanged();
}

void DilWindow::ownButton(int index) {
    const int current = view_->currentIndex().isValid() ? view_->currentIndex().row() : -1;
    switch (index) {
    case Copy:
        copiedRow_ = current;
        if (copiedRow_ < 0) {
            s_.prompts.message(core::Msg(s_.lang).information().text(2375).title(2376).build());
            return;
        }
        grid_.highlightedRow = copiedRow_;  // the copied row shows green
        model_->redraw();
        button(Paste)->setEnabled(true);
        button(PasteAll)->setEnabled(true);
        break;
    case Paste:
    case PasteAll: {
        if (copiedRow_ < 0 || (index == Paste && current < 0)) return;
        const bool all = index == PasteAll;
        // The copied row is named as what it is (an extension or a portable
        // station, by the key its record source starts with), by its number,
        // or by its port where it has none.
        const bool portable = !grid_.cells.columns.at(0).name.startsWith(QLatin1String("EXT"), Qt::CaseInsensitive);
        const bool pasted = core::confirmPasteRow(s_, all, portable ? core::PortableRowWord : core::ExtensionRowWord,
                                                  grid_.text(copiedRow_, 1), grid_.text(copiedRow_, 0));  // No changes nothing
        if (pasted)
            for (int r = 0; r < grid_.rowCount(); ++r)
                if (r != copiedRow_ && (all || r == current))
                    for (int c = FirstLine; c < grid_.columnCount(); ++c)
                        grid_.cells.rows[r][c] = grid_.text(copiedRow_, c);
        if (all) {
            button(Paste)->setEnabled(false);
            button(PasteAll)->setEnabled(false);
        }
        if (pasted) changed();
        break;
    }
    }
    view_->setFocus();
}

bool DilWindow::storeData() {
    if (!gridRS_) return false;
    core::logged(s_.log, tag_ + QStringLiteral(" - SaveData"), [&] {
        Database& db = gridRS_->database();
        QStringList sets;
        for (int c = FirstLine; c < grid_.columnCount(); ++c)
            sets << Database::quoted(grid_.cells.columns.at(c).name) + QStringLiteral(" = ?");
        const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                                .arg(Database::quoted(gridRS_->table()), sets.join(QStringLiteral(", ")),
                                     Database::quoted(gridRS_->fieldName(0)));
        // All rows or none: a failure leaves the working copy as it was.
        db.transaction();
        try {
            for (int r = 0; r < grid_.rowCount(); ++r) {
                QVariantList params;
                for (int c = FirstLine; c < grid_.columnCount(); ++c) {
                    const QString& shown = grid_.text(r, c);
                    const QString* value = s_.sysModel.dil.dilValueByLabelCol.find(shown);
                    // A value that is no ring mode shows as it is stored: the
                    // row's own stays as loaded, one pasted or copied in from
                    // another cell is stored as it shows.
                    const QVariant& loaded = values_.at(r).at(c);
                    params << (value ? QVariant(value->toInt()) : shown == loaded.toString() ? loaded : QVariant(shown));
                }
                params << grid_.rowKeys.at(r);
                db.exec(sql, params);
            }
            db.commit();
        } catch (...) {
            db.rollback();
            throw;
        }
        gridRS_->requery();
    });
    return true;
}

}  // namespace wxa::features
