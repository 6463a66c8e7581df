/*
 * Turns a request to carry keywords into other markets into at most one queued task. Both
 * functions work alike: they collect the markets that active bring tasks of the app already cover,
 * take those out of the targets, and queue work for the rest. They differ in what makes an active
 * task count: the same source market in one, the same set of keyword uids in the other. The free
 * markets go both into the task's params and into its work, so the two agree.
 */
#include "app/keywords/meanings/bring_keywords_queue.h"

#include "app/keywords/finding/active_task_markets.h"

#include <QSet>

namespace quorvel {

std::optional<TaskRecord> queueBringKeywordsFromMarket(TaskQueue &queue, std::shared_ptr<BringRunner> runner,
                                                       const TrackedApp &app, const QString &fromMarket,
                                                       const QStringList &targets, std::optional<EActionOrigin> origin)
{
    const auto covered =
        marketsOfActiveTasks(queue, app.id, ETaskKind::bringKeywords,
                             [&fromMarket](const TaskRecord &task) { return task.fromMarket == fromMarket; });
    const QStringList free = marketsNotCovered(targets, covered);
    if (free.isEmpty())
        return std::nullopt;
    TaskParams params;
    params.markets = free;
    params.fromMarket = fromMarket;
    params.origin = origin;
    // Captured by copy, as the work can run after this call has returned; the shared pointer keeps
    // the runner alive as long as the work.
    TaskWork work = [runner, app, fromMarket, free](TaskHandle handle) {
        return runner->bringFromMarket(std::move(handle), app, fromMarket, free);
    };
    return queue.enqueueTask(ETaskKind::bringKeywords, app, std::move(work), std::move(params));
}

std::optional<TaskRecord> queueBringKeywords(TaskQueue &queue, std::shared_ptr<BringRunner> runner,
                                             const TrackedApp &app, const std::vector<TrackedKeyword> &keywords,
                                             const QStringList &targets, std::optional<EActionOrigin> origin)
{
    // Uids in first-seen order without repeats: k1, k2, k1 gives k1, k2. The size test below
    // relies on there being no repeats.
    QStringList uids;
    for (const auto &keyword : keywords)
        if (!uids.contains(keyword.uid))
            uids << keyword.uid;
    if (uids.isEmpty())
        return std::nullopt;
    const QSet<QString> uidSet(uids.begin(), uids.end());
    const auto covered = marketsOfActiveTasks(
        queue.currentTaskList(), app.id, ETaskKind::bringKeywords, [&uidSet](const TaskRecord &task) {
            // Only an equal set counts: an active bring of k1 does not cover a request for k1 and
            // k2, nor the other way round. Order does not matter.
            return QSet<QString>(task.keywordIds.begin(), task.keywordIds.end()) == uidSet &&
                task.keywordIds.size() == uidSet.size();
        });
    const QStringList free = marketsNotCovered(targets, covered);
    if (free.isEmpty())
        return std::nullopt;
    TaskParams params;
    params.markets = free;
    params.keywordIds = uids;
    params.origin = origin;
    TaskWork work = [runner, app, uids, free](TaskHandle handle) {
        return runner->bringKeywords(std::move(handle), app, uids, free);
    };
    return queue.enqueueTask(ETaskKind::bringKeywords, app, std::move(work), std::move(params));
}

} // namespace quorvel
