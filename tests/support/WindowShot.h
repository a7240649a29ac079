#pragma once

#include <QString>

class QWidget;

namespace wxa::test {

// A picture of a widget as it shows now, for a look at it: saved as
// name.png into the folder WXA_WINDOW_SHOTS names, and nowhere without it.
// False when the widget gives no picture.
bool windowShot(QWidget& w, const QString& name);

}  // namespace wxa::test
