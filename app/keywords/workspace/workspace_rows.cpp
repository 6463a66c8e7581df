#include "app/keywords/workspace/workspace_rows.h"

#include "app/core/controllers/settings_controller.h"
#include "app/core/db/apps_repository.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/db/rivals_store.h"
#include "app/core/prefs/preferences_access.h"
#include "app/core/services/core_holders.h"
#include "app/core/settings/notice_service.h"
#include "app/core/settings/settings_store.h"
#include "app/core/tasks/task_queue.h"
#include "app/keywords/history/keyword_row_history.h"
#include "app/keywords/table/keyword_workspace_services.h"
#include "app/keywords/workspace/workspace_controller.h"
#include "app/keywords/workspace/workspace_use_cases.h"
#include "app/sources/routing/source_routing.h"

#include <QPointer>

namespace quorvel {

namespace {

// Indexes into the seeds' areaRows. They must stay distinct from each other and from slots filled
// elsewhere, because a second assignment to a slot replaces the first.
enum Row {
    filtersOpenRow = 39,
    rivalsOfAppRow = 190,
    rivalsStreamRow = 191,
    addRivalRow = 192,
    removeRivalRow = 193,
    workspaceControllerRow = 297,
};

// Without the charts tab no source reads charts and no standings are kept.
class NoAppStandings : public AppStandingsSource
{
public:
    bool readsCharts(const TrackedApp &) const override { return false; }
    QCoro::Task<bool> hasStandings(TrackedApp, int) override { co_return false; }
};

// Collects the controller's services from the container at the time of opening. The rivals memory
// is left out here; the factory below adds it, since it is shared between controllers.
WorkspaceServices workspaceServices(ServiceContainer &c)
{
    WorkspaceServices services;
    services.notices = c.find<NoticeService>();
    services.settings = c.find<SettingsController>();
    services.apps = c.find<AppsRepository>();
    services.keywords = c.find<KeywordsStore>();
    const std::shared_ptr<KeywordWorkspaceServices> bundle = c.make<KeywordWorkspaceServices>();
    services.tables = bundle->keywords;
    services.history = bundle->history;
    // The callback holds its own share of the use case, so the bundle may go; without a use case
    // it stays empty.
    if (const std::shared_ptr<NumberSourceChoicesUseCase> choices = bundle->numbers)
        services.numberChoices = [choices] { return (*choices)(); };
    services.snapshots = bundle->snapshotEvents;
    services.numbers = c.find<NumbersStore>();
    services.listings = c.find<ListingsStore>();
    services.tasks = c.find<TaskQueue>();
    // The store is taken out of a use case made for this purpose, so the factory in
    // rivalsStreamRow has to be registered before a controller is made.
    services.rivals = c.make<RivalsChangeStreamUseCase>()->store;
    services.modules = c.find<ModuleManager>();
    if (services.modules && services.settings) {
        // The guarded pointer turns null when the module manager is destroyed, and the answer is
        // then false. The source roles are read at each call, so a changed setting counts from the
        // next question on.
        QPointer<ModuleManager> modules = services.modules;
        SettingsController *settings = services.settings;
        services.hintsReadable = [modules, settings](EStore store) {
            return modules && canServeHints(*modules, settings->settings().value().sourceRoles, store);
        };
    }
    // The charts tab's services say whether standings can be had; without them, none can.
    if (c.kindOf<AppStandingsSource>())
        services.standings = c.make<AppStandingsSource>();
    else
        services.standings = std::make_shared<NoAppStandings>();
    services.focus = c.find<KeywordFocusHolder>();
    services.screenContext = c.find<ScreenContextHolder>();
    // The history's sources are gathered once, here, and kept in the callback for each read.
    services.rowHistory = [sources = rowHistorySources(c)](TrackedApp app, KeywordRow row, double scale) {
        return readRowHistory(sources, std::move(app), std::move(row), scale);
    };
    return services;
}

} // namespace

void addWorkspaceRows(ServiceSeeds &seeds)
{
    seeds.areaRows[filtersOpenRow] = [](ServiceContainer &c) {
        // The use case keeps plain pointers to the preferences and the settings, so both must
        // outlive it.
        c.registerFactory<SaveFiltersOpenUseCase>([](ServiceContainer &c) {
            return std::make_shared<SaveFiltersOpenUseCase>(SaveFiltersOpenUseCase{
                &c.resolve<PreferencesAccess>(), &c.resolve<SettingsController>(), c.find<NoticeService>()});
        });
    };
    seeds.areaRows[rivalsOfAppRow] = [](ServiceContainer &c) {
        c.registerFactory<RivalsOfAppUseCase>([](ServiceContainer &c) {
            return std::make_shared<RivalsOfAppUseCase>(RivalsOfAppUseCase{&c.resolve<RivalsStore>()});
        });
    };
    seeds.areaRows[rivalsStreamRow] = [](ServiceContainer &c) {
        c.registerFactory<RivalsChangeStreamUseCase>([](ServiceContainer &c) {
            return std::make_shared<RivalsChangeStreamUseCase>(RivalsChangeStreamUseCase{&c.resolve<RivalsStore>()});
        });
    };
    seeds.areaRows[addRivalRow] = [](ServiceContainer &c) {
        c.registerFactory<AddRivalUseCase>([](ServiceContainer &c) {
            // With the charts tab's services, a new rival's chart places are read too.
            return std::make_shared<AddRivalUseCase>(
                AddRivalUseCase{&c.resolve<RivalsStore>(), c.find<AppsRepository>(),
                                c.kindOf<ChartsService>() ? c.make<ChartsService>() : nullptr});
        });
    };
    seeds.areaRows[removeRivalRow] = [](ServiceContainer &c) {
        c.registerFactory<RemoveRivalUseCase>([](ServiceContainer &c) {
            return std::make_shared<RemoveRivalUseCase>(RemoveRivalUseCase{&c.resolve<RivalsStore>()});
        });
    };
    seeds.areaRows[workspaceControllerRow] = [](ServiceContainer &c) {
        // One memory of rivals for the pages of these services.
        auto rivals = std::make_shared<RivalsMemory>();
        // The factory's capture keeps the memory alive, and each controller gets a share: what
        // loadRivalsTimed remembers for one opening is still there for the next.
        c.registerParameterFactory<WorkspaceController, TrackedApp>([rivals](ServiceContainer &c, TrackedApp &app) {
            WorkspaceServices services = workspaceServices(c);
            services.rivalsMemory = rivals;
            return std::make_shared<WorkspaceController>(app, std::move(services));
        });
    };
}

} // namespace quorvel
