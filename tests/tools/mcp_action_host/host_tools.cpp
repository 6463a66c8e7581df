/*
 * Gives an MCP server a small fixed set of tools that answer, refuse, break, report progress or
 * wait on demand. hostOffer supplies the tool list and a caller for each session; a call runs
 * through callHostTool, which ties it to session and cancel signal, into runHostTool, which picks
 * the tool by name. slow_task queues work and watches it, while task_step releases that work's
 * steps through signals kept in HostState. The state is held by reference throughout, so it must
 * outlive the offer, its callers and the queued work.
 */
#include "host_tools.h"

#include "app/core/util/operation_error.h"
#include "app/sources/calls/wait_clock.h"

#include <qcoro/qcorosignal.h>

#include <stdexcept>

namespace quorvel::test {

using nlohmann::ordered_json;

namespace {

// The schema lists no required arguments, so each tool has to bring its own defaults. Flags such
// as idempotent or startsTask are not set here; the catalogue sets them on the finished entry.
ToolCatalogEntry entry(const char *name, const char *title, const char *description, EActionEffect effect,
                       ordered_json properties = ordered_json::object())
{
    ToolCatalogEntry made;
    made.name = QString::fromLatin1(name);
    made.title = QString::fromLatin1(title);
    made.description = QString::fromLatin1(description);
    made.inputSchema = {{"type", "object"}, {"properties", std::move(properties)}};
    made.effect = effect;
    return made;
}

// Built once and never changed afterwards, which matters because hostTools keeps pointers to the
// elements. The flag lines act on back(), so each has to stay directly behind the push_back of its
// tool.
const std::vector<ToolCatalogEntry> &hostCatalogue()
{
    static const std::vector<ToolCatalogEntry> entries = [] {
        std::vector<ToolCatalogEntry> made;
        made.push_back(entry("echo", "Echo", "Gives its arguments back.", EActionEffect::reads));
        made.back().idempotent = true;
        made.push_back(entry("list", "List", "Answers a list.", EActionEffect::reads));
        made.push_back(entry("refuse", "Refuse", "Always refused.", EActionEffect::reads));
        made.push_back(entry("break", "Break", "Fails outside the action.", EActionEffect::reads));
        made.push_back(entry("spend", "Spend", "Spends the AI and asks the sources.", EActionEffect::destroys));
        made.back().spendsAi = true;
        made.back().asksSources = true;
        made.back().openWorld = true;
        made.push_back(entry("slow_task", "Slow task", "Queues a task of steps and waits for it.",
                             EActionEffect::changes,
                             {{"label", {{"type", "string"}}},
                              {"steps", {{"type", "integer"}, {"minimum", 1}}},
                              {"everyMs", {{"type", "integer"}, {"minimum", 1}}}}));
        made.back().startsTask = true;
        made.push_back(entry("task_step", "Task step", "Hands the next step to a slow task of everyMs 0.",
                             EActionEffect::changes, {{"label", {{"type", "string"}}}}));
        made.push_back(entry("host_log", "Host log", "What the host saw.", EActionEffect::reads));
        return made;
    }();
    return entries;
}

// The text of a step: even steps have one, odd ones leave it to the tool's title.
std::optional<QString> stepText(int step)
{
    // Step 2 gives "Reading part 2", step 3 nothing, so progress with and without a text both
    // occur in any task of two or more steps.
    if (step % 2 != 0)
        return std::nullopt;
    return QStringLiteral("Reading part %1").arg(step);
}

// Each step everyMs after the last; with everyMs 0, when task_step hands it out.
QCoro::Task<TaskOutcome> runSteps(TaskHandle handle, int steps, int everyMs,
                                  std::function<StopSignalPtr(int)> handedOut)
{
    // Turns the token's cancel into a signal that both kinds of waiting below can watch.
    const StopSignalPtr stop = StopSignal::create();
    const auto removeListener = listenWithRemover(handle.token(), [stop] { stop->fire(); });
    int done = 0;
    while (done < steps && !stop->isFired()) {
        if (everyMs > 0) {
            auto waiting = waitClock().waitFor(std::chrono::milliseconds(everyMs), stop);
            if (!co_await waiting)
                break;
        } else {
            // Asks for the step after the ones done. The signal may have fired already, since
            // task_step can run ahead of the task; it is kept in HostState, so an early release is
            // not lost.
            const StopSignalPtr step = handedOut(done + 1);
            // The coroutine can await only one signal, so this one fires with whichever comes
            // first, the released step or the stop.
            const StopSignalPtr either = StopSignal::create();
            QObject::connect(step.get(), &StopSignal::fired, either.get(), [either] { either->fire(); });
            QObject::connect(stop.get(), &StopSignal::fired, either.get(), [either] { either->fire(); });
            // A signal that fired earlier will not be emitted again, so awaiting it would hang.
            // The stop needs no such test: the loop condition has just checked it and nothing has
            // suspended since.
            if (!step->isFired())
                co_await qCoro(either.get(), &StopSignal::fired);
            // Woken without the step having fired means the stop did it; leaving here keeps the
            // unfinished step out of the count.
            if (!step->isFired())
                break;
        }
        ++done;
        TaskChanges changes;
        changes.done = done;
        changes.total = steps;
        if (const auto text = stepText(done))
            changes.step = *text;
        handle.update(changes);
    }
    removeListener();
    TaskOutcome outcome;
    outcome.count = done;
    co_return outcome;
}

// One slow_task call's wait for its task.
struct TaskWaitState
{
    QString id;
    // The highest step count already passed on as progress; it only grows.
    int reported = 0;
    // Fires when the waiting is over, whether the task finished, left the queue or the call was
    // cancelled. It does not say which, so slowTask checks the token afterwards.
    StopSignalPtr ended = StopSignal::create();
};

// Queues the work, then sleeps until the task ends or the call is cancelled, passing progress on
// meanwhile. Without arguments the task has 10 steps 400 ms apart, about four seconds. Cancelling
// ends only this wait; the task keeps its place in the queue.
QCoro::Task<ordered_json> slowTask(HostState &host, std::shared_ptr<ActionSession> session, ordered_json arguments,
                                   std::shared_ptr<CancelToken> token, std::shared_ptr<RunProgressPass> progress)
{
    const QString label = QString::fromStdString(arguments.value("label", std::string("slow")));
    const int steps = arguments.value("steps", 10);
    const int everyMs = arguments.value("everyMs", 400);
    TrackedApp app;
    // An app of its own too: the queue takes a second scan of one app for the first.
    app.id = QStringLiteral("host-app ") + label;
    app.name = QStringLiteral("Host app");
    TaskParams params;
    // A lane of its own: tasks of different calls run side by side.
    params.sourceId = label;
    params.sourceName = label;
    params.origin = EActionOrigin::agent;
    auto handedOut = [&host, label](int step) { return host.handedOutStep(label, step); };
    // The closure is no coroutine itself: it hands its values to runSteps as parameters, which are
    // copied into that coroutine's frame, so the steps do not depend on the closure staying alive.
    TaskWork work = [steps, everyMs, handedOut](TaskHandle handle) {
        return runSteps(std::move(handle), steps, everyMs, handedOut);
    };
    const TaskRecord queued = host.queue.enqueueTask(ETaskKind::scan, app, std::move(work), params);
    // The id exists only once the task is queued. host_log and the record of ended tasks find the
    // label through this entry.
    host.taskLabels.insert(queued.id, label);

    auto wait = std::make_shared<TaskWaitState>();
    wait->id = queued.id;
    // The queue as it is now: the last step is passed on even when the task ended with it.
    const auto look = [wait, progress, &host] {
        const std::optional<TaskRecord> task = host.queue.findTaskById(wait->id);
        // The queue's signal also comes for other tasks and other changes, so only a higher count
        // is passed on. If done goes from 1 to 3 between two looks, 3 is reported once and 2 is
        // skipped.
        if (task && task->done > wait->reported) {
            wait->reported = task->done;
            progress->pass(task->done, stepText(task->done), task->total);
        }
        if (!task || task->isFinished())
            wait->ended->fire();
    };
    const QMetaObject::Connection listening =
        QObject::connect(&host.queue, &TaskQueue::taskListChanged, wait->ended.get(), [look] { look(); });
    const auto removeListener = listenWithRemover(token, [wait] { wait->ended->fire(); });
    // Looks once by hand, because a change made between queueing and connecting sent its signal to
    // nobody. If the task is already over, ended has fired and the wait below must be skipped.
    look();
    if (!wait->ended->isFired())
        co_await qCoro(wait->ended.get(), &StopSignal::fired);
    removeListener();
    // The connection holds look, which holds wait and through it ended; until it is cut, they stay
    // alive and look keeps running on each queue change.
    QObject::disconnect(listening);

    // Tested before the task's state, so a cancelled call is reported as stopped even if the task
    // finished at the same moment. A closed session is logged as "session", any other cancel as
    // "client".
    if (token->isCancelled()) {
        host.cancels.push_back({{"label", label.toStdString()}, {"by", session->isClosed() ? "session" : "client"}});
        throw OperationError(EActionFailure::stopped, QStringLiteral("The call was cancelled; the task goes on."));
    }
    // Fetched again, since the record from queueing shows the task as it was then. A task no
    // longer in the queue is answered as "gone" with 0 steps.
    const std::optional<TaskRecord> task = host.queue.findTaskById(wait->id);
    ordered_json answer = ordered_json::object();
    answer["label"] = label.toStdString();
    answer["state"] = task ? enumName(task->state).toStdString() : "gone";
    answer["done"] = task ? task->done : 0;
    co_return answer;
}

QCoro::Task<ordered_json> runHostTool(HostState &host, std::shared_ptr<ActionSession> session, QString name,
                                      ordered_json arguments, std::shared_ptr<CancelToken> token,
                                      std::shared_ptr<RunProgressPass> progress)
{
    if (name == QLatin1String("echo"))
        co_return arguments;
    if (name == QLatin1String("list"))
        co_return ordered_json::array({"one", 2, nullptr});
    if (name == QLatin1String("refuse"))
        throw OperationError(EActionFailure::notFound, QStringLiteral("Nothing is called that."),
                             QStringLiteral("List the things first."));
    // Deliberately a plain exception and not an OperationError, so it carries no action failure
    // kind.
    if (name == QLatin1String("break"))
        throw std::runtime_error("broken outside the action");
    if (name == QLatin1String("spend"))
        co_return ordered_json{{"spent", true}};
    if (name == QLatin1String("slow_task")) {
        auto running = slowTask(host, std::move(session), std::move(arguments), std::move(token), std::move(progress));
        co_return co_await running;
    }
    if (name == QLatin1String("task_step")) {
        const QString label = QString::fromStdString(arguments.value("label", std::string()));
        // A label not seen before starts at 0, so its first call releases step 1, the number
        // runSteps asks for first. The count is kept per label across calls.
        const int step = ++host.stepsHandedOut[label];
        host.handedOutStep(label, step)->fire();
        co_return ordered_json{{"step", step}};
    }
    if (name == QLatin1String("host_log")) {
        ordered_json active = ordered_json::array();
        for (const TaskRecord &task : host.queue.currentTaskList())
            if (task.isActive())
                active.push_back(host.taskLabels.value(task.id).toStdString());
        ordered_json log = ordered_json::object();
        log["cancels"] = host.cancels;
        log["ended"] = host.endedTasks;
        log["active"] = std::move(active);
        // -1 means that no server is set, as opposed to a server with 0 open connections.
        log["connections"] = host.server ? host.server->openConnectionCount() : -1;
        co_return log;
    }
    throw OperationError(EActionFailure::invalid, QStringLiteral("No such host tool: ") + name);
}

// As the app's session caller: refused on a closed session, a token of the session's
// that the call's cancel fires, progress through the pass of at most one in 250 ms.
QCoro::Task<ordered_json> callHostTool(HostState &host, std::shared_ptr<ActionSession> session, QString name,
                                       nlohmann::json arguments, RunProgress progress, StopSignalPtr cancel)
{
    if (session->isClosed())
        throw OperationError(EActionFailure::stopped, QStringLiteral("The session has ended."));
    const auto token = std::make_shared<CancelToken>();
    session->addToken(token);
    QMetaObject::Connection stopping;
    // A signal that has already fired will not call a new listener, so the token is cancelled
    // directly. The connection then stays empty, and disconnecting it below does nothing.
    if (cancel->isFired())
        token->cancel();
    else
        stopping = QObject::connect(cancel.get(), &StopSignal::fired, [token] { token->cancel(); });
    auto pass = std::make_shared<RunProgressPass>(std::move(progress));
    // The failure is held back so that the disconnect and removeToken happen on success and
    // failure alike, and is thrown on only after them.
    std::exception_ptr failure;
    ordered_json answer;
    try {
        // The round trip through text changes the JSON type. nlohmann::json sorts its keys, so
        // echo gives an object back in alphabetical order, not in the order it was sent.
        auto running =
            runHostTool(host, session, std::move(name), ordered_json::parse(arguments.dump()), token, std::move(pass));
        answer = co_await running;
    } catch (...) {
        failure = std::current_exception();
    }
    QObject::disconnect(stopping);
    session->removeToken(token);
    if (failure)
        std::rethrow_exception(failure);
    co_return answer;
}

} // namespace

HostState::HostState()
{
    // Captures this, so a HostState must stay where it was built. The connection ends with queue,
    // its sender and context.
    QObject::connect(&queue, &TaskQueue::taskEnded, &queue, [this](const TaskRecord &task) {
        endedTasks.push_back({{"label", taskLabels.value(task.id).toStdString()},
                              {"state", enumName(task.state).toStdString()},
                              {"done", task.done}});
    });
}

StopSignalPtr HostState::handedOutStep(const QString &label, int step)
{
    // A reference into the map, so the signal created below is stored and whoever asks second,
    // task or task_step, gets the same one. Fired signals stay, so a later slow_task with everyMs
    // 0 needs a fresh label to wait for its steps.
    StopSignalPtr &signal = stepSignals[qMakePair(label, step)];
    if (!signal)
        signal = StopSignal::create();
    return signal;
}

const McpTools &hostTools()
{
    static const McpTools tools = [] {
        McpTools made;
        for (const ToolCatalogEntry &item : hostCatalogue()) {
            ToolAnnotations annotations;
            annotations.title = item.title;
            // An effect of "changes" sets neither hint: slow_task is announced as neither
            // read-only nor destructive.
            annotations.readOnly = item.effect == EActionEffect::reads;
            annotations.destructive = item.effect == EActionEffect::destroys;
            annotations.idempotent = item.idempotent;
            annotations.openWorld = item.openWorld;
            // Points into the static catalogue, so the entry stays valid for every copy of the
            // tool list.
            made.emplace_back(annotations, &item);
        }
        return made;
    }();
    return tools;
}

McpOffer hostOffer(HostState &host)
{
    McpOffer offer;
    offer.tools = [] { return hostTools(); };
    offer.callerFor = [&host](std::shared_ptr<ActionSession> session) {
        ActionCaller caller;
        // Holds the session by shared pointer, keeping it alive as long as the caller, but the
        // host only by reference.
        caller.run = [&host, session](QString name, nlohmann::json arguments, RunProgress progress,
                                      StopSignalPtr cancel) {
            return callHostTool(host, session, std::move(name), std::move(arguments), std::move(progress),
                                std::move(cancel));
        };
        return caller;
    };
    return offer;
}

} // namespace quorvel::test
