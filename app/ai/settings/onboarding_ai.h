#pragma once

// The first-run guide's AI step: connecting the picked service as the smart role,
// choosing its model, and checking it.

#include "app/ai/clients/ai_check_result.h"
#include "app/ai/clients/ai_request.h"
#include "app/core/settings/app_settings.h"

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace quorvel {

class AiGateway;
class SettingsStore;

enum class EGuideAiWork { checking, connecting, loadingModels };

// What the step's screens watch; replaced as a whole.
struct OnboardingAiState
{
    std::vector<EAiService> found;
    std::optional<EAiService> selected;
    std::optional<std::vector<AiModelEntry>> models;
    std::optional<EGuideAiWork> work; // while set, the step's actions do nothing
    std::optional<AiCheckResult> lastCheck;
    bool doneWithoutAi = false;
    bool operator==(const OnboardingAiState &) const = default;
};

// The step counts as done after a passed check, or when the user went on without AI.
bool onboardingAiReady(const OnboardingAiState &state);

// The smart role's connection when it works as the settings stand, however it was set
// up (the guide, the settings page): AI on, a passed check of the role or of its
// connection that still fits, and a model chosen where the service needs one.
std::optional<AiConnection> checkedSmartConnection(const AppSettings &settings, const AiGateway &gateway);

// The service's first connection, else a new one, saved with the key, made the smart
// role (kept when it already names it) with AI on. The connection as stored.
QCoro::Task<AiConnection> connectSmartAiService(AiGateway &gateway, SettingsStore &settings, EAiService service,
                                                QString key = {});
// Replaces the smart role's model; nothing without a smart choice.
QCoro::Task<void> setSmartRoleModel(SettingsStore &settings, QString model);
// Checks the smart role; codex first without the user's configuration, then with it
// when that failed.
QCoro::Task<AiCheckResult> checkSmartConnectionForOnboarding(AiGateway &gateway, SettingsStore &settings);

} // namespace quorvel
