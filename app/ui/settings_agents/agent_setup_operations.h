#pragma once
// The settings page controller's agent operations: reading the agents and the console
// tool, and connecting one agent, each publishing into the controller's values.
#include "app/ai/agent_setup/agent_setup_use_cases.h"
#include "app/core/controllers/settings_page_controller.h"

#include <qcoro/qcorotask.h>

#include <QPointer>

namespace quorvel {

// The agent list's record of a status, and back.
AgentFound agentFoundOf(const AgentStatus &status);
std::optional<AgentKind> agentKindOf(const AgentFound &found);
CliToolState cliToolStateOf(const ConsoleToolState &state);

// The console tool's state, then the agents present; failures become an error notice.
QCoro::Task<void> refreshAgentSetup(QPointer<SettingsPageController> controller, AgentSetupUseCases setup);
// Registers the server with the agent, once at a time per kind.
QCoro::Task<void> connectAgent(QPointer<SettingsPageController> controller, AgentSetupUseCases setup, AgentKind kind);

// The first refresh of this controller, and one each time the app is back in use.
void startAgentSetup(SettingsPageController &controller, AgentSetupUseCases setup);

} // namespace quorvel
