/*
 * Connects to the app, opens an MCP session and hands the socket to the relay, wiping the secret
 * as soon as the opening has been tried.
 */
#include "cli/mcp_command.h"

#include "cli/app_connection.h"
#include "cli/mcp_relay.h"
#include "cli/session_start.h"
#include "cli/stop_signals.h"

#include <unistd.h>

namespace quorvel::cli {

int runMcpCommand()
{
    const QString prefix = QStringLiteral("quorvel mcp");
    AppConnection connection;
    if (const int code = connectToApp(prefix, &connection))
        return code;

    const SessionStart start =
        startMcpSession(connection.socket, connection.secret, QStringLiteral(QUORVEL_TOOL_VERSION));
    ::explicit_bzero(connection.secret.data(), std::size_t(connection.secret.size()));
    if (!start.opened) {
        ::close(connection.socket);
        if (receivedStopSignal() != 0)
            return 128 + receivedStopSignal();
        for (const QString &line : start.problem)
            failLine(prefix, line);
        return 1;
    }
    // The relay never returns, so nothing follows it: it closes the socket and ends the process
    // with its own exit code.
    relayMcpSession(connection.socket, start.afterHello);
}

} // namespace quorvel::cli
