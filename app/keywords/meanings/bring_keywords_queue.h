#pragma once

#include "app/core/records/domain_records.h"
#include "app/core/tasks/task_queue.h"

#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace quorvel {

// The bring job: carries keywords into other markets of the same app (as they are where
// the language is the same, as local variants where it is not). Another part of the app
// provides it.
class BringRunner
{
public:
    virtual ~BringRunner() = default;
    // The app's keywords of the market that are not hidden, into the targets.
    virtual QCoro::Task<TaskOutcome> bringFromMarket(TaskHandle handle, TrackedApp app, QString fromMarket,
                                                     QStringList targets) = 0;
    // The keywords (hidden ones skipped), into the targets.
    virtual QCoro::Task<TaskOutcome> bringKeywords(TaskHandle handle, TrackedApp app, QStringList keywordIds,
                                                   QStringList targets) = 0;
};

// Queues a bring of the market's keywords into the targets that no active bring from
// the same market covers; none (nothing queued) when all are covered.
std::optional<TaskRecord> queueBringKeywordsFromMarket(TaskQueue &queue, std::shared_ptr<BringRunner> runner,
                                                       const TrackedApp &app, const QString &fromMarket,
                                                       const QStringList &targets,
                                                       std::optional<EActionOrigin> origin = std::nullopt);

// Queues a bring of the keywords into the targets that no active bring of the same
// keywords (the same set of uids) covers; none for no keywords or no free target.
std::optional<TaskRecord> queueBringKeywords(TaskQueue &queue, std::shared_ptr<BringRunner> runner,
                                             const TrackedApp &app, const std::vector<TrackedKeyword> &keywords,
                                             const QStringList &targets,
                                             std::optional<EActionOrigin> origin = std::nullopt);

} // namespace quorvel
