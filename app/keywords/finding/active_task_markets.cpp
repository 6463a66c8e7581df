/*
 * Works out which markets are already taken by an app's unfinished tasks, and which of a wanted
 * list remain. The queue overload reuses the list overload, adding a check of each task's handle
 * to the caller's own filter.
 */
#include "app/keywords/finding/active_task_markets.h"

namespace quorvel {

QSet<QString> marketsOfActiveTasks(const QList<TaskRecord> &tasks, const QString &appId, ETaskKind kind,
                                   const std::function<bool(const TaskRecord &)> &matches)
{
    QSet<QString> covered;
    for (const auto &task : tasks) {
        const bool active = task.state == ETaskState::queued || task.state == ETaskState::running;
        if (!active || task.kind != kind || task.appId != appId || (matches && !matches(task)))
            continue;
        for (const auto &market : task.markets)
            covered.insert(market);
    }
    return covered;
}

QSet<QString> marketsOfActiveTasks(TaskQueue &queue, const QString &appId, ETaskKind kind,
                                   const std::function<bool(const TaskRecord &)> &matches)
{
    // The handle check runs before the caller's `matches`, so that filter never sees a cancelled
    // task.
    return marketsOfActiveTasks(queue.currentTaskList(), appId, kind, [&](const TaskRecord &task) {
        const std::optional<TaskHandle> handle = queue.taskHandle(task.id);
        return handle && !handle->isCancelled() && (!matches || matches(task));
    });
}

QStringList marketsNotCovered(const QStringList &markets, const QSet<QString> &covered)
{
    QStringList kept;
    // With us, de, us wanted and de covered, the result is us alone.
    for (const auto &market : markets)
        if (!covered.contains(market) && !kept.contains(market))
            kept << market;
    return kept;
}

} // namespace quorvel
