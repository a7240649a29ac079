#pragma once

#include "platform/KeyedCollection.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace wxa::core {

class ErrorLog;

// The telephone types a station can have: a six-digit type code and the
// model's display text, 18 of them, row 0 standing for no known type. The
// third and fourth digits of a code are the telephone's number of flexible
// keys, "00" meaning 24.
class PhoneTypes {
public:
    // The display text of a code that is not in the table.
    static inline const QString UnknownType = QStringLiteral("[-?-]");

    KeyedCollection<QString> telTypeListCol;  // row "0"-"17" -> display text, in row order
    KeyedCollection<QString> telTypeNameCol;  // code -> display text
    KeyedCollection<QString> telTypeCodeCol;  // display text -> code

    // The 18 rows as texts "code,display text" (from the program's resources).
    static const QStringList& table();

    // Rebuilds the three lookups from the table. A failure is logged and
    // shown under "InitialisePhoneTypes" and raised.
    void initialisePhoneTypes(ErrorLog& log);

    // What the station-key editor shows for a stored code: its display text,
    // or UnknownType for a code that is not six characters long or not in
    // the table.
    QString nameOf(const QString& code) const;
    // The number of flexible keys of a type code.
    static int flexKeyCount(const QString& code);
};

// The DIL 1:N ring modes: the stored value of each mode and the label the
// DIL 1:N editor shows for it, in both directions, and the order of the
// editor's mode palette. The labels are language texts, so this is rebuilt
// after a language switch.
class DILCodes {
public:
    KeyedCollection<QString> dilValueByLabelCol;  // label -> stored value
    KeyedCollection<QString> dilLabelByValueCol;  // stored value -> label
    QStringList dilModeKeys;                      // the ten palette keys in order

    // Runs initialiseDILButtons (which rebuilds the mode key -> label table
    // in the current language and returns it), then rebuilds the two lookups
    // of the seven ring modes and the palette order. A failure of
    // initialiseDILButtons is logged and shown under "InitialiseDILCollection"
    // and raised. A label two modes share (a translation that does not tell
    // them apart) or a mode without a label is logged without a message and
    // left out of the label lookup: the stored values keep their labels and
    // the palette is set all the same.
    void initialiseDILCollection(const std::function<const KeyedCollection<QString>&()>& initialiseDILButtons,
                                 ErrorLog& log);
};

}  // namespace wxa::core
