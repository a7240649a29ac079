#pragma once

#include "platform/KeyedCollection.h"

#include <QString>
#include <array>

namespace wxa::core {

// Which of the three row sets of the flexible-numbering table a question is
// about. A row is the key of the FlexibleNum row as the form's first column
// shows it (rows 1 to 16 hold the pointers 00 to 15).
enum FlexNumSetKind : int {
    FlexSetTwoDigit = 0,    // its FLXFEAT takes at most two characters
    FlexSetDigitsOnly = 1,  // its FLXFEAT is typed and pasted as digits only
    FlexSetLocked = 2,      // its FLXFEAT cell is read-only
};

// The row sets of the flexible-numbering table and the preset of its row
// count, for the site's country and version. Empty (every question answered
// false) until the first rebuild; every rebuild replaces them.
class FlexNumSets {
public:
    using RowSet = KeyedCollection<QString>;  // the row number as decimal text, key and item alike

    void initialiseFlexNumCollections(int siteCountry, int siteVersion);

    // Whether row is a member of the set of kind; false for any other kind.
    bool inFlexNumCollection(int kind, qint64 row) const;

    const RowSet& set(FlexNumSetKind kind) const { return sets_.at(static_cast<size_t>(kind)); }

    // The number of rows of the flexible-numbering table: preset here, then
    // overwritten by the number plan with the site table's real row count.
    qint64 flexNumCount = 0;

private:
    std::array<RowSet, 3> sets_;
};

}  // namespace wxa::core
