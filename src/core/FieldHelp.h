#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace wxa::core {

class Session;

// The field-help window as the program writes it.
class FieldHelpView {
public:
    virtual ~FieldHelpView() = default;
    // Replaces the whole text of the window, which then shows its top with
    // nothing selected. The window is loaded, hidden, when it is not.
    virtual void setNotes(const QString& notes) = 0;
};

// The notes on the fields of a programming form that the field-help window
// shows: for each distinct help text of the form's columns, in column order,
// a line break, the field's title, ";", a line break, the help text and a
// line break. Two fields sharing a help text show it once, at the first.
class FieldHelp {
public:
    // Where the notes go; none until the main window is up.
    FieldHelpView* view = nullptr;

    // The notes of the columns of a form's record source. Fields without a
    // help text are left out. A column without a field definition raises the
    // missing-key error to the form (the window keeps its text). A title or
    // help text missing from the language table reads as "" and is written
    // to the error log, once per text number for the run.
    QString notesOf(Session& s, const QStringList& columns);

    // ShowFieldHelpTips: the notes of the columns into the window.
    void show(Session& s, const QStringList& columns);

private:
    QString text(Session& s, int resid);

    QSet<int> missingLogged_;
};

}  // namespace wxa::core
