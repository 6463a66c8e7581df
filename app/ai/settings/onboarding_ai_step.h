#pragma once

// The operations behind the first-run guide's AI step, over the state its screens
// watch. The guide's controller owns one; once it is disposed, updates are dropped.

#include "app/ai/settings/onboarding_ai.h"
#include "app/core/util/reactive_value.h"

#include <QObject>

#include <functional>

namespace quorvel {

class OnboardingAiStep : public QObject
{
    Q_OBJECT

public:
    using Detect = std::function<QCoro::Task<std::vector<EAiService>>()>;
    using ErrorNotice = std::function<void(const QString &text)>;
    // `progressChanged` runs after each change of what the step's readiness reads.
    OnboardingAiStep(AiGateway &gateway, SettingsStore &settings, Detect detect, ErrorNotice showErrorNotice,
                     std::function<void()> progressChanged = {}, QObject *parent = nullptr);

    ReactiveValue<OnboardingAiState> state;

    // Found = what the detection gives; a failure is an empty set and a notice.
    QCoro::Task<void> refreshOnboardingAgents();
    // The user's pick of a service, and going on without AI (the found set kept).
    void selectService(EAiService service);
    void goOnWithoutAi();
    // Connects the service as the smart role; agents are checked at once, the others
    // have their models read first.
    QCoro::Task<void> connectOnboardingService(EAiService service, QString key = {});
    QCoro::Task<void> connectWithTypedKey(QString key);
    QCoro::Task<void> chooseOnboardingModel(QString model);
    QCoro::Task<void> recheckOnboardingAi();
    QCoro::Task<void> checkOnboardingAi();

    void dispose() { m_disposed = true; }

private:
    // Replaces the state unless disposed.
    void update(const std::function<void(OnboardingAiState &)> &change);
    void refreshProgress();

    AiGateway &m_gateway;
    SettingsStore &m_settings;
    Detect m_detect;
    ErrorNotice m_showErrorNotice;
    std::function<void()> m_progressChanged;
    bool m_disposed = false;
};

} // namespace quorvel
