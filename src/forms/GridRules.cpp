/*
 * Shared helpers for the grid's rule files. They turn stored cell values into the numbers the grid
 * shows, read list values, parse leading digits, quote SQL identifiers and name the ISDN columns
 * that stay with one card. The number helpers read the session's maps through a NumberPlan that
 * the caller passes in, except vmPortOnJack, which builds its own from the session.
 */
#include "GridRules.h"

#include "core/Session.h"
#include "sysmodel/NumberPlan.h"

namespace wxa::forms::rules {

bool isdAlwaysShown(const QString& n) {
    static const QStringList names{"ISDL1AM", "ISDCONF", "ISDDLM", "ISDTEIMOD", "ISDPORT_PKF"};
    return names.contains(n);
}

QString shownNumber(core::Session& s, sysmodel::NumberPlan& plan, int keyType, const QString& n, const QString& key,
                    QString v) {
    // The row's plan slot is looked up in pnToExtnCol; a slot missing from the map leaves v
    // unchanged.
    if (keyType == 11) {
        const QString pn = plan.getENPRowValue(n, key);
        const auto& map = s.sysModel.maps.pnToExtnCol;
        if (map.contains(pn)) v = map.item(pn);
        // Saving appends the fourth digit back from the map when three are shown.
        if ((n == QLatin1String("ISNNUM") || n == QLatin1String("ISDNUM") || n == QLatin1String("IS2NUM")) &&
            v.size() == 4)
            v.truncate(3);
        return v;
    }
    if (v == QLatin1String("0") && n.contains(QLatin1String("IDDRI"))) return v;
    if (n.contains(QLatin1String("HNTGA"))) {
        // Only the part before the first M is converted, so "12M3" gives the number for "12"
        // followed by "3".
        const qsizetype m = v.indexOf(QLatin1Char('M'));
        if (m >= 0) return plan.getExistingExtnNum(v.left(m)) + v.mid(m + 1);
    }
    return plan.getExistingExtnNum(v);
}

QString listValue(const core::Session& s, const TemplateGrid& g, int row, const QString& field) {
    const int c = g.columnOf(field);
    if (c < 0) return {};
    const auto v = s.valueLists.list(g.looks.at(c).listItem).valueOfText(g.text(row, c));
    return v ? QString::number(*v) : QString();
}

int leadingNumber(const QString& t) {
    qsizetype i = 0;
    while (i < t.size() && t.at(i).isDigit()) ++i;
    // A text with no leading digit, such as "A1", also gives 0.
    return t.left(i).toInt();
}

QString quoted(const QString& identifier) {
    // Embedded quotes are doubled, so a"b becomes "a""b".
    return QLatin1Char('"') + QString(identifier).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

bool ownPortSetting(const QString& rest) {
    static const QStringList names{"PORT_PKF", "MSN", "PT", "L1AM", "CONF", "TEIMOD", "EPT", "DLM", "TEIFIX"};
    return names.contains(rest);
}

QString vmPortOnJack(core::Session& s, const QString& jack) {
    const QString port = sysmodel::NumberPlan(s).getENPRowValue(QStringLiteral("EXTNUM"), jack);
    const QString* raw = s.sysModel.maps.pnToVMNumCol.find(port);
    return raw ? s.sysModel.maps.flexRawToExtn(*raw) : QString();
}

}  // namespace wxa::forms::rules
