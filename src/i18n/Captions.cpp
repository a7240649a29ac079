/*
 * Loads a tab-separated captions table from a Qt resource once, grouping its entries by form
 * class, and applies a form class's entries to a live form. Each entry names a control (with an
 * optional array index), a property, an optional column and a text id looked up in the language
 * table. Controls are found by case-insensitive object name on the form or any descendant.
 * Captions and tool tips are set according to the control's Qt type, while headings and group
 * titles go to a CaptionedGrid. Malformed lines, unknown properties, missing controls and
 * unsupported control types raise Error.
 */
#include "Captions.h"

#include "core/LangTable.h"
#include "platform/Error.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QTextStream>
#include <QWidget>

static void initCaptionResources() { Q_INIT_RESOURCE(captions); }

namespace wxa::i18n {

QString CaptionEntry::objectName() const {
    // An index of -1 means no array index: control "cmdOk" stays "cmdOk", while index 2 gives
    // "cmdOk(2)".
    return index < 0 ? control : QStringLiteral("%1(%2)").arg(control).arg(index);
}

namespace {

using Table = QHash<QString, QVector<CaptionEntry>>;

CaptionEntry::Property propertyOf(const QString& name) {
    if (name == QLatin1String("Caption")) return CaptionEntry::Property::Caption;
    if (name == QLatin1String("ToolTipText")) return CaptionEntry::Property::ToolTipText;
    if (name == QLatin1String("Heading")) return CaptionEntry::Property::Heading;
    if (name == QLatin1String("Group")) return CaptionEntry::Property::Group;
    throw Error(err::InvalidArgument, QStringLiteral("Unknown caption property \"%1\"").arg(name));
}

// Lines of "form class, control, index, property, column, RESID", tab-separated;
// "#" starts a comment line.
Table loadTable() {
    // The resource must be registered before the file under ":/wxa/captions.tsv" can be opened.
    initCaptionResources();
    Table table;
    QFile f(QStringLiteral(":/wxa/captions.tsv"));
    if (!f.open(QIODevice::ReadOnly)) throw Error(err::FileNotFound, QStringLiteral("The captions table is missing"));
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        // Only a "#" in the very first column marks a comment; an indented "#" line is parsed as
        // data.
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        const QStringList cells = line.split(QLatin1Char('\t'));
        // A trailing tab or a missing field changes the cell count and aborts the whole load.
        if (cells.size() != 6) throw Error(err::InvalidArgument, QStringLiteral("Bad captions line: %1").arg(line));
        CaptionEntry e;
        e.control = cells[1];
        // An empty index or column becomes -1; non-numeric text becomes 0 through toInt.
        e.index = cells[2].isEmpty() ? -1 : cells[2].toInt();
        e.property = propertyOf(cells[3]);
        e.column = cells[4].isEmpty() ? -1 : cells[4].toInt();
        e.resid = cells[5].toInt();
        // Entries keep file order per form class, so when two entries set the same property of one
        // control, the later one wins in applyEntries.
        table[cells[0]].append(e);
    }
    return table;
}

const Table& table() {
    // Loaded on first use. If loadTable throws, the static stays uninitialised and the next call
    // tries again.
    static const Table t = loadTable();
    return t;
}

QObject* findControl(QObject* form, const QString& name) {
    // The form itself is matched first, then its descendants at any depth; the first name match
    // wins.
    if (form->objectName().compare(name, Qt::CaseInsensitive) == 0) return form;
    const auto children = form->findChildren<QObject*>();
    for (QObject* o : children)
        if (o->objectName().compare(name, Qt::CaseInsensitive) == 0) return o;
    return nullptr;
}

void setCaption(QObject* o, const QString& text) {
    // QMenu, buttons, labels and group boxes are all QWidgets, so they must be tested before the
    // window-title fallback.
    if (auto* menu = qobject_cast<QMenu*>(o)) menu->setTitle(text);
    else if (auto* action = qobject_cast<QAction*>(o)) {
        // A separator's text is the separator mark; it stays a plain line.
        if (!action->isSeparator()) action->setText(text);
    }
    else if (auto* button = qobject_cast<QAbstractButton*>(o)) button->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(o)) label->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(o)) group->setTitle(text);
    else if (auto* w = qobject_cast<QWidget*>(o)) w->setWindowTitle(text);
    else throw Error(438, QStringLiteral("Object doesn't support this property or method (%1.Caption)").arg(o->objectName()));
}

void setToolTip(QObject* o, const QString& text) {
    if (auto* menu = qobject_cast<QMenu*>(o)) menu->menuAction()->setToolTip(text);
    else if (auto* action = qobject_cast<QAction*>(o)) action->setToolTip(text);
    else if (auto* w = qobject_cast<QWidget*>(o)) w->setToolTip(text);
    else throw Error(438, QStringLiteral("Object doesn't support this property or method (%1.ToolTipText)").arg(o->objectName()));
}

}  // namespace

const QVector<CaptionEntry>& captionsOf(const QString& formClass) {
    // A form class without entries gets this empty list, so applying it changes nothing.
    static const QVector<CaptionEntry> none;
    const auto it = table().constFind(formClass);
    return it == table().cend() ? none : *it;
}

QStringList captionedFormClasses() { return table().keys(); }

void applyCaptions(const QString& formClass, QObject* form, const core::LangTable& lang) {
    applyEntries(captionsOf(formClass), form, lang, formClass);
}

void applyEntries(const QVector<CaptionEntry>& entries, QObject* form, const core::LangTable& lang,
                  const QString& formClass) {
    for (const CaptionEntry& e : entries) {
        const QString& text = lang.text(e.resid);
        QObject* control = findControl(form, e.objectName());
        // Entries before the missing control have already been applied; those after it are not.
        if (!control)
            throw Error(730, QStringLiteral("Control '%1' not found on %2").arg(e.objectName(), formClass));
        switch (e.property) {
        case CaptionEntry::Property::Caption: setCaption(control, text); break;
        case CaptionEntry::Property::ToolTipText: setToolTip(control, text); break;
        case CaptionEntry::Property::Heading:
        case CaptionEntry::Property::Group: {
            // CaptionedGrid is a second base class outside QObject, so only dynamic_cast can reach
            // it.
            auto* grid = dynamic_cast<CaptionedGrid*>(control);
            if (!grid) throw Error(438, QStringLiteral("'%1' is not a grid").arg(e.objectName()));
            if (e.property == CaptionEntry::Property::Heading) grid->setColumnHeading(e.column, text);
            else grid->setColumnGroup(e.column, text);
            break;
        }
        }
    }
}

void updateMainCaptions(QObject* mainWindow, const core::LangTable& lang) {
    applyCaptions(QStringLiteral("frmMain"), mainWindow, lang);
}

void updateBannerCaptions(QObject* banner, const core::LangTable& lang) {
    applyCaptions(QStringLiteral("frmBanner"), banner, lang);
}

}  // namespace wxa::i18n
