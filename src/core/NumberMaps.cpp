/*
 * Keeps the numbering maps of NumberMaps in step with each other. Each public update writes either
 * one forward map (through setItem) or one reverse map (through takeValue). Within a pair, the
 * reverse update has to run before the forward one, because takeValue reads the owner's previous
 * value from the forward map. PN keys convert to and from a flat index through the Slots table,
 * whose ranges follow one another. Display numbers come from raw numbers through
 * pointerToValueCol, so pnToExtnCol and pnKeyByIndex fall behind a change of leading digits until
 * reloadAllPNtoExtn runs.
 */
#include "NumberMaps.h"

#include "ErrorLog.h"
#include "platform/Error.h"
#include "platform/Text.h"

namespace wxa::core {

namespace {

// Each base is the previous base plus its count: E 0-255, F 256-295, P 296-423, V 424-450,
// together the 451 PN indexes.
struct SlotRange {
    char letter;
    int count;
    int base;  // PN index of the letter's slot 0
};
constexpr SlotRange Slots[] = {{'E', 256, 0}, {'F', 40, 256}, {'P', 128, 296}, {'V', 27, 424}};

// Owners are compared without letter case, so "e3" and "E3" count as the same owner.
bool sameKey(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Keeps the reverse map of a pair (value -> owner) when owner takes value:
// the owner's previous value leaves it (only when it still names owner, if
// onlyOwn), and value passes to owner whoever held it.
void takeValue(KeyedCollection<QString>& reverse, const KeyedCollection<QString>& forward, const QString& owner,
               const QString& value, bool onlyOwn) {
    // Example with onlyOwn false: E3 holds "0312" and takes "0415". First "0312" leaves
    // numToPNCol, whoever it names. Then "0415" maps to E3, replacing an earlier owner such as E5,
    // whose forward entry is left as it is.
    if (const QString* previous = forward.find(owner)) {
        const QString old = *previous;
        // With onlyOwn, an old value that a later owner has taken stays with that owner. Pointers
        // use this, so two pointers that once shared digits do not strip each other.
        if (const QString* holder = reverse.find(old); holder && (!onlyOwn || sameKey(*holder, owner)))
            reverse.remove(old);
    }
    // An empty value only takes the old one away.
    if (value.isEmpty()) return;
    if (QString* holder = reverse.find(value))
        *holder = owner;
    else
        reverse.add(value, owner);
}

// Sets the item of key in a forward map; an empty item removes the entry.
void setItem(KeyedCollection<QString>& map, const QString& key, const QString& item) {
    // An empty item on an absent key changes nothing.
    if (QString* present = map.find(key)) {
        if (item.isEmpty())
            map.remove(key);
        else
            *present = item;
    } else if (!item.isEmpty()) {
        map.add(key, item);
    }
}

// Returns the first range that i falls below the end of. Example: i = 300 is past E (256) and F
// (296) but below P's end (424), giving "P4". Indexes of 451 and above give "".
QString keyOfIndex(int i) {
    for (const SlotRange& r : Slots)
        if (i < r.base + r.count) return QLatin1Char(r.letter) + QString::number(i - r.base);
    return {};
}

// Accepts ASCII digits only; an empty text is not all digits.
bool allDigits(const QString& s) {
    if (s.isEmpty()) return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

}  // namespace

std::optional<PNKeyParts> splitPNKey(const QString& key) {
    const QString digits = key.mid(1);
    // The isEmpty test comes before key[0], so an empty key never reaches the index. At most six
    // digits keep toInt within range. Leading zeros are accepted: "e012" gives E and 12.
    if (key.isEmpty() || !key[0].isLetter() || !allDigits(digits) || digits.size() > 6) return std::nullopt;
    return PNKeyParts{key[0].toUpper(), digits.toInt()};
}

int pnIndex(const QString& key) {
    const auto parts = splitPNKey(key);
    if (!parts) return -1;
    for (const SlotRange& r : Slots)
        if (parts->letter == QLatin1Char(r.letter)) return parts->index < r.count ? r.base + parts->index : -1;
    return -1;
}

QString jackTextFor(const QString& jack, const QString& user) {
    if (jack.isEmpty() || user.startsWith(QLatin1Char('S'), Qt::CaseInsensitive)) return jack;
    // Example: jack "7" for user "E3" becomes "07-1", and a jack "A1" becomes "A1-1". Users whose
    // key starts with S, in either case, keep the jack as given.
    return (allDigits(jack) ? text::format00(jack.toLongLong()) : jack) + QStringLiteral("-1");
}

void NumberMaps::fail(const QString& detail, const char* operation) const {
    const Error e = subscriptError(detail);
    // Logged without showing a message, and only when a log was given; the error is raised either
    // way.
    if (log_) log_->logError(e, QLatin1String(operation), false);
    throw e;
}

int NumberMaps::checkedIndex(const QString& pn, const char* operation) const {
    const int i = pnIndex(pn);
    if (i < 0) fail(QStringLiteral("PN key \"%1\"").arg(pn), operation);
    return i;
}

void NumberMaps::updatePNNumber(const QString& number, const QString& pn) {
    // The check comes first because updatePNtoExtn checks only after numToPNCol and pnToNumCol
    // have already changed. updateNumtoPN precedes updatePNtoNum because it reads the slot's old
    // number from pnToNumCol.
    checkedIndex(pn, "UpdatePNNumber");  // before any map changes
    updateNumtoPN(number, pn);
    updatePNtoNum(number, pn);
    updatePNtoExtn(flexRawToExtn(number), pn);
}

void NumberMaps::updateExtnPortNumber(const QString& number, int index) {
    // extnNumByPort is written only after updatePNNumber has succeeded.
    if (index < 0 || index >= ExtnPortCount) fail(QStringLiteral("port E%1").arg(index), "UpdateExtnPortNumber");
    updatePNNumber(number, QLatin1Char('E') + QString::number(index));
    extnNumByPort[static_cast<size_t>(index)] = number;
}

void NumberMaps::updateNumtoPN(const QString& number, const QString& pn) {
    takeValue(numToPNCol, pnToNumCol, pn, number, false);
}

void NumberMaps::updatePNtoNum(const QString& number, const QString& pn) { setItem(pnToNumCol, pn, number); }

void NumberMaps::updatePNtoExtn(const QString& display, const QString& pn) {
    const int i = checkedIndex(pn, "UpdatePNtoExtn");
    setItem(pnToExtnCol, pn, display);
    // Mirrors pnToExtnCol: the slot holds its key exactly while the slot has a display number.
    pnKeyByIndex[static_cast<size_t>(i)] = display.isEmpty() ? QString() : pn;
}

// Slot by slot in PN index order. A slot whose pointer has lost its leading
// digits has no display number and leaves the table; it comes back with the
// next reload after its pointer has digits again.
void NumberMaps::reloadAllPNtoExtn() {
    pnToExtnCol.clear();
    // keyOfIndex yields a key for every index from 0 to 450, so every slot is rebuilt.
    for (int i = 0; i < PNIndexCount; ++i) {
        QString& slot = pnKeyByIndex[static_cast<size_t>(i)];
        slot.clear();
        const QString key = keyOfIndex(i);
        const QString* raw = pnToNumCol.find(key);
        const QString display = raw ? flexRawToExtn(*raw) : QString();
        if (display.isEmpty()) continue;
        pnToExtnCol.add(key, display);
        slot = key;
    }
}

// Unlike setItem, an empty name is stored rather than removing the entry.
void NumberMaps::updatePNToName(const QString& name, const QString& pn) {
    if (QString* present = pnToNameCol.find(pn))
        *present = name;
    else
        pnToNameCol.add(pn, name);
}

void NumberMaps::updateValueToPointer(const QString& value, const QString& pointer) {
    // onlyOwn is true, so the pointer's old digits leave valueToPointerCol only if they still name
    // this pointer.
    takeValue(valueToPointerCol, pointerToValueCol, pointer, value, true);
}

void NumberMaps::updatePointerToValue(const QString& value, const QString& pointer) {
    setItem(pointerToValueCol, pointer, value);
}

void NumberMaps::updateNumToJack(const QString& jack, const QString& user) {
    // The reverse map is keyed by the converted jack text, the same text updateJackToNum stores.
    takeValue(numToJackCol, jackToNumCol, user, jackTextFor(jack, user), false);
}

void NumberMaps::updateJackToNum(const QString& jack, const QString& user) {
    setItem(jackToNumCol, user, jackTextFor(jack, user));
}

QString NumberMaps::flexRawToExtn(const QString& raw) const {
    if (raw.size() < 2) return {};
    // Example: raw "0312" looks up "F03"; leading digits "4" give "412". Without an F03 entry the
    // result is "".
    const QString* digits = pointerToValueCol.find(QLatin1Char('F') + raw.left(2));
    return digits ? *digits + raw.mid(2) : QString();
}

void NumberMaps::clearPlan() {
    // The jack maps survive this clear; clearJacks empties them separately.
    pnKeyByIndex.fill(QString());
    extnNumByPort.fill(QString());
    for (KeyedCollection<QString>* map : {&pnToNumCol, &numToPNCol, &pnToExtnCol, &pointerToValueCol, &valueToPointerCol,
                                          &vmNumToPNCol, &pnToVMNumCol, &lineNameCol, &pnToNameCol})
        map->clear();
}

void NumberMaps::clearJacks() {
    jackToNumCol.clear();
    numToJackCol.clear();
}

}  // namespace wxa::core
