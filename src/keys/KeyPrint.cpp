/*
 * Lays out and prints the key printouts of the three key editor windows. For stations and
 * consoles, the layout functions build a KeyPrintout of page-numbered texts and lines placed in
 * twips, independent of any device; paintKeyPrintout scales it onto a printer page, narrowing or
 * cutting short texts that overflow their room, and printKeyPrintout chooses the output through
 * PrintOutput and drives the painting. The print entry points ask for scope, customer or frame,
 * keep the window disabled with WindowHold while printing, and run under the session's handled
 * logging. Programmable-function keys take another path: their table is snapshotted and printed as
 * a grid. activeKeyFormPrint dispatches by window type.
 */
#include "KeyPrint.h"

#include "ButtonsForm.h"
#include "DSSConsButtonsForm.h"
#include "FlexButtons.h"
#include "PFButtonsForm.h"
#include "KeyLabels.h"
#include "core/ErrorLog.h"
#include "core/Messages.h"
#include "core/Session.h"
#include "forms/GridPrint.h"
#include "forms/PrintOutput.h"
#include "platform/Error.h"

#include <QFontMetricsF>
#include <QGroupBox>
#include <QPainter>
#include <QPen>
#include <QRegularExpression>
#include <QTableView>
#include <QTableWidget>
#include <algorithm>

namespace wxa::keys {

namespace {

const QString General = QStringLiteral("General");
const QString CurrentCustomer = QStringLiteral("Current Customer");
const QString Font = QStringLiteral("Arial");

// The distance from one printed line to the next, in twips.
double lineHeight(int pointSize) { return pointSize * 20 * 1.2; }

// Station printout: eight stations a page, 1500 twips each, the first at 1500.
constexpr int StationsPerPage = 8;
// Station i of its page starts at 1500 × (i % 8 + 1), so the eight slots start from 1500 to 12000
// and stay clear of the footer at 15765.
constexpr double StationPitch = 1500;
constexpr double StationTitleY = 300;
// The key lines of a station from the bottom one (keys 1-6) up.
constexpr std::array<double, 4> KeyLineY{1273, 1045, 817, 589};
// Six key columns of 1870 make the station page 11220 twips wide.
constexpr double KeyColumnWidth = 1870;
constexpr double FooterX = 4675;
constexpr double FooterY = 15765;

// Console printout: six columns of eleven keys; each key row spans two bands.
constexpr double ConsoleTop = 170;
// A key row of 680 holds two bands of 340: the name line at 113.4 below its top, the parameter one
// band lower.
constexpr double ConsoleRowHeight = 680;
constexpr double ConsoleBand = 340;
constexpr double ConsoleColumnWidth = 1276;
constexpr double ConsoleTextX = 56.7;
constexpr double ConsoleTextY = 113.4;
// The caption stands below the bottom row.
constexpr double ConsoleCaptionGap = 170;

// A gap kept free between a text and the next one on its line.
constexpr double Gap = 90;

// Appends texts to the printout it refers to; a room of 0 means no width limit, since painting
// narrows only when room is above 0.
struct Layout {
    KeyPrintout& p;
    void text(int page, double x, double y, const QString& t, int pointSize, bool bold, double room = 0) {
        p.texts.append({page, QPointF(x, y), t, pointSize, bold, room});
    }
};

// The name of a PDF file made of a caption.
QString fileNameOf(const QString& caption) {
    // Characters a file name cannot hold become underscores, so "Keys: A/B" gives "Keys_ A_B.pdf";
    // a blank caption gives "Keys.pdf".
    QString name = caption.trimmed();
    name.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|\\r\\n]")), QStringLiteral("_"));
    return (name.isEmpty() ? QStringLiteral("Keys") : name) + QStringLiteral(".pdf");
}

// Keeps the window disabled, and its list unpainted, while a printout runs.
class WindowHold {
public:
    // The enabled state is recorded and restored, so a window already disabled stays disabled
    // afterwards.
    WindowHold(QWidget& window, QWidget* list) : window_(window), list_(list), wasEnabled_(window.isEnabled()) {
        window_.setEnabled(false);
        if (list_) list_->setUpdatesEnabled(false);
    }
    ~WindowHold() {
        if (list_) list_->setUpdatesEnabled(true);
        window_.setEnabled(wasEnabled_);
        // Repaints what was held unpainted during the printout.
        window_.update();
    }
    WindowHold(const WindowHold&) = delete;
    WindowHold& operator=(const WindowHold&) = delete;

private:
    QWidget& window_;
    QWidget* list_;
    bool wasEnabled_;
};

}  // namespace

