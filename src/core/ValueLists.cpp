/*
 * Builds the drop-down value lists and looks values up in them. Each list string from the language
 * table is split at commas into "value=text" entries, and each entry is filed under its position
 * in four keyed collections, so a stored value and its display text can be found from each other.
 * prepareListCollection fills lists 1 to 155 in turn through parseListString. The lookups reach a
 * field's list through the field definitions, and a site-table column's list through the name
 * lookups as well. The expansion-card count check stands alone and needs no list.
 */
#include "ValueLists.h"

#include "ErrorLog.h"
#include "FieldDefs.h"
#include "LangTable.h"
#include "NameLookups.h"
#include "platform/Text.h"

namespace wxa::core {

std::optional<QString> ValueList::textOfValue(qint64 value) const {
    // The text is found through the position, value to position and then position to text, with
    // decimal text as keys: value 7 is looked up as "7". A miss in either step gives nothing.
    const QString* pos = posByValue.find(QString::number(value));
    if (!pos) return std::nullopt;
    const QString* t = textByPos.find(*pos);
    return t ? std::optional<QString>(*t) : std::nullopt;
}

std::optional<qint64> ValueList::valueOfText(const QString& text) const {
    const QString* pos = posByText.find(text);
    if (!pos) return std::nullopt;
    const qint64* v = valueByPos.find(*pos);
    return v ? std::optional<qint64>(*v) : std::nullopt;
}

const ValueList& ValueLists::list(int index) const {
    if (index < 0 || index >= ValueListCount) throw subscriptError(QStringLiteral("value list %1").arg(index));
    return lists_[static_cast<size_t>(index)];
}

void ValueLists::parseListString(QString& s, int index) {
    if (index < 0 || index >= ValueListCount) throw subscriptError(QStringLiteral("value list %1").arg(index));
    ValueList& list = lists_[static_cast<size_t>(index)];
    // The list is emptied first, so after a failing string it holds only the entries read before
    // the failure.
    list = ValueList{};

    // A pair list shows two pairs in each text: "C-A/D-B" reads "C=A/D=B".
    const bool pairList = s.contains(QLatin1String("0=C-A/D-B"));
    int positions = 0;
    for (;;) {
        s = s.trimmed();
        if (s.isEmpty()) break;
        const qsizetype comma = s.indexOf(QLatin1Char(','));
        const QString entry = comma < 0 ? s : s.left(comma);
        // The rest is written back into s on each round, so when a repeated entry raises, the
        // caller's string still holds what followed it.
        s = comma < 0 ? QString() : s.mid(comma + 1);

        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if (eq < 0) continue;  // an entry without "=" takes no position
        const qint64 value = text::wholeVal(entry.left(eq));
        QString shown = entry.mid(eq + 1);
        if (pairList) {
            // In a pair list a text such as "C-A/D-B" has its characters at indexes 1 and 5
            // replaced, giving "C=A/D=B"; shorter texts keep whatever they hold at those places.
            if (shown.size() >= 2) shown[1] = QLatin1Char('=');
            if (shown.size() >= 6) shown[5] = QLatin1Char('=');
        }
        const QString pos = QString::number(positions + 1);
        const QString valueKey = QString::number(value);
        // Both repeat checks run before anything is added and before positions grows. With
        // "1=On,2=On", the second entry raises and the list keeps one entry, with entryCount 1.
        if (list.posByText.contains(shown)) throw duplicateKeyError(shown);
        if (list.posByValue.contains(valueKey)) throw duplicateKeyError(valueKey);
        ++positions;
        list.textByPos.add(pos, shown);
        list.valueByPos.add(pos, value);
        list.posByValue.add(valueKey, pos);
        list.posByText.add(shown, pos);
        // entryCount is set after every entry, so it stays right when a later entry raises.
        list.entryCount = positions;
    }
}

void ValueLists::prepareListCollection(const LangTable& lang, ErrorLog& log) {
    bool shown = false;
    // Starts at 1: list 0 means no list and is never built.
    for (int i = 1; i < ValueListCount; ++i) {
        QString s;
        try {
            s = lang.text(i);  // a table without the list strings fails here
            parseListString(s, i);
        } catch (const Error& e) {
            // Show the first broken list; log every one and go on with the next.
            log.logError(e, QStringLiteral("PrepareListCollection - Wrong string: ") + s, !shown);
            // Only the first failure is shown, because logError is passed !shown; later failures
            // are only logged.
            shown = true;
            if (i >= lang.size()) break;  // the strings after it are missing too
        }
    }
}

bool ValueLists::listTextToValueByPar(const FieldDefs& defs, int parIndex, QString& value) const {
    // A field index or list number out of range, or list number 0, answers false without raising.
    if (parIndex < 0 || parIndex >= FieldDefCount) return false;
    const int listItem = defs.at(parIndex).listItem;
    if (listItem <= 0 || listItem >= ValueListCount) return false;
    const auto v = lists_[static_cast<size_t>(listItem)].valueOfText(value);
    if (!v) return false;
    // The value is written back as decimal text only on a hit, so on false the caller's text is
    // unchanged.
    value = QString::number(*v);
    return true;
}

QString ValueLists::listTextToValue(const FieldDefs& defs, const NameLookups& lookups, const QString& column,
                                    const QString& text) const {
    const int* par = lookups.parIdCol.find(column);
    // A column with no field gives the same empty answer as a text missing from the list.
    if (!par) return {};
    QString value = text;
    return listTextToValueByPar(defs, *par, value) ? value : QString();
}

std::optional<int> checkColumnTypeCount(const std::vector<CardSlot>& cards, int siteSystem, int siteCountry) {
    // Cards of group K count in the total only; no rule limits them on their own.
    int total = 0, groupA = 0, groupB = 0, groupT = 0, groupJ = 0;
    for (size_t r = 0; r < cards.size(); ++r) {
        const QString& v = cards[r].storedValue;
        if (v == QLatin1String("1") || v == QLatin1String("4") || v == QLatin1String("6") || v == QLatin1String("9") ||
            v == QLatin1String("11")) {
            ++total;
        } else if (v == QLatin1String("2")) {
            // A "2" in the first slot counts toward the total when siteCountry is 2 or less; in
            // any other slot, or in other countries, it counts in group B.
            if (r == 0 && siteCountry <= 2) ++total;
            else ++groupB;
        } else if (v == QLatin1String("7")) {
            ++groupB;
        } else if (v == QLatin1String("3") || v == QLatin1String("8")) {
            ++groupA;
        } else if (v == QLatin1String("5") || v == QLatin1String("10") || v == QLatin1String("12")) {
            ++total;
        } else if (v == QLatin1String("13")) {
            ++total;
            ++groupT;
        } else if (v == QLatin1String("14") || v == QLatin1String("15")) {
            ++total;
            ++groupJ;
        }
    }
    // Groups A and B together may hold two cards on system 2 and above, but only one below. For
    // example, one "3" and one "7" give 2852 on system 1 and pass on system 2.
    const int shared = siteSystem >= 2 ? 2 : 1;
    if (groupA + groupB > shared || groupA > 1 || groupB > 1) return 2852;
    if (groupT > 1) return 2853;
    // A group T card is refused when the last row's field name starts with "EXCTS".
    if (groupT == 1 && !cards.empty() && cards.back().fieldName.startsWith(QLatin1String("EXCTS"))) return 2854;
    if (groupJ > 1) return siteCountry <= 1 ? 2855 : 2856;
    const qsizetype rows = static_cast<qsizetype>(cards.size());
    // The total may reach 2 only on system 1 with exactly three rows, or on system 2 and above
    // with exactly four rows. For example, cards "1" and "4" on system 2 pass with four rows and
    // give 2852 with three.
    const int totalLimit = ((siteSystem == 1 && rows == 3) || (siteSystem >= 2 && rows == 4)) ? 2 : 1;
    if (total > totalLimit) return 2852;
    return std::nullopt;
}

}  // namespace wxa::core
