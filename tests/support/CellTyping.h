#pragma once

// Typing into a grid cell as a user does: the cell's editor opened by a
// double click, the text typed over what the cell holds.

#include <QAbstractItemView>
#include <QLineEdit>
#include <QTest>

namespace wxa::test {

// The cell editor open in a grid, if any.
inline QLineEdit* openEditor(QAbstractItemView* view) {
    for (QLineEdit* e : view->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible()) return e;
    return nullptr;
}

// Opens the cell's editor by a click on it (a double click where a click
// opens none) and types the text over what the cell holds, without Enter:
// the editor stays open. Null when no editor opened.
inline QLineEdit* typeLeavingEditorOpen(QAbstractItemView* view, const QModelIndex& at, const QString& text) {
    view->scrollTo(at);
    const QPoint centre = view->visualRect(at).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);  // the cell becomes current
    if (!openEditor(view)) QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre);
    QLineEdit* editor = openEditor(view);
    if (!editor) return nullptr;
    editor->selectAll();
    QTest::keyClicks(editor, text);
    return editor;
}

}  // namespace wxa::test
