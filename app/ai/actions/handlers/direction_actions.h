#pragma once

#include "app/ai/actions/run_action.h"
#include "app/ai/clients/ai_gateway.h"
#include "app/core/db/idea_reports_store.h"
#include "app/core/tasks/task_queue.h"
#include "app/keywords/directions/directions_report.h"
#include "app/keywords/table/keyword_table_services.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace quorvel {

class ScanEngine;

// What the directions work reads and writes.
struct DirectionsServices
{
    TaskQueue &queue;
    IdeaReportsStore &reports;
    AiGateway &gateway;
    std::shared_ptr<KeywordTableRowsService> table;
    // Searches the phrases never measured first; none: they stay unmeasured.
    ScanEngine *scans = nullptr;
};
DirectionsServices directionsServicesOf(ServiceContainer &services);

// The stored report of the idea in the market, or none.
QCoro::Task<std::optional<DirectionsReport>> loadDirectionsReport(IdeaReportsStore &reports, QString appId,
                                                                  QString marketCode);
// Replaces the stored report of its idea and market.
QCoro::Task<void> saveDirectionsReport(IdeaReportsStore &reports, DirectionsReport report);

// The body of a directions task: searches the idea's phrases in the market that were
// never measured, asks the AI for directions from the measured ones and stores the
// report. No evidence or an empty answer fails the task and stores nothing; a cancel
// ends it without a report.
QCoro::Task<TaskOutcome> runDirectionsTask(DirectionsServices services, TrackedApp idea, QString marketCode,
                                           TaskHandle handle);
// Queues the directions of the idea in the market (or gives the same task in flight).
TaskRecord startDirectionsTask(DirectionsServices services, const TrackedApp &idea, const QString &marketCode,
                               std::optional<EActionOrigin> origin);

// directions_run and directions_read.
QCoro::Task<ActionAnswer> directionsRunAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context);
QCoro::Task<ActionAnswer> directionsReadAction(const ActionRegistry &registry, ToolArgs args,
                                               ActionCallContext context);

} // namespace quorvel
