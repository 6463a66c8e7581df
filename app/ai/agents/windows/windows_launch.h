#pragma once

#include "app/ai/agents/windows/windows_system.h"
#include "platform/desktop/launch/program_search.h"

namespace quorvel::windows {

// What Windows would start for a program path: a true program (".exe",
// ".com") as it is, a command file (".cmd", ".bat") or the cursor-agent
// PowerShell shim followed to the program it starts; anything else notProgram.
launch::LaunchResult resolveLaunch(const WindowsSystem &system, const QString &path);
// The first command line of the file that starts a program found on this
// computer with all its absolute-path arguments present; command files nest
// at most three levels below the first (depth 0).
launch::LaunchResult resolveCommandFile(const WindowsSystem &system, const QString &path, int depth = 0);
// cursor-agent's "cursor-agent.ps1" or "agent.ps1" as the node program
// beside it (or in its newest dated "versions" folder) with its script;
// nothing for any other script.
std::optional<launch::LaunchResult> resolveCursorAgentShim(const WindowsSystem &system, const QString &script,
                                                           const QString &invokedAs);

} // namespace quorvel::windows
