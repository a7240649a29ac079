// The checks and rewrites that follow from a field's KeyType, whatever its
// name: dial-string brackets, star padding, own numbers, destinations,
// numbers the plan must know, decimals and charge values.
#include "CharClasses.h"
#include "ValidationRun.h"
#include "core/Session.h"
#include "platform/Text.h"

namespace wxa::cells::detail {

bool Run::valueConversion() {
    switch (def_.keyType) {
    case KeyDialString: return checks_.checkBrackets(text_, false);
    case KeyStarPadded:
        if (!text_.isEmpty()) text_ = text_.leftJustified(def_.fieldLen, QLatin1Char('*'));
        return true;
    case KeyOwnNumber: return ownNumber();
    case KeyDestination: return destination();
    case KeyNumberRef: return numberRef();
    case KeyTenths: return tenths();
    case KeyFixedPoint: return fixedPoint();
    default: return true;
    }
}

// The number of the port or slot the row describes: it must be free for
// that slot, and the maps hold it once accepted.
bool Run::ownNumber() {
    const QString pn = plan_.getENPRowValue(field_, rowKey_);
    willRecord();
    if (!plan_.checkExtnDisplayVal(pn, text_)) return false;
    changeMark_ = 1;
    return true;
}

// A number that points at another port. Hunting-group members may carry
// MSN digits of an ISDN port from version 2 on; a forwarding destination
// of a row that forwards all calls to an extension may not be a hunting
// group.
bool Run::destination() {
    if (text_.isEmpty()) return true;
    if (text_ == QLatin1String("0") && field_.contains(QLatin1String("IDDRI"))) return true;
    if (s_.site.version >= 2 && field_.contains(QLatin1String("HNTGA"))) {
        const std::optional<QString> msnDigits = plan_.extnToRawForDDI(text_, field_);
        if (!msnDigits) return false;
        changeMark_ = 20 + msnDigits->toInt();
        return true;
    }
    bool allCallsToExtension = false;
    if (field_.contains(QLatin1String("FWDE"))) {
        const QString prefix = field_.left(3);
        const QString status = prefix + QStringLiteral("FWDS"), allTo = prefix + QStringLiteral("FWDB");
        allCallsToExtension = listNumber(status, cell(status)) == 1 && listNumber(allTo, cell(allTo)) == 0;
    }
    return plan_.validDestNumber(text_, field_, allCallsToExtension);
}

bool Run::numberRef() {
    if (text_.isEmpty() || text_ == QLatin1String("0")) return true;
    return plan_.extnToRawForDDI(text_, field_).has_value();
}

// Decimal values: fees of the least-cost routing ("LC" fields) with two
// decimals and at least two digits before the separator ("07.50"), all
// others with one decimal ("12.0", "0.5"). An empty fee stays empty.
bool Run::tenths() {
    const QChar sep = charClassesOf(s_).decimalSep;
    qsizetype p = text_.indexOf(sep);
    if (field_.startsWith(QLatin1String("LC"))) {
        if (text_.isEmpty()) return true;
        if (p >= 0 && text_.size() - p - 1 > 2) return refuse(2824);
        if (p == text_.size() - 1) text_.chop(1);
        if (!numberOf(text_, sep)) return refuse(2825);
        p = text_.indexOf(sep);
        const QString whole = p < 0 ? text_ : text_.left(p);
        const QString decimals = p < 0 ? QString() : text_.mid(p + 1);
        text_ = text::format00(whole.toLongLong()) + sep + decimals.leftJustified(2, QLatin1Char('0'));
        return true;
    }
    if (p >= 0 && text_.size() - p - 1 > 1) return refuse(2826);
    if (!numberOf(text_, sep)) return refuse(2825);
    if (p < 0) text_ += sep + QStringLiteral("0");
    else if (p == 0) text_.prepend(QLatin1Char('0'));
    return true;
}

// Charge values with the site's number of decimal places, which the PBX
// holds as a whole number of the smallest unit (at most 999999999).
bool Run::fixedPoint() {
    const QChar sep = charClassesOf(s_).decimalSep;
    const int d = s_.sysModel.chargeDecimals;
    if (text_.isEmpty()) return refuseWithBeep(2821);
    if (!numberOf(text_, sep)) return refuse(2825);
    const qsizetype p = text_.indexOf(sep);
    QString whole = p < 0 ? text_ : text_.left(p);
    QString decimals = p < 0 ? QString() : text_.mid(p + 1);
    if (decimals.size() > d) return refuse(warning().text(2827).plain(QString::number(d)).text(2828));
    if (whole.isEmpty()) whole = QStringLiteral("0");
    decimals = decimals.leftJustified(d, QLatin1Char('0'));

    double scale = 1;
    for (int i = 0; i < d; ++i) scale *= 10;
    constexpr double Largest = 999999999;
    if (text::val(whole) * scale + text::val(decimals) > Largest) {
        const QString limit = QString::number(Largest / scale, 'f', d).replace(QLatin1Char('.'), sep);
        return refuse(warning().text(2816).plain(caption()).text(2829).plain(QStringLiteral("0 - ") + limit +
                                                                              QStringLiteral("].")));
    }
    // Without decimal places the value is written without a separator.
    text_ = d > 0 ? whole + sep + decimals : whole;
    return true;
}

}  // namespace wxa::cells::detail
