#pragma once

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace quorvel::cli {

// The app's answer to the secret line and the session message.
struct SessionStart
{
    bool opened = false; // the app said hello: the session runs
    QByteArray afterHello; // bytes the app sent after the hello's line feed
    QStringList problem; // when not opened: the lines for the error stream
};

// Sends the secret line and {"type":"session","version":2,"kind":"mcp","appVersion":…}
// in one write, then reads the app's first line: a hello of version 2 opens the
// session; an "error" gives its message and hint; anything else is a failure.
SessionStart startMcpSession(int socket, const QByteArray &secret, const QString &toolVersion);

// The same for any session message: the secret line and the message in one write, then
// the app's first line.
SessionStart startSession(int socket, const QByteArray &secret, const nlohmann::ordered_json &session);

} // namespace quorvel::cli
