/*
 * Shows the site's model as three buttons and its versions, each with its ROM number, in a list,
 * and on OK hands a changed choice to the host's convert call. load applies captions and checks
 * the site's model, which fills the list through chooseModel; chooseModel and chooseVersion keep
 * the summary label and OK's state in step with the list. Key presses from the dialog and three
 * watched children pass through checkMaintKey, which in Interactive mode enlarges the dialog and
 * shows the access-code box; Enter there runs checkAccessCode.
 */
#include "SystemVersionDialog.h"

#include "blocks/RomVersions.h"
#include "core/ErrorLog.h"
#include "core/Messages.h"
#include "core/Session.h"
#include "i18n/Captions.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

namespace wxa::shell {

using core::Msg;

// Read from the "General" section of the session settings by checkAccessCode.
const char* const SystemVersionDialog::MaintenanceCodeKey = "MaintenanceAccessCode";

namespace {

// Serves as the object name, the key captions are applied under and the prefix of each handler
// label.
const QString DialogName = QStringLiteral("frmSysVersion");
const QString DefaultMaintenanceCode = QStringLiteral("quobelt");

// Layout in twips, 15 to a pixel.
constexpr int px(int twips) { return twips / 15; }
// Heights in twips of the dialog without and with the access-code box: 205 and 314 pixels.
constexpr int NormalHeight = 3075;
constexpr int PasswordHeight = 4710;

// The system code each model button stands for, by button index; okClicked hard-codes the same
// order.
constexpr int ModelSystems[] = {1, 2, 4};

// The version entries of a country: the displayed version number and the
// version code it stands for.
struct VersionEntry {
    const char* label;
    int version;
};
// Three entries per country, listed in this order, each version code kept as item data. Country 0
// offers codes 0, 3 and 4; every other country offers 1, 2 and 3.
std::array<VersionEntry, 3> versionEntries(int country) {
    if (country == 0) return {{{" 3   ( ", 0}, {" 5   ( ", 3}, {" 6   ( ", 4}}};
    if (country == 1 || country == 2) return {{{" 4   ( ", 1}, {" 5   ( ", 2}, {" 5   ( ", 3}}};
    return {{{" 3   ( ", 1}, {" 4   ( ", 2}, {" 4   ( ", 3}}};
}

}  // namespace

SystemVersionDialog::SystemVersionDialog(core::Session& session, Host host, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      s_(session),
      host_(std::move(host)),
      label1_(new QLabel(this)),
      frameModel_(new QGroupBox(this)),
      versionFrame_(new QGroupBox(this)),
      versions_(new QComboBox(versionFrame_)),
      ok_(new QPushButton(this)),
      cancel_(new QPushButton(this)),
      passwordFrame_(new QGroupBox(this)),
      password_(new QLineEdit(passwordFrame_)) {
    setObjectName(DialogName);
    setModal(true);
    setFixedSize(px(8100), px(NormalHeight));

    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->setGeometry(px(120), px(120), px(7815), px(615));
    QFont bold = label1_->font();
    bold.setBold(true);
    bold.setPointSizeF(9.75);
    label1_->setFont(bold);
    label1_->setStyleSheet(QStringLiteral("color: rgb(0, 0, 192)"));
    label1_->setWordWrap(true);

    frameModel_->setObjectName(QStringLiteral("frameModel"));
    frameModel_->setGeometry(px(60), px(960), px(6735), px(855));
    static constexpr int ModelLeft[] = {240, 2235, 4230};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(frameModel_);
        b->setObjectName(QStringLiteral("Option1(%1)").arg(i));
        b->setGeometry(px(ModelLeft[i]), px(360), px(1995), px(315));
        connect(b, &QRadioButton::clicked, this, [this, i] { chooseModel(i); });
        models_[size_t(i)] = b;
    }

    versionFrame_->setObjectName(QStringLiteral("Frame1"));
    versionFrame_->setGeometry(px(60), px(2040), px(6735), px(975));
    versions_->setObjectName(QStringLiteral("RZversion"));
    versions_->setEditable(false);
    versions_->setGeometry(px(1440), px(360), px(4395), px(315));
    // activated fires only on the user's pick, not on the setCurrentIndex call in chooseModel.
    connect(versions_, &QComboBox::activated, this, [this] { chooseVersion(); });

    ok_->setObjectName(QStringLiteral("cmdOK"));
    cancel_->setObjectName(QStringLiteral("cmdCancel"));
    for (QPushButton* b : {ok_, cancel_}) {
        b->setAutoDefault(false);  // Enter belongs to the access-code box
        b->setDefault(false);
    }
    connect(ok_, &QPushButton::clicked, this, &SystemVersionDialog::okClicked);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    passwordFrame_->setObjectName(QStringLiteral("FramePassword"));
    passwordFrame_->setGeometry(px(1800), px(3240), px(2595), px(975));
    passwordFrame_->hide();
    password_->setObjectName(QStringLiteral("txtPwd"));
    password_->setGeometry(px(360), px(360), px(2055), px(375));
    QFont big = password_->font();
    big.setBold(true);
    big.setPointSize(12);
    password_->setFont(big);
    password_->setEchoMode(QLineEdit::Password);
    password_->setMaxLength(10);
    connect(password_, &QLineEdit::returnPressed, this, &SystemVersionDialog::checkAccessCode);

    // Key presses on these children also reach checkMaintKey, so Ctrl+P works while one of them
    // has focus.
    for (QWidget* w : std::initializer_list<QWidget*>{ok_, cancel_, versions_}) w->installEventFilter(this);
}

void SystemVersionDialog::load() {
    core::handled(s_.log, DialogName + QStringLiteral(" - Form_Load"), [&] {
        i18n::applyCaptions(DialogName, this, s_.lang);
        // The model buttons keep their places unless a caption needs more room.
        int right = 0;
        // Buttons are placed left to right, each at least 8 pixels past the previous one's right
        // edge and as wide as its translated caption needs.
        for (QRadioButton* b : models_) {
            const int left = std::max(b->x(), right + px(120));
            b->setGeometry(left, b->y(), b->sizeHint().width(), b->height());
            right = b->geometry().right();
        }
        // With a button width of 1215 twips, px(6565) is 437, less the frame's x of 4 leaves 433
        // pixels; the frame grows to hold the buttons but never past that.
        const int room = px(8100 - s_.buttonWidth - 200 - 120) - frameModel_->x();  // left of the buttons
        frameModel_->resize(std::min(room, std::max(frameModel_->width(), right + px(120))), frameModel_->height());
        s_.formLoad.caption = s_.text(2552);
        setWindowTitle(s_.formLoad.caption);
        label1_->clear();
        // A site system other than 1, 2 and 4 checks no button, so the version list stays empty
        // and OK disabled.
        for (int i = 0; i < 3; ++i)
            if (ModelSystems[i] == s_.site.system) {
                models_[size_t(i)]->setChecked(true);
                chooseModel(i);
            }
        if (s_.interactiveMode) {
            frameModel_->setEnabled(false);
            versionFrame_->setEnabled(false);
        }
        // OK and Cancel sit one above the other near the right edge, 200 twips in, sized by the
        // session's button width.
        const int width = s_.buttonWidth;
        for (QPushButton* b : {ok_, cancel_}) b->setFixedSize(px(width), px(390));
        cancel_->move(px(8100 - width - 200), px(1605));
        ok_->move(px(8100 - width - 200), px(1155));
        ok_->setEnabled(versions_->currentIndex() >= 0);
    });
}

QString SystemVersionDialog::currentChoiceText() const { return label1_->text(); }

void SystemVersionDialog::chooseModel(int index) {
    core::handled(s_.log, DialogName + QStringLiteral(" - Option1_Click"), [&] {
        versions_->clear();
        const int country = s_.site.country;
        for (const VersionEntry& e : versionEntries(country))
            versions_->addItem(s_.text(2355) + QLatin1String(e.label) + blocks::getROMNumber(country, e.version, index + 1) +
                                   QStringLiteral(" ) "),
                               e.version);
        // Each change of model brings the choice back to the site's version.
        versions_->setCurrentIndex(versions_->findData(s_.site.version));
        // If the site's version is not among the entries, findData gives -1, the label ends in an
        // empty version and OK is disabled.
        label1_->setText(models_[size_t(index)]->text() + QStringLiteral(" - ") + versions_->currentText());
        ok_->setEnabled(versions_->currentIndex() >= 0);
    });
}

void SystemVersionDialog::chooseVersion() {
    for (QRadioButton* b : models_)
        if (b->isChecked()) {
            label1_->setText(b->text() + QStringLiteral(" - ") + versions_->currentText());
            break;
        }
    ok_->setEnabled(versions_->currentIndex() >= 0);
}

void SystemVersionDialog::okClicked() {
    core::handled(s_.log, DialogName + QStringLiteral(" - cmdOK_Click"), [&] {
        if (versions_->currentIndex() < 0) return;  // nothing chosen: OK is disabled then
        // Button 0 gives system 1 and button 2 system 4; button 1, or no button checked, gives 2.
        int system = 2;
        if (models_[0]->isChecked()) system = 1;
        else if (models_[2]->isChecked()) system = 4;
        const int version = versions_->currentData().toInt();
        // An unchanged choice just closes the dialog.
        if (system == s_.site.system && version == s_.site.version) {
            accept();
            return;
        }
        // Interactive mode refuses a change with a warning and leaves the dialog open.
        if (s_.interactiveMode) {
            s_.prompts.message(Msg(s_.lang).warning().text(2549).title(2548).build());
            return;
        }
        // With a child window open no conversion runs: the user is told and the dialog closes.
        if (host_.hasActiveChild && host_.hasActiveChild()) {
            s_.prompts.message(Msg(s_.lang).information().text(2550).title(2548).build());
            accept();
            return;
        }
        // An error of the conversion is shown by this handler, and the
        // dialog stays open.
        if (host_.convert && host_.convert(system, version))
            s_.prompts.message(Msg(s_.lang).information().text(2551).title(2548).build());
        // The dialog also closes when convert is unset or returns false, then without message
        // 2551.
        accept();
    });
}

bool SystemVersionDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) checkMaintKey(static_cast<QKeyEvent*>(event));
    return QDialog::eventFilter(watched, event);
}