// The texts of one page in the order they were laid out.
QStringList KeyPrintout::textsOf(int page) const {
    QStringList out;
    for (const PrintedText& t : texts)
        if (t.page == page) out << t.text;
    return out;
}

QString shortenKeyLabel(const core::LangTable& lang, const QString& label) {
    // A label containing text 2360 or 2362 gets the matching short text in place of its first
    // longText.size() characters: with long "LongName" and short "LN", "LongName 5" becomes "LN
    // 5". Texts missing from the table are skipped.
    for (const auto& [longId, shortId] : {std::pair{2360, 2361}, std::pair{2362, 2363}}) {
        const QString longText = lang.textOr(longId, QString());
        if (longText.isEmpty() || !label.contains(longText)) continue;
        return lang.textOr(shortId, QString()) + label.right(label.size() - longText.size());
    }
    return label;
}

QString stationName(const core::Session& s, const StationRow& row, bool portable) {
    // A station with a number prints it; otherwise "- ", the station kind text (portable or not)
    // and the station id.
    if (!row.number.isEmpty()) return row.number;
    return QStringLiteral("- ") + s.text(portable ? 461 : 408).trimmed() + QLatin1Char(' ') + row.station;
}

QList<StationRow> stationsToPrint(const StationKeyEditor& editor, int current, bool all) {
    // A copy, so the editor's rows are never changed by printing.
    QList<StationRow> rows = editor.rows;
    // The station shown with its keys as they stand, before they are stored into its row.
    if (editor.heldRow >= 0 && editor.heldRow < rows.size())
        rows[editor.heldRow].keys = QStringList(editor.keyValues.begin(), editor.keyValues.begin() + editor.keyCount());
    if (all) return rows;
    // An invalid current row gives no stations, which still lays out one page with its headings.
    if (current < 0 || current >= rows.size()) return {};
    return {rows.at(current)};
}

KeyPrintout layoutStationKeys(core::Session& s, const FlexButtons& catalogue, const QString& caption,
                              const QString& customer, const QList<StationRow>& rows, int keyCount, bool portable) {
    KeyPrintout p;
    p.title = caption;
    p.extent = QSizeF(6 * KeyColumnWidth, FooterY + lineHeight(6));
    // Eight stations a page rounded up: 9 stations give 2 pages, none still gives 1.
    p.pages = std::max<int>(1, int((rows.size() + StationsPerPage - 1) / StationsPerPage));
    Layout out{p};
    // At most 24 keys: four lines of six, the first six on the bottom line since KeyLineY starts
    // with the largest offset.
    keyCount = std::clamp(keyCount, 0, int(KeyLineY.size()) * 6);
    // A printout of eight stations or more numbers its pages.
    const bool numbered = rows.size() >= StationsPerPage;
    for (int page = 0; page < p.pages; ++page) {
        out.text(page, 0, 0, caption, 8, true);
        if (!customer.isEmpty())
            out.text(page, 0, 2 * lineHeight(8), s.text(page == 0 ? 2358 : 2364) + customer, 8, false);
        if (numbered)
            out.text(page, FooterX, FooterY, s.text(2365) + QStringLiteral(" - %1 - ").arg(page + 1), 6, false);
    }
    for (int i = 0; i < rows.size(); ++i) {
        const StationRow& row = rows.at(i);
        const int page = i / StationsPerPage;
        // Slot i % 8 places station i; with key n in column (n - 1) % 6 and line (n - 1) / 6, key
        // 8 goes to column 1 at top + 1045.
        const double top = StationPitch * (i % StationsPerPage + 1);
        out.text(page, 0, top + StationTitleY, s.text(2359) + stationName(s, row, portable), 8, true);
        for (int n = 1; n <= keyCount; ++n) {
            const QString label = shortenKeyLabel(s.lang, getLabelText(s, catalogue, row.keys.value(n - 1), false).text);
            // An empty key shows its number alone.
            const QString number = QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
            out.text(page, KeyColumnWidth * ((n - 1) % 6), top + KeyLineY.at(size_t((n - 1) / 6)),
                     label.isEmpty() ? number : number + QStringLiteral(" - ") + label, 8, false, KeyColumnWidth - Gap);
        }
    }
    return p;
}

