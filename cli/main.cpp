// quorvel: the console tool of Quorvel. It reaches the running app only through the
// action server's socket. This build knows the one command "mcp".

#include "cli/mcp_command.h"
#include "cli/stop_signals.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    quorvel::cli::installStopSignals();
    if (argc == 2 && std::strcmp(argv[1], "mcp") == 0) {
        // Qt Core finds the support folder; no event loop runs.
        QCoreApplication application(argc, argv);
        return quorvel::cli::runMcpCommand();
    }
    if (argc < 2)
        std::fprintf(stderr, "quorvel: a command is needed; this build knows only \"quorvel mcp\".\n");
    else if (std::strcmp(argv[1], "mcp") == 0)
        std::fprintf(stderr, "quorvel: \"quorvel mcp\" takes no arguments.\n");
    else
        std::fprintf(stderr, "quorvel: \"%s\" is not a command of this build; it knows only \"quorvel mcp\".\n",
                     argv[1]);
    return 2;
}
