/*
 * Creates an idea, links it to a store app or merges it into a tracked app, for AI tool calls.
 * Creation checks its arguments, stores the idea and then starts the set-up, whose tasks are
 * answered together with the idea. A full queue at that point does not undo the idea; it becomes a
 * hint in the answer. Linking and merging first resolve the idea through the registry and refuse
 * an unfit target before their use case runs.
 */
#include "app/ai/actions/handlers/idea_actions.h"

#include "app/ai/actions/handlers/app_actions.h"
#include "app/ai/actions/handlers/store_app_lookup.h"
#include "app/ai/actions/handlers/task_actions.h"
#include "app/ai/clients/ai_gateway.h"
#include "app/core/db/apps_repository.h"
#include "app/core/db/folders_repository.h"
#include "app/core/tasks/task_queue.h"
#include "app/keywords/ideas/idea_operations_rows.h"
#include "app/keywords/ideas/store_categories.h"
#include "app/keywords/scans/keywords_and_scan.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

namespace quorvel {

namespace {

// Caps only the ids written into the hint, not the categories that are accepted.
constexpr int categoriesInHint = 60;

const texts::AgentTexts &agentTexts()
{
    return texts::currentTranslations().agent();
}

QCoro::Task<ActionAnswer> detailOf(ServiceContainer &services, TrackedApp app)
{
    // The app is read again because its record may have changed since the caller got it. If it is
    // no longer stored, the caller's copy is shown instead.
    auto finding = services.resolve<AppsRepository>().findAppById(app.id);
    const std::optional<TrackedApp> stored = co_await finding;
    auto loadingFolders = services.resolve<FoldersRepository>().loadFolders();
    const std::vector<FolderRecord> folders = co_await loadingFolders;
    co_return appDetailJson(stored.value_or(app), folders);
}

// The idea's store markets named by the list, repeats dropped, first place kept.
QStringList ideaMarketsArg(EStore store, const ToolArgs &args)
{
    QStringList markets;
    // Texts are resolved to market codes before the repeat check, so two texts that resolve to the
    // same market leave one entry. An absent list gives no markets.
    for (const QString &text : toolArgStringList(args, QStringLiteral("markets")).value_or(QStringList{})) {
        const QString market = marketOfStore(store, text);
        if (!markets.contains(market))
            markets.append(market);
    }
    return markets;
}

void requireKnownCategory(EStore store, const QString &category)
{
    // No category is a valid choice: it leaves the pick to the shaping step.
    if (category.isEmpty())
        return;
    // Hints are the same in every language: the ids come in the order of the English names.
    QStringList ids;
    // The loop runs through all categories even when the hint is full. With 75 of them, the 70th
    // is still accepted, while an unknown one is answered with the first 60 ids.
    for (const auto &choice : storeCategories(store, texts::TranslationSettings::instance().englishTable())) {
        if (choice.id == category)
            return;
        if (ids.size() < categoriesInHint)
            ids.append(choice.id);
    }
    throw OperationError(EActionFailure::invalid,
                         agentTexts().unknownCategory({.store = storeDisplayName(store), .category = category}),
                         QStringLiteral("Leave category out: the AI of Quorvel picks one. Or one of: ") +
                             ids.join(QStringLiteral(", ")) + QLatin1Char('.'));
}

// The set-up the window starts for a new idea: its shaping by the AI where something is
// left to it, the find of its keywords in its markets and the scan after it.
struct IdeaSetUp
{
    // In the order shaping, find, scan, with those that were not queued left out.
    QList<TaskRecord> tasks;
    // The message of the refusal when the queue had no room; empty otherwise.
    std::optional<QString> queueFull;
};

IdeaSetUp startIdeaSetUp(ServiceContainer &services, const TrackedApp &idea, IdeaShapeRequest shaping,
                         EActionOrigin origin)
{
    IdeaSetUp setUp;
    // Without markets there is nowhere to look for keywords, so nothing is queued, and shaping is
    // not started either.
    if (idea.markets.isEmpty())
        return setUp;
    KeywordsAndScanRequest request;
    request.app = idea;
    request.markets = idea.markets;
    // An idea has no brand of its own, and names of others are no phrases for it.
    request.find.brands = BrandKeep{false, false};
    // The origin goes both to the find here and to the shaping options below, so the two are
    // marked as coming from the same kind of caller.
    request.find.origin = origin;
    if (shaping.asksAnything()) {
        const std::shared_ptr<StartShapeIdeaTaskUseCase> shape = services.make<StartShapeIdeaTaskUseCase>();
        // The callback owns copies of the idea and the shaping request, so it does not depend on
        // this function's locals. The settings store is held by reference and has to outlive it.
        // Whether the AI is ready is judged from the settings at the moment the callback runs.
        request.shapeIdea = [shape, idea, shaping, origin, &settings = services.resolve<SettingsStore>()] {
            ShapeIdeaOptions options;
            options.origin = origin;
            (*shape)(idea, shaping, isAiReadyFor(settings.current(), AiPurpose::smart), options);
        };
    }
    std::optional<ScanRequestOutcome> queued;
    // Only a full queue is turned into a result, since the idea is already stored and can be set
    // up later. Other errors pass on to the caller.
    try {
        queued = (*services.make<KeywordsAndScanRequester>())(std::move(request));
    } catch (const TaskQueueFullError &) {
        setUp.queueFull = toOperationError(std::current_exception()).message();
        return setUp;
    }
    // The outcome of the request carries the find and scan tasks but not the shaping one, so that
    // is looked up in the queue by kind, app and being active.
    for (const TaskRecord &task : services.resolve<TaskQueue>().currentTaskList())
        if (task.kind == ETaskKind::shapeIdea && task.appId == idea.id && task.isActive())
            setUp.tasks.append(task);
    if (queued && queued->findTask)
        setUp.tasks.append(*queued->findTask);
    if (queued && queued->scanTask)
        setUp.tasks.append(*queued->scanTask);
    return setUp;
}

} // namespace

QCoro::Task<ActionAnswer> ideaCreateAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context)
{
    // Markets are read against the store, so the store has to be known first.
    const EStore store = storeArg(args);
    const QString about = toolArgText(args, QStringLiteral("about"));
    const QString givenName = toolArgOptionalText(args, QStringLiteral("name")).value_or(QString());
    const QStringList markets = ideaMarketsArg(store, args);
    const QString category = toolArgOptionalText(args, QStringLiteral("category")).value_or(QString());
    const QStringList phrases = toolArgStringList(args, QStringLiteral("phrases")).value_or(QStringList{});
    // Every argument is read before the store is: a wrong one is named whatever the store.
    requireStoreModule(registry.currentSettings(), store);
    requireKnownCategory(store, category);
    // These choices use the current language, unlike the hint of requireKnownCategory, which uses
    // the English table.
    const std::vector<CategoryChoice> choices = storeCategories(store, texts::currentTranslations());

    IdeaDraft draft;
    // An idea needs a name before the AI has answered, so one is made from the description. nameIt
    // below then tells the shaping that this name is open to change.
    draft.name = givenName.isEmpty() ? titleFromWords(about) : givenName;
    draft.about = about;
    draft.store = store;
    draft.markets = markets;
    draft.category = category;
    draft.phrases = phrases;
    const auto services = registry.servicesHandle();
    auto creating = (*services->make<CreateIdeaUseCase>())(std::move(draft));
    const TrackedApp idea = co_await creating;

    IdeaShapeRequest shaping;
    shaping.nameIt = givenName.isEmpty();
    // The choices are handed over only if the stored idea has no category. An empty list in the
    // request therefore means that there is none to pick.
    if (idea.categories.isEmpty())
        shaping.categories = choices;
    // The set-up has to start before the next line, which moves the context away along with its
    // origin.
    const IdeaSetUp setUp = startIdeaSetUp(*services, idea, std::move(shaping), context.origin);
    auto answering = answerWithTasks(registry, setUp.tasks, std::move(context));
    const ActionAnswer tasks = co_await answering;

    ActionAnswer answer = ActionAnswer::object();
    // Read after the tasks have been answered, so changes they had stored by then show in the
    // detail.
    answer["idea"] = co_await detailOf(*services, idea);
    // The task fields are put beside "idea" at the top level. The queue hint is written after
    // them, so it replaces a "hint" that came with the tasks.
    for (const auto &[key, value] : tasks.items())
        answer[key] = value;
    if (setUp.queueFull)
        answer["hint"] = (QStringLiteral("The queue was full, so its set-up did not start (") + *setUp.queueFull +
                          QStringLiteral("): call keywords_find later."))
                             .toStdString();
    co_return answer;
}

