#pragma once
// What the settings page asks of agent setup, as the service container hands it out.
#include "app/ai/agent_setup/console_tool_state.h"
#include "app/ai/agent_setup/mcp_registrar.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <vector>

namespace quorvel {

struct ListAgentsUseCase
{
    const McpRegistrar &registrar;
    QCoro::Task<std::vector<AgentStatus>> operator()() const { return registrar.listAgents(); }
};

struct RegisterMcpServerUseCase
{
    const McpRegistrar &registrar;
    QCoro::Task<AgentStatus> operator()(AgentKind kind) const { return registrar.registerMcpServer(kind); }
};

struct ConsoleToolStateUseCase
{
    ConsoleToolState operator()() const { return consoleToolState(); }
};

// The three together, as the settings page's agents section takes them.
struct AgentSetupUseCases
{
    std::function<QCoro::Task<std::vector<AgentStatus>>()> listAgents;
    std::function<QCoro::Task<AgentStatus>(AgentKind)> registerMcpServer;
    std::function<ConsoleToolState()> consoleToolState;
};

} // namespace quorvel
