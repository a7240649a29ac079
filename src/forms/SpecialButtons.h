#pragma once

namespace wxa::core {
class Session;
}

namespace wxa::forms {

class TemplateAWindow;

// The two special buttons of a many-row form, at the left of its button
// row. The speed-dial list imports (button 0) and exports (button 1) its
// file; the ISDN status, cell-station status and card-information forms read
// their data again from the PBX (button 0). Every other form hides both.

// updateSpecialCaption: captions, widths and visibility by the form's tag.
void updateSpecialCaption(core::Session& s, TemplateAWindow& form);
// SpecialAction: the job of button index. The status forms read only on
// line in Interactive mode; otherwise nothing happens. A failure is logged
// under "SpecialAction - <tag>" and shown.
void specialAction(core::Session& s, TemplateAWindow& form, int index);

}  // namespace wxa::forms