QCoro::Task<ActionAnswer> ideaLinkAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext)
{
    const AppArgRules ideaOnly{.ideaOnly = true};
    const TrackedApp idea = co_await registry.toolAppArg(args, ideaOnly, QStringLiteral("idea"));
    const std::optional<QString> marketText = toolArgOptionalText(args, QStringLiteral("market"));
    QString market;
    // An empty text counts as no market. The fallback is the first market of the idea, or the
    // example market of its store when it has none: an idea with markets us and de is looked up in
    // us.
    if (marketText && !marketText->isEmpty())
        market = marketOfStore(idea.store, *marketText);
    else
        market = idea.markets.isEmpty() ? exampleMarketOf(idea.store) : idea.markets.front();
    // Only these two kinds are accepted, so a link cannot leave the app an idea. Without the
    // argument it becomes the user's own app.
    const EAppKind kind =
        toolArgChoice(std::vector<EAppKind>{EAppKind::mine, EAppKind::competitor}, QStringLiteral("kind"), args)
            .value_or(EAppKind::mine);
    const QString query = toolArgText(args, QStringLiteral("query"));
    AppCard card = co_await lookupStoreApp(registry, query, market);

    const QString trackedHint =
        QStringLiteral("This app is tracked already: idea_merge moves the phrases of the idea into it.");
    const std::vector<TrackedApp> apps = co_await registry.trackedApps();
    // Ids are compared within the same store only. Tracked entries without a store id, such as an
    // idea not yet linked, cannot match.
    for (const auto &app : apps)
        if (app.store == idea.store && app.storeId && *app.storeId == card.id)
            throw OperationError(EActionFailure::invalid, agentTexts().alreadyTracked({.name = app.name}), trackedHint);

    // Copied now because the card is moved into the use case, while the error below still needs
    // its name.
    const QString cardName = card.name;
    const auto services = registry.servicesHandle();
    auto linking = (*services->make<LinkIdeaToStoreAppUseCase>())(idea, std::move(card), market, kind);
    const std::optional<LinkedIdea> linked = co_await linking;
    // The store app became tracked while its card was read.
    if (!linked)
        throw OperationError(EActionFailure::invalid, agentTexts().alreadyTracked({.name = cardName}), trackedHint);

    auto loadingFolders = services->resolve<FoldersRepository>().loadFolders();
    const std::vector<FolderRecord> folders = co_await loadingFolders;
    ActionAnswer answer = ActionAnswer::object();
    answer["app"] = appDetailJson(linked->app, folders);
    // The link stands even if part of the card could not be read; the answer then says so in a
    // note.
    if (linked->note)
        answer["note"] = cardUnreadNote(*linked->note).toStdString();
    answer["hint"] = "scan_run brings its places of today.";
    co_return answer;
}

