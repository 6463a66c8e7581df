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
    // What the user pastes into the terminal: the steps of linkStep and profileStep that
    // are still to do, joined by "&&"; empty when nothing is.
    QString pathCommand;
    // A folder of the PATH holds the tool (the tool's own folder, or a link to it).
    bool onUserPath = false;
    QString toolPath;
    QString serverCommand;
    // ~/.local/bin/quorvel leads to the tool.
    bool linked = false;
    // ~/.local/bin is one of the PATH's folders.
    bool linkFolderOnPath = false;
    // The shell's profile the PATH line is added to, as the note names it ("~/.bashrc").
    QString profile;
    bool operator==(const ConsoleToolState &) const = default;
};

// The line that links the tool into ~/.local/bin.
QString consoleLinkStep(const QString &toolPath);
// The line that adds ~/.local/bin to the PATH in the profile of the shell (a path such as
// "/bin/bash"; fish has a line of its own, an unknown shell takes ~/.profile).
QString consolePathStep(const QString &shell);
// The profile that line writes to, as "~/…".
QString consoleProfileOf(const QString &shell);

// Given the tool, the PATH a terminal gets, the home folder and the user's shell.
ConsoleToolState consoleToolStateFor(const QString &toolPath, const QString &pathVariable, const QString &home,
                                     const QString &shell);
// The PATH a new terminal of the shell gets: what an interactive run of it prints, or
// the fallback when the shell does not answer within a few seconds.
QString terminalPathVariable(const QString &shell, const QString &fallback);
// Of this user and process.
ConsoleToolState consoleToolState();

} // namespace quorvel
