/*
 * Gets a loopback connection to the app, starting the app when nothing answers. connectToApp reads
 * the channel file once: a refused or garbled file ends the attempt, while a missing file or a
 * refused connection leads on to startAppAndConnect. That function polls the same file until a
 * socket opens, the child fails, time runs out or a stop signal arrives. The socket and secret end
 * up in the caller's AppConnection.
 */
#include "cli/app_connection.h"

#include "cli/app_start.h"
#include "cli/channel_file.h"
#include "cli/socket_io.h"
#include "cli/stop_signals.h"

#include <QElapsedTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvel::cli {

AppConnection::~AppConnection()
{
    ::explicit_bzero(secret.data(), std::size_t(secret.size()));
}

int failLine(const QString &prefix, const QString &line)
{
    std::fprintf(stderr, "%s: %s\n", prefix.toLocal8Bit().constData(), line.toLocal8Bit().constData());
    return 1;
}

namespace {

// The timeout message spells out 30 seconds, so change the two together.
constexpr qint64 appStartTimeoutMs = 30000;
constexpr int appStartPollMs = 100;

// Starts the app and waits until a channel file admits a connection.
int startAppAndConnect(const QString &prefix, const QString &path, AppConnection *connection)
{
    QString problem;
    const pid_t child = startAppInBackground(appProgram(), &problem);
    if (child < 0)
        return failLine(prefix, problem);
    // Turns false once the child is reaped, so waitpid is not asked about it again. Polling goes
    // on, because the first instance may still open its channel.
    bool childRunning = true;
    QString lastProblem;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (childRunning) {
            int status = 0;
            // With WNOHANG the call gives 0 while the child runs, so it does not hold up the
            // polling.
            if (::waitpid(child, &status, WNOHANG) == child) {
                childRunning = false;
                // A second instance hands over to the first and ends well; any other end is a failure.
                if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                    return failLine(prefix,
                                    QStringLiteral("Quorvel stopped before it opened its channel (%1).")
                                        .arg(WIFEXITED(status) ? QStringLiteral("exit code %1").arg(WEXITSTATUS(status))
                                                               : QStringLiteral("signal %1").arg(WTERMSIG(status))));
            }
        }
        const ChannelFile file = readChannelFile(path);
        if (file.state == ChannelFile::State::Refused)
            return failLine(prefix, file.problem);
        // Garbage does not end the wait, since a later read may find a good file; its reason is
        // kept for the timeout message.
        if (file.state == ChannelFile::State::Garbage)
            lastProblem = file.problem;
        if (file.state == ChannelFile::State::Usable) {
            const int socket = connectToLoopback(file.port);
            if (socket >= 0) {
                connection->socket = socket;
                // The two byte arrays share storage until ChannelFile's destructor calls the
                // non-const data(), which detaches. Its wipe therefore leaves this secret whole.
                connection->secret = file.secret;
                return 0;
            }
        }
        if (waited.elapsed() >= appStartTimeoutMs)
            return failLine(prefix,
                            QStringLiteral("Quorvel did not open its channel within 30 seconds.") +
                                (lastProblem.isEmpty() ? QString() : QStringLiteral(" ") + lastProblem));
        // With no descriptor to watch, this is the pause between polls. A stop signal ends it with
        // the shell's usual code, such as 130 for SIGINT (2).
        if (waitReadable(-1, appStartPollMs) == WaitResult::Stopped)
            return 128 + receivedStopSignal();
    }
}

} // namespace

// `connection->socket` must come in as -1: a missing file leaves it untouched, and the last check
// reads it to decide whether to start the app.
int connectToApp(const QString &prefix, AppConnection *connection)
{
    const QString path = channelFilePath();
    {
        const ChannelFile file = readChannelFile(path);
        if (file.state == ChannelFile::State::Refused || file.state == ChannelFile::State::Garbage)
            return failLine(prefix, file.problem);
        if (file.state == ChannelFile::State::Usable) {
            connection->socket = connectToLoopback(file.port);
            // A refused connection means a stale file, so it falls through to starting the app;
            // another error is reported. Nothing may come between the connect and this test that
            // could change errno.
            if (connection->socket < 0 && errno != ECONNREFUSED)
                return failLine(prefix,
                                QStringLiteral("Cannot connect to Quorvel on 127.0.0.1:%1: %2")
                                    .arg(file.port)
                                    .arg(QString::fromLocal8Bit(std::strerror(errno))));
            connection->secret = file.secret;
        }
    }
    // No file, or a file left by a run that ended: nothing listens.
    if (connection->socket < 0)
        return startAppAndConnect(prefix, path, connection);
    return 0;
}

} // namespace quorvel::cli
