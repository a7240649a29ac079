#pragma once

#include <QString>
#include <initializer_list>

class QPushButton;
class QWidget;

namespace wxa {
class Recordset;
}
namespace wxa::core {
class Session;
}

namespace wxa::keys {

// What the key editors share around their keys.

// On line in Interactive mode: the form's rows read from the PBX first.
// False when the read failed (told) or the link was lost.
bool readKeyFormFromKelb(core::Session& s, Recordset& rs);
// The field notes of the form's record source in the field-help window.
void showKeyFormFieldNotes(core::Session& s, Recordset& rs);
// OK, Apply and Cancel in the button colour the user chose.
void colourStandardButtons(core::Session& s, std::initializer_list<QPushButton*> buttons);
// Whether one-touch text may go on a key: dial-string characters and
// balanced brackets; a refusal has been told.
bool acceptsOneTouchText(core::Session& s, const QString& text);

}  // namespace wxa::keys
