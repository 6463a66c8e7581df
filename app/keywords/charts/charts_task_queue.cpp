/*
 * Turns an app and its chart source into a charts task on the queue, and throws before anything is
 * queued when no source is given.
 */
#include "app/keywords/charts/charts_task_queue.h"

#include "app/sources/markets/market_tables.h"
#include "app/sources/routing/source_routing.h"

namespace quorvel {

TaskRecord queueChartsTask(TaskQueue &queue, const TrackedApp &app, const std::optional<QString> &chartSourceId,
                           ChartsTaskBody body, std::optional<EActionOrigin> origin)
{
    if (!chartSourceId)
        throw noSourceError(NoSourceRoute{DataKind::chart, defaultMarketCode(app)});
    TaskParams params;
    params.sourceId = chartSourceId;
    params.origin = origin;
    // The queued body can run after this call returns, so it captures a copy of the id.
    const QString appId = app.id;
    return queue.enqueueTask(
        ETaskKind::charts, app, [body = std::move(body), appId](TaskHandle handle) { return body(appId, handle); },
        params);
}

} // namespace quorvel
