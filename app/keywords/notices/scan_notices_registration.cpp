/*
 * Wires the rank-change watcher, the scan notice controller and the tray menu controller into the
 * service container. Each register function fills one row of the seeds and registers nothing when
 * what it depends on is absent, so a run without a task queue gets none of the three. The
 * controllers are lazy, and the areasReady callback is what brings them to life.
 */
#include "app/keywords/notices/scan_notices_registration.h"

#include "app/core/db/apps_repository.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/lifecycle/daily_scan_job_sync.h"
#include "app/core/lifecycle/desktop_shell.h"
#include "app/core/lifecycle/error_notice.h"
#include "app/core/prefs/preferences_access.h"
#include "app/core/services/core_holders.h"
#include "app/core/settings/settings_store.h"
#include "app/core/tasks/task_queue.h"
#include "app/keywords/notices/rank_change_watcher.h"
#include "app/keywords/notices/scan_notices_controller.h"
#include "app/keywords/notices/tray_menu_controller.h"

namespace quorvel {

namespace {

// Indexes into seeds.areaRows. They must differ from one another, or a later assignment in
// addScanNoticeRows would replace an earlier row.
constexpr int watcherRow = 198;
constexpr int noticesRow = 263;
constexpr int trayRow = 182;

void registerRankChangeWatcher(ServiceContainer &c)
{
    // The watcher follows the real queue; a start-up given a stand-in queue has none.
    TaskQueue *tasks = c.find<TaskQueue>();
    if (!tasks)
        return;
    // The returned reference is used below to build the feed for the pending notices, so the
    // watcher exists as soon as this row has run.
    RankChangeWatcher &watcher = c.registerSingleton<RankChangeWatcher>(
        [tasks](ServiceContainer &c) {
            return std::make_shared<RankChangeWatcher>(c.resolve<SnapshotsStore>(), c.resolve<AppsRepository>(),
                                                       c.resolve<KeywordsStore>(), c.resolve<SettingsStore>(), *tasks);
        },
        [](RankChangeWatcher &made) { return made.dispose(); });
    // Each feed made here wraps the container's one watcher, so all its users hear the same
    // changes.
    c.registerFactory<RankChangeFeed>(
        [](ServiceContainer &c) { return std::make_shared<RankChangeFeed>(c.resolve<RankChangeWatcher>()); });
    c.add<PendingRankNotices>(std::make_shared<PendingRankNoticesOfFeed>(RankChangeFeed(watcher)));
}

void registerScanNoticeController(ServiceContainer &c)
{
    // The watcher's row must have run before this one. Without a watcher there is no feed to
    // listen to, and the controller is not registered.
    if (!c.find<RankChangeWatcher>())
        return;
    c.registerLazySingleton<ScanNoticeController>(
        [](ServiceContainer &c) {
            // The two permission calls are not set here, so they keep the defaults given in
            // ScanNoticeServices.
            ScanNoticeServices services{RankChangeFeed(c.resolve<RankChangeWatcher>())};
            SettingsStore *settings = &c.resolve<SettingsStore>();
            // Reads the settings at each call, so a change made after the controller was built is
            // seen.
            services.currentSettings = [settings] { return settings->current(); };
            services.focus = &c.resolve<KeywordFocusHolder>();
            // May be null; openNoticePayload then leaves out the return to the first route.
            services.router = c.find<FirstRouteReturn>();
            services.showError = &showErrorNotice;
            return std::make_shared<ScanNoticeController>(std::move(services), desktopShell());
        },
        [](ScanNoticeController &controller) -> QCoro::Task<void> {
            // Disposing does not wait for anything; the coroutine form just gives the container
            // the task that this callback returns.
            controller.dispose();
            co_return;
        });
}

void registerTrayMenuController(ServiceContainer &c)
{
    TaskQueue *tasks = c.find<TaskQueue>();
    if (!tasks)
        return;
    c.registerLazySingleton<TrayMenuController>(
        [tasks](ServiceContainer &c) {
            TrayMenuServices services;
            services.tasks = tasks;
            services.settings = &c.resolve<SettingsStore>();
            PreferencesAccess *preferences = &c.resolve<PreferencesAccess>();
            // The record is read from the preferences anew at each call, so each menu refresh sees
            // the latest stored scan.
            services.lastDailyScan = [preferences] { return readDailyScanRecord(*preferences); };
            services.showError = &showErrorNotice;
            // Checked before resolving, since the scan job may not be registered. Both functions
            // then stay empty, which the controller treats as no refusal and nothing to watch.
            if (c.kindOf<DailyScanJobSync>()) {
                DailyScanJobSync *job = &c.resolve<DailyScanJobSync>();
                services.scanJobRefusal = scanJobRefusalText(job);
                services.watchScanJob = scanJobOutcomeWatch(job);
            }
            return std::make_shared<TrayMenuController>(std::move(services), desktopShell());
        },
        [](TrayMenuController &controller) -> QCoro::Task<void> {
            controller.dispose();
            co_return;
        });
}

} // namespace

void addScanNoticeRows(ServiceSeeds &seeds)
{
    seeds.areaRows[watcherRow] = &registerRankChangeWatcher;
    seeds.areaRows[noticesRow] = &registerScanNoticeController;
    seeds.areaRows[trayRow] = &registerTrayMenuController;
    // The results are dropped on purpose: looking the controllers up creates them, and their
    // constructors subscribe. find is used because either row may have registered nothing.
    seeds.areasReady.push_back([](ServiceContainer &c) {
        c.find<ScanNoticeController>();
        c.find<TrayMenuController>();
    });
}

} // namespace quorvel
