/*
 * Shows a diagram of the data flow between the PBX, the programming forms and the site files. Its
 * buttons run main-window menu commands through the run_ callback. Each button listed in
 * FollowedItems takes the enabled state of its menu item, both at start and whenever that QAction
 * emits changed. updateCmdEnabled also derives the painted state (the switch lines and which
 * cabinet is drawn) from the session's mode, line and site, and paintEvent draws from those
 * fields. The check box stores its state under Registration/DisplayOverView in the session
 * settings.
 */
#include "OverviewWindow.h"

#include "MenuTree.h"
#include "core/ErrorLog.h"
#include "core/Session.h"
#include "forms/FormWindowClass.h"
#include "i18n/Captions.h"
#include "platform/Text.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

namespace wxa::shell {

namespace {

// Places are in twips (1/1440 inch), 15 to the pixel.
constexpr int px(int twips) { return twips / 15; }
// Geometry is given in twips and truncated to pixels: rectOf(1725, 255, 7155, 5640) gives (115,
// 17, 477, 376).
QRect rectOf(int left, int top, int width, int height) { return {px(left), px(top), px(width), px(height)}; }
QPoint pointOf(int x, int y) { return {px(x), px(y)}; }

const QColor Navy(0, 0, 128);
const QColor Olive(128, 128, 0);

// Settings section and key for the check box; the constructor reads them with "1" as the default.
const QString Registration = QStringLiteral("Registration");
const QString DisplayOverView = QStringLiteral("DisplayOverView");

// Caption index passed to s_.text for the window title.
constexpr int TitleText = 2488;

// The buttons that are enabled as a menu item is.
struct Follows {
    const char* button;
    const char* item;
};
// A button whose item is not found stays disabled, because updateCmdEnabled requires a non-null
// item.
constexpr Follows FollowedItems[] = {
    {"cmdFile(0)", "mnuNew"},          {"cmdFile(1)", "mnuOpen"},         {"cmdFile(2)", "mnuSave"},
    {"cmdPBX(0)", "mnuLoadAllForms"},  {"cmdPBX(1)", "mnuLoadAllMorvalex"}, {"cmdSystem(0)", "mnuProList"},
    {"cmdSystem(1)", "mnuSysMap"},
};

// A cabinet of the PBX: the large model stands taller with its slave shelf.
void drawCabinet(QPainter& p, const QRect& r, int shelves) {
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(200, 200, 190));
    p.drawRoundedRect(r.adjusted(2, 2, -2, -2), 4, 4);
    // The 12 pixels are the top and bottom margins. The two-shelf cabinet is 179 px tall, so each
    // slot is (179 - 12) / 2 = 83 px, and each shelf 77 px, at top+6 and top+89.
    const int shelfHeight = (r.height() - 12) / shelves;
    for (int i = 0; i < shelves; ++i) {
        const QRect shelf(r.left() + 8, r.top() + 6 + i * shelfHeight, r.width() - 16, shelfHeight - 6);
        p.setBrush(QColor(120, 130, 140));
        p.drawRect(shelf);
        p.setPen(QPen(QColor(60, 200, 60), 2));
        for (int x = shelf.left() + 6; x < shelf.right() - 4; x += 8) p.drawLine(x, shelf.top() + 4, x, shelf.top() + 8);
        // The pen is reset after the green ticks so the next shelf's outline is drawn black again.
        p.setPen(QPen(Qt::black, 1));
    }
}

// The site files: a few database drums.
void drawDatabaseFiles(QPainter& p, const QRect& r) {
    p.setPen(QPen(Qt::black, 1));
    const int drums = 3;
    // For a 164-pixel-wide area, w = 164 / 3 - 8 = 46. The drums start 58 px apart, and every
    // second drum sits 6 px lower.
    const int w = r.width() / drums - 8;
    for (int i = 0; i < drums; ++i) {
        const QRect drum(r.left() + i * (w + 12), r.top() + (i % 2) * 6, w, r.height() - 12);
        const int cap = drum.height() / 4;
        p.setBrush(QColor(235, 225, 170));
        // The body runs between the two caps; the lighter top ellipse is drawn last so it covers
        // the body's upper edge.
        p.drawRect(drum.adjusted(0, cap / 2, 0, -cap / 2));
        p.drawEllipse(QRect(drum.left(), drum.bottom() - cap, drum.width(), cap));
        p.setBrush(QColor(250, 240, 190));
        p.drawEllipse(QRect(drum.left(), drum.top(), drum.width(), cap));
    }
}

}  // namespace

