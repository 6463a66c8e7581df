/*
 * Lets the agent list, wait for and stop the tasks of the queue, and builds the answer of actions
 * that queue work. The waiting goes through waitForTasks, where the end of the tasks, a cancelled
 * call and the time limit meet in one stop signal. The records are read from the queue again after
 * the wait, so an answer shows how the tasks stand then, and a task that has left the queue is
 * missing from the result.
 */
#include "app/ai/actions/handlers/task_actions.h"

#include "app/core/tasks/task_json.h"
#include "app/core/tasks/task_lines.h"
#include "app/core/tasks/task_queue.h"
#include "app/sources/calls/wait_clock.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <algorithm>

namespace quorvel {

namespace {

const QString stillRunningHint =
    QStringLiteral("Still running: call tasks_wait with the ids to wait more. The tasks go on without the agent.");

ActionAnswer tasksAnswer(const QList<TaskRecord> &tasks)
{
    ActionAnswer answer = ActionAnswer::object();
    answer["tasks"] = ActionAnswer::array();
    // One active task is enough for the hint; an empty list gives an empty array and no hint.
    bool active = false;
    for (const auto &task : tasks) {
        answer["tasks"].push_back(taskToJson(task));
        active = active || task.isActive();
    }
    if (active)
        answer["hint"] = stillRunningHint.toStdString();
    return answer;
}

void reportFirstActiveTask(const ActionCallContext &context, const TaskRecord &task)
{
    const QString text =
        task.app + QStringLiteral(" \u00b7 ") + taskDetailLine(task) + QStringLiteral(" \u2014 ") + taskTitleLine(task);
    // A total below 1 means there is no fraction to show yet, so only the text is sent.
    if (task.total >= 1)
        context.progress(task.done, task.total, text);
    else
        context.progress(std::nullopt, std::nullopt, text);
}

QSet<QString> idsOf(const QList<TaskRecord> &tasks)
{
    QSet<QString> ids;
    for (const auto &task : tasks)
        ids.insert(task.id);
    return ids;
}

} // namespace

QCoro::Task<QList<TaskRecord>> waitForTasks(const ActionRegistry &registry, QSet<QString> ids,
                                            std::chrono::milliseconds longest, ActionCallContext context)
{
    const auto services = registry.servicesHandle();
    TaskQueue &queue = services->resolve<TaskQueue>();
    // Fired by the wait when its tasks are done or by the call's token, so a single clock wait
    // below covers both and the time limit.
    const StopSignalPtr ended = StopSignal::create();
    auto wait = std::make_shared<TaskWait>(
        ids, [context](const TaskRecord &active) { reportFirstActiveTask(context, active); },
        [ended] { ended->fire(); });
    // A told list is the queue as it was when it changed, maybe before these tasks were
    // queued: the wait reads the queue as it is now, where a missing id means gone.
    const QMetaObject::Connection listening =
        QObject::connect(&queue, &TaskQueue::taskListChanged, &queue,
                         [wait, &queue](const QList<TaskRecord> &) { wait->onTaskList(queue.currentTaskList()); });
    const auto removeListener = listenWithRemover(context.token, [ended] { ended->fire(); });
    // The listener is connected before this first look, so a change in between is not lost. The
    // look itself is needed because tasks that have already ended may cause no further change, and
    // the wait would then last its full time.
    wait->onTaskList(queue.currentTaskList());
    if (!ended->isFired()) {
        auto waiting = waitClock().waitFor(longest, ended);
        co_await waiting;
    }
    // Both registrations are taken off once the wait is over; the connection would otherwise keep
    // `wait` alive and go on calling it at every change of the queue.
    removeListener();
    QObject::disconnect(listening);
    co_return wait->tasksOfIds(queue.currentTaskList());
}

QCoro::Task<ActionAnswer> answerWithTasks(const ActionRegistry &registry, QList<TaskRecord> tasks,
                                          ActionCallContext context)
{
    if (tasks.isEmpty())
        co_return tasksAnswer({});
    auto waiting = waitForTasks(registry, idsOf(tasks), taskAnswerWait, std::move(context));
    const QList<TaskRecord> now = co_await waiting;
    // In the order given, not the queue's: a new task comes before the older one it joins.
    QList<TaskRecord> ordered;
    // If B and A were given while the queue holds A before B, the answer lists B, then A. A task
    // that has left the queue is skipped, and an id given twice is answered once, as both hits are
    // the same record.
    for (const TaskRecord &given : tasks) {
        const auto found =
            std::find_if(now.cbegin(), now.cend(), [&given](const TaskRecord &task) { return task.id == given.id; });
        if (found != now.cend() && !ordered.contains(*found))
            ordered.append(*found);
    }
    co_return tasksAnswer(ordered);
}

QCoro::Task<ActionAnswer> tasksListAction(const ActionRegistry &registry, ToolArgs, ActionCallContext)
{
    const auto services = registry.servicesHandle();
    ActionAnswer answer = ActionAnswer::object();
    // Built here and not with tasksAnswer, so a plain listing carries no hint to wait, even with
    // active tasks.
    answer["tasks"] = ActionAnswer::array();
    for (const auto &task : services->resolve<TaskQueue>().currentTaskList())
        answer["tasks"].push_back(taskToJson(task));
    co_return answer;
}

QCoro::Task<ActionAnswer> tasksWaitAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context)
{
    const std::optional<QStringList> given = toolArgStringList(args, QStringLiteral("ids"));
    const qint64 seconds = toolArgInt(args, QStringLiteral("seconds"), 1, 45).value_or(45);
    const auto services = registry.servicesHandle();
    const QList<TaskRecord> current = services->resolve<TaskQueue>().currentTaskList();
    const QSet<QString> known = idsOf(current);

    QSet<QString> ids;
    QStringList unknown;
    // Unknown ids are gathered before failing, so one error names them together: with only "a"
    // known, the ids a, x, x, y fail with "x, y". A single unknown id fails the call before any
    // waiting.
    for (const QString &id : given.value_or(QStringList{})) {
        if (!known.contains(id)) {
            if (!unknown.contains(id))
                unknown.append(id);
            continue;
        }
        ids.insert(id);
    }
    if (!unknown.isEmpty())
        throw OperationError(
            EActionFailure::notFound,
            texts::currentTranslations().agent().taskNotFound({.task = unknown.join(QStringLiteral(", "))}),
            QStringLiteral("tasks_list lists the tasks Quorvel keeps."));
    // No ids, or an empty list, means the tasks active at this moment; those queued later are not
    // waited for.
    if (ids.isEmpty())
        for (const auto &task : current)
            if (task.isActive())
                ids.insert(task.id);
    // With nothing active the answer is an empty list, even if the queue still keeps ended tasks.
    if (ids.isEmpty())
        co_return tasksAnswer({});
    auto waiting = waitForTasks(registry, ids, std::chrono::seconds(seconds), std::move(context));
    const QList<TaskRecord> now = co_await waiting;
    co_return tasksAnswer(now);
}

QCoro::Task<ActionAnswer> taskStopAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context)
{
    const QString id = toolArgText(args, QStringLiteral("id"));
    const auto services = registry.servicesHandle();
    TaskQueue &queue = services->resolve<TaskQueue>();
    const std::optional<TaskRecord> found = queue.findTaskById(id);
    if (!found)
        throw OperationError(EActionFailure::notFound, texts::currentTranslations().agent().taskNotFound({.task = id}),
                             QStringLiteral("tasks_list lists the tasks."));
    ActionAnswer answer = ActionAnswer::object();
    // A task that has ended is answered as it stands, without a stop or a wait.
    if (!found->isActive()) {
        answer["task"] = taskToJson(*found);
        co_return answer;
    }
    queue.stopTask(id);
    // The stop is given a few seconds to take effect; a task still active after that is answered
    // as it is then.
    auto waiting = waitForTasks(registry, QSet<QString>{id}, taskStopWait, std::move(context));
    const QList<TaskRecord> now = co_await waiting;
    // If the task has left the queue meanwhile, the copy read before the stop fills the answer.
    answer["task"] = taskToJson(now.isEmpty() ? *found : now.front());
    co_return answer;
}

} // namespace quorvel
