/*
 * Queues a find only for the markets that no active find of the same app covers, and hands the
 * finder that same reduced list.
 */
#include "app/keywords/finding/find_keywords_queue.h"

#include "app/keywords/finding/active_task_markets.h"

namespace quorvel {

std::optional<TaskRecord> queueFindKeywords(TaskQueue &queue, std::shared_ptr<KeywordFinder> finder,
                                            const TrackedApp &app, const QStringList &markets,
                                            FindKeywordsOptions options)
{
    const QStringList free = marketsNotCovered(markets, marketsOfActiveTasks(queue, app.id, ETaskKind::findKeywords));
    if (free.isEmpty())
        return std::nullopt;
    TaskParams params;
    params.markets = free;
    params.origin = options.origin;
    // Everything is captured by value because the work may run after this function has returned;
    // the shared pointer keeps the finder alive until then.
    TaskWork work = [finder, app, free, options](TaskHandle handle) {
        return finder->findKeywords(std::move(handle), app, free, options);
    };
    return queue.enqueueTask(ETaskKind::findKeywords, app, std::move(work), std::move(params));
}

} // namespace quorvel
