/*
 * Registers what the charts tab needs with the service container and builds the tab from it.
 * addChartsTabRows() stores functions that register factories; makeChartsPage() later asks the
 * container for the controller and the rivals' state, whose factories call chartsServicesOf() and
 * rivalChartsServicesOf() to bundle pointers and callbacks. Those callbacks keep a plain pointer
 * to the container and look up the chart queries on each call, so the container has to outlive
 * whatever holds them.
 */
#include "app/ui/charts/charts_tab_rows.h"

#include "app/ai/actions/chart_queries.h"
#include "app/ai/actions/chart_reading_job.h"
#include "app/core/controllers/settings_controller.h"
#include "app/core/db/apps_repository.h"
#include "app/core/db/charts_store.h"
#include "app/core/services/service_container.h"
#include "app/core/settings/notice_service.h"
#include "app/core/tasks/task_queue.h"
#include "app/keywords/charts/charts_controller.h"
#include "app/keywords/charts/charts_service.h"
#include "app/keywords/rivals/rival_charts_state.h"
#include "app/keywords/workspace/workspace_controller.h"
#include "app/keywords/workspace/workspace_use_cases.h"
#include "app/core/services/service_registration.h"
#include "app/ui/charts/charts_page.h"
#include "app/ui/shell/settings_opener.h"

namespace quorvel {

namespace {

// Keys into the seeds' rows. Assigning to a row replaces what stood under that number, so two
// registrations must not share one.
enum Row {
    appStandingsRow = 202,
    chartsServiceRow = 208,
    chartsControllerRow = 299,
    rivalChartsRow = 300,
};

using Container = ServiceContainer;

// Standings can be had from the chart source routed for the store, or from the
// readings kept of earlier days.
class RoutedAppStandings : public AppStandingsSource
{
public:
    explicit RoutedAppStandings(Container &services) : m_services(services) {}

    // True as soon as a source is routed for the app's store; whether it has delivered anything is
    // the question of hasStandings().
    bool readsCharts(const TrackedApp &app) const override
    {
        return chartSourceIdOfStore(m_services, app.store).has_value();
    }

