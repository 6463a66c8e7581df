/*
 * Adds, changes and removes tracked apps for tool calls and answers each call with JSON. Each
 * action turns its arguments into values first, then gets repositories or use cases from the
 * service container and awaits their writes. The helpers read the app and the whole app tree from
 * the database again, so that each step of an update starts from what the step before it has
 * stored. Adding and updating answer with the app's full detail, removing with a summary of the
 * copy read before the deletion.
 */
#include "app/ai/actions/handlers/app_actions.h"

#include "app/ai/actions/handlers/folder_actions.h"
#include "app/ai/actions/handlers/store_app_lookup.h"
#include "app/keywords/apps/tracked_app_adding.h"
#include "app/core/db/apps_repository.h"
#include "app/core/db/folders_repository.h"
#include "app/core/tasks/task_queue.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

namespace quorvel {

namespace {

// When the id is no longer found, the copy passed in comes back, so callers get an app in either
// case.
QCoro::Task<TrackedApp> reloadApp(AppsRepository &apps, TrackedApp app)
{
    auto finding = apps.findAppById(app.id);
    const std::optional<TrackedApp> stored = co_await finding;
    co_return stored.value_or(app);
}

// Apps and folders are read again at each call, since a tree built before a kind change would
// still hold the app in its old place.
QCoro::Task<AppTree> currentTree(AppsRepository &apps, FoldersRepository &folders)
{
    auto loadingApps = apps.loadAllApps();
    const std::vector<TrackedApp> all = co_await loadingApps;
    auto loadingFolders = folders.loadFolders();
    const std::vector<FolderRecord> allFolders = co_await loadingFolders;
    co_return fillAppTree(all, allFolders);
}

} // namespace

ActionAnswer appDetailJson(const TrackedApp &app, const std::vector<FolderRecord> &folders)
{
    ActionAnswer json = appSummaryJson(app);
    json["markets"] = ActionAnswer::array();
    for (const QString &market : app.markets)
        json["markets"].push_back(market.toStdString());
    // A folder id that matches none of the given folders leaves the key out, the same as for an
    // app without a folder.
    if (app.folderId)
        for (const auto &folder : folders)
            if (folder.id == *app.folderId) {
                json["folder"] = folder.name.toStdString();
                break;
            }
    if (!app.categories.isEmpty()) {
        json["categories"] = ActionAnswer::array();
        for (const QString &category : app.categories)
            json["categories"].push_back(category.toStdString());
    }
    if (!app.about.isEmpty())
        json["about"] = app.about.toStdString();
    return json;
}

QCoro::Task<ActionAnswer> appAddAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext)
{
    const AppSettings settings = registry.currentSettings();
    const QString market = storeMarketArg(args, settings).second;
    // An idea is not among the choices here, and a call without a kind adds the app as mine.
    const EAppKind kind =
        toolArgChoice(std::vector<EAppKind>{EAppKind::mine, EAppKind::competitor}, QStringLiteral("kind"), args)
            .value_or(EAppKind::mine);
    const QString query = toolArgText(args, QStringLiteral("query"));
    AppCard card = co_await lookupStoreApp(registry, query, market);

    const auto services = registry.servicesHandle();
    const std::shared_ptr<AddTrackedAppUseCase> adding = services->make<AddTrackedAppUseCase>();
    auto addingApp = (*adding)(std::move(card), market, kind);
    const AddedApp added = co_await addingApp;
    auto loadingFolders = services->resolve<FoldersRepository>().loadFolders();
    const std::vector<FolderRecord> allFolders = co_await loadingFolders;
    ActionAnswer answer = ActionAnswer::object();
    answer["app"] = appDetailJson(added.app, allFolders);
    answer["new"] = !added.trackedBefore;
    if (added.note)
        answer["note"] = cardUnreadNote(*added.note).toStdString();
    answer["hint"] = "keywords_find looks for its keywords and scans them; keywords_add adds phrases of your own.";
    co_return answer;
}

