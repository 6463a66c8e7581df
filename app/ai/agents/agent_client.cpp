#include "app/ai/agents/agent_client.h"

#include "app/ai/agents/agent_places.h"
#include "app/ai/agents/agent_run.h"
#include "app/ai/agents/claude_adapter.h"
#include "app/ai/agents/cursor_adapter.h"
#include "app/ai/clients/ai_error.h"
#include "platform/desktop/launch/program_search.h"

#include <QFileInfo>

namespace quorvel {

QString locateAgentExecutable(const QString &programName, const QString &explicitPath, const QString &name)
{
    const QString path = explicitPath.trimmed();
    if (!path.isEmpty()) {
        if (QFileInfo::exists(path))
            return path;
        throw AiError(AiErrorKind::notInstalled, aiText("errors.ai.nothingAt", {{QStringLiteral("path"), path}}));
    }
    if (const auto found = launch::findOnPath(programName, agentSearchFolders()))
        return *found;
    throw AiError(AiErrorKind::notInstalled, aiText("errors.ai.notInstalled", {{QStringLiteral("connection"), name}}));
}

QCoro::Task<AiAnswer> AgentClient::answer(AiRequest request, CancelHandle cancel, EAiEffort effort, QString model)
{
    const bool cursor = m_connection.service == EAiService::cursor;
    const QString program = locateAgentExecutable(cursor ? QStringLiteral("cursor-agent") : QStringLiteral("claude"),
                                                  m_connection.address, m_connection.name);
    AiTempFolder folder;
    if (cursor)
        co_return co_await askCursorAgent(std::move(request), std::move(model), std::move(cancel), program,
                                          folder.path(), m_connection.name);
    co_return co_await askClaude(std::move(request), std::move(model), effort, std::move(cancel), program,
                                 folder.path(), m_connection.name);
}

QCoro::Task<std::vector<AiModelEntry>> AgentClient::listModels()
{
    co_return std::vector<AiModelEntry>{};
}

std::shared_ptr<AiClient> makeAgentClient(const AiConnection &connection)
{
    if (connection.service == EAiService::claudeCode || connection.service == EAiService::cursor)
        return std::make_shared<AgentClient>(connection);
    throw AiError(AiErrorKind::notInstalled,
                  aiText("errors.ai.notInstalled", {{QStringLiteral("connection"), connection.name}}));
}

} // namespace quorvel
