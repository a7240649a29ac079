/*
 * Maps FormType texts to form class names and loads the site's FormDef rows into a fixed table
 * indexed by FormID. loadFormDef queries the metadata through the identity filter, converts each
 * row's columns with FieldConverter, and asks the factory for a new instance of the row's class.
 * Every entry filled by a load therefore holds a freshly made form object or none. Both at()
 * overloads check the index against the table.
 */
#include "FormDefs.h"

#include "Conversions.h"
#include "FieldDefs.h"
#include "platform/Database.h"

namespace wxa::core {

QString formClassOfType(const QString& formType) {
    // The match is exact and case-sensitive; a type not listed here gives an empty class, and the
    // entry gets no form object.
    static const std::pair<const char*, const char*> classes[] = {
        {"ARS", "frmARS"},           {"Buttons", "frmButtons"},
        {"DayNight", "frmDayNight"}, {"DDINumber", "frmDDINumber"},
        {"DIL1N", "frmDIL1N"},       {"DSSConsButtons", "frmDSSConsButtons"},
        {"LCR", "frmLCR"},           {"Options", "frmOptions"},
        {"PFButtons", "frmPFButtons"}, {"TemplateA", "frmTemplateA"},
        {"TemplateB", "frmTemplateB"},
    };
    for (const auto& [type, cls] : classes)
        if (formType == QLatin1String(type)) return QString::fromLatin1(cls);
    return {};
}

const FormDefEntry& FormDefs::at(int i) const { return checkedAt(entries_, i, "FormID"); }

FormDefEntry& FormDefs::at(int i) { return checkedAt(entries_, i, "FormID"); }

int FormDefs::loadFormDef(Database& meta, const Identity& site, FormFactory& factory) {
    const Rows rows = meta.query(QStringLiteral("SELECT FormID, FormType, FormCaption, IsCustom, FormName, FormSQL "
                                                "FROM FormDef WHERE %1 ORDER BY FormName")
                                     .arg(identityFilter(site)));
    // Resetting the whole array drops the previous site's entries, including their references to
    // form objects, before any row is read.
    entries_ = {};
    static const char* const names[] = {"FormID", "FormType", "FormCaption", "IsCustom", "FormName", "FormSQL"};
    for (const QVariantList& r : rows.rows) {
        FieldConverter c(r, names, QStringLiteral("FormDef"));
        // A FormID outside 0 to 94 raises the subscript error instead of indexing past the array.
        const qint64 f = c.integer(0, 0, FormDefCount - 1, err::SubscriptOutOfRange);
        FormDefEntry& e = entries_[static_cast<size_t>(f)];
        e.hasRow = true;
        const QString cls = formClassOfType(c.text(1));
        // The factory may still give nullptr, as FormClassRegistry does for a class no subsystem
        // added.
        if (!cls.isEmpty()) e.formObject = factory.create(cls);
        e.formCaption = c.i32(2);
        // Stores -1 for true, keeping the Boolean-as-number convention of isCustom.
        e.isCustom = c.boolean(3) ? -1 : 0;
        e.formName = c.text(4);
        e.formSql = c.text(5);
    }
    return static_cast<int>(rows.size());
}

}  // namespace wxa::core
