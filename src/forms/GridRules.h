#pragma once

// The helpers the rule files of the many-row grid share.

#include "TemplateGrid.h"

namespace wxa::sysmodel {
class NumberPlan;
}

namespace wxa::forms::rules {

// The fields of the ISDN card table that the large model shows on every port.
bool isdAlwaysShown(const QString& n);

// The shown text of a number cell: an own number (key type 11) is the
// number the maps give its row's slot, a destination (12) the number of the
// stored physical value.
QString shownNumber(core::Session& s, sysmodel::NumberPlan& plan, int keyType, const QString& n, const QString& key,
                    QString v);

// The stored value of a list cell of the row, by the companion's field name;
// "" when the grid has no such column or the text is not in its list.
QString listValue(const core::Session& s, const TemplateGrid& g, int row, const QString& field);

// The leading number of a text ("01-1" gives 1, "" gives 0).
int leadingNumber(const QString& t);

// The number of the voice-mail port wired to the first port of a jack
// (an extension row's key, "05-1"); "" when none is.
QString vmPortOnJack(core::Session& s, const QString& jack);

// The columns of an ISDN card table (named without their prefix) that
// belong to one card's port alone and are never copied to the other card.
bool ownPortSetting(const QString& rest);

// An identifier quoted for SQL.
QString quoted(const QString& identifier);

}  // namespace wxa::forms::rules