OverviewWindow::OverviewWindow(core::Session& s, const MenuTree& menus, std::function<void(const QString&)> run,
                               QWidget* parent)
    : QWidget(parent), s_(s), menus_(menus), run_(std::move(run)) {
    // applyCaptions takes this object name as the key for the window's captions.
    setObjectName(QStringLiteral("frmOverview"));
    // Qt deletes the window once it is closed, which is why runThen guards itself with a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* title = new QLabel(QStringLiteral("WXA Software System"), this);
    title->setObjectName(QStringLiteral("Label1(0)"));
    QFont big = title->font();
    big.setPointSizeF(12);
    big.setBold(true);
    title->setFont(big);
    QPalette navy = title->palette();
    navy.setColor(QPalette::WindowText, Navy);
    title->setPalette(navy);
    title->move(px(1890), px(420));

    addButton(QStringLiteral("cmdSystem(2)"), "&Connect", 1845, 1845, 855, 570);
    addButton(QStringLiteral("cmdSwitch(0)"), "Interactive", 2880, 1500, 1215, 345);
    addButton(QStringLiteral("cmdSwitch(1)"), "Batch", 3780, 2190, 1155, 345);
    addButton(QStringLiteral("cmdPBX(0)"), "&Save All", 2385, 3000, 915, 555);
    addButton(QStringLiteral("cmdPBX(1)"), "&Load All", 2385, 3555, 915, 555);
    addButton(QStringLiteral("cmdFile(0)"), "File &New", 3375, 2985, 915, 555);
    addButton(QStringLiteral("cmdFile(1)"), "File &Open", 3375, 3540, 915, 555);
    addButton(QStringLiteral("cmdFile(2)"), "File &Save", 3375, 4095, 915, 555);
    for (const char* name : {"cmdSwitch(0)", "cmdSwitch(1)"}) {
        QPushButton* b = button(QLatin1String(name));
        QPalette p = b->palette();
        p.setColor(QPalette::Button, p.color(QPalette::Light));
        b->setPalette(p);
    }

    // The pile of forms, (2) in front.
    struct Sheet {
        int index, left, top, width, height;
    };
    QFrame* front = nullptr;
    // Later siblings stack above earlier ones, so the last sheet created, index 2, is in front.
    // front keeps it, and the label and the two list buttons become its children.
    for (const Sheet& f : {Sheet{3, 5325, 975, 2955, 2520}, Sheet{0, 5430, 885, 2955, 2460},
                           Sheet{1, 5595, 705, 2940, 2535}, Sheet{2, 5760, 600, 2955, 2535}}) {
        auto* sheet = new QFrame(this);
        sheet->setObjectName(QStringLiteral("picForms(%1)").arg(f.index));
        sheet->setFrameShape(QFrame::Box);
        sheet->setAutoFillBackground(true);
        QPalette p = sheet->palette();
        p.setColor(QPalette::Window, QColor(255, 255, 236));
        sheet->setPalette(p);
        sheet->setGeometry(rectOf(f.left, f.top, f.width, f.height));
        front = sheet;
    }
    auto* formsLabel = new QLabel(QStringLiteral("WXA Programming Forms"), front);
    formsLabel->setObjectName(QStringLiteral("Label2"));
    formsLabel->setFont(big);
    formsLabel->setAlignment(Qt::AlignCenter);
    formsLabel->setWordWrap(true);
    formsLabel->setGeometry(px(120), px(360), px(2715), px(810));
    addButton(QStringLiteral("cmdSystem(0)"), "Programming List", 360, 1320, 2145, 420, front);
    addButton(QStringLiteral("cmdSystem(1)"), "System Map", 360, 1920, 2145, 420, front);

    auto* files = new QLabel(QStringLiteral("WXA Batch database file(s)"), this);
    files->setObjectName(QStringLiteral("Label1(1)"));
    files->move(px(2865), px(5520));

    check_ = new QCheckBox(QStringLiteral("Show this form every time the WXA starts."), this);
    check_->setObjectName(QStringLiteral("Check1"));
    QFont checkFont = check_->font();
    checkFont.setPointSizeF(9.75);
    check_->setFont(checkFont);
    check_->move(px(120), px(6000));
    // Checked before toggled is connected, so this default writes nothing; the stored value is
    // applied further down.
    check_->setChecked(true);
    addButton(QStringLiteral("Command1"), "&Close", 7860, 6060, 1035, 315);

    // A true refresh recomputes the diagram from the session after the command. Button states also
    // follow through the changed connections below.
    connect(button(QStringLiteral("cmdFile(0)")), &QPushButton::clicked, this, [this] { runThen(QStringLiteral("mnuNew"), true); });
    connect(button(QStringLiteral("cmdFile(1)")), &QPushButton::clicked, this, [this] { runThen(QStringLiteral("mnuOpen"), true); });
    connect(button(QStringLiteral("cmdFile(2)")), &QPushButton::clicked, this, [this] { runThen(QStringLiteral("mnuSave"), false); });
    connect(button(QStringLiteral("cmdPBX(0)")), &QPushButton::clicked, this, [this] { runThen(QStringLiteral("mnuLoadAllForms"), false); });
    connect(button(QStringLiteral("cmdPBX(1)")), &QPushButton::clicked, this, [this] { runThen(QStringLiteral("mnuLoadAllMorvalex"), false); });
    connect(button(QStringLiteral("cmdSwitch(0)")), &QPushButton::clicked, this, [this] { runThen(QStringLiteral("mnuInteractive"), true); });
    connect(button(QStringLiteral("cmdSwitch(1)")), &QPushButton::clicked, this, [this] { runThen(QStringLiteral("mnuBatch"), true); });
    connect(button(QStringLiteral("cmdSystem(0)")), &QPushButton::clicked, this, [this] { runThen(QStringLiteral("mnuProList"), false); });
    connect(button(QStringLiteral("cmdSystem(1)")), &QPushButton::clicked, this, [this] { runThen(QStringLiteral("mnuSysMap"), false); });
    connect(button(QStringLiteral("cmdSystem(2)")), &QPushButton::clicked, this, [this] { runThen(QStringLiteral("mnuOn_Offline"), true); });
    connect(button(QStringLiteral("Command1")), &QPushButton::clicked, this, [this] { forms::closeWithFrame(this); });
    // Each toggle writes "1" or "0" at once, including the one caused by loading the stored value.
    connect(check_, &QCheckBox::toggled, this, [this](bool on) {
        s_.settings.save(Registration, DisplayOverView, on ? QStringLiteral("1") : QStringLiteral("0"));
    });
    // The buttons also follow the menu items when another command changes them.
    for (const Follows& f : FollowedItems)
        if (QAction* item = menus_.item(QLatin1String(f.item)))
            connect(item, &QAction::changed, this, &OverviewWindow::updateCmdEnabled);

    // Captions are applied only after every child exists. The labels and check box are then
    // resized to the translated text before the initial state is taken.
    s_.formLoad.caption = s_.text(TitleText);
    setWindowTitle(s_.formLoad.caption);
    i18n::applyCaptions(objectName(), this, s_.lang);
    for (QLabel* label : {title, files}) label->adjustSize();
    check_->adjustSize();
    // Any stored value that wholeVal reads as non-zero ticks the box.
    check_->setChecked(text::wholeVal(s_.settings.get(Registration, DisplayOverView, QStringLiteral("1"))) != 0);
    updateCmdEnabled();
    resize(sizeHint());
}

