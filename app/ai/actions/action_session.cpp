/*
 * Runs actions for outside callers, from the wait for the app's services to the final answer or
 * error. Each run puts a cancel token into its session, waits for a container, runs the action
 * over it with throttled progress, then takes the token out again. The stop signal and the closing
 * of the session both act through that token, so one cancel path serves the wait and the action
 * alike.
 */
#include "app/ai/actions/action_session.h"

#include "app/ai/actions/action_failures.h"
#include "app/core/util/operation_error.h"
#include "app/core/util/reactive_value.h"
#include "app/sources/calls/wait_clock.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "platform/diagnostics/log.h"

#include <algorithm>

namespace quorvel {

void ActionSession::close()
{
    // Set before the cancels, so that a run started in reaction to one of them is already refused.
    m_closed = true;
    // Iterates over a copy because a cancelled run may finish at once and call removeToken, which
    // would change the vector under the loop.
    const auto tokens = m_tokens;
    for (const auto &token : tokens)
        token->cancel();
}

void ActionSession::removeToken(const std::shared_ptr<CancelToken> &token)
{
    m_tokens.erase(std::remove(m_tokens.begin(), m_tokens.end(), token), m_tokens.end());
}

OperationError servicesTimeoutError(const std::optional<QString> &startFailureText)
{
    runPendingRecomputations();
    // An empty text counts as no text and gives the not-ready message instead.
    if (startFailureText && !startFailureText->isEmpty())
        return OperationError(EActionFailure::failed, *startFailureText);
    return OperationError(EActionFailure::failed, texts::currentTranslations().agent().notReady());
}

QCoro::Task<std::shared_ptr<ServiceContainer>>
awaitAppServices(std::function<std::optional<QString>()> startFailureText, std::shared_ptr<CancelToken> cancel)
{
    runPendingRecomputations();
    if (auto services = currentServices().value())
        co_return services;
    const auto stoppedError = [] {
        return OperationError(EActionFailure::stopped, texts::currentTranslations().agent().stopped());
    };
    if (cancel && cancel->isCancelled())
        throw stoppedError();

    // The published container, seen by the listener; the wait ends on the first one, or
    // on the cancel.
    auto found = std::make_shared<std::shared_ptr<ServiceContainer>>();
    // One signal ends the wait for both reasons, a container or a cancel; whether found holds a
    // container tells them apart afterwards.
    const StopSignalPtr ready = StopSignal::create();
    Subscription listening = watchSharedValue(currentServices(), [found, ready](const auto &) {
        runPendingRecomputations();
        // The isFired test keeps the first container and ignores any that comes after a cancel has
        // ended the wait.
        if (auto services = currentServices().value(); services && !ready->isFired()) {
            *found = std::move(services);
            ready->fire();
        }
    });
    std::function<void()> stopListening = [] {};
    if (cancel)
        stopListening = listenWithRemover(cancel, [ready] { ready->fire(); });
    const bool timedOut = co_await waitClock().waitFor(servicesWaitLimit, ready);
    stopListening();
    listening.cancel();
    // A container that was found wins over a cancel that came later; the run's own token then
    // carries the cancel into the action.
    if (!*found && cancel && cancel->isCancelled())
        throw stoppedError();
    // The failure text is asked for after the wait, so it can tell of a build that failed in the
    // meantime.
    if (timedOut || !*found)
        throw servicesTimeoutError(startFailureText ? startFailureText() : std::nullopt);
    co_return *found;
}

void RunProgressPass::pass(std::optional<int> done, std::optional<QString> text, std::optional<int> total)
{
    if (!m_progress)
        return;
    const qint64 now = waitClock().nowMicros();
    // A report with done equal to total skips the throttle, so the caller is sure to see the end.
    const bool last = done && total && *done == *total;
    const qint64 interval = std::chrono::duration_cast<std::chrono::microseconds>(progressInterval).count();
    // Time counts from the last report passed on, not the last received. With reports at 0, 100,
    // 260 and 400 ms, those at 0 and 260 pass; the others are dropped, not kept for later.
    if (!last && m_lastPass && now - *m_lastPass < interval)
        return;
    m_lastPass = now;
    m_progress(done, std::move(text), total);
}

QCoro::Task<ActionAnswer> runSessionAction(std::shared_ptr<ActionSession> session, QString name,
                                           nlohmann::json arguments, StopSignalPtr stop, RunProgress progress,
                                           SessionRunEnvironment environment)
{
    if (session->isClosed())
        throw OperationError(EActionFailure::stopped, texts::currentTranslations().agent().stopped());

    const auto token = std::make_shared<CancelToken>();
    // Registered before the first await, so closing the session also reaches a run that is still
    // waiting for services.
    session->addToken(token);
    QMetaObject::Connection stopping;
    if (stop) {
        // A signal fired earlier is not replayed to a new connection, so that case must cancel the
        // token directly.
        if (stop->isFired())
            token->cancel();
        else
            stopping = QObject::connect(stop.get(), &StopSignal::fired, [token] { token->cancel(); });
    }
    // Shared, because copies of the progress function must all use one record of the last pass.
    auto throttle = std::make_shared<RunProgressPass>(std::move(progress));

    // The exception is held until the clean-up below is done, so success and failure leave the
    // session in the same state.
    std::exception_ptr failure;
    ActionAnswer answer;
    try {
        auto waiting = awaitAppServices(environment.startFailureText, token);
        std::shared_ptr<ServiceContainer> services = co_await waiting;
        const ActionRegistry registry(std::move(services), environment.secrets);
        ActionCallContext context;
        context.origin = session->origin();
        context.token = token;
        context.progress = [throttle](std::optional<int> done, std::optional<int> total, std::optional<QString> text) {
            // The order changes here: the context reports done, total, text, while pass takes
            // done, text, total.
            throttle->pass(done, std::move(text), total);
        };
        auto running = runAction(registry, std::move(name), ToolArgs(arguments), std::move(context));
        answer = co_await running;
    } catch (...) {
        failure = std::current_exception();
    }
    // Harmless when no connection was made, as with no stop signal or one already fired.
    QObject::disconnect(stopping);
    session->removeToken(token);
    if (failure)
        throw actionFailureOf(failure);
    co_return answer;
}

void logActionServerError(const QString &error)
{
    logEvent("ActionServer", error.toStdString());
}

} // namespace quorvel
