#pragma once
// The agents section of the settings page: the agents on this computer with their
// connect buttons, and the lines for agents and terminals set up by hand.
#include "app/ai/agent_setup/agent_setup_use_cases.h"
#include "app/ui/settings_page/settings_section_registry.h"

namespace quorvel {

// The command line of the MCP server for the tool at the path.
QString serverCommandOf(const QString &toolPath);

// The groups from the controller's values; `setup` runs the connect buttons.
std::vector<SettingsGroup> agentsGroups(const SettingsPageContext &context, const AgentSetupUseCases &setup,
                                        const std::optional<QString> &serverFailure);

// The section's builder, over the container's agent setup; it starts the controller's
// first refresh.
SettingsSection agentsSection(const SettingsPageContext &context);

} // namespace quorvel
