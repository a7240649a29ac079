#include "HelpCaptions.h"

#include "Captions.h"
#include "core/ErrorLog.h"
#include "core/LangTable.h"

#include <QCloseEvent>
#include <QFont>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>

namespace wxa::i18n {

namespace {
constexpr int twips(int t) { return t / 15; }  // at 96 dots per inch

// The window's design: 5445 x 5265 twips; the box at 0,0 5355 x 4692; the
// button at 4260,4800 1092 x 372. On a resize the box keeps 135 twips of the
// width and 945 of the height free; the button sits 1215 from the right and
// 840 from the bottom edge of the window's outer frame.
constexpr int MinWidth = twips(135), MinHeight = twips(945);
constexpr int ButtonRight = twips(1215), ButtonBottom = twips(840);
}  // namespace

HelpCaptionsWindow::HelpCaptionsWindow(const core::LangTable& lang, core::ErrorLog& log, QWidget* parent)
    : QWidget(parent), log_(log), text_(new QPlainTextEdit(this)), hide_(new QPushButton(this)) {
    setObjectName(QStringLiteral("frmHelpCaptions"));
    setAttribute(Qt::WA_DeleteOnClose);
    text_->setObjectName(QStringLiteral("txtToolTips"));
    text_->setReadOnly(true);  // the notes can be selected and scrolled, not edited
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text_->setBackgroundRole(QPalette::Button);
    QPalette p = text_->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Button));
    text_->setPalette(p);
    QFont font = text_->font();
    font.setPointSizeF(9.75);
    text_->setFont(font);
    text_->setGeometry(0, 0, twips(5355), twips(4692));
    hide_->setObjectName(QStringLiteral("cmdHide"));
    hide_->setText(QStringLiteral("Hide"));
    hide_->setGeometry(twips(4260), twips(4800), twips(1092), twips(372));
    connect(hide_, &QPushButton::clicked, this, [this] {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->hide();
        else hide();
    });
    core::handled(log_, objectName() + QStringLiteral(" - Form_Load"), [&] {
        setWindowTitle(lang.text(2445));
        applyCaptions(QStringLiteral("frmHelpCaptions"), this, lang);
    });
    resize(twips(5445), twips(5265));
}

void HelpCaptionsWindow::setNotes(const QString& notes) {
    notes_ = notes;
    text_->setPlainText(QString(notes).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    QTextCursor start = text_->textCursor();
    start.movePosition(QTextCursor::Start);
    text_->setTextCursor(start);
}

QString HelpCaptionsWindow::notes() const { return notes_; }

QSize HelpCaptionsWindow::outerSize() const {
    if (auto* sub = qobject_cast<const QMdiSubWindow*>(parentWidget())) return sub->size();
    return isWindow() ? frameGeometry().size() : size();
}

void HelpCaptionsWindow::layOut() {
    const auto* sub = qobject_cast<const QMdiSubWindow*>(parentWidget());
    if ((sub && sub->isMinimized()) || isMinimized()) return;
    const QSize outer = outerSize();
    if (outer.width() < MinWidth || outer.height() < MinHeight) return;
    text_->resize(outer.width() - MinWidth, outer.height() - MinHeight);
    hide_->move(outer.width() - ButtonRight, outer.height() - ButtonBottom);
}

void HelpCaptionsWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    core::handled(log_, objectName() + QStringLiteral(" - Form_Resize"), [&] { layOut(); });
}

// The first display lays the window out as well: its frame is known by then.
void HelpCaptionsWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    core::handled(log_, objectName() + QStringLiteral(" - Form_Resize"), [&] { layOut(); });
}

// The window sits in a child window of the main window; unloading it takes
// that frame along.
void HelpCaptionsWindow::closeEvent(QCloseEvent* event) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->deleteLater();
    event->accept();
}

}  // namespace wxa::i18n
