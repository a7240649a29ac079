/*
 * Starts the program: builds the Qt application, widget prompts, system clock and an App with
 * paths from the executable's folder, then the main window; if initialise refuses, main returns 0
 * before loading.
 */
#include "Banner.h"
#include "MainWindow.h"
#include "Startup.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/WidgetPrompts.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("wxa"));

    wxa::WidgetPrompts prompts;
    wxa::SystemClock clock;
    wxa::shell::App app(wxa::Paths::fromEnvironment(QApplication::applicationDirPath()), prompts, clock);

    wxa::shell::MainWindow window(app);
    prompts.setParent(&window);
    if (!window.initialise()) return 0;  // refused: ends at once, nothing saved
    window.load();
    window.showMaximized();
    return application.exec();
}
