// The frame of the cell validation: the context of the edited cell, the
// range and length checks, the order of the rules and the acceptance.
#include "CellValidation.h"

#include "CharClasses.h"
#include "ValidationRun.h"
#include "core/ErrorLog.h"
#include "core/FieldWords.h"
#include "core/Session.h"
#include "platform/Text.h"

#include <QRegularExpression>

namespace wxa::cells {

bool validCellData(core::Session& s, CellGrid& grid, const QString& fieldName, bool useColumnTitle) {
    // The number-plan services record an accepted number or jack in the maps
    // at once; a later refusal, or a failure, puts the maps back as they were.
    std::optional<core::NumberMaps> mapsBefore;
    // Both the construction of the Run and its checks are inside the try. A field with no
    // definition therefore fails here too, and goes through the same restore and log path.
    try {
        // mapsBefore stays empty unless a rule calls willRecord. Only then is there a snapshot to
        // put back.
        detail::Run run(s, grid, fieldName, useColumnTitle, mapsBefore);
        // Grid writes are buffered until apply. A refusal therefore needs only the maps put back;
        // the grid was never touched.
        if (run.check()) {
            run.apply();
            return true;
        }
    } catch (...) {
        // The maps are restored before logging, so the grid's handler sees the maps as they were
        // before the edit.
        if (mapsBefore) s.sysModel.maps = std::move(*mapsBefore);
        const Error e = core::currentError(std::current_exception());
        s.log.logError(e, QStringLiteral("ValidCellData"), false);
        // The exception is rethrown as the Error that currentError built, not as the original
        // exception object.
        throw e;
    }
    if (mapsBefore) s.sysModel.maps = std::move(*mapsBefore);
    return false;
}

namespace detail {

using core::Msg;

Run::Run(core::Session& s, CellGrid& grid, const QString& field, bool useColumnTitle,
         std::optional<core::NumberMaps>& mapsBefore)
    : s_(s),
      grid_(grid),
      plan_(s),
      checks_(s),
      mapsBefore_(mapsBefore),
      field_(field),
      text_(grid.editText()),
      rowKey_(grid.rowKey()),
      parId_(s.lookups.parId(field)),
      def_(s.fieldDefs.at(parId_)),
      useColumnTitle_(useColumnTitle) {}

// Each stage runs only when the one before it accepted, so a conversion never sees a value that is
// out of range.
bool Run::check() { return rangeAndLength() && valueConversion() && ruleOfName(); }

// The edit text goes first, then the buffered writes in the order they were first made, then the
// change mark if a rule set one.
void Run::apply() {
    grid_.setEditText(text_);
    for (const auto& [field, value] : writes_) grid_.setValue(field, value);
    if (changeMark_) grid_.setChangeMark(field_, *changeMark_);
}

// --- range and length ------------------------------------------------------

bool Run::rangeAndLength() {
    // When both MinValue and MaxValue are 0, the field sets no limit, whatever its type code.
    if (def_.minValue == 0 && def_.maxValue == 0) return true;
    // Rows 1, 2, 7 and 8 of the large model's ISDN table are the ports that
    // may go without a class of service and bus mode.
    const auto mayStayEmpty = [this] {
        static const QStringList rows{"1", "2", "7", "8"};
        // The exception applies only when site.system is 2 or above, and only when the row key is
        // exactly one of these four texts.
        return s_.site.system >= 2 && rows.contains(rowKey_);
    };
    const QString code = grid_.typeCode(field_);
    if (code == QLatin1String("135")) {
        // For a text column, a MinValue with a MaxValue of 0 means a minimum length. With MinValue
        // 4, "123" is refused and "1234" passes.
        if (def_.minValue > 0 && def_.maxValue == 0) {  // a minimum length
            if (text_.size() >= def_.minValue) return true;
            return refuse(warning().text(2823).plain(numberText(def_.minValue)));
        }
        if (!text_.isEmpty()) {
            static const QStringList jackFields{"DSSJCK", "VMPJCK", "DSSPJK", "MWLDP"};  // their own range
            // These jack fields skip the general range here, because their own rule in ruleOfName
            // checks their range.
            return jackFields.contains(field_) || checks_.checkMinMaxValue(text_, parId_, field_);
        }
        // An empty text passes unless the field takes plain digits. On the allowed ISDN rows,
        // ISDBM may still stay empty.
        if (def_.keyType == KeyPlainDigits && !(field_ == QLatin1String("ISDBM") && mayStayEmpty()))
            return refuseWithBeep(2821);
        return true;
    }
    static const QStringList numericCodes{"131", "130", "132", "133", "60"};
    // Columns with no numeric type code, and fields of style 2, take no range check.
    if (!numericCodes.contains(code) || def_.style == 2) return true;
    if (text_.isEmpty())
        return (field_.contains(QLatin1String("ISDCOS")) && mayStayEmpty()) || refuseWithBeep(2821);
    return checks_.checkMinMaxValue(text_, parId_, field_);
}

// --- the rule of the field's name --------------------------------------------

bool Run::ruleOfName() {
    struct NamedRule {
        QRegularExpression names;
        bool (Run::*rule)();
    };
    auto names = [](const char* pattern) {
        return QRegularExpression(QRegularExpression::anchoredPattern(QLatin1String(pattern)));
    };
    // Built once. The first pattern that matches decides the rule, and each pattern must match the
    // whole name: "UTTS0[1-5]_" takes "UTTS03_" but not "UTTS03_X".
    static const NamedRule rules[] = {
        {names("ABSMSG"), &Run::absentMessage},
        {names("EXTNAM|PSTNAM|ISNNAM|ISDNAM|IS2NAM"), &Run::stationName},
        {names("SYSOPER1|SYSOPER2|SYSOPERD1|SYSOPERN1|SYSOPERD2|SYSOPERN2"), &Run::operatorNumber},
        {names("SYSMNGR"), &Run::systemManager},
        {names("FLXFEAT|QDNFEA"), &Run::featureNumber},
        {names("VMPJCK"), &Run::voiceMailJack},
        {names("DSSJCK|DSSPJK"), &Run::dssJack},
        {names("DNTTIMD|DNTTIMN|SYSAT"), &Run::requiredTime},
        {names("LBTLST|LBTLFT|LBTBST|LBTBFT"), &Run::startAndFinish},
        {names("SYSALA|TIERTE|LCCCGRP"), &Run::trunkGroupDigits},
        {names("UTTS0[1-5]_"), &Run::stepSequence},
        {names("MWLDP"), &Run::unitJack},
        {names("MWLPN(0[1-9]|1[0-6])_"), &Run::portJack},
        {names("TIMOGM[1-4]"), &Run::messageLengths},
        {names("ARTZN[A-D]"), &Run::zoneTimes},
        {names("ARRP[1-3][CM]"), &Run::prioritiesInOrder},
        {names("COLNAM"), &Run::stationName},
        {names("RESFPL|RESFSL"), &Run::limitDistance},
        {names("SYSOPQ|SYSOPHU"), &Run::operatorQueue},
        {names("EXTFWDS|TLNFWDS|PSTFWDS"), &Run::forwardStatus},
        {names("EXTFWDT|TLNFWDT|PSTFWDT"), &Run::forwardType},
        {names("EXTFWDF"), &Run::followMe},
        {names("EXTFWDE|TLNFWDE|PSTFWDE"), &Run::forwardDestination},
        {names("RESRS(PA|WL|SB)0[12]"), &Run::signalCombination},
        {names("ISNTEIMOD|ISDTEIMOD|IS2TEIMOD|PRCTEIMOD"), &Run::teiMode},
        {names("LC[1-8]P[1-8]T0[1-4]_|LCTC[1-8]T0[1-4]_"), &Run::lcrTimes},
    };
    for (const NamedRule& r : rules)
        if (r.names.match(field_).hasMatch()) return (this->*r.rule)();
    // A name that no pattern matches has no rule of its own and is accepted.
    return true;
}

// --- helpers -------------------------------------------------------------------

Msg Run::warning() const {
    Msg m(s_.lang);
    // titleId_ can change during the run (timeData sets it), so later warnings carry whatever
    // title was set last.
    m.warning().title(titleId_);
    return m;
}

bool Run::refuse(const Msg& m) const {
    s_.prompts.message(m.build());
    return false;
}

bool Run::refuseWithBeep(int resid) const {
    s_.prompts.beep();
    return refuse(resid);
}

QString Run::cell(const QString& field) const {
    // The edited field reads the typed text, because the grid still holds the old committed value
    // for it. The name is compared without regard to case.
    return field.compare(field_, Qt::CaseInsensitive) == 0 ? text_ : grid_.value(field);
}

std::optional<qint64> Run::listNumber(const QString& listField, const QString& displayText) const {
    const QString v = s_.valueLists.listTextToValue(s_.fieldDefs, s_.lookups, listField, displayText);
    // An empty result means the display text is not in the list. Callers get nothing rather than
    // 0.
    if (v.isEmpty()) return std::nullopt;
    return text::wholeVal(v);
}

QString Run::listValue(const QString& displayText) const {
    return s_.valueLists.listTextToValue(s_.fieldDefs, s_.lookups, field_, displayText);
}

std::optional<qint64> Run::wholeNumber(const QString& text) const {
    // The site's decimal separator is used, so a refused text such as "1a" gives nothing instead
    // of a partial number.
    const auto n = numberOf(text, charClassesOf(s_).decimalSep);
    if (!n) return std::nullopt;
    return text::roundHalfEven(*n);
}

int Run::rowNumber() const { return static_cast<int>(text::wholeVal(rowKey_)); }

bool Run::timeData(int mode) {
    // Messages built after a time check carry the time title.
    titleId_ = 2820;
    return checks_.validTimeData(text_, mode);
}

QString Run::caption() {
    // The one-record form names a field by its column name. Other grids use the caption, or ""
    // when no caption is found.
    return useColumnTitle_ ? core::getColName(s_, field_)
                           : core::getColCaption(s_, parId_, field_, true).value_or(QString());
}

void Run::write(const QString& field, const QString& value) {
    // Fields the grid lacks are skipped silently. This lets a rule name neighbours that some grids
    // do not show.
    if (!grid_.hasField(field)) return;
    for (auto& w : writes_) {
        // A second write to the same field, in any letter case, replaces the value but keeps the
        // field's first place in the order.
        if (w.first.compare(field, Qt::CaseInsensitive) == 0) {
            w.second = value;
            return;
        }
    }
    writes_.emplace_back(field, value);
}

void Run::writeFirstEntry(const QString& field, const QString& listField) {
    if (!grid_.hasField(field)) return;
    const int list = s_.fieldDefs.at(s_.lookups.parId(listField)).listItem;
    const std::optional<QString> first = s_.valueLists.list(list).textOfValue(0);
    // The failure is raised and caught by validCellData, which restores the maps and logs it.
    if (!first) throw missingKeyError(QStringLiteral("0 (the list of %1)").arg(listField));
    write(field, *first);
}

void Run::willRecord() {
    // The snapshot is taken only before the first recording. A refusal then returns the maps to
    // their state before the whole run, not before the latest change.
    if (!mapsBefore_) mapsBefore_ = s_.sysModel.maps;
}

}  // namespace detail
}  // namespace wxa::cells
