#pragma once
// The two sections of a task list: the active tasks, the running ones first, and the
// finished ones, the newest first.
#include "app/core/tasks/task_record.h"

#include <QList>

namespace quorvel {

// The active tasks, the running ones first, each group in list order.
QList<TaskRecord> activeTasksInOrder(const QList<TaskRecord> &tasks);
// The stopped, done and failed tasks in reverse list order.
QList<TaskRecord> finishedTasksNewestFirst(const QList<TaskRecord> &tasks);
// A task that failed, or ended with searches or requests that did not work out.
bool taskHasTrouble(const TaskRecord &task);

} // namespace quorvel
