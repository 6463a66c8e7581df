#pragma once

#include "app/core/db/idea_reports_store.h"
#include "app/core/tasks/task_queue.h"
#include "app/keywords/directions/directions_report.h"
#include "app/keywords/ideas/idea_shaping.h"
#include "app/keywords/table/keyword_table_services.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace quorvel {

class IdeaReportChanges;
class ScanEngine;

// What writing an idea's directions reads and writes.
struct DirectionsServices
{
    TaskQueue &queue;
    IdeaReportsStore &reports;
    AskAiJson askAi;
    std::shared_ptr<KeywordTableRowsService> table;
    // Searches the phrases never measured first; none: they stay unmeasured.
    ScanEngine *scans = nullptr;
    // Hears of each report written; none: nobody is told.
    IdeaReportChanges *changes = nullptr;
};

// The phrases, in row order, of the unmuted rows that were never searched.
QStringList neverMeasuredPhrases(const std::vector<KeywordRow> &rows);

// The stored report of the idea in the market, or none; a stored payload that does not
// read throws an OperationError.
QCoro::Task<std::optional<DirectionsReport>> loadDirectionsReport(IdeaReportsStore &reports, QString appId,
                                                                  QString marketCode);
// Replaces the stored report of its idea and market.
QCoro::Task<void> saveDirectionsReport(IdeaReportsStore &reports, DirectionsReport report);

// The body of a directions task: searches the idea's phrases in the market that were
// never measured, asks the AI for directions from the measured ones, stores the report
// and announces it. No evidence or an empty answer fails the task and stores nothing; a
// stop ends it without a report.
QCoro::Task<TaskOutcome> runDirectionsTask(DirectionsServices services, TrackedApp idea, QString marketCode,
                                           TaskHandle handle);
// Queues the directions of the idea in the market (or gives the same task in flight).
TaskRecord startDirectionsTask(DirectionsServices services, const TrackedApp &idea, const QString &marketCode,
                               std::optional<EActionOrigin> origin = std::nullopt);

} // namespace quorvel
