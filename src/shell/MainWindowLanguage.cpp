// The language menu: switching the interface language at run time.
#include "MainWindow.h"

#include "MainWindowSite.h"
#include "SiteFiles.h"
#include "SiteReinit.h"
#include "Startup.h"
#include "core/ErrorLog.h"
#include "core/Messages.h"
#include "i18n/Captions.h"
#include "i18n/HelpCaptions.h"
#include "online/ConnectionPanel.h"
#include "platform/Error.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace wxa::shell {

using core::Msg;

namespace {

constexpr int CloseOtherWindowsFirst = 2931;
constexpr int SelectLanguageTitle = 2938;
constexpr int SwitchQuestion = 2939;
const QString Registration = QStringLiteral("Registration");

// A menu item's text as a message names it: without the mark of its access
// key, a doubled mark being a plain "&".
QString withoutAccessKey(const QString& text) {
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && ++i == text.size()) break;
        plain += text.at(i);
    }
    return plain;
}

}  // namespace

// Windows other than the main window keep the texts they were loaded with,
// so the switch needs them all closed: the child windows and every window of
// its own (About, the guide, any dialog). The field-help window is simply
// unloaded; menus and tool tips are no windows.
bool MainWindow::windowsBesideMainOpen() const {
    for (const QMdiSubWindow* sub : loadedWindows()) {
        const QWidget* w = sub->widget();
        if (!w || w == help_ || w->isHidden() || sub->isHidden()) continue;
        return true;
    }
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        if (w == this || w == help_ || w->isHidden() || type == Qt::Popup || type == Qt::ToolTip) continue;
        return true;
    }
    return false;
}

void MainWindow::switchLanguage(int index) {
    core::Session& s = app_.session;
    // Choosing an item ticks it by itself; the tick stays with the language
    // in use whatever the switch comes to.
    struct TickLanguageInUse {
        MainWindow& w;
        const core::LangTable& lang;
        ~TickLanguageInUse() {
            for (int i = 0; i <= 9; ++i) w.languageItem(i)->setChecked(i == lang.currentLangId());
        }
    } tick{*this, s.lang};
    core::handled(s.log, QStringLiteral("frmMain - mnuLangName_Click"), [&] {
        if (index == s.lang.currentLangId() || index < 0 || index > 9) return;
        closeHelpWindow();
        if (windowsBesideMainOpen()) {
            s.prompts.message(
                Msg(s.lang).information().text(CloseOtherWindowsFirst).title(SelectLanguageTitle).build());
            return;
        }
        const Answer answer = s.prompts.message(Msg(s.lang)
                                                    .question()
                                                    .text(SwitchQuestion)
                                                    .plain(withoutAccessKey(languageItem(index)->text()) + QLatin1Char('?'))
                                                    .title(SelectLanguageTitle)
                                                    .build());
        if (answer != Answer::Yes) return;

        // The new texts are loaded beside the ones in use and replace them
        // only once they and everything built from them are complete.
        core::LangTable fresh;
        fresh.setCurrentLangId(index);
        fresh.loadResources(*s.metaDB, s.log);
        if (!fresh.isLoaded())
            throw Error(err::NoCurrentRecord,
                        QStringLiteral("No current record (the texts of language %1)").arg(fresh.currentLangId()));

        const core::LangTable previous = s.lang;
        AppReinitSteps steps(app_, *siteWindow_);
        const auto rebuild = [&] {
            s.valueLists.prepareListCollection(s.lang, s.log);
            steps.initialiseFlexButtons();
            steps.initialiseDILCollection();
        };
        s.lang = fresh;
        try {
            rebuild();
        } catch (const Error&) {
            s.lang = previous;
            try {
                rebuild();
            } catch (const Error&) {
                // The failure of the switch is the one reported.
            }
            throw;
        }

        // A language that could not be loaded has fallen back to the base
        // language: the tick and the next start follow what was loaded.
        const int loaded = s.lang.currentLangId();
        s.settings.save(Registration, QStringLiteral("Language"), QString::number(loaded));

        s.onLetter = s.text(2045).isEmpty() ? QChar() : s.text(2045).front();
        s.offLetter = s.text(2940).isEmpty() ? QChar() : s.text(2940).front();
        s.buttonWidth = loaded == 0 ? 750 : 1100;

        i18n::updateMainCaptions(this, s.lang);
        menuItem(QStringLiteral("mnuDECT"))->setText(s.text(s.site.country == 1 ? 2942 : 2941));
        online::loadConnectionCombos(*connectionPanel_, s.lang);
        updateSystemStatusPanel();
        statusPanels_[1]->setText(s.text(s.interactiveMode ? 2944 : 2943).toUpper());
        setWindowTitle(getMainCaption(s));
        if (connectionPanel_->isVisible()) connectionPanel_->restoreTranslatedLists();
        if (s.onLine) setStatusMenu(QStringLiteral("     [ ON LINE  ]"));
    });
}

}  // namespace wxa::shell