KeyPrintout layoutConsoleKeys(core::Session& s, const FlexButtons& catalogue, const QString& caption,
                              const std::array<QString, 66>& keys, const KeyLayout& layout, bool frame) {
    KeyPrintout p;
    p.title = caption;
    // The caption sits one gap below the last row: with 11 rows, 170 + 11 × 680 + 170 = 7820.
    const double captionY = ConsoleTop + layout.rows * ConsoleRowHeight + ConsoleCaptionGap;
    p.extent = QSizeF(layout.cols * ConsoleColumnWidth + 20, captionY + lineHeight(10));
    Layout out{p};
    const double room = ConsoleColumnWidth - ConsoleTextX - Gap;
    // All 66 keys are laid out; buttonCol and buttonRow of the layout place each one.
    for (int k = 1; k <= int(keys.size()); ++k) {
        const QString label = shortenKeyLabel(s.lang, getLabelText(s, catalogue, keys.at(size_t(k - 1)), true).text);
        // With no carriage return cr is -1 and left(-1) yields the whole label on the first line.
        const qsizetype cr = label.indexOf(QLatin1Char('\r'));
        const double x = ConsoleColumnWidth * layout.buttonCol(k) + ConsoleTextX;
        const double y = ConsoleTop + ConsoleRowHeight * layout.buttonRow(k) + ConsoleTextY;
        // The key's number and the function's name on the first line, its
        // parameter under them, both inside the key's row; an empty key
        // shows its number alone.
        const QString number = QStringLiteral(" %1").arg(k);
        out.text(0, x, y, label.isEmpty() ? number : number + QLatin1Char('-') + label.left(cr), 7, false, room);
        if (cr >= 0) out.text(0, x, y + ConsoleBand, label.mid(cr + 1), 7, false, room);
    }
    if (frame) {
        const double right = layout.cols * ConsoleColumnWidth;
        const double bottom = ConsoleTop + layout.rows * ConsoleRowHeight;
        // The frame is the two outer verticals plus rows + 1 horizontal rules.
        p.lines.append({0, QLineF(0, ConsoleTop, 0, bottom)});
        p.lines.append({0, QLineF(right, ConsoleTop, right, bottom)});
        // A rule above each key row and below the last: never between a
        // key's name and its parameter.
        for (int i = 0; i <= layout.rows; ++i)
            p.lines.append({0, QLineF(0, ConsoleTop + ConsoleRowHeight * i, right, ConsoleTop + ConsoleRowHeight * i)});
    }
    out.text(0, 0, captionY, caption, 10, true);
    return p;
}

void paintKeyPrintout(QPainter& painter, const QRectF& page, const std::function<void()>& newPage,
                      const KeyPrintout& printout) {
    QPaintDevice* device = painter.device();
    // 1440 twips an inch: at 600 dpi one twip is about 0.42 device pixels.
    const double kx = device->logicalDpiX() / 1440.0;
    const double ky = device->logicalDpiY() / 1440.0;
    double fit = 1;
    if (printout.extent.width() > 0 && printout.extent.height() > 0)
        fit = std::min({1.0, page.width() / (printout.extent.width() * kx), page.height() / (printout.extent.height() * ky)});
    for (int n = 0; n < printout.pages; ++n) {
        // A new page is started between pages, never before the first.
        if (n > 0) newPage();
        painter.save();
        painter.translate(page.topLeft());
        painter.scale(kx * fit, ky * fit);
        // The pen width is in twips because the painter is already scaled, so it scales with the
        // page.
        painter.setPen(QPen(Qt::black, 10));
        for (const PrintedLine& l : printout.lines)
            if (l.page == n) painter.drawLine(l.line);
        for (const PrintedText& t : printout.texts) {
            if (t.page != n) continue;
            QFont font(Font);
            // Since the painter works in twips, a pixel size of points × 20 gives the point size
            // on paper.
            font.setPixelSize(t.pointSize * 20);  // a point is 20 twips
            font.setBold(t.bold);
            painter.setFont(font);
            const QFontMetricsF fm(font, device);
            QString text = t.text;
            double width = fm.horizontalAdvance(text);
            double narrow = 1;
            // With room 1000, a text 1500 wide is squeezed to 0.67; a text 2000 wide (ratio 0.5)
            // is first elided to about 1667 and then squeezed to about 0.6.
            if (t.room > 0 && width > t.room) {
                // Narrowed to its room, down to 60 %; what is still longer is cut short.
                constexpr double Narrowest = 0.6;
                if (t.room / width < Narrowest) {
                    text = fm.elidedText(text, Qt::ElideRight, t.room / Narrowest);
                    width = fm.horizontalAdvance(text);
                }
                narrow = std::min(1.0, t.room / width);
            }
            painter.save();
            painter.translate(t.at);
            painter.scale(narrow, 1);
            // Drawn at its ascent so the text's position is its top, not its baseline.
            painter.drawText(QPointF(0, fm.ascent()), text);
            painter.restore();
        }
        painter.restore();
    }
}

