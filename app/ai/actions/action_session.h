#pragma once

#include "app/ai/actions/action_registry.h"
#include "app/ai/actions/run_action.h"
#include "app/core/tasks/cancel_token.h"
#include "app/core/tasks/task_record.h"
#include "app/sources/calls/stop_signal.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorvel {

// One caller of the action server: the console tool or an MCP agent. Closing it stops
// every run it has under way.
class ActionSession
{
public:
    explicit ActionSession(EActionOrigin origin) : m_origin(origin) {}

    EActionOrigin origin() const { return m_origin; }
    bool isClosed() const { return m_closed; }
    // Marks the session closed and cancels the token of each of its runs.
    void close();

    std::size_t runningCount() const { return m_tokens.size(); }
    void addToken(const std::shared_ptr<CancelToken> &token) { m_tokens.push_back(token); }
    void removeToken(const std::shared_ptr<CancelToken> &token);

private:
    EActionOrigin m_origin;
    bool m_closed = false;
    std::vector<std::shared_ptr<CancelToken>> m_tokens;
};

inline constexpr std::chrono::seconds servicesWaitLimit{120};
inline constexpr std::chrono::milliseconds progressInterval{250};

// What the session's caller learns of a run's progress.
using RunProgress = std::function<void(std::optional<int> done, std::optional<QString> text, std::optional<int> total)>;

// The progress of one run as its caller gets it: the first report, then one each
// 250 ms on the wait clock, and always the report whose done equals its total.
class RunProgressPass
{
public:
    explicit RunProgressPass(RunProgress progress) : m_progress(std::move(progress)) {}
    void pass(std::optional<int> done, std::optional<QString> text, std::optional<int> total);

private:
    RunProgress m_progress;
    std::optional<qint64> m_lastPass;
};

// How a session run reaches the app: the text of the last failed build of the services,
// and the secrets known to this run. The server fills them in.
struct SessionRunEnvironment
{
    std::function<std::optional<QString>()> startFailureText = [] { return std::optional<QString>(); };
    ActionRegistry::SecretsReader secrets;
};

// Runs one action for an outside caller: refused at once on a closed session, else it
// waits for the services, runs the action with a token of its own (cancelled by the stop
// signal or by closing the session), passes progress on at most every 250 ms (the first
// and the last report always) and answers plain JSON in the action's member order. Every failure is an OperationError.
QCoro::Task<ActionAnswer> runSessionAction(std::shared_ptr<ActionSession> session, QString name,
                                           nlohmann::json arguments, StopSignalPtr stop = nullptr,
                                           RunProgress progress = {}, SessionRunEnvironment environment = {});

// The service container, at once when there is one, else once one is published; after
// 120 seconds on the wait clock, the failure of servicesTimeoutError. A cancel of the
// token (the caller's stop, its session's close) ends the wait at once with "stopped".
QCoro::Task<std::shared_ptr<ServiceContainer>>
awaitAppServices(std::function<std::optional<QString>()> startFailureText,
                 std::shared_ptr<CancelToken> cancel = nullptr);
// "failed" with the text of the failed build, or the not-ready text of the language.
OperationError servicesTimeoutError(const std::optional<QString> &startFailureText);

// The one log line of an error of the server's listening socket.
void logActionServerError(const QString &error);

} // namespace quorvel
