/*
 * Builds the scan engine, the daily scan and the chart reads over what the container holds, and
 * the routing through which they ask for sources. addScanRows only stores functions in the seeds;
 * registerScanServices creates the objects as soon as it is called, so the stores and preferences
 * must be resolvable by then. The engine and the chart reads get separate routings that read the
 * same settings and modules.
 */
#include "app/keywords/scans/scan_services.h"

#include "app/core/db/rivals_store.h"
#include "app/core/settings/settings_store.h"
#include "app/keywords/scans/daily_scan.h"
#include "app/keywords/scans/source_chart_reads.h"

namespace quorvel {

ScanRouting scanRoutingOf(ServiceContainer &container)
{
    // Resolved once and captured by reference, while current() is called at each question: the
    // store must outlive the routing, and changed settings still show.
    SettingsStore &settingsStore = container.resolve<SettingsStore>();
    const auto settings = [&settingsStore] { return settingsStore.current(); };
    // The lambdas below outlive this call and keep this address, so the container must live as
    // long as any copy of the routing.
    ServiceContainer *c = &container;
    ScanRouting routing;
    routing.settings = settings;
    routing.resolve = [c, settings](const QString &marketCode, DataKind kind) -> ResolvedSource {
        if (const ModuleManager *modules = c->find<ModuleManager>())
            return resolveDataSource(*modules, settings().sourceRoles, marketCode, kind);
        return NoSourceRoute{kind, marketCode};
    };
    routing.routedSourceId = [c, settings](const QString &marketCode, DataKind kind) -> std::optional<QString> {
        if (const ModuleManager *modules = c->find<ModuleManager>())
            return routedSourceIdFor(settings().sourceRoles, marketCode, kind, modulesById(*modules));
        return std::nullopt;
    };
    routing.storeResultsSourceId = [c, settings](EStore store) -> std::optional<QString> {
        if (const ModuleManager *modules = c->find<ModuleManager>())
            return routeSourceIdForStore(settings().sourceRoles, store, DataKind::results, modulesById(*modules));
        return std::nullopt;
    };
    // Until the calibration is registered, ten leaders keep their cards.
    routing.leaderCount = [](const QString &) { return 10; };
    return routing;
}

void registerScanServices(ServiceContainer &container)
{
    // Looked up before anything is built, so that without a queue the container is left as it was.
    TaskQueue *queue = container.find<TaskQueue>();
    if (!queue)
        return; // a task list given from outside has no engine of ours
    AppsRepository &apps = container.resolve<AppsRepository>();
    KeywordsStore &keywords = container.resolve<KeywordsStore>();
    // Made here rather than inside the factory because the daily scan needs it at once; the
    // factory then hands out this same object.
    auto engine =
        std::make_shared<ScanEngine>(apps, keywords, container.resolve<SnapshotsStore>(),
                                     container.resolve<AppCardsRepository>(), *queue, scanRoutingOf(container));
    container.registerSingleton<ScanEngine>([engine](ServiceContainer &) { return engine; });
    auto charts = std::make_shared<SourceChartReads>(scanRoutingOf(container), *queue);
    auto daily = std::make_shared<DailyScan>(*engine, apps, keywords, container.resolve<PreferencesAccess>(), charts);
    container.registerSingleton<DailyScan>([daily](ServiceContainer &) { return daily; },
                                           [](DailyScan &scan) { return scan.stopScanning(); });
    // The three interfaces share one object with the DailyScan singleton, so a caller through any
    // of them meets the same state.
    container.add<DailyScanCheck>(std::static_pointer_cast<DailyScanCheck>(daily));
    container.add<DailyScanCompletion>(std::static_pointer_cast<DailyScanCompletion>(daily));
    container.add<ScanEngineHandle>(std::static_pointer_cast<ScanEngineHandle>(daily));
}

void addScanRows(ServiceSeeds &seeds)
{
    constexpr int rivalsRow = 131;
    seeds.areaRows[rivalsRow] = [](ServiceContainer &c) {
        c.registerSingleton<RivalsStore>(
            [](ServiceContainer &c) { return std::make_shared<RivalsStore>(c.resolve<LocalDatabase>()); });
    };
    seeds.registerScans = &registerScanServices;
}

} // namespace quorvel
