/*
 * Picks tasks out of a list by state, leaving that list as it was.
 */
#include "app/ui/tasks/task_sections.h"

#include <algorithm>

namespace quorvel {

QList<TaskRecord> activeTasksInOrder(const QList<TaskRecord> &tasks)
{
    QList<TaskRecord> active;
    // One pass per state: tasks A queued, B running, C queued come out as B, A, C.
    for (const ETaskState state : {ETaskState::running, ETaskState::queued})
        for (const TaskRecord &task : tasks)
            if (task.state == state)
                active << task;
    return active;
}

QList<TaskRecord> finishedTasksNewestFirst(const QList<TaskRecord> &tasks)
{
    QList<TaskRecord> finished;
    for (const TaskRecord &task : tasks)
        if (task.isFinished())
            finished << task;
    // No end times are compared, so the input must run oldest first.
    std::reverse(finished.begin(), finished.end());
    return finished;
}

bool taskHasTrouble(const TaskRecord &task)
{
    return task.state == ETaskState::failed || task.issues > 0;
}

} // namespace quorvel
