#include "WindowArrangement.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <algorithm>

namespace wxa::shell {

namespace {

// The shown children that are not minimised, in the order they were opened;
// a maximised one is restored first.
QList<QMdiSubWindow*> arrangeable(QMdiArea& area) {
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* sub : area.subWindowList(QMdiArea::CreationOrder)) {
        if (sub->isHidden() || sub->isMinimized()) continue;
        if (sub->isMaximized()) sub->showNormal();
        windows.append(sub);
    }
    return windows;
}

// Splits length into n parts that differ by at most one pixel and fill it.
int partStart(int length, int n, int i) { return static_cast<int>(static_cast<long long>(length) * i / n); }

enum class Direction { Rows, Columns };

void tile(QMdiArea& area, Direction direction) {
    const QList<QMdiSubWindow*> windows = arrangeable(area);
    if (windows.isEmpty()) return;
    const QRect client = area.viewport()->rect();
    const int n = static_cast<int>(windows.size());
    for (int i = 0; i < n; ++i) {
        QRect r;
        if (direction == Direction::Rows) {
            const int top = partStart(client.height(), n, i);
            r = QRect(0, top, client.width(), partStart(client.height(), n, i + 1) - top);
        } else {
            const int left = partStart(client.width(), n, i);
            r = QRect(left, 0, partStart(client.width(), n, i + 1) - left, client.height());
        }
        windows[i]->setGeometry(r);
    }
}

}  // namespace

void tileHorizontally(QMdiArea& area) { tile(area, Direction::Rows); }

void tileVertically(QMdiArea& area) { tile(area, Direction::Columns); }

// Each window one title bar further down and right than the one before,
// at its own size as far as the client area holds it: a form stays whole,
// never shrunk to fit the stack. The stack starts again at the top left
// when the next step would leave a window less than half the client area.
void cascade(QMdiArea& area) {
    const QList<QMdiSubWindow*> windows = arrangeable(area);
    if (windows.isEmpty()) return;
    const QRect client = area.viewport()->rect();
    const int step = qMax(8, windows.first()->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, windows.first()));
    QPoint at(0, 0);
    for (QMdiSubWindow* sub : windows) {
        if (at.x() > client.width() / 2 || at.y() > client.height() / 2) at = QPoint(0, 0);
        const QSize room = client.size() - QSize(at.x(), at.y());
        sub->setGeometry(QRect(at, sub->size().boundedTo(room)));
        sub->raise();
        at += QPoint(step, step);
    }
    area.setActiveSubWindow(windows.last());
}

void keepInside(const QMdiArea& area, QMdiSubWindow& sub) {
    // Before the main window is shown its client area has no size yet.
    if (!area.isVisible() || sub.isMaximized() || sub.isMinimized()) return;
    const QRect client = area.viewport()->rect();
    const QSize size = sub.size().boundedTo(client.size());
    const QPoint at(std::clamp(sub.x(), 0, client.width() - size.width()), std::clamp(sub.y(), 0, client.height() - size.height()));
    if (QRect(at, size) != sub.geometry()) sub.setGeometry(QRect(at, size));
}

QList<QMdiSubWindow*> listedWindows(const QMdiArea& area) {
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* sub : area.subWindowList(QMdiArea::CreationOrder))
        if (!sub->isHidden()) windows.append(sub);
    return windows;
}

}  // namespace wxa::shell
