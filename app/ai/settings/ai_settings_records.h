#pragma once

// Small changes of the AI part of the settings record, shared by the settings
// screens and the first-run guide.

#include "app/core/settings/app_settings.h"

#include <optional>

namespace quorvel {

// The role's stored choice, whatever connection it names.
std::optional<AiRoleChoice> roleChoiceOf(const AppSettings &settings, EAiRole role);
// The role's choice while its connection still exists, else none.
std::optional<AiRoleChoice> aiConnectionForRole(const AppSettings &settings, EAiRole role);
// The settings with the connection in place of the one with its id, else added at the end.
AppSettings withConnection(AppSettings settings, const AiConnection &connection);
// The settings with the role's choice replaced (none clears it).
AppSettings withRoleChoice(AppSettings settings, EAiRole role, std::optional<AiRoleChoice> choice);
// The settings without the connection; every role that named it is cleared.
AppSettings removeConnectionFromSettings(AppSettings settings, const QString &connectionId);

} // namespace quorvel