int askPrintScope(core::Session& s, const QString& station) {
    const std::optional<QString> answer =
        s.prompts.input(s.text(2372) + station + QStringLiteral("\n\n") + s.text(2373), s.text(2374),
                        QStringLiteral("Single Extension Printout"));
    // Cancelled or empty gives -1; "ALL" in any case gives 0 for every station, any other answer 1
    // for the one station.
    if (!answer || answer->isEmpty()) return -1;
    return answer->toUpper() == QLatin1String("ALL") ? 0 : 1;
}

QString getCustomerName(core::Session& s) {
    const std::optional<QString> answer = s.prompts.input(s.text(2369) + QStringLiteral("\n") + s.text(2370),
                                                          s.text(2371), s.settings.get(General, CurrentCustomer));
    // A cancel or empty answer prints no customer line and leaves the saved name as it was.
    if (!answer || answer->isEmpty()) return {};
    s.settings.save(General, CurrentCustomer, *answer);
    return *answer;
}

bool printKeyPrintout(core::Session& s, const KeyPrintout& printout) {
    forms::PrintOutput output(s);
    // When the user backs out of choosing the output, nothing is printed and the answer is false.
    if (!output.choose(printout.title, s.text(2510) + printout.title, fileNameOf(printout.title))) return false;
    QPrinter& printer = output.printer();
    // A margin on every side; the layout is scaled down to the rest of the page where it must.
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    return output.deliver([&] {
        QPainter painter;
        if (!painter.begin(&printer))
            throw Error(err::PathAccess,
                        QStringLiteral("The printer could not be started (%1)")
                            .arg(output.pdfPath().isEmpty() ? printer.printerName() : output.pdfPath()));
        try {
            // The printable area is moved to the origin because the painter's coordinates already
            // start at that area's corner.
            const QRectF page = printer.pageRect(QPrinter::DevicePixel);
            paintKeyPrintout(painter, page.translated(-page.topLeft()), [&] {
                if (!printer.newPage())
                    throw Error(err::PathAccess, QStringLiteral("The printer could not start a new page"));
            }, printout);
        } catch (...) {
            // Any failure aborts the job so no partial printout is delivered, and the error goes
            // on up.
            printer.abort();
            throw;
        }
        painter.end();
    });
}

void printStationKeys(core::Session& s, const FlexButtons& catalogue, ButtonsWindow& window) {
    core::handled(s.log, window.property("Tag").toString() + QStringLiteral(" - ActiveFormPrint"), [&] {
        const StationKeyEditor& editor = window.editor();
        if (editor.rows.isEmpty()) {
            s.prompts.message(core::Msg(s.lang).information().text(3870).title(2374).build());
            return;
        }
        int current = window.stationList()->currentRow();
        // Without a valid current row in the list, the held row is used, or row 0 when none is
        // held.
        if (current < 0 || current >= editor.rows.size()) current = std::max(0, editor.heldRow);
        const int scope = askPrintScope(s, stationName(s, editor.rows.at(current), editor.psButton));
        if (scope < 0) return;
        BusyPointer busy(s.prompts);
        const QString customer = getCustomerName(s);
        // The window is held only once the questions are answered, for the layout and printing.
        WindowHold hold(window, window.stationList());
        printKeyPrintout(s, layoutStationKeys(s, catalogue, window.windowTitle(), customer,
                                              stationsToPrint(editor, current, scope == 0), editor.keyCount(),
                                              editor.psButton));
    });
}

