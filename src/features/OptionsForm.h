#pragma once

#include "FeatureFrame.h"

namespace wxa::features {

// Where an option field lies in the grid of option words, read from its name
// ("OPT08B031": row 08, lowest bit 03, 1 bit wide). With an underscore in the
// name the lowest bit is at characters 10-11 and may be 17-32: a bit of the
// following row. Rows and columns from 1; column 1 is bit 16.
struct BitPos {
    int row = 0;
    int column = 0;  // of the most significant bit
    int width = 0;
    int lowBit = 0;
};
BitPos bitPosFromFieldName(const QString& name);
// A value as width digits, most significant first; a value too large for the
// width keeps its excess in the first digit (9 in three bits: "201").
QString valueBits(qint64 value, int width);
// The value of such a digit string.
qint64 bitsValue(const QString& digits);

// frmOptions: the option fields of one record as bits, one row per 16-bit
// option word ("SYSAddBit": 12 rows, "COSAddBit": 8), bits 16 to 1 from the
// left. Typing 1 or 0 sets the current bit at once; any other key beeps. A
// bit no option owns is shaded and cannot be set.
// While the form is active the field-help window shows the help file of its
// options.
class OptionsWindow final : public FeatureWindow {
    Q_OBJECT
public:
    OptionsWindow(core::Session& s, const core::FormLoadContext& context, QWidget* parent = nullptr);

    // The row heading of row r (from 0).
    QString rowHeading(int row) const;
    // A key typed on a cell: 1 or 0 sets the bit; others beep.
    void typeKey(int row, int column, QChar key);
    // The field that owns a cell, "" for none.
    QString ownerOf(int row, int column) const { return owners_.value(row * 16 + column); }
    // The text of the help file of the form's options.
    QString helpText() const;

protected:
    bool storeData() override;
    QHash<int, int> functionKeys() const override { return {}; }
    bool lockedByForm(int, int) const override { return true; }  // set by one keystroke
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void loadForm();

    QHash<int, QString> owners_;  // cell number -> field name
    QSize fitted_;                // the size that fits the grid
    bool shownInArea_ = false;    // sized to the main window once
};

}  // namespace wxa::features
