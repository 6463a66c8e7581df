/*
 * Fills a new service container row by row from registrationList() and hands it back ready for
 * use. registerServices drives the work: registerAll picks for each row an area's own function, a
 * skip or the built-in case in registerRow, and readyServices then applies the language and makes
 * the watchers. Factories fetch their neighbours from the container, so those must be registered
 * by the time a factory runs. The seeds are copied into closures that outlive the registration,
 * among them the recipe for the next container. A failed step leads to disposal before the
 * exception reaches the caller.
 */
#include "app/core/services/service_registration.h"

#include "app/core/controllers/settings_controller.h"
#include "app/core/controllers/settings_use_cases.h"
#include "app/core/db/app_cards_repository.h"
#include "app/core/db/apps_repository.h"
#include "app/core/db/chat_store.h"
#include "app/core/db/idea_reports_store.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/db/local_database.h"
#include "app/core/lifecycle/desktop_shell.h"
#include "app/core/lifecycle/desktop_use_cases.h"
#include "app/core/lifecycle/idle_quit_watcher.h"
#include "app/core/lifecycle/quit_flow.h"
#include "app/core/lifecycle/run_end_ports.h"
#include "app/core/lifecycle/scheduled_run_watcher.h"
#include "app/core/lifecycle/settings_scan_job_source.h"
#include "app/core/prefs/preference_loader.h"
#include "app/core/prefs/preferences_access.h"
#include "app/core/secrets/credential_store.h"
#include "app/core/services/core_holders.h"
#include "app/core/services/service_rebuild.h"
#include "app/core/settings/notice_service.h"
#include "app/core/tasks/task_queue.h"
#include "platform/desktop/support_folder.h"
#include "platform/diagnostics/log.h"

#include <qcoro/qcorofuture.h>

#include <exception>

