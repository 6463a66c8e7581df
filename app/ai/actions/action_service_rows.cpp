/*
 * Puts functions into the service seeds that register the action use cases and their environment
 * with a container. Filling the seeds builds none of these services: the use cases read the
 * environment from the container when they are requested, so the order of the rows does not matter
 * to them.
 */
#include "app/ai/actions/action_service_rows.h"

#include "app/ai/actions/action_use_cases.h"

namespace quorvel {

namespace {

// These numbers are the keys into areaRows and must differ, since a later assignment to the same
// row replaces the earlier one.
constexpr int agentActionRow = 42;
constexpr int actionEnvironmentRow = 290;
constexpr int appSummaryActionRow = 293;
constexpr int actionRunnerRow = 295;

// The use cases are made at each request, once every row is registered: each takes
// the environment the container holds.
SessionRunEnvironment environmentOf(ServiceContainer &c)
{
    const ActionEnvironment *environment = c.find<ActionEnvironment>();
    // With no environment registered, a temporary default one serves. Its result shares ownership
    // of the failure note, so it stays valid after the temporary is gone.
    return environment ? environment->sessionEnvironment() : ActionEnvironment().sessionEnvironment();
}

} // namespace

void addActionRows(ServiceSeeds &seeds)
{
    seeds.areaRows[agentActionRow] = [](ServiceContainer &c) {
        c.registerFactory<AgentActionUseCase>([](ServiceContainer &c) {
            return std::make_shared<AgentActionUseCase>(AgentActionUseCase{environmentOf(c)});
        });
    };
    seeds.areaRows[actionEnvironmentRow] = [](ServiceContainer &c) {
        c.registerLazySingleton<ActionEnvironment>(
            [](ServiceContainer &) { return std::make_shared<ActionEnvironment>(); });
    };
    seeds.areaRows[appSummaryActionRow] = [](ServiceContainer &c) {
        c.registerFactory<AppSummaryActionUseCase>([](ServiceContainer &c) {
            // The inner braces fill the nested AgentActionUseCase, the outer ones the summary use
            // case around it.
            return std::make_shared<AppSummaryActionUseCase>(AppSummaryActionUseCase{{environmentOf(c)}});
        });
    };
    seeds.areaRows[actionRunnerRow] = [](ServiceContainer &c) {
        c.registerFactory<ActionRunnerUseCase>([](ServiceContainer &c) {
            return std::make_shared<ActionRunnerUseCase>(ActionRunnerUseCase{environmentOf(c)});
        });
    };
}

} // namespace quorvel