// 9150 by 6780 twips, that is 610 by 452 pixels.
QSize OverviewWindow::sizeHint() const { return {px(9150), px(6780)}; }

QPushButton* OverviewWindow::addButton(const QString& name, const char* caption, int left, int top, int width,
                                       int height, QWidget* parent) {
    auto* b = new QPushButton(QString::fromLatin1(caption), parent ? parent : this);
    b->setObjectName(name);
    // Geometry is relative to the parent, so buttons placed on the front sheet are positioned
    // inside it.
    b->setGeometry(rectOf(left, top, width, height));
    return b;
}

// findChild searches recursively by default, so buttons on the front sheet are found as well.
QPushButton* OverviewWindow::button(const QString& name) const { return findChild<QPushButton*>(name); }

void OverviewWindow::updateCmdEnabled() {
    for (const Follows& f : FollowedItems) {
        const QAction* item = menus_.item(QLatin1String(f.item));
        button(QLatin1String(f.button))->setEnabled(item && item->isEnabled());
    }
    // The three flags select the olive lines in paintEvent. Interactive mode joins the forms to
    // the PBX. Batch mode joins the forms to the site file, and also the PBX to the site file
    // while on line.
    if (s_.interactiveMode) lineSwitch_ = {false, true, false};
    else lineSwitch_ = {true, false, s_.onLine};
    image593_ = s_.siteDBOpen && s_.site.system == 1;  // the large model while no site is open
    image7741_ = !image593_;
    // Only schedules a repaint; paintEvent reads the fields set above.
    update();
}

