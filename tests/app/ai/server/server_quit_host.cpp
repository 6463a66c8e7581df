// A program around a real action server, held as the app holds it (to the process's end),
// that quits at one step of the server's start. Its home is QUORVEL_HOME.
//   server_quit_host <step> <quit>
// <step>: "describing"  the product's description; the quit comes in the turn of the start
//         "slow"        a description held 300 ms, so the quit lands inside it
//         "failing"     a description that fails after 300 ms
//         "accepting"   the quit comes once connections are taken
//         "serving"     the quit comes with a channel session open
// <quit>: "loop"        the event loop is told to exit, nothing stops the server
//         "stop"        the quit flow's way: the stop is awaited, then the loop exits
// Prints "quit while describing" or "quit while accepting", then "ended" once the loop
// is over; exits 0, or 2 for bad arguments and 3 when the step is not reached.
#include "app/ai/server/action_server.h"
#include "app/ai/server/channel_file.h"
#include "app/ai/server/server_description.h"
#include "tests/app/ai/server/server_peer.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <string>

using namespace quorvel;

namespace {

void say(const std::string &line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::function<QByteArray()> describeFor(const std::string &step)
{
    if (step == "slow")
        return [] {
            QThread::msleep(300);
            return describeServerOnThisThread();
        };
    if (step == "failing")
        return []() -> QByteArray {
            QThread::msleep(300);
            throw std::runtime_error("the description failed");
        };
    return [] { return describeServerOnThisThread(); };
}

QByteArray secretLine()
{
    QFile file(QDir(privateSupportFolder()).filePath(QString::fromLatin1(channelFileName)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const auto channel = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    if (!channel.is_object() || !channel.contains("secret"))
        return {};
    return QByteArray::fromStdString(channel["secret"].get<std::string>()) + '\n';
}

// What this process keeps on purpose until it ends: not a leak to the leak checker.
void keptToTheEnd(const void *object)
{
#if defined(__SANITIZE_ADDRESS__)
    __lsan_ignore_object(object);
#else
    Q_UNUSED(object);
#endif
}

QCoro::Task<void> run(ActionServer *server, std::string step, std::string quit)
{
    co_await server->start();
    if (step == "accepting" || step == "serving") {
        if (!test::spinUntil([server] { return server->isAccepting(); }, std::chrono::seconds(60)))
            QCoreApplication::exit(3);
    }
    if (step == "serving") {
        // Left open through the quit, as a client would be.
        auto *peer = new test::ServerPeer(server->port());
        keptToTheEnd(peer);
        peer->send(secretLine());
        peer->sendJson({{"type", "session"}, {"version", 2}, {"kind", "mcp"}, {"appVersion", "1.0.0"}});
        if (peer->nextLine().isEmpty() || server->openConnectionCount() != 1)
            QCoreApplication::exit(3);
    }
    say(server->isAccepting() ? "quit while accepting" : "quit while describing");
    if (quit == "stop")
        co_await server->stop();
    QCoreApplication::exit(0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const std::string step = argc > 1 ? argv[1] : "";
    const std::string quit = argc > 2 ? argv[2] : "";
    const bool known =
        step == "describing" || step == "slow" || step == "failing" || step == "accepting" || step == "serving";
    if (!known || (quit != "loop" && quit != "stop"))
        return 2;
    ActionServerOptions options = productActionServerOptions();
    options.describe = describeFor(step);
    // Never deleted, like the app's services, which live until the process ends.
    auto *server = new ActionServer(std::move(options));
    keptToTheEnd(server);
    QTimer::singleShot(0, &app, [server, step, quit] { run(server, step, quit); });
    const int code = app.exec();
    say("ended");
    return code;
}
