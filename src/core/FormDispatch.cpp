/*
 * Decides whether a programming form may open beside the windows already loaded, and maps form
 * tags to the open site's form-table entries. Tags reach the form table through the lookups'
 * FormTagCol collection. The clash check walks the loaded windows in load order and stops at the
 * first one that conflicts. It shows the matching warning through the session's prompts and
 * reports that window's index for the focus.
 */
#include "FormDispatch.h"

#include "ErrorLog.h"
#include "Messages.h"
#include "Session.h"

namespace wxa::core {

namespace {

// The two pairs of a custom form and a standard form whose names differ.
bool namedPair(const QString& customTag, const QString& standardTag) {
    auto is = [](const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; };
    return (is(customTag, "C-OPTIONS") && is(standardTag, "SYSADDBIT")) ||
           (is(customTag, "C-COSADDINFO") && is(standardTag, "COSADDBIT"));
}

// The custom form of customTag is built on the standard form standardTag.
bool builtOn(const QString& customTag, const QString& standardTag) {
    // mid(2) drops the "C-", so "C-ARS" is built on "ARS". This comparison keeps letter case,
    // unlike the two named pairs.
    return customTag.mid(2) == standardTag || namedPair(customTag, standardTag);
}

}  // namespace

// contains, not a prefix test, so a "C-" anywhere in the tag makes it custom.
bool isCustomTag(const QString& tag) { return tag.contains(QLatin1String("C-")); }

const FormDefEntry* formOfTag(const Session& s, const QString& tag) {
    const FormDefEntry& e = s.formDefs.at(s.lookups.formIdCol.item(tag));
    return e.hasRow ? &e : nullptr;
}

FormClearance checkDuplicateFormField(Session& s, const QList<LoadedForm>& loaded, const QString& tag,
                                      const QString& caption, const QString& sql) {
    return logged(s.log, QStringLiteral("CheckDuplicateFormField"), [&]() -> FormClearance {
        auto refuse = [&](qsizetype w, int reason, const QString& names) {
            s.prompts.message(Msg(s.lang).warning().text(2602).cr().cr().text(reason).plain(names).title(2601).build());
            return FormClearance{false, w};
        };
        for (qsizetype w = 0; w < loaded.size(); ++w) {
            const LoadedForm& open = loaded.at(w);
            if (open.tag == tag) {
                // The same standard form already loaded is no clash here; the loop goes on, and
                // without another conflict the form may show.
                if (!isCustomTag(open.tag)) continue;
                // Same custom tag on a different record source: the warning names both captions,
                // separated by "  <>  ".
                if (open.gridSource != sql) return refuse(w, 2603, caption + QStringLiteral("  <>  ") + open.caption);
                // Same custom tag and same source: refused with focus -1, so no window is brought
                // forward.
                return {false, -1};
            }
            // A loaded custom window built on the requested standard form blocks it, and the
            // warning names the custom window.
            if (isCustomTag(open.tag) && builtOn(open.tag, tag)) return refuse(w, 2603, open.caption);
            // Conversely, a requested custom form is blocked by its loaded base, and the warning
            // names the base's caption taken from the form table.
            if (isCustomTag(tag) && builtOn(tag, open.tag)) {
                const FormDefEntry& base = s.formDefs.at(s.lookups.formIdCol.item(open.tag));
                return refuse(w, 2604, s.text(base.formCaption));
            }
        }
        // The default clearance: the form may show and nothing is focused.
        return {};
    });
}

}  // namespace wxa::core
