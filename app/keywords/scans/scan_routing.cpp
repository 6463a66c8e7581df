/*
 * Binds a scan's routing questions to a module manager and a settings getter. Settings are read
 * again at each question, so a changed source role applies from the next one.
 */
#include "app/keywords/scans/scan_routing.h"

namespace quorvel {

ScanRouting moduleScanRouting(const ModuleManager &modules, std::function<AppSettings()> settings)
{
    ScanRouting routing;
    routing.settings = settings;
    // The manager is captured by reference, so it must outlive the routing and its copies.
    routing.resolve = [&modules, settings](const QString &marketCode, DataKind kind) {
        return resolveDataSource(modules, settings().sourceRoles, marketCode, kind);
    };
    routing.routedSourceId = [&modules, settings](const QString &marketCode, DataKind kind) {
        return routedSourceIdFor(settings().sourceRoles, marketCode, kind, modulesById(modules));
    };
    routing.storeResultsSourceId = [&modules, settings](EStore store) {
        return routeSourceIdForStore(settings().sourceRoles, store, DataKind::results, modulesById(modules));
    };
    routing.leaderCount = [](const QString &) { return 10; };
    return routing;
}

} // namespace quorvel
