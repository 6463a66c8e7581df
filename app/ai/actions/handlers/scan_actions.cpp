/*
 * Turns two kinds of tool call into queued scans of a tracked app and answers with the tasks. Each
 * call reads its arguments into an app and what to scan, has the scan engine queue the work, and
 * hands the list of tasks to answerWithTasks for the answer.
 */
#include "app/ai/actions/handlers/scan_actions.h"

#include "app/ai/actions/handlers/keyword_arguments.h"
#include "app/ai/actions/handlers/task_actions.h"
#include "app/keywords/scans/scan_engine.h"

#include <QSet>

namespace quorvel {

QCoro::Task<ActionAnswer> scanRunAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context)
{
    const TrackedApp app = co_await registry.toolAppArg(args);
    std::optional<QStringList> markets;
    // An empty list counts like a missing one: markets then stays without a value instead of
    // naming no market at all.
    if (const auto listed = toolArgStringList(args, QStringLiteral("markets")); listed && !listed->isEmpty())
        markets = toolArgMarkets(app, args);
    const bool again = toolArgBool(args, QStringLiteral("again"), false);

    const std::shared_ptr<ServiceContainer> services = registry.servicesHandle();
    const TaskRecord task =
        services->resolve<ScanEngine>().scanApp(app, markets, false, again, std::nullopt, context.origin);
    QList<TaskRecord> tasks{task};
    co_return co_await answerWithTasks(registry, std::move(tasks), std::move(context));
}

QCoro::Task<ActionAnswer> keywordsScanAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context)
{
    const TrackedApp app = co_await registry.toolAppArg(args);
    const std::vector<TrackedKeyword> keywords = co_await toolArgKeywords(registry, app, args);

    const std::shared_ptr<ServiceContainer> services = registry.servicesHandle();
    ScanEngine &engine = services->resolve<ScanEngine>();
    // No value means this call queued no scan of its own; the answer can still show the active
    // scans gathered below.
    const std::optional<TaskRecord> queued = engine.scanKeywords(app, keywords, context.origin);
    QSet<QString> uids;
    for (const TrackedKeyword &keyword : keywords)
        uids.insert(keyword.uid);
    QList<TaskRecord> tasks;
    if (queued)
        tasks.append(*queued);
    // The scans of keywords already going over some of them; a full scan is not one.
    for (const TaskRecord &task : engine.queue().currentTaskList()) {
        if (task.kind != ETaskKind::scan || task.appId != app.id || !task.isActive() || task.keywordIds.isEmpty())
            continue;
        // The scan just queued may stand in the engine's list too, and it is in the answer
        // already, so its id is skipped.
        if (queued && task.id == queued->id)
            continue;
        // One shared keyword is enough: a task over a, b and c is shown to a call for c and d.
        const bool covers = std::any_of(task.keywordIds.cbegin(), task.keywordIds.cend(),
                                        [&uids](const QString &uid) { return uids.contains(uid); });
        if (covers)
            tasks.append(task);
    }
    co_return co_await answerWithTasks(registry, std::move(tasks), std::move(context));
}

} // namespace quorvel
