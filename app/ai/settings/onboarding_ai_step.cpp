/*
 * Runs the guide's AI step: each operation marks its work in the state, awaits the gateway or the
 * settings, then writes the outcome back and reports progress. Connecting leads to a check at once
 * for agents, and for other services to a list of models first. The work field keeps the user's
 * later actions out while one runs. Two guards cover the end of the step: dispose drops state
 * changes while the object lives, and a QPointer tells a resumed coroutine that the object is
 * gone.
 */
#include "app/ai/settings/onboarding_ai_step.h"

#include "app/ai/clients/ai_error.h"
#include "app/ai/clients/ai_gateway.h"
#include "app/ai/clients/ai_services.h"
#include "app/ai/settings/ai_settings_records.h"
#include "app/core/settings/settings_store.h"

#include <QPointer>

namespace quorvel {

namespace {

QString failureText(const std::exception &error)
{
    if (const auto *ai = dynamic_cast<const AiError *>(&error))
        return ai->message();
    return QString::fromUtf8(error.what());
}

} // namespace

OnboardingAiStep::OnboardingAiStep(AiGateway &gateway, SettingsStore &settings, Detect detect,
                                   ErrorNotice showErrorNotice, std::function<void()> progressChanged, QObject *parent)
    : QObject(parent)
    , m_gateway(gateway)
    , m_settings(settings)
    , m_detect(std::move(detect))
    , m_showErrorNotice(std::move(showErrorNotice))
    , m_progressChanged(std::move(progressChanged))
{}

// The change is made on a copy that is then set as a whole, so watchers never see it half done. It
// runs before this returns, which lets callers capture locals by reference.
void OnboardingAiStep::update(const std::function<void(OnboardingAiState &)> &change)
{
    if (m_disposed)
        return;
    OnboardingAiState next = state.value();
    change(next);
    state.set(std::move(next));
}

void OnboardingAiStep::refreshProgress()
{
    if (!m_disposed && m_progressChanged)
        m_progressChanged();
}

QCoro::Task<void> OnboardingAiStep::refreshOnboardingAgents()
{
    std::vector<EAiService> found;
    QString failure;
    try {
        found = co_await m_detect();
    } catch (const std::exception &error) {
        failure = failureText(error);
    }
    update([&found](OnboardingAiState &s) { s.found = found; });
    if (!failure.isEmpty() && m_showErrorNotice)
        m_showErrorNotice(failure);
}

void OnboardingAiStep::selectService(EAiService service)
{
    if (m_disposed)
        return;
    // Starting from a fresh state drops the models, the last check and doneWithoutAi of an earlier
    // pick, so the step is not ready again until a check passes.
    OnboardingAiState next;
    next.found = state.value().found;
    next.selected = service;
    state.set(next);
    refreshProgress();
}

void OnboardingAiStep::goOnWithoutAi()
{
    if (m_disposed)
        return;
    OnboardingAiState next;
    next.found = state.value().found;
    next.doneWithoutAi = true;
    state.set(next);
    refreshProgress();
}

QCoro::Task<void> OnboardingAiStep::connectOnboardingService(EAiService service, QString key)
{
    QPointer<OnboardingAiStep> self(this);
    update([](OnboardingAiState &s) {
        s.work = EGuideAiWork::connecting;
        s.models.reset();
        s.lastCheck.reset();
    });
    QString failure;
    try {
        const AiConnection connection = co_await connectSmartAiService(m_gateway, m_settings, service, key);
        if (!self)
            co_return;
        // The nested check replaces the connecting mark with its own and clears it at the end, so
        // nothing is left to reset here.
        if (aiKindOf(service) == EAiKind::agent) {
            co_await checkOnboardingAi();
            co_return;
        }
        update([](OnboardingAiState &s) { s.work = EGuideAiWork::loadingModels; });
        std::vector<AiModelEntry> models;
        std::optional<AiCheckResult> listingFailed;
        try {
            models = co_await m_gateway.listModelsOf(connection);
        } catch (const AiError &error) {
            // A service that cannot list its models is shown as a failed check, in the step
            // itself. Exceptions other than AiError go to the outer handler and become a notice.
            listingFailed = AiCheckResult{error.message(), true, std::nullopt};
        }
        if (!self)
            co_return;
        if (listingFailed) {
            update([&listingFailed](OnboardingAiState &s) {
                s.lastCheck = listingFailed;
                s.work.reset();
            });
            refreshProgress();
            co_return;
        }
        update([&models](OnboardingAiState &s) {
            s.models = models;
            s.work.reset();
        });
        // A reconnected service may still have its model, and is then checked at once. A new
        // choice has an empty model and waits for chooseOnboardingModel.
        const auto smart = m_settings.current().aiSmart;
        if (smart && !smart->model.isEmpty())
            co_await checkOnboardingAi();
        co_return;
    } catch (const std::exception &error) {
        failure = failureText(error);
    }
    if (!self)
        co_return;
    update([](OnboardingAiState &s) { s.work.reset(); });
    if (m_showErrorNotice)
        m_showErrorNotice(failure);
}

QCoro::Task<void> OnboardingAiStep::connectWithTypedKey(QString key)
{
    const OnboardingAiState current = state.value();
    // A key of blanks counts as none, and a second submit while work is set does nothing.
    if (!current.selected || key.trimmed().isEmpty() || current.work)
        co_return;
    co_await connectOnboardingService(*current.selected, key);
}

QCoro::Task<void> OnboardingAiStep::chooseOnboardingModel(QString model)
{
    if (state.value().work)
        co_return;
    QString failure;
    try {
        co_await setSmartRoleModel(m_settings, model);
    } catch (const std::exception &error) {
        failure = failureText(error);
    }
    if (!failure.isEmpty()) {
        if (m_showErrorNotice)
            m_showErrorNotice(failure);
        co_return;
    }
    // Reached only once the model is saved, because the check reads the role from the settings.
    co_await checkOnboardingAi();
}

QCoro::Task<void> OnboardingAiStep::recheckOnboardingAi()
{
    if (state.value().work)
        co_return;
    co_await checkOnboardingAi();
}

// This does not test the work field itself, since connectOnboardingService calls it while its own
// mark is still set. Calls from the user go through recheckOnboardingAi, which does test it.
QCoro::Task<void> OnboardingAiStep::checkOnboardingAi()
{
    QPointer<OnboardingAiStep> self(this);
    update([](OnboardingAiState &s) {
        s.work = EGuideAiWork::checking;
        s.lastCheck.reset();
    });
    QString failure;
    try {
        const AiCheckResult result = co_await checkSmartConnectionForOnboarding(m_gateway, m_settings);
        if (!self)
            co_return;
        update([&result](OnboardingAiState &s) {
            s.lastCheck = result;
            s.work.reset();
        });
    } catch (const std::exception &error) {
        failure = failureText(error);
    }
    // Tested again after the handler, because an exception can also arrive once the step is gone.
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        update([](OnboardingAiState &s) { s.work.reset(); });
        if (m_showErrorNotice)
            m_showErrorNotice(failure);
    }
    refreshProgress();
}

} // namespace quorvel
