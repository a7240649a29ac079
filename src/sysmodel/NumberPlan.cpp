// Dialled and stored numbers, and the lookups of slots by number.
#include "NumberPlan.h"

#include "PlanKeys.h"
#include "core/ErrorLog.h"
#include "core/Messages.h"
#include "core/Session.h"
#include "platform/Text.h"

namespace wxa::sysmodel {

using core::Msg;

// Keeps references to the session and its system model, so every change a plan makes lands in
// session.sysModel and the plan must not outlive the session.
NumberPlan::NumberPlan(core::Session& session) : s_(session), m_(session.sysModel) {}

// System 2 and above is the large model; this choice sets which ports may own a bare leading-digit
// group in extnToFlexRaw.
bool NumberPlan::isLarge() const { return s_.site.system >= 2; }

int jackToPNIndex(const QString& jack) {
    bool jackOk = false, portOk = false;
    const int j = jack.left(2).toInt(&jackOk);
    const int port = jack.right(1).toInt(&portOk);
    if (!jackOk || !portOk) throw Error(err::TypeMismatch, QStringLiteral("Type mismatch (jack \"%1\")").arg(jack));
    // Uses the first two characters as the jack and the last as the port: "07-2" gives 2 x 6 + 1 =
    // 13, and "33-1" gives 64.
    return 2 * (j - 1) + (port - 1) % 2;
}

std::optional<FlexPointer> NumberPlan::getFlexPtr(const QString& number) const {
    const core::NumberMaps& maps = m_.maps;
    // A one-digit group is taken when one begins the number, even when the
    // number is then too long: no two-digit group begins with it.
    if (const auto pointer = flexPointerOfValue(maps, number.left(1))) {
        // A one-digit group that matches a pointer of 16 or more ends the search here, with no
        // two-digit try.
        if (pointer->toInt() >= 16) return std::nullopt;
        // When the pointer has no digits recorded under its F key, the two-digit lookup below runs
        // instead.
        if (const QString* digits = maps.pointerToValueCol.find(QLatin1Char('F') + *pointer)) {
            const int length = static_cast<int>(digits->size());
            // With digits "5" under pointer 03, "512" (three characters, at most 1 + 2) gives
            // {"03", 1}, and "5123" gives nothing.
            if (number.size() <= length + 2) return FlexPointer{*pointer, length};
            return std::nullopt;
        }
    }
    const auto pointer = flexPointerOfValue(maps, number.left(2));
    if (!pointer || pointer->toInt() >= 16) return std::nullopt;
    const QString* digits = maps.pointerToValueCol.find(QLatin1Char('F') + *pointer);
    // A pointer whose digits are empty stands for no group, so it cannot begin a number.
    if (!digits || digits->isEmpty()) return std::nullopt;
    return FlexPointer{*pointer, static_cast<int>(digits->size())};
}

QString NumberPlan::extnToFlexRaw(const QString& number, bool digitsRequired, bool quiet, const QString& pn) const {
    // The body runs inside core::logged under its own name, so an unexpected failure is logged and
    // raised again.
    return core::logged(s_.log, QStringLiteral("ExtnToFlexRaw"), [&]() -> QString {
        const auto flex = getFlexPtr(number);
        if (!flex) {
            if (!quiet) {
                // A number that begins with a one-digit group but is too long
                // for it is refused for its length, not for its beginning.
                const auto one = flexPointerOfValue(m_.maps, number.left(1));
                if (one && one->toInt() < 16)
                    s_.prompts.message(
                        Msg(s_.lang).warning().text(2848).plain(number).cr().text(2898).title(2889).build());
                else
                    s_.prompts.message(Msg(s_.lang).warning().text(2893).plain(number).text(2894).title(2895).build());
            }
            // The two messages separate a number that begins with a usable one-digit group but is
            // too long from a number that no group begins.
            return core::NoRawNumber;
        }
        const QString tail = number.mid(flex->prefixLength);
        // At most two digits may follow the leading digits; with pn given, an empty tail is judged
        // again below.
        bool accepted = tail.size() <= 2;
        if (tail.isEmpty()) {
            // A bare leading-digit group: the number of an ISDN port (or, on
            // the small model, of a port in E96-E159), or a destination.
            if (pn.isEmpty()) {
                accepted = !digitsRequired;
            } else {
                const auto slot = core::splitPNKey(pn);
                // Only an E slot from index 64 up may own a bare group, and on the large model not
                // one that isLargeJackPort names.
                accepted = slot && slot->letter == QLatin1Char('E') && slot->index >= 64 &&
                           !(isLarge() && isLargeJackPort(slot->index));
            }
        }
        if (!accepted) {
            if (!quiet)
                s_.prompts.message(
                    Msg(s_.lang).warning().text(2848).plain(number).cr().text(2898).title(2889).build());
            return core::NoRawNumber;
        }
        // The pointer replaces the leading digits: with "5" under pointer 03, "512" becomes
        // "0312".
        return flex->pointer + tail;
    });
}

std::optional<QString> NumberPlan::extnToRawForDDI(const QString& number, const QString& fieldName, int titleId,
                                                   Message* held) const {
    return core::logged(s_.log, QStringLiteral("ExtnToRawForDDI"), [&]() -> std::optional<QString> {
        const core::NumberMaps& maps = m_.maps;
        auto refuse = [&](int text) {
            const Message refusal = Msg(s_.lang).warning().text(text).plain(number).title(titleId).build();
            if (held)
                *held = refusal;
            else
                s_.prompts.message(refusal);
        };
        QString raw;
        int leadingLength = -1;
        // Pointers 00-15 are tried in order, and the first whose digits begin the number wins.
        // Unlike getFlexPtr, any length of group counts here.
        for (int p = 0; p < 16 && leadingLength < 0; ++p) {
            const QString* digits = maps.pointerToValueCol.find(flexPointerKey(p));
            if (!digits || digits->isEmpty() || !number.startsWith(*digits)) continue;
            // With "5" under pointer 03, "5125" gives raw "03125".
            raw = text::format00(p) + number.mid(digits->size());
            leadingLength = static_cast<int>(digits->size());
        }
        if (leadingLength < 0) {
            refuse(2899);
            return std::nullopt;
        }
        // Digits the number has beyond its owner's number are MSN digits.
        int msn = 0;
        const QString* owner = maps.numToPNCol.find(raw);
        // When no slot owns raw, one trailing digit is dropped and counted as MSN, and from
        // version 2 on a second one. "03125" not owned but "0312" owned gives msn 1.
        while (!owner && (msn == 0 || (msn == 1 && s_.site.version >= 2))) {
            ++msn;
            raw.chop(1);
            owner = maps.numToPNCol.find(raw);
        }
        bool valid = owner != nullptr;
        const auto slot = owner ? core::splitPNKey(*owner) : std::nullopt;
        if (valid && msn > 0)
            valid = slot && slot->letter == QLatin1Char('E') && isIsdnPort(slot->index) &&
                    leadingLength + (raw.size() - 2) + msn <= 4;
        // A voice-mail slot counts only when its number is wired to a jack port.
        if (valid && slot && slot->letter == QLatin1Char('V')) valid = maps.vmNumToPNCol.contains(raw);
        // Fields whose name contains HNTGA refuse phantom and floating-number owners, and F7 is
        // refused for every field.
        if (valid && slot && fieldName.contains(QLatin1String("HNTGA"), Qt::CaseInsensitive) &&
            (slot->letter == QLatin1Char('P') || isFloatingNumber(*slot)))
            valid = false;
        if (valid && slot && slot->letter == QLatin1Char('F') && slot->index == 7) valid = false;
        if (!valid) {
            refuse(2380);
            return std::nullopt;
        }
        // A number owned as typed gives "", which still means valid, unlike nothing.
        return msn > 0 ? QString::number(msn) : QString();
    });
}

QString NumberPlan::checkDBForFlexNum(const QString& table, const QString& field, int pointer) const {
    // The table's first column orders the rows. For pointer 3, the query matches values whose
    // first two characters are "03".
    return core::logged(s_.log, QStringLiteral("CheckDBForFlexNum"), [&] {
        Database& db = *s_.siteDB;
        const auto columns = db.columns(table);
        // A table with no columns is taken to be missing and raises the table-not-found error.
        if (columns.empty()) throw Error(err::TableNotFound, QStringLiteral("No table %1").arg(table));
        const QString pp = text::format00(pointer);
        return db
            .scalar(QStringLiteral("SELECT %1 FROM %2 WHERE substr(%1, 1, ?) = ? ORDER BY %3 LIMIT 1")
                        .arg(Database::quoted(field), Database::quoted(table), Database::quoted(columns.front().name)),
                    {pp.size(), pp})
            .toString();
    });
}

QString NumberPlan::getExistingPhysicalValue(const QString& number) const {
    const QString raw = core::logged(s_.log, QStringLiteral("GetExistingPhysicalValue"),
                                     [&] { return extnToFlexRaw(number, false, false, QString()); });
    // The voice-mail map is read first, so a voice-mail port's number gives its wired jack port
    // and not its V slot.
    if (const QString* jackPort = m_.maps.vmNumToPNCol.find(raw)) return *jackPort;
    if (const QString* owner = m_.maps.numToPNCol.find(raw)) return *owner;
    throw missingKeyError(raw);
}

QString NumberPlan::getExistingPhyValueAndMSN(const QString& number) const {
    return core::logged(s_.log, QStringLiteral("GetExistingPhyValueAndMSN"), [&]() -> QString {
        const core::NumberMaps& maps = m_.maps;
        int looked = 1;
        // Unlike getFlexPtr, a one-digit match is taken without checking its digits or the
        // number's length.
        auto pointer = flexPointerOfValue(maps, number.left(1));
        if (!pointer) {
            looked = 2;
            pointer = flexPointerOfValue(maps, number.left(2));
        }
        if (!pointer || pointer->toInt() > 15) {
            s_.prompts.message(Msg(s_.lang).warning().text(2893).plain(number).text(2894).title(2895).build());
            return {};
        }
        const QString raw = *pointer + number.mid(looked);
        if (const QString* jackPort = maps.vmNumToPNCol.find(raw)) return *jackPort;
        // The shortest owned beginning wins; a bare leading-digit group
        // (an ISDN port's number) is a beginning too.
        for (qsizetype length = 2; length <= raw.size(); ++length) {
            if (const QString* owner = maps.numToPNCol.find(raw.left(length)))
                return length == raw.size() ? *owner : *owner + QLatin1Char('M') + raw.mid(length);
        }
        return {};
    });
}

QString NumberPlan::getExistingExtnNum(const QString& pn) const {
    if (pn.isEmpty()) return {};
    const core::NumberMaps& maps = m_.maps;
    const QString* raw = maps.pnToNumCol.find(pn);
    // A slot with no stored number gives "" even when a voice-mail port is wired to it.
    if (!raw) return {};
    // The wired voice-mail port's number is shown in place of the slot's own.
    if (const QString* voiceMail = maps.pnToVMNumCol.find(pn)) return maps.flexRawToExtn(*voiceMail);
    return maps.flexRawToExtn(*raw);
}

std::optional<QString> NumberPlan::getExtnFromPhynum(const QString& pn) const {
    // Unlike getExistingExtnNum, voice-mail wiring is ignored here: the slot's own number or
    // nothing.
    const QString* raw = m_.maps.pnToNumCol.find(pn);
    if (!raw) return std::nullopt;
    return m_.maps.flexRawToExtn(*raw);
}

}  // namespace wxa::sysmodel
