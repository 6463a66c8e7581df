/*
 * Fills the shell's numbered rows in the service seeds. Each row is a function that, when run with
 * a container, registers how to make one service; the service itself is built later, when someone
 * asks the container for it. Use cases and controllers are registered as factories and the folders
 * store as a singleton, so separately made objects work on the same store. Services that may be
 * absent are looked up in a way that lets their users be made without them.
 */
#include "app/ui/shell/shell_service_rows.h"

#include "app/ai/clients/ai_gateway.h"
#include "app/core/controllers/chat_controller.h"
#include "app/core/db/local_database.h"
#include "app/core/lifecycle/error_notice.h"
#include "app/core/services/core_holders.h"
#include "app/core/settings/notice_service.h"
#include "app/core/tasks/task_queue.h"
#include "app/ui/shell/shell_controller.h"
#include "app/ui/shell/shell_use_cases.h"

namespace quorvel {

namespace {

using Container = ServiceContainer;

// Each value is an index into areaRows, so the numbers must stay distinct: assigning a second row
// to the same index would replace the first. The enum is unscoped so that its values convert to
// int without a cast.
enum Row {
    writeBoolPreferenceRow = 24,
    writeDoublePreferenceRow = 25,
    openAppPreferenceRow = 26,
    writeTextPreferenceRow = 27,
    sidebarFoldedRow = 28,
    removePreferenceRow = 29,
    readBoolPreferenceRow = 31,
    sidebarWidthRow = 32,
    chatOpenRow = 34,
    chatWidthRow = 35,
    foldersRepositoryRow = 101,
    allAppsRow = 173,
    findAppRow = 174,
    appsStreamRow = 175,
    appsQueryRow = 176,
    updateAppRow = 177,
    saveAppOrderRow = 178,
    loadFoldersRow = 185,
    foldersStreamRow = 186,
    createFolderRow = 187,
    saveFolderRow = 188,
    saveFoldersRow = 189,
    deleteAppRow = 204,
    appDataRemovalRow = 257,
    removeFolderRow = 240,
    shellControllerRow = 294,
    chatControllerRow = 303,
};

// Two steps are nested here. The outer function is stored in the seeds and registers T when the
// row is run; the inner one calls `make` each time a T is wanted and moves the result into a new
// shared object. `make` is captured by value in both because this call has returned long before
// either runs.
template <typename T, typename Make>
void factoryRow(ServiceSeeds &seeds, int row, Make make)
{
    seeds.areaRows[row] = [make](Container &c) {
        c.registerFactory<T>([make](Container &c) { return std::make_shared<T>(make(c)); });
    };
}

// The key is kept as a bare pointer until the preference is made, so pass a string literal or
// something that lives as long. In the initializer the outer braces are for T and the inner ones
// for its ShellPreference base, in the order store, key.
template <typename T>
void preferenceRow(ServiceSeeds &seeds, int row, const char *key)
{
    factoryRow<T>(seeds, row, [key](Container &c) {
        T preference{{c.resolve<PreferencesAccess>(), QString::fromLatin1(key)}};
        return preference;
    });
}

// Stops the app's queued and running tasks before its rows go; none without a queue.
std::function<void(const QString &)> appTaskStopper(Container &c)
{
    // The queue is looked up once, when the use case is made; a queue added afterwards is not
    // picked up by that use case. The task list is read at each call instead, so tasks queued in
    // between are covered. Tasks that are no longer active are left alone.
    TaskQueue *queue = c.find<TaskQueue>();
    if (!queue)
        return {};
    return [queue](const QString &appId) {
        for (const TaskRecord &task : queue->currentTaskList())
            if (task.appId == appId && task.isActive())
                queue->stopTask(task.id);
    };
}

ShellServices shellServicesOf(Container &c)
{
    // ShellServices holds plain pointers and owns nothing, so these services must outlive the
    // controller. The task queue and the AI gateway come from find and may be null; the others
    // come from resolve, which gives a reference.
    ShellServices services;
    services.apps = &c.resolve<AppsRepository>();
    services.folders = &c.resolve<FoldersRepository>();
    services.tasks = c.find<TaskQueue>();
    services.preferences = &c.resolve<PreferencesAccess>();
    services.pendingOpenRequest = &c.resolve<KeywordFocusHolder>();
    services.screenContext = &c.resolve<ScreenContextHolder>();
    services.notices = &c.resolve<NoticeService>();
    services.aiGateway = c.find<AiGateway>();
    return services;
}

} // namespace

void addShellRows(ServiceSeeds &seeds)
{
    addScreenContextRow(seeds);
    // This accessor captures nothing and is copied into each row, so the rows do not depend on
    // this function's locals. The same holds for `apps` and `folders` below.
    auto preferences = [](Container &c) -> PreferencesAccess & { return c.resolve<PreferencesAccess>(); };
    factoryRow<WriteBoolPreferenceUseCase>(seeds, writeBoolPreferenceRow, [preferences](Container &c) {
        return WriteBoolPreferenceUseCase{preferences(c)};
    });
    factoryRow<WriteDoublePreferenceUseCase>(seeds, writeDoublePreferenceRow, [preferences](Container &c) {
        return WriteDoublePreferenceUseCase{preferences(c)};
    });
    factoryRow<WriteTextPreferenceUseCase>(seeds, writeTextPreferenceRow, [preferences](Container &c) {
        return WriteTextPreferenceUseCase{preferences(c)};
    });
    factoryRow<RemovePreferenceUseCase>(
        seeds, removePreferenceRow, [preferences](Container &c) { return RemovePreferenceUseCase{preferences(c)}; });
    factoryRow<ReadBoolPreferenceUseCase>(seeds, readBoolPreferenceRow, [preferences](Container &c) {
        return ReadBoolPreferenceUseCase{preferences(c)};
    });
    // The last argument is the name the value is stored under. Changing it leaves the saved value
    // behind, and the preference then reads as unset.
    preferenceRow<OpenAppPreference>(seeds, openAppPreferenceRow, "openApp");
    preferenceRow<SidebarFoldedPreference>(seeds, sidebarFoldedRow, "sidebarFolded");
    preferenceRow<SidebarWidthPreference>(seeds, sidebarWidthRow, "sidebarWidth");
    preferenceRow<ChatOpenPreference>(seeds, chatOpenRow, "chatOpen");
    preferenceRow<ChatWidthPreference>(seeds, chatWidthRow, "chatWidth");
    // One shared instance is needed: the change stream connects to this object's signal, and a
    // change made through a separate repository object would not reach those listeners.
    seeds.areaRows[foldersRepositoryRow] = [](Container &c) {
        c.registerSingleton<FoldersRepository>(
            [](Container &c) { return std::make_shared<FoldersRepository>(c.resolve<LocalDatabase>()); });
    };

    auto apps = [](Container &c) -> AppsRepository & { return c.resolve<AppsRepository>(); };
    auto folders = [](Container &c) -> FoldersRepository & { return c.resolve<FoldersRepository>(); };
    factoryRow<AllTrackedAppsUseCase>(seeds, allAppsRow,
                                      [apps](Container &c) { return AllTrackedAppsUseCase{apps(c)}; });
    factoryRow<FindAppByIdUseCase>(seeds, findAppRow, [apps](Container &c) { return FindAppByIdUseCase{apps(c)}; });
    factoryRow<AppsChangeStreamUseCase>(seeds, appsStreamRow,
                                        [apps](Container &c) { return AppsChangeStreamUseCase{apps(c)}; });
    factoryRow<AppsStoreQueryUseCase>(seeds, appsQueryRow,
                                      [apps](Container &c) { return AppsStoreQueryUseCase{apps(c)}; });
    factoryRow<UpdateAppUseCase>(seeds, updateAppRow, [apps](Container &c) { return UpdateAppUseCase{apps(c)}; });
    factoryRow<SaveAppOrderUseCase>(seeds, saveAppOrderRow,
                                    [apps](Container &c) { return SaveAppOrderUseCase{apps(c)}; });
    factoryRow<LoadFoldersUseCase>(seeds, loadFoldersRow,
                                   [folders](Container &c) { return LoadFoldersUseCase{folders(c)}; });
    factoryRow<FoldersChangeStreamUseCase>(seeds, foldersStreamRow,
                                           [folders](Container &c) { return FoldersChangeStreamUseCase{folders(c)}; });
    factoryRow<CreateFolderUseCase>(seeds, createFolderRow,
                                    [folders](Container &c) { return CreateFolderUseCase{folders(c)}; });
    factoryRow<SaveFolderUseCase>(seeds, saveFolderRow,
                                  [folders](Container &c) { return SaveFolderUseCase{folders(c)}; });
    factoryRow<SaveFoldersUseCase>(seeds, saveFoldersRow,
                                   [folders](Container &c) { return SaveFoldersUseCase{folders(c)}; });
    // The stopper is built together with the use case and is empty when there is no task queue;
    // the deletion then gets an empty function.
    factoryRow<DeleteAppUseCase>(seeds, deleteAppRow, [apps](Container &c) {
        return DeleteAppUseCase{apps(c), appTaskStopper(c)};
    });
    factoryRow<AppDataRemovalUseCase>(seeds, appDataRemovalRow, [apps](Container &c) {
        return AppDataRemovalUseCase{apps(c), appTaskStopper(c)};
    });
    // The apps store is needed too, because the folder's apps are moved out before the folder is
    // deleted.
    factoryRow<RemoveFolderUseCase>(seeds, removeFolderRow, [apps, folders](Container &c) {
        return RemoveFolderUseCase{folders(c), apps(c)};
    });

    // Made anew for each frame, which disposes it with itself.
    seeds.areaRows[shellControllerRow] = [](Container &c) {
        c.registerFactory<ShellController>(
            [](Container &c) { return std::make_shared<ShellController>(shellServicesOf(c)); });
    };
    seeds.areaRows[chatControllerRow] = [](Container &c) {
        c.registerFactory<ChatController>([](Container &c) {
            ChatController::Services services;
            services.preferences = &c.resolve<PreferencesAccess>();
            services.screenContext = &c.resolve<ScreenContextHolder>();
            services.showError = &showErrorNotice;
            // Calls are set only if the container has a kind for them. Otherwise the field keeps
            // its default and the chat controller is made all the same.
            if (c.kindOf<ChatCalls>())
                services.calls = c.make<ChatCalls>();
            return std::make_shared<ChatController>(std::move(services));
        });
    };
}

} // namespace quorvel
