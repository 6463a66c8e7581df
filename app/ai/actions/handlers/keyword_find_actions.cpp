/*
 * Answers two agent calls by queuing background work for one app: a search for new keywords, and
 * the carrying of existing keywords to other markets. Each call first turns its arguments into an
 * app and markets, then asks a queue function for tasks. Where that queues nothing of the wanted
 * kind, the tasks of that kind already active for the app are looked up instead, and whatever was
 * gathered goes to answerWithTasks.
 */
#include "app/ai/actions/handlers/keyword_find_actions.h"

#include "app/ai/actions/handlers/keyword_arguments.h"
#include "app/ai/actions/handlers/task_actions.h"
#include "app/ai/clients/ai_gateway.h"
#include "app/keywords/finding/find_keywords_queue.h"
#include "app/keywords/meanings/bring_keywords_queue.h"
#include "app/keywords/meanings/phrase_languages.h"
#include "app/keywords/scans/keywords_and_scan.h"
#include "app/keywords/scans/scan_engine.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

namespace quorvel {

namespace {

// Lets a call that queued nothing still answer with the work under way. Finished tasks, other
// kinds and other apps' tasks are left out, so the list may be empty.
QList<TaskRecord> activeTasksOfAppKind(TaskQueue &queue, const QString &appId, ETaskKind kind)
{
    QList<TaskRecord> active;
    for (const TaskRecord &task : queue.currentTaskList())
        if (task.appId == appId && task.kind == kind && task.isActive())
            active << task;
    return active;
}

bool hasKind(const QList<TaskRecord> &tasks, ETaskKind kind)
{
    return std::any_of(tasks.begin(), tasks.end(), [kind](const TaskRecord &task) { return task.kind == kind; });
}

// The hint about AI is added only while AI is off, because then the language rule may be what
// removed the targets; with AI on the error carries no hint.
OperationError noTargetError(bool aiOn)
{
    std::optional<QString> hint;
    if (!aiOn)
        hint = aiTurnedOffError().hint();
    return OperationError(EActionFailure::invalid, texts::currentTranslations().agent().noBringTarget(), hint);
}

} // namespace

QCoro::Task<ActionAnswer> keywordsFindAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context)
{
    const TrackedApp app = co_await registry.toolAppArg(args);
    const QStringList markets = toolArgMarkets(app, args);
    BrandKeep brands;
    // An own_brand argument wins; without one, own is on for every kind of app but an idea.
    brands.own = toolArgBool(args, QStringLiteral("own_brand"), app.kind != EAppKind::idea);
    brands.others = toolArgBool(args, QStringLiteral("other_brands"), false);
    const QString hint = toolArgOptionalText(args, QStringLiteral("hint")).value_or(QString());
    const bool scan = toolArgBool(args, QStringLiteral("scan"), true);

    const auto services = registry.servicesHandle();
    TaskQueue &queue = services->resolve<TaskQueue>();
    FindKeywordsOptions options;
    options.brands = brands;
    options.seedText = hint;
    options.useStoreHints = true;
    options.origin = context.origin;
    QList<TaskRecord> tasks;
    if (scan) {
        KeywordsAndScanRequest request;
        request.app = app;
        request.markets = markets;
        request.find = options;
        const std::optional<ScanRequestOutcome> queued =
            requestKeywordsAndScan(services->resolve<ScanEngine>(), services->make<KeywordFinder>(), request);
        if (queued) {
            if (queued->findTask)
                tasks << *queued->findTask;
            if (queued->scanTask)
                tasks << *queued->scanTask;
        }
    } else if (const auto found = queueFindKeywords(queue, services->make<KeywordFinder>(), app, markets, options)) {
        tasks << *found;
    }
    // A scan task can be queued without a find task, so the test is on the kind and not on an
    // empty list; the app's active find tasks are then added after the scan task.
    if (!hasKind(tasks, ETaskKind::findKeywords))
        tasks << activeTasksOfAppKind(queue, app.id, ETaskKind::findKeywords);
    co_return co_await answerWithTasks(registry, tasks, std::move(context));
}

QCoro::Task<ActionAnswer> keywordsBringAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context)
{
    const TrackedApp app = co_await registry.toolAppArg(args);
    const QStringList targets = toolArgMarkets(app, args, QStringLiteral("to"));
    const std::optional<QString> from = optionalAppMarketArg(app, args, QStringLiteral("from"));
    std::optional<std::vector<TrackedKeyword>> keywords;
    if (hasToolArg(args, QStringLiteral("keywords")))
        keywords = co_await toolArgKeywords(registry, app, args);
    // Equal answers mean both or neither were given, and both cases fail. Past this point exactly
    // one is set, which is why *from is read below without a test.
    if (from.has_value() == keywords.has_value())
        throw OperationError(EActionFailure::invalid, texts::currentTranslations().agent().fromOrKeywords(),
                             QStringLiteral("Give from (a market whose targeted keywords go) or keywords — one of "
                                            "them."));
    const bool aiOn = aiConnectionFor(registry.currentSettings(), AiPurpose::smart).has_value();

    const auto services = registry.servicesHandle();
    TaskQueue &queue = services->resolve<TaskQueue>();
    std::optional<TaskRecord> queued;
    if (keywords) {
        QStringList sources;
        for (const TrackedKeyword &keyword : *keywords)
            if (!sources.contains(keyword.marketCode))
                sources << keyword.marketCode;
        QStringList kept;
        for (const QString &target : targets) {
            // A target stays when at least one keyword can come from a different market; without
            // AI that market must also share its language. With AI on, keywords from A alone and
            // targets A and B keep only B, while keywords from A and B keep both, as each is
            // served by the other.
            const bool fromElsewhere = std::any_of(sources.begin(), sources.end(), [&](const QString &source) {
                return source != target && (aiOn || sameLanguage(source, target));
            });
            if (fromElsewhere)
                kept << target;
        }
        if (kept.isEmpty())
            throw noTargetError(aiOn);
        queued = queueBringKeywords(queue, services->make<BringRunner>(), app, *keywords, kept, context.origin);
    } else {
        QStringList kept;
        if (aiOn) {
            for (const QString &target : targets)
                if (target != *from)
                    kept << target;
        } else {
            // The same language limit as in the keywords branch, applied to the single market in
            // from.
            kept = marketsSharingLanguage(*from, targets);
        }
        if (kept.isEmpty())
            throw noTargetError(aiOn);
        queued = queueBringKeywordsFromMarket(queue, services->make<BringRunner>(), app, *from, kept, context.origin);
    }
    QList<TaskRecord> tasks;
    if (queued)
        tasks << *queued;
    else
        tasks = activeTasksOfAppKind(queue, app.id, ETaskKind::bringKeywords);
    co_return co_await answerWithTasks(registry, tasks, std::move(context));
}

} // namespace quorvel
