/*
 * Sets up and judges the smart role for the first-run guide. Connecting saves the connection
 * first, then points the role at it and turns AI on; choosing a model and checking work on the
 * role as stored at that time. Each write starts from the settings as they stand after the
 * previous await, so changes saved meanwhile are kept. The gateway and the store are held by
 * reference and must outlive the running tasks.
 */
#include "app/ai/settings/onboarding_ai.h"

#include "app/ai/clients/ai_gateway.h"
#include "app/ai/clients/ai_services.h"
#include "app/ai/settings/ai_connection_actions.h"
#include "app/ai/settings/ai_settings_records.h"
#include "app/ai/settings/ai_settings_state.h"
#include "app/core/settings/settings_store.h"

namespace quorvel {

bool onboardingAiReady(const OnboardingAiState &state)
{
    if (state.lastCheck && !state.lastCheck->failed)
        return true;
    return state.doneWithoutAi;
}

std::optional<AiConnection> checkedSmartConnection(const AppSettings &settings, const AiGateway &gateway)
{
    if (settings.aiMode == EAiMode::manual)
        return std::nullopt;
    const auto choice = aiConnectionForRole(settings, EAiRole::smart);
    if (!choice)
        return std::nullopt;
    const auto connection = findAiConnection(settings, choice->connectionId);
    if (!connection || lacksKey(*connection) ||
        (serviceNeedsModel(connection->service) && choice->model.trimmed().isEmpty()))
        return std::nullopt;
    // A role check for this same choice that still fits decides alone: if it failed, a passed
    // connection check does not help. After a change of model the choices differ, and the
    // connection's own check is asked instead.
    if (const auto role = gateway.roleCheck(EAiRole::smart);
        role && role->choice == *choice && checkStillFits(role->connection, *connection))
        return role->result.failed ? std::nullopt : connection;
    if (const auto kept = gateway.connectionCheck(connection->id);
        kept && !kept->result.failed && checkStillFits(kept->connection, *connection))
        return connection;
    return std::nullopt;
}

QCoro::Task<AiConnection> connectSmartAiService(AiGateway &gateway, SettingsStore &settings, EAiService service,
                                                QString key)
{
    std::optional<AiConnection> connection;
    for (const AiConnection &each : settings.current().aiConnections)
        if (each.service == service) {
            connection = each;
            break;
        }
    if (!connection)
        connection = newAiConnection(service);
    co_await saveAiConnection(gateway, settings, *connection, key);
    AppSettings next = settings.current();
    auto smart = roleChoiceOf(next, EAiRole::smart);
    // A role that already names this connection keeps its model and effort, so connecting again
    // does not lose them. Otherwise the model starts empty, since the old one belonged to another
    // connection.
    if (!smart || smart->connectionId != connection->id)
        smart = AiRoleChoice{connection->id, QString(), EAiEffort::auto_};
    next = withRoleChoice(next, EAiRole::smart, smart);
    next.aiMode = EAiMode::ai;
    co_await settings.saveSettings(next);
    co_return findAiConnection(settings.current(), connection->id).value_or(*connection);
}

QCoro::Task<void> setSmartRoleModel(SettingsStore &settings, QString model)
{
    auto smart = settings.current().aiSmart;
    if (!smart)
        co_return;
    smart->model = model;
    co_await settings.saveSettings(withRoleChoice(settings.current(), EAiRole::smart, smart));
}

QCoro::Task<AiCheckResult> checkSmartConnectionForOnboarding(AiGateway &gateway, SettingsStore &settings)
{
    const auto choice = aiConnectionForRole(settings.current(), EAiRole::smart);
    const auto connection = choice ? findAiConnection(settings.current(), choice->connectionId) : std::nullopt;
    if (!connection || connection->service != EAiService::codex)
        co_return co_await checkRoleConnection(gateway, EAiRole::smart);

    // The flag is saved before each check, because checkRoleConnection is given only the role and
    // not the changed connection.
    const auto withUserConfig = [&settings](const AiConnection &codex, bool ignore) -> QCoro::Task<void> {
        AiConnection changed = codex;
        changed.ignoreUserConfig = ignore;
        co_await settings.saveSettings(withConnection(settings.current(), changed));
    };
    co_await withUserConfig(*connection, true);
    const AiCheckResult alone = co_await checkRoleConnection(gateway, EAiRole::smart);
    if (!alone.failed)
        co_return alone;
    // The connection may have been removed or edited during the check, so it is looked up again.
    // If it is gone, the first result stands.
    const auto still = findAiConnection(settings.current(), connection->id);
    if (!still)
        co_return alone;
    // The flag stays as the last attempt set it: true when the first check passed, false when the
    // second one was needed.
    co_await withUserConfig(*still, false);
    co_return co_await checkRoleConnection(gateway, EAiRole::smart);
}

} // namespace quorvel
