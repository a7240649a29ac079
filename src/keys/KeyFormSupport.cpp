/*
 * Helpers the key editor windows call around their records: reading a form from the PBX before it
 * is opened, passing a record source's field names to the field-help window, painting buttons in
 * the session's button colour, and checking one-touch text. Each works through the session it is
 * given and keeps no state of its own.
 */
#include "KeyFormSupport.h"

#include "cells/CellChecks.h"
#include "cells/CharClasses.h"
#include "core/Messages.h"
#include "core/Session.h"
#include "forms/TemplateAForm.h"
#include "platform/Recordset.h"

#include <QPushButton>

namespace wxa::keys {

bool readKeyFormFromKelb(core::Session& s, Recordset& rs) {
    // Off line, outside Interactive mode or without a transfer runner nothing is read and the
    // local rows stand, so the answer is true.
    if (!s.onLine || !s.interactiveMode || !s.transferRunner) return true;
    const bool read = s.transferRunner->run(core::TransferOpCode::OpReadForm, &rs);
    if (!s.onLine) return false;  // the link was lost: its handling closes the forms
    if (!read) {
        s.prompts.message(core::Msg(s.lang).warning().text(3988).title(2516).build());
        return false;
    }
    // A successful read is followed by a requery, so the recordset holds the rows the transfer
    // just wrote.
    rs.requery();
    return true;
}

void showKeyFormFieldNotes(core::Session& s, Recordset& rs) {
    QStringList columns;
    for (int i = 0; i < rs.fieldCount(); ++i) columns << rs.fieldName(i);
    s.fieldHelp.show(s, columns);
}

void colourStandardButtons(core::Session& s, std::initializer_list<QPushButton*> buttons) {
    const std::optional<QColor> colour = forms::buttonBackColour(s.buttonBackColor);
    if (!colour) return;
    for (QPushButton* b : buttons) {
        QPalette p = b->palette();
        p.setColor(QPalette::Button, *colour);
        b->setPalette(p);
    }
}

bool acceptsOneTouchText(core::Session& s, const QString& text) {
    QString copy = text;
    // The filter gets a copy, so nothing it does to its argument reaches text; the bracket check
    // then sees the text as given.
    return cells::filterCellText(s, copy, cells::KeyDialString, false) && cells::CellChecks(s).checkBrackets(text, false);
}

}  // namespace wxa::keys
