#pragma once

#include "app/ai/actions/run_action.h"
#include "app/core/tasks/task_record.h"

#include <QList>
#include <QSet>

#include <chrono>

namespace quorvel {

inline constexpr std::chrono::seconds taskAnswerWait{45};
inline constexpr std::chrono::seconds taskStopWait{5};

// The queue's records of those ids once none is active, when the time is up or when the
// call is cancelled, whichever comes first. Nothing here stops or changes a task.
QCoro::Task<QList<TaskRecord>> waitForTasks(const ActionRegistry &registry, QSet<QString> ids,
                                            std::chrono::milliseconds longest, ActionCallContext context);
// The answer of every action that queues work: {"tasks": [...]} after up to 45 seconds,
// with the still-running hint while one is active.
QCoro::Task<ActionAnswer> answerWithTasks(const ActionRegistry &registry, QList<TaskRecord> tasks,
                                          ActionCallContext context);

QCoro::Task<ActionAnswer> tasksListAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context);
QCoro::Task<ActionAnswer> tasksWaitAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context);
QCoro::Task<ActionAnswer> taskStopAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context);

} // namespace quorvel
