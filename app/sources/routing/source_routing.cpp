/*
 * Decides which module source answers for a store, market and data kind, and builds the route
 * tables behind that choice. A route names a module; its manifest's modes turn that into a source
 * id, the market is checked, and resolveDataSource then finds the source in the manager or gives
 * the reason there is none. The two error functions turn such a reason into a SourceError.
 * Functions that change a table or settings work on a copy, so nothing takes effect until the
 * caller stores the result.
 */
#include "app/sources/routing/source_routing.h"

#include "app/sources/calls/module_texts.h"
#include "app/sources/markets/market_names.h"
#include "app/sources/markets/market_tables.h"
#include "app/sources/routing/day_key.h"

namespace quorvel {

// Takes the module's part back out of what moduleSourceId builds: "shop/fast" gives "shop", and an
// id without a slash comes back whole.
QString moduleIdOfSource(const QString &sourceId)
{
    return sourceId.section(QLatin1Char('/'), 0, 0);
}

QString moduleSourceId(const ModuleManifest &manifest, const ModuleMode &mode)
{
    return mode.id.isEmpty() ? manifest.id : manifest.id + QLatin1Char('/') + mode.id;
}

// Falls back to the first mode when none serves the kind, so a caller that needs the kind served
// must check the result, as routeSourceIdForStore does. The manifest must have at least one mode,
// since front() is undefined on an empty list.
const ModuleMode &modeForKind(const ModuleManifest &manifest, std::optional<DataKind> kind)
{
    if (kind) {
        for (const ModuleMode &mode : manifest.modes) {
            if (mode.operations.contains(*kind))
                return mode;
        }
    }
    return manifest.modes.front();
}

bool moduleServesMarket(const std::set<EStore> &stores, const std::optional<QStringList> &markets,
                        const QString &marketCode)
{
    if (!stores.contains(storeOfMarketCode(marketCode)))
        return false;
    // The code is trimmed and lowered before the search, so " US " finds "us"; entries of the list
    // must be in lower case to match.
    return !markets || markets->contains(marketCode.trimmed().toLower());
}

bool isStoreConnected(const SourceRouteTable &table, EStore store)
{
    auto found = table.find(store);
    return found != table.end() && !found->second.empty();
}

std::optional<QString> routeSourceIdForStore(const SourceRouteTable &table, EStore store, DataKind kind,
                                             const ManifestsById &modules)
{
    auto routes = table.find(store);
    if (routes == table.end())
        return std::nullopt;
    auto route = routes->second.find(kind);
    if (route == routes->second.end())
        return std::nullopt;
    auto module = modules.find(route->second.source);
    // An unknown module gives its bare id, not nothing, so that resolveDataSource can tell a
    // module that is absent or failed from a route that was never set.
    if (module == modules.end())
        return route->second.source;
    const ModuleMode &mode = modeForKind(*module->second, kind);
    // Catches the fallback of modeForKind: a route to a module that does not serve the kind counts
    // as no route.
    if (!mode.operations.contains(kind))
        return std::nullopt;
    return moduleSourceId(*module->second, mode);
}

std::optional<QString> routedSourceIdFor(const SourceRouteTable &table, const QString &marketCode, DataKind kind,
                                         const ManifestsById &modules)
{
    auto candidate = routeSourceIdForStore(table, storeOfMarketCode(marketCode), kind, modules);
    if (!candidate)
        return std::nullopt;
    // Without a manifest there are no markets to check, so the id passes and resolveDataSource
    // explains the failure.
    auto module = modules.find(moduleIdOfSource(*candidate));
    if (module != modules.end() &&
        !moduleServesMarket(module->second->readsStores, module->second->readsMarkets, marketCode))
        return std::nullopt;
    return candidate;
}

SourceRouteTable replaceStoreRoutes(const SourceRouteTable &table, EStore store, DataKind kind,
                                    std::optional<SourceRoute> route)
{
    SourceRouteTable next = table;
    // A copy of the store's routes; next[store] adds an empty entry for a new store, which is
    // erased below if no route is left.
    auto routes = next[store];
    if (route)
        routes[kind] = *route;
    else
        routes.erase(kind);
    if (routes.empty())
        next.erase(store);
    else
        next[store] = routes;
    return next;
}

SourceRouteTable fillSourceRoutes(const SourceRouteTable &table,
                                  const std::vector<std::shared_ptr<const ModuleManifest>> &manifests,
                                  const QString &day)
{
    SourceRouteTable next = table;
    for (EStore store : enumMembers<EStore>()) {
        for (DataKind kind : enumMembers<DataKind>()) {
            // Existing routes stay, so a new module only fills gaps; for each gap the first
            // manifest that fits wins.
            if (auto routes = next.find(store); routes != next.end() && routes->second.contains(kind))
                continue;
            for (const auto &manifest : manifests) {
                if (manifest->readsStores.contains(store) && manifest->operations.contains(kind)) {
                    next = replaceStoreRoutes(next, store, kind, SourceRoute{manifest->id, day});
                    break;
                }
            }
        }
    }
    return next;
}

AppSettings settingsWithModule(const AppSettings &settings, const InstalledModule &record,
                               const ModuleManifest &manifest, const QDateTime &moment)
{
    AppSettings next = settings;
    auto same = std::find_if(next.modules.begin(), next.modules.end(),
                             [&](const InstalledModule &module) { return module.id == record.id; });
    if (same == next.modules.end()) {
        next.modules.push_back(record);
    } else {
        InstalledModule replaced = record;
        // Adding a module again keeps the keys already stored; the rest comes from the new record.
        replaced.keys = same->keys;
        *same = replaced;
    }
    // The day follows the settings' own day boundary and is stamped on new routes only.
    next.sourceRoles = fillSourceRoutes(next.sourceRoles, {std::make_shared<const ModuleManifest>(manifest)},
                                        dayKey(settings, moment));
    return next;
}

ManifestsById modulesById(const ModuleManager &manager)
{
    ManifestsById modules;
    for (const QString &id : manager.moduleIds()) {
        const LoadedModule *entry = manager.module(id);
        // A module without sources is left out, which makes its routes yield the bare id and lets
        // its own load error be reported.
        if (entry && entry->manifest && !entry->sources.empty())
            modules[id] = entry->manifest;
    }
    return modules;
}

ResolvedSource resolveDataSource(const ModuleManager &manager, const SourceRouteTable &table, const QString &marketCode,
                                 DataKind kind)
{
    const auto id = routedSourceIdFor(table, marketCode, kind, modulesById(manager));
    if (!id)
        return NoSourceRoute{kind, marketCode};
    const LoadedModule *entry = manager.module(moduleIdOfSource(*id));
    if (entry) {
        if (auto source = manager.source(*id))
            return source;
    }
    // From here on a route exists but no source does. The reasons go from a module that is not
    // there, to its own error, to a general text for one that has no source of this id.
    if (!entry)
        return UnusableSource{*id, moduleText("errors.modules.notAdded")};
    if (entry->error)
        return UnusableSource{*id, *entry->error};
    const QString name = entry->manifest ? entry->manifest->name : *id;
    return UnusableSource{*id, moduleText("errors.sources.gone", {{"name", name}})};
}

// Looks at the store's route alone: neither the market nor a working source is checked, so true
// does not promise that resolveDataSource finds one.
bool servesDataKind(const ModuleManager &manager, const SourceRouteTable &table, EStore store, DataKind kind)
{
    return routeSourceIdForStore(table, store, kind, modulesById(manager)).has_value();
}

bool canServeHints(const ModuleManager &manager, const SourceRouteTable &table, EStore store)
{
    return servesDataKind(manager, table, store, DataKind::hints);
}

SourceError noSourceError(const NoSourceRoute &none)
{
    // The key ends in the enum's name, so a new DataKind needs a text of its own under this
    // prefix.
    const QString kind = moduleText(("settings.sources.operations." + enumName(none.kind)).toUtf8().constData());
    return SourceError(StoreFailure::unusable,
                       moduleText("errors.sources.none",
                                  {{"operation", kind},
                                   {"store", storeDisplayName(storeOfMarketCode(none.marketCode))},
                                   {"country", countryDisplayName(none.marketCode)}}));
}

SourceError unusableSourceError(const UnusableSource &source)
{
    // Carries the same failure kind as a missing route, so only the text tells the two apart.
    return SourceError(StoreFailure::unusable,
                       moduleText("errors.modules.cannotStart", {{"name", source.sourceId}, {"error", source.reason}}));
}

} // namespace quorvel
