#pragma once

// What the settings screens and the first-run guide do with AI connections: save one
// with its key, check it, delete its key or the whole connection, check a role.

#include "app/ai/clients/ai_check_result.h"
#include "app/core/settings/app_settings.h"

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

namespace quorvel {

class AiGateway;
class SettingsStore;

// Stores the connection: a key that is not blank goes to the credential store and
// stamps the key time; the connection replaces the one with its id or is added; the
// smart role gets it when it has no usable choice (AI turns on then, and a passed check
// of a connection that lists one model gives the role that model); a check result
// handed in is kept for it. Failures of the credential store and of saving pass on, nothing kept then.
QCoro::Task<void> saveAiConnection(AiGateway &gateway, SettingsStore &settings, AiConnection connection,
                                   QString key = {}, std::optional<AiCheckResult> check = std::nullopt);

// Checks the connection as edited with the typed key, else with its stored key. Never
// fails. Without a typed key, a connection equal to the stored one keeps the result.
QCoro::Task<AiCheckResult> checkAiConnection(AiGateway &gateway, AiConnection connection, QString typedKey);

// Deletes the connection with its key; the roles that named it are cleared.
QCoro::Task<void> removeAiConnection(AiGateway &gateway, SettingsStore &settings, AiConnection connection);
// Deletes the stored key; the connection stays, without a key time.
QCoro::Task<void> deleteAiConnectionKey(AiGateway &gateway, SettingsStore &settings, AiConnection connection);

// The role's connection answers the ping; AiError otherwise.
QCoro::Task<AiCheckResult> pingRoleConnection(AiGateway &gateway, EAiRole role);
// The ping as a result that never fails; kept for the role (and, when the service was
// asked, for its connection) while the role has a usable choice.
QCoro::Task<AiCheckResult> checkRoleConnection(AiGateway &gateway, EAiRole role);

// "Works: <model>, answered in <seconds> s", the seconds with two decimals.
QString roleAnswerText(const QString &model, std::chrono::milliseconds elapsed);

} // namespace quorvel
