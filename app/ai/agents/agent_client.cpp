/*
 * Answers requests, lists models and checks connections through an agent program installed on the
 * machine. Each operation first turns the connection into an executable path with
 * locateAgentExecutable, which throws when there is none. Answering and listing then switch on the
 * adapter's service to reach the function for that program. makeAgentClient pairs a connection
 * with its adapter and refuses a service that has none.
 */
#include "app/ai/agents/agent_client.h"

#include "app/ai/agents/agent_installs.h"
#include "app/ai/agents/agent_models.h"
#include "app/ai/agents/agent_places.h"
#include "app/ai/agents/agent_run.h"
#include "app/ai/agents/claude_adapter.h"
#include "app/ai/agents/codex_adapter.h"
#include "app/ai/agents/codex_models.h"
#include "app/ai/agents/cursor_adapter.h"
#include "app/ai/agents/opencode_adapter.h"
#include "app/ai/clients/ai_error.h"

namespace quorvel {

QString locateAgentExecutable(const QString &programName, const QString &explicitPath, const QString &name)
{
    if (const auto found = resolveAgentExecutable(programName, explicitPath))
        return *found;
    // A given path that leads nowhere is reported as such, because no search by name was tried in
    // its place. Only a blank path leads to the message naming the connection.
    if (const QString path = explicitPath.trimmed(); !path.isEmpty())
        throw AiError(AiErrorKind::notInstalled, aiText("errors.ai.nothingAt", {{QStringLiteral("path"), path}}));
    throw AiError(AiErrorKind::notInstalled, aiText("errors.ai.notInstalled", {{QStringLiteral("connection"), name}}));
}

QString AgentClient::program() const
{
    return locateAgentExecutable(m_adapter.programName, m_connection.address, m_connection.name);
}

QCoro::Task<AiAnswer> AgentClient::answer(AiRequest request, CancelHandle cancel, EAiEffort effort, QString model)
{
    const QString executable = program();
    // Lives in the coroutine's frame, so it lasts until the awaited call below has finished.
    // Handing back the inner task without awaiting it would destroy the folder object too early.
    AiTempFolder folder;
    const QString &name = m_connection.name;
    switch (m_adapter.service) {
    case EAiService::codex:
        co_return co_await askCodex(std::move(request), std::move(model), effort, m_connection.ignoreUserConfig,
                                    std::move(cancel), executable, folder.path(), name);
    case EAiService::openCode:
        co_return co_await askOpenCode(std::move(request), std::move(model), effort, std::move(cancel), executable,
                                       folder.path(), name);
    case EAiService::cursor:
        // The effort is left out here, since this function takes none.
        co_return co_await askCursorAgent(std::move(request), std::move(model), std::move(cancel), executable,
                                          folder.path(), name);
    default:
        // claudeCode has no case of its own and lands here.
        co_return co_await askClaude(std::move(request), std::move(model), effort, std::move(cancel), executable,
                                     folder.path(), name);
    }
}

QCoro::Task<std::vector<AiModelEntry>> listAgentModels(AgentAdapter adapter, AiConnection connection)
{
    // Done even for claude, whose list is fixed, so a missing program is reported instead of
    // models being offered for it.
    const QString executable = locateAgentExecutable(adapter.programName, connection.address, connection.name);
    switch (adapter.service) {
    case EAiService::codex: {
        // The braces give the folder its own scope; without them the later case labels would jump
        // past its initialisation, which C++ forbids.
        AiTempFolder folder;
        co_return co_await listCodexModels(executable, folder.path());
    }
    case EAiService::openCode:
        co_return co_await listOpenCodeModels(executable);
    case EAiService::cursor:
        co_return co_await listCursorAgentModels(executable);
    default:
        co_return claudeModelAliases();
    }
}

QCoro::Task<QString> checkAgentConnection(AgentAdapter adapter, AiConnection connection)
{
    co_return co_await checkAgentProgram(
        locateAgentExecutable(adapter.programName, connection.address, connection.name));
}

QCoro::Task<std::vector<AiModelEntry>> AgentClient::listModels()
{
    // Adapter and connection are copied into the task, so it does not depend on this client
    // staying alive.
    return listAgentModels(m_adapter, m_connection);
}

QCoro::Task<QString> AgentClient::check()
{
    return checkAgentConnection(m_adapter, m_connection);
}

std::shared_ptr<AiClient> makeAgentClient(const AiConnection &connection)
{
    if (const auto adapter = agentAdapterFor(connection.service))
        return std::make_shared<AgentClient>(*adapter, connection);
    throw AiError(AiErrorKind::notInstalled,
                  aiText("errors.ai.notInstalled", {{QStringLiteral("connection"), connection.name}}));
}

} // namespace quorvel
