#pragma once

#include <QByteArray>
#include <QString>

namespace quorvel::cli {

// A connection to the running app's action server, before the secret line.
struct AppConnection
{
    int socket = -1;
    QByteArray secret;
    ~AppConnection();
};

// Finds the running app by its channel file and connects, starting the app in the
// background when nothing listens. Gives 0, or the exit code after a line on the error
// stream that begins with `prefix`.
int connectToApp(const QString &prefix, AppConnection *connection);

// "<prefix>: <line>" on the error stream; gives 1.
int failLine(const QString &prefix, const QString &line);

} // namespace quorvel::cli
