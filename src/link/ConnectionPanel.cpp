/*
 * Builds the connection panel's controls in one horizontal row: a column of link labels, the
 * connection, RS-232 and modem frames, then the three buttons, pushed left by a trailing stretch.
 * The controls get object names but no text; the combo entries come from loadConnectionCombos.
 * initiateLogOff only marks the session off line while the busy pointer shows.
 */
#include "ConnectionPanel.h"

#include "core/ErrorLog.h"
#include "core/Session.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace wxa::link {

namespace {

// Each label carries only its object name, and Qt's parent ownership deletes it with the panel.
QLabel* label(const QString& name, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    return l;
}

QLabel* label1(int index, QWidget* parent) { return label(QStringLiteral("Label1(%1)").arg(index), parent); }

QGroupBox* frame(const char* name, QWidget* parent) {
    auto* box = new QGroupBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QPushButton* button(const char* name, QWidget* parent) {
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

}  // namespace

// The controls carry the names the captions table gives their texts by.
ConnectionPanel::ConnectionPanel(QWidget* parent)
    : QWidget(parent), parity_(new QComboBox(this)), modemMode_(new QComboBox(this)), dialMode_(new QComboBox(this)) {
    setObjectName(QStringLiteral("PicConnect"));
    parity_->setObjectName(QStringLiteral("ComboRs232(1)"));
    modemMode_->setObjectName(QStringLiteral("comboModemMode"));
    dialMode_->setObjectName(QStringLiteral("comboDialMode"));

    auto* link = new QVBoxLayout;
    for (int i : {0, 1, 9}) link->addWidget(label1(i, this));

    QGroupBox* connection = frame("Frameconnection", this);
    auto* connectionLayout = new QVBoxLayout(connection);
    connectionLayout->addWidget(label1(2, connection));
    // The two radio buttons share one group box and exclude each other; the first starts checked,
    // so an option is chosen from the start.
    for (int i : {0, 1}) {
        auto* option = new QRadioButton(connection);
        option->setObjectName(QStringLiteral("OptionConnect(%1)").arg(i));
        option->setChecked(i == 0);
        connectionLayout->addWidget(option);
    }

    QGroupBox* rs232 = frame("FrameRS232", this);
    auto* rs232Layout = new QFormLayout(rs232);
    // Labels 3, 5 and 6 are rows of their own, spanning the row; only label 4 is paired with the
    // parity list.
    rs232Layout->addRow(label1(3, rs232));
    rs232Layout->addRow(label1(4, rs232), parity_);
    rs232Layout->addRow(label1(5, rs232));
    rs232Layout->addRow(label1(6, rs232));

    QGroupBox* modem = frame("FrameModem", this);
    auto* modemLayout = new QFormLayout(modem);
    modemLayout->addRow(label(QStringLiteral("Label4"), modem), modemMode_);
    modemLayout->addRow(label(QStringLiteral("Label5"), modem), dialMode_);
    // The modem frame's extra labels appear top to bottom in this order.
    for (int i : {11, 10, 7, 8}) modemLayout->addRow(label1(i, modem));

    auto* buttons = new QVBoxLayout;
    for (const char* name : {"cmdConnect", "cmdDisconnect", "cmdclose"}) buttons->addWidget(button(name, this));

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(link);
    layout->addWidget(connection);
    layout->addWidget(rs232);
    layout->addWidget(modem);
    layout->addLayout(buttons);
    layout->addStretch();
}

void loadConnectionCombos(ConnectionPanel& panel, const core::LangTable& lang) {
    // Clearing first lets a list be filled again without duplicate entries; each list's item index
    // follows the order of its text ids.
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
    // No frame goes to the PBX, and the result is true in every case.
    session.onLine = false;
    session.prompts.setPointer(Pointer::Default);
    return true;
}

}  // namespace wxa::link
