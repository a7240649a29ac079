#pragma once

#include "core/SystemModel.h"

#include <QString>
#include <optional>

namespace wxa {
struct Message;
}
namespace wxa::core {
class Session;
}

namespace wxa::sysmodel {

// The title the cell validation gives the messages of the destination checks.
inline constexpr int DataEntryCheckTitle = 2379;

// The flexible pointer a typed number begins with.
struct FlexPointer {
    QString pointer;       // two digits, 00-15
    int prefixLength = 0;  // the number of leading digits it stands for
};

// The E index of a jack port, from its Extensions key ("07-2": jack 07,
// port 2): 2 x (jack - 1) + (port - 1) mod 2. Jacks 33-64 give 64-127 here;
// their ports are E96-E159 (getENPRowValue moves them). A key whose jack or
// port is not a number raises the type-mismatch error.
int jackToPNIndex(const QString& jack);

// The numbering plan of the session's site: conversions between dialled and
// stored numbers, the lookups and entry rules the grids use, the feature
// numbers of the flexible-numbering and quick-dial rows, and the building of
// the maps from the site tables and from values read from the PBX. It works
// on session.sysModel and holds nothing itself: build one where needed.
//
// Messages come from the language table and go through session.prompts;
// each operation logs an unexpected failure under its own name and raises
// it again, unless it says otherwise.
class NumberPlan {
public:
    explicit NumberPlan(core::Session& session);

    // --- dialled and stored numbers -------------------------------------

    // The flexible pointer whose leading digits begin number. One-digit
    // groups are tried first and allow at most two more digits; two-digit
    // groups after them. Only pointers 00-15 count, and only flexible-
    // numbering rows: a quick-dial value at the start of a number is no
    // pointer.
    std::optional<FlexPointer> getFlexPtr(const QString& number) const;

    // The stored form of a typed number meant for slot pn ("" for none), or
    // NoRawNumber when it has none: no flexible pointer begins it, or it has
    // more than two digits after its leading digits, or it is a bare
    // leading-digit group where none may stand (only ISDN ports E64-E95 and
    // E160-E255 may own a bare group, and E96-E159 on the small model; with
    // pn "" only when digitsRequired is false). Unless quiet, the refusal is
    // shown (texts 2893/2894 or 2848/2898).
    QString extnToFlexRaw(const QString& number, bool digitsRequired, bool quiet, const QString& pn) const;

    // Whether number is a valid destination of a direct-dialling-in entry:
    // the number of a slot, or the number of an ISDN port followed by MSN
    // digits (one, or from version 2 on up to two; four characters in all
    // at most). The result is the count of MSN digits ("" for none), or
    // nothing after a message under the caller's title (titleId); given
    // held, the message is put there for the caller to show, and not shown.
    std::optional<QString> extnToRawForDDI(const QString& number, const QString& fieldName,
                                           int titleId = DataEntryCheckTitle, Message* held = nullptr) const;

    // The first value of field in table (in the order of the table's key)
    // that begins with pointer as two digits; "" when none does.
    QString checkDBForFlexNum(const QString& table, const QString& field, int pointer) const;

    // --- lookups ---------------------------------------------------------

    // The slot a typed number leads to; a voice-mail port's number leads to
    // the jack port the port is wired to. A number that does not convert
    // shows the conversion's message; a number that no slot owns raises the
    // missing-key error (not logged): the caller's refusal.
    QString getExistingPhysicalValue(const QString& number) const;
    // The slot of a typed number that may carry trailing MSN digits:
    // "E64M5" for the number of E64 followed by 5; "" when no slot owns any
    // beginning of it (a number without pointer also shows 2893/2894).
    QString getExistingPhyValueAndMSN(const QString& number) const;
    // The display number of a slot, or of the voice-mail port wired to it;
    // "" for none.
    QString getExistingExtnNum(const QString& pn) const;
    // The display number of a slot that has a number; nothing otherwise.
    std::optional<QString> getExtnFromPhynum(const QString& pn) const;

    // --- entry rules -----------------------------------------------------

