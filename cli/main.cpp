// quorvel: the console tool of Quorvel. It reaches the running app only through the
// action server's socket: "quorvel mcp" relays an MCP session, any other command line
// runs as a console command in the app.

#include "cli/console_command.h"
#include "cli/mcp_command.h"
#include "cli/stop_signals.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    quorvel::cli::installStopSignals();
    if (argc >= 2 && std::strcmp(argv[1], "mcp") == 0) {
        if (argc > 2) {
            std::fprintf(stderr, "quorvel: \"quorvel mcp\" takes no arguments.\n");
            return 2;
        }
        // Qt Core finds the support folder; no event loop runs.
        QCoreApplication application(argc, argv);
        return quorvel::cli::runMcpCommand();
    }
    // Words that are no UTF-8 reach the app with replacement characters.
    QStringList words;
    for (int index = 1; index < argc; ++index)
        words += QString::fromUtf8(argv[index]);
    QCoreApplication application(argc, argv);
    return quorvel::cli::runConsoleCommand(words);
}