// Runs a menu item's command; the window may be closed by it.
void OverviewWindow::runThen(const QString& item, bool refresh) {
    // self becomes null if the window is destroyed while run_ runs, so no member is touched after
    // that.
    const QPointer<OverviewWindow> self(this);
    run_(item);
    if (refresh && self) updateCmdEnabled();
}

void OverviewWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Navy, 3));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rectOf(1725, 255, 7155, 5640));

    // Exactly one of the two cabinets is drawn, since image7741_ is always the opposite of
    // image593_.
    if (image593_) drawCabinet(p, rectOf(120, 960, 1395, 1995), 1);
    if (image7741_) drawCabinet(p, rectOf(120, 240, 1395, 2685), 2);
    drawDatabaseFiles(p, rectOf(2040, 4515, 2460, 1020));

    p.setPen(QPen(Qt::black, 3));
    p.drawLine(pointOf(1455, 2115), pointOf(2925, 2100));  // PBX to its contact
    p.drawLine(pointOf(3645, 2100), pointOf(5805, 2100));  // forms contact to the forms
    p.drawLine(pointOf(3615, 2610), pointOf(3600, 4995));  // down to the site files
    p.drawLine(pointOf(3015, 2700), pointOf(3015, 5010));

    p.setPen(QPen(Olive, 3));
    if (lineSwitch_[0]) p.drawLine(pointOf(3615, 2115), pointOf(3615, 2610));  // forms on the site file
    if (lineSwitch_[1]) p.drawLine(pointOf(3600, 2100), pointOf(2985, 2085));  // forms on the PBX
    if (lineSwitch_[2]) p.drawLine(pointOf(3000, 2145), pointOf(3000, 2640));  // PBX joined to the site file

    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::black);
    // The four filled ellipses are the switch contacts where the black and olive lines meet.
    for (const QPoint& c : {pointOf(3435, 2490), pointOf(3450, 2010), pointOf(2850, 2010), pointOf(2865, 2520)})
        p.drawEllipse(QRect(c, QSize(px(315), px(195))));
}

}  // namespace wxa::shell
