/*
 * Imports languages from a language file chosen by the user. load() asks for a file until one can
 * be read as a LanguageFile or the user cancels. It warns about languages the file refuses and
 * lists the ones it offers as unchecked items that carry their id. load() returns false when there
 * is nothing to list. importClicked() gathers the ticked items and runs LanguageImport with a
 * progress frame. It then reports kept value lists and languages beyond the menu and calls
 * languagesImported. file_ is held from load() until the end of an import.
 */
#include "LangUpdateDialog.h"

#include "core/ErrorLog.h"
#include "core/Messages.h"
#include "core/Session.h"
#include "i18n/Captions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

namespace wxa::shell {

using core::Msg;

namespace {

// The object name of the dialog, the key its captions are looked up by, and the prefix of the name
// given to the log.
const QString DialogName = QStringLiteral("frmLangUpdate");
// The file the open dialog proposes in the program folder.
const QString LanguageFileName = QStringLiteral("WXALang.Dat");

namespace texts {
// Ids of texts in the session's language table.
constexpr int OpenFileTitle = 2401;
constexpr int ImportTitle = 2402;
constexpr int FileMissing = 2403;
constexpr int LanguageImportTitle = 2446;
constexpr int NothingTicked = 2447;
constexpr int TickThenImport = 2448;
constexpr int Importing = 2449;
constexpr int Imported = 2450;
constexpr int WindowCaption = 2451;
constexpr int NothingOffered = 2452;
constexpr int ValueListsKept = 3840;
constexpr int NotImportable = 3841;
constexpr int NoLanguageNumber = 3842;
constexpr int NoMetadataRow = 3843;
constexpr int NumberRepeated = 3844;
constexpr int NotInLanguageMenu = 3845;
constexpr int NoTextColumn = 3846;
constexpr int NoName = 3847;
constexpr int NotALanguageFile = 3945;
constexpr int ChooseLanguageFile = 3946;
}  // namespace texts

// Layout in twips, 15 to a pixel.
constexpr int px(int twips) { return twips / 15; }

// Size is set on a copy of the label's font; the colour comes from a style sheet.
void darkBlue(QLabel* label, qreal pointSize) {
    QFont f = label->font();
    f.setPointSizeF(pointSize);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: rgb(0, 0, 128)"));
    // Texts of an imported language are shown as they are, never as markup.
    label->setTextFormat(Qt::PlainText);
}

// Another kind of file is the user's choice, not a fault of the program:
// it is said plainly.
Message notALanguageFile(core::Session& s, const QString& path) {
    // A warning: the first text, the path with native separators, a line break, then the hint to
    // choose another file.
    return Msg(s.lang)
        .warning()
        .text(texts::NotALanguageFile)
        .plain(QDir::toNativeSeparators(path))
        .cr()
        .text(texts::ChooseLanguageFile)
        .title(texts::ImportTitle)
        .build();
}

// The languages of the file that cannot be imported, each with why.
void appendRefused(Msg& m, const std::vector<RefusedLanguage>& refused) {
    using Why = RefusedLanguage::Why;
    // Each refused language adds a line: name " French " with number 12 gives "    French (12): "
    // followed by the reason; a blank name gives "    (12): ".
    m.text(texts::NotImportable);
    for (const RefusedLanguage& l : refused) {
        const QString name = l.name.trimmed();
        m.cr().plain(name.isEmpty() ? QStringLiteral("    (%1): ").arg(l.number)
                                    : QStringLiteral("    %1 (%2): ").arg(name, l.number));
        switch (l.why) {
        case Why::NoLanguageNumber: m.text(texts::NoLanguageNumber); break;
        case Why::NoMetadataRow: m.text(texts::NoMetadataRow); break;
        case Why::NumberRepeated: m.text(texts::NumberRepeated); break;
        // The missing column's name follows the reason, ended by a full stop.
        case Why::NoTextColumn: m.text(texts::NoTextColumn).plain(l.column + QLatin1Char('.')); break;
        case Why::NoName: m.text(texts::NoName); break;
        }
    }
}

}  // namespace

LangUpdateDialog::LangUpdateDialog(core::Session& session, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint),
      s_(session),
      label2_(new QLabel(this)),
      list_(new QListWidget(this)),
      import_(new QPushButton(this)),
      cancel_(new QPushButton(this)),
      frame_(new QFrame(this)),
      progress_(new QProgressBar(frame_)),
      label1_(new QLabel(frame_)) {
    setObjectName(DialogName);
    setModal(true);
    // 356 by 299 pixels, fixed.
    setFixedSize(px(5340), px(4485));

    label2_->setObjectName(QStringLiteral("Label2"));
    label2_->setGeometry(px(600), px(300), px(2535), px(255));
    darkBlue(label2_, 9.75);

    list_->setObjectName(QStringLiteral("List1"));
    list_->setGeometry(px(600), px(600), px(2535), px(2310));

    import_->setObjectName(QStringLiteral("cmdImport"));
    import_->setGeometry(px(4080), px(480), px(1035), px(375));
    cancel_->setObjectName(QStringLiteral("cmdCancel"));
    cancel_->setGeometry(px(4080), px(900), px(1035), px(375));
    connect(import_, &QPushButton::clicked, this, &LangUpdateDialog::importClicked);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    frame_->setObjectName(QStringLiteral("Frame1"));
    frame_->setFrameShape(QFrame::Box);
    frame_->setFrameShadow(QFrame::Sunken);
    frame_->setGeometry(px(60), px(3060), px(5115), px(1275));
    // Hidden until an import starts.
    frame_->hide();
    progress_->setObjectName(QStringLiteral("ProgressBar1"));
    progress_->setGeometry(px(120), px(420), px(4875), px(195));
    progress_->setTextVisible(false);
    label1_->setObjectName(QStringLiteral("Label1"));
    // Below the bar down to the frame's edge: room for a long language name
    // on a second line.
    label1_->setGeometry(px(120), px(660), px(4815), px(585));
    label1_->setAlignment(Qt::AlignCenter);
    label1_->setWordWrap(true);
    darkBlue(label1_, 12);
}

LangUpdateDialog::~LangUpdateDialog() = default;

// Returns nullopt when the user cancels. A path that is not an existing regular file, a folder
// included, gets the FileMissing warning, and the dialog opens again.
std::optional<QString> LangUpdateDialog::chooseFile() {
    FileDialog d;
    d.title = s_.text(texts::OpenFileTitle);
    d.directory = s_.paths.programDir;
    d.fileName = LanguageFileName;
    d.filter = QStringLiteral("WXALang.Dat File (WXALang.Dat)");
    d.anyName = true;  // a missing file gets the program's own message
    for (;;) {
        std::optional<QString> path = s_.prompts.file(d);
        if (!path || QFileInfo(*path).isFile()) return path;
        s_.prompts.message(Msg(s_.lang).warning().text(texts::FileMissing).title(texts::ImportTitle).build());
    }
}

// True only when at least one language is listed; every false return has released file_.
bool LangUpdateDialog::load() {
    FileLanguages languages;
    // Set only once a file has been read, so a cancel, where the lambda returns early, is told
    // apart from a chosen file.
    bool chosen = false;
    const bool ok = core::handled(s_.log, DialogName + QStringLiteral(" - Form_Load"), [&] {
        s_.formLoad.caption = s_.text(texts::WindowCaption);
        setWindowTitle(s_.formLoad.caption);
        i18n::applyCaptions(DialogName, this, s_.lang);

        for (;;) {
            const std::optional<QString> path = chooseFile();
            if (!path) return;
            try {
                // A file that LanguageFile cannot take throws Error; the catch below explains it
                // and the loop asks again.
                file_ = std::make_unique<LanguageFile>(*path);
                break;
            } catch (const Error&) {
                // Said as it is, and another file is chosen.
                if (QFile file(*path); !file.open(QIODevice::ReadOnly))
                    s_.prompts.message(Msg(s_.lang)
                                           .warning()
                                           .plain(QDir::toNativeSeparators(*path))
                                           .text(3707)
                                           .title(texts::ImportTitle)
                                           .build());
                else
                    s_.prompts.message(notALanguageFile(s_, *path));
            }
        }
        chosen = true;
        // The file's languages are judged against the session's metadata database.
        languages = file_->languages(*s_.metaDB);
    });
    // A file that cannot be read leaves nothing to choose from: the error
    // has been shown, and the window closes.
    if (!ok || !chosen) {
        file_.reset();
        return false;
    }
    // What the file marks valid is listed or, when it cannot be imported,
    // named with the reason.
    const std::vector<OfferedLanguage>& offered = languages.offered;
    // Nothing offered and nothing refused gives NothingOffered alone. Nothing offered with
    // refusals gives NothingOffered, a line break, then the list. Some offered with refusals gives
    // only the list, and the dialog still opens.
    if (offered.empty() || !languages.refused.empty()) {
        Msg m(s_.lang);
        m.warning().title(texts::ImportTitle);
        if (offered.empty()) m.text(texts::NothingOffered);
        if (offered.empty() && !languages.refused.empty()) m.cr();
        if (!languages.refused.empty()) appendRefused(m, languages.refused);
        s_.prompts.message(m.build());
    }
    if (offered.empty()) {
        file_.reset();
        return false;
    }
    // Cleared so that a second load() does not list languages twice.
    list_->clear();
    for (const OfferedLanguage& l : offered) {
        auto* item = new QListWidgetItem(l.name, list_);
        // The language id rides in UserRole and is read back by importClicked().
        item->setData(Qt::UserRole, l.id);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    return true;
}

void LangUpdateDialog::importClicked() {
    std::vector<OfferedLanguage> ticked;
    for (int i = 0; i < list_->count(); ++i) {
        const QListWidgetItem* item = list_->item(i);
        // Rebuilt from the list items, in list order, rather than from the offered languages.
        if (item->checkState() == Qt::Checked) ticked.push_back({item->data(Qt::UserRole).toInt(), item->text()});
    }
    // Nothing ticked keeps the dialog open and the file held, so the user can tick and try again.
    if (ticked.empty()) {
        s_.prompts.message(Msg(s_.lang)
                               .information()
                               .text(texts::NothingTicked)
                               .cr()
                               .text(texts::TickThenImport)
                               .title(texts::LanguageImportTitle)
                               .build());
        return;
    }

    // processEvents() in the progress handler lets clicks through, and a disabled dialog keeps
    // Import and Cancel from being pressed during the run.
    setEnabled(false);
    frame_->show();
    std::vector<KeptValueLists> kept;
    const bool ok = [&] {
        // Scoped to this lambda, so it ends before the reports below are shown.
        const BusyPointer busy(s_.prompts);
        LanguageImport import(s_);
        import.beforeReplace = beforeReplace;
        import.languageStarted = [this](const OfferedLanguage& l) {
            label1_->setText(s_.text(texts::Importing) + l.name);
            // Drawn now: the import holds the GUI thread, and the event loop would paint the label
            // only after it.
            repaint();
        };
        import.progress = [this](int done, int total) {
            progress_->setMaximum(total);
            progress_->setValue(done);
            // Lets the bar and the label repaint between steps.
            QCoreApplication::processEvents();
        };
        bool refused = false;
        const bool done = core::handled(s_.log, QStringLiteral("cmdImport_Click"), [&] {
            try {
                // For each language, the value lists that were kept; reported below when not
                // empty.
                kept = import.run(*file_, ticked);
            } catch (const NotALanguageFile& e) {
                // A file that lacks what a language needs is found out only
                // here: it is refused as plainly as at its choice.
                s_.log.logError(e, QStringLiteral("cmdImport_Click"), false);
                s_.prompts.message(notALanguageFile(s_, e.path()));
                refused = true;
            }
        });
        // Either a failure caught by handled or a refused file skips both reports and
        // languagesImported, but the dialog still closes below.
        return done && !refused;
    }();

    if (ok) {
        if (!kept.empty()) {
            Msg report(s_.lang);
            report.warning().text(texts::ValueListsKept).title(texts::LanguageImportTitle);
            for (const KeptValueLists& k : kept) {
                report.cr().plain(k.language.name + QLatin1Char(':'));
                for (const QString& list : k.names) report.cr().plain(QStringLiteral("    ") + list);
            }
            s_.prompts.message(report.build());
        }
        // A language numbered above the menu's is offered but not in the menu.
        Msg done(s_.lang);
        done.information().text(texts::Imported).title(texts::LanguageImportTitle);
        QStringList beyondMenu;
        for (const OfferedLanguage& l : ticked)
            if (l.id > LastMenuLanguage) beyondMenu << l.name;
        if (!beyondMenu.isEmpty()) {
            done.cr().text(texts::NotInLanguageMenu);
            for (const QString& name : beyondMenu) done.cr().plain(QStringLiteral("    ") + name);
        }
        s_.prompts.message(done.build());
        // Optional: nothing is called when no handler is set.
        if (languagesImported) languagesImported();
    }
    // Whether the import worked or not, the dialog is re-enabled, the frame hidden, the file
    // released and the dialog accepted.
    setEnabled(true);
    frame_->hide();
    file_.reset();
    accept();
}

}  // namespace wxa::shell
