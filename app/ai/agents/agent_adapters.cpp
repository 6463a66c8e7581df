/*
 * Holds the table that ties each agent service to its program name and sign-in arguments, and
 * looks services up in it. The table is built on the first call; a service without a row gives
 * nullopt, which callers must handle.
 */
#include "app/ai/agents/agent_adapters.h"

namespace quorvel {

const std::vector<AgentAdapter> &agentAdapterList()
{
    static const std::vector<AgentAdapter> adapters = {
        {EAiService::codex, QStringLiteral("codex"), {QStringLiteral("login")}},
        {EAiService::claudeCode, QStringLiteral("claude"), {}},
        {EAiService::openCode, QStringLiteral("opencode"), {QStringLiteral("auth"), QStringLiteral("login")}},
        {EAiService::cursor, QStringLiteral("cursor-agent"), {QStringLiteral("login")}},
    };
    return adapters;
}

std::optional<AgentAdapter> agentAdapterFor(EAiService service)
{
    for (const AgentAdapter &adapter : agentAdapterList())
        if (adapter.service == service)
            return adapter;
    return std::nullopt;
}

} // namespace quorvel