    // Whether number (display form, "" to clear) may be the number of slot
    // pn; when it may, the maps hold it already. Refusals show their message:
    // a slot that must keep a number (2890), a number another slot owns
    // (2891/2892), an overlap (see extnOverlapCheck), or no stored form.
    bool checkExtnDisplayVal(const QString& pn, const QString& number);
    // True, after a message (2206 ... 2896), when raw would begin, or begin
    // with, a number another slot owns (compared within its pointer).
    bool extnOverlapCheck(const QString& raw, const QString& pn, const QString& number);
    // Whether jack user "user" may use jack ("" frees the user's jack); when
    // it may, the jack maps hold it. A paired-jack user (P) may share a jack
    // with anyone but a message-waiting port, a unit jack or a voice-mail
    // port, and always takes jack 01; a shared jack stays recorded for its
    // first user. A clash shows 2891/2901 under title 2900.
    bool checkJackEntry(const QString& user, const QString& jack);
    // The language text naming the kind of a jack user.
    QString getJackUserText(const QString& user) const;

    // --- feature numbers and grid rows ------------------------------------

    // Whether value may become the leading digits of pointer key "Fnn"
    // (flexible numbering) or "Qnn" (quick dial): no other row's digits may
    // begin it or be begun by it, and digits of pointers 00-15 still used by
    // a stored number may not be removed. When it may, the pointer maps hold
    // it. Refusals show their message under title 2864.
    bool isFlexValid(const QString& pointer, const QString& value);
    // The feature-number check of the flexible-numbering and quick-dial grids.
    bool checkFeatureNumber(const QString& pointer, const QString& value) { return isFlexValid(pointer, value); }
    // The slot of a grid row of a number table: the number column's name and
    // the row's key (jack key or row number). "" for a column that holds no
    // slot's number.
    QString getENPRowValue(const QString& fieldName, const QString& rowValue) const;

    // --- pointer use and destinations -------------------------------------

    // The first stored number that uses flexible pointer (the row number as
    // text, "3" for pointer 03), searched table by table; nothing when none.
    // A failure is logged and shown, and raised.
    std::optional<QString> flexUsed(const QString& pointer) const;
    // Whether a four-character ISDN number uses the pointer.
    bool flexUsedInISDN(const QString& pointer) const;
    // The language text naming the kind of slot of a PN key ("" for a key
    // that names none).
    QString getPNTypeText(const QString& key) const;
    // Whether a typed destination may be stored in field fieldName:
    // it must have an owner, and some fields refuse some kinds of owner.
    // barHunting (EXTFWDE only): the row forwards to an extension with
    // hunting barred. Refusals show 2206 ... 2380 or 2206 ... 2921 under the
    // caller's title; nothing is logged.
    bool validDestNumber(const QString& number, const QString& fieldName, bool barHunting,
                         int titleId = DataEntryCheckTitle) const;

    // --- building the maps --------------------------------------------------

    // Fills the numbering maps from the number tables of the site database:
    // with allFields every map, emptied first; otherwise only what the column
    // fieldName feeds. The charge decimals and the PRI configuration are read
    // on every call. Every step runs even when an earlier one failed; the
    // failures are written to the error log in one line, and the result is
    // false. Nothing is raised.
    bool initialisePhysical(const QString& fieldName = {}, bool allFields = true);
    // Fills the jack maps and the operator jacks likewise. A failure is
    // logged and shown, and raised.
    void initialiseJacks(const QString& fieldName = {}, bool allFields = true);

    // --- values read from the PBX -------------------------------------------

    // Copies the numbers, names, leading digits and line names of the decoded
    // number-plan blocks into every number table, in one transaction, then
    // rebuilds the numbering maps (also after a failure, which rolls the
    // tables back, is logged and shown, and is raised after the rebuild).
    void updateAllExtnNum();
    // The same for the jacks of the voice-mail ports, the operators, the
    // system manager and the DSS consoles, and the jack maps.
    void updateAllJack();

private:
    bool isLarge() const;

    core::Session& s_;
    core::SystemModel& m_;
};

}  // namespace wxa::sysmodel
