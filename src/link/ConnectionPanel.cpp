#include "ConnectionPanel.h"

#include "core/ErrorLog.h"
#include "core/Session.h"

#include <QComboBox>
#include <QHBoxLayout>

namespace wxa::link {

ConnectionPanel::ConnectionPanel(QWidget* parent)
    : QWidget(parent), parity_(new QComboBox(this)), modemMode_(new QComboBox(this)), dialMode_(new QComboBox(this)) {
    setObjectName(QStringLiteral("PicConnect"));
    parity_->setObjectName(QStringLiteral("ComboRs232(1)"));
    modemMode_->setObjectName(QStringLiteral("comboModemMode"));
    dialMode_->setObjectName(QStringLiteral("comboDialMode"));
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(parity_);
    layout->addWidget(modemMode_);
    layout->addWidget(dialMode_);
    layout->addStretch();
}

void loadConnectionCombos(ConnectionPanel& panel, const core::LangTable& lang) {
    auto fill = [&lang](QComboBox* box, std::initializer_list<int> ids) {
        box->clear();
        for (int id : ids) box->addItem(lang.text(id));
    };
    fill(panel.parity(), {2558, 2559, 2560, 2561, 2562});
    fill(panel.modemMode(), {2663, 1957});
    fill(panel.dialMode(), {2664, 2018});
}

bool initiateLogOff(core::Session& session) {
    // There is no link yet: being off line, there is nothing to log off from.
    session.prompts.setPointer(Pointer::Busy);
    session.onLine = false;
    session.prompts.setPointer(Pointer::Default);
    return true;
}

}  // namespace wxa::link