QCoro::Task<ActionAnswer> ideaMergeAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext)
{
    // Merging removes the idea: never by a part of a name.
    const AppArgRules wholeIdea{.ideaOnly = true, .wholeNameOnly = true};
    const TrackedApp idea = co_await registry.toolAppArg(args, wholeIdea, QStringLiteral("idea"));
    const AppArgRules wholeName{.wholeNameOnly = true};
    const TrackedApp app = co_await registry.toolAppArg(args, wholeName);
    // The idea kind is refused as a target, which also stops an idea from being merged into itself
    // and then removed.
    if (app.kind == EAppKind::idea)
        throw OperationError(EActionFailure::invalid, agentTexts().mergeIntoApp({.name = app.name}),
                             QStringLiteral("Give a tracked app as app."));
    const auto services = registry.servicesHandle();
    auto merging = (*services->make<MergeIdeaIntoAppUseCase>())(idea, app);
    const IdeaMerge merged = co_await merging;
    ActionAnswer answer = ActionAnswer::object();
    // This is the app as it was read before the merge; the counts of the merge come from its own
    // result.
    answer["app"] = appSummaryJson(app);
    answer["added"] = merged.added;
    answer["skippedMarkets"] = merged.skippedMarkets;
    co_return answer;
}

} // namespace quorvel
