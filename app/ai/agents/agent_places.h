#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quorvel {

using EnvironmentValue = std::function<std::optional<QString>(const QString &name)>;

// Where the agent programs' installers put them, after the process's PATH (an
// app started from the desktop lacks the login shell's PATH).
QStringList agentInstallPlaces(const QString &home, const EnvironmentValue &environment);
// The PATH, the agents' places, then the system's folders: trimmed, no empties,
// each folder once by its canonical path.
QStringList agentSearchFolders(const QString &pathVariable, const QString &home, const EnvironmentValue &environment);
// The same for this process.
QStringList agentSearchFolders();

} // namespace quorvel