void SystemVersionDialog::keyPressEvent(QKeyEvent* event) {
    checkMaintKey(event);
    QDialog::keyPressEvent(event);
}

// Ctrl+P (Shift or Alt may be held too) in Interactive mode opens the
// access-code box below the dialog's normal height.
void SystemVersionDialog::checkMaintKey(QKeyEvent* event) {
    // Only the Control bit is tested, so extra modifiers still match; outside Interactive mode the
    // key does nothing here.
    if (!s_.interactiveMode || event->key() != Qt::Key_P || !(event->modifiers() & Qt::ControlModifier)) return;
    setFixedSize(px(8100), px(PasswordHeight));
    passwordFrame_->show();
    password_->setFocus();
}

// The code is compared exactly, letter case and blanks included.
void SystemVersionDialog::checkAccessCode() {
    const QString code =
        s_.settings.get(QStringLiteral("General"), QLatin1String(MaintenanceCodeKey), DefaultMaintenanceCode);
    // On a match the box hides but the dialog keeps its enlarged height.
    if (password_->text() == code) {
        if (host_.showMaintenanceMenu) host_.showMaintenanceMenu();
        passwordFrame_->hide();
        return;
    }
    // A wrong code leaves the box open, with its text, for another try.
    s_.prompts.message(Msg(s_.lang).warning().text(2553).title(439).build());
}

}  // namespace wxa::shell
