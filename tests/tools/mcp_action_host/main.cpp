// mcp_action_host: the app's real action server (channel file, secret, session start and
// MCP sessions) over the test tools of host_tools.h, in the support folder that
// QUORVEL_HOME names. Prints "ready PORT" once it takes connections; stops the server and
// exits 0 when its standard input ends.
#include "host_tools.h"

#include "app/ai/server/server_description.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <qcoro/qcorotask.h>

#include <cstdio>
#include <unistd.h>

using namespace quorvel;
using namespace quorvel::test;

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    HostState host;
    ActionServerOptions options;
    options.describe = [] { return describeServerOnThisThread(hostTools()); };
    options.console = std::make_shared<NoConsoleCommands>();
    options.mcp = hostOffer(host);
    ActionServer server(std::move(options));
    host.server = &server;

    QCoro::waitFor(server.start());
    if (!server.isCurrent()) {
        std::fprintf(stderr, "mcp_action_host: %s\n",
                     qPrintable(server.actionServerFailure().value_or(QStringLiteral("the server did not start"))));
        return 1;
    }
    const auto announce = [&server] {
        std::printf("ready %u\n", unsigned(server.port()));
        std::fflush(stdout);
    };
    if (server.isAccepting())
        announce();
    else
        QObject::connect(&server, &ActionServer::descriptionFinished, &application, announce);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &application, [&] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) > 0)
            return;
        input.setEnabled(false);
        QCoro::waitFor(server.stop());
        host.queue.stopAllTasks();
        application.quit();
    });
    return application.exec();
}
