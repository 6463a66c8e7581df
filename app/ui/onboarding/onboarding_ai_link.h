#pragma once
// The guide's AI step as the onboarding flow sees it: the step's operations and state, the
// search for the AI on this computer (with the flag the "looking" line shows), and whether
// the step is ready.
#include "app/ai/settings/onboarding_ai_step.h"
#include "app/core/controllers/onboarding_controller.h"

#include <QNetworkAccessManager>

#include <memory>

namespace quorvel {

class OnboardingAiLink : public OnboardingAiPort
{
public:
    OnboardingAiLink(AiGateway &gateway, SettingsStore &settings, OnboardingAiStep::Detect detect,
                     OnboardingAiStep::ErrorNotice showErrorNotice);
    ~OnboardingAiLink() override;

    OnboardingAiStep &step() { return *m_step; }
    SettingsStore &settings() { return m_settings; }
    AiGateway &gateway() { return m_gateway; }
    // The smart role's connection when it works, set up here or in the settings.
    std::optional<AiConnection> checkedConnection() const;
    // True while the search runs.
    ReactiveValue<bool> searching{false};
    // Runs after each change of what the step's readiness reads.
    void setProgressListener(std::function<void()> listener) { m_progress = std::move(listener); }

    bool aiReady() const override;
    void startSearch() override;
    void keepOnlyFound() override;
    void dispose() override;

private:
    QCoro::Task<void> search();
    std::function<void()> m_progress;
    AiGateway &m_gateway;
    SettingsStore &m_settings;
    std::unique_ptr<OnboardingAiStep> m_step;
    bool m_disposed = false;
};

// The link of the controller's AI step, or null when it has none of this kind.
OnboardingAiLink *onboardingAiLinkOf(const OnboardingController &controller);

} // namespace quorvel
