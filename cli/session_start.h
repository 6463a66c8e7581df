#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace quorvel::cli {

// The app's answer to the secret line and the session message.
struct SessionStart
{
    bool opened = false; // the app said hello: the MCP session runs
    QByteArray afterHello; // bytes the app sent after the hello's line feed: MCP output
    QStringList problem; // when not opened: the lines for the error stream
};

// Sends the secret line and {"type":"session","version":2,"kind":"mcp","appVersion":…}
// in one write, then reads the app's first line: a hello of version 2 opens the
// session; an "error" gives its message and hint; anything else is a failure.
SessionStart startMcpSession(int socket, const QByteArray &secret, const QString &toolVersion);

} // namespace quorvel::cli
