/*
 * Joins the AI step to the gateway and the settings for the onboarding flow. The progress listener
 * runs from the step's own callback and from the gateway's checks, and aiReady() accepts either
 * the step's state or a working connection from the settings. After dispose() no new search
 * starts.
 */
#include "app/ui/onboarding/onboarding_ai_link.h"

#include "app/ai/clients/ai_gateway.h"
#include "app/core/settings/settings_store.h"

#include <QPointer>

namespace quorvel {

OnboardingAiLink::OnboardingAiLink(AiGateway &gateway, SettingsStore &settings, OnboardingAiStep::Detect detect,
                                   OnboardingAiStep::ErrorNotice showErrorNotice)
    : m_gateway(gateway)
    , m_settings(settings)
    , m_step(
          std::make_unique<OnboardingAiStep>(gateway, settings, std::move(detect), std::move(showErrorNotice), [this] {
              if (m_progress)
                  m_progress();
          }))
{
    // A check made anywhere (the settings page too) can make the step ready.
    QObject::connect(&gateway, &AiGateway::checksChanged, m_step.get(), [this] {
        if (m_progress && !m_disposed)
            m_progress();
    });
}

OnboardingAiLink::~OnboardingAiLink() = default;

bool OnboardingAiLink::aiReady() const
{
    return onboardingAiReady(m_step->state.value()) || checkedConnection().has_value();
}

std::optional<AiConnection> OnboardingAiLink::checkedConnection() const
{
    return checkedSmartConnection(m_settings.current(), m_gateway);
}

void OnboardingAiLink::startSearch()
{
    if (m_disposed || searching.value())
        return;
    search();
}

QCoro::Task<void> OnboardingAiLink::search()
{
    // The link owns the step, so a null pointer after the wait means the link is gone too. It is
    // tested first because m_disposed and searching may then no longer be read.
    QPointer<OnboardingAiStep> step(m_step.get());
    searching.set(true);
    co_await m_step->refreshOnboardingAgents();
    if (!step || m_disposed)
        co_return;
    searching.set(false);
}

void OnboardingAiLink::keepOnlyFound()
{
    if (m_disposed)
        return;
    // A fresh state, so everything but found goes back to its default.
    OnboardingAiState kept;
    kept.found = m_step->state.value().found;
    m_step->state.set(kept);
}

void OnboardingAiLink::dispose()
{
    m_disposed = true;
    m_step->dispose();
}

OnboardingAiLink *onboardingAiLinkOf(const OnboardingController &controller)
{
    return dynamic_cast<OnboardingAiLink *>(controller.ai());
}

} // namespace quorvel
