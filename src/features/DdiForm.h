#pragma once

#include "FeatureFrame.h"

class QLineEdit;

namespace wxa::features {

// The DDI text file: one line per table row, five fields separated by ","
// (DDI number, day destination, day name, night destination, night name).
// An operator destination is written "*", an empty one "-"; a name with a
// comma is quoted.
namespace ddifile {
// One line as written; the names are the station names of the destinations.
QString line(const QString& ddi, const QString& day, const QString& dayName, const QString& night,
             const QString& nightName);
struct Entry {
    QString ddi, day, night;  // as in the file ("*", "-" or a number)
};
// The fields an import reads of a line; nothing for an empty line or one
// without a comma.
std::optional<Entry> read(const QString& line);
}  // namespace ddifile

// frmDDINumber: the DDI/MSN numbers and the destinations calls to them reach
// by day and by night ("0" the operator). Its utility panel ("Frame1", in the
// grid's place) fills the table in bulk: numbers from a base and a range or
// from the destinations, every extension number as destination, clear,
// export to and import from a text file, and the CLIP number of each
// extension from the first DDI number that reaches it.
class DdiWindow final : public FeatureWindow {
    Q_OBJECT
public:
    enum Own { Clear = 3, Utility = 4 };
    enum Box { Base, Start, End, Operator };
    static constexpr int DdiCol = 1, DayCol = 2, NightCol = 3;

    DdiWindow(core::Session& s, const core::FormLoadContext& context, QWidget* parent = nullptr);

    QWidget* panel() const { return panel_; }
    QLineEdit* box(int i) const { return boxes_.value(i); }
    QPushButton* panelButton(const QString& name) const;

    void openPanel();
    void closePanel();
    void genDDI();
    void genExtn();
    void allExtn();
    void clearAllDDI();
    void extnCLIP();
    void exportFile();
    void importFile();

protected:
    bool storeData() override;
    void ownButton(int index) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QString cell(int row, int column) const { return grid_.text(row, column); }
    void setCell(int row, int column, const QString& text);
    void changedByUtility();
    QString stationName(const QString& destination) const;
    bool writeFile(const QString& path);
    bool readFile(const QString& path);
    // The destination of a row that reaches an extension by its DDI number.
    QString clipDestination(int row) const;

    QWidget* panel_ = nullptr;
    QList<QLineEdit*> boxes_;
    QHash<QString, QPushButton*> panelButtons_;
    QHash<QLineEdit*, QString> typedBefore_;
};

}  // namespace wxa::features