namespace quorvel {

namespace {

using Container = ServiceContainer;

// The row of the list where the screens' shared context is registered.
constexpr int screenContextRow = 18;

// A null seed registers nothing, so a later find for that type comes back empty instead of giving
// a registered null.
template <typename T>
void addIfPresent(Container &container, std::shared_ptr<T> service)
{
    if (service)
        container.add<T>(std::move(service));
}

// A store or repository over the app's database, one for the life of the container.
template <typename Store>
void registerOverDatabase(Container &c)
{
    // The store is built on a reference to the container's one database, so LocalDatabase must be
    // registered before the store is made, and the store must not be used after the database is
    // closed.
    c.registerSingleton<Store>([](Container &c) { return std::make_shared<Store>(c.resolve<LocalDatabase>()); });
}

// Makes the registration of one row that is registered now.
void registerRow(Container &c, std::weak_ptr<Container> weak, const RegistrationRow &row, const ServiceSeeds &seeds)
{
    // The case numbers are the positions in the registration list. Renumbering a row there means
    // changing its case here too, or the row gets another row's service or ends in the default
    // branch.
    switch (row.position) {
    case 4:
        c.registerFactory<DesktopShellPresence>([](Container &) { return std::make_shared<DesktopShellPresence>(); });
        return;
    case 5:
        c.registerFactory<TaskSchedulerOpener>([](Container &) { return std::make_shared<TaskSchedulerOpener>(); });
        return;
    case 6:
        c.registerFactory<NoticePermissionRead>([](Container &) { return std::make_shared<NoticePermissionRead>(); });
        return;
    case 7:
        c.registerFactory<NoticePermissionAsk>([](Container &) { return std::make_shared<NoticePermissionAsk>(); });
        return;
    case 8:
        c.registerFactory<DesktopShellCall>([](Container &) { return std::make_shared<DesktopShellCall>(); });
        return;
    case 10:
        c.registerSingleton<NoticeService>([](Container &) { return std::make_shared<NoticeService>(); });
        return;
    case 11:
        // The seeds are captured by value because the container keeps this factory longer than the
        // caller's reference is sure to last. An empty makeCredentialStore means the standard
        // store.
        c.registerSingleton<CredentialStore>([seeds](Container &) {
            return seeds.makeCredentialStore ? seeds.makeCredentialStore() : std::make_shared<CredentialStore>();
        });
        return;
    case 19:
        c.registerSingleton<KeywordFocusHolder>([](Container &) { return std::make_shared<KeywordFocusHolder>(); },
                                                [](KeywordFocusHolder &holder) -> QCoro::Task<void> {
                                                    // The disposer has to return a task although
                                                    // dispose() finishes at once; the co_return is what
                                                    // makes the lambda a coroutine.
                                                    holder.dispose();
                                                    co_return;
                                                });
        return;
    case 20:
        c.registerSingleton<PreferencesAccess>([](Container &c) {
            std::shared_ptr<PreferenceStore> store = c.make<PreferenceStore>();
            return std::make_shared<PreferencesAccess>(std::move(store));
        });
        return;
    case 21:
        c.registerSingleton<SettingsStore>(
            [seeds](Container &c) {
                // The store shares ownership of the preferences but gets the notice service as a
                // plain pointer, so the notice service has to stay alive as long as the store may
                // report something.
                std::shared_ptr<PreferencesAccess> preferences = c.make<PreferencesAccess>();
                return std::make_shared<SettingsStore>(std::move(preferences), &c.resolve<NoticeService>(),
                                                       seeds.marketLanguages, seeds.languageSwitch);
            },
            // Writes in flight end before the store goes.
            [](SettingsStore &store) { return store.waitForSaves(); });
        return;
    case 52:
        // The daily task follows the scan settings through the runner from the start.
        c.registerSingleton<DailyScanJobSync>(
            [](Container &c) { return makeDailyScanJobSync(c.resolve<SettingsStore>(), desktopShell()); },
            [](DailyScanJobSync &sync) { return sync.dispose(); });
        return;
    case 61:
        // Made now, opened by its first statement: a start that ends early leaves no file.
        // Disposal closes the connection after the statements already sent.
        // The preference "testDatabase" puts a file of its own beside the main one.
        c.registerSingleton<LocalDatabase>(
            [](Container &c) {
                // The preference is read when the database object is made, so changing it has no
                // effect on the open file until a new container is built. An unset preference
                // counts as false and selects the main file.
                const bool test = c.resolve<PreferencesAccess>().boolValue(testDatabaseKey).value_or(false);
                return std::make_shared<LocalDatabase>(appDatabaseFilePath(test));
            },
            [](LocalDatabase &database) -> QCoro::Task<void> {
                // Awaiting the close keeps the disposal from counting as finished while the
                // connection is still open, which matters when a rebuild opens a database right
                // afterwards.
                QFuture<void> closing = database.closeDatabase();
                co_await closing;
            });
        return;
    case 71: {
        // A given task source takes the whole row: no TaskQueue is registered then, and no
        // disposer is attached to the source.
        if (seeds.tasks) {
            c.add<TaskListSource>(seeds.tasks);
            return;
        }
        // One queue, also the desktop's view of the tasks; at disposal it stops every task
        // and waits until no run is left.
        auto queue = std::make_shared<TaskQueue>();
        // The same object is registered under two types. Only this registration carries the
        // draining disposer, so the queue is not drained a second time through its TaskListSource
        // entry.
        c.registerSingleton<TaskQueue>([queue](Container &) { return queue; },
                                       [](TaskQueue &tasks) { return tasks.drainTaskQueue(); });
        c.add<TaskListSource>(queue);
        return;
    }
    case 98:
        registerOverDatabase<ChatStore>(c);
        return;
    case 99:
        registerOverDatabase<KeywordsStore>(c);
        return;
    case 100:
        registerOverDatabase<NumbersStore>(c);
        return;
    case 116:
        registerOverDatabase<ListingsStore>(c);
        return;
    case 133:
        registerOverDatabase<AppCardsRepository>(c);
        return;
    case 136:
        registerOverDatabase<IdeaReportsStore>(c);
        return;
    case 158:
        registerOverDatabase<SnapshotsStore>(c);
        return;
    case 172:
        registerOverDatabase<AppsRepository>(c);
        return;
    case 135: {
        // The container keeps this factory and the watcher, so a strong pointer to the container
        // in here would form a cycle that keeps it alive. With the weak one, shutdownApp receives
        // null if the container is already gone at quit time.
        c.registerLazySingleton<IdleQuitWatcher>(
            [seeds, weak](Container &c) {
                auto stopServices = [weak]() -> QCoro::Task<void> {
                    std::shared_ptr<ServiceContainer> container = weak.lock();
                    co_await shutdownApp(std::move(container));
                };
                // With no seed the watcher is handed a null timer.
                std::unique_ptr<IdleTimer> timer = seeds.makeIdleTimer ? seeds.makeIdleTimer() : nullptr;
                return std::make_shared<IdleQuitWatcher>(
                    desktopShell(), c.find<TaskListSource>(), c.find<ActionServerHandle>(), std::move(timer),
                    [stopServices]() { return quitSequence(stopServices, desktopShell()); }, &showErrorNotice);
            },
            [](IdleQuitWatcher &watcher) { return watcher.dispose(); });
        return;
    }
    // If both seeds are set, dailyScan wins and registerScans is not called; if neither is set,
    // the row registers nothing.
    case 224:
        // The engine lives with the keyword work above this layer, which hands in its
        // registration; a test may give a daily-scan check of its own instead.
        if (seeds.dailyScan)
            addIfPresent(c, seeds.dailyScan);
        else if (seeds.registerScans)
            seeds.registerScans(c);
        return;
    case 258:
        // Built like the idle watcher, with the same weak pointer for the same reason, but it also
        // takes DailyScanCompletion. The services fetched with find are optional here and may be
        // null.
        c.registerLazySingleton<ScheduledRunWatcher>(
            [weak](Container &c) {
                auto stopServices = [weak]() -> QCoro::Task<void> {
                    std::shared_ptr<ServiceContainer> container = weak.lock();
                    co_await shutdownApp(std::move(container));
                };
                return std::make_shared<ScheduledRunWatcher>(
                    desktopShell(), c.find<TaskListSource>(), c.find<ActionServerHandle>(),
                    c.find<DailyScanCompletion>(),
                    [stopServices]() { return quitSequence(stopServices, desktopShell()); }, &showErrorNotice);
            },
            [](ScheduledRunWatcher &watcher) { return watcher.dispose(); });
        return;
    case 246:
        // A factory, so each request makes a new object over the same settings store and
        // preferences.
        c.registerFactory<SettingsAndPreferences>([](Container &c) {
            return std::make_shared<SettingsAndPreferences>(c.resolve<SettingsStore>(), c.resolve<PreferencesAccess>());
        });
        return;
    case 267:
        c.registerSingleton<SettingsController>(
            [](Container &c) {
                std::shared_ptr<SettingsAndPreferences> useCases = c.make<SettingsAndPreferences>();
                return std::make_shared<SettingsController>(*useCases);
            },
            [](SettingsController &controller) -> QCoro::Task<void> {
                controller.dispose();
                co_return;
            });
        return;
    case 304:
        addIfPresent(c, seeds.rootView);
        return;
    default:
        // Reached by a row that no area fills, that is not marked as waiting and that has no case
        // above. The exception fails the whole start, so a row added to the list without its
        // registration shows up at once.
        throw ServiceContainerError("No registration is written for row " + std::to_string(row.position) + " (" +
                                    row.service + ")");
    }
}

QCoro::Task<std::shared_ptr<PreferenceStore>> loadPreferences(Container &)
{
    QString path = preferencesFilePath();
    QCoro::Task<std::shared_ptr<PreferenceStore>> loading = sharedPreferenceLoader().request(std::move(path));
    co_return co_await std::move(loading);
}

// The seeds come by reference and are used across an await, so the caller must keep them alive
// until this task ends; registerServices does so by holding them in its own coroutine frame.
QCoro::Task<void> registerAll(std::shared_ptr<Container> container, const ServiceSeeds &seeds)
{
    Container &c = *container;
    std::weak_ptr<Container> weak = container;
    for (const RegistrationRow &row : registrationList()) {
        // An area's function goes before all else, even before the waiting mark and the built-in
        // cases. Row 18, for example, has no case in registerRow: filled by addScreenContextRow it
        // is registered here, unfilled it must be marked as waiting or the start fails.
        if (const auto area = seeds.areaRows.find(row.position); area != seeds.areaRows.end()) {
            area->second(c);
            continue;
        }
        if (row.waitsFor)
            continue;
        // Later rows such as PreferencesAccess need the loaded preferences, hence the await. The
        // desktop shell is added with a deleter that does nothing, because the process keeps it:
        // dropping this container must not destroy the shell the next one uses.
        if (row.position == 1) {
            // The preferences come first and are awaited; nothing after is.
            Container::AsyncFactory<PreferenceStore> factory = &loadPreferences;
            Container::Disposer<PreferenceStore> dispose = [](PreferenceStore &store) { return store.waitForWrites(); };
            co_await c.registerAsyncSingleton<PreferenceStore>(std::move(factory), std::move(dispose));
            // The start-up's own: the desktop shell of the process and the action server.
            if (DesktopShell *shell = desktopShell())
                c.add<DesktopShell>(std::shared_ptr<DesktopShell>(shell, [](DesktopShell *) {}));
            addIfPresent(c, seeds.actionServer);
            continue;
        }
        registerRow(c, weak, row, seeds);
    }
}

QCoro::Task<void> readyServices(Container &c, const ServiceSeeds &seeds)
{
    // The first screen is built in the user's language.
    SettingsStore &settings = c.resolve<SettingsStore>();
    // Copied out of the settings so the value can be moved into the call; an empty optional is
    // passed on as it is.
    std::optional<QString> language = settings.current().language;
    co_await settings.applyUiLanguage(std::move(language));
    // The lazy services that must listen from the start, in the start-up's order.
    c.resolve<ScheduledRunWatcher>();
    // The result is not needed: resolving a lazy service is what runs its factory. The areas' own
    // steps follow, so they can count on both watchers being there.
    c.resolve<IdleQuitWatcher>();
    for (const auto &ready : seeds.areasReady)
        ready(c);
}

} // namespace

// Assigns the row, so a registration already stored at that position in the seeds is replaced. It
// must be called before the seeds go to registerServices, which works on its own copy.
void addScreenContextRow(ServiceSeeds &seeds)
{
    seeds.areaRows[screenContextRow] = [](Container &c) {
        c.registerSingleton<ScreenContextHolder>([](Container &) { return std::make_shared<ScreenContextHolder>(); },
                                                 [](ScreenContextHolder &holder) -> QCoro::Task<void> {
                                                     holder.dispose();
                                                     co_return;
                                                 });
    };
}

QString appDatabaseFilePath(bool testDatabase)
{
    if (!testDatabase)
        return LocalDatabase::defaultFilePath();
    // The test file gets its own name in the support folder, the base name followed by
    // "_test.sqlite", so test data does not land in the main file.
    return desktop::supportFilePath(QString::fromLatin1(LocalDatabase::baseName) + QStringLiteral("_test.sqlite"));
}

// Takes the seeds by value so they live in the coroutine frame through each await. The recipe
// copies them again, but copies of shared pointers lead to the same objects: a given action server
// or task source is reused by the next container.
QCoro::Task<std::shared_ptr<ServiceContainer>> registerServices(ServiceSeeds seeds)
{
    auto container = std::make_shared<ServiceContainer>();
    std::exception_ptr failure;
    try {
        co_await registerAll(container, seeds);
        // Runs after every row is done, because it resolves services that the rows register. The
        // recipe is added last, so a container carries one only if both steps succeeded.
        co_await readyServices(*container, seeds);
        // A rebuild makes the next container from the same seeds.
        container->add<ServicesRecipe>(
            std::make_shared<ServicesRecipe>(ServicesRecipe{[seeds]() { return registerServices(seeds); }}));
    } catch (...) {
        // The exception is only stored here because co_await is not allowed inside a catch block;
        // the disposal follows below.
        failure = std::current_exception();
    }
    if (failure) {
        // Whatever was made already (the database thread, say) is released.
        try {
            co_await container->disposeAll();
        } catch (const std::exception &error) {
            logEvent("Services", std::string("Disposing after a failed build failed too: ") + error.what());
        }
        // The caller gets the failure that stopped the build; a standard exception from the
        // disposal is logged and does not take its place.
        std::rethrow_exception(failure);
    }
    co_return container;
}

} // namespace quorvel
