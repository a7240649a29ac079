#pragma once

#include <QList>

class QMdiArea;
class QMdiSubWindow;

namespace wxa::shell {

// The arrangements of the Window menu. Each arranges the child windows that
// are shown and not minimised; a maximised child is restored first, so that
// the arrangement also works while one fills the client area. Minimised
// children stay where they are.

// One above the other, each the full width of the client area.
void tileHorizontally(QMdiArea& area);
// Side by side, each the full height of the client area.
void tileVertically(QMdiArea& area);
// In cascade, each a step below and to the right of the one before, at its
// own size as far as the client area holds it.
void cascade(QMdiArea& area);
// Moves a child window into the client area, made smaller only where the
// area is smaller than it.
void keepInside(const QMdiArea& area, QMdiSubWindow& sub);

// The child windows the Window menu lists, in the order they were opened.
QList<QMdiSubWindow*> listedWindows(const QMdiArea& area);

}  // namespace wxa::shell
