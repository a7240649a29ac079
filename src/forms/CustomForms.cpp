/*
 * Keeps user-defined forms in the "CustomForms" settings section as slots numbered from 1 to
 * MaxForms, with a count key. Each slot holds a name, a tag made of "C-" and a base form name, the
 * chosen field names and a type-B flag. recordSource rebuilds a select over the base form's table
 * from the fields that both the definition and the base source hold. remove shifts later slots
 * down so the slots stay contiguous, and moves the matching instances_ entries with them.
 * UniversalEditor lists a base form's fields, ties the ticks of related fields together, stores or
 * deletes definitions, then calls changed_, or calls open_ with a slot to preview it.
 */
#include "CustomForms.h"

#include "TemplateAForm.h"
#include "TemplateBForm.h"
#include "core/ErrorLog.h"
#include "core/FieldWords.h"
#include "core/Messages.h"
#include "core/Session.h"
#include "i18n/Captions.h"
#include "platform/Error.h"
#include "platform/Recordset.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace wxa::forms {

namespace {

const QString Section = QStringLiteral("CustomForms");
const QString CountKey = QStringLiteral("Number Of Forms Defined");

QString key(const char* name, int slot) {
    // Slots are zero-padded to two digits: key("Form Name", 3) gives "Form Name 03".
    return QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(slot, 2, 10, QLatin1Char('0'));
}

// The field names of a record source written "select a, b from t" by an
// earlier version of the program; only names are taken from it.
QStringList fieldsOfOldSource(const QString& sql) {
    // The lazy group stops at the first " from ". Example: "select a, b from t" gives "a" and "b",
    // trimmed. A source that does not match gives no fields.
    static const QRegularExpression re(QStringLiteral("^\\s*select\\s+(.*?)\\s+from\\s"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(sql);
    if (!m.hasMatch()) return {};
    QStringList names;
    for (const QString& n : m.captured(1).split(QLatin1Char(','))) names << n.trimmed();
    return names;
}

// The fields a base form's record source holds, in its order.
QStringList baseFields(core::Session& s, const core::FormDefEntry& base) {
    if (!s.siteDB || base.formSql.isEmpty()) return {};
    // The form table's own record source, from the shipped metadata.
    return s.siteDB->query(QStringLiteral("SELECT * FROM (%1) LIMIT 0").arg(base.formSql)).columns;
}

}  // namespace

int CustomForms::count() const {
    bool ok = false;
    const int n = s_.settings.get(Section, CountKey, QStringLiteral("0")).toInt(&ok);
    // A count that is not a number gives 0, and any other value is clamped to 0 to MaxForms.
    return ok ? std::clamp(n, 0, MaxForms) : 0;
}

CustomFormDef CustomForms::definition(int slot) const {
    CustomFormDef d;
    d.name = s_.settings.get(Section, key("Form Name", slot));
    d.tag = s_.settings.get(Section, key("Table Name", slot));
    // Only "True", in any case, makes type B; a missing key gives type A.
    d.typeB = s_.settings.get(Section, key("FormTypeB", slot)).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    const QString fields = s_.settings.get(Section, key("Fields", slot));
    // The old SQL String key is read only when the Fields key is empty. SkipEmptyParts drops empty
    // names left by stray commas.
    d.fields = fields.isEmpty() ? fieldsOfOldSource(s_.settings.get(Section, key("SQL String", slot)))
                                : fields.split(QLatin1Char(','), Qt::SkipEmptyParts);
    return d;
}

QList<CustomFormDef> CustomForms::definitions() const {
    QList<CustomFormDef> all;
    for (int slot = 1; slot <= count(); ++slot) all << definition(slot);
    return all;
}

int CustomForms::baseFormId(const QString& customTag) const {
    // A tag without "C-" has no base form. The rest is matched, ignoring case, against the form
    // names of entries that have a row and allow custom forms.
    if (!customTag.startsWith(QLatin1String("C-"))) return -1;
    const QString base = customTag.mid(2);
    for (int id = 0; id < core::FormDefCount; ++id) {
        const core::FormDefEntry& e = s_.formDefs.at(id);
        if (e.hasRow && e.isCustom != 0 && e.formName.compare(base, Qt::CaseInsensitive) == 0) return id;
    }
    return -1;
}

QString CustomForms::recordSource(const CustomFormDef& def) const {
    const int id = baseFormId(def.tag);
    if (id < 0 || !s_.siteDB) return {};
    const core::FormDefEntry& base = s_.formDefs.at(id);
    const QString table = tableOfSource(base.formSql);
    if (table.isEmpty() || !s_.siteDB->hasTable(table)) return {};
    QStringList kept;
    // Fields keep the base source's order, not the definition's, and a field named twice in the
    // definition appears once. Base a, b, c with definition " c, a" gives "select a, c from t".
    for (const QString& f : baseFields(s_, base))
        for (const QString& wanted : def.fields)
            if (f.compare(wanted.trimmed(), Qt::CaseInsensitive) == 0) {
                kept << f;
                break;
            }
    // A definition with no field left gives an empty source, which setLoadContext turns into a
    // warning.
    if (kept.isEmpty()) return {};
    return QStringLiteral("select ") + kept.join(QStringLiteral(", ")) + QStringLiteral(" from ") + table;
}

void CustomForms::store(int slot, const CustomFormDef& def) {
    // Only an existing slot or the one right after the last is accepted, so the slots have no
    // gaps.
    if (slot < 1 || slot > MaxForms || slot > count() + 1)
        throw Error(err::SubscriptOutOfRange, QStringLiteral("Subscript out of range (custom form %1)").arg(slot));
    s_.settings.save(Section, key("Form Name", slot), def.name);
    s_.settings.save(Section, key("Table Name", slot), def.tag);
    s_.settings.save(Section, key("Fields", slot), def.fields.join(QLatin1Char(',')));
    s_.settings.save(Section, key("FormTypeB", slot), def.typeB ? QStringLiteral("True") : QStringLiteral("False"));
    // The record source as it stands now, for the reader of the settings; it is never run from here.
    s_.settings.save(Section, key("SQL String", slot), recordSource(def));
    // The count grows only when a new slot is added at the end.
    if (slot > count()) s_.settings.save(Section, CountKey, QString::number(slot));
    s_.settings.sync();
}

void CustomForms::remove(int slot) {
    const int n = count();
    if (slot < 1 || slot > n) return;
    // Each later slot's five keys are copied one slot down. A key missing in the source slot is
    // removed from the target, so no stale value stays behind. Removing slot 2 of 4 moves 3 to 2
    // and 4 to 3, clears slot 4 and sets the count to 3.
    for (int i = slot; i < n; ++i) {
        for (const char* k : {"Form Name", "Table Name", "Fields", "FormTypeB", "SQL String"}) {
            if (s_.settings.contains(Section, key(k, i + 1)))
                s_.settings.save(Section, key(k, i), s_.settings.get(Section, key(k, i + 1)));
            else
                s_.settings.remove(Section, key(k, i));
        }
        // instances_ is indexed by slot too, so it shifts along with the settings.
        instances_[size_t(i)] = instances_[size_t(i + 1)];
    }
    for (const char* k : {"Form Name", "Table Name", "Fields", "FormTypeB", "SQL String"}) s_.settings.remove(Section, key(k, n));
    instances_[size_t(n)].reset();
    s_.settings.save(Section, CountKey, QString::number(n - 1));
    s_.settings.sync();
}

void CustomForms::buildInstances() {
    // All instances are dropped, then one is made per slot with a name. A slot without a name
    // stays empty, and index 0 is never filled.
    for (auto& i : instances_) i.reset();
    const int n = count();
    for (int slot = 1; slot <= n; ++slot) {
        const CustomFormDef d = definition(slot);
        if (d.name.isEmpty()) continue;
        if (d.typeB) instances_[size_t(slot)] = std::make_shared<TemplateBForm>(s_);
        else instances_[size_t(slot)] = std::make_shared<TemplateAForm>(s_);
    }
}

FormWindowClass* CustomForms::instance(int slot) const {
    // An in-range slot can still give null when it has no instance.
    if (slot < 1 || slot > MaxForms) return nullptr;
    return instances_[size_t(slot)].get();
}

bool CustomForms::setLoadContext(int slot) {
    const CustomFormDef d = definition(slot);
    const QString sql = recordSource(d);
    if (sql.isEmpty()) {
        s_.prompts.message(core::Msg(s_.lang).warning().text(3932).title(2573).build());
        return false;
    }
    // The session's formLoad gets the tag, caption and record source, for the form opened next.
    s_.formLoad = {d.tag, d.name, sql};
    return true;
}

// ---- the editor ---------------------------------------------------------

UniversalEditor::UniversalEditor(core::Session& s, CustomForms& forms, std::function<void()> changed,
                                 std::function<void(int slot)> open, QWidget* parent)
    : QWidget(parent), s_(s), forms_(forms), changed_(std::move(changed)), open_(std::move(open)) {
    setObjectName(QStringLiteral("frmUniversal"));
    // The editor deletes itself when closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(s_.text(2574));
    // The form-load caption is taken from this window's title.
    s_.formLoad.caption = windowTitle();

    auto* frame2 = new QGroupBox(this);
    frame2->setObjectName(QStringLiteral("Frame2"));
    auto* label2 = new QLabel(frame2);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cmbTableList_ = new QComboBox(frame2);
    cmbTableList_->setObjectName(QStringLiteral("cmbTableList"));
    lstFieldList_ = new QListWidget(frame2);
    lstFieldList_->setObjectName(QStringLiteral("lstFieldList"));
    auto* f2 = new QGridLayout(frame2);
    f2->addWidget(label2, 0, 0);
    f2->addWidget(cmbTableList_, 0, 1);
    f2->addWidget(lstFieldList_, 1, 0, 1, 2);
    f2->setColumnStretch(1, 1);

    auto* cmdSave = new QPushButton(this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    auto* cmdPreview = new QPushButton(this);
    cmdPreview->setObjectName(QStringLiteral("cmdPreview"));
    cmdDelete_ = new QPushButton(this);
    cmdDelete_->setObjectName(QStringLiteral("cmdDelete"));
    cmdDelete_->setEnabled(false);
    auto* frame1 = new QGroupBox(this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    lstCustForms_ = new QListWidget(frame1);
    lstCustForms_->setObjectName(QStringLiteral("lstCustForms"));
    auto* f1 = new QVBoxLayout(frame1);
    f1->addWidget(lstCustForms_);

    auto* right = new QVBoxLayout;
    right->addWidget(cmdSave);
    right->addWidget(cmdPreview);
    right->addWidget(cmdDelete_);
    right->addWidget(frame1, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(frame2, 3);
    layout->addLayout(right, 1);

    core::handled(s_.log, QStringLiteral("frmUniversal - Form_Load"), [&] {
        i18n::applyCaptions(QStringLiteral("frmUniversal"), this, s_.lang);
        for (int id = 0; id < core::FormDefCount; ++id) {
            const core::FormDefEntry& e = s_.formDefs.at(id);
            // Each item keeps its form-definition index as data; saveForm and refreshFieldList
            // read it back.
            if (e.hasRow && e.isCustom != 0) cmbTableList_->addItem(s_.text(e.formCaption), id);
        }
        // Nothing is selected at first; chooseBase runs only from the user's pick, through
        // activated.
        cmbTableList_->setCurrentIndex(-1);
        fillCustomForms();
    });
    connect(cmbTableList_, &QComboBox::activated, this, &UniversalEditor::chooseBase);
    connect(lstFieldList_, &QListWidget::itemChanged, this, &UniversalEditor::itemChanged);
    // Delete is enabled only while a custom form is selected.
    connect(lstCustForms_, &QListWidget::currentRowChanged, this, [this](int row) { cmdDelete_->setEnabled(row >= 0); });
    connect(cmdSave, &QPushButton::clicked, this, &UniversalEditor::saveForm);
    connect(cmdPreview, &QPushButton::clicked, this, &UniversalEditor::previewForm);
    connect(cmdDelete_, &QPushButton::clicked, this, &UniversalEditor::deleteForm);
    resize(8450 / 15, 5300 / 15);
}

void UniversalEditor::fillCustomForms() {
    lstCustForms_->clear();
    for (const CustomFormDef& d : forms_.definitions()) lstCustForms_->addItem(d.name);
    // Clearing the list drops its selection, so Delete is disabled again.
    cmdDelete_->setEnabled(false);
}

void UniversalEditor::chooseBase(int position) {
    cmbTableList_->setCurrentIndex(position);
    core::handled(s_.log, QStringLiteral("frmUniversal - cmbTableList_Click"), [&] { refreshFieldList(); });
}

void UniversalEditor::refreshFieldList() {
    // ticking_ keeps itemChanged from reacting while the list is rebuilt by code.
    ticking_ = true;
    lstFieldList_->clear();
    // The form counts as type B unless the base form's fields include a key field (ending _PKF).
    typeBForm_ = true;
    ticking_ = false;
    if (cmbTableList_->currentIndex() < 0 || !s_.siteDB) return;
    const core::FormDefEntry& base = s_.formDefs.at(cmbTableList_->currentData().toInt());
    ticking_ = true;
    for (const QString& name : baseFields(s_, base)) {
        if (name.isEmpty()) continue;
        const int parId = s_.lookups.parId(name);
        // Fields with no positive parameter id, or whose definition is not visible, are left out.
        if (parId < 1 || !s_.fieldDefs.at(parId).visible) continue;
        auto* item = new QListWidgetItem(core::getColName(s_, name), lstFieldList_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setData(Qt::UserRole, name);
        const bool isKey = name.endsWith(QLatin1String("_PKF"));
        item->setCheckState(isKey ? Qt::Checked : Qt::Unchecked);
        if (isKey) typeBForm_ = false;
    }
    ticking_ = false;
}

void UniversalEditor::itemChanged(QListWidgetItem* item) {
    // Changes made by code, while ticking_ is set, are ignored.
    if (ticking_ || !item) return;
    core::handled(s_.log, QStringLiteral("frmUniversal - lstFieldList_ItemCheck"),
                  [&] { tickField(lstFieldList_->row(item), item->checkState() == Qt::Checked); });
}

void UniversalEditor::tickField(int row, bool ticked) {
    QListWidgetItem* item = lstFieldList_->item(row);
    if (!item) return;
    const QString name = item->data(Qt::UserRole).toString();
    if (name.isEmpty()) return;
    ticking_ = true;
    const auto setAll = [&](const std::function<bool(const QString&)>& belongs, bool state) {
        for (int i = 0; i < lstFieldList_->count(); ++i)
            if (belongs(lstFieldList_->item(i)->data(Qt::UserRole).toString()))
                lstFieldList_->item(i)->setCheckState(state ? Qt::Checked : Qt::Unchecked);
    };
    item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    if (name.endsWith(QLatin1String("_PKF"))) {
        // A key field is ticked again even when the user clears it.
        item->setCheckState(Qt::Checked);  // a key field stays
    } else if (name.startsWith(QLatin1String("TIMOGM")) || name.startsWith(QLatin1String("ISNTEI"))) {
        // TIMOGM and ISNTEI fields are ticked or cleared together as one set.
        setAll([](const QString& n) { return n.startsWith(QLatin1String("TIMOGM")) || n.startsWith(QLatin1String("ISNTEI")); },
               ticked);
    } else if (const int parId = s_.lookups.parId(name);
               parId > 0 && s_.fieldDefs.at(parId).fieldRepeat > 1 && !name.startsWith(QLatin1String("OPT"))) {
        // For a repeated field other than OPT fields, every field sharing its name without the
        // last three characters follows it. "ABC001" gives the prefix "ABC".
        const QString base = name.left(name.size() - 3);
        setAll([&](const QString& n) { return n.startsWith(base); }, ticked);
    }
    ticking_ = false;
}

QStringList UniversalEditor::tickedFields() const {
    QStringList names;
    // Names come back in list order, which is the base source's order.
    for (int i = 0; i < lstFieldList_->count(); ++i)
        if (lstFieldList_->item(i)->checkState() == Qt::Checked) names << lstFieldList_->item(i)->data(Qt::UserRole).toString();
    return names;
}

void UniversalEditor::saveForm() {
    core::handled(s_.log, QStringLiteral("frmUniversal - cmdSave_Click"), [&] {
        if (cmbTableList_->currentIndex() < 0) {
            s_.prompts.message(core::Msg(s_.lang).warning().text(2576).title(2575).build());
            return;
        }
        CustomFormDef def;
        def.fields = tickedFields();
        if (def.fields.isEmpty()) {
            s_.prompts.message(core::Msg(s_.lang).warning().text(2577).title(2575).build());
            return;
        }
        def.tag = QStringLiteral("C-") + s_.formDefs.at(cmbTableList_->currentData().toInt()).formName;
        def.typeB = typeBForm_;
        int slot = 0;
        const int selected = lstCustForms_->currentRow();
        // List row r is slot r + 1, since fillCustomForms lists the definitions in slot order. Yes
        // overwrites that slot under its name; No goes on to make a new form.
        if (selected >= 0) {
            const QString name = lstCustForms_->item(selected)->text();
            if (s_.prompts.message(core::Msg(s_.lang).question().text(2578).plain(name + QStringLiteral("?")).title(0).build()) ==
                Answer::Yes) {
                slot = selected + 1;
                def.name = name;
            }
        }
        if (slot == 0) {
            const int n = forms_.count();
            // No new slot is made once MaxForms forms exist.
            if (n >= CustomForms::MaxForms) {
                s_.prompts.message(core::Msg(s_.lang).warning().text(2579).plain(QStringLiteral(" (%1)").arg(CustomForms::MaxForms))
                                       .cr().text(2580).title(2575).build());
                return;
            }
            QStringList names;
            for (const CustomFormDef& d : forms_.definitions()) names << d.name;
            // Asks until the name is new, compared case-sensitively. Cancel or an empty name
            // leaves without saving. The suggested name ends with the list's count plus 1.
            for (;;) {
                const std::optional<QString> name = s_.prompts.input(
                    s_.text(2582), s_.text(2581), s_.text(2583) + QString::number(lstCustForms_->count() + 1));
                if (!name || name->isEmpty()) return;
                if (names.contains(*name, Qt::CaseSensitive)) {
                    s_.prompts.message(core::Msg(s_.lang).information().text(2584).title(2581).build());
                    continue;
                }
                def.name = *name;
                break;
            }
            // A new form takes the slot right after the last, the only new slot store accepts.
            slot = n + 1;
        }
        forms_.store(slot, def);
        fillCustomForms();
        if (changed_) changed_();
    });
}

void UniversalEditor::previewForm() {
    core::handled(s_.log, QStringLiteral("frmUniversal - cmdPreview_Click"), [&] {
        // With nothing selected, currentRow is -1, which gives slot 0 and the warning.
        const int slot = lstCustForms_->currentRow() + 1;
        if (slot < 1 || slot > forms_.count()) {
            s_.prompts.message(core::Msg(s_.lang).warning().text(2572).title(2573).build());
            return;
        }
        if (open_) open_(slot);
    });
}

void UniversalEditor::deleteForm() {
    core::handled(s_.log, QStringLiteral("frmUniversal - cmdDelete_Click"), [&] {
        const int row = lstCustForms_->currentRow();
        if (row < 0) return;
        const QString name = lstCustForms_->item(row)->text();
        if (s_.prompts.message(core::Msg(s_.lang).question().text(2570).plain(name).title(2571).build()) != Answer::Yes)
            return;
        // remove shifts the later slots down, so the list is refilled to match the new numbering.
        forms_.remove(row + 1);
        fillCustomForms();
        if (changed_) changed_();
    });
}

}  // namespace wxa::forms
