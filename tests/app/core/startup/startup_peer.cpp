// A second process for the start-up tests.
//   startup_peer hold                     holds "app.lock" and listens for "show your window";
//                                         prints "ready", then "show" for each request and
//                                         "pong" for each "ping" line on its input.
//   startup_peer hold-late                the same, but after taking the lock it prints
//                                         "locked" and listens only once a "listen" line comes.
//   startup_peer second <mode> <library>  runs the app library under a stand-in runner that
//                                         answers "launchMode" with <mode>; prints each call of
//                                         the app. Ends with code 4 once the start-up got past
//                                         the lock and the services; the app may end it earlier.
#include "platform/desktop/instance_lock.h"
#include "platform/desktop/show_window_signal.h"
#include "platform/engine/engine.h"
#include "platform/engine/method_channel.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

using namespace quorvel;

namespace {

void say(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

int hold(QApplication &app, bool late)
{
    if (!desktop::acquireInstanceLock())
        return 2;
    desktop::ShowWindowServer server;
    QObject::connect(&server, &desktop::ShowWindowServer::showWindowRequested, [] { say("show"); });
    const auto startListening = [&server] {
        if (!server.listen())
            return false;
        say("ready");
        return true;
    };
    if (late)
        say("locked");
    else if (!startListening())
        return 3;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&app, &input, &startListening] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false);
            app.quit();
            return;
        }
        const QByteArray lines(buffer, int(n));
        if (lines.contains("listen") && !startListening())
            app.exit(3);
        if (lines.contains("ping"))
            say("pong");
    });
    return app.exec();
}

int second(QApplication &app, const std::string &mode, const QString &library)
{
    engine::EngineProject project;
    project.appLibrary = library;
    engine::Engine engine(project);
    engine::MethodChannel runner(engine.messenger(), "quorvel/desktop");
    // The start-up's own state lives in the library, so the peer reads its progress from
    // the calls: "showStatusItem" or "quit" means it went past the lock and the services.
    runner.setMethodCallHandler([mode, &app](const engine::MethodCall &call, engine::MethodResult result) {
        say(("call " + call.method).c_str());
        if (call.method == "launchMode") {
            result.success(engine::EncodableValue(mode));
            return;
        }
        result.success();
        if (call.method == "showStatusItem" || call.method == "quit")
            QTimer::singleShot(0, &app, [&app] { app.exit(4); });
    });
    if (!engine.run()) {
        say(engine.errorString().toUtf8().constData());
        return 6;
    }
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string role = argc > 1 ? argv[1] : "";
    if (role == "hold" || role == "hold-late")
        return hold(app, role == "hold-late");
    if (role == "second" && argc > 3)
        return second(app, argv[2], QString::fromLocal8Bit(argv[3]));
    return 1;
}
