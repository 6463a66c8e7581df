/*
 * Seeds the service container with what agent setup needs and puts the agents section into the
 * settings registry. The registrar is one shared instance that the list and register use cases
 * resolve, while the use cases come from factories. The last row bundles them as plain callables,
 * which is the form the settings page takes them in.
 */
#include "app/ui/settings_agents/agents_rows.h"

#include "app/ai/agent_setup/agent_setup_use_cases.h"
#include "app/core/services/service_container.h"
#include "app/ui/settings_agents/agents_section.h"
#include "app/ui/settings_page/settings_section_registry.h"

namespace quorvel {

namespace {

// Each value is a slot in areaRows, and assigning to a slot replaces what it held, so a number
// must not be used twice.
enum Row {
    registrarRow = 54,
    listAgentsRow = 55,
    registerServerRow = 56,
    consoleToolRow = 57,
    agentSetupRow = 66,
};

using Container = ServiceContainer;

// Stores a row that registers a factory for T once the row is run with a container. The maker is
// copied into both closures, so it may be a temporary at the call.
template <typename T, typename Make>
void factoryRow(ServiceSeeds &seeds, int row, Make make)
{
    seeds.areaRows[row] = [make](Container &c) {
        c.registerFactory<T>([make](Container &c) { return std::make_shared<T>(make(c)); });
    };
}

} // namespace

void addAgentSetupRows(ServiceSeeds &seeds)
{
    seeds.areaRows[registrarRow] = [](Container &c) {
        c.registerSingleton<McpRegistrar>([](Container &) { return std::make_shared<McpRegistrar>(); });
    };
    factoryRow<ListAgentsUseCase>(seeds, listAgentsRow,
                                  [](Container &c) { return ListAgentsUseCase{c.resolve<McpRegistrar>()}; });
    factoryRow<RegisterMcpServerUseCase>(
        seeds, registerServerRow, [](Container &c) { return RegisterMcpServerUseCase{c.resolve<McpRegistrar>()}; });
    factoryRow<ConsoleToolStateUseCase>(seeds, consoleToolRow, [](Container &) { return ConsoleToolStateUseCase{}; });
    factoryRow<AgentSetupUseCases>(seeds, agentSetupRow, [](Container &c) {
        // The closures below hold copies of the use cases, so a call through the bundle does not
        // go back to the container.
        const ListAgentsUseCase list = *c.make<ListAgentsUseCase>();
        const RegisterMcpServerUseCase registering = *c.make<RegisterMcpServerUseCase>();
        const ConsoleToolStateUseCase tool = *c.make<ConsoleToolStateUseCase>();
        return AgentSetupUseCases{[list] { return list(); },
                                  [registering](AgentKind kind) { return registering(kind); },
                                  [tool] { return tool(); }};
    });
    registerAgentsSection(settingsSectionRegistry());
}

void registerAgentsSection(SettingsSectionRegistry &registry)
{
    registry.registerSection(ESettingsSection::agents, &agentsSection);
}

} // namespace quorvel
