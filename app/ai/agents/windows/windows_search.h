#pragma once

#include "app/ai/agents/windows/windows_system.h"

namespace quorvel::windows {

// "%NAME%" references replaced by the user's registry value, else the
// machine's, else the process's variable; a value is expanded in turn down to
// the third level, a fourth-level value inserted as read. An unknown name stays.
QString expandEnvReferences(const WindowsSystem &system, const QString &text);
// The folders of the machine's PATH, then the user's, each expanded; parts
// that stay empty or keep a "%" are dropped.
QStringList registryPathFolders(const WindowsSystem &system);
// Where the Store keeps its apps' aliases; empty when LOCALAPPDATA is not set.
QString appAliasFolder(const WindowsSystem &system);
// The registry's folders, the process's PATH, then the agents' install
// folders: trimmed, no empties, each place once at its first spelling.
QStringList searchFolders(const WindowsSystem &system, bool includeAliasFolder = true);
std::optional<QString> firstExistingCandidate(const WindowsSystem &system, const QStringList &folders,
                                              const QString &name, const QStringList &extensions);
// ".exe" and ".com" in every folder first, then ".cmd" and ".bat".
std::optional<QString> findProgramOnPath(const WindowsSystem &system, const QString &name,
                                         bool includeAliasFolder = true, bool trueExecutablesOnly = false);

} // namespace quorvel::windows
