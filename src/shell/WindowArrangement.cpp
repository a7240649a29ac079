#include "WindowArrangement.h"

#include <QMdiArea>
#include <QMdiSubWindow>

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

void cascade(QMdiArea& area) {
    arrangeable(area);  // restores a maximised child
    area.cascadeSubWindows();
}

QList<QMdiSubWindow*> listedWindows(const QMdiArea& area) {
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* sub : area.subWindowList(QMdiArea::CreationOrder))
        if (!sub->isHidden()) windows.append(sub);
    return windows;
}

}  // namespace wxa::shell
