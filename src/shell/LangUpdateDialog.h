#pragma once

#include "LanguageImport.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

class QFrame;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace wxa::core {
class Session;
}

namespace wxa::shell {

// The Import Language window: lists the languages a language file offers,
// each with a check box, and imports the ticked ones into the user's
// metadata database. The texts in use change only at the next language
// switch or start; the language menu is rebuilt at once.
class LangUpdateDialog : public QDialog {
    Q_OBJECT
public:
    LangUpdateDialog(core::Session& session, QWidget* parent = nullptr);
    ~LangUpdateDialog() override;

    // Called after a successful import: the language menu follows the new
    // language rows.
    std::function<void()> languagesImported;
    // Handed on to the import (tests make it fail there).
    std::function<void()> beforeReplace;

    // The window's load: captions, the choice of the language file and its
    // list of languages; a file that is no language file is said so, and
    // another one asked for. False when the window closes again at once (the
    // file choice was cancelled, or the file offers nothing).
    bool load();

    QListWidget* languageList() const { return list_; }
    QPushButton* importButton() const { return import_; }
    QPushButton* cancelButton() const { return cancel_; }
    QFrame* progressFrame() const { return frame_; }
    QLabel* progressLabel() const { return label1_; }
    QProgressBar* progressBar() const { return progress_; }

private:
    std::optional<QString> chooseFile();
    void importClicked();

    core::Session& s_;
    QLabel* label2_;
    QListWidget* list_;
    QPushButton* import_;
    QPushButton* cancel_;
    QFrame* frame_;
    QProgressBar* progress_;
    QLabel* label1_;
    std::unique_ptr<LanguageFile> file_;
};

}  // namespace wxa::shell
