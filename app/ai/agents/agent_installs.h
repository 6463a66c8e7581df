#pragma once

#include "app/ai/agents/agent_places.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

// Where an agent's own installer keeps the program outside the search
// folders, in the order to try; the first existing file is the one.
// claude keeps each version as a file in its data folder's "versions".
QStringList findAgentInstalls(const QString &programName, const QString &home, const EnvironmentValue &environment);
QStringList findAgentInstalls(const QString &programName);

// The program to run: the explicit path (blanks and one pair of double quotes
// removed) when it names a file, and then nothing else is tried; else by name
// in the agents' search folders; else the first of its installs that exists.
std::optional<QString> resolveAgentExecutable(const QString &programName, const QString &explicitPath = {});

} // namespace quorvel
