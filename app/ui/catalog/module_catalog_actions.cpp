#include "app/ui/catalog/module_catalog_actions.h"

#include "app/core/controllers/settings_controller.h"
#include "app/core/services/service_container.h"
#include "app/core/services/service_registration.h"
#include "app/core/settings/notice_service.h"
#include "app/core/settings/settings_store.h"

namespace quorvel {

namespace {

enum Row {
    catalogActionsRow = 254,
};

} // namespace

std::shared_ptr<ModuleCatalogActions> moduleCatalogActionsOf(ServiceContainer &services)
{
    if (services.isDisposed() || !services.kindOf<ModuleCatalogActions>())
        return nullptr;
    return services.make<ModuleCatalogActions>();
}

void addCatalogScreenRows(ServiceSeeds &seeds)
{
    seeds.areaRows[catalogActionsRow] = [](ServiceContainer &c) {
        c.registerFactory<ModuleCatalogActions>([](ServiceContainer &c) {
            return std::shared_ptr<ModuleCatalogActions>(new ModuleCatalogActions{
                .client = c.resolve<ModuleCatalog>(),
                .store = c.resolve<ModuleCatalogStore>(),
                .settingsStore = c.resolve<SettingsStore>(),
                .settings = c.resolve<SettingsController>(),
                .notices = c.resolve<NoticeService>(),
                .search = *c.make<CatalogSearchUseCase>(),
                .card = *c.make<CatalogCardUseCase>(),
                .install = *c.make<ModuleInstallUseCase>(),
                .trust = *c.make<TrustRepositoryUseCase>(),
            });
        });
    };
}

} // namespace quorvel
