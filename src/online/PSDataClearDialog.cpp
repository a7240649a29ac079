/*
 * Builds the confirmation dialog for clearing portable-station data in the PBX, and runs the clear
 * when the user presses Clear. The constructor puts an explanatory label above the Clear and
 * Cancel buttons, applies the language captions under the error handler and fixes the window to
 * its content. clearClicked asks the user first and checks that the session is in Interactive mode
 * and on line. It then sends the command through the link, and after a successful clear it marks
 * the registration block as not transferred before accepting the dialog.
 */
#include "PSDataClearDialog.h"

#include "TimeDateWindow.h"
#include "core/ErrorLog.h"
#include "core/Messages.h"
#include "core/Session.h"
#include "i18n/Captions.h"
#include "link/Link.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace wxa::online {

namespace {
// The same name keys the caption lookup and prefixes the source name that each handler logs errors
// under.
const QString Name = QStringLiteral("frmPSDataClear");
}

PSDataClearDialog::PSDataClearDialog(core::Session& session, link::Link& link, QWidget* parent)
    : QDialog(parent), s_(session), link_(link), clear_(new QPushButton(this)), cancel_(new QPushButton(this)) {
    setObjectName(Name);
    setWindowTitle(QStringLiteral("Portable Station Data Clear"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    clear_->setObjectName(QStringLiteral("cmdClear"));
    cancel_->setObjectName(QStringLiteral("Command1"));
    // What Clear does, above the buttons.
    auto* about = new QLabel(s_.text(text::ClearExplained), this);
    about->setObjectName(QStringLiteral("lblClear"));
    about->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(about);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(clear_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);
    core::handled(s_.log, Name + QStringLiteral(" - Form_Load"), [&] { i18n::applyCaptions(Name, this, s_.lang); });
    connect(clear_, &QPushButton::clicked, this, &PSDataClearDialog::clearClicked);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // The label is fixed to about 48 average characters, so its wrapped height, and with it the
    // sizeHint used for the fixed window size, follow from the length of the text.
    about->setFixedWidth(about->fontMetrics().averageCharWidth() * 48);
    setFixedSize(sizeHint());
}

void PSDataClearDialog::clearClicked() {
    core::handled(s_.log, Name + QStringLiteral(" - cmdClear_Click"), [&] {
        const BusyPointer busy(s_.prompts);
        auto message = [&] { return core::Msg(s_.lang).title(text::ClearTitle); };
        if (s_.prompts.message(message().question().text(text::ClearQuestion).build()) != Answer::Yes) return;
        // The command goes to the PBX only in Interactive mode on line; the
        // user is told when nothing was sent.
        if (!s_.interactiveMode || !s_.onLine) {
            s_.prompts.message(
                message().information().text(s_.onLine ? text::ClearOnlyInteractive : text::ConnectFirst).build());
            return;
        }
        if (!link_.clearPSData()) {
            s_.prompts.message(message().warning().text(text::ClearFailed).build());
            return;
        }
        s_.prompts.message(message().information().text(text::Cleared).build());
        // The PBX's copy was just cleared, so the registration block's flag is reset and the block
        // counts as not yet transferred.
        s_.blockDefs.at(RegistrationBlock).transferred = false;
        accept();
    });
}

}  // namespace wxa::online
