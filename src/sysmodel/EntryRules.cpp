// The rules that check a typed number, jack or leading-digit group against
// the plan as edited, and the slot of a grid row.
#include "NumberPlan.h"

#include "PlanKeys.h"
#include "core/ErrorLog.h"
#include "core/Messages.h"
#include "core/Session.h"
#include "platform/Text.h"

namespace wxa::sysmodel {

using core::Msg;

namespace {

bool startsWithLetter(const QString& key, char letter) { return key.startsWith(QLatin1Char(letter), Qt::CaseInsensitive); }

// Drops the last n characters, giving an empty string once n reaches the size: allButLast("601",
// 1) is "60", allButLast("6", 2) is "".
QString allButLast(const QString& s, qsizetype n) { return s.left(qMax<qsizetype>(0, s.size() - n)); }

}  // namespace

// Checks a number typed for the PN key pn and, if it passes, records it in the number maps; false
// leaves the maps as they were, and a number pn already owns returns true without touching them.
bool NumberPlan::checkExtnDisplayVal(const QString& pn, const QString& number) {
    return core::logged(s_.log, QStringLiteral("CheckExtn_DisplayVal"), [&] {
        const auto slot = core::splitPNKey(pn);
        // A key splitPNKey cannot parse is thrown as an error, not answered with false.
        if (!slot) throw subscriptError(QStringLiteral("PN key \"%1\"").arg(pn));
        QString raw;
        if (!number.isEmpty()) {
            raw = extnToFlexRaw(number, true, false, pn);
            // NoRawNumber marks a number extnToFlexRaw could not convert; nothing is recorded.
            if (raw == core::NoRawNumber) return false;
        }
        core::NumberMaps& maps = m_.maps;
        // An empty raw number clears the slot, refused for an E slot on a jack port, a floating
        // number and a V slot.
        if (raw.isEmpty()) {
            const QChar letter = slot->letter;
            const bool mustKeep = (letter == QLatin1Char('E') && isJackPort(slot->index, isLarge())) ||
                                  isFloatingNumber(*slot) || letter == QLatin1Char('V');
            if (mustKeep) {
                s_.prompts.message(Msg(s_.lang).warning().text(2890).title(2889).build());
                return false;
            }
        } else if (const QString* owner = maps.numToPNCol.find(raw)) {
            if (owner->compare(pn, Qt::CaseInsensitive) == 0) return true;
            const QString mine = getPNTypeText(pn);
            const QString theirs = getPNTypeText(*owner);
            // The kind's text ends in a blank that waits for the number:
            // "Portable Station 601 is already used by Hunting Group".
            s_.prompts.message(Msg(s_.lang)
                                   .warning()
                                   .plain(mine + number)
                                   .text(mine != theirs ? 2891 : 2892)
                                   .plain(theirs.trimmed())
                                   .title(2889)
                                   .build());
            return false;
        } else if (extnOverlapCheck(raw, pn, number)) {
            return false;
        }
        if (slot->letter == QLatin1Char('E'))
            maps.updateExtnPortNumber(raw, slot->index);
        else
            maps.updatePNNumber(raw, pn);
        return true;
    });
}

// True, after a warning, when raw begins a number another key owns or starts with one; numbers
// owned by pn itself do not count.
bool NumberPlan::extnOverlapCheck(const QString& raw, const QString& pn, const QString& number) {
    return core::logged(s_.log, QStringLiteral("ExtnOverlapCheck"), [&] {
        const core::NumberMaps& maps = m_.maps;
        auto ownedByOther = [&](const QString& r) {
            const QString* owner = maps.numToPNCol.find(r);
            return owner && owner->compare(pn, Qt::CaseInsensitive) != 0;
        };
        auto refuse = [&](const QString& clash) {
            s_.prompts.message(
                Msg(s_.lang).warning().text(2206).plain(number).text(2896).plain(clash).title(2889).build());
            return true;
        };
        // One digit shorter first: for raw "601", "60" owned elsewhere is refused, showing the
        // typed number less its last digit.
        const QString shorter = allButLast(raw, 1);
        if (ownedByOther(shorter)) return refuse(allButLast(number, 1));
        // Two digits shorter ("6") is looked at only when "60" is absent from the map altogether,
        // whoever would own it.
        if (!maps.numToPNCol.contains(shorter) && ownedByOther(allButLast(raw, 2)))
            return refuse(allButLast(number, 2));
        // A four-digit typed number skips the search for longer ones; otherwise raw "60" tests
        // "600" to "609", then "6000" to "6099".
        if (number.size() == 4) return false;
        for (char d = '0'; d <= '9'; ++d)
            if (ownedByOther(raw + QLatin1Char(d))) return refuse(number + QLatin1Char(d));
        for (char d1 = '0'; d1 <= '9'; ++d1)
            for (char d2 = '0'; d2 <= '9'; ++d2)
                if (ownedByOther(raw + QLatin1Char(d1) + QLatin1Char(d2)))
                    return refuse(number + QLatin1Char(d1) + QLatin1Char(d2));
        return false;
    });
}

// Records jack as user's jack in both jack maps, or clears user's entry; false, after a warning,
// only when another user holds the jack and may not share it.
bool NumberPlan::checkJackEntry(const QString& user, const QString& jack) {
    return core::logged(s_.log, QStringLiteral("CheckJackEntry"), [&] {
        core::NumberMaps& maps = m_.maps;
        auto giveUp = [&] {
            maps.updateNumToJack(QString(), user);
            maps.updateJackToNum(QString(), user);
        };
        // An empty jack clears the user's entry in both maps.
        if (jack.isEmpty()) {
            giveUp();
            return true;
        }
        const bool paired = startsWithLetter(user, 'P');
        // A jack that is shared, and a paired jack on jack 01, stay recorded
        // for their first user; the user's former jack is free again.
        if (paired && jack == QLatin1String("01")) {
            giveUp();
            return true;
        }
        const QString* current = maps.numToJackCol.find(core::jackTextFor(jack, user));
        if (!current) {
            maps.updateNumToJack(jack, user);
            maps.updateJackToNum(jack, user);
            return true;
        }
        const QString holder = *current;
        if (holder.compare(user, Qt::CaseInsensitive) == 0) return true;
        // Users whose keys begin with T, S or V never share a jack with a paired user.
        auto mayShareWithPaired = [](const QString& other) {
            return !startsWithLetter(other, 'T') && !startsWithLetter(other, 'S') && !startsWithLetter(other, 'V');
        };
        // Either way round sharing is accepted: a P user entering a D holder's jack returns true
        // with the P user's own entry cleared.
        if ((paired && mayShareWithPaired(holder)) || (startsWithLetter(holder, 'P') && mayShareWithPaired(user))) {
            giveUp();
            return true;
        }
        // The warning reads the user's kind and {jack}, then text 2891 when the kinds differ or
        // 2901 when they match, then the holder's kind.
        const QString mine = getJackUserText(user);
        const QString theirs = getJackUserText(holder);
        s_.prompts.message(Msg(s_.lang)
                               .warning()
                               .plain(mine + QStringLiteral(" {") + jack + QLatin1Char('}'))
                               .text(mine != theirs ? 2891 : 2901)
                               .plain(theirs)
                               .title(2900)
                               .build());
        return false;
    });
}

// Maps the key's first letter, in any case, to the text of its kind; an empty key or an unlisted
// letter gets 2902.
QString NumberPlan::getJackUserText(const QString& user) const {
    const QChar letter = user.isEmpty() ? QChar() : user[0].toUpper();
    int resid = 2902;  // a voice-mail port
    if (letter == QLatin1Char('D')) resid = 2903;
    else if (letter == QLatin1Char('M')) resid = 2904;
    else if (letter == QLatin1Char('T')) resid = 2905;
    else if (letter == QLatin1Char('S')) resid = 2906;
    else if (letter == QLatin1Char('P')) resid = 2907;
    return s_.lang.textOr(resid, QString());
}

// Checks value as the leading digits of the row pointer names and records it in both pointer maps;
// false, after a message, leaves them unchanged.
bool NumberPlan::isFlexValid(const QString& pointer, const QString& value) {
    return core::logged(s_.log, QStringLiteral("IsFlexValid"), [&] {
        core::NumberMaps& maps = m_.maps;
        const int n = pointer.mid(1).toInt();
        const bool flexRow = startsWithLetter(pointer, 'F');
        int title = 2864;
        // Either string a prefix of the other: "6" and "60" overlap, "6" and "70" do not.
        auto overlaps = [&](const QString& digits) { return digits.startsWith(value) || value.startsWith(digits); };
        // Another row's digits begin the value or are begun by it: the
        // message names the row (counted from 1).
        auto clash = [&](const QString& digits, int sameLength, int overlapping, int row) {
            s_.prompts.message(Msg(s_.lang)
                                   .warning()
                                   .text(digits.size() == value.size() ? sameLength : overlapping)
                                   .plain(QString::number(row))
                                   .title(title)
                                   .build());
            return false;
        };
        // Clearing a flex row below 16 is refused while an extension still uses it, naming the
        // first user's kind and number; other clears are recorded.
        if (value.isEmpty()) {
            if (flexRow && n < 16) {
                if (const auto firstUse = flexUsed(QString::number(n))) {
                    const QString* owner = maps.numToPNCol.find(*firstUse);
                    s_.prompts.message(Msg(s_.lang)
                                           .warning()
                                           .text(2865)
                                           .plain(owner ? getPNTypeText(*owner) : QString())
                                           .plain(maps.flexRawToExtn(*firstUse))
                                           .title(title)
                                           .build());
                    return false;
                }
            }
        } else {
            const qint64 rows = s_.flexNumSets.flexNumCount;
            for (int i = 0; i < rows; ++i) {
                const QString key = flexPointerKey(i);
                const QString* digits = maps.pointerToValueCol.find(key);
                if (!digits || !overlaps(*digits)) continue;
                // Another row overlapping is refused: value "6" against the third row's "60" gives
                // message 2867 with row 3.
                if (key.compare(pointer, Qt::CaseInsensitive) != 0) return clash(*digits, 2866, 2867, i + 1);
                // One leading digit becoming two changes every four-digit
                // ISDN number of the row: ask first.
                if (digits->size() == 1 && value.size() == 2 && flexUsedInISDN(QString::number(n))) {
                    title = DataEntryCheckTitle;
                    const Answer a = s_.prompts.message(Msg(s_.lang)
                                                            .question(Buttons::YesNo)
                                                            .text(2868)
                                                            .cr()
                                                            .text(2869)
                                                            .cr()
                                                            .cr()
                                                            .text(2870)
                                                            .title(title)
                                                            .build());
                    if (a != Answer::Yes) return false;
                }
            }
            // Then the eighty Q rows, keyed Q plus text::format00 of 0 to 79, with their own
            // messages; the row's own key is skipped.
            for (int i = 0; i < 80; ++i) {
                const QString key = QLatin1Char('Q') + text::format00(i);
                const QString* digits = maps.pointerToValueCol.find(key);
                if (digits && overlaps(*digits) && key.compare(pointer, Qt::CaseInsensitive) != 0)
                    return clash(*digits, 2871, 2872, i + 1);
            }
        }
        maps.updateValueToPointer(value, pointer);
        maps.updatePointerToValue(value, pointer);
        return true;
    });
}

// Turns a grid field and row into a PN key; EXTNUM takes a jack, every other listed field a row
// counted from 1.
QString NumberPlan::getENPRowValue(const QString& fieldName, const QString& rowValue) const {
    return core::logged(s_.log, QStringLiteral("GetENPRowValue"), [&]() -> QString {
        const QString field = fieldName.toUpper();
        auto e = [](int index) { return QLatin1Char('E') + QString::number(index); };
        if (field == QLatin1String("EXTNUM")) {
            // Indexes of 64 and up move 32 further: index 64 gives E96.
            const int i = jackToPNIndex(rowValue);
            return e(i >= 64 ? i + 32 : i);
        }
        static const QStringList rowFields{"ISDNUM", "IS2NUM", "ISNNUM", "PSTNUM", "TLNNUM",
                                           "VMPEXT", "PEXNUM", "FLTNUM", "HNTFLT"};
        if (!rowFields.contains(field)) return {};
        bool ok = false;
        const int r = rowValue.trimmed().toInt(&ok);
        // Row text that is not a whole number is a type-mismatch error; 0 or below gives an empty
        // key.
        if (!ok) throw Error(err::TypeMismatch, QStringLiteral("Type mismatch (row \"%1\")").arg(rowValue));
        if (r < 1) return {};
        if (field == QLatin1String("ISDNUM")) {
            // On the small model rows 3 and 4 are the ports of the second
            // card's first pair.
            static constexpr int Ports[] = {64, 66, 68, 70, 80, 82, 160, 162, 164, 166, 176, 178};
            if (!isLarge() && (r == 3 || r == 4)) return e(80 + 2 * (r - 3));
            // Row 1 gives E64, row 5 E80, row 12 E178; from row 13 the port is r - 1, so row 13
            // gives E12.
            return r <= 12 ? e(Ports[r - 1]) : e(r - 1);
        }
        if (field == QLatin1String("IS2NUM")) return r <= 6 ? e(80 + 2 * (r - 1)) : e(176 + 2 * (r - 7));
        if (field == QLatin1String("ISNNUM")) return r <= 6 ? e(64 + 2 * (r - 1)) : e(144 + 2 * (r - 7));
        if (field == QLatin1String("PSTNUM")) return e(s_.site.system == 1 ? 95 + r : 191 + r);
        // Row 1 gives E160.
        if (field == QLatin1String("TLNNUM")) return e(159 + r);
        // Row 1 gives F8.
        if (field == QLatin1String("HNTFLT")) return QLatin1Char('F') + QString::number(r + 7);
        // The field's first letter and the row counted from 0: VMPEXT row 1 gives V0, FLTNUM row 3
        // gives F2.
        return field.left(1) + QString::number(r - 1);  // VMPEXT, PEXNUM, FLTNUM
    });
}

}  // namespace wxa::sysmodel
