#pragma once

// New leading digits of the flexible numbering, saved the way a user saves
// them in the flexible-numbering form.

#include "FormFixtures.h"
#include "forms/TemplateAForm.h"

namespace wxa::test {

struct LeadingDigits {
    QString old, now;  // both empty when no group could take new digits
};

// Gives the group whose digits begin number (the longest such) other digits
// of the same length and applies the form. The number shown before under
// old is shown after under now.
inline LeadingDigits saveNewLeadingDigits(core::Session& s, const QString& number) {
    forms::TemplateAWindow flex(s, formContext(s, QStringLiteral("FlexNum")));
    forms::TemplateGrid& f = flex.grid();
    const int feat = f.columnOf(QStringLiteral("FLXFEAT"));
    int group = -1;
    for (int r = 0; r < f.rowCount() && r < 16 && feat >= 0; ++r)
        if (!f.text(r, feat).isEmpty() && number.startsWith(f.text(r, feat)) &&
            (group < 0 || f.text(r, feat).size() > f.text(group, feat).size()))
            group = r;
    if (group < 0) return {};
    LeadingDigits d{f.text(group, feat), {}};
    for (int n = 10; n < 100 && d.now.isEmpty(); ++n) {
        const QString candidate = QString::number(n).left(d.old.size());
        if (candidate != d.old && flex.edit(group, feat, candidate)) d.now = candidate;
    }
    if (d.now.isEmpty()) return {};
    flex.click(forms::TemplateAWindow::Apply);
    if (flex.userChangeMade()) return {};
    return d;
}

}  // namespace wxa::test