// An argument that is not given stays an empty optional and leaves its part of the app alone.
// Fields, kind and folder are written in that order, so a call with both a kind and a folder moves
// the app when its new kind is already stored.
QCoro::Task<ActionAnswer> appUpdateAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext)
{
    const TrackedApp app = co_await registry.toolAppArg(args);
    const QString marketsName = QStringLiteral("markets");
    const std::optional<QStringList> marketTexts = toolArgStringList(args, marketsName);
    const std::optional<QString> about = toolArgOptionalText(args, QStringLiteral("about"));
    const auto kind =
        toolArgChoice(std::vector<EAppKind>{EAppKind::mine, EAppKind::competitor}, QStringLiteral("kind"), args);
    const std::optional<QString> folderText = toolArgOptionalText(args, QStringLiteral("folder"));
    const auto &agent = texts::currentTranslations().agent();

    // Every refusal comes before anything is written.
    if (kind && app.kind == EAppKind::idea)
        throw OperationError(EActionFailure::invalid, agent.ideaKind({.name = app.name}),
                             QStringLiteral("idea_link turns an idea into the app it became."));
    // Stays empty both without a folder argument and for an empty text; folderText tells the two
    // apart later, where the empty text takes the app out of its folder.
    std::optional<FolderRecord> folder;
    if (folderText && !folderText->isEmpty())
        folder = co_await toolFolderArg(registry, args);
    std::optional<QStringList> markets;
    if (marketTexts) {
        if (marketTexts->isEmpty())
            throw OperationError(EActionFailure::invalid, agent.missing({.argument = marketsName}));
        // Duplicates are dropped after each text is resolved, so two texts that resolve to the
        // same market give one entry, at the place of the first.
        QStringList resolved;
        for (const QString &text : *marketTexts) {
            const QString market = marketOfStore(app.store, text);
            if (!resolved.contains(market))
                resolved.append(market);
        }
        markets = resolved;
    }

    const auto services = registry.servicesHandle();
    AppsRepository &apps = services->resolve<AppsRepository>();
    FoldersRepository &folders = services->resolve<FoldersRepository>();
    if (markets || about) {
        // Other awaits may lie between the first read of the app and this point, so the given
        // fields are set on a fresh copy and the rest goes back as stored.
        TrackedApp changed = co_await reloadApp(apps, app);
        if (markets)
            changed.markets = *markets;
        if (about)
            changed.about = *about;
        auto updating = apps.updateApp(changed);
        co_await updating;
    }
    if (kind) {
        const AppTree tree = co_await currentTree(apps, folders);
        const TrackedApp current = co_await reloadApp(apps, app);
        auto saving = apps.saveAppOrder(changeAppKind(tree, current, *kind));
        co_await saving;
    }
    if (folderText) {
        const AppTree tree = co_await currentTree(apps, folders);
        const TrackedApp current = co_await reloadApp(apps, app);
        // Stays empty when an empty folder text meets an app that is in no folder; saveAppOrder
        // then gets an empty list.
        std::vector<TrackedApp> moved;
        if (folder)
            moved = moveAppToGroupEnd(tree, current, AppGroupKey::ofFolder(folder->id));
        else if (current.folderId)
            moved = takeAppOutOfFolder(tree, current);
        auto saving = apps.saveAppOrder(moved);
        co_await saving;
    }
    const TrackedApp stored = co_await reloadApp(apps, app);
    auto loadingFolders = folders.loadFolders();
    const std::vector<FolderRecord> allFolders = co_await loadingFolders;
    ActionAnswer answer = ActionAnswer::object();
    answer["app"] = appDetailJson(stored, allFolders);
    co_return answer;
}

QCoro::Task<ActionAnswer> appRemoveAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext)
{
    // Removing takes an id, a store id or a whole name: never a part of a name.
    const AppArgRules wholeName{.wholeNameOnly = true};
    const TrackedApp app = co_await registry.toolAppArg(args, wholeName);
    const auto services = registry.servicesHandle();
    TaskQueue &queue = services->resolve<TaskQueue>();
    // The queue is captured by reference, which holds because services stays in this coroutine
    // until the deletion has been awaited.
    const auto stopTasks = [&queue](const QString &appId) {
        for (const auto &task : queue.currentTaskList())
            if (task.appId == appId && task.isActive())
                queue.stopTask(task.id);
    };
    auto deleting = services->resolve<AppsRepository>().deleteApp(app, stopTasks);
    co_await deleting;
    ActionAnswer answer = ActionAnswer::object();
    answer["removed"] = appSummaryJson(app);
    co_return answer;
}

} // namespace quorvel
