#pragma once
// Whether `quorvel` works in a terminal, and the lines the user copies: the one that
// puts it there and the MCP server's command for agents set up by hand.
#include "app/ai/agent_setup/agent_kinds.h"

#include <QString>
#include <QStringList>

namespace quorvel {

struct ConsoleToolState
{
    bool toolExists = false;
    QString pathCommand;
    bool onUserPath = false;
    QString toolPath;
    QString serverCommand;
    bool operator==(const ConsoleToolState &) const = default;
};

// Given the tool, the PATH and the agents' search folders, and the home folder.
ConsoleToolState consoleToolStateFor(const QString &toolPath, const QString &pathVariable,
                                     const QStringList &searchFolders, const QString &home);
// Of this process.
ConsoleToolState consoleToolState();

} // namespace quorvel
