#include "SystemMap.h"

#include <QEvent>
#include <QFrame>
#include <QPainter>
#include <QPushButton>

namespace wxa::shell {

namespace {

// Places are in twips (1/1440 inch), 15 to the pixel.
constexpr int px(int twips) { return twips / 15; }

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
    frame_ = new QFrame(this);
    frame_->setFrameShape(QFrame::Box);
    for (int i = 0; i < ButtonCount; ++i) {
        const MapButton& b = Buttons[i];
        auto* button = new QPushButton(QString::fromLatin1(b.caption), b.inFrame ? static_cast<QWidget*>(frame_) : this);
        button->setObjectName(QStringLiteral("cmdMap(%1)").arg(i));
        connect(button, &QPushButton::clicked, this, [this, i] { emit buttonClicked(i); });
        buttons_[static_cast<size_t>(i)] = button;
    }
    QFont bold = buttons_[0]->font();
    bold.setBold(true);
    buttons_[0]->setFont(bold);
    buttons_[12]->setEnabled(false);  // follows the portable-station registration item

    hide_->setObjectName(QStringLiteral("cmdHideSysOverview"));
    connect(hide_, &QPushButton::clicked, this, &QWidget::hide);
    relayout();
    hide();
}

QString SystemMap::textsShown() const {
    QString all = hide_->text() + QLatin1Char('\n') + font().toString();
    for (const QPushButton* b : buttons_) all += QLatin1Char('\n') + b->text();
    return all;
}

// The map keeps the shape of its drawing, each button at least as large as
// its place in the drawing, and wider where its caption needs it in the
// current font and language: the columns grow and move right as one.
void SystemMap::relayout() {
    laidOutFor_ = textsShown();
    const auto textWidth = [](const QPushButton* b) {
        return b->fontMetrics().horizontalAdvance(b->text().remove(QLatin1Char('&'))) + 16;
    };
    const auto widest = [&](std::initializer_list<int> indexes, int atLeast) {
        int w = atLeast;
        for (int i : indexes) w = qMax(w, textWidth(buttons_[static_cast<size_t>(i)]));
        return w;
    };
    const int rowHeight = qMax(px(315), fontMetrics().height() + 8);
    const int m = px(FrameLeft);
    // The frame: the program list across its top, two columns of buttons below.
    const int frameColumn = qMax(widest({1, 3, 4, 5, 2, 19, 18, 6}, px(1425)), (textWidth(buttons_[0]) + 1) / 2);
    const int headHeight = qMax(px(405), buttons_[0]->fontMetrics().height() + 10);
    buttons_[0]->setGeometry(m, px(120), 2 * frameColumn + 1, headHeight);
    const int frameRows[2][4] = {{1, 3, 4, 5}, {2, 19, 18, 6}};
    for (int col = 0; col < 2; ++col)
        for (int row = 0; row < 4; ++row)
            buttons_[static_cast<size_t>(frameRows[col][row])]->setGeometry(
                m + col * (frameColumn + 1), px(120) + headHeight + row * rowHeight, frameColumn, rowHeight);
    const int frameWidth = 2 * frameColumn + 1 + 2 * m + 2;
    const int frameHeight = px(120) + headHeight + 4 * rowHeight + m;
    frame_->setGeometry(m, px(FrameTop), frameWidth, frameHeight);
    // The columns of extensions, portable stations, ISDN and CO lines.
    const std::initializer_list<int> columns[] = {{7, 8, 9, 10}, {11, 12}, {13, 14, 15, 16}, {17}};
    const int atLeast[] = {px(1268), px(1323), px(1395), px(885)};
    const int columnTop = px(480);
    const int columnHeight = qMax(px(299), fontMetrics().height() + 8);
    int x = m + frameWidth + px(345);
    int bottom = px(FrameTop) + frameHeight;
    lines_.clear();
    for (int c = 0; c < 4; ++c) {
        const int w = widest(columns[c], atLeast[c]);
        int y = columnTop;
        for (int i : columns[c]) {
            buttons_[static_cast<size_t>(i)]->setGeometry(x, y, w, columnHeight);
            y += columnHeight + 1;
        }
        bottom = qMax(bottom, y);
        lines_.append(x + w / 2 - 2);
        x += w + px(232);
    }
    barLeft_ = m + frameWidth - 2;
    barRight_ = lines_.last() + 5;
    hide_->setGeometry(x, 0, qMax(px(900), textWidth(hide_)), px(450));
    setMinimumWidth(hide_->geometry().right() + m);
    setFixedHeight(bottom + m);
    update();
}

void SystemMap::showEvent(QShowEvent* event) {
    if (textsShown() != laidOutFor_) relayout();
    QWidget::showEvent(event);
}

void SystemMap::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LanguageChange) relayout();
    QWidget::changeEvent(event);
}

// The bar joining the columns, the lines down to the head of each column
// and the block that joins the frame to the bar.
void SystemMap::paintEvent(QPaintEvent*) {
    // Captions change with the language: the map follows them.
    if (textsShown() != laidOutFor_) QMetaObject::invokeMethod(this, &SystemMap::relayout, Qt::QueuedConnection);
    QPainter p(this);
    p.fillRect(barLeft_, px(120), barRight_ - barLeft_, px(195), MapBlue);
    for (int x : lines_) p.fillRect(x, px(315), 5, px(480 - 315), MapBlue);
}

}  // namespace wxa::shell
