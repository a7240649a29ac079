/*
 * Sets up and runs the two special buttons of a many-row form, picking captions, widths and jobs
 * by the form's "Tag" property. updateSpecialCaption must run first so that each form shows only
 * the buttons specialAction acts on.
 */
#include "SpecialButtons.h"

#include "SpeedDials.h"
#include "TemplateAForm.h"
#include "core/ErrorLog.h"
#include "core/Session.h"

#include <QPushButton>

namespace wxa::forms {

namespace {


bool isStatusForm(const QString& tag) {
    return tag == QLatin1String("ISDNStatus") || tag == QLatin1String("CSStatus") || tag == QLatin1String("CSCardInfo");
}

QString tagOf(const TemplateAWindow& form) { return form.property("Tag").toString(); }

}  // namespace

void updateSpecialCaption(core::Session& s, TemplateAWindow& form) {
    const QString tag = tagOf(form);
    QPushButton* b0 = form.specialButton(0);
    QPushButton* b1 = form.specialButton(1);
    if (tag == QLatin1String("SpeedDials")) {
        b0->setText(s.text(2652));
        b1->setText(s.text(2653));
        for (QPushButton* b : {b0, b1}) {
            // Widths are given in twips, converted to pixels, plus 10 pixels; 1050 twips gives
            // both speed-dial buttons the same width.
            b->setFixedWidth(1050 / TwipsPerPixel + 10);
            b->setVisible(true);
        }
    } else if (isStatusForm(tag)) {
        b0->setText(s.text(2600));
        b0->setFixedWidth(1755 / TwipsPerPixel + 10);
        b0->setVisible(true);
        b1->setVisible(false);
    } else {
        b0->setVisible(false);
        b1->setVisible(false);
    }
}

void specialAction(core::Session& s, TemplateAWindow& form, int index) {
    const QString tag = tagOf(form);
    core::handled(s.log, QStringLiteral("SpecialAction - ") + tag, [&] {
        if (tag == QLatin1String("SpeedDials")) {
            if (index == 0) {
                // The grid is marked changed only when the import really filled it, so a cancelled
                // or refused import leaves the form's change state alone.
                if (loadFileSpeedDials(s, form.grid())) form.markGridChanged();
            } else if (index == 1) {
                exportSpeedDial(s, form.grid());
            }
        } else if (isStatusForm(tag) && index == 0 && s.onLine && s.interactiveMode) {
            form.readAgain();
        }
    });
}

}  // namespace wxa::forms
