#pragma once

#include "app/ai/actions/chart_queries.h"
#include "app/core/db/apps_repository.h"
#include "app/core/tasks/task_queue.h"
#include "app/keywords/charts/chart_groups.h"
#include "app/keywords/finding/rival_record.h"
#include "app/sources/calls/answer_readers.h"

#include <functional>

namespace quorvel {

// What a charts run works with: the app list, the chart store's questions (with the
// routing of sources) and the rivals.
struct ChartJobServices
{
    AppsRepository &apps;
    RivalsStore &rivals;
    ChartQueries queries;
};

ChartJobServices chartJobServicesOf(ServiceContainer &services);

// The body of an app's charts task: reads the charts of its categories in its markets
// that the routed source has not read today, keeps the cards of the apps seen in them,
// of the app and of its followed rivals no older than seven days, and learns the
// categories of the app and its rivals from their cards on the way. Rate limits are
// waited out on the wait clock (60, 180 … seconds); the twelfth in a row ends the run.
QCoro::Task<TaskOutcome> runChartsTask(ChartJobServices services, QString appId, TaskHandle handle);

// The groups of the app's markets and these categories of which some chart is not
// read today by the chart source routed now.
QCoro::Task<std::vector<ChartGroup>> chartsToRead(const ChartQueries &queries, TrackedApp app, QStringList categories);
// The app's rivals that are not ignored, oldest first.
QCoro::Task<std::vector<RivalRecord>> followedRivalsOf(RivalsStore &rivals, QString appId);

// The cards of the ids from the source: one call for all, or with one id a call each,
// where an id whose card does not read is left out.
QCoro::Task<CardsAnswer> readCardsForIds(ResolvedSource source, QStringList ids, QString marketCode,
                                         StopSignalPtr stop);
// Every asked id in order: its answered card, else a bare card of the id alone.
std::vector<StoredAppCard> storedCardsOf(const QStringList &ids, const CardsAnswer &answer);

// The source routed for the store's charts, when one is.
std::optional<QString> chartSourceIdOfStore(ServiceContainer &services, EStore store);
// Queues the app's charts task in the lane of its store's chart source.
TaskRecord queueChartsTaskOf(const std::shared_ptr<ServiceContainer> &services, const TrackedApp &app,
                             std::optional<EActionOrigin> origin = std::nullopt);

} // namespace quorvel
