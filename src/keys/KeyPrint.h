#pragma once

#include "ConsoleKeys.h"
#include "StationKeys.h"
#include "forms/GridPrint.h"

#include <QLineF>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

class QPainter;
class QTableView;
class QTableWidget;
class QRectF;
class QWidget;

namespace wxa::core {
class LangTable;
class Session;
}  // namespace wxa::core

namespace wxa::keys {

class ButtonsWindow;
class DSSConsButtonsWindow;
class PFButtonsWindow;
class FlexButtons;

// The key printouts: the key labels of one station or of every station of
// the station key form, eight stations a page, and the 66 keys of a DSS
// console laid out as on the console, with or without a ruled frame.
//
// A printout is first laid out as texts and lines in twips from the top
// left of the printable page (1440 twips an inch), then painted onto the
// printer or a PDF file; a page smaller than the layout gets it scaled down
// whole, so nothing falls off its edges.

// One text of a printout; its position is the top left of the text.
struct PrintedText {
    int page = 0;
    QPointF at;
    QString text;
    int pointSize = 8;
    bool bold = false;
    // The width it may take before the next text on its line (0: any);
    // a longer text is narrowed to it.
    double room = 0;
};

struct PrintedLine {
    int page = 0;
    QLineF line;
};

struct KeyPrintout {
    QString title;  // the document's name
    QSizeF extent;  // the part of the page the layout uses, in twips
    int pages = 1;
    QList<PrintedText> texts;
    QList<PrintedLine> lines;

    // The texts of a page (0 is the first), in the order they are printed.
    QStringList textsOf(int page) const;
};

// The two shortenings of the printouts: a label holding text 2360 starts
// with text 2361 instead, otherwise one holding text 2362 starts with text
// 2363. The short text takes the place of as many characters at the front
// of the label as the long one has, wherever the long one stood.
QString shortenKeyLabel(const core::LangTable& lang, const QString& label);

// What names a station in its printout: its extension number or, for a
// station without one, "- ", its jack (text 408) or, on the portable-station
// form, its number (text 461).
QString stationName(const core::Session& s, const StationRow& row, bool portable);

// The stations a printout takes from the editor: every one, or the one in
// row current; the station shown with the keys it shows, whether or not
// they have been stored into its row.
QList<StationRow> stationsToPrint(const StationKeyEditor& editor, int current, bool all);

// The station printout of rows: the form's caption heads every page (the
// customer line below it unless the name is empty), then for each station
// its title (text 2359 and its name) and its keys, keyCount of
// them in lines of six, key 1 at the left of the bottom line, each as its
// two-digit number, " - " and its one-line label. A printout of eight
// stations or more numbers its pages (text 2365) at their foot.
KeyPrintout layoutStationKeys(core::Session& s, const FlexButtons& catalogue, const QString& caption,
                              const QString& customer, const QList<StationRow>& rows, int keyCount, bool portable);

// The console printout: the 66 two-line labels in six columns of eleven,
// placed as the layout numbers them (key 1 at the bottom of the first
// column), each line in its own half of the key's row, inside the ruled
// frame on request, the form's caption below.
KeyPrintout layoutConsoleKeys(core::Session& s, const FlexButtons& catalogue, const QString& caption,
                              const std::array<QString, 66>& keys, const KeyLayout& layout, bool frame);

// Paints the printout onto pages of the size page (device units of the
// painter's device, whose resolution gives the size of a twip); newPage
// starts the next page.
void paintKeyPrintout(QPainter& painter, const QRectF& page, const std::function<void()>& newPage,
                      const KeyPrintout& printout);

// The scope question of the station printout (texts 2372-2374) about the
// station with extension number station: 0 to print every station (the
// answer ALL in any letter case), 1 for the station alone (any other
// answer, the unchanged proposal among them), -1 for nothing (cancelled or
// empty).
int askPrintScope(core::Session& s, const QString& station);
// The customer name of a printout (texts 2369-2371), proposing the one
// kept in the settings; a name given is kept for next time, an empty one
// (or a cancel) prints none and keeps the stored one.
QString getCustomerName(core::Session& s);

// Prints a printout to the printer, or to a PDF file the user names when
// the system has none. False when the user cancelled the file or was told
// that it cannot be written; an error of the printer (raised) aborts its
// job. A failed printout leaves no file behind.
bool printKeyPrintout(core::Session& s, const KeyPrintout& printout);

// ActiveFormPrint of the station key form: asks the scope and the customer
// name and prints. The keys of the station shown are printed as they
// stand. The window is disabled with the busy pointer while it prints and
// restored afterwards, also when an error (shown) ended the job.
void printStationKeys(core::Session& s, const FlexButtons& catalogue, ButtonsWindow& window);
// ActiveFormPrint of the DSS console key form: asks about the frame
// (question 2443) and prints the console shown, its pending changes included.
void printConsoleKeys(core::Session& s, const FlexButtons& catalogue, DSSConsButtonsWindow& window);

// The caption under the console printout: the form's caption and the
// console shown (text 2440 and its number, text 408 and its jack).
QString consoleCaption(const core::Session& s, const QString& caption, const ConsoleKeyEditor& editor);
// The title of the PF key printout: the form's caption and the row's own
// caption (the station, console or portable station whose keys they are).
QString pfCaption(const QString& caption, const QString& row);
// The PF keys to print: label and value of each key and, where the row
// shows them, the speed-dial name level with each key.
forms::GridSnapshot pfKeysToPrint(const QTableView& keys, const QTableWidget* names);

// ActiveFormPrint of the PF key form: asks whether to print (question
// 2489) and prints the keys of the row shown, label and value, as a grid
// under the form's caption.
void printPFKeys(core::Session& s, PFButtonsWindow& window);
// The font size of that grid printout, in points.
inline constexpr int PFPrintPointSize = 10;

// The print command on a key form: true when form is one (and its printout
// ran), false for any other window.
bool activeKeyFormPrint(QWidget* form);

}  // namespace wxa::keys
