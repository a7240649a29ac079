#pragma once

#include "platform/KeyedCollection.h"

#include <QString>
#include <array>
#include <optional>

namespace wxa::core {

class ErrorLog;

// A port or number slot ("PN key"): a type letter and an index without
// leading zeros. E0-E255 extension-type ports (jack ports, ISDN ports,
// portable stations), F0-F7 floating numbers, F8-F39 station hunting groups,
// P0-P127 phantom extensions, V0-V26 voice-mail ports. Each slot has one
// position in a single table of 451 slots: its PN index.
inline constexpr int ExtnPortCount = 256;
inline constexpr int PNIndexCount = 451;

struct PNKeyParts {
    QChar letter;  // upper case
    int index = 0;
};

// The letter and the number after it; nothing when the key is not a letter
// followed by digits.
std::optional<PNKeyParts> splitPNKey(const QString& key);

// The PN index (0-450) of a key; -1 for a key outside the slot ranges.
int pnIndex(const QString& key);

// The text a typed number converts to when it has no stored form.
inline const QString NoRawNumber = QStringLiteral("%~#");

// How a jack is kept in the jack maps: the jack number with at least two
// digits followed by "-1" (07-1, the key of the jack's first port), except
// for a unit-jack user ("S" keys), whose jack text is kept as given, and
// for no jack ("").
QString jackTextFor(const QString& jack, const QString& user);

// The numbering plan of the open site in memory: which slot owns which
// number, the leading digits of each flexible-numbering and quick-dial row,
// station and line names, and which jack serves which piece of equipment.
//
// Numbers are held as stored: a two-digit flexible pointer (the row of the
// FlexibleNum table) followed by the digits dialled after the row's leading
// digits ("0312": pointer 03, digits 12). The display form replaces the
// pointer by the leading digits. A pointer key is "F" and a FlexibleNum
// pointer or "Q" and a two-digit QuickDial row.
//
// Every forward map has a reverse map that names one owner per value; the
// update operations keep each pair consistent and are the only writers. The
// missing-key and duplicate-key cases of the collections are the normal way
// these operations learn that a value has no owner yet or already has one.
// Any other failure (a key outside the slot ranges) is logged under the
// operation's name and raised before any map has changed.
class NumberMaps {
public:
    explicit NumberMaps(ErrorLog* log = nullptr) : log_(log) {}

    KeyedCollection<QString> pnToNumCol;         // PN key -> raw number
    KeyedCollection<QString> numToPNCol;         // raw number -> PN key (one owner)
    KeyedCollection<QString> pnToExtnCol;        // PN key -> display number (only non-empty ones)
    KeyedCollection<QString> pointerToValueCol;  // pointer key -> leading digits
    KeyedCollection<QString> valueToPointerCol;  // leading digits -> pointer key
    KeyedCollection<QString> vmNumToPNCol;       // voice-mail raw number -> E key of its jack port
    KeyedCollection<QString> pnToVMNumCol;       // E key of a jack port -> voice-mail raw number
    KeyedCollection<QString> jackToNumCol;       // jack-user key -> jack text
    KeyedCollection<QString> numToJackCol;       // jack text -> jack-user key (one user)
    KeyedCollection<QString> lineNameCol;        // CO or PRI line as two digits -> line name
    KeyedCollection<QString> pnToNameCol;        // E key -> station name (empty names kept)
    // PN index -> the key of that slot when it has a display number, else "".
    std::array<QString, PNIndexCount> pnKeyByIndex;
    // E index -> raw number of that port, "" for none.
    std::array<QString, ExtnPortCount> extnNumByPort;

    // Gives a slot a number (or, with "", takes its number away) in the
    // number maps and the display map.
    void updatePNNumber(const QString& number, const QString& pn);
    // The same for port E<index>, and its entry of extnNumByPort.
    void updateExtnPortNumber(const QString& number, int index);
    void updateNumtoPN(const QString& number, const QString& pn);
    void updatePNtoNum(const QString& number, const QString& pn);
    void updatePNtoExtn(const QString& display, const QString& pn);
    // The display numbers again from the raw numbers, after leading digits
    // changed.
    void reloadAllPNtoExtn();
    void updatePNToName(const QString& name, const QString& pn);
    // Leading digits of a pointer key in both directions; updateValueToPointer
    // first, as it finds the pointer's previous value in pointerToValueCol.
    void updateValueToPointer(const QString& value, const QString& pointer);
    void updatePointerToValue(const QString& value, const QString& pointer);
    // The jack of a jack user in both directions; updateNumToJack first.
    void updateNumToJack(const QString& jack, const QString& user);
    void updateJackToNum(const QString& jack, const QString& user);

    // The display form of a raw number: the leading digits of its pointer
    // followed by the digits after it; "" when the number is shorter than a
    // pointer or its pointer has no leading digits.
    QString flexRawToExtn(const QString& raw) const;

    // Empties every map and table but the two jack maps.
    void clearPlan();
    // Empties the two jack maps.
    void clearJacks();

private:
    // The PN index of a slot; a key outside the ranges raises the subscript
    // error, logged under the operation's name.
    int checkedIndex(const QString& pn, const char* operation) const;
    [[noreturn]] void fail(const QString& detail, const char* operation) const;

    ErrorLog* log_;
};

}  // namespace wxa::core
