/*
 * Decides character by character whether a typed character fits a field's KeyType, and may rewrite
 * it on the way. validKeyAscii holds the per-class rules and turns small letters into capitals
 * where a class asks for it. charClassesOf takes the country and decimal separator from the
 * session. filterCellText applies this to a whole text: it drops refused characters silently, or
 * stops at the first one and shows or hands back a message.
 */
#include "CharClasses.h"

#include "core/Messages.h"
#include "core/Session.h"

namespace wxa::cells {

namespace {

bool isTextClass(int keyType) { return keyType == KeyText || keyType == KeyTextAlt; }

// The characters each class takes among the printable ones (blank to "z"),
// and the small letters it turns into capitals.
struct ClassRule {
    const char* accepted;
    const char* upper;
};

// Only classes with a fixed character set have a table. Text and decimal classes are handled
// before this is reached, and any other class gets nullptr and is refused.
const ClassRule* ruleOf(int keyType) {
    static const ClassRule digits{"0123456789", ""};
    static const ClassRule dialString{"0123456789*#pPfF-[]", "pf"};
    static const ClassRule starDigits{"0123456789*", ""};
    static const ClassRule dialHP{"0123456789*#HhpP", "ph"};
    static const ClassRule starHash{"0123456789*#", ""};
    static const ClassRule dialPause{"0123456789*#Pp", "p"};
    static const ClassRule dialX{"0123456789*#Xx", "x"};
    static const ClassRule dialFlash{"0123456789*#pPfF-", "pf"};
    static const ClassRule time{"0123456789: AMPamp", "amp"};
    static const ClassRule range{"0123456789-", ""};
    static const ClassRule letterCode{"CcPpTtAaIiHh", "cptaih"};
    static const ClassRule digitsP{"0123456789pP", "p"};
    switch (keyType) {
    case KeyDigits: case KeyOwnNumber: case KeyDestination: case KeyPlainDigits: case KeyNumberRef: return &digits;
    case KeyDialString: return &dialString;
    case KeyStarPadded: case KeyStarDigits: return &starDigits;
    case KeyDialHP: return &dialHP;
    case KeyDialStarHash: return &starHash;
    case KeyDialPause: return &dialPause;
    case KeyDialX: return &dialX;
    case KeyDialFlash: return &dialFlash;
    case KeyTime: return &time;
    case KeyRange: return &range;
    case KeyLetterCode: return &letterCode;
    case KeyDigitsP: return &digitsP;
    default: return nullptr;
    }
}

// The printable range runs from blank to 'z' with a few codes left out. Characters outside it take
// the market rules below.
bool printable(char16_t c) { return c == 32 || c == 33 || (c >= 35 && c <= 91) || c == 93 || (c >= 97 && c <= 122); }

}  // namespace

bool CharClasses::validKeyAscii(char16_t& code, int keyType) const {
    // These control codes pass for every class, even one outside 1-22.
    if (code == 8 || code == 9 || code == 10 || code == 13) return true;
    if (keyType < 1 || keyType > 22) return false;

    if (printable(code)) {
        const char c = static_cast<char>(code);
        if (isTextClass(keyType)) {
            if (c == '[' || c == ']') return false;
            // Only countries 0 and 1 accept these three characters in text.
            if (c == '<' || c == '>' || c == '@') return siteCountry == 0 || siteCountry == 1;
            return true;
        }
        // Decimal classes take digits and the site's decimal separator; no other character passes.
        if (keyType == KeyDecimal || keyType == KeyTenths || keyType == KeyFixedPoint)
            return (c >= '0' && c <= '9') || QChar(code) == decimalSep;
        const ClassRule* rule = ruleOf(keyType);
        if (!rule || !QByteArray(rule->accepted).contains(c)) return false;
        // A listed small letter becomes its capital by the fixed ASCII distance of 32, so 'p' is
        // stored as 'P'.
        if (QByteArray(rule->upper).contains(c)) code = static_cast<char16_t>(code - 32);
        return true;
    }

    // The characters of the markets beyond the printable range: the text
    // classes only. A capital accented letter comes in as its small form.
    if (!isTextClass(keyType)) return false;
    if (code == 163) return siteCountry == 0;
    // Apart from the character tested just above, the extended characters pass only for countries
    // 2 and above.
    if (siteCountry < 2) return false;
    if (code == 228 || code == 246 || code == 252 || code == 168 || code == 215 || code == 223) return true;
    if (code >= 192 && code <= 222) {
        // A capital in 192-222 moves up by 32 to its small form.
        code = static_cast<char16_t>(code + 32);
        return true;
    }
    return false;
}

CharClasses charClassesOf(const core::Session& s) {
    // An empty pbxDecimalSep falls back to '.'. Otherwise only its first character is used.
    return {s.site.country, s.pbxDecimalSep.isEmpty() ? QLatin1Char('.') : s.pbxDecimalSep.front()};
}

bool filterCellText(core::Session& s, QString& text, int keyType, bool silent, Message* held) {
    const CharClasses classes = charClassesOf(s);
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t code = text[i].unicode();
        if (classes.validKeyAscii(code, keyType)) {
            kept += QChar(code);
            continue;
        }
        // In silent mode a refused character is dropped and the scan goes on, so with KeyDigits
        // "1a2" becomes "12" and the result is true.
        if (silent) continue;
        // The kept prefix carries the capitals already applied, so the message and the caller see
        // "12P" rather than "12p" ahead of the refused character.
        text = kept + text.mid(i);
        const Message refusal = core::Msg(s.lang)
                              .icon(Icon::None)
                              .buttons(Buttons::Ok)
                              .text(2812)
                              .plain(text.mid(kept.size(), 1))
                              .text(2813)
                              .plain(text)
                              .cr()
                              .text(2814)
                              .title(2379)
                              .build();
        // With held given, the message goes to the caller and is not shown, and the text is still
        // returned with its prefix rewritten.
        if (held)
            *held = refusal;
        else
            s.prompts.message(refusal);
        return false;
    }
    // Reached only when every character passed or was dropped silently. With KeyDialPause, "12p#"
    // becomes "12P#".
    text = kept;
    return true;
}

}  // namespace wxa::cells
