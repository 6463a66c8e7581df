#pragma once

// The user's picks of a connection and a model for an AI role.

#include "app/core/settings/app_settings.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

class SettingsStore;

// Saves the role's choice (none clears it); a failure becomes an error notice.
QCoro::Task<void> saveRoleChoice(SettingsStore &settings, EAiRole role, std::optional<AiRoleChoice> choice);
// Another connection starts the role afresh (no model, effort auto); an empty id clears
// the role; the connection it already has changes nothing.
QCoro::Task<void> pickRoleConnection(SettingsStore &settings, EAiRole role, QString connectionId);
// A model picked from the list of the role's own connection; anything else changes nothing.
QCoro::Task<void> pickRoleModel(SettingsStore &settings, EAiRole role, QString connectionId, QString model);

} // namespace quorvel
