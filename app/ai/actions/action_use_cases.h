#pragma once

#include "app/ai/actions/action_session.h"
#include "app/ai/actions/run_action.h"
#include "app/core/tasks/action_call_context.h"

#include <qcoro/qcorotask.h>

#include <nlohmann/json.hpp>

#include <QString>

#include <memory>
#include <optional>

namespace quorvel {

// The text of the last failed build of the services. It is kept outside every
// container: a build that fails leaves none to keep it in.
class StartFailureNote
{
public:
    // An empty text clears it.
    void note(const QString &text);
    std::optional<QString> text() const { return m_text; }

private:
    std::optional<QString> m_text;
};
// The note of this process.
const std::shared_ptr<StartFailureNote> &servicesStartFailure();

// What every run of an action takes from the app beyond its arguments: the failure
// text a caller waiting for the services is told, and the secrets known to this run
// (every secret the credential store reads is masked besides).
class ActionEnvironment
{
public:
    explicit ActionEnvironment(std::shared_ptr<StartFailureNote> failures = servicesStartFailure())
        : m_failures(std::move(failures))
    {}
    SessionRunEnvironment sessionEnvironment() const;

private:
    std::shared_ptr<StartFailureNote> m_failures;
};

// Runs one action of the catalogue in the app, over the services published when it
// starts (it waits for them as a session run does), for the chat and the app's own
// callers: the origin and the cancel token are the context's.
struct AgentActionUseCase
{
    SessionRunEnvironment environment;

    QCoro::Task<ActionAnswer> operator()(QString name, ToolArgs arguments, ActionCallContext context) const;
};

// The app's listing and keywords summary as the agent actions give it: the answer of
// app_overview for the app, in its market when one is given.
struct AppSummaryActionUseCase
{
    AgentActionUseCase run;

    QCoro::Task<ActionAnswer> operator()(QString app, std::optional<QString> market, ActionCallContext context) const;
};

// Runs one action for a caller of the action server (one per channel session):
// runSessionAction with the app's environment.
struct ActionRunnerUseCase
{
    SessionRunEnvironment environment;

    QCoro::Task<ActionAnswer> operator()(std::shared_ptr<ActionSession> session, QString name, nlohmann::json arguments,
                                         StopSignalPtr stop = nullptr, RunProgress progress = {}) const;
};

} // namespace quorvel
