// Running one queued task: from taking its lane to its final record.

#include "app/core/tasks/task_queue.h"

#include "app/core/util/failures.h"
#include "app/core/util/operation_error.h"

namespace quorvel {

namespace {
QString failureText(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const OperationError &error) {
        return error.message();
    } catch (const SourceError &error) {
        return error.message();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
    }
    return QStringLiteral("Unknown failure");
}

QCoro::Task<TaskOutcome> startWork(const TaskWork &work, TaskHandle handle)
{
    // A work that throws before its first wait fails like one that throws later.
    co_return co_await work(std::move(handle));
}
} // namespace

QCoro::Task<void> TaskQueue::runQueuedTask(TaskRecord started)
{
    const QString id = started.id;
    const auto entry = m_work.constFind(id);
    if (entry == m_work.cend()) {
        m_running.remove(id);
        emit runEnded(id);
        co_return;
    }
    const TaskWork work = entry->work;
    const std::shared_ptr<CancelToken> token = entry->token;
    const std::shared_ptr<TaskGate> startGate = entry->startGate;
    TaskHandle handle = *taskHandle(id);
    const TaskLane lane = taskLane(started);

    // Lane and state change together, before any wait: a lane never runs two tasks.
    m_busyLanes.insert(lane, id);
    updateTaskRecord(copyTaskWith(started, withState(ETaskState::running)));
    // Whoever waits for the start hears of it here, with the lane taken, before the work's
    // first wait.
    QPointer<TaskQueue> self = this;
    startGate->open();
    if (!self)
        co_return;

    TaskOutcome outcome;
    std::optional<QString> errorText;
    try {
        outcome = co_await startWork(work, std::move(handle));
        errorText = outcome.error;
    } catch (...) {
        outcome = TaskOutcome();
        errorText = failureText(std::current_exception());
    }
    if (!self)
        co_return;

    m_busyLanes.remove(lane);
    ETaskState state = ETaskState::done;
    if (token->isCancelled()) {
        // A stop is no failure, whatever the work did on its way out.
        state = ETaskState::stopped;
        errorText.reset();
    } else if (errorText) {
        state = ETaskState::failed;
    }
    TaskChanges ending;
    ending.state = state;
    ending.error = errorText;
    ending.count = outcome.count;
    ending.issues = outcome.issues;
    ending.issue = outcome.issue;
    ending.refused = outcome.refused;
    ending.noKeywords = outcome.noKeywords;
    ending.aiTrouble = outcome.aiTrouble;
    ending.moduleTrouble = outcome.moduleTrouble;
    ending.ideaName = outcome.ideaName;
    ending.ideaCategory = outcome.ideaCategory;
    // Built on the record as the run left it, so reported progress stays.
    TaskRecord last = copyTaskWith(findTaskById(id).value_or(started), ending);
    replaceTaskRecord(last);
    m_running.remove(id);
    startNextTaskInLane(lane);
    emit runEnded(id);
}

} // namespace quorvel
