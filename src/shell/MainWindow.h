#pragma once

#include "core/LangTable.h"

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <memory>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;

namespace wxa::link {
class ConnectionPanel;
}

namespace wxa::shell {

class App;
class Banner;
class MainWindowSite;
class SiteFiles;

// The MDI main window: parent of every programming form, with the menu bar,
// the connection panel, the status bar and the overview window.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(App& app, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The window's initialise event: databases, language, the start-up
    // refusals, the country defaults and the banner. Returns false when the
    // program must end at once (a refusal); nothing has been written then.
    bool initialise();
    // The window's load event: working copy, captions, language menu, the
    // Batch text and the overview window.
    void load();

    // The exit query: false keeps the program running; true when the program
    // ends (the working copy is gone and the PBX logged off).
    bool queryExitProgram();

    // Help > About.
    void showAbout();

    QMdiArea* mdiArea() const { return mdi_; }
    QString statusPanelText(int panel) const;
    Banner* banner() const;
    QAction* menuItem(const QString& name) const;
    QWidget* overview() const { return overview_; }
    bool exitAccepted() const { return exitAccepted_; }
    SiteFiles& siteFiles() const { return *siteFiles_; }

public slots:
    // File > New, Open, Save and Save As.
    void fileNew();
    void fileOpen();
    void fileSave();
    void fileSaveAs();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void applyLanguageMenu(const core::LanguageMenu& menu);
    void showOverview();

    App& app_;
    QMdiArea* mdi_;
    link::ConnectionPanel* connectionPanel_;
    std::array<QLabel*, 2> statusPanels_{};
    std::array<QAction*, 10> langItems_{};
    QPointer<Banner> banner_;
    QPointer<QWidget> overview_;
    bool exitAccepted_ = false;
    std::unique_ptr<MainWindowSite> siteWindow_;
    std::unique_ptr<SiteFiles> siteFiles_;
};

}  // namespace wxa::shell
