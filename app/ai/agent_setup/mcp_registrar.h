#pragma once
// Registers Quorvel's MCP server with the agent programs on this computer and reads
// back which of them run it.
#include "app/ai/agent_setup/agent_config.h"
#include "app/ai/agents/agent_run.h"

#include <qcoro/qcorotask.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace quorvel {

// A run ended with another exit code than 0: the error output, else the output, else "exit N".
QString commandFailureText(const AgentRunResult &result);

class McpRegistrar
{
public:
    using FindProgram = std::function<std::optional<QString>(const QString &name)>;
    using RunProgram = std::function<QCoro::Task<AgentRunResult>(QString program, QStringList arguments)>;

    // The product's: the agents' search folders and install places, runAgentProgram with
    // 300 s, no cancel, no input and a fresh empty folder.
    McpRegistrar();
    McpRegistrar(FindProgram findProgram, RunProgram runProgram, QString toolPath = ownToolPath(),
                 FileWriteCall writeCall = {});

    const QString &toolPath() const { return m_toolPath; }
    std::optional<QString> agentProgramFor(AgentKind kind) const;
    bool isAgentPresent(AgentKind kind) const;
    // The agents present, in kind order, each with its status.
    QCoro::Task<std::vector<AgentStatus>> listAgents() const;
    // Never fails for the attempt's problems: they become the status's note.
    QCoro::Task<AgentStatus> registerMcpServer(AgentKind kind) const;

private:
    QCoro::Task<void> registerByCommand(AgentKind kind, QString program) const;

    FindProgram m_findProgram;
    RunProgram m_runProgram;
    QString m_toolPath;
    FileWriteCall m_writeCall;
};

} // namespace quorvel
