// Fields whose values belong to the numbering plan or the jack plan: names
// that mark their column, operator numbers, the system manager's jack,
// feature numbers, and the jacks of voice-mail ports, DSS consoles and the
// message-waiting unit and ports.
#include "ValidationRun.h"
#include "core/Session.h"
#include "platform/Text.h"

namespace wxa::cells::detail {

namespace {

// A number written with at least len digits ("7" -> "007" for 3); a text
// that is not a whole number stays as typed.
QString zeroFilled(const QString& text, int len) {
    if (text.isEmpty()) return text;
    for (const QChar c : text)
        if (!c.isDigit() || c.unicode() >= 128) return text;
    return QString::number(text.toLongLong()).rightJustified(len, QLatin1Char('0'));
}

}  // namespace

// Station and line names feed the name maps: discarding the form rebuilds them.
bool Run::stationName() {
    changeMark_ = 1;
    return true;
}

bool Run::operatorNumber() {
    text_ = zeroFilled(text_, def_.fieldLen);
    return true;
}

bool Run::systemManager() {
    text_ = zeroFilled(text_, def_.fieldLen);
    willRecord();
    if (!plan_.checkJackEntry(QStringLiteral("M0"), text_)) return false;
    changeMark_ = 1;
    return true;
}

// The leading digits of a flexible-numbering row ("F05" for row 6) or of a
// quick-dial row ("Q05").
bool Run::featureNumber() {
    const QString pointer = field_.left(1) + text::format00(rowNumber() - 1);
    willRecord();
    if (!plan_.checkFeatureNumber(pointer, text_)) return false;
    changeMark_ = 1;
    return true;
}

// Voice-mail ports come in pairs on one jack: rows 5 and 6 are the pair V2.
bool Run::voiceMailJack() {
    return jackOfUser(s_.sysModel.country.vmPortRows, QStringLiteral("V%1").arg((rowNumber() - 1) / 2));
}

bool Run::dssJack() {
    const QChar kind = field_ == QLatin1String("DSSJCK") ? QLatin1Char('D') : QLatin1Char('P');
    return jackOfUser(s_.sysModel.country.dssConsoleRows, kind + QString::number(rowNumber() - 1));
}

bool Run::unitJack() { return jackOfUser(6, QStringLiteral("T%1").arg(rowNumber() - 1)); }

// A jack typed for a device of the table: in the jack range of the row's
// half of the table, written with leading zeros, and free for the device.
// An empty cell frees the device's jack.
bool Run::jackOfUser(int rows, const QString& user) {
    if (!text_.isEmpty()) {
        if (!checks_.checkJackRange(rows, rowNumber(), static_cast<int>(text::wholeVal(text_)), parId_, titleId_))
            return false;
        text_ = zeroFilled(text_, def_.fieldLen);
    }
    willRecord();
    if (!plan_.checkJackEntry(user, text_)) return false;
    changeMark_ = 1;
    return true;
}

// The sixteen port jacks of a message-waiting unit, each written "jj-p".
bool Run::portJack() {
    if (text_.isEmpty()) return true;
    const qsizetype hyphen = text_.indexOf(QLatin1Char('-'));
    if (hyphen < 1 || hyphen > 2 || text_.size() - hyphen - 1 > 1) return refuse(2836);
    if (hyphen == 1) text_.prepend(QLatin1Char('0'));
    if (text_ == QLatin1String("01-1")) return refuse(2837);
    const int jack = static_cast<int>(text::wholeVal(text_.left(2)));
    const QChar port = text_.back();
    if (jack > (s_.site.system == 1 ? 16 : 64) || (port != QLatin1Char('1') && port != QLatin1Char('2')))
        return refuse(2837);
    if (!checks_.checkJackRange(6, rowNumber(), jack, parId_, titleId_)) return false;
    for (int k = 1; k <= 16; ++k) {
        const QString column = QStringLiteral("MWLPN%1_").arg(text::format00(k));
        const bool elsewhereInRow = column.compare(field_, Qt::CaseInsensitive) != 0 && grid_.value(column) == text_;
        if (elsewhereInRow || grid_.valuesInOtherRecords(column).contains(text_)) return refuse(2838);
    }
    const int k = field_.mid(5, 2).toInt();
    willRecord();
    if (!plan_.checkJackEntry(QStringLiteral("S%1").arg((rowNumber() - 1) * 16 - 1 + k), text_)) return false;
    changeMark_ = 1;
    return true;
}

}  // namespace wxa::cells::detail
