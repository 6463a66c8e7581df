/*
 * Builds the map from list position to registration function for the source services, and
 * addSourceSeeds merges it with the market tables into the start-up's seeds. Running a row only
 * tells the container how to make a service; the making resolves the settings, credentials and
 * module manager from that same container. The module manager, the process runner and the HTTP
 * client are registered as singletons, the use cases as factories.
 */
#include "app/sources/routing/source_service_rows.h"

#include "app/core/secrets/credential_store.h"
#include "app/sources/dava_modules/dava_instance_factory.h"
#include "app/sources/markets/market_language_target.h"
#include "app/sources/routing/source_use_cases.h"
#include "app/sources/runtime/module_manager.h"
#include "app/sources/settings/module_removal.h"
#include "app/sources/settings/module_settings_use_cases.h"
#include "platform/desktop/launch/process_runner.h"

#include <QNetworkAccessManager>

namespace quorvel {

namespace {

using Container = ServiceContainer;

// A use case over the settings in force and the loaded modules.
template <typename UseCase>
AreaRegistration overSettingsAndModules()
{
    // UseCase needs a constructor taking the settings store and the module manager, in that order;
    // a use case that needs more gets its own row below.
    return [](Container &c) {
        c.registerFactory<UseCase>([](Container &c) {
            return std::make_shared<UseCase>(c.resolve<SettingsStore>(), c.resolve<ModuleManager>());
        });
    };
}

void registerModuleManager(Container &c)
{
    c.registerSingleton<ModuleManager>(
        [](Container &c) {
            CredentialStore &credentials = c.resolve<CredentialStore>();
            // The reader keeps a reference to the credential store, so that store has to outlive
            // the manager.
            ModuleManager::SecretReader secrets = [&credentials](QString entry) {
                return credentials.readSplitSecret(std::move(entry));
            };
            auto manager =
                std::make_shared<ModuleManager>(std::move(secrets), c.resolve<launch::ProcessRunner>().searchFolders());
            // Dava modules run in the app's own workers.
            manager->setDavaInstanceFactory(davaInstanceFactory());
            // Comes last, so the manager already has its secret reader, search folders and Dava
            // factory when the settings begin to drive it.
            manager->followSettings(c.resolve<SettingsStore>());
            return manager;
        },
        [](ModuleManager &manager) { return manager.stopModuleManager(); });
}

} // namespace

std::map<int, AreaRegistration> sourceServiceRows()
{
    // Positions must differ: a map keeps one entry per key, so of two rows with the same number
    // one would vanish without an error.
    return {
        {12,
         [](Container &c) {
             c.registerSingleton<launch::ProcessRunner>(
                 [](Container &) { return std::make_shared<launch::ProcessRunner>(); });
         }},
        {13,
         [](Container &c) {
             // Redirects are the caller's: each hop's host is checked against
             // what the caller may reach.
             c.registerSingleton<QNetworkAccessManager>([](Container &) {
                 auto client = std::make_shared<QNetworkAccessManager>();
                 // Under this policy a redirect answer comes back as the reply itself and is not
                 // followed.
                 client->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
                 return client;
             });
         }},
        {62, &registerModuleManager},
        {69,
         [](Container &c) {
             c.registerFactory<ModuleSettingsActions>([](Container &c) {
                 return std::make_shared<ModuleSettingsActions>(c.resolve<SettingsStore>(),
                                                                c.resolve<CredentialStore>(), c.find<ModuleManager>());
             });
         }},
        {126, overSettingsAndModules<SourceOfKindTest>()},
        {127, overSettingsAndModules<CardsThroughSource>()},
        {134,
         [](Container &c) {
             c.registerFactory<RemoveModuleUseCase>([](Container &c) {
                 return std::make_shared<RemoveModuleUseCase>(c.resolve<SettingsStore>(), c.resolve<CredentialStore>(),
                                                              c.find<ModuleManager>(), installedModulesFolder());
             });
         }},
        {144, overSettingsAndModules<SourceForMarket>()},
        {252,
         [](Container &c) {
             c.registerFactory<SourceStatusFeed>([](Container &c) {
                 // The feed holds a plain pointer and does not keep the manager alive.
                 return std::make_shared<SourceStatusFeed>(SourceStatusFeed{&c.resolve<ModuleManager>()});
             });
         }},
        {296, overSettingsAndModules<StoresWithRoutedSource>()},
    };
}

MarketLanguageTarget *sourceMarketTables()
{
    // Made on the first call and never deleted, so the pointer stays valid while other static
    // objects are destroyed at exit.
    static MarketTablesTarget *tables = new MarketTablesTarget();
    return tables;
}

void addSourceSeeds(ServiceSeeds &seeds)
{
    // A row already in the seeds at the same position is replaced. The map is a temporary that
    // lives until the loop ends, so its functions can be moved out.
    for (auto &[position, registration] : sourceServiceRows())
        seeds.areaRows.insert_or_assign(position, std::move(registration));
    seeds.marketLanguages = sourceMarketTables();
}

} // namespace quorvel
