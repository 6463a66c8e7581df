/*
 * Changes which connection and model a role uses. Both picks compare with the role's usable choice
 * first and save through saveRoleChoice, which hands the store a function to apply to its settings
 * instead of a finished copy.
 */
#include "app/ai/settings/ai_role_choices.h"

#include "app/ai/settings/ai_settings_records.h"
#include "app/core/settings/settings_store.h"

namespace quorvel {

QCoro::Task<void> saveRoleChoice(SettingsStore &settings, EAiRole role, std::optional<AiRoleChoice> choice)
{
    // Named before the await: the compiler destroys a temporary in the awaited call twice,
    // and the choice's texts with it.
    SettingsStore::Change change = [role, choice](const AppSettings &current) {
        return withRoleChoice(current, role, choice);
    };
    co_await settings.applySettingsChange(std::move(change));
}

QCoro::Task<void> pickRoleConnection(SettingsStore &settings, EAiRole role, QString connectionId)
{
    const auto current = aiConnectionForRole(settings.current(), role);
    const std::optional<QString> picked = connectionId.isEmpty() ? std::nullopt : std::optional<QString>(connectionId);
    const std::optional<QString> held = current ? std::optional<QString>(current->connectionId) : std::nullopt;
    // An empty id and a role without a usable choice are both none, so clearing twice saves
    // nothing. Picking the held connection again must stop here, or its model and effort would be
    // reset.
    if (picked == held)
        co_return;
    std::optional<AiRoleChoice> choice;
    if (picked)
        choice = AiRoleChoice{*picked, QString(), EAiEffort::auto_};
    co_await saveRoleChoice(settings, role, std::move(choice));
}

QCoro::Task<void> pickRoleModel(SettingsStore &settings, EAiRole role, QString connectionId, QString model)
{
    auto current = aiConnectionForRole(settings.current(), role);
    if (!current || current->connectionId != connectionId || current->model == model)
        co_return;
    // Only the model changes in this copy of the choice, so the role's effort is kept.
    current->model = model;
    co_await saveRoleChoice(settings, role, current);
}

} // namespace quorvel
