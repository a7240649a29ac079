#pragma once

#include <QChar>
#include <QString>

namespace wxa {
struct Message;
}
namespace wxa::core {
class Session;
}

namespace wxa::cells {

// A field's character class and value conversion (its KeyType): which
// characters may be typed into its cells, and how its values are checked
// and converted.
enum KeyType : int {
    KeyDigits = 1,
    KeyText = 2,
    KeyDialString = 3,
    KeyDecimal = 4,
    KeyStarPadded = 5,
    KeyDialHP = 6,
    KeyDialStarHash = 7,
    KeyDialPause = 8,
    KeyTextAlt = 9,
    KeyStarDigits = 10,
    KeyOwnNumber = 11,
    KeyDestination = 12,
    KeyDialX = 13,
    KeyTenths = 14,
    KeyFixedPoint = 15,
    KeyDialFlash = 16,
    KeyTime = 17,
    KeyPlainDigits = 18,
    KeyRange = 19,
    KeyNumberRef = 20,
    KeyLetterCode = 21,
    KeyDigitsP = 22,
};

// The character classes of a site. Characters are handled as their codes in
// the ANSI code page (0-255); the PBX's character set for names differs by
// market, so the text classes depend on the site's country.
struct CharClasses {
    int siteCountry = 0;
    QChar decimalSep = QLatin1Char('.');  // of stored values

    // ValidKeyAscii: whether a typed character may enter a cell of the
    // class. Backspace, tab, line feed and Enter pass in every class. The
    // code may come back changed to the case the class wants.
    bool validKeyAscii(char16_t& code, int keyType) const;
};

// The character classes of the session's site.
CharClasses charClassesOf(const core::Session& s);

// FilterCellText: every character of a text that enters a cell other than
// by typing goes through validKeyAscii and takes the case the class wants.
// A refused character is dropped when silent; otherwise the filter stops at
// it with a message naming the character and the text (its case changes so
// far made), and the answer is false. Given held, the message is put there
// for the caller to show, and not shown.
bool filterCellText(core::Session& s, QString& text, int keyType, bool silent, Message* held = nullptr);

}  // namespace wxa::cells
