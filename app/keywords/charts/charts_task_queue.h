#pragma once

#include "app/core/tasks/task_queue.h"

#include <functional>

namespace quorvel {

// The body of an app's charts task, given the app's id.
using ChartsTaskBody = std::function<QCoro::Task<TaskOutcome>(QString appId, TaskHandle handle)>;

// Queues the charts task of the app in the lane of its store's chart source, or gives the
// same task already queued or running. Without a chart source for the store it queues
// nothing and throws the no-source error of the app's first market. The queue's refusal
// when full passes on.
TaskRecord queueChartsTask(TaskQueue &queue, const TrackedApp &app, const std::optional<QString> &chartSourceId,
                           ChartsTaskBody body, std::optional<EActionOrigin> origin = std::nullopt);

} // namespace quorvel
