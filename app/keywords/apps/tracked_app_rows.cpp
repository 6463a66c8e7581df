/*
 * Puts one registration step for each tracked-app operation into the seeds. A step run with a
 * container registers a factory there, and the factory resolves the stores when a use case is
 * made. Use cases that read cards or listings are given a function instead of a fixed source; it
 * looks up the route at each call, so a changed setting also reaches a use case made earlier. The
 * stores are handed on as references, so a use case must not be called once they are gone.
 */
#include "app/keywords/apps/tracked_app_rows.h"

#include "app/keywords/apps/app_card_refresh.h"
#include "app/keywords/apps/app_markets_change.h"
#include "app/keywords/apps/stored_listings.h"
#include "app/keywords/apps/tracked_app_adding.h"
#include "app/sources/runtime/module_manager.h"

#include <QPointer>

namespace quorvel {

namespace {

// The routed source of a data kind, resolved at each call over the settings and
// modules in force; none once the services that hold them are gone (a read that runs
// on after the container was disposed asks nothing).
std::function<ResolvedSource(const QString &)> routedSourceOf(ServiceContainer &c, DataKind kind)
{
    QPointer<SettingsStore> settings = &c.resolve<SettingsStore>();
    QPointer<ModuleManager> modules = &c.resolve<ModuleManager>();
    // The guarded pointers are captured by value and the container is not captured, since the
    // function is handed to coroutines that may still run after the container is gone. Both
    // pointers are checked because the route needs both services.
    return [settings, modules, kind](const QString &marketCode) -> ResolvedSource {
        if (!settings || !modules)
            return NoSourceRoute{kind, marketCode};
        return resolveDataSource(*modules, settings->current().sourceRoles, marketCode, kind);
    };
}

FoundCardSources foundCardSourcesOf(ServiceContainer &c)
{
    return FoundCardSources{c.resolve<AppCardsRepository>(), c.resolve<SettingsStore>(),
                            routedSourceOf(c, DataKind::cards)};
}

} // namespace

void addTrackedAppRows(ServiceSeeds &seeds)
{
    seeds.areaRows[160] = [](ServiceContainer &c) {
        c.registerFactory<ListingsByMarketUseCase>(
            [](ServiceContainer &c) { return std::make_shared<ListingsByMarketUseCase>(c.resolve<ListingsStore>()); });
    };
    seeds.areaRows[164] = [](ServiceContainer &c) {
        c.registerFactory<FetchMissingListingsUseCase>([](ServiceContainer &c) {
            return std::make_shared<FetchMissingListingsUseCase>(c.resolve<ListingsStore>(),
                                                                 routedSourceOf(c, DataKind::listing));
        });
    };
    seeds.areaRows[210] = [](ServiceContainer &c) {
        c.registerFactory<SetAppMarketsUseCase>([](ServiceContainer &c) {
            // The fetch of missing listings comes from its own factory, so the row that registers
            // FetchMissingListingsUseCase must have run before this use case is made.
            return std::make_shared<SetAppMarketsUseCase>(c.resolve<AppsRepository>(),
                                                          c.make<FetchMissingListingsUseCase>());
        });
    };
    seeds.areaRows[221] = [](ServiceContainer &c) {
        c.registerFactory<RefreshAppCardUseCase>([](ServiceContainer &c) {
            return std::make_shared<RefreshAppCardUseCase>(
                AppCardRefreshServices{c.resolve<AppsRepository>(), foundCardSourcesOf(c)});
        });
    };
    seeds.areaRows[230] = [](ServiceContainer &c) {
        c.registerFactory<AddTrackedAppUseCase>([](ServiceContainer &c) {
            AppAddingServices services{c.resolve<LocalDatabase>(), c.resolve<AppsRepository>(),
                                       c.resolve<ListingsStore>(), foundCardSourcesOf(c),
                                       routedSourceOf(c, DataKind::listing)};
            return std::make_shared<AddTrackedAppUseCase>(std::move(services));
        });
    };
}

} // namespace quorvel
