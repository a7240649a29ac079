#include "SystemMap.h"

#include <QFrame>
#include <QPainter>
#include <QPushButton>

namespace wxa::shell {

namespace {

// Places are in twips (1/1440 inch), 12 to the pixel: the captions of the
// buttons need the room at this platform's font sizes.
constexpr int px(int twips) { return twips / 12; }

struct MapButton {
    const char* caption;  // shown until the captions table replaces it
    bool inFrame;         // one of the system-wide buttons in the left frame
    int left, top, width, height;
    const char* item;     // the menu item whose command the button runs
};

constexpr MapButton Buttons[SystemMap::ButtonCount] = {
    {"KELB - Program List", true, 60, 120, 2865, 405, "mnuProList"},
    {"Class of Service", true, 60, 525, 1425, 315, "mnuCOS"},
    {"Day Night Setting", true, 1500, 525, 1425, 315, "mnuDNSettings"},
    {"Flexible Number", true, 60, 840, 1425, 315, "mnuFlexNum"},
    {"Speed Dial", true, 60, 1155, 1425, 315, "mnuSpeedDials"},
    {"Timers", true, 60, 1470, 1425, 315, "mnuTimers"},
    {"Voice Mail Port", true, 1500, 1470, 1425, 315, "mnuVMPorts"},
    {"Extension", false, 3420, 480, 1268, 299, "mnuExtn1Primary"},
    {"Buttons", false, 3420, 780, 1268, 299, "mnuExtn4COButton"},
    {"Station Hunting", false, 3420, 1080, 1268, 299, "mnuHunting"},
    {"Phantom", false, 3420, 1380, 1268, 299, "mnuPhantom"},
    {"Portable Station", false, 4920, 495, 1323, 332, "mnuPS1Primary"},
    {"PS Registration", false, 4920, 825, 1323, 332, "mnuPSReg"},
    {"ISDN S0 Extn", false, 6480, 480, 1395, 299, "mnuRZ4621Primary"},
    {"ISDN S0 Line", false, 6480, 780, 1395, 299, "mnuRZ4623Line"},
    {"MSN Assignment", false, 6480, 1080, 1395, 299, "mnuMSN2Number"},
    {"DDI Assignment", false, 6480, 1380, 1395, 299, "mnuMSN1DDI"},
    {"CO Lines", false, 8100, 480, 885, 300, "mnuCOLines"},
    {"TRS Exception", true, 1500, 1155, 1425, 315, "mnuTRSExceptions"},
    {"TRS Deny", true, 1500, 840, 1425, 315, "mnuTRSDeny"},
};

const QColor MapBlue(0, 0, 192);
constexpr int FrameLeft = 60, FrameTop = -60;

}  // namespace

QString SystemMap::itemOf(int index) {
    return index >= 0 && index < ButtonCount ? QString::fromLatin1(Buttons[index].item) : QString();
}

SystemMap::SystemMap(QWidget* parent) : QWidget(parent), hide_(new QPushButton(QStringLiteral("Hide"), this)) {
    setObjectName(QStringLiteral("PicSystemOvw"));
    setFixedHeight(px(1845));
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    frame->setGeometry(px(FrameLeft), px(FrameTop), px(3015), px(1858));
    for (int i = 0; i < ButtonCount; ++i) {
        const MapButton& b = Buttons[i];
        auto* button = new QPushButton(QString::fromLatin1(b.caption), b.inFrame ? static_cast<QWidget*>(frame) : this);
        button->setObjectName(QStringLiteral("cmdMap(%1)").arg(i));
        button->setGeometry(px(b.left), px(b.top), px(b.width), px(b.height));
        connect(button, &QPushButton::clicked, this, [this, i] { emit buttonClicked(i); });
        buttons_[static_cast<size_t>(i)] = button;
    }
    QFont bold = buttons_[0]->font();
    bold.setBold(true);
    buttons_[0]->setFont(bold);
    buttons_[12]->setEnabled(false);  // follows the portable-station registration item

    hide_->setObjectName(QStringLiteral("cmdHideSysOverview"));
    hide_->setGeometry(px(9180), 0, px(900), px(450));
    connect(hide_, &QPushButton::clicked, this, &QWidget::hide);
    hide();
}

// The bar joining the columns, the lines down to the head of each column
// and the block that joins the frame to the bar.
void SystemMap::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(px(2955), px(120), px(5610), px(195), MapBlue);
    p.fillRect(px(FrameLeft + 2880), px(FrameTop + 180), px(135), px(195), MapBlue);
    for (int x : {4080, 5580, 7140, 8520}) p.fillRect(px(x), px(315), 6, px(480 - 315), MapBlue);
}

}  // namespace wxa::shell
