#pragma once

#include "app/core/tasks/task_queue.h"
#include "app/core/tasks/task_record.h"

#include <QList>
#include <QSet>

#include <functional>

namespace quorvel {

// The markets covered by the app's queued or running tasks of the kind that also pass
// `matches` (every such task when none is given). Ended tasks cover nothing.
QSet<QString> marketsOfActiveTasks(const QList<TaskRecord> &tasks, const QString &appId, ETaskKind kind,
                                   const std::function<bool(const TaskRecord &)> &matches = {});

// The same over the queue itself: a task asked to stop covers nothing, though it runs
// until its work returns, and neither does one whose handle is gone.
QSet<QString> marketsOfActiveTasks(TaskQueue &queue, const QString &appId, ETaskKind kind,
                                   const std::function<bool(const TaskRecord &)> &matches = {});

// The markets of the list not covered, in their order, each once.
QStringList marketsNotCovered(const QStringList &markets, const QSet<QString> &covered);

} // namespace quorvel
