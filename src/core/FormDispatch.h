#pragma once

#include <QList>
#include <QString>

namespace wxa::core {

class Session;
struct FormDefEntry;

// The context a programming form is shown with: set by the form dispatch
// just before the form loads, read by the form's load.
struct FormLoadContext {
    QString tag;
    QString caption;
    QString sql;
    // A load the main window makes once for a new site and undoes at once:
    // the form reads nothing from the PBX.
    bool preloading = false;
};

// The text that tells the user that the site's system has no such form.
inline constexpr int FormNotForSiteText = 3991;

// A custom form's tag is "C-" followed by the FormName of the form it is
// built on; any tag holding "C-" counts as a custom tag.
bool isCustomTag(const QString& tag);

// One loaded window, as the form dispatch compares it.
struct LoadedForm {
    QString tag;
    QString caption;
    QString gridSource;  // the record source its grid was opened on
};

// The answer of the duplicate check.
struct FormClearance {
    bool mayShow = true;
    qsizetype focus = -1;  // the loaded window that clashes and gets the focus; -1 none
};

// CheckDuplicateFormField: whether the form of tag may be shown beside the
// loaded windows (in the order they were loaded). A custom form and the form
// it is built on are never open together, nor "C-OPTIONS" with "SYSADDBIT"
// or "C-COSADDINFO" with "COSADDBIT" (these two pairs in any letter case).
// A clash shows its warning (texts 2601-2604) and names the window to focus;
// a custom form already open with the same record source is refused without
// a message. Errors are logged under the procedure's name and raised again.
FormClearance checkDuplicateFormField(Session& s, const QList<LoadedForm>& loaded, const QString& tag,
                                      const QString& caption, const QString& sql);

// The form-table entry a tag opens for the open site, or nullptr when the
// site's system has no such form. Raises the missing-key error for a tag the
// metadata does not know.
const FormDefEntry* formOfTag(const Session& s, const QString& tag);

}  // namespace wxa::core
