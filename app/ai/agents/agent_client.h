#pragma once

#include "app/ai/agents/agent_adapters.h"
#include "app/ai/clients/ai_request.h"
#include "app/core/settings/app_settings.h"

namespace quorvel {

// The program's full path (resolveAgentExecutable); AiError notInstalled
// naming the connection's path, or the connection when it has none.
QString locateAgentExecutable(const QString &programName, const QString &explicitPath, const QString &name);

// The program's models: claude's aliases, "models" of cursor-agent and
// opencode, codex's app-server in a private folder. Empty when the program
// cannot say; AiError notInstalled when it is not found.
QCoro::Task<std::vector<AiModelEntry>> listAgentModels(AgentAdapter adapter, AiConnection connection);
// "Found: <path>", with its version when it tells one.
QCoro::Task<QString> checkAgentConnection(AgentAdapter adapter, AiConnection connection);

// A connection served by an agent program installed on this computer.
class AgentClient : public AiClient
{
public:
    AgentClient(AgentAdapter adapter, AiConnection connection)
        : m_adapter(std::move(adapter))
        , m_connection(std::move(connection))
    {}
    QCoro::Task<AiAnswer> answer(AiRequest request, CancelHandle cancel, EAiEffort effort, QString model) override;
    QCoro::Task<std::vector<AiModelEntry>> listModels() override;
    QCoro::Task<QString> check() override;

private:
    QString program() const;

    AgentAdapter m_adapter;
    AiConnection m_connection;
};

// The client of an agent connection; AiError notInstalled for a program without an adapter.
std::shared_ptr<AiClient> makeAgentClient(const AiConnection &connection);

} // namespace quorvel