    // The number passed by the caller is ignored. One placement is enough for true, and an empty
    // list gives false.
    QCoro::Task<bool> hasStandings(TrackedApp app, int) override
    {
        // The placements reader keeps to its own 30-day window.
        auto reading = chartQueriesOf(m_services).chartPlacementsOfApp(std::move(app));
        const std::vector<ChartPlacement> placements = co_await std::move(reading);
        co_return !placements.empty();
    }

private:
    Container &m_services;
};

} // namespace

ChartsServices chartsServicesOf(Container &c)
{
    Container *container = &c;
    ChartsServices services;
    // find() gives a pointer that may be null, for services the tab can do without; the charts
    // store is taken by reference and so has to be there.
    services.notices = c.find<NoticeService>();
    services.tasks = c.find<TaskQueue>();
    services.charts = &c.resolve<ChartsStore>();
    services.settings = c.find<SettingsController>();
    services.placements = [container](TrackedApp app) -> QCoro::Task<std::vector<ChartPlacement>> {
        const ChartQueries queries = chartQueriesOf(*container);
        auto reading = queries.chartPlacementsOfApp(std::move(app));
        co_return co_await std::move(reading);
    };
    services.recentSnapshots = [container](ChartRef ref) -> QCoro::Task<std::vector<ChartSnapshot>> {
        const ChartQueries queries = chartQueriesOf(*container);
        // Today counts as one of the days, hence the minus one: a window of 7 days would start 6
        // days before today.
        const QString since = ChartQueries::daysBefore(queries.todayKey(), ChartQueries::placesDays - 1);
        auto reading = queries.charts().chartHistorySince(std::move(ref), since);
        co_return co_await std::move(reading);
    };
    services.latestSnapshot = [container](ChartRef ref) -> QCoro::Task<std::optional<ChartSnapshot>> {
        auto reading = container->resolve<ChartsStore>().latestChartSnapshot(std::move(ref));
        co_return co_await std::move(reading);
    };
    services.cards = [container](QString marketCode, QStringList ids) -> QCoro::Task<std::map<QString, StoredAppCard>> {
        const ChartQueries queries = chartQueriesOf(*container);
        auto reading = queries.bestChartAppCards(std::move(marketCode), std::move(ids));
        co_return co_await std::move(reading);
    };
    // The charts service is made once, while the bundle is put together, and the callback's copy
    // of the shared pointer keeps it alive. Its own factory must be registered by then.
    services.queueCharts = [service = c.make<ChartsService>()](TrackedApp app) { return service->queueCharts(app); };
    services.today = [container] { return chartQueriesOf(*container).todayKey(); };
    return services;
}

RivalChartsServices rivalChartsServicesOf(Container &c)
{
    Container *container = &c;
    RivalChartsServices services;
    services.notices = c.find<NoticeService>();
    services.tasks = c.find<TaskQueue>();
    services.charts = &c.resolve<ChartsStore>();
    // Reads the placements of the app and its rivals one app after another, then the cards of all
    // of them for each of the app's markets. The captured container is used only before the first
    // co_await; after that the coroutine works with its parameters and locals, which its frame
    // keeps alive. An app without a store id gets empty places.
    services.load = [container](TrackedApp app, std::vector<DBRivalItem> rivals) -> QCoro::Task<RivalChartPlaces> {
        const ChartQueries queries = chartQueriesOf(*container);
        RivalChartPlaces places;
        if (!app.storeId)
            co_return places;
        // The app comes first and each id is kept once: for app A with rivals B, A, B the list is
        // A, B, so no placements are read twice.
        QStringList ids{*app.storeId};
        for (const DBRivalItem &rival : rivals)
            if (!ids.contains(rival.appId))
                ids.append(rival.appId);
        // Each app's placements are read as the app's own are: its id in the app's charts.
        for (const QString &id : ids) {
            // A copy of the app with only the store id exchanged, so a rival is looked up in the
            // same store and markets as the app itself.
            TrackedApp asApp = app;
            asApp.storeId = id;
            auto reading = queries.chartPlacementsOfApp(std::move(asApp));
            places.placementsByApp[id] = co_await std::move(reading);
        }
        for (const QString &market : app.markets) {
            auto reading = queries.bestChartAppCards(market, ids);
            places.cardsByMarket[market] = co_await std::move(reading);
        }
        co_return places;
    };
    return services;
}

void addChartsTabRows(ServiceSeeds &seeds)
{
    // Each row only registers a factory. Nothing is made until the container is asked, so the rows
    // may refer to services that other rows register.
    seeds.areaRows[rivalChartsRow] = [](Container &c) {
        c.registerParameterFactory<RivalChartsState, std::shared_ptr<WorkspaceController>>(
            [](Container &c, std::shared_ptr<WorkspaceController> &workspace) {
                return std::make_shared<RivalChartsState>(workspace, rivalChartsServicesOf(c));
            });
    };
    seeds.areaRows[chartsServiceRow] = [](Container &c) {
        c.registerFactory<ChartsService>([](Container &c) {
            Container *container = &c;
            auto service = std::make_shared<ChartsService>();
            service->readsCharts = [container](EStore store) {
                return chartSourceIdOfStore(*container, store).has_value();
            };
            service->queueCharts = [](const TrackedApp &app) {
                // The services are asked for at the time of the call, not taken from the factory's
                // container: queueing needs them as a shared pointer, which the plain reference
                // cannot give, and a null one means that they have stopped.
                const std::shared_ptr<ServiceContainer> current = currentServices().value();
                if (!current)
                    throw std::runtime_error("The app's services have stopped.");
                return queueChartsTaskOf(current, app);
            };
            return service;
        });
    };
    seeds.areaRows[appStandingsRow] = [](Container &c) {
        c.registerFactory<AppStandingsSource>([](Container &c) { return std::make_shared<RoutedAppStandings>(c); });
    };
    seeds.areaRows[chartsControllerRow] = [](Container &c) {
        c.registerParameterFactory<ChartsController, std::shared_ptr<WorkspaceController>>(
            [](Container &c, std::shared_ptr<WorkspaceController> &workspace) {
                return std::make_shared<ChartsController>(workspace, chartsServicesOf(c));
            });
    };
}

// The page is returned without a parent, so the caller has to place or delete it. The shared
// pointer to the workspace has an empty owner: it points at the workspace but never deletes it or
// extends its life, as the factories ask for a shared pointer while only a reference is at hand.
QWidget *makeChartsPage(ServiceContainer &services, WorkspaceController &workspace)
{
    // The page lives inside the workspace's page, which the workspace outlives.
    std::shared_ptr<WorkspaceController> over(std::shared_ptr<WorkspaceController>(), &workspace);
    auto *page = new ChartsPage(workspace, services.makeWith<ChartsController>(over));
    RivalFollowing following;
    following.notices = services.find<NoticeService>();
    // Use cases are optional. One that is not registered leaves its function empty instead of
    // being asked for.
    if (services.kindOf<AddRivalUseCase>())
        following.addRival = [add = services.make<AddRivalUseCase>()](DBRivalItem rival) {
            return (*add)(std::move(rival));
        };
    if (services.kindOf<RemoveRivalUseCase>())
        following.removeRival = [remove = services.make<RemoveRivalUseCase>()](QString forAppId, QString rivalId) {
            return (*remove)(std::move(forAppId), std::move(rivalId));
        };
    // Comes before setRivalCharts(), because the body built there copies the following into the
    // rivals panel.
    page->setRivalFollowing(std::move(following));
    // Without an apps repository the page never learns how to save a category and so offers no
    // button for it.
    if (AppsRepository *apps = services.find<AppsRepository>())
        page->setAppUpdates([apps](TrackedApp app) { return apps->updateApp(std::move(app)); },
                            services.find<NoticeService>());
    // The callback may hold the bare page, as it is kept by the page itself and by widgets inside
    // it.
    page->setRivalCharts(services.makeWith<RivalChartsState>(over),
                         [page] { openSettingsAt(page, ESettingsSection::sources); });
    return page;
}

} // namespace quorvel
