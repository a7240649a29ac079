/*
 * Builds the banner dialog and fills it from the language table. The constructor lays out a column
 * of centred, word-wrapped labels, a framed bottom label and a close button that starts hidden.
 * Each widget gets an object name. load() then finds each label by that name and sets its text, so
 * the names in the constructor and in load() must match. All of load() runs inside core::handled,
 * under the name "frmBanner - Form_Load" for the log. setCloseVisible() shows or hides the button,
 * and the button closes the dialog.
 */
#include "Banner.h"

#include "core/ErrorLog.h"
#include "core/Session.h"
#include "i18n/Captions.h"
#include "shell/Startup.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace wxa::shell {

namespace {
// The label is a child of the dialog, so it is deleted with it; its object name is the only way
// load() and i18n::updateBannerCaptions can reach it later.
QLabel* label(QWidget* parent, const char* name) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    return l;
}
}  // namespace

// CustomizeWindowHint with only WindowTitleHint gives a title bar without the window system's
// close, minimise or maximise buttons, so the banner closes only through its own button or the
// code that shows it.
Banner::Banner(core::Session& session, const QString& countryName, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      session_(session),
      countryName_(countryName),
      close_(new QPushButton(this)) {
    setObjectName(QStringLiteral("frmBanner"));
    // Not modal, so the windows behind stay usable while the banner is shown.
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    // The labels are stacked top to bottom in the order of this list.
    for (const char* name : {"Label1", "Label2", "Label3", "lblRZName", "lblVersion", "lblCountry", "Label4",
                             "lblRegisteredOwner", "lblCopyright"})
        layout->addWidget(label(this, name));
    auto* bottom = label(this, "Label5");
    bottom->setFrameShape(QFrame::Panel);
    layout->addWidget(bottom);
    close_->setObjectName(QStringLiteral("ButtClose"));
    // As default and auto-default button, Enter presses it once it is shown.
    close_->setDefault(true);
    close_->setAutoDefault(true);
    // Hidden until setCloseVisible(true).
    close_->setVisible(false);
    layout->addWidget(close_, 0, Qt::AlignCenter);
    connect(close_, &QPushButton::clicked, this, &QDialog::close);
}

void Banner::setCloseVisible(bool visible) { close_->setVisible(visible); }

void Banner::load() {
    core::handled(session_.log, QStringLiteral("frmBanner - Form_Load"), [&] {
        i18n::updateBannerCaptions(this, session_.lang);
        // Short hand for a text of the session's language by its id.
        const auto& t = [this](int id) { return session_.lang.text(id); };
        findChild<QLabel*>(QStringLiteral("lblRZName"))->setText(QStringLiteral("VT-RZ7741/593"));
        findChild<QLabel*>(QStringLiteral("Label4"))->setText(t(2353));
        findChild<QLabel*>(QStringLiteral("Label5"))->setText(t(2354) + QStringLiteral("\n\n") + t(0));
        findChild<QLabel*>(QStringLiteral("lblVersion"))
            ->setText(t(0) + QLatin1Char(' ') + t(2355) + QLatin1Char(' ') + DatabaseFormatVersion);
        findChild<QLabel*>(QStringLiteral("lblCountry"))->setText(countryName_);
        setWindowTitle(t(0));
    });
}

}  // namespace wxa::shell
