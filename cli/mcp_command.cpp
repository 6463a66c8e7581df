#include "cli/mcp_command.h"

#include "cli/app_start.h"
#include "cli/channel_file.h"
#include "cli/mcp_relay.h"
#include "cli/session_start.h"
#include "cli/socket_io.h"
#include "cli/stop_signals.h"

#include <QElapsedTimer>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvel::cli {

namespace {

constexpr qint64 appStartTimeoutMs = 30000;
constexpr int appStartPollMs = 100;

int fail(const QString &line)
{
    std::fprintf(stderr, "quorvel mcp: %s\n", line.toLocal8Bit().constData());
    return 1;
}

// What the first look at the channel gave.
struct Connection
{
    int socket = -1;
    QByteArray secret;
};

// Starts the app and waits until a channel file admits a connection.
int startAppAndConnect(const QString &path, Connection *connection)
{
    QString problem;
    const pid_t child = startAppInBackground(appProgram(), &problem);
    if (child < 0)
        return fail(problem);
    bool childRunning = true;
    QString lastProblem;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (childRunning) {
            int status = 0;
            if (::waitpid(child, &status, WNOHANG) == child) {
                childRunning = false;
                // A second instance hands over to the first and ends well; any other end is a failure.
                if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                    return fail(QStringLiteral("Quorvel stopped before it opened its channel (%1).")
                                    .arg(WIFEXITED(status) ? QStringLiteral("exit code %1").arg(WEXITSTATUS(status))
                                                           : QStringLiteral("signal %1").arg(WTERMSIG(status))));
            }
        }
        const ChannelFile file = readChannelFile(path);
        if (file.state == ChannelFile::State::Refused)
            return fail(file.problem);
        if (file.state == ChannelFile::State::Garbage)
            lastProblem = file.problem;
        if (file.state == ChannelFile::State::Usable) {
            const int socket = connectToLoopback(file.port);
            if (socket >= 0) {
                connection->socket = socket;
                connection->secret = file.secret;
                return 0;
            }
        }
        if (waited.elapsed() >= appStartTimeoutMs)
            return fail(QStringLiteral("Quorvel did not open its channel within 30 seconds.") +
                        (lastProblem.isEmpty() ? QString() : QStringLiteral(" ") + lastProblem));
        if (waitReadable(-1, appStartPollMs) == WaitResult::Stopped)
            return 128 + receivedStopSignal();
    }
}

} // namespace

int runMcpCommand()
{
    const QString path = channelFilePath();
    Connection connection;
    {
        const ChannelFile file = readChannelFile(path);
        if (file.state == ChannelFile::State::Refused || file.state == ChannelFile::State::Garbage)
            return fail(file.problem);
        if (file.state == ChannelFile::State::Usable) {
            connection.socket = connectToLoopback(file.port);
            if (connection.socket < 0 && errno != ECONNREFUSED)
                return fail(QStringLiteral("Cannot connect to Quorvel on 127.0.0.1:%1: %2")
                                .arg(file.port)
                                .arg(QString::fromLocal8Bit(std::strerror(errno))));
            connection.secret = file.secret;
        }
    }
    // No file, or a file left by a run that ended: nothing listens.
    if (connection.socket < 0) {
        if (const int code = startAppAndConnect(path, &connection))
            return code;
    }

    const SessionStart start =
        startMcpSession(connection.socket, connection.secret, QStringLiteral(QUORVEL_TOOL_VERSION));
    ::explicit_bzero(connection.secret.data(), std::size_t(connection.secret.size()));
    if (!start.opened) {
        ::close(connection.socket);
        if (receivedStopSignal() != 0)
            return 128 + receivedStopSignal();
        for (const QString &line : start.problem)
            fail(line);
        return 1;
    }
    relayMcpSession(connection.socket, start.afterHello);
}

} // namespace quorvel::cli
