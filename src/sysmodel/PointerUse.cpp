// Which stored numbers use a flexible pointer, the kind of a slot, and
// which owners a destination field accepts.
#include "NumberPlan.h"

#include "PlanKeys.h"
#include "core/ErrorLog.h"
#include "core/Messages.h"
#include "core/Session.h"
#include "platform/Text.h"

namespace wxa::sysmodel {

using core::Msg;

namespace {

// The number columns that may hold numbers of a pointer, in the order they
// are searched.
struct NumberColumn {
    const char* table;
    const char* field;
};
// flexUsed searches these columns in this order and stops at the first one that reports a use.
// When several tables hold numbers of one pointer, the order decides which use is returned.
constexpr NumberColumn NumberColumns[] = {
    {"Extensions", "EXTNUM"},     {"ISDN_RZ462", "ISDNUM"},     {"ISDN_RZ468", "IS2NUM"},   {"PortableStation", "PSTNUM"},
    {"FloatingNum", "FLTNUM"},    {"StationHunting", "HNTFLT"}, {"PhantomExtns", "PEXNUM"}, {"VOICEMAILPORT", "VMPEXT"},
};

// The intercept destinations, which refuse floating number F6.
const QStringList InterceptFields{"HNTID",  "HNTIN",  "COGINTD", "COGINTN",
                                  "EXTIRD", "EXTIRN", "PSTEIRD", "PSTEIRN"};

// The match ignores case and looks for a substring, so "PSTEIR" matches both PSTEIRD and PSTEIRN.
bool contains(const QString& field, const char* part) { return field.contains(QLatin1String(part), Qt::CaseInsensitive); }

}  // namespace

// The pointer text is turned into a whole number, and checkDBForFlexNum is asked about each column
// in turn. The first non-empty answer is returned; nothing means no column uses the pointer. Any
// failure is logged under FlexUsed and then raised again.
std::optional<QString> NumberPlan::flexUsed(const QString& pointer) const {
    try {
        const int p = static_cast<int>(text::wholeVal(pointer));
        for (const NumberColumn& c : NumberColumns) {
            const QString use = checkDBForFlexNum(QLatin1String(c.table), QLatin1String(c.field), p);
            if (!use.isEmpty()) return use;
        }
        return std::nullopt;
    } catch (...) {
        const Error e = core::currentError(std::current_exception());
        s_.log.logError(e, QStringLiteral("FlexUsed"), true);
        throw e;
    }
}

bool NumberPlan::flexUsedInISDN(const QString& pointer) const {
    try {
        // The pointer is written as two digits, the same form flexPointerKey uses, so pointer 5
        // becomes "05".
        const QString pp = text::format00(text::wholeVal(pointer));
        for (const auto& [table, field] : {std::pair{"ISDN_RZ462", "ISDNUM"}, std::pair{"ISDN_RZ468", "IS2NUM"}}) {
            const QString column = Database::quoted(QLatin1String(field));
            // Only stored numbers exactly four characters long whose leading characters equal pp
            // count. With "05", the number "0512" matches, but "051" and "05123" do not. An
            // invalid QVariant means no row was found.
            const QVariant hit = s_.siteDB->scalar(
                QStringLiteral("SELECT 1 FROM %1 WHERE substr(%2, 1, ?) = ? AND length(%2) = 4 LIMIT 1")
                    .arg(Database::quoted(QLatin1String(table)), column),
                {pp.size(), pp});
            if (hit.isValid()) return true;
        }
        return false;
    } catch (...) {
        const Error e = core::currentError(std::current_exception());
        s_.log.logError(e, QStringLiteral("FlexUsedInISDN"), true);
        throw e;
    }
}

// The key is split into a letter and an index; a key that does not split gives empty text.
QString NumberPlan::getPNTypeText(const QString& key) const {
    const auto slot = core::splitPNKey(key);
    if (!slot) return {};
    int resid = 0;
    switch (slot->letter.unicode()) {
    case 'E':
        // A port that is a jack on the large model but not on the connected model gets 2915. E100
        // on the small model is one example, since those ports are portable stations there. E
        // ports above 255 get no text.
        if (isJackPort(slot->index, true)) resid = isJackPort(slot->index, isLarge()) ? 2206 : 2915;
        else if (isIsdnPort(slot->index)) resid = 2916;
        else if (slot->index <= 255) resid = 2915;
        break;
    case 'F': resid = slot->index <= 7 ? 2917 : 2918; break;
    case 'V': resid = 2919; break;
    case 'P': resid = 2920; break;
    default: break;
    }
    // A resid of 0 and a resource that is missing both give empty text.
    return resid ? s_.lang.textOr(resid, QString()) : QString();
}

bool NumberPlan::validDestNumber(const QString& number, const QString& fieldName, bool barHunting, int titleId) const {
    auto say = [&](int resid) {
        s_.prompts.message(Msg(s_.lang).information().text(2206).plain(number).text(resid).title(titleId).build());
        return false;
    };
    try {
        // A number with no raw form returns false here without showing any message.
        const QString raw = extnToFlexRaw(number, false, false, QString());
        if (raw == core::NoRawNumber) return false;
        const QString* owner = m_.maps.numToPNCol.find(raw);
        const auto slot = owner ? core::splitPNKey(*owner) : std::nullopt;
        // A number no slot owns, or whose owner key does not split, is refused with message 2921.
        if (!slot) return say(2921);
        const QChar l = slot->letter;
        const int i = slot->index;
        const bool isF = l == QLatin1Char('F');
        const bool intercept = InterceptFields.contains(fieldName, Qt::CaseInsensitive);
        bool refused = false;
        // EXTFWDE refuses every P owner. When barHunting is set or the site version is below 2, it
        // refuses every F owner; otherwise it refuses only the floating numbers F0-F7, so hunting
        // groups F8 and above pass.
        if (fieldName.compare(QLatin1String("EXTFWDE"), Qt::CaseInsensitive) == 0)
            refused = l == QLatin1Char('P') || (isF && (barHunting || s_.site.version < 2 || i <= 7));
        else
            refused = (contains(fieldName, "HNTGA") || contains(fieldName, "PSTSXDP")) &&
                      (l == QLatin1Char('P') || isFloatingNumber(*slot));
        // These hold for every field: F7 is always refused, and F6 is refused for the intercept
        // fields.
        refused = refused || (isF && i == 7) || (isF && i == 6 && intercept);
        if (l == QLatin1Char('E')) {
            refused = refused || (isIsdnPort(i) && (contains(fieldName, "PSTEIR") || contains(fieldName, "PSTSXDP") ||
                                                    contains(fieldName, "HNTGA")));
            // Portable stations are E192 and above, or E96-E111 on system 1.
            const bool portableStation = i >= 192 || (s_.site.system == 1 && i >= 96 && i <= 111);
            refused = refused || (intercept && portableStation);
        }
        if (refused) return say(2380);
        // A V owner must also appear in the voice-mail map; otherwise the number is refused as
        // unknown.
        if (l == QLatin1Char('V') && !m_.maps.vmNumToPNCol.contains(raw)) return say(2921);
        return true;
    } catch (const Error&) {
        return say(2921);
    }
}

}  // namespace wxa::sysmodel
