#pragma once

#include <QString>
#include <QVector>

class QObject;

namespace wxa::core {
class LangTable;
}

namespace wxa::i18n {

// One entry of the captions table: which text (RESID) goes into which
// property of which control of a form class.
struct CaptionEntry {
    enum class Property { Caption, ToolTipText, Heading, Group };
    QString control;  // the control's name on the form
    int index = -1;   // element of a control array, -1 for a single control
    Property property = Property::Caption;
    int column = -1;  // grid column of a Heading or Group entry
    int resid = 0;

    // The object name the control carries: "cmdButtons(2)" for an array element.
    QString objectName() const;
};

// A grid control that can take column headings and column group titles from
// the captions table.
class CaptionedGrid {
public:
    virtual ~CaptionedGrid() = default;
    virtual void setColumnHeading(int column, const QString& text) = 0;
    virtual void setColumnGroup(int column, const QString& text) = 0;
};

// The captions table of every form class, read once from the program's
// built-in table. The entries of a class in the order they are applied.
const QVector<CaptionEntry>& captionsOf(const QString& formClass);
QStringList captionedFormClasses();

// Applies the captions of formClass to form: for each entry in order, the
// language text goes into the control found by name (letter case ignored).
// A text number outside the loaded table or a control the form lacks raises
// an error; entries applied before it keep their new texts.
void applyCaptions(const QString& formClass, QObject* form, const core::LangTable& lang);
// Applies a list of entries the same way.
void applyEntries(const QVector<CaptionEntry>& entries, QObject* form, const core::LangTable& lang,
                  const QString& formClass = {});

// The caption procedures of the windows built so far.
void updateMainCaptions(QObject* mainWindow, const core::LangTable& lang);
void updateBannerCaptions(QObject* banner, const core::LangTable& lang);

}  // namespace wxa::i18n
