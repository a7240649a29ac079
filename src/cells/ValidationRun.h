#pragma once

// The working state of one cell validation and its rules; only the
// validation's own sources include this.

#include "CellChecks.h"
#include "CellGrid.h"
#include "core/FieldDefs.h"
#include "core/Messages.h"
#include "sysmodel/NumberPlan.h"

#include <optional>
#include <utility>
#include <vector>

namespace wxa::cells::detail {

class Run {
public:
    Run(core::Session& s, CellGrid& grid, const QString& field, bool useColumnTitle,
        std::optional<core::NumberMaps>& mapsBefore);

    // The checks, conversions and the rule of the field's name, in that
    // order; false after the refusing check's message.
    bool check();
    // The accepted edit into the grid: filled and cleared cells, the change
    // mark, the final text.
    void apply();

private:
    // --- checks and conversions --------------------------------------------
    bool rangeAndLength();
    bool valueConversion();
    bool ruleOfName();

    // by KeyType
    bool ownNumber();
    bool destination();
    bool numberRef();
    bool tenths();
    bool fixedPoint();

    // numbering and jack fields
    bool stationName();
    bool operatorNumber();
    bool systemManager();
    bool featureNumber();
    bool voiceMailJack();
    bool dssJack();
    bool unitJack();
    bool portJack();
    bool jackOfUser(int rows, const QString& user);

    // time fields
    bool requiredTime();
    bool startAndFinish();
    bool zoneTimes();
    bool lcrTimes();
    // The edited field's time against the filled times of the fields before
    // and after it in sequence, which must ascend strictly; the later ones
    // are compared first.
    bool ascendingTimes(const QStringList& sequence, int laterRefusal, int earlierRefusal);

    // content and combinations
    bool absentMessage();
    bool trunkGroupDigits();
    bool stepSequence();
    bool messageLengths();
    bool prioritiesInOrder();
    bool limitDistance();
    bool operatorQueue();
    bool signalCombination();

    // forwarding and TEI
    bool forwardStatus();
    bool forwardType();
    bool followMe();
    bool forwardDestination();
    bool teiMode();

    // --- helpers -----------------------------------------------------------
    // A warning under the run's title, to which the rule adds its texts.
    core::Msg warning() const;
    bool refuse(const core::Msg& m) const;
    bool refuse(int resid) const { return refuse(warning().text(resid)); }
    bool refuseWithBeep(int resid) const;

    // The value of a field of the edited record; the edited field reads as
    // the text being validated.
    QString cell(const QString& field) const;
    // The stored value of a list cell's display text in the list of
    // listField, as a whole number; nothing when the list lacks the text.
    std::optional<qint64> listNumber(const QString& listField, const QString& displayText) const;
    // The stored value of the display text in the list of the edited field.
    QString listValue(const QString& displayText) const;
    // A whole number of a cell; nothing for an empty cell or other text.
    std::optional<qint64> wholeNumber(const QString& text) const;
    // The row key as a number.
    int rowNumber() const;
    // The validation's time check, after which the messages carry its title.
    bool timeData(int mode);
    // The caption that names the field in messages.
    QString caption();

    // A field of the record to be set when the edit is accepted (the last
    // value given wins); fields the grid lacks are left out.
    void write(const QString& field, const QString& value);
    // Sets a field to the first entry of listField's value list (its stored
    // value 0) when the grid has the field.
    void writeFirstEntry(const QString& field, const QString& listField);
    // Before the first number-plan service that records into the maps.
    void willRecord();

    core::Session& s_;
    CellGrid& grid_;
    sysmodel::NumberPlan plan_;
    CellChecks checks_;
    std::optional<core::NumberMaps>& mapsBefore_;

    const QString field_;
    QString text_;
    const QString rowKey_;
    const int parId_;
    const core::FieldDefEntry& def_;
    const bool useColumnTitle_;
    int titleId_ = DataEntryCheckTitle;

    std::vector<std::pair<QString, QString>> writes_;
    std::optional<int> changeMark_;
};

}  // namespace wxa::cells::detail
