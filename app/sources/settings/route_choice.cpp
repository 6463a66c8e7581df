/*
 * Changes the route of one store and kind, first as a pure step on a table, then as a save of the
 * whole settings when that step changed something.
 */
#include "app/sources/settings/route_choice.h"

#include "app/core/settings/settings_store.h"
#include "app/sources/routing/source_routing.h"

namespace quorvel {

SourceRouteTable withSourceRoute(const SourceRouteTable &routes, EStore store, DataKind kind,
                                 const std::optional<QString> &sourceId, const QString &day)
{
    std::optional<QString> current;
    if (auto kinds = routes.find(store); kinds != routes.end())
        if (auto route = kinds->second.find(kind); route != kinds->second.end())
            current = route->second.source;
    // An empty id counts as no source, so it clears a route just as nullopt does.
    const std::optional<QString> wanted = sourceId && !sourceId->isEmpty() ? sourceId : std::nullopt;
    // Choosing the same source again must not touch its day: a route set from day 5 and chosen
    // again on day 9 still runs from day 5.
    if (wanted == current)
        return routes;
    return replaceStoreRoutes(routes, store, kind,
                              wanted ? std::optional<SourceRoute>(SourceRoute{*wanted, day}) : std::nullopt);
}

QCoro::Task<void> setSourceRoute(SettingsStore &settings, EStore store, DataKind kind, std::optional<QString> sourceId,
                                 QString day)
{
    AppSettings next = settings.current();
    next.sourceRoles = withSourceRoute(next.sourceRoles, store, kind, sourceId, day);
    if (next.sourceRoles != settings.current().sourceRoles)
        co_await settings.saveSettings(next);
}

} // namespace quorvel
