#include "app/ai/actions/action_use_cases.h"

namespace quorvel {

void StartFailureNote::note(const QString &text)
{
    m_text = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

const std::shared_ptr<StartFailureNote> &servicesStartFailure()
{
    static const std::shared_ptr<StartFailureNote> note = std::make_shared<StartFailureNote>();
    return note;
}

SessionRunEnvironment ActionEnvironment::sessionEnvironment() const
{
    SessionRunEnvironment environment;
    // The note, not the container, is held: a run may outlive the container it began in.
    environment.startFailureText = [failures = m_failures] { return failures->text(); };
    return environment;
}

QCoro::Task<ActionAnswer> AgentActionUseCase::operator()(QString name, ToolArgs arguments,
                                                         ActionCallContext context) const
{
    // The use case may be gone before the call ends: the call keeps its own copy.
    const SessionRunEnvironment held = environment;
    auto waiting = awaitAppServices(held.startFailureText);
    // The call holds the container it started with until it ends.
    const std::shared_ptr<ServiceContainer> services = co_await waiting;
    const ActionRegistry registry(services, held.secrets);
    auto running = runAction(registry, std::move(name), std::move(arguments), std::move(context));
    co_return co_await running;
}

QCoro::Task<ActionAnswer> AppSummaryActionUseCase::operator()(QString app, std::optional<QString> market,
                                                              ActionCallContext context) const
{
    ToolArgs arguments = ToolArgs::object();
    arguments["app"] = app.toStdString();
    if (market)
        arguments["market"] = market->toStdString();
    const AgentActionUseCase held = run;
    auto running = held(QStringLiteral("app_overview"), std::move(arguments), std::move(context));
    co_return co_await running;
}

QCoro::Task<ActionAnswer> ActionRunnerUseCase::operator()(std::shared_ptr<ActionSession> session, QString name,
                                                          nlohmann::json arguments, StopSignalPtr stop,
                                                          RunProgress progress) const
{
    auto running = runSessionAction(std::move(session), std::move(name), std::move(arguments), std::move(stop),
                                    std::move(progress), environment);
    co_return co_await running;
}

} // namespace quorvel
