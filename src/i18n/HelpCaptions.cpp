#include "HelpCaptions.h"

#include "Captions.h"
#include "core/LangTable.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>

namespace wxa::i18n {

HelpCaptionsWindow::HelpCaptionsWindow(const core::LangTable& lang, QWidget* parent)
    : QWidget(parent), text_(new QPlainTextEdit(this)), hide_(new QPushButton(this)) {
    setObjectName(QStringLiteral("frmHelpCaptions"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(lang.textOr(2445, QString()));
    text_->setObjectName(QStringLiteral("txtToolTips"));
    text_->setReadOnly(true);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text_->setBackgroundRole(QPalette::Button);
    hide_->setObjectName(QStringLiteral("cmdHide"));
    applyCaptions(QStringLiteral("frmHelpCaptions"), this, lang);
    connect(hide_, &QPushButton::clicked, this, [this] {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->hide();
        else hide();
    });

    auto* layout = new QGridLayout(this);
    layout->addWidget(text_, 0, 0, 1, 2);
    layout->addWidget(hide_, 1, 1);
    layout->setColumnStretch(0, 1);
    resize(363, 351);  // 5445 x 5265 twips
}

void HelpCaptionsWindow::setNotes(const QString& notes) {
    notes_ = notes;
    text_->setPlainText(QString(notes).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    QTextCursor start = text_->textCursor();
    start.movePosition(QTextCursor::Start);
    text_->setTextCursor(start);
}

QString HelpCaptionsWindow::notes() const { return notes_; }

// The window sits in a child window of the main window; unloading it takes
// that frame along.
void HelpCaptionsWindow::closeEvent(QCloseEvent* event) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->deleteLater();
    event->accept();
}

}  // namespace wxa::i18n
