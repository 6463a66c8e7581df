#pragma once

#include "app/ai/agents/windows/windows_system.h"

namespace quorvel::windows {

// The Claude app's Store package folders under the local application data
// folder ("Claude_…" or "Anthropic…", any letter case), in listing order.
QStringList claudePackageFolders(const WindowsSystem &system, const QString &localAppData);
// The highest-versioned sub-folder whose name begins with a digit, or nothing.
std::optional<QString> newestVersionFolder(const WindowsSystem &system, const QString &folder);
// Where the desktop apps and installers keep an agent outside the search
// folders, in the order to try: claude inside the Claude app, codex inside
// the ChatGPT and Codex apps, cursor-agent in its own folder.
QStringList findAgentInstalls(const WindowsSystem &system, const QString &programName);

} // namespace quorvel::windows
