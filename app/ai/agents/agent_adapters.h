#pragma once

#include "app/core/util/enums.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quorvel {

// What the app knows of one agent program it can ask.
struct AgentAdapter
{
    EAiService service;
    QString programName;
    // What follows the program's name in the command that signs the user in.
    QStringList loginArguments;
};

// In the order the app looks for them: codex, claude, opencode, cursor-agent.
const std::vector<AgentAdapter> &agentAdapterList();
std::optional<AgentAdapter> agentAdapterFor(EAiService service);

} // namespace quorvel
