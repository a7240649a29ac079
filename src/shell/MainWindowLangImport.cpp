// File > Import Language: the language import window and the language menu
// it leaves behind.
#include "MainWindow.h"

#include "LangUpdateDialog.h"
#include "Startup.h"
#include "core/ErrorLog.h"
#include "core/Session.h"

#include <QAction>

namespace wxa::shell {

QDialog* MainWindow::langUpdateDialog() const { return langUpdate_.data(); }

void MainWindow::importLanguage() {
    core::Session& s = app_.session;
    LangUpdateDialog dialog(s, this);
    langUpdate_ = &dialog;
    // The texts in use stay as they are until the next switch or start; the
    // menu offers exactly the imported languages at once.
    dialog.languagesImported = [this, &s] {
        core::handled(s.log, QStringLiteral("cmdImport_Click"), [&] {
            core::LanguageMenu languages;
            for (int i = 0; i < 10; ++i)
                languages[i] = {languageItem(i)->isVisible(), languageItem(i)->text(), languageItem(i)->isChecked()};
            s.lang.loadLanguages(*s.metaDB, s.log, languages);
            applyLanguageMenu(languages);
        });
    };
    if (dialog.load()) dialog.exec();
}

}  // namespace wxa::shell
