// A second program for the desktop tests: it takes the instance lock, serves or sends
// the show-window signal, in a process of its own, and reports on standard output.
#include "platform/desktop/desktop_error.h"
#include "platform/desktop/instance_lock.h"
#include "platform/desktop/show_window_signal.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTimer>
#include <QSocketNotifier>
#include <QTextStream>

#include <cstdio>
#include <unistd.h>

using namespace quorvel::desktop;

namespace {

void say(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Keeps running until standard input closes or gives a line.
int waitForStdin(QCoreApplication &app)
{
    QSocketNotifier notifier(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [&app] { app.quit(); });
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString command = args.value(0);

    if (command == QLatin1String("lock")) {
        try {
            say(acquireInstanceLock() ? "true" : "false");
        } catch (const DesktopError &error) {
            say("error " + QByteArray::number(error.code()) + " " + error.what());
            return 2;
        }
        if (args.contains(QLatin1String("spawn-child"))) {
            // A long-lived program started while the lock is held.
            qint64 pid = 0;
            QProcess::startDetached(QStringLiteral("sleep"), {QStringLiteral("60")}, {}, &pid);
            say("child " + QByteArray::number(pid));
        }
        if (args.contains(QLatin1String("hold")))
            return waitForStdin(app);
        return 0;
    }
    if (command == QLatin1String("serve")) {
        ShowWindowServer server;
        QObject::connect(&server, &ShowWindowServer::showWindowRequested, [] { say("shown"); });
        say(server.listen() ? "listening" : "busy");
        return waitForStdin(app);
    }
    if (command == QLatin1String("own")) {
        // As the app does: only the holder of the lock takes the socket.
        if (!acquireInstanceLock()) {
            say("false");
            return 0;
        }
        ShowWindowServer server;
        QObject::connect(&server, &ShowWindowServer::showWindowRequested, [] { say("shown"); });
        server.takeOver();
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (server.isListening()) {
                poll.stop();
                say("listening");
            }
        });
        poll.start(10);
        return waitForStdin(app);
    }
    if (command == QLatin1String("show")) {
        say(showWindowMessage() ? "sent" : "nothing");
        return 0;
    }
    say("unknown command");
    return 3;
}