void printConsoleKeys(core::Session& s, const FlexButtons& catalogue, DSSConsButtonsWindow& window) {
    core::handled(s.log, QStringLiteral("frmDSSConsButtons - ActiveFormPrint"), [&] {
        // Yes to question 2443 adds the frame lines.
        const bool frame =
            s.prompts.message(core::Msg(s.lang).question().text(2443).title(2444).build()) == Answer::Yes;
        BusyPointer busy(s.prompts);
        WindowHold hold(window, nullptr);
        const ConsoleKeyEditor& editor = window.editor();
        printKeyPrintout(s, layoutConsoleKeys(s, catalogue, consoleCaption(s, window.windowTitle(), editor), editor.keyValues,
                                              editor.layout, frame));
    });
}

QString consoleCaption(const core::Session& s, const QString& caption, const ConsoleKeyEditor& editor) {
    // Without a held row the caption is left alone.
    if (editor.heldRow < 0 || editor.heldRow >= editor.rows.size()) return caption;
    const ConsoleRow& row = editor.rows.at(editor.heldRow);
    // The row's number and, when it has a jack, text 408 and the jack are added.
    QString name = caption + QStringLiteral(" - ") + s.text(2440) + ConsoleKeyEditor::numberText(row);
    if (!row.jack.isEmpty()) name += QStringLiteral(", ") + s.text(408) + row.jack;
    return name;
}

QString pfCaption(const QString& caption, const QString& row) {
    return row.trimmed().isEmpty() ? caption : caption + QStringLiteral(" - ") + row.trimmed();
}

forms::GridSnapshot pfKeysToPrint(const QTableView& keys, const QTableWidget* names) {
    // Only columns 0 and 1 of the key table are taken.
    forms::GridSnapshot grid = forms::snapshotOf(*keys.model(), {0, 1});
    // The speed-dial names stand beside the keys they are level with.
    if (!names || names->isHidden() || names->rowCount() == 0) return grid;
    const QTableWidgetItem* heading = names->horizontalHeaderItem(0);
    grid.headings << (heading ? heading->text() : QString());
    for (int r = 0; r < grid.rows.size(); ++r) {
        // Rows beyond the name grid get an empty name.
        const QTableWidgetItem* name = r < names->rowCount() ? names->item(r, 0) : nullptr;
        grid.rows[r] << (name ? name->text() : QString());
    }
    return grid;
}

void printPFKeys(core::Session& s, PFButtonsWindow& window) {
    core::handled(s.log, window.property("Tag").toString() + QStringLiteral(" - ActiveFormPrint"), [&] {
        if (s.prompts.message(core::Msg(s.lang).question().text(2489).title(2490).build()) != Answer::Yes) return;
        BusyPointer busy(s.prompts);
        WindowHold hold(window, nullptr);
        const QString title = pfCaption(window.windowTitle(), window.keyFrame()->title());
        const forms::GridSnapshot keys = pfKeysToPrint(*window.keyTable(), window.nameGrid());
        forms::PrintOutput output(s);
        // These keys print as a grid at PFPrintPointSize rather than through the key printout
        // layout.
        if (!output.choose(title, s.text(2510) + title, fileNameOf(title))) return;
        output.deliver([&] { forms::printGrid(output.printer(), keys, title, PFPrintPointSize, false); });
    });
}

bool activeKeyFormPrint(QWidget* form) {
    // Dispatch is by window type; any other widget gives false and nothing is printed.
    if (auto* pf = qobject_cast<PFButtonsWindow*>(form)) {
        pf->activeFormPrint();
        return true;
    }
    if (auto* stations = qobject_cast<ButtonsWindow*>(form)) {
        stations->activeFormPrint();
        return true;
    }
    if (auto* consoles = qobject_cast<DSSConsButtonsWindow*>(form)) {
        consoles->activeFormPrint();
        return true;
    }
    return false;
}

}  // namespace wxa::keys

namespace wxa::keys {

// Each window prints itself with its own session and catalogue.
void ButtonsWindow::activeFormPrint() { printStationKeys(s_, catalogue_, *this); }

void DSSConsButtonsWindow::activeFormPrint() { printConsoleKeys(s_, catalogue_, *this); }

void PFButtonsWindow::activeFormPrint() { printPFKeys(s_, *this); }

}  // namespace wxa::keys
