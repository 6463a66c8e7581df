// The Quorvel program: starts the app library in its window, keeps the tray icon,
// notices and the daily scan job, and runs the one event loop of the process.

#include "platform/engine/engine.h"
#include "runner/desktop_bridge.h"
#include "runner/font_config_warmup.h"
#include "runner/host_window.h"
#include "runner/launch_mode.h"
#include "runner/session_end_watcher.h"
#include "runner/window_placement.h"

#include <QApplication>
#include <QScreen>

using namespace quorvel;

int main(int argc, char **argv)
{
    runner::setProcessCommandLine(argc, argv);
    // Read beside the toolkit's start and the app library's load; the app's first screen
    // asks for fonts on the event loop's first turn.
    runner::FontConfigWarmup fontConfig;
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quorvel"));
    QApplication::setDesktopFileName(QStringLiteral("quorvel"));
    // The window hides into the tray; only destroying it ends the program.
    QApplication::setQuitOnLastWindowClosed(false);

    engine::EngineProject project = engine::EngineProject::fromBaseFolder(QStringLiteral("data"));
    project.entrypointArguments = runner::processArguments();

    const QScreen *screen = QGuiApplication::primaryScreen();
    const double scale = screen ? screen->devicePixelRatio() : 1.0;
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    const QRect workArea(QPoint(int(available.x() * scale), int(available.y() * scale)),
                         QSize(int(available.width() * scale), int(available.height() * scale)));
    const runner::WindowPlacement placement = runner::placeMainWindow(workArea, scale);

    runner::HostWindow window(project, runner::HostWindow::Options{});
    if (!window.create(QStringLiteral("Quorvel"), QPoint(placement.x, placement.y),
                       QSize(placement.width, placement.height)))
        return 1;
    window.setQuitOnClose(true);

    runner::SessionEndWatcher sessionEnd;
    QObject::connect(&sessionEnd, &runner::SessionEndWatcher::sessionEnding, &window, [&window] {
        if (auto *bridge = window.bridge())
            bridge->handleSessionEnd();
        else
            window.destroyWindow();
    });

    fontConfig.wait();
    return application.exec();
}
