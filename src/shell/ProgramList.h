#pragma once

#include "core/Identity.h"
#include "i18n/Captions.h"

#include <QTableWidget>
#include <QVector>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace wxa::core {
class Session;
}

namespace wxa::shell {

// One programme of the PBX as the program list shows it.
struct ProgramRow {
    QString index;        // the programme number as shown, "[650]"
    QString name;         // the programme's name
    QString defaultText;  // what its default value is
    QString formTag;      // the form that edits it; empty when none does
};

// The programmes of the metadata's program list that apply to a site's
// country, system and version, in the order of their numbers. An identity
// outside the known codes has none. The texts come from the language table;
// a row whose text numbers the table does not hold stops the reading with
// the subscript error, rows read before it are in rows.
void readProgramList(const core::Session& s, const core::Identity& site, QVector<ProgramRow>& rows);

// Find: the row to select for a search text, given the texts of columns 0
// and 1 of every row and the current row (-1 for none). The rows below the
// current one are searched first, numbers of them all before names; then,
// when the current row is not above the first, the rows from the first to
// the current one the same way. A cell matches when it is not empty and
// holds the text, letter case ignored. -1 when nothing matches.
int findProgram(const QVector<ProgramRow>& rows, int current, const QString& text);

// What the program list's Show runs besides the programming forms: the
// main window's commands, each as its menu item runs it.
struct ProgramCommands {
    std::function<void()> timeDate;        // [000]
    std::function<void()> psRegistration;  // [650], [651]
    std::function<void()> psDataClear;     // [682]
    std::function<void()> optionsEditor;   // [990]
    std::function<void(const QString&)> loadForms;
};

// The program list's grid: read-only, the first three columns shaded, the
// fourth (the form tag) not shown.
class ProgramGrid : public QTableWidget, public i18n::CaptionedGrid {
    Q_OBJECT
public:
    explicit ProgramGrid(QWidget* parent = nullptr);
    void setColumnHeading(int column, const QString& text) override;
    void setColumnGroup(int column, const QString& text) override;
};

// The program list: the programme numbers of the PBX with their names and
// default values, for the open site; Show opens the form of the chosen
// programme, Find searches numbers and names. One per main window.
class ProgramListWindow : public QWidget {
    Q_OBJECT
public:
    ProgramListWindow(core::Session& s, ProgramCommands commands, QWidget* parent = nullptr);

    ProgramGrid* grid() const { return grid_; }
    QLineEdit* findText() const { return find_; }
    const QVector<ProgramRow>& rows() const { return rows_; }

    // Fills the grid from the program list of the site identity.
    void loadForm();
    // Selects the next row that matches the search text; nothing when none does.
    void findNext();
    // Opens the form or window of the current row's programme.
    void showProgram();

    // The size it opens in.
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:

    core::Session& s_;
    ProgramCommands commands_;
    QVector<ProgramRow> rows_;
    ProgramGrid* grid_;
    QPushButton* show_;
    QPushButton* findButton_;
    QPushButton* close_;
    QLineEdit* find_;
    QLabel* instruction_;
};

}  // namespace wxa::shell
