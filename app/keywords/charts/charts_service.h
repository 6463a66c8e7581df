#pragma once

#include "app/core/records/domain_records.h"
#include "app/core/tasks/task_record.h"

#include <functional>

namespace quorvel {

// Starting an app's charts reading from anywhere in the app, over the chart source the
// settings route: the composition gives the task's body.
struct ChartsService
{
    // Whether a source reads the store's charts now.
    std::function<bool(EStore)> readsCharts;
    // Queues the app's charts task, or gives the one there; throws the no-source error or
    // the queue's refusal.
    std::function<TaskRecord(const TrackedApp &)> queueCharts;
};

} // namespace quorvel
