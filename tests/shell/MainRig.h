#pragma once

// The program started over a simulated PBX on the in-process line and the
// test clock: its main window after start-up, without a site and without
// the overview (which counts as an open window), ready to connect from the
// connection panel.

#include "LinkRig.h"
#include "ShellFixtures.h"
#include "online/ConnectionPanel.h"
#include "shell/OverviewWindow.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>

namespace wxa::test {

struct MainRig {
    // A PBX of the configuration holding image; with shippedTemplate the
    // program ships that template (a country's own) in place of the built one.
    explicit MainRig(const pbxsim::PbxConfig& config = pbxConfig(pbxsim::Model::Master, true),
                     pbxsim::PbxImage image = LinkRig::imageOf({0, 2, 4}, pbxsim::Model::Master),
                     const QString& shippedTemplate = {})
        : shipped(ship(env, shippedTemplate)),
          pbx(config, std::move(image), env.clock),
          line(pbx, env.clock),
          app(env.paths(), env.prompts, env.clock, &line),
          win(startedMainWindow(app)) {
        if (!win) return;
        if (QWidget* overview = win->overviewWindow()) overview->parentWidget()->close();
        env.prompts.shown.clear();
    }

    core::Session& s() { return app.session; }

    // Connects from the connection panel with the PBX's password, as a user
    // does; true when the program is on line.
    bool connect() {
        win->openConnectionPanel();
        win->connectionPanel()->passwordBox()->setText(QString::fromLatin1(Password));
        win->connectionPanel()->connectButton()->click();
        return s().onLine;
    }

    TestEnv env;
    const bool shipped;
    pbxsim::Simulator pbx;
    pbxsim::SimTransport line;
    shell::App app;
    std::unique_ptr<shell::MainWindow> win;  // null when start-up refused

private:
    static bool ship(TestEnv& env, const QString& shippedTemplate) {
        if (shippedTemplate.isEmpty()) return false;
        env.copyProgramFiles();
        const QString to = QDir(env.programDir.path()).filePath(files::Template);
        QFile::remove(to);
        return QFile::copy(shippedTemplate, to);
    }
};

}  // namespace wxa::test
