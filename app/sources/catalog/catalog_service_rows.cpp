/*
 * Fills the registration list with the catalog's services, keyed by row number. Nothing is built
 * here: each row stores a function that registers a maker with the container, and the maker
 * resolves its dependencies when it runs. The network client and the entry store are singletons
 * with their own shutdown steps, while the use cases are small objects from factories that hold
 * references to those two and to the settings. The store is built on the client, and the use cases
 * reach both through the same container.
 */
#include "app/sources/catalog/catalog_service_rows.h"

#include "app/core/prefs/preferences_access.h"
#include "app/core/settings/notice_service.h"
#include "app/core/settings/settings_store.h"
#include "app/sources/catalog/catalog_use_cases.h"
#include "app/sources/catalog/github_address.h"
#include "app/sources/catalog/module_github_state.h"
#include "app/sources/runtime/module_manager.h"

#include <QNetworkAccessManager>

namespace quorvel {

namespace {

using Container = ServiceContainer;

// These numbers are keys into the area rows. Two services with one number would overwrite each
// other, since factoryRow() and addCatalogRows() assign by key.
enum Row {
    readGithubStateRow = 43,
    githubStatesRow = 44,
    lookupRow = 47,
    catalogRow = 53,
    catalogStoreRow = 65,
    cardRow = 94,
    entriesRow = 95,
    changeFeedRow = 96,
    identityRow = 305,
    searchRow = 102,
};

// Wraps `make`, which returns a T by value, in two steps: the outer lambda runs when the row is
// applied to a container, the inner one when a T is made, and it moves the value into a shared
// pointer. `make` is copied into both, so it must not capture locals by reference.
template <typename T, typename Make>
void factoryRow(ServiceSeeds &seeds, int row, Make make)
{
    seeds.areaRows[row] = [make](Container &c) {
        c.registerFactory<T>([make](Container &c) { return std::make_shared<T>(make(c)); });
    };
}

ModuleCatalogStore &catalogStore(Container &c)
{
    return c.resolve<ModuleCatalogStore>();
}

// Installed modules are named by the manifests the module manager loaded.
InstalledNameLookup installedNames(Container &c)
{
    ModuleManager *manager = c.find<ModuleManager>();
    // Without a module manager the lookup is an empty function. entryOfRepo() tests for that and
    // then leaves the record's name as the settings gave it.
    if (!manager)
        return {};
    // The lambda keeps a bare pointer to the manager, so a use case holding it must not be called
    // after the manager is gone. A module that is not loaded, or has no manifest, gives an empty
    // name.
    return [manager](const QString &id) {
        const LoadedModule *module = manager->module(id);
        return module && module->manifest ? module->manifest->name : QString();
    };
}

} // namespace

void addCatalogRows(ServiceSeeds &seeds)
{
    seeds.areaRows[catalogRow] = [](Container &c) {
        c.registerSingleton<ModuleCatalog>(
            [](Container &c) {
                // The address preference is read once, when the client is made. A change to it
                // later does not reach this client.
                return std::make_shared<ModuleCatalog>(c.resolve<QNetworkAccessManager>(),
                                                       githubApiUrl(c.resolve<PreferencesAccess>()));
            },
            // A closed dialog's reads may still hold the catalog: they end here, while
            // the network manager is still there.
            [](ModuleCatalog &catalog) -> QCoro::Task<void> {
                catalog.close();
                co_return;
            });
    };
    seeds.areaRows[catalogStoreRow] = [](Container &c) {
        c.registerSingleton<ModuleCatalogStore>(
            [](Container &c) { return std::make_shared<ModuleCatalogStore>(c.resolve<ModuleCatalog>()); },
            [](ModuleCatalogStore &store) -> QCoro::Task<void> {
                // Disposing marks the end of the store's feed: CatalogChangeFeedUseCase checks for
                // it and then makes no connection.
                store.dispose();
                co_return;
            });
    };
    factoryRow<ReadModuleGithubStateUseCase>(seeds, readGithubStateRow, [](Container &c) {
        // Notices are optional, so they are looked up with find() and tested. Without them
        // showError stays empty, and it is passed on that way.
        NoticeService *notices = c.find<NoticeService>();
        std::function<void(const QString &)> showError;
        if (notices)
            showError = [notices](const QString &text) { notices->showErrorNotice(text); };
        return ReadModuleGithubStateUseCase{catalogStore(c), c.resolve<SettingsStore>(), std::move(showError)};
    });
    factoryRow<ModuleGithubStatesUseCase>(seeds, githubStatesRow,
                                          [](Container &c) { return ModuleGithubStatesUseCase{catalogStore(c)}; });
    factoryRow<CatalogLookupUseCase>(seeds, lookupRow,
                                     [](Container &c) { return CatalogLookupUseCase{catalogStore(c)}; });
    // The order of the braces follows the members of the use case: client, store, settings, name
    // lookup. These are aggregates, so a member added or moved in the struct must be matched here.
    factoryRow<CatalogCardUseCase>(seeds, cardRow, [](Container &c) {
        return CatalogCardUseCase{c.resolve<ModuleCatalog>(), catalogStore(c), c.resolve<SettingsStore>(),
                                  installedNames(c)};
    });
    factoryRow<CatalogIdentityUseCase>(seeds, identityRow, [](Container &c) {
        return CatalogIdentityUseCase{c.resolve<ModuleCatalog>(), catalogStore(c), c.resolve<SettingsStore>(),
                                      installedNames(c)};
    });
    factoryRow<CatalogEntriesUseCase>(seeds, entriesRow,
                                      [](Container &c) { return CatalogEntriesUseCase{catalogStore(c)}; });
    factoryRow<CatalogChangeFeedUseCase>(seeds, changeFeedRow,
                                         [](Container &c) { return CatalogChangeFeedUseCase{catalogStore(c)}; });
    factoryRow<CatalogSearchUseCase>(seeds, searchRow, [](Container &c) {
        return CatalogSearchUseCase{c.resolve<ModuleCatalog>(), catalogStore(c), c.resolve<SettingsStore>(),
                                    installedNames(c)};
    });
}

} // namespace quorvel
